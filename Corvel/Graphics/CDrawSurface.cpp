/*
 * Draws lines, fills, images and bitmaps into a native context whose user space is expected to
 * have y growing downward. Images are cut to the requested part, flipped upright and placed, and
 * bitmaps go the same way through a temporary image over their pixels. The surface owns one
 * reference to its context, while the bitmap view it hands out merely borrows that context and
 * must be detached before it is deleted or redirected. Saving and restoring state keeps the stored
 * colour in step with the native graphics state.
 */
#include "Corvel/Graphics/CDrawSurface.h"

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/IFont.h"
#include "Corvel/Graphics/IImage.h"

namespace Corvel {
namespace Graphics {

namespace {

constexpr float kChannelScale = 0.003921569f; // 1 / 255

CGFloat Channel(uint8_t value)
{
  // Maps 0..255 to about 0..1, so 128 becomes roughly 0.502.
  return static_cast<CGFloat>(static_cast<float>(value) * kChannelScale);
}

void StrokeSegment(NativeContextRef context, double x0, double y0, double x1, double y1)
{
  CGPoint const points[2] = {{x0, y0}, {x1, y1}};
  CGContextStrokeLineSegments(context, points, 2);
}

// The part of image to draw: null for an empty size, the image itself (one more reference) when the whole
// image is asked for, else a sub-image. The caller releases the result.
NativeImageRef GetSubImage(NativeImageRef image, Core::C2DPoint const& source, Core::C2DSize const& size)
{
  if (image == nullptr || size.mWidth == 0 || size.mHeight == 0)
    return nullptr;
  // The extra reference lets callers release the result the same way in both cases.
  if (source.mX == 0 && source.mY == 0 && size == GetNativeImageSize(image))
    return CGImageRetain(image);
  return CGImageCreateWithImageInRect(image, CGRectMake(source.mX, source.mY, size.mWidth, size.mHeight));
}

// Draws image upright with its top-left corner at (x, y) scaled to width x height in flipped user space.
void PlaceImage(NativeContextRef context, NativeImageRef image, double x, double y, double width, double height)
{
  CGContextSaveGState(context);
  // Image drawing puts the image's bottom at the lower y, so the axis is flipped back around the
  // target. With y = 10 and height = 20, the bottom edge maps to 30 and the top edge to 10. The
  // saved state keeps this flip from affecting later drawing.
  CGContextTranslateCTM(context, 0, y + height);
  CGContextScaleCTM(context, 1, -1);
  CGContextDrawImage(context, CGRectMake(x, 0, width, height), image);
  CGContextRestoreGState(context);
}

} // namespace

// Takes over the caller's reference to context, which the destructor releases. Null is accepted so
// that a derived class can attach a context afterwards.
CDrawSurface::CDrawSurface(NativeContextRef context)
    : mContext(context), mBitmapView(nullptr), mColor(0, 0, 0), mBackgroundTransparent(1), mFont(nullptr)
{
}

CDrawSurface::~CDrawSurface()
{
  DropBitmapView();
  if (mContext != nullptr)
    CGContextRelease(mContext);
  delete mFont;
}

void CDrawSurface::DropBitmapView()
{
  if (mBitmapView != nullptr)
  {
    // Detaching must come first: deleting an attached view would free the pixels and release the
    // context that the surface still uses.
    mBitmapView->DetachNativeBitmap();
    delete mBitmapView;
    mBitmapView = nullptr;
  }
}

void CDrawSurface::AttachNativeContext(NativeContextRef context)
{
  // The view refers to the old context, so it goes before that context is released. The surface
  // takes over the reference to the new one.
  DropBitmapView();
  if (mContext != nullptr)
    CGContextRelease(mContext);
  mContext = context;
}

NativeContextRef CDrawSurface::GetNativeContext()
{
  return mContext;
}

void CDrawSurface::SetColor(CColor const& color)
{
  CGContextSetRGBStrokeColor(mContext, Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue), 1.0);
  mColor = color;
}

void CDrawSurface::SetPenStyle(int)
{
}

void CDrawSurface::DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  // Whole coordinates lie on pixel corners, so the half-pixel shift runs a one-unit line through
  // pixel centres. A line from (2, 3) to (6, 3) is stroked at y = 3.5 and stays in row 3 instead
  // of straddling two rows.
  StrokeSegment(mContext, from.mX + 0.5, from.mY + 0.5, to.mX + 0.5, to.mY + 0.5);
}

