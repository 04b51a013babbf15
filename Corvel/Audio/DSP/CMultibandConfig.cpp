/*
 * Turns a multiband configuration and the parameter infos of one band filter into the flat
 * parameter list of the whole processor. The builder sizes the list once and then fills it
 * strictly in sequence, taking prefixes, slope texts and default split frequencies from the
 * helpers above it. The position of an entry is its parameter index, so the order of the writes is
 * the layout itself. Two shared constant functions complete the set.
 */
#include "Corvel/Audio/DSP/CMultibandConfig.h"

#include <cmath>
#include <cstdio>

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CLogPositionMapper.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/Math/CConstantFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {

using DataModel::Objects::CParamInfo;

namespace {

// The fixed ends of the default split spread (not taken from the configuration).
constexpr double kLowestDefaultSplit = 80.0;
constexpr double kSpreadTop = 22000.0;

CParamInfo SwitchInfo(std::string const& name)
{
  return CParamInfo(DataModel::Objects::kParamTypeBoolean, name.c_str(), nullptr, nullptr,
                    new DataModel::Objects::CEnumToText("Off;On", 0), nullptr, 0.0, 1.0, 0.0);
}

} // namespace

double RoundToSignificantDigits(double value, int digits)
{
  // Zero must leave here because its logarithm is minus infinity; infinities and NaN have no
  // digits to round.
  if (value == 0.0 || !std::isfinite(value))
    return value;
  // Mirroring negatives makes halves round away from zero: -2.5 to one digit gives -3, where
  // floor(x + 0.5) alone would give -2.
  if (value < 0.0)
    return -RoundToSignificantDigits(-value, digits);
  // p moves the last wanted digit to the units place. For 1234 and 2 digits, log10 + 1 is about
  // 4.09, truncated to 4, so p = 0.01; 12.34 rounds to 12 and the division gives 1200.
  const double p = std::pow(10.0, digits - std::trunc(std::log10(value) + 1.0));
  return std::floor(value * p + 0.5) / p;
}

// The lower half of the splits interpolates geometrically towards a fixed top, the upper half from
// the last lower split towards maxFrequency. Five bands with 22000 Hz give h = 2 and the defaults
// 80, 760, 2900 and 11000.
double GetDefaultSplitFrequency(int split, int bandCount, double maxFrequency)
{
  const double n = static_cast<double>(bandCount > 0 ? bandCount : 1);
  const int h = bandCount / 2;
  double f = 0.0;
  if (split < h)
  {
    const double e = 2.0 * split / n;
    f = std::pow(kLowestDefaultSplit, 1.0 - e) * std::pow(kSpreadTop, e);
  }
  else
  {
    const double e = 2.0 * (h - 1) / n;
    // a is the unrounded frequency of split h - 1, recomputed with maxFrequency; rounding happens
    // once, at the end.
    const double a = std::pow(maxFrequency, e) * std::pow(kLowestDefaultSplit, 1.0 - e);
    const double y = 2.0 * (split + 1 - h) / n;
    f = std::pow(a, 1.0 - y) * std::pow(maxFrequency, y);
  }
  return RoundToSignificantDigits(f, 2);
}

std::string GetSlopeTexts(int slopeCount)
{
  std::string texts;
  for (int i = 1; i <= slopeCount; ++i)
  {
    char text[32];
    std::snprintf(text, sizeof(text), "%d dB/oct", 6 * i);
    if (i > 1)
      texts += ';';
    texts += text;
  }
  return texts;
}

std::string GetBandPrefix(int band)
{
  char text[16];
  std::snprintf(text, sizeof(text), "B%d ", band + 1);
  return text;
}

void BuildMultibandParamInfos(CMultibandConfig const& config,
                              Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& bandInfos,
                              CMultibandParamInfos& infos)
{
  using namespace DataModel::Objects;
  const int n = config.bandCount > 0 ? config.bandCount : 1;
  const int k = bandInfos.GetCount();
  // Each band takes 5 + k entries, except that the last has no frequency and slope. Five bands of
  // 4 filter parameters need 1 + 45 - 2 = 44. A change to the entries written below must change
  // this sum too.
  infos.SetSize(1 + n * (5 + k) - 2, true);
  const std::string slopes = GetSlopeTexts(config.slopeCount);

  int index = 0;
  infos.GetElement(index++) =
      CParamInfo(kParamTypeInteger, "Bands", nullptr, nullptr, new CParamValueToText("%.0f", false, "{value}"),
                 nullptr, 1.0, static_cast<double>(n), static_cast<double>((n + 1) / 2));
  for (int b = 0; b < n; ++b)
  {
    const std::string prefix = GetBandPrefix(b);
    infos.GetElement(index++) = SwitchInfo(prefix + "Bypass");
    infos.GetElement(index++) = SwitchInfo(prefix + "Mute");
    infos.GetElement(index++) = SwitchInfo(prefix + "Solo");
    for (int i = 0; i < k; ++i)
    {
      CParamInfo& info = infos.GetElement(index++);
      // The copy brings range, default and texts of the filter's own parameter; just the name is
      // replaced, so that bands can be told apart.
      info = bandInfos.GetItem(i);
      char const* name = bandInfos.GetItem(i).GetName();
      info.SetName((prefix + (name != nullptr ? name : "")).c_str());
    }
    if (b < n - 1)
    {
      char suffix[32];
      std::snprintf(suffix, sizeof(suffix), "%d-%d", b + 1, b + 2);
      infos.GetElement(index++) =
          CParamInfo(kParamTypeReal, (std::string("Freq ") + suffix).c_str(), "Hz", nullptr,
                     new CParamValueToText("%.0f", false, "{value}"),
                     new CLogPositionMapper(kParamTypeReal, config.minFrequency, config.maxFrequency),
                     config.minFrequency, config.maxFrequency, GetDefaultSplitFrequency(b, n, config.maxFrequency));
      infos.GetElement(index++) =
          CParamInfo(kParamTypeInteger, (std::string("Slope ") + suffix).c_str(), nullptr, nullptr,
                     new CEnumToText(slopes.c_str(), 1), nullptr, 1.0, static_cast<double>(config.slopeCount),
                     static_cast<double>(config.defaultSlope));
    }
  }
}

Math::IFunction const& GetMultibandUnitFunction()
{
  // Built on the first call and kept until the program ends, so the returned reference can be
  // held.
  static const Math::CConstantFunction one(1.0);
  return one;
}

Math::IFunction const& GetMultibandZeroFunction()
{
  static const Math::CConstantFunction zero(0.0);
  return zero;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
