#pragma once
// CLegacyPreset and CLegacyPresets: a built-in preset and the list built from an array of preset
// definitions. No filter of this product defines any, so the lists in use are empty.

#include <memory>

#include "Corvel/Audio/DSP/CParamsValues.h"
#include "Corvel/Audio/DSP/ILegacyPresets.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CLegacyPreset : public virtual ILegacyPreset
{
public:
  // Texts are copied (null stays null and reads as the empty text); values: valuesCount doubles or null
  // for zeros.
  CLegacyPreset(int hidden, char const* name, char const* comment, int valuesCount, double const* values);
  CLegacyPreset(CLegacyPreset const& other);
  CLegacyPreset& operator=(CLegacyPreset const&) = delete;
  ~CLegacyPreset() override;

  int IsHidden() const override { return mHidden; }
  char const* GetName() const override { return mName ? mName.get() : ""; }
  char const* GetComment() const override { return mComment ? mComment.get() : ""; }
  Containers::IConstValueVector<double> const& GetValues() const override { return mValues; }

private:
  int mHidden;
  std::unique_ptr<char[]> mName;
  std::unique_ptr<char[]> mComment;
  CParamsValues mValues;
};

class CLegacyPresets : public virtual ILegacyPresets
{
public:
  // Copies count definitions into presets of its own; a null array or a count below 1 gives an empty list.
  CLegacyPresets(int count = 0, CLegacyPreset const* definitions = nullptr);
  ~CLegacyPresets() override;

  CLegacyPresets(CLegacyPresets const&) = delete;
  CLegacyPresets& operator=(CLegacyPresets const&) = delete;

  int GetCount() const override { return mCount; }
  int GetVisibleCount() const override { return mVisibleCount; }
  ILegacyPreset const& GetPreset(int index) const override { return *mPresets[index]; }

private:
  std::unique_ptr<std::unique_ptr<CLegacyPreset>[]> mPresets;
  int mCount;
  int mVisibleCount;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
