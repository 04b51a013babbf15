// Values typed as text the way a parameter shows them: slopes in dB/oct going to their nearest step,
// counts rounded, switches on above the middle, units and SI prefixes after the value; any other text after
// the number refused.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/DataModel/Objects/ParamTextInput.h"

namespace {

using namespace Corvel::DataModel::Objects;

// Builds "6 dB/oct;12 dB/oct;...;96 dB/oct", the sixteen texts of the slope parameter in the
// semicolon form CEnumToText takes.
std::string SlopeTexts()
{
  std::string texts;
  for (int i = 1; i <= 16; ++i)
    texts += (i > 1 ? ";" : "") + std::to_string(6 * i) + " dB/oct";
  return texts;
}

// One typed text with the outcome expected for the named parameter.
struct CTextCase
{
  char const* info;
  char const* text;
  // True means that a number or a known text was read, not that it lies in the parameter's range.
  // The caller still has to check the range: "50 kHz" reads as 50000 although freq ends at 22000.
  bool read;
  // Compared for accepted rows only; refused rows carry a dummy 0.
  double value;
};

TEST(ParamTextInputTest, ReadsValuesAsTheirTextsShowThem)
{
  // Step n shows 6n dB/oct, so a typed number is divided by 6: 24 gives 4, and 25 gives 4.17,
  // which goes to 4. The tie at 9 (1.5) goes up to 2. Results outside 1..16 stay unrounded, such
  // as 3.6 giving 0.6 and 99 giving 16.5, so that the caller can refuse them instead of getting a
  // neighbouring step.
  CParamInfo slope(kParamTypeInteger, "Slope 1-2", nullptr, nullptr, new CEnumToText(SlopeTexts().c_str(), 1), nullptr,
                   1.0, 16.0, 4.0);
  // Counts round to the nearest whole number within 1..7, so 3.5 gives 4. 7.5 lies past the end
  // and is returned as typed. There is no unit, hence "4 dB" is refused.
  CParamInfo bands(kParamTypeInteger, "Bands", nullptr, nullptr, new CParamValueToText("%.0f", false, "{value}"),
                   nullptr, 1.0, 7.0, 4.0);
  // These texts contain no numbers, so a typed number is the value itself: 1.6 rounds to 2. Names
  // match without regard to case.
  CParamInfo mode(kParamTypeInteger, "Mode", nullptr, nullptr, new CEnumToText("Off;Slow;Fast", 0), nullptr, 0.0, 2.0,
                  0.0);
  // A switch is on only above the middle: 0.7 gives 1, while exactly 0.5 gives 0.
  CParamInfo onOff(kParamTypeTwoState, "Bypass", nullptr, nullptr, new CEnumToText("Off;On", 0), nullptr, 0.0, 1.0,
                   0.0);
  // The unit comes from the description, as the converter's template doesn't contain it. It may be
  // left out or follow without a space, but extra characters, as in "-9 dBx", cause a refusal.
  CParamInfo gain(kParamTypeReal, "Gain", "dB", nullptr, new CParamValueToText("%.1f", false, "{value}"), nullptr,
                  -60.0, 20.0, 0.0);
  // A prefix is accepted although this converter never writes one: "20 kHz" is 20 times 1000. Its
  // case counts, so "20 KHz" is refused.
  CParamInfo freq(kParamTypeReal, "Freq", "Hz", nullptr, new CParamValueToText("%.0f", false, "{value}"), nullptr,
                  20.0, 22000.0, 80.0);
  // No unit is given, so "Hz" has to be recognised from the template. The prefix m means a
  // thousandth: "2.00 mHz" is 0.002.
  CParamInfo prefixed(kParamTypeReal, "Rate", nullptr, nullptr, new CParamValueToText("%.2f", true, "{value}Hz"),
                      nullptr, 0.001, 2000.0, 1500.0);
  // The m of "ms" belongs to the template's own text and must not be taken for milli: "5 ms" is 5,
  // not 0.005. "5 s" is refused rather than converted.
  CParamInfo time(kParamTypeReal, "Time", nullptr, nullptr, new CParamValueToText("%.1f", false, "{value} ms"),
                  nullptr, 0.0, 500.0, 10.0);
  // The maximum 0.999 is displayed as "1.00", so typing that text back must give 0.999 and not an
  // out-of-range 1. The plain "1" is treated alike, but 1.001 is a different number and stays
  // outside the range.
  CParamInfo amount(kParamTypeReal, "Amount", nullptr, nullptr, new CParamValueToText("%.2f", false, "{value}"),
                    nullptr, 0.0, 0.999, 0.5);
  const CTextCase cases[] = {
      {"slope", "24 dB/oct", true, 4.0},
      {"slope", "24", true, 4.0},
      {"slope", " 24  ", true, 4.0},
      {"slope", "24 db/OCT", true, 4.0},
      {"slope", "25 dB/oct", true, 4.0},
      {"slope", "3.6", true, 0.6},         // below the first step: outside the range
      {"slope", "9", true, 2.0},           // a tie goes away from zero
      {"slope", "8.9", true, 1.0},
      {"slope", "96", true, 16.0},
      {"slope", "99", true, 16.5},         // beyond the last step: outside the range
      {"slope", "102", true, 17.0},
      {"slope", "0", true, 0.0},
      {"slope", "24 Hz", false, 0.0},
      {"slope", "24 kdB/oct", false, 0.0},
      {"slope", "steep", false, 0.0},
      {"bands", "7", true, 7.0},
      {"bands", "3.4", true, 3.0},
      {"bands", "3.6", true, 4.0},
      {"bands", "3.5", true, 4.0},
      {"bands", "7.5", true, 7.5},
      {"bands", "9", true, 9.0},
      {"bands", "4 dB", false, 0.0},
      {"mode", "fast", true, 2.0},
      {"mode", "1.6", true, 2.0},
      {"mode", "1.4", true, 1.0},
      {"mode", "1 x", false, 0.0},
      {"onoff", "On", true, 1.0},
      {"onoff", "off", true, 0.0},
      {"onoff", "0.7", true, 1.0},
      {"onoff", "0.5", true, 0.0},
      {"onoff", "1.5", true, 1.5},       // outside the range: left for the caller to refuse
      {"onoff", "1 dB", false, 0.0},
      {"gain", "-9", true, -9.0},
      {"gain", "-9 dB", true, -9.0},
      {"gain", "-9.25dB", true, -9.25},
      {"gain", "+20.0 dB", true, 20.0},
      {"gain", "20.04", true, 20.04},
      {"gain", "-9 Hz", false, 0.0},
      {"gain", "-9 dBx", false, 0.0},
      {"gain", "", false, 0.0},
      {"gain", "nan", false, 0.0},
      {"gain", "loud", false, 0.0},
      {"freq", "20 kHz", true, 20000.0},
      {"freq", "20kHz", true, 20000.0},
      {"freq", "1.5 k", true, 1500.0},
      {"freq", "50 kHz", true, 50000.0},  // outside the range: left for the caller to refuse
      {"freq", "20 Hz", true, 20.0},
      {"freq", "100 dB", false, 0.0},
      {"freq", "20 KHz", false, 0.0},
      {"freq", "20 kHz!", false, 0.0},
      {"rate", "1.50kHz", true, 1500.0},
      {"rate", "1.5 k", true, 1500.0},
      {"rate", "2.00 mHz", true, 0.002},
      {"rate", "1.5 kHz Hz", false, 0.0},
      {"time", "5 ms", true, 5.0},
      {"time", "5.0", true, 5.0},
      {"time", "5 s", false, 0.0},
      {"amount", "1.00", true, 0.999},    // the maximum's own text
      {"amount", "1", true, 0.999},
      {"amount", "1.001", true, 1.001},
  };
  for (CTextCase const& row : cases)
  {
    // A std::string makes the comparisons below compare characters; == on the raw pointers would
    // compare addresses.
    const std::string which = row.info;
    // Binds a reference to one of the descriptions above without copying it. The last branch is
    // gain, which also catches a misspelt name, so a new parameter needs its own branch here.
    IConstParamInfo const& info = which == "slope"   ? static_cast<IConstParamInfo const&>(slope)
                                  : which == "bands" ? bands
                                  : which == "mode"  ? mode
                                  : which == "onoff" ? onOff
                                  : which == "freq"  ? freq
                                  : which == "rate"  ? prefixed
                                  : which == "time"  ? time
                                  : which == "amount" ? amount
                                                     : gain;
    // No row expects this number, so a write on the refusal path shows up.
    double value = -1234.0;
    EXPECT_EQ(row.read, ParamValueFromText(info, row.text, value)) << row.info << " \"" << row.text << "\"";
    // Scaling and dividing, as in 3.6 / 6, can be off in the last bits, so accepted values are
    // compared with a few units of tolerance. A refused text must leave the preset exactly as it
    // was.
    if (row.read)
      EXPECT_DOUBLE_EQ(row.value, value) << row.info << " \"" << row.text << "\"";
    else
      EXPECT_EQ(-1234.0, value) << row.info << " \"" << row.text << "\": untouched";
  }
  double value = 0.0;
  // A null text is refused like an empty one, without being read.
  EXPECT_FALSE(ParamValueFromText(gain, nullptr, value));
}

} // namespace
