#include "Corvel/Math/FastTodB.h"

#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Math/FunctionsLibrary.h"

namespace Corvel {
namespace Math {

namespace {

using CdBTable = Core::TLookupTable<double, Core::TLinearInterpolator<double, double>>;

constexpr int kTableValues = 2048;

} // namespace

double FastTodBLow(double gain)
{
  // Built once on first use; the runtime guards the build and registers the destruction at exit.
  static const CdBTable sTable(kTableValues, &FunctionsLibrary::TodB, FunctionsLibrary::FromdB(-60.0),
                               FunctionsLibrary::FromdB(0.0));
  return sTable.GetValue(gain);
}

double FastTodBHigh(double gain)
{
  static const CdBTable sTable(kTableValues, &FunctionsLibrary::TodB, FunctionsLibrary::FromdB(0.0),
                               FunctionsLibrary::FromdB(10.0));
  return sTable.GetValue(gain);
}

} // namespace Math
} // namespace Corvel
