#pragma once
// CHSVColorGradient: shades a position between a start and an end colour, interpolating hue, saturation
// and value linearly (the hue without wrapping past red), so red to blue passes through green.
//
// Hue is in sixths of the colour circle (0 red, 2 green, 4 blue), saturation 0..1, value 0..255.

#include "Corvel/Graphics/CColor.h"

namespace Corvel {
namespace Graphics {

class CHSVColorGradient
{
public:
  CHSVColorGradient();
  ~CHSVColorGradient();

  void SetStartColor(CColor const& color);
  void SetEndColor(CColor const& color);

  // The colour at position t (clamped to 0..1).
  void GetColorAt(double t, CColor& color) const;
  // The same as red, green and blue in 0..1, for OpenGL colours.
  void GetColorAtUnit(double t, double* rgb) const;

private:
  struct SHSV
  {
    double mHue;
    double mSaturation;
    double mValue;
  };

  static SHSV ToHSV(CColor const& color);
  SHSV Interpolate(double t) const;

  SHSV mStart;
  SHSV mEnd;
};

} // namespace Graphics
} // namespace Corvel
