// Display passes: views draw through the current graphics context into a window's backing store.
#include <cstdio>
#include <new>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;

namespace {

// Draws a window by walking its view tree into a CGContext, either one supplied by the caller or a
// bitmap that is then saved as a PNG. DisplayWindow paints the grey background and hands the
// content view to DrawView, which recurses through the subviews. While a view draws, its context
// and orientation sit on top of a per-thread stack, where the two NSGraphicsContext functions find
// them; outside drawing they return null and false.
struct SCurrent
{
  CGContextRef mContext;
  bool mFlipped;
};
thread_local std::vector<SCurrent> tContexts;

// spaceFlipped is the orientation of the enclosing space, so axes are mirrored only where parent
// and child differ. A hidden view returns early, which leaves out its whole subtree.
void DrawView(id view, CGContextRef context, bool spaceFlipped)
{
  SViewState* state = StateOf<SViewState>(view);
  if (state->mHidden)
    return;
  const bool flipped = ObjCSend<BOOL>(view, "isFlipped") != NO;
  const CGRect frame = state->mFrame;
  CGContextSaveGState(context);
  CGContextTranslateCTM(context, frame.origin.x, frame.origin.y);
  if (flipped != spaceFlipped)
  {
    // With a frame at y 10 and height 20 in an unflipped parent, local y 0 lands at 30, the top
    // edge, and local y 20 at 10.
    CGContextTranslateCTM(context, 0, frame.size.height);
    CGContextScaleCTM(context, 1, -1);
  }
  const CGRect bounds = CGRectMake(0, 0, frame.size.width, frame.size.height);
  CGContextClipToRect(context, bounds);
  tContexts.push_back(SCurrent{context, flipped});
  ObjCSend<void>(view, "lockFocus");
  ObjCSend<void, CGRect>(view, "drawRect:", bounds);
  DrawOpenGLSurface(view, context);
  tContexts.pop_back();
  // Cleared after drawRect:, so a redraw request the view makes for itself while drawing is
  // dropped.
  state->mNeedsDisplay = false;
  // Iterates over a copy, because drawing code may change the view's subview list. Later subviews
  // paint over earlier ones.
  const std::vector<id> subviews = state->mSubviews;
  for (id subview : subviews)
    DrawView(subview, context, flipped);
  CGContextRestoreGState(context);
}

} // namespace

CGContextRef NSGraphicsContextCurrentPort()
{
  return tContexts.empty() ? nullptr : tContexts.back().mContext;
}

bool NSGraphicsContextIsFlipped()
{
  return !tContexts.empty() && tContexts.back().mFlipped;
}

namespace Platform {
namespace AppKit {

void DisplayWindow(id window, CGContextRef context)
{
  if (window == nullptr || context == nullptr)
    return;
  SWindowState* state = StateOf<SWindowState>(window);
  CGContextSaveGState(context);
  const CGFloat grey = 236.0 / 255.0;
  CGContextSetRGBFillColor(context, grey, grey, grey, 1.0);
  CGContextFillRect(context, CGRectMake(0, 0, state->mFrame.size.width, state->mFrame.size.height));
  if (state->mContentView != nullptr)
    DrawView(state->mContentView, context, false);
  CGContextRestoreGState(context);
}

bool WindowPictureFits(id window)
{
  if (window == nullptr)
    return false;
  const CGRect frame = ObjCSend<CGRect>(window, "frame");
  // Tests the side as it will be rounded: 0.5 passes as 1 pixel, 0.4 fails. NaN fails too.
  auto fits = [](CGFloat side) { return side + 0.5 >= 1.0 && side + 0.5 < kMaxPictureExtent + 1.0; };
  return fits(frame.size.width) && fits(frame.size.height);
}

bool WriteWindowPNG(id window, char const* path)
{
  if (window == nullptr || path == nullptr)
    return false;
  const CGRect frame = ObjCSend<CGRect>(window, "frame");
  if (!WindowPictureFits(window))
  {
    std::fprintf(stderr, "AppKit: a picture of %.0f x %.0f pixels does not fit a PNG picture (1 to %d a side); "
                         "%s is not written\n",
                 static_cast<double>(frame.size.width), static_cast<double>(frame.size.height), kMaxPictureExtent,
                 path);
    return false;
  }
  // The range check above must come first, since converting a negative or huge double to size_t is
  // undefined.
  const size_t width = static_cast<size_t>(frame.size.width + 0.5);
  const size_t height = static_cast<size_t>(frame.size.height + 0.5);
  std::vector<uint32_t> pixels;
  try
  {
    pixels.assign(width * height, 0);
  }
  catch (std::bad_alloc const&)
  {
    std::fprintf(stderr, "AppKit: a picture of %zu x %zu pixels cannot be allocated; %s is not written\n", width,
                 height, path);
    return false;
  }
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The context draws straight into pixels, so the vector must outlive it and keep its size.
  CGContextRef context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                               kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  if (context == nullptr)
    return false;
  DisplayWindow(window, context);
  const bool written = CGBitmapContextWritePNG(context, path);
  CGContextRelease(context);
  return written;
}

} // namespace AppKit
} // namespace Platform
