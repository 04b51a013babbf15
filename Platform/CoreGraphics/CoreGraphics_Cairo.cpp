/*
 * Implements bitmap and window drawing contexts, images, colour spaces and data providers on top
 * of cairo, all as reference-counted objects whose creator holds the first reference. Drawing
 * calls go through one cairo_t per context. For a bitmap, Begin first brings the caller's pixel
 * buffer into the cairo surface and End afterwards brings the result back, so the buffer is the
 * state shared with the outside. Layouts cairo cannot draw on directly go through a separate
 * ARGB32 shadow surface. Colours, alpha, line width and antialiasing are kept beside cairo and
 * handed over at each drawing call, while transform and clip live in cairo itself.
 */
#include "Platform/CoreGraphics/CoreGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <cairo.h>

#include "Platform/CoreGraphics/CGCairo.h"

namespace {

enum EObjectKind
{
  kKindColorSpace,
  kKindContext,
  kKindImage,
  kKindDataProvider
};

// Pixel layouts of bitmap contexts and images.
enum EPixelLayout
{
  kLayoutNone,
  kLayoutGrey8,
  kLayoutRGB555,
  kLayoutARGB32, // premultiplied
  kLayoutXRGB32  // images only: alpha byte ignored
};

} // namespace

// Common head of every object: a kind and a reference count (one thread at a time, as the platform's
// drawing objects are used here).
struct CGObject
{
  // The count starts at 1, so whoever creates an object owns one reference and has to release it.
  explicit CGObject(EObjectKind kind) : mKind(kind), mRefs(1) {}
  // Virtual because CGObjectRelease deletes through this base, and the derived destructors are
  // what free surfaces, parents and providers.
  virtual ~CGObject() {}
  EObjectKind mKind;
  int mRefs;
};

struct CGColorSpace : CGObject
{
  explicit CGColorSpace(size_t components) : CGObject(kKindColorSpace), mComponents(components) {}
  size_t mComponents;
};

// Wraps pixel memory owned elsewhere. The callback runs once, when the last reference goes, so the
// memory has to stay valid until then. Without a callback nothing is freed here.
struct CGDataProvider : CGObject
{
  CGDataProvider() : CGObject(kKindDataProvider) {}
  ~CGDataProvider() override
  {
    if (mRelease != nullptr)
      mRelease(mInfo, mData, mSize);
  }
  void* mInfo = nullptr;
  void const* mData = nullptr;
  size_t mSize = 0;
  CGDataProviderReleaseDataCallback mRelease = nullptr;
};

// Holds its pixels in one of two ways: a root image has mProvider set and mParent null, a part has
// the reverse. Either reference is retained for the image's lifetime, so a caller may release the
// provider or the larger image right after creating this one.
struct CGImage : CGObject
{
  CGImage() : CGObject(kKindImage) {}
  ~CGImage() override
  {
    if (mParent != nullptr)
      CGImageRelease(mParent);
    if (mProvider != nullptr)
      CGDataProviderRelease(mProvider);
  }
  // Pixels: own provider, or a rectangle of the parent image.
  CGDataProviderRef mProvider = nullptr;
  CGImageRef mParent = nullptr;
  // The offset is relative to the direct parent, not to the root. Nested parts need the offsets of
  // the whole chain added up, as CGContextDrawImage does.
  size_t mOffsetX = 0;
  size_t mOffsetY = 0;
  size_t mWidth = 0;
  size_t mHeight = 0;
  size_t mBitsPerComponent = 0;
  size_t mBitsPerPixel = 0;
  size_t mBytesPerRow = 0;
  EPixelLayout mLayout = kLayoutNone;
};

