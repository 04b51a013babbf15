#pragma once
// IConstFilterProductInfo: who made a filter and what it is. It is the data model's product description
// with the filter's own names for its two leading texts: the identifier is the manufacturer and the full
// name is the short name (the name when no short name is set). Category codes: 0 analyser, 1 dynamics,
// 2 effect, 4 filter, 5 distortion, 6 delay, 7 reverb, 8 modulation, 10 instrument, 11 generator, 12 MIDI
// effect, 13 panner, 14 other.

#include "Corvel/DataModel/Objects/IProductInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IConstFilterProductInfo : public virtual DataModel::Objects::IConstProductInfo
{
public:
  ~IConstFilterProductInfo() override {}
  virtual char const* GetManufacturer() const = 0;
  // The short name when it has at least one character, otherwise the name.
  virtual char const* GetShortName() const = 0;
  virtual int GetCategory() const = 0;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
