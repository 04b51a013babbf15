/*
 * Checks the conversion between a controller position from 0 to 1 and a parameter value, in both
 * directions. A setting supplies the bounds and the curve, and the parameter info describes the
 * parameter. The cases cover reversed bounds, equal bounds and the curve codes.
 */
#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

using Corvel::Audio::Plugin::CMIDICCSetting;
using Corvel::Audio::Plugin::NormalizedToParamValue;
using Corvel::Audio::Plugin::ParamValueToNormalized;
using Corvel::DataModel::Objects::CParamInfo;

namespace {

CParamInfo LinearParam()
{
  return CParamInfo(Corvel::DataModel::Objects::kParamTypeReal, "Level", "", "", nullptr, nullptr, 0.0, 100.0, 50.0);
}

TEST(MIDICCValueMappingTest, ReversedBoundsReverseTheDirection)
{
  const CParamInfo info = LinearParam();
  CMIDICCSetting setting;
  setting.SetCurve(6);
  setting.SetMin(20.0);
  setting.SetMax(10.0);
  EXPECT_NEAR(NormalizedToParamValue(info, setting, 0.0 / 127.0), 20.0, 1e-9);
  EXPECT_NEAR(NormalizedToParamValue(info, setting, 127.0 / 127.0), 10.0, 1e-9);
  // The inverse honours the reversed direction too: (15 - 20) / (10 - 20) = 0.5.
  EXPECT_NEAR(ParamValueToNormalized(info, setting, 15.0), 0.5, 1e-9);
}

TEST(MIDICCValueMappingTest, EqualBoundsGiveThatValue)
{
  const CParamInfo info = LinearParam();
  CMIDICCSetting setting;
  setting.SetMin(30.0);
  setting.SetMax(30.0);
  // Samples positions 0, 31, 62, 93 and 124; a range of zero width must give 30 at each.
  for (int c = 0; c <= 127; c += 31)
    EXPECT_NEAR(NormalizedToParamValue(info, setting, c / 127.0), 30.0, 1e-9) << c;
}

// Curve codes 3 ("Log0") and 9 ("Exp0") map exactly as Linear; the others bend.
TEST(MIDICCValueMappingTest, CurvesThreeAndNineAreLinear)
{
  const CParamInfo info = LinearParam();
  CMIDICCSetting linear;
  linear.SetMin(0.0);
  linear.SetMax(100.0);
  for (int curve : {3, 9, 0, 12})
  {
    CMIDICCSetting setting = linear;
    setting.SetCurve(curve);
    bool same = true;
    for (int c = 0; c <= 127; ++c)
      same &= NormalizedToParamValue(info, setting, c / 127.0) == NormalizedToParamValue(info, linear, c / 127.0);
    EXPECT_EQ(same, curve == 3 || curve == 9) << "curve " << curve;
    // Each curve's inverse undoes its forward function.
    EXPECT_NEAR(ParamValueToNormalized(info, setting, NormalizedToParamValue(info, setting, 0.3)), 0.3, 1e-9)
        << "curve " << curve;
  }
}

} // namespace