namespace {

// The part of the graphics state that cairo is not told about when it is set. Each drawing call
// applies what it needs, and CGContextSaveGState copies the struct as a whole, so a field added
// here is saved and restored without further code.
struct SGState
{
  double mStroke[4] = {0, 0, 0, 1};
  double mFill[4] = {0, 0, 0, 1};
  double mAlpha = 1.0;
  double mLineWidth = 1.0;
  bool mAntialias = true;
  CGAffineTransform mTextMatrix = {1, 0, 0, 1, 0, 0};
};

// Maps a format description to one of the supported layouts. Any other combination gives
// kLayoutNone, which both CGBitmapContextCreate and CGImageCreate turn into a null result, so
// later code can rely on a known layout.
EPixelLayout LayoutOf(size_t bitsPerComponent, size_t bitsPerPixel, size_t components, CGBitmapInfo info,
                      bool forImage)
{
  uint32_t const alpha = info & kCGBitmapAlphaInfoMask;
  uint32_t const order = info & kCGBitmapByteOrderMask;
  if (components == 1 && bitsPerComponent == 8 && bitsPerPixel == 8 && alpha == kCGImageAlphaNone && order == 0)
    return kLayoutGrey8;
  if (components == 3 && bitsPerComponent == 5 && bitsPerPixel == 16 && alpha == kCGImageAlphaNoneSkipFirst &&
      order == kCGBitmapByteOrder16Little)
    return kLayoutRGB555;
  if (components == 3 && bitsPerComponent == 8 && bitsPerPixel == 32 && order == kCGBitmapByteOrder32Little)
  {
    if (alpha == kCGImageAlphaPremultipliedFirst)
      return kLayoutARGB32;
    // Ignored alpha is accepted for images only. A bitmap context asking for it gets kLayoutNone
    // and is not created.
    if (forImage && alpha == kCGImageAlphaNoneSkipFirst)
      return kLayoutXRGB32;
  }
  return kLayoutNone;
}

size_t BitsPerPixelOf(EPixelLayout layout)
{
  switch (layout)
  {
  case kLayoutGrey8: return 8;
  case kLayoutRGB555: return 16;
  case kLayoutARGB32:
  case kLayoutXRGB32: return 32;
  default: return 0;
  }
}

// Bytes taken by the pixels alone, without row padding: 10 pixels of RGB555 need 20 bytes. Called
// with a width of 1 it gives the size of one pixel.
size_t MinimumBytesPerRow(EPixelLayout layout, size_t width)
{
  return width * (BitsPerPixelOf(layout) / 8);
}

uint32_t Expand5(uint32_t field)
{
  // The low three bits stay 0, so 31 becomes 248. RowFromARGB shifts right by 3 and gets 31 back,
  // which keeps pixels unchanged when they pass through the shadow surface without being drawn on.
  return field << 3;
}

// Reads one row of a layout into opaque-or-premultiplied ARGB32 words.
void RowToARGB(EPixelLayout layout, uint8_t const* source, uint32_t* target, size_t width)
{
  switch (layout)
  {
  case kLayoutGrey8:
    for (size_t x = 0; x < width; ++x)
    {
      uint32_t const v = source[x];
      target[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    break;
  case kLayoutRGB555:
    for (size_t x = 0; x < width; ++x)
    {
      // The word is put together from bytes, low byte first, so neither the alignment of the row
      // nor the byte order of the machine matters.
      uint32_t const w = static_cast<uint32_t>(source[2 * x]) | (static_cast<uint32_t>(source[2 * x + 1]) << 8);
      target[x] = 0xFF000000u | (Expand5((w >> 10) & 31) << 16) | (Expand5((w >> 5) & 31) << 8) | Expand5(w & 31);
    }
    break;
  case kLayoutARGB32: std::memcpy(target, source, width * 4); break;
  case kLayoutXRGB32:
    for (size_t x = 0; x < width; ++x)
    {
      uint32_t w;
      // Copied with memcpy because a row need not start on a 4-byte boundary.
      std::memcpy(&w, source + 4 * x, 4);
      target[x] = w | 0xFF000000u;
    }
    break;
  default: std::memset(target, 0, width * 4); break;
  }
}

// Writes one row of ARGB32 words back into a layout (grey = (r + 2 g + b) / 4, as the toolkit's pixel access).
void RowFromARGB(EPixelLayout layout, uint32_t const* source, uint8_t* target, size_t width)
{
  switch (layout)
  {
  case kLayoutGrey8:
    for (size_t x = 0; x < width; ++x)
    {
      uint32_t const p = source[x];
      // A grey pixel that was only read and not drawn on has r = g = b = v, and (v + 2v + v) / 4
      // is exactly v, so a round trip does not shift it. Pure red, 255, gives 63.
      target[x] = static_cast<uint8_t>((((p >> 16) & 0xFF) + 2 * ((p >> 8) & 0xFF) + (p & 0xFF)) / 4);
    }
    break;
  case kLayoutRGB555:
    for (size_t x = 0; x < width; ++x)
    {
      uint32_t const p = source[x];
      // Keeps the top five bits of each channel. The highest bit of the 16-bit word comes out as
      // 0.
      uint32_t const w = ((((p >> 16) & 0xFF) >> 3) << 10) | ((((p >> 8) & 0xFF) >> 3) << 5) | ((p & 0xFF) >> 3);
      target[2 * x] = static_cast<uint8_t>(w & 0xFF);
      target[2 * x + 1] = static_cast<uint8_t>(w >> 8);
    }
    break;
  case kLayoutARGB32:
  case kLayoutXRGB32: std::memcpy(target, source, width * 4); break;
  default: std::memset(target, 0, MinimumBytesPerRow(layout, width)); break;
  }
}

} // namespace

struct CGContext : CGObject
{
  CGContext() : CGObject(kKindContext) {}
  ~CGContext() override
  {
    // The drawing context goes before the surface it draws on. Both may still be null when
    // creation failed halfway. mData is not freed, as it belongs to the caller.
    if (mCairo != nullptr)
      cairo_destroy(mCairo);
    if (mSurface != nullptr)
      cairo_surface_destroy(mSurface);
  }

  // A device-space area of the bitmap, in pixels, end exclusive.
  struct SArea
  {
    size_t mX0, mY0, mX1, mY1;
  };

  SArea Whole() const { return SArea{0, 0, mWidth, mHeight}; }

  // The pixels a fill of a user-space rectangle can touch (its device bounds grown by a pixel for
  // antialiasing), within the bitmap; the whole bitmap when the bounds are not finite.
  SArea AreaOf(CGRect rect) const
  {
    // All four corners are transformed, since under a rotation any of them can be the outermost
    // one.
    double xs[4] = {rect.origin.x, rect.origin.x + rect.size.width, rect.origin.x, rect.origin.x + rect.size.width};
    double ys[4] = {rect.origin.y, rect.origin.y, rect.origin.y + rect.size.height, rect.origin.y + rect.size.height};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i)
    {
      cairo_user_to_device(mCairo, &xs[i], &ys[i]);
      x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
      y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
      return Whole();
    // The limits are tested before the cast, because converting a negative or too large double to
    // size_t is undefined.
    auto clampTo = [](double v, size_t limit) {
      return v <= 0 ? size_t{0} : v >= static_cast<double>(limit) ? limit : static_cast<size_t>(v);
    };
    // In a 100 x 100 bitmap with an untouched transform, the rectangle (10, 10, 5, 5) covers
    // device rows 85 to 90 because y is flipped. Grown by one pixel the area is x 9 to 16 and y 84
    // to 91. A rectangle wholly outside clamps to an empty area.
    SArea area{clampTo(std::floor(x0) - 1, mWidth), clampTo(std::floor(y0) - 1, mHeight),
               clampTo(std::ceil(x1) + 1, mWidth), clampTo(std::ceil(y1) + 1, mHeight)};
    // Begin and End subtract these unsigned values, so an end below its start would wrap to a huge
    // width.
    if (area.mX1 < area.mX0)
      area.mX1 = area.mX0;
    if (area.mY1 < area.mY0)
      area.mY1 = area.mY0;
    return area;
  }

  // Brings outside writes of the pixel buffer into the drawing surface; a bitmap of another layout is
  // converted only in the area the drawing call can touch.
  void Begin() { Begin(Whole()); }
  void Begin(SArea const& area)
  {
    // A window surface has no pixel buffer beside it that could have changed.
    if (mType != kCGContextTypeBitmap)
      return;
    if (mShadow)
    {
      // cairo has to finish pending drawing before its pixels are written directly, and has to be
      // told afterwards which rectangle changed. Otherwise it may work from stale contents.
      cairo_surface_flush(mSurface);
      uint8_t* shadow = cairo_image_surface_get_data(mSurface);
      int const stride = cairo_image_surface_get_stride(mSurface);
      size_t const pixelBytes = MinimumBytesPerRow(mLayout, 1);
      // The two sides step by different strides: mBytesPerRow for the caller's buffer, cairo's own
      // stride for the shadow. Only the area is converted, which keeps a small fill on a large
      // bitmap cheap.
      for (size_t y = area.mY0; y < area.mY1; ++y)
        RowToARGB(mLayout, mData + y * mBytesPerRow + area.mX0 * pixelBytes,
                  reinterpret_cast<uint32_t*>(shadow + y * stride) + area.mX0, area.mX1 - area.mX0);
      cairo_surface_mark_dirty_rectangle(mSurface, static_cast<int>(area.mX0), static_cast<int>(area.mY0),
                                         static_cast<int>(area.mX1 - area.mX0), static_cast<int>(area.mY1 - area.mY0));
      return;
    }
    // Here the surface lies directly on the caller's buffer, so there is nothing to copy, but
    // cairo must still learn that the pixels may have been changed from outside.
    cairo_surface_mark_dirty(mSurface);
  }

  // Makes the result of a drawing call visible in the pixel buffer.
  void End() { End(Whole()); }
  void End(SArea const& area)
  {
    // Needed for every kind of context: it completes drawing that cairo may have deferred, both
    // for a window and before the pixels are read below.
    cairo_surface_flush(mSurface);
    if (mType == kCGContextTypeBitmap && mShadow)
    {
      uint8_t const* shadow = cairo_image_surface_get_data(mSurface);
      int const stride = cairo_image_surface_get_stride(mSurface);
      size_t const pixelBytes = MinimumBytesPerRow(mLayout, 1);
      // The area must be one that the matching Begin loaded. Outside it the shadow can hold old
      // pixels, and writing those back would overwrite newer changes in the caller's buffer.
      for (size_t y = area.mY0; y < area.mY1; ++y)
        RowFromARGB(mLayout, reinterpret_cast<uint32_t const*>(shadow + y * stride) + area.mX0,
                    mData + y * mBytesPerRow + area.mX0 * pixelBytes, area.mX1 - area.mX0);
    }
  }

  void SetSource(double const* rgba)
  {
    // The context's alpha multiplies the colour's own: a fill alpha of 0.5 under a context alpha
    // of 0.5 paints at 0.25.
    cairo_set_source_rgba(mCairo, rgba[0], rgba[1], rgba[2], rgba[3] * mState.mAlpha);
  }

  CGContextType mType = kCGContextTypeUnknown;
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mCairo = nullptr;
  cairo_matrix_t mBase; // base space (y up) to device
  // True when mSurface is a separate ARGB32 copy and rows have to be converted in Begin and End;
  // false when it shares memory with mData.
  bool mShadow = false;
  // Borrowed from the caller, who must keep it valid as long as the context lives. Null for a
  // window context, whose mWidth and mHeight stay 0 as well.
  uint8_t* mData = nullptr;
  size_t mWidth = 0;
  size_t mHeight = 0;
  size_t mBitsPerComponent = 0;
  size_t mBytesPerRow = 0;
  CGBitmapInfo mInfo = 0;
  EPixelLayout mLayout = kLayoutNone;
  SGState mState;
  // Runs in step with cairo's own save stack: one entry here for each cairo_save made by
  // CGContextSaveGState.
  std::vector<SGState> mSaved;
};

namespace {

void InitialiseDrawing(CGContext* context, int height)
{
  context->mCairo = cairo_create(context->mSurface);
  // Maps y to height - y, so user space has its origin at the bottom left while cairo's device
  // rows count from the top. With a height of 100, y = 10 lands on device y = 90.
  cairo_matrix_init(&context->mBase, 1, 0, 0, -1, 0, height);
  cairo_set_matrix(context->mCairo, &context->mBase);
  cairo_set_line_cap(context->mCairo, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(context->mCairo, 1.0);
}

// Converts an image's pixels to a cairo surface (the caller destroys it); in place for premultiplied ARGB32.
cairo_surface_t* CreateSourceSurface(CGImage const* image)
{
  // A part has no pixels of its own, so the surface is always that of the whole root image. The
  // caller has to apply the part's offset.
  CGImage const* root = image;
  while (root->mParent != nullptr)
    root = root->mParent;
  if (root->mProvider == nullptr || root->mProvider->mData == nullptr)
    return nullptr;
  auto* data = static_cast<uint8_t*>(const_cast<void*>(root->mProvider->mData));
  // This surface borrows the provider's memory, so the image must outlive it. cairo requires a
  // stride that is a multiple of 4 here; other strides take the copying path below.
  if (root->mLayout == kLayoutARGB32 && root->mBytesPerRow % 4 == 0)
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, static_cast<int>(root->mWidth),
                                               static_cast<int>(root->mHeight), static_cast<int>(root->mBytesPerRow));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(root->mWidth),
                                                        static_cast<int>(root->mHeight));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  uint8_t* target = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  // The conversion also makes grey, RGB555 and XRGB32 pixels opaque, which cairo's ARGB32 format
  // needs to show them at all.
  for (size_t y = 0; y < root->mHeight; ++y)
    RowToARGB(root->mLayout, data + y * root->mBytesPerRow, reinterpret_cast<uint32_t*>(target + y * stride),
              root->mWidth);
  cairo_surface_mark_dirty(surface);
  return surface;
}

} // namespace

void* CGObjectRetain(void* object)
{
  // The cast from void* relies on the CGObject head lying at the start of each object, so it has
  // to remain the first base of every type passed here.
  if (object != nullptr)
    ++static_cast<CGObject*>(object)->mRefs;
  return object;
}

void CGObjectRelease(void* object)
{
  if (object == nullptr)
    return;
  auto* head = static_cast<CGObject*>(object);
  // After the last release the pointer is dangling. For an image or a provider this can set off
  // further releases, up to the callback that frees the pixels.
  if (--head->mRefs == 0)
    delete head;
}

CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
  return CGRect{{x, y}, {width, height}};
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
  return new CGColorSpace(1);
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
  return new CGColorSpace(3);
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space)
{
  return space != nullptr ? space->mComponents : 0;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
  CGObjectRelease(space);
}