void CDrawSurface::DrawPolyline(Core::C2DPoint const* points, int count)
{
  // Fewer than two points draw nothing, and the last point is not joined to the first.
  for (int i = 0; i + 1 < count; ++i)
    DrawLine(points[i], points[i + 1]);
}

void CDrawSurface::DrawPoint(Core::C2DPoint const& point)
{
  // A point is a short stroke within its pixel: (4, 7) runs from (5, 7.5) to (4.5, 7.5).
  StrokeSegment(mContext, point.mX + 1.0, point.mY + 0.5, point.mX + 0.5, point.mY + 0.5);
}

void CDrawSurface::DrawPoints(Core::C2DPoint const* points, int count)
{
  for (int i = 0; i < count; ++i)
    DrawPoint(points[i]);
}

void CDrawSurface::DrawRectangle(Core::C2DRectangle const& r)
{
  if (r.mWidth == 0 || r.mHeight == 0)
    return;
  // The far edges are inclusive, so x = 2 with width 5 gives right = 6 and the frame stays inside
  // the rectangle.
  int32_t const right = r.mX + r.mWidth - 1;
  int32_t const bottom = r.mY + r.mHeight - 1;
  DrawLine(Core::C2DPoint(r.mX, r.mY), Core::C2DPoint(right, r.mY));
  DrawLine(Core::C2DPoint(right, r.mY), Core::C2DPoint(right, bottom));
  DrawLine(Core::C2DPoint(right, bottom), Core::C2DPoint(r.mX, bottom));
  DrawLine(Core::C2DPoint(r.mX, bottom), Core::C2DPoint(r.mX, r.mY));
}

void CDrawSurface::DrawLine(Core::C2DFloatPair const& from, Core::C2DFloatPair const& to)
{
  StrokeSegment(mContext, static_cast<double>(from.mX) + 0.5, static_cast<double>(from.mY) + 0.5,
                static_cast<double>(to.mX) + 0.5, static_cast<double>(to.mY) + 0.5);
}

void CDrawSurface::DrawPolyline(Core::C2DFloatPair const* points, int count)
{
  for (int i = 0; i + 1 < count; ++i)
    DrawLine(points[i], points[i + 1]);
}

void CDrawSurface::DrawPoint(Core::C2DFloatPair const& point)
{
  double const x = point.mX;
  double const y = point.mY;
  StrokeSegment(mContext, x + 1.0, y + 0.5, x + 0.5, y + 0.5);
}

void CDrawSurface::DrawPoints(Core::C2DFloatPair const* points, int count)
{
  for (int i = 0; i < count; ++i)
    DrawPoint(points[i]);
}

void CDrawSurface::SetFillColor(CColor const& color)
{
  CGContextSetRGBFillColor(mContext, Channel(color.mRed), Channel(color.mGreen), Channel(color.mBlue), 1.0);
}

void CDrawSurface::FillRectangle(Core::C2DRectangle const& r)
{
  // Fills need no half-pixel shift, since whole coordinates already fall on the pixel edges that
  // bound the area.
  CGContextFillRect(mContext, CGRectMake(r.mX, r.mY, r.mWidth, r.mHeight));
}

