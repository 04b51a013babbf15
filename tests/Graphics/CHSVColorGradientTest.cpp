/*
 * Checks colour interpolation between two end colours in hue, saturation and value, sampled both
 * as 8-bit CColor and as unit doubles, including positions beyond the ends.
 */
#include "Corvel/Graphics/CHSVColorGradient.h"

#include <gtest/gtest.h>

using Corvel::Graphics::CColor;
using Corvel::Graphics::CHSVColorGradient;

namespace {

void ExpectColor(CColor const& expected, CColor const& actual, char const* what)
{
  // The non-fatal checks let a wrong colour report all its differing channels at once.
  EXPECT_EQ(expected.mRed, actual.mRed) << what;
  EXPECT_EQ(expected.mGreen, actual.mGreen) << what;
  EXPECT_EQ(expected.mBlue, actual.mBlue) << what;
}

TEST(CHSVColorGradientTest, InterpolatesInHueSaturationAndValue)
{
  CHSVColorGradient gradient;
  CColor color;
  gradient.GetColorAt(0.5, color);
  ExpectColor(CColor(127, 127, 127), color, "black to white (127.5 truncated)");

  gradient.SetStartColor(CColor(255, 0, 0));
  gradient.SetEndColor(CColor(0, 0, 255));
  gradient.GetColorAt(0.5, color);
  // Hue runs from 0 to 240 degrees, so the midpoint is 120, pure green. The shorter way round
  // would pass through magenta, and mixing RGB channels would give a dark purple.
  ExpectColor(CColor(0, 255, 0), color, "red to blue passes through green");
  gradient.GetColorAt(0.25, color);
  ExpectColor(CColor(255, 255, 0), color, "red to blue passes through yellow");
  gradient.GetColorAt(0.0, color);
  ExpectColor(CColor(255, 0, 0), color, "start");
  gradient.GetColorAt(1.0, color);
  ExpectColor(CColor(0, 0, 255), color, "end");

  double rgb[3];
  gradient.GetColorAtUnit(0.5, rgb);
  EXPECT_DOUBLE_EQ(0.0, rgb[0]);
  EXPECT_DOUBLE_EQ(1.0, rgb[1]);
  EXPECT_DOUBLE_EQ(0.0, rgb[2]);

  gradient.SetStartColor(CColor(128, 128, 128));
  gradient.SetEndColor(CColor(128, 128, 128));
  // Grey has no saturation and so no meaningful hue; 128 must also survive the trip through
  // doubles without truncating to 127.
  for (double t : {0.0, 0.3, 1.0})
  {
    gradient.GetColorAt(t, color);
    ExpectColor(CColor(128, 128, 128), color, "grey stays grey");
  }
}

TEST(CHSVColorGradientTest, PositionOutsideZeroToOneIsClamped)
{
  CHSVColorGradient gradient;
  gradient.SetStartColor(CColor(255, 0, 0));
  gradient.SetEndColor(CColor(0, 0, 255));
  // The odd starting value proves that a position out of range still writes the output.
  CColor color(1, 2, 3);
  gradient.GetColorAt(1.5, color);
  ExpectColor(CColor(0, 0, 255), color, "beyond the end");
  color = CColor(1, 2, 3);
  gradient.GetColorAt(-1.0, color);
  ExpectColor(CColor(255, 0, 0), color, "before the start");
  double rgb[3] = {-1, -1, -1};
  gradient.GetColorAtUnit(2.0, rgb);
  EXPECT_DOUBLE_EQ(1.0, rgb[2]);
}

} // namespace