// Creates a context drawing into the caller's memory, which is neither copied nor cleared. Returns
// null for missing arguments, an empty or oversized bitmap, an unsupported format or rows too
// short for the width. The colour space is only read, so the caller may release it afterwards.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
  if (data == nullptr || space == nullptr || width == 0 || height == 0 || width > 32767 || height > 32767)
    return nullptr;
  // The pixel size is not a parameter, so it is derived: one component takes its own depth, such
  // as 8, three components of 5 bits take 16, and other depths are tried as 32. LayoutOf then
  // rejects whatever does not fit.
  size_t const bitsPerPixel = space->mComponents == 1 ? bitsPerComponent
                              : bitsPerComponent == 5 ? 16
                                                      : 32;
  EPixelLayout const layout = LayoutOf(bitsPerComponent, bitsPerPixel, space->mComponents, bitmapInfo, false);
  if (layout == kLayoutNone || bytesPerRow < MinimumBytesPerRow(layout, width))
    return nullptr;

  auto* context = new CGContext();
  context->mType = kCGContextTypeBitmap;
  context->mData = static_cast<uint8_t*>(data);
  context->mWidth = width;
  context->mHeight = height;
  context->mBitsPerComponent = bitsPerComponent;
  context->mBytesPerRow = bytesPerRow;
  context->mInfo = bitmapInfo;
  context->mLayout = layout;
  int const w = static_cast<int>(width);
  int const h = static_cast<int>(height);
  // Only this layout with a stride divisible by 4 can be drawn on in place.
  if (layout == kLayoutARGB32 && bytesPerRow % 4 == 0)
    context->mSurface = cairo_image_surface_create_for_data(context->mData, CAIRO_FORMAT_ARGB32, w, h,
                                                            static_cast<int>(bytesPerRow));
  else
  {
    // The shadow starts without the caller's pixels. They arrive with the Begin of each drawing
    // call.
    context->mShadow = true;
    context->mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  }
  // cairo reports failure through an error surface rather than a null pointer. Deleting the
  // context disposes of that surface too.
  if (cairo_surface_status(context->mSurface) != CAIRO_STATUS_SUCCESS)
  {
    delete context;
    return nullptr;
  }
  InitialiseDrawing(context, h);
  return context;
}