void CDrawSurface::DrawNativeImage(NativeImageRef image, Core::C2DPoint const& source,
                                   Core::C2DPoint const& destination, Core::C2DSize const& size)
{
  NativeImageRef part = GetSubImage(image, source, size);
  if (part == nullptr)
    return;
  PlaceImage(mContext, part, destination.mX, destination.mY, size.mWidth, size.mHeight);
  CGImageRelease(part);
}

void CDrawSurface::DrawNativeImageWithOpacity(NativeImageRef image, Core::C2DPoint const& source,
                                              Core::C2DPoint const& destination, Core::C2DSize const& size, int opacity)
{
  // Alpha belongs to the graphics state, so saving around the call keeps the opacity from reaching
  // later drawing. An opacity of 128 gives an alpha of about 0.502.
  SaveState();
  CGContextSetAlpha(mContext, static_cast<CGFloat>(opacity) / 255.0);
  DrawNativeImage(image, source, destination, size);
  RestoreState();
}

void CDrawSurface::StretchNativeImage(NativeImageRef image, Core::C2DRectangle const& source,
                                      Core::C2DRectangle const& destination)
{
  // The source rectangle picks the part at its original size; scaling happens when it is placed in
  // the destination.
  NativeImageRef part =
      GetSubImage(image, Core::C2DPoint(source.mX, source.mY), Core::C2DSize(source.mWidth, source.mHeight));
  if (part == nullptr)
    return;
  PlaceImage(mContext, part, destination.mX, destination.mY, destination.mWidth, destination.mHeight);
  CGImageRelease(part);
}

void CDrawSurface::DrawImage(IImage const& image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                             Core::C2DSize const& size)
{
  DrawNativeImage(image.GetNativeImage(), source, destination, size);
}

void CDrawSurface::DrawImageWithOpacity(IImage const& image, Core::C2DPoint const& source,
                                        Core::C2DPoint const& destination, Core::C2DSize const& size, int opacity)
{
  DrawNativeImageWithOpacity(image.GetNativeImage(), source, destination, size, opacity);
}

void CDrawSurface::StretchImage(IImage const& image, Core::C2DRectangle const& source,
                                Core::C2DRectangle const& destination)
{
  StretchNativeImage(image.GetNativeImage(), source, destination);
}

void CDrawSurface::DrawBitmap(IBitmap const& bitmap, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                              Core::C2DSize const& size)
{
  // The temporary image normally reads the bitmap's own pixels and, with no adoption or callback,
  // leaves them to the bitmap when released. A bitmap without a context gives null, and nothing is
  // drawn.
  NativeImageRef image = CreateImageFromBitmapContext(bitmap.GetNativeBitmap(), false, nullptr, nullptr);
  if (image == nullptr)
    return;
  DrawNativeImage(image, source, destination, size);
  CGImageRelease(image);
}

void CDrawSurface::DrawBitmapWithOpacity(IBitmap const& bitmap, Core::C2DPoint const& source,
                                         Core::C2DPoint const& destination, Core::C2DSize const& size, int opacity)
{
  NativeImageRef image = CreateImageFromBitmapContext(bitmap.GetNativeBitmap(), false, nullptr, nullptr);
  if (image == nullptr)
    return;
  DrawNativeImageWithOpacity(image, source, destination, size, opacity);
  CGImageRelease(image);
}

void CDrawSurface::StretchBitmap(IBitmap const& bitmap, Core::C2DRectangle const& source,
                                 Core::C2DRectangle const& destination)
{
  NativeImageRef image = CreateImageFromBitmapContext(bitmap.GetNativeBitmap(), false, nullptr, nullptr);
  if (image == nullptr)
    return;
  StretchNativeImage(image, source, destination);
  CGImageRelease(image);
}

// The text operations are in CDrawSurfaceText.cpp.

void CDrawSurface::Translate(Core::C2DVector const& offset)
{
  CGContextTranslateCTM(mContext, offset.mDx, offset.mDy);
}

