#pragma once
// CoreGraphics stand-in: the part of the platform's 2D drawing library that the graphics toolkit calls,
// drawn with cairo. Contexts keep the platform's conventions: user space starts with the origin at the
// bottom-left corner and y growing upward, images are drawn with their first row at the top of the
// destination rectangle, colours are components 0..1 with a global alpha.
//
// Bitmap contexts support three pixel layouts:
//   8 bits per pixel, device grey, no alpha                      (kCGImageAlphaNone)
//   16 bits per pixel, xRGB 1-5-5-5, little-endian words          (kCGBitmapByteOrder16Little | NoneSkipFirst)
//   32 bits per pixel, premultiplied ARGB, little-endian words    (kCGBitmapByteOrder32Little | PremultipliedFirst)
// The 32-bit layout is cairo's ARGB32 and is drawn in place; the other two are converted to and from an
// ARGB32 shadow around every drawing call. Any other layout is refused (null context).
//
// Every object is reference counted; CGObjectRetain / CGObjectRelease work on any of them (the roles of the
// platform's CFRetain / CFRelease).

#include <cstddef>
#include <cstdint>

typedef double CGFloat;

struct CGPoint
{
  CGFloat x;
  CGFloat y;
};

struct CGSize
{
  CGFloat width;
  CGFloat height;
};

struct CGRect
{
  CGPoint origin;
  CGSize size;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct CGAffineTransform
{
  CGFloat a, b, c, d, tx, ty;
};

typedef struct CGContext* CGContextRef;
typedef struct CGImage* CGImageRef;
typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGDataProvider* CGDataProviderRef;
typedef uint32_t CGBitmapInfo;

enum : uint32_t
{
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,
  kCGImageAlphaPremultipliedFirst = 2,
  kCGImageAlphaNoneSkipFirst = 6,
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapByteOrder16Little = 0x1000,
  kCGBitmapByteOrder32Little = 0x2000,
  kCGBitmapByteOrderMask = 0x7000
};

enum CGContextType
{
  kCGContextTypeUnknown = 0,
  kCGContextTypeWindow = 2,
  kCGContextTypeBitmap = 4
};

enum CGColorRenderingIntent
{
  kCGRenderingIntentDefault = 0
};

// Called when the provider is released: info and data as given at creation.
typedef void (*CGDataProviderReleaseDataCallback)(void* info, void const* data, size_t size);

// Generic reference counting (any object of this header).
void* CGObjectRetain(void* object);
void CGObjectRelease(void* object);

CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);

// Colour spaces.
CGColorSpaceRef CGColorSpaceCreateDeviceGray();
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
void CGColorSpaceRelease(CGColorSpaceRef space);

// Bitmap contexts. The context does not own data; null when the layout is not one of the three above or
// the geometry does not fit the buffer description.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef context);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);
void* CGBitmapContextGetData(CGContextRef context);
// A new image holding a copy of the context's pixels.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);

CGContextType CGContextGetType(CGContextRef context);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// Graphics state: transformation, clip, colours, alpha, line width and anti-aliasing are saved and restored.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);
CGAffineTransform CGContextGetCTM(CGContextRef context);
void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
CGFloat CGContextGetAlpha(CGContextRef context); // stand-in addition, for tests
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);

// Drawing. Line segments are count points taken in pairs, stroked with butt caps.
void CGContextStrokeLineSegments(CGContextRef context, CGPoint const* points, size_t count);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextClipToRect(CGContextRef context, CGRect rect);
CGRect CGContextGetClipBoundingBox(CGContextRef context);
// Draws the image scaled into rect, its first row along the rect's top (largest y) edge.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

// Data providers and images.
CGDataProviderRef CGDataProviderCreateWithData(void* info, void const* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
void CGDataProviderRelease(CGDataProviderRef provider);
// The image keeps the provider (and so the pixels) until it is released. Same layouts as bitmap contexts,
// plus 32 bits without alpha (kCGImageAlphaNoneSkipFirst).
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, CGFloat const* decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
// A new image showing the part of image inside rect (clipped to the image; integral), or null when empty.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