// Draws on a surface made elsewhere. The context takes its own reference, so the caller keeps and
// still has to release the one it has. The height only serves to flip y and should be that of the
// surface.
CGContextRef CGContextCreateWithCairoSurface(cairo_surface_t* surface, int height)
{
  if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  auto* context = new CGContext();
  context->mType = kCGContextTypeWindow;
  context->mSurface = cairo_surface_reference(surface);
  InitialiseDrawing(context, height);
  return context;
}

bool CGBitmapContextWritePNG(CGContextRef context, char const* path)
{
  if (context == nullptr || context->mType != kCGContextTypeBitmap || path == nullptr)
    return false;
  // Picks up pixels written straight into the buffer since the last drawing call. Nothing is
  // drawn, so no End follows.
  context->Begin();
  return cairo_surface_write_to_png(context->mSurface, path) == CAIRO_STATUS_SUCCESS;
}

// This and the bitmap queries that follow answer 0 or null for a null context and for a window
// context.
size_t CGBitmapContextGetWidth(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mWidth : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mHeight : 0;
}

size_t CGBitmapContextGetBitsPerPixel(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? BitsPerPixelOf(context->mLayout) : 0;
}

size_t CGBitmapContextGetBitsPerComponent(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mBitsPerComponent : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mBytesPerRow : 0;
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mInfo : 0;
}