Core::C2DVector CDrawSurface::GetTransformTranslation() const
{
  CGAffineTransform const m = CGContextGetCTM(mContext);
  return Core::C2DVector(static_cast<int32_t>(m.tx + 0.5), static_cast<int32_t>(m.ty + 0.5));
}

Core::C2DVector CDrawSurface::GetOffset()
{
  Core::C2DVector offset = GetTransformTranslation();
  // The offset is the opposite of the translation, so a translation of (30, 20) is reported as
  // (-30, -20).
  offset.Negate();
  return offset;
}

Core::C2DRectangle CDrawSurface::GetClipRectangle()
{
  CGRect const box = CGContextGetClipBoundingBox(mContext);
  return Core::C2DRectangle(static_cast<int32_t>(box.origin.x), static_cast<int32_t>(box.origin.y),
                            static_cast<int32_t>(box.size.width + 0.5), static_cast<int32_t>(box.size.height + 0.5));
}

void CDrawSurface::ClipToRectangle(Core::C2DRectangle const& r)
{
  CGContextClipToRect(mContext, CGRectMake(r.mX, r.mY, r.mWidth, r.mHeight));
}

void CDrawSurface::SaveState()
{
  CGContextSaveGState(mContext);
  // The native state restores its own stroke colour but not mColor, so the member is stacked
  // alongside it. Calls must be paired with RestoreState.
  mColorStack.push_back(mColor);
}

void CDrawSurface::RestoreState()
{
  CGContextRestoreGState(mContext);
  // With nothing stacked, mColor keeps its current value.
  if (!mColorStack.empty())
  {
    mColor = mColorStack.back();
    mColorStack.pop_back();
  }
}

IBitmap* CDrawSurface::GetBitmap()
{
  if (GetBitmapContextData(mContext) == nullptr)
    return nullptr;
  if (mBitmapView == nullptr)
    mBitmapView = new CBitmapAdapter(mContext);
  else if (mBitmapView->GetNativeBitmap() != mContext)
  {
    // SetNativeBitmap drops what the view holds, which would free the pixels and release the
    // context unless it is detached first.
    mBitmapView->DetachNativeBitmap();
    mBitmapView->SetNativeBitmap(mContext);
  }
  return mBitmapView;
}

IBitmap const* CDrawSurface::GetBitmap() const
{
  return const_cast<CDrawSurface*>(this)->GetBitmap();
}

NativeContextRef CDrawSurface::DetachNativeContext()
{
  NativeContextRef context = mContext;
  // Ownership passes to the caller. Clearing the member stops the destructor from releasing the
  // context, and the surface cannot draw until another is attached.
  mContext = nullptr;
  DropBitmapView();
  return context;
}

// Drawing goes to drawingContext, whose reference the base class takes over, while pixel queries
// go to bitmapContext through an adapter. The latter is not released here, so its owner must keep
// it until the surface is gone.
CBitmapSurface::CBitmapSurface(NativeContextRef bitmapContext, NativeContextRef drawingContext)
    : CDrawSurface(nullptr), mPixels(new CBitmapAdapter(bitmapContext))
{
  AttachNativeContext(drawingContext);
}

CBitmapSurface::~CBitmapSurface()
{
  // Detached so that deleting the adapter leaves the borrowed context and its pixels alone; the
  // base destructor then releases the drawing context.
  mPixels->DetachNativeBitmap();
  delete mPixels;
}

Core::C2DVector CBitmapSurface::GetOffset()
{
  Core::C2DVector const t = GetTransformTranslation();
  // In a flipped context the vertical translation starts at the bitmap height. At height 100 it is
  // 100, giving offset 0; after moving down by 10 it is 90, giving 10.
  return Core::C2DVector(t.mDx, mPixels->GetSize().mHeight - t.mDy);
}

IBitmap* CBitmapSurface::GetBitmap()
{
  return mPixels;
}

IBitmap const* CBitmapSurface::GetBitmap() const
{
  return mPixels;
}

} // namespace Graphics
} // namespace Corvel
