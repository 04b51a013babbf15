#pragma once
// Built-in ("legacy") presets of a filter: each a name, a comment and one value per input parameter. The
// plug-in core lists them before the preset files. ILegacyPresets is the list a filter hands out.

#include "Corvel/Containers/IValueVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class ILegacyPreset
{
public:
  // Non-zero: the preset is left out of the visible count.
  virtual int IsHidden() const = 0;
  virtual char const* GetName() const = 0;
  virtual char const* GetComment() const = 0;
  // One value per input parameter of the filter, in parameter order.
  virtual Containers::IConstValueVector<double> const& GetValues() const = 0;
  virtual ~ILegacyPreset() {}
};

class ILegacyPresets
{
public:
  virtual int GetCount() const = 0;
  virtual int GetVisibleCount() const = 0;
  // No range check: index below GetCount.
  virtual ILegacyPreset const& GetPreset(int index) const = 0;
  virtual ~ILegacyPresets() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