void* CGBitmapContextGetData(CGContextRef context)
{
  return context != nullptr && context->mType == kCGContextTypeBitmap ? context->mData : nullptr;
}

namespace {

void FreeCopiedPixels(void*, void const* data, size_t)
{
  std::free(const_cast<void*>(data));
}

} // namespace

// Takes a snapshot: the pixels are copied, so later drawing does not change the image. The copy is
// made from the caller's buffer, which End has brought up to date, and not from the shadow
// surface.
CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
  if (context == nullptr || context->mType != kCGContextTypeBitmap)
    return nullptr;
  size_t const size = context->mHeight * context->mBytesPerRow;
  void* copy = std::malloc(size);
  if (copy == nullptr)
    return nullptr;
  std::memcpy(copy, context->mData, size);
  // From here the provider owns the copy and frees it through FreeCopiedPixels, also when
  // CGImageCreate returns null.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, copy, size, FreeCopiedPixels);
  CGColorSpaceRef space = context->mLayout == kLayoutGrey8 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(context->mWidth, context->mHeight, context->mBitsPerComponent,
                                   BitsPerPixelOf(context->mLayout), context->mBytesPerRow, space, context->mInfo,
                                   provider, nullptr, true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  // The image holds its own reference, so after this it is the only owner of the provider.
  CGDataProviderRelease(provider);
  return image;
}

