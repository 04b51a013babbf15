#pragma once
// TDIBSurface: the software surfaces on bitmaps of 8, 16, 24 and 32 bits per pixel. Lines and points are
// rasterised directly in the pixel buffer (integer ones hard-edged with Bresenham, fractional ones
// anti-aliased with Wu lines and 2 x 2 splats); fills, images, text, offset, clip and saved state go through
// the native bitmap context of CBitmapSurface on the same pixels. A user point p lands on pixel p + GetOffset().
// Instantiated for CDIB8MonoIterator, CDIB16BGRIterator, CDIB24BGRIterator and CDIB32BGRIterator.

#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/DIBIterators.h"

namespace Corvel {
namespace Graphics {

// Clip bounds of the rasterisers: inclusive minimum and maximum per axis.
struct SIntClip
{
  int32_t mXMin, mXMax, mYMin, mYMax;
};

struct SFloatClip
{
  float mXMin, mXMax, mYMin, mYMax;
};

// Cohen-Sutherland clipping of an integer line; moves the end points onto the clip. Returns whether any part
// is visible.
bool ClipIntegerLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, SIntClip const& clip);
bool ClipFloatLine(float& x0, float& y0, float& x1, float& y1, SFloatClip const& clip);

template <class Iterator>
class TDIBSurface : public CBitmapSurface
{
public:
  TDIBSurface(NativeContextRef bitmapContext, NativeContextRef drawingContext);

  void SetColor(CColor const& color) override;
  void RestoreState() override;
  NativeContextRef DetachNativeContext() override;

  void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) override;
  void DrawPolyline(Core::C2DPoint const* points, int count) override;
  void DrawPoint(Core::C2DPoint const& point) override;
  void DrawPoints(Core::C2DPoint const* points, int count) override;
  void DrawLine(Core::C2DFloatPair const& from, Core::C2DFloatPair const& to) override;
  void DrawPolyline(Core::C2DFloatPair const* points, int count) override;
  void DrawPoint(Core::C2DFloatPair const& point) override;
  void DrawPoints(Core::C2DFloatPair const* points, int count) override;

private:
  // Recomputes the device offset and clip from the current state.
  void RefreshMapping();
  void LineTo(Core::C2DPoint const& from, Core::C2DPoint const& to);
  void PointAt(Core::C2DPoint const& point);

  void* mPixels;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mStride;
  CColor mPenColor;
  typename Iterator::Value mFormatColor;
  Core::C2DVector mOffset;
  Core::C2DFloatPair mFloatOffset;
  Core::C2DRectangle mClip;
  SFloatClip mFloatClip;
};

extern template class TDIBSurface<CDIB8MonoIterator>;
extern template class TDIBSurface<CDIB16BGRIterator>;
extern template class TDIBSurface<CDIB24BGRIterator>;
extern template class TDIBSurface<CDIB32BGRIterator>;

} // namespace Graphics
} // namespace Corvel
