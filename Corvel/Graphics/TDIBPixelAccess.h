#pragma once
// TDIBPixelAccess: IRGBPixelAccess over a pixel buffer of one layout (see DIBIterators.h). It does not own
// the buffer and checks no coordinates.

#include "Corvel/Graphics/DIBIterators.h"
#include "Corvel/Graphics/IBitmap.h"

namespace Corvel {
namespace Graphics {

template <class Iterator>
class TDIBPixelAccess : public virtual IRGBPixelAccess
{
public:
  TDIBPixelAccess(void* pixels, int width, int height)
      : mPixels(pixels), mWidth(width), mHeight(height), mStride(Iterator::Stride(width))
  {
  }

  CColor GetPixel(Core::C2DPoint const& point) override
  {
    return Iterator::Read(mPixels, mStride, point.mX + mOrigin.mX, point.mY + mOrigin.mY);
  }

  void SetPixel(Core::C2DPoint const& point, CColor const& color) override
  {
    Iterator::Write(mPixels, mStride, point.mX + mOrigin.mX, point.mY + mOrigin.mY, Iterator::Encode(color));
  }

private:
  void* mPixels;
  int mWidth;
  int mHeight;
  int mStride;
  Core::C2DPoint mOrigin;
};

} // namespace Graphics
} // namespace Corvel