CGContextType CGContextGetType(CGContextRef context)
{
  return context != nullptr ? context->mType : kCGContextTypeUnknown;
}

CGContextRef CGContextRetain(CGContextRef context)
{
  CGObjectRetain(context);
  return context;
}

void CGContextRelease(CGContextRef context)
{
  CGObjectRelease(context);
}

void CGContextSaveGState(CGContextRef context)
{
  if (context == nullptr)
    return;
  // Both halves of the state are saved together: the fields kept here, and cairo's transform and
  // clip.
  context->mSaved.push_back(context->mState);
  cairo_save(context->mCairo);
}

void CGContextRestoreGState(CGContextRef context)
{
  // A restore without a matching save is ignored. cairo_restore would otherwise put the cairo
  // context into a lasting error state.
  if (context == nullptr || context->mSaved.empty())
    return;
  context->mState = context->mSaved.back();
  context->mSaved.pop_back();
  cairo_restore(context->mCairo);
}

// Transforms with non-finite values are ignored: cairo would put the context in an error state for good.
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
  if (context != nullptr && std::isfinite(tx) && std::isfinite(ty))
    cairo_translate(context->mCairo, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
  // A scale of 0 is skipped as well, since it makes the matrix impossible to invert, which cairo
  // also treats as an error. Negative factors are let through and mirror the drawing.
  if (context != nullptr && sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy))
    cairo_scale(context->mCairo, sx, sy);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle)
{
  if (context != nullptr && std::isfinite(angle))
    cairo_rotate(context->mCairo, angle);
}

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
  if (context == nullptr)
    return CGAffineTransform{1, 0, 0, 1, 0, 0};
  // cairo's matrix is user -> device = base after CTM; the CTM is that followed by the inverse base.
  cairo_matrix_t current, inverseBase, ctm;
  cairo_get_matrix(context->mCairo, &current);
  inverseBase = context->mBase;
  cairo_matrix_invert(&inverseBase);
  // cairo applies the first matrix before the second. In a fresh context the result is the
  // identity. After a translation by (10, 20) at height 100, cairo holds y0 = 80, and the inverse
  // base turns it back into 20.
  cairo_matrix_multiply(&ctm, &current, &inverseBase);
  // The order is a, b, c, d, tx, ty, so yx comes before xy.
  return CGAffineTransform{ctm.xx, ctm.yx, ctm.xy, ctm.yy, ctm.x0, ctm.y0};
}

// The matrix is only stored with the state; cairo's own transform is not affected by it.
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix)
{
  if (context != nullptr)
    context->mState.mTextMatrix = matrix;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context)
{
  return context != nullptr ? context->mState.mTextMatrix : CGAffineTransform{1, 0, 0, 1, 0, 0};
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
  if (context == nullptr)
    return;
  double* c = context->mState.mStroke;
  c[0] = red, c[1] = green, c[2] = blue, c[3] = alpha;
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
  if (context == nullptr)
    return;
  double* c = context->mState.mFill;
  c[0] = red, c[1] = green, c[2] = blue, c[3] = alpha;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
  if (context != nullptr)
    context->mState.mAlpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
}

CGFloat CGContextGetAlpha(CGContextRef context)
{
  return context != nullptr ? context->mState.mAlpha : 0;
}

// A negative or NaN width fails the comparison and leaves the old width in place.
void CGContextSetLineWidth(CGContextRef context, CGFloat width)
{
  if (context != nullptr && width >= 0)
    context->mState.mLineWidth = width;
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias)
{
  if (context != nullptr)
    context->mState.mAntialias = shouldAntialias;
}

