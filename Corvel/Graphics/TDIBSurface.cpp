/*
 * Rasterises lines and points straight into the pixels of a bitmap context, for four pixel
 * layouts. A draw call first checks that the pixels are still attached, then calls RefreshMapping
 * to bring offset and clip up to date, shifts its coordinates by the offset and passes them on
 * with a TPixelWriter. Lines are cut to the clip before any pixel is computed, which keeps the
 * loops short and the conversions to integers in range. The pen colour is encoded for the layout
 * when it is set or restored, so the pixel loops write a ready value.
 */
#include "Corvel/Graphics/TDIBSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Corvel/Graphics/BitmapContext.h"

namespace Corvel {
namespace Graphics {

namespace {

// Used as the smallest change in position that can alter an 8-bit coverage; anything below it
// counts as level or as whole.
constexpr float kMinorExtent = 0.003921569f; // 1 / 255
constexpr float kFloatLimit = 3.4028235e38f;

// Writes pixels of one layout. Pixels outside the buffer are ignored, so that no rasteriser rounding can
// reach memory beyond the bitmap.
template <class Iterator>
struct TPixelWriter
{
  void* mPixels;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mStride;
  typename Iterator::Value mColor;

  // Tests against the bitmap, not the clip; keeping to the clip is up to the rasterisers.
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

  void Put(int32_t x, int32_t y) const
  {
    if (Inside(x, y))
      Iterator::Write(mPixels, mStride, x, y, mColor);
  }

