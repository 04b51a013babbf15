#pragma once
// CMultibandConfig: the construction record of a multiband processor (TMultibandFromFilterBase and the
// products' cores built on it), and the builders of the band parameter layout it implies.
//
// With N bands and k parameters per band filter the input parameters are
//
//   0                  "Bands"             integer 1 .. N, default (N + 1) / 2
//   1 + b (k + 5)      "B<b+1> Bypass"     boolean, texts "Off;On"
//   2 + b (k + 5)      "B<b+1> Mute"
//   3 + b (k + 5)      "B<b+1> Solo"
//   4 + b (k + 5) ...  the band filter's k parameters, each named "B<b+1> " + its own name
//   4 + k + b (k + 5)  "Freq <b+1>-<b+2>"  Hz, minFrequency .. maxFrequency, logarithmic   (b < N - 1)
//   5 + k + b (k + 5)  "Slope <b+1>-<b+2>" integer 1 .. slopeCount, "6 dB/oct" ... (6 per step)
//
// 1 + N (k + 5) - 2 entries in all: the last band has no split above it.

#include <string>
#include <vector>

#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

struct CMultibandConfig
{
  // Indices into the band filter's output curves published once per band.
  std::vector<int> bandCurveIndices;
  // Indices into the band filter's output curves published once as a total over all bands.
  std::vector<int> totalCurveIndices;
  // The range of every split frequency and of the curves' frequency axis, Hz.
  double minFrequency = 20.0;
  double maxFrequency = 22000.0;
  // The number of slope choices (6 dB/octave each) and the highest split order.
  int slopeCount = 10;
  // Default slope choice, counted from 1.
  int defaultSlope = 4;
  // N, the largest number of bands.
  int bandCount = 5;
};

typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                          Containers::IConstVector<DataModel::Objects::IConstParamInfo>>
    CMultibandParamInfos;

// value rounded to digits significant digits (half away from zero); 0 and non-finite values unchanged.
double RoundToSignificantDigits(double value, int digits);
// The default frequency of split (0-based) for bandCount bands: a geometric spread from 80 Hz, the upper
// half reaching maxFrequency, rounded to two significant digits.
double GetDefaultSplitFrequency(int split, int bandCount, double maxFrequency);
// "6 dB/oct;12 dB/oct;..." for slopeCount choices.
std::string GetSlopeTexts(int slopeCount);
// "B<band+1> " for the 0-based band.
std::string GetBandPrefix(int band);
// Fills infos with the layout above for the band filter's parameter infos (resized once).
void BuildMultibandParamInfos(CMultibandConfig const& config,
                              Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& bandInfos,
                              CMultibandParamInfos& infos);

} // namespace DSP
} // namespace Audio
} // namespace Corvel