// Takes the points in pairs, each an independent line. The whole bitmap is loaded and written
// back, as no bounds are worked out for strokes.
void CGContextStrokeLineSegments(CGContextRef context, CGPoint const* points, size_t count)
{
  if (context == nullptr || points == nullptr || count < 2)
    return;
  cairo_t* cr = context->mCairo;
  context->Begin();
  cairo_new_path(cr);
  for (size_t i = 0; i + 1 < count; i += 2)
  {
    cairo_move_to(cr, points[i].x, points[i].y);
    cairo_line_to(cr, points[i + 1].x, points[i + 1].y);
  }
  // cairo interprets the width when it strokes, in user space, so the current transform scales it.
  cairo_set_line_width(cr, context->mState.mLineWidth);
  cairo_set_antialias(cr, context->mState.mAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  context->SetSource(context->mState.mStroke);
  cairo_stroke(cr);
  context->End();
}

void CGContextFillRect(CGContextRef context, CGRect rect)
{
  if (context == nullptr)
    return;
  cairo_t* cr = context->mCairo;
  // The same area has to go to Begin and End, so it is worked out once, before drawing.
  CGContext::SArea const area = context->AreaOf(rect);
  context->Begin(area);
  cairo_new_path(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_set_antialias(cr, context->mState.mAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  context->SetSource(context->mState.mFill);
  cairo_fill(cr);
  context->End(area);
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
  if (context == nullptr)
    return;
  // Drops any path left in the cairo context, which would otherwise become part of the clip.
  cairo_new_path(context->mCairo);
  cairo_rectangle(context->mCairo, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  // The new clip is the intersection with the current one, so this can only shrink it. Only
  // CGContextRestoreGState brings back a larger clip.
  cairo_clip(context->mCairo);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context)
{
  if (context == nullptr)
    return CGRectMake(0, 0, 0, 0);
  double x1, y1, x2, y2;
  // The extents come back in user space, so the same clip gives other numbers after the transform
  // changes.
  cairo_clip_extents(context->mCairo, &x1, &y1, &x2, &y2);
  return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
  if (context == nullptr || image == nullptr || image->mWidth == 0 || image->mHeight == 0 ||
      rect.size.width == 0 || rect.size.height == 0)
    return;
  cairo_surface_t* source = CreateSourceSurface(image);
  if (source == nullptr)
    return;
  // Offset of the image inside its root image.
  double offsetX = 0, offsetY = 0;
  // Adds up the way to the root: a part at x = 5 of a part at x = 10 starts at column 15 of the
  // root's surface.
  for (CGImage const* part = image; part->mParent != nullptr; part = part->mParent)
  {
    offsetX += static_cast<double>(part->mOffsetX);
    offsetY += static_cast<double>(part->mOffsetY);
  }
  if (image->mParent != nullptr)
  {
    // A part of an image is copied out, so that filtering when it is scaled samples only the part (a
    // film-strip frame does not bleed its neighbours in).
    cairo_surface_t* part = cairo_surface_create_similar_image(
      source, cairo_image_surface_get_format(source), static_cast<int>(image->mWidth), static_cast<int>(image->mHeight));
    cairo_t* copy = cairo_create(part);
    // SOURCE replaces the pixels, alpha included, instead of blending them.
    cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
    // The negative offset moves the part's first pixel to (0, 0) of the small surface, which is
    // why the offsets are reset below.
    cairo_set_source_surface(copy, source, -offsetX, -offsetY);
    cairo_paint(copy);
    cairo_destroy(copy);
    cairo_surface_destroy(source);
    source = part;
    offsetX = offsetY = 0;
  }
  double const scaleX = rect.size.width / static_cast<double>(image->mWidth);
  double const scaleY = rect.size.height / static_cast<double>(image->mHeight);
  cairo_t* cr = context->mCairo;
  context->Begin();
  // This save is undone within the function and does not touch mSaved, so the two stacks stay in
  // step.
  cairo_save(cr);
  // Image rows run downwards while user space runs up, so the origin goes to the top edge and y is
  // mirrored. For a rectangle with y = 10 and height 20, row 0 starts at y = 30 and the last row
  // ends at y = 10.
  cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
  cairo_scale(cr, scaleX, -scaleY);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, static_cast<double>(image->mWidth), static_cast<double>(image->mHeight));
  // Needed because paint covers everything inside the clip, and the padded pattern below would
  // repeat the edge pixels across it.
  cairo_clip(cr);
  cairo_set_source_surface(cr, source, -offsetX, -offsetY);
  // Judged from the rectangle against the image size alone: a 32 x 32 image in a 64 x 64 rectangle
  // has factors of 2 and is filtered. The absolute values let a mirrored image count as unscaled.
  bool const unscaled = std::fabs(std::fabs(scaleX) - 1.0) < 1e-9 && std::fabs(std::fabs(scaleY) - 1.0) < 1e-9;
  cairo_pattern_set_filter(cairo_get_source(cr), unscaled ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // With smooth scaling, samples beyond the border take the nearest edge pixel instead of
  // transparency, so the edges do not fade out.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // Images bypass SetSource, so the context's alpha is applied here.
  cairo_paint_with_alpha(cr, context->mState.mAlpha);
  cairo_restore(cr);
  context->End();
  // The source may lie directly on the image's pixels, so it is given up before the caller can
  // release the image.
  cairo_surface_destroy(source);
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, void const* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData)
{
  auto* provider = new CGDataProvider();
  provider->mInfo = info;
  provider->mData = data;
  provider->mSize = size;
  provider->mRelease = releaseData;
  return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
  CGObjectRelease(provider);
}

// Wraps the provider's pixels without copying them. The unnamed parameters have no effect. The
// result is null when the format is unsupported or the provider is too small.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, CGFloat const*, bool, CGColorRenderingIntent)
{
  if (provider == nullptr || space == nullptr || width == 0 || height == 0 || width > 32767 || height > 32767)
    return nullptr;
  EPixelLayout const layout = LayoutOf(bitsPerComponent, bitsPerPixel, space->mComponents, bitmapInfo, true);
  // The row check comes first and also guarantees that bytesPerRow is not 0 for the division.
  // Dividing avoids an overflow in height * bytesPerRow: 1000 bytes at 100 per row allow at most
  // 10 rows.
  if (layout == kLayoutNone || bytesPerRow < MinimumBytesPerRow(layout, width) ||
      provider->mSize / bytesPerRow < height)
    return nullptr;
  auto* image = new CGImage();
  image->mProvider = static_cast<CGDataProviderRef>(CGObjectRetain(provider));
  image->mWidth = width;
  image->mHeight = height;
  image->mBitsPerComponent = bitsPerComponent;
  image->mBitsPerPixel = bitsPerPixel;
  image->mBytesPerRow = bytesPerRow;
  image->mLayout = layout;
  return image;
}

// Gives a view on a part of an image that shares its pixels. The caller releases the result in
// either case, be it a new part or the same image.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect)
{
  if (image == nullptr)
    return nullptr;
  // Rounds outwards to whole pixels and cuts at the image's edges: x = 2.5 with width 3 takes
  // columns 2 to 5, a width of 4. The rectangle counts rows from the top of the image.
  double const x0 = std::max(0.0, std::floor(rect.origin.x));
  double const y0 = std::max(0.0, std::floor(rect.origin.y));
  double const x1 = std::min(static_cast<double>(image->mWidth), std::ceil(rect.origin.x + rect.size.width));
  double const y1 = std::min(static_cast<double>(image->mHeight), std::ceil(rect.origin.y + rect.size.height));
  // No overlap with the image gives null rather than an empty image.
  if (!(x1 > x0 && y1 > y0))
    return nullptr;
  if (x0 == 0 && y0 == 0 && x1 == image->mWidth && y1 == image->mHeight)
    return CGImageRetain(image);
  auto* part = new CGImage();
  // The retained parent keeps the root's pixels alive even when the caller releases the larger
  // image first.
  part->mParent = CGImageRetain(image);
  part->mOffsetX = static_cast<size_t>(x0);
  part->mOffsetY = static_cast<size_t>(y0);
  part->mWidth = static_cast<size_t>(x1 - x0);
  part->mHeight = static_cast<size_t>(y1 - y0);
  part->mBitsPerComponent = image->mBitsPerComponent;
  part->mBitsPerPixel = image->mBitsPerPixel;
  // Still the stride of the parent, since the part's rows lie inside the parent's rows.
  part->mBytesPerRow = image->mBytesPerRow;
  part->mLayout = image->mLayout;
  return part;
}

CGImageRef CGImageRetain(CGImageRef image)
{
  CGObjectRetain(image);
  return image;
}

void CGImageRelease(CGImageRef image)
{
  CGObjectRelease(image);
}

size_t CGImageGetWidth(CGImageRef image)
{
  return image != nullptr ? image->mWidth : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
  return image != nullptr ? image->mHeight : 0;
}

size_t CGImageGetBitsPerPixel(CGImageRef image)
{
  return image != nullptr ? image->mBitsPerPixel : 0;
}

size_t CGImageGetBitsPerComponent(CGImageRef image)
{
  return image != nullptr ? image->mBitsPerComponent : 0;
}

size_t CGImageGetBytesPerRow(CGImageRef image)
{
  return image != nullptr ? image->mBytesPerRow : 0;
}

// Lends the cairo context for direct drawing. It stays owned by this context and must not be
// destroyed by the caller. Colours, alpha, line width and antialiasing from mState are not applied
// to it here.
cairo_t* CGContextBeginCairoDrawing(CGContextRef context)
{
  if (context == nullptr)
    return nullptr;
  context->Begin();
  return context->mCairo;
}

// Has to follow each CGContextBeginCairoDrawing; until then a shadowed bitmap's buffer lacks what
// was drawn. The area is unknown, so the whole bitmap is converted.
void CGContextEndCairoDrawing(CGContextRef context)
{
  if (context != nullptr)
    context->End();
}

bool CGContextGetShouldAntialias(CGContextRef context)
{
  // A null context answers true, the same as the default of a new one.
  return context == nullptr || context->mState.mAntialias;
}