  // Blends the pen colour with coverage 0..255; 0 leaves the pixel untouched.
  void Blend(int32_t x, int32_t y, int coverage) const
  {
    if (coverage != 0 && Inside(x, y))
      Iterator::Blend(mPixels, mStride, x, y, mColor, coverage);
  }
};

// Outcode of a point: 1 above mYMax, 2 below mYMin, 4 above mXMax, 8 below mXMin, and 0 inside.
// Two ends that share a bit lie beyond the same edge, so the line between them cannot be visible.
int IntOutcode(int64_t x, int64_t y, SIntClip const& c)
{
  int code = y > c.mYMax ? 1 : y < c.mYMin ? 2 : 0;
  code += x > c.mXMax ? 4 : x < c.mXMin ? 8 : 0;
  return code;
}

int FloatOutcode(float x, float y, SFloatClip const& c)
{
  int code = y > c.mYMax ? 1 : y < c.mYMin ? 2 : 0;
  code += x > c.mXMax ? 4 : x < c.mXMin ? 8 : 0;
  return code;
}

// a + (edge - a0) * (b - a) / (b0 - a0), truncating toward zero; the product needs up to 65 bits.
int64_t Interpolate(int64_t a, int64_t a0, int64_t edge, int64_t b, int64_t b0)
{
  // The caller must make sure that b0 differs from a0. Example: a = 0, a0 = 0, edge = 5, b = 9, b0
  // = 10 gives 45 / 10, so the result is 4.
  __int128 const product = static_cast<__int128>(edge - a0) * static_cast<__int128>(b - a);
  return a + static_cast<int64_t>(product / static_cast<__int128>(b0 - a0));
}

// Makes a coordinate finite. NaN has to be replaced because it compares false with both edges and
// would get outcode 0, as if it were inside.
float ClampFloat(float v)
{
  if (std::isnan(v))
    return kFloatLimit;
  return std::max(-kFloatLimit, std::min(kFloatLimit, v));
}

// Bresenham over the clipped line. Steep lines swap x and y so that the loop runs along the longer
// axis; dx is then at least dy, and y moves by at most one per step.
template <class Iterator>
void DrawIntegerLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SIntClip const& clip,
                     TPixelWriter<Iterator> const& writer)
{
  if (!ClipIntegerLine(x0, y0, x1, y1, clip))
    return;
  bool const steep = std::abs(static_cast<int64_t>(y1) - y0) > std::abs(static_cast<int64_t>(x1) - x0);
  if (steep)
  {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1)
  {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  int32_t const dx = x1 - x0;
  int32_t const dy = std::abs(y1 - y0);
  int32_t const step = y0 < y1 ? 1 : -1;
  // Starting at half of dx centres the steps. For (0,0) to (4,2), dx = 4, dy = 2 and error starts
  // at 2; y rises after x = 1 and x = 3, giving (0,0), (1,0), (2,1), (3,1), (4,2).
  int32_t error = dx / 2;
  int32_t y = y0;
  for (int32_t x = x0; x <= x1; ++x)
  {
    if (steep)
      writer.Put(y, x);
    else
      writer.Put(x, y);
    error -= dy;
    if (error < 0)
    {
      y += step;
      error += dx;
    }
  }
}

// The clamp matters at line ends: extending an end to a whole x can put y slightly below 0, where
// the fraction turns negative and the two weights leave the range 0 to 1.
int Coverage(double weight)
{
  int const byte = static_cast<int>(weight * 255);
  return std::max(0, std::min(255, byte));
}

// Anti-aliased line after Wu: both ends are plotted first, weighted by how much of their pixel
// column the line covers, then the columns between them, split over two neighbouring pixels.
template <class Iterator>
void DrawSmoothLine(float x0, float y0, float x1, float y1, SFloatClip const& clip,
                    TPixelWriter<Iterator> const& writer)
{
  if (!ClipFloatLine(x0, y0, x1, y1, clip))
    return;
  bool const steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
  // Largest minor coordinate the clip allows, mYMax or, for steep lines, mXMax. It keeps the
  // second pixel of an end from crossing that edge.
  float bound = clip.mYMax;
  if (steep)
  {
    std::swap(x0, y0);
    std::swap(x1, y1);
    bound = clip.mXMax;
  }
  if (x0 > x1)
  {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  float const dx = x1 - x0;
  float const dy = y1 - y0;
  // After the swaps dx is zero only when both ends coincide, so a gradient of 0 is enough to avoid
  // the division.
  double const gradient = dx == 0 ? 0.0 : static_cast<double>(dy) / static_cast<double>(dx);

  auto plot = [&](int32_t x, int32_t y, double weight) {
    int const coverage = Coverage(weight);
    if (steep)
      writer.Blend(y, x, coverage);
    else
      writer.Blend(x, y, coverage);
  };
  auto plotPair = [&](int32_t x, int32_t y, double fraction) {
    // The two coverages add up to 255. A fraction of 0.25 gives 63 to the farther pixel and 192 to
    // the nearer one; a fraction of 0 leaves the farther pixel untouched.
    int const a = static_cast<int>(255 * fraction);
    if (steep)
    {
      writer.Blend(y + 1, x, a & 255);
      writer.Blend(y, x, (255 - a) & 255);
    }
    else
    {
      writer.Blend(x, y + 1, a & 255);
      writer.Blend(x, y, (255 - a) & 255);
    }
  };

  // First end.
  int32_t const xend = static_cast<int32_t>(x0 + 0.5f);
  double yend = y0 + gradient * (xend - x0);
  // Share of the first column that the line covers: x0 = 2.25 gives xend = 2 and a gap of 0.25.
  // The second end uses the complement, 0.75 for the same x, so two segments that meet while
  // running the same way share the column between them.
  double xgap = xend - (static_cast<double>(x0) + 0.5) + 1;
  int32_t ypx = static_cast<int32_t>(yend);
  double f = yend - ypx;
  plot(xend, ypx, (1 - f) * xgap);
  if (ypx + 1 <= bound)
    plot(xend, ypx + 1, f * xgap);
  // Position at column xend + 1, where the inner loop starts.
  double intery = yend + gradient;
  int32_t const x1px = xend;

  // Second end.
  int32_t const xend2 = static_cast<int32_t>(x1 + 0.5f);
  yend = y1 + gradient * (xend2 - x1);
  xgap = (static_cast<double>(x1) + 0.5) - xend2;
  ypx = static_cast<int32_t>(yend);
  f = yend - ypx;
  plot(xend2, ypx, (1 - f) * xgap);
  if (ypx + 1 <= bound)
    plot(xend2, ypx + 1, f * xgap);

  // Inner pixels.
  if (std::fabs(dy) >= kMinorExtent)
  {
    for (int32_t x = x1px + 1; x < xend2; ++x)
    {
      int32_t const y = static_cast<int32_t>(intery);
      plotPair(x, y, intery - y);
      intery += gradient;
    }
  }
  else if (std::fabs(y0 - static_cast<float>(static_cast<int32_t>(y0 + 0.5f))) >= kMinorExtent)
  {
    int32_t const y = static_cast<int32_t>(y0);
    for (int32_t x = x1px + 1; x < xend2; ++x)
      plotPair(x, y, y0 - y);
  }
  else
  {
    int32_t const y = static_cast<int32_t>(y0 + 0.5f);
    for (int32_t x = x1px + 1; x < xend2; ++x)
    {
      if (steep)
        writer.Put(y, x);
      else
        writer.Put(x, y);
    }
  }
}

// Spreads a point over the 2 x 2 pixels around it by bilinear weights. For (2.25, 3.5) the weights
// are 0.375 and 0.125 in each row, which become coverages 95 and 31.
template <class Iterator>
void DrawSmoothPoint(float px, float py, SFloatClip const& clip, TPixelWriter<Iterator> const& writer)
{
  // Written as a negated test so that NaN is refused too. The limit leaves room for the conversion
  // to int32_t and for the + 1 below.
  if (!(std::fabs(px) < 2e9f && std::fabs(py) < 2e9f))
    return;
  int32_t const xi = static_cast<int32_t>(px);
  int32_t const yi = static_cast<int32_t>(py);
  float const fx = px - xi;
  float const fy = py - yi;
  struct
  {
    int32_t x, y;
    float w;
  } const splat[4] = {{xi, yi, (1 - fx) * (1 - fy)},
                      {xi + 1, yi, fx * (1 - fy)},
                      {xi, yi + 1, (1 - fx) * fy},
                      {xi + 1, yi + 1, fx * fy}};
  for (auto const& p : splat)
  {
    if (p.x > clip.mXMin && p.x < clip.mXMax && p.y > clip.mYMin && p.y < clip.mYMax)
      writer.Blend(p.x, p.y, static_cast<int>(255 * p.w) & 255);
  }
}

} // namespace

// The clip must not be empty, since no point has outcode 0 when a minimum exceeds its maximum;
// LineTo tests this first. The ends may have been moved even when the result is false: with a clip
// of 0..9 on both axes, (-10,0) to (10,20) first becomes (0,10) to (10,20), and then both ends are
// above mYMax.
bool ClipIntegerLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, SIntClip const& clip)
{
  int32_t const kMin = std::numeric_limits<int32_t>::min();
  int32_t* coordinates[4] = {&x0, &y0, &x1, &y1};
  for (int32_t* c : coordinates)
    if (*c == kMin)
      *c = kMin + 1;
  int code0 = IntOutcode(x0, y0, clip);
  int code1 = IntOutcode(x1, y1, clip);
  for (;;)
  {
    if (code0 == 0 && code1 == 0)
      return true;
    if ((code0 & code1) != 0)
      return false;
    // One end moves to one edge per pass. The chosen end has an outcode bit that the other lacks,
    // so they differ on that axis and Interpolate does not divide by zero.
    bool const first = code0 != 0;
    int const code = first ? code0 : code1;
    int64_t const ax = x0, ay = y0, bx = x1, by = y1;
    int64_t x, y;
    if (code & 1)
    {
      y = clip.mYMax;
      x = Interpolate(ax, ay, y, bx, by);
    }
    else if (code & 2)
    {
      y = clip.mYMin;
      x = Interpolate(ax, ay, y, bx, by);
    }
    else if (code & 4)
    {
      x = clip.mXMax;
      y = Interpolate(ay, ax, x, by, bx);
    }
    else
    {
      x = clip.mXMin;
      y = Interpolate(ay, ax, x, by, bx);
    }
    if (first)
    {
      x0 = static_cast<int32_t>(x);
      y0 = static_cast<int32_t>(y);
      code0 = IntOutcode(x0, y0, clip);
    }
    else
    {
      x1 = static_cast<int32_t>(x);
      y1 = static_cast<int32_t>(y);
      code1 = IntOutcode(x1, y1, clip);
    }
  }
}

// Same scheme as ClipIntegerLine, but with a limited number of passes, because a rounded result
// may miss an edge again.
bool ClipFloatLine(float& x0, float& y0, float& x1, float& y1, SFloatClip const& clip)
{
  x0 = ClampFloat(x0);
  y0 = ClampFloat(y0);
  x1 = ClampFloat(x1);
  y1 = ClampFloat(y1);
  int code0 = FloatOutcode(x0, y0, clip);
  int code1 = FloatOutcode(x1, y1, clip);
  for (int guard = 0; guard < 16; ++guard)
  {
    if (code0 == 0 && code1 == 0)
      return true;
    if ((code0 & code1) != 0)
      return false;
    bool const first = code0 != 0;
    int const code = first ? code0 : code1;
    float x, y;
    if (code & 3)
    {
      y = (code & 1) ? clip.mYMax : clip.mYMin;
      x = x0 + (y - y0) * (x1 - x0) / (y1 - y0);
    }
    else
    {
      x = (code & 4) ? clip.mXMax : clip.mXMin;
      y = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    }
    // Differences and products of huge coordinates can overflow to infinity or end as NaN;
    // clamping makes the point finite before its outcode is taken.
    x = ClampFloat(x);
    y = ClampFloat(y);
    if (first)
    {
      x0 = x;
      y0 = y;
      code0 = FloatOutcode(x0, y0, clip);
    }
    else
    {
      x1 = x;
      y1 = y;
      code1 = FloatOutcode(x1, y1, clip);
    }
  }
  return false; // rounding kept a point outside: nothing is visible enough to draw
}

// mStride is computed from mWidth, so mWidth must stay declared before it in the class. Offset and
// clip need no real values here, because drawing refreshes them first.
template <class Iterator>
TDIBSurface<Iterator>::TDIBSurface(NativeContextRef bitmapContext, NativeContextRef drawingContext)
    : CBitmapSurface(bitmapContext, drawingContext),
      mPixels(GetBitmapContextData(bitmapContext)),
      mWidth(GetBitmapContextSize(bitmapContext).mWidth),
      mHeight(GetBitmapContextSize(bitmapContext).mHeight),
      mStride(Iterator::Stride(mWidth)),
      mPenColor(0, 0, 0),
      mFormatColor(Iterator::Encode(CColor(0, 0, 0))),
      mFloatClip{0, 0, 0, 0}
{
}

template <class Iterator>
void TDIBSurface<Iterator>::SetColor(CColor const& color)
{
  CDrawSurface::SetColor(color);
  mPenColor = color;
  mFormatColor = Iterator::Encode(color);
}

// The base class restores first, as the colour read back here must be the restored one.
template <class Iterator>
void TDIBSurface<Iterator>::RestoreState()
{
  CDrawSurface::RestoreState();
  mPenColor = GetCurrentColor();
  mFormatColor = Iterator::Encode(mPenColor);
}

// Clearing mPixels turns later line and point calls into no-ops, so they cannot write to a buffer
// this surface has given up.
template <class Iterator>
NativeContextRef TDIBSurface<Iterator>::DetachNativeContext()
{
  mPixels = nullptr;
  return CDrawSurface::DetachNativeContext();
}

template <class Iterator>
void TDIBSurface<Iterator>::RefreshMapping()
{
  mOffset = GetOffset();
  mFloatOffset = Core::C2DFloatPair(static_cast<float>(mOffset.mDx), static_cast<float>(mOffset.mDy));
  mClip = GetClipRectangle();
  mClip += mOffset;
  // The clip never reaches beyond the pixels.
  mClip = mClip.Intersection(Core::C2DRectangle(0, 0, mWidth, mHeight));
  mFloatClip = SFloatClip{static_cast<float>(mClip.mX), static_cast<float>(mClip.mX + mClip.mWidth - 1),
                          static_cast<float>(mClip.mY), static_cast<float>(mClip.mY + mClip.mHeight - 1)};
}

template <class Iterator>
void TDIBSurface<Iterator>::LineTo(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  if (mClip.mWidth <= 0 || mClip.mHeight <= 0)
    return;
  Core::C2DPoint a = from, b = to;
  a += mOffset;
  b += mOffset;
  SIntClip const clip{mClip.mX, mClip.mX + mClip.mWidth - 1, mClip.mY, mClip.mY + mClip.mHeight - 1};
  DrawIntegerLine(a.mX, a.mY, b.mX, b.mY, clip,
                  TPixelWriter<Iterator>{mPixels, mWidth, mHeight, mStride, mFormatColor});
}

template <class Iterator>
void TDIBSurface<Iterator>::PointAt(Core::C2DPoint const& point)
{
  Core::C2DPoint p = point;
  p += mOffset;
  // An empty clip needs no separate test: with a width or height of 0 no point passes.
  if (p.mX >= mClip.mX && p.mX - mClip.mX < mClip.mWidth && p.mY >= mClip.mY && p.mY - mClip.mY < mClip.mHeight)
    TPixelWriter<Iterator>{mPixels, mWidth, mHeight, mStride, mFormatColor}.Put(p.mX, p.mY);
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  if (mPixels == nullptr)
    return;
  RefreshMapping();
  LineTo(from, to);
}

// Fewer than two points draw nothing. The mapping is refreshed once, as it cannot change between
// the segments.
template <class Iterator>
void TDIBSurface<Iterator>::DrawPolyline(Core::C2DPoint const* points, int count)
{
  if (mPixels == nullptr || points == nullptr || count < 2)
    return;
  RefreshMapping();
  for (int i = 0; i + 1 < count; ++i)
    LineTo(points[i], points[i + 1]);
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawPoint(Core::C2DPoint const& point)
{
  if (mPixels == nullptr)
    return;
  RefreshMapping();
  PointAt(point);
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawPoints(Core::C2DPoint const* points, int count)
{
  if (mPixels == nullptr || points == nullptr)
    return;
  RefreshMapping();
  for (int i = 0; i < count; ++i)
    PointAt(points[i]);
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawLine(Core::C2DFloatPair const& from, Core::C2DFloatPair const& to)
{
  if (mPixels == nullptr)
    return;
  RefreshMapping();
  if (mClip.mWidth <= 0 || mClip.mHeight <= 0)
    return;
  DrawSmoothLine(from.mX + mFloatOffset.mX, from.mY + mFloatOffset.mY, to.mX + mFloatOffset.mX,
                 to.mY + mFloatOffset.mY, mFloatClip,
                 TPixelWriter<Iterator>{mPixels, mWidth, mHeight, mStride, mFormatColor});
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawPolyline(Core::C2DFloatPair const* points, int count)
{
  if (mPixels == nullptr || points == nullptr || count < 2)
    return;
  RefreshMapping();
  if (mClip.mWidth <= 0 || mClip.mHeight <= 0)
    return;
  TPixelWriter<Iterator> const writer{mPixels, mWidth, mHeight, mStride, mFormatColor};
  for (int i = 0; i + 1 < count; ++i)
    DrawSmoothLine(points[i].mX + mFloatOffset.mX, points[i].mY + mFloatOffset.mY, points[i + 1].mX + mFloatOffset.mX,
                   points[i + 1].mY + mFloatOffset.mY, mFloatClip, writer);
}

template <class Iterator>
void TDIBSurface<Iterator>::DrawPoint(Core::C2DFloatPair const& point)
{
  DrawPoints(&point, 1);
}

// An empty clip lets no pixel through in DrawSmoothPoint, since its maximum is then below its
// minimum.
template <class Iterator>
void TDIBSurface<Iterator>::DrawPoints(Core::C2DFloatPair const* points, int count)
{
  if (mPixels == nullptr || points == nullptr)
    return;
  RefreshMapping();
  TPixelWriter<Iterator> const writer{mPixels, mWidth, mHeight, mStride, mFormatColor};
  for (int i = 0; i < count; ++i)
    DrawSmoothPoint(points[i].mX + mFloatOffset.mX, points[i].mY + mFloatOffset.mY, mFloatClip, writer);
}

// The member definitions are visible in this source file alone, so a further layout needs a line
// here and a matching extern declaration in the header.
template class TDIBSurface<CDIB8MonoIterator>;
template class TDIBSurface<CDIB16BGRIterator>;
template class TDIBSurface<CDIB24BGRIterator>;
template class TDIBSurface<CDIB32BGRIterator>;

} // namespace Graphics
} // namespace Corvel
