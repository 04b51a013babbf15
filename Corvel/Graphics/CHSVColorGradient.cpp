/*
 * Turns both end colours into hue, saturation and value when they are set, so a lookup only has to
 * interpolate the three numbers and convert back. Both lookups share that path and differ only in
 * the scale of the value they pass on, which sets the scale of the result.
 */
#include "Corvel/Graphics/CHSVColorGradient.h"

#include <algorithm>
#include <cmath>

namespace Corvel {
namespace Graphics {

namespace {

// HSV to RGB by the sextant of the hue; v is the value in the output's scale.
void HSVToRGB(double h, double s, double v, double* rgb)
{
  if (s == 0)
  {
    rgb[0] = rgb[1] = rgb[2] = v;
    return;
  }
  int i = static_cast<int>(h);
  // Interpolation between valid hues stays in 0..6; h = 6 is red again.
  i = std::min(std::max(i, 0), 5);
  // p is the smallest channel and q the distance from it to the largest. For h = 1.5, s = 1, v =
  // 255: p = 0, q = 255, red = 255 * 0.5 = 127.5, green = 255, blue = 0.
  double const p = v * (1 - s);
  double const q = v - p;
  switch (i)
  {
  case 0: rgb[0] = v, rgb[1] = q * h + p, rgb[2] = p; break;
  case 1: rgb[0] = q * (2 - h) + p, rgb[1] = v, rgb[2] = p; break;
  case 2: rgb[0] = p, rgb[1] = v, rgb[2] = q * (h - 2) + p; break;
  case 3: rgb[0] = p, rgb[1] = q * (4 - h) + p, rgb[2] = v; break;
  case 4: rgb[0] = q * (h - 4) + p, rgb[1] = p, rgb[2] = v; break;
  default: rgb[0] = v, rgb[1] = p, rgb[2] = q * (6 - h) + p; break;
  }
}

uint8_t ToByte(double component)
{
  double const truncated = std::trunc(component);
  return static_cast<uint8_t>(std::min(std::max(truncated, 0.0), 255.0));
}

} // namespace

// Both ends have saturation 0, so the default gradient runs from black to white through greys.
CHSVColorGradient::CHSVColorGradient() : mStart{0, 0, 0}, mEnd{0, 0, 255} {}

CHSVColorGradient::~CHSVColorGradient() {}

CHSVColorGradient::SHSV CHSVColorGradient::ToHSV(CColor const& color)
{
  double const r = color.mRed, g = color.mGreen, b = color.mBlue;
  double const maximum = std::max(r, std::max(g, b));
  double const minimum = std::min(r, std::min(g, b));
  // Black has no hue or saturation, and going on would divide by zero.
  if (maximum == 0)
    return SHSV{0, 0, 0};
  double const d = maximum - minimum;
  double h = 0;
  if (d != 0)
  {
    if (r == maximum)
      h = (g - b) / d;
    else if (g == maximum)
      h = 2 + (b - r) / d;
    else
      h = 4 + (r - g) / d;
    // Reds leaning to blue come out negative: (255, 0, 128) gives -128 / 255 = -0.50, which
    // becomes 5.50.
    if (h < 0)
      h += 6;
  }
  return SHSV{h, d / maximum, maximum};
}

void CHSVColorGradient::SetStartColor(CColor const& color)
{
  mStart = ToHSV(color);
}

void CHSVColorGradient::SetEndColor(CColor const& color)
{
  mEnd = ToHSV(color);
}

CHSVColorGradient::SHSV CHSVColorGradient::Interpolate(double t) const
{
  // A position outside 0..1 would give a hue outside the colour circle: clamp it (NaN counts as 0).
  t = t > 1 ? 1 : (t >= 0 ? t : 0);
  // Greys and black have hue 0, which takes part like any other hue. Black to blue at 0.5 gives
  // hue 2, saturation 0.5, value 127.5, and so the greenish (63, 127, 63).
  return SHSV{mStart.mHue + (mEnd.mHue - mStart.mHue) * t,
              mStart.mSaturation + (mEnd.mSaturation - mStart.mSaturation) * t,
              mStart.mValue + (mEnd.mValue - mStart.mValue) * t};
}

void CHSVColorGradient::GetColorAt(double t, CColor& color) const
{
  SHSV const hsv = Interpolate(t);
  double rgb[3];
  HSVToRGB(hsv.mHue, hsv.mSaturation, hsv.mValue, rgb);
  color = CColor(ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2]));
}

void CHSVColorGradient::GetColorAtUnit(double t, double* rgb) const
{
  SHSV const hsv = Interpolate(t);
  HSVToRGB(hsv.mHue, hsv.mSaturation, hsv.mValue / 255.0, rgb);
}

} // namespace Graphics
} // namespace Corvel
