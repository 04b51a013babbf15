/*
 * Takes a snapshot of a window: the constructor sizes a pixel buffer from the window's frame,
 * wraps it in a bitmap context and runs one display pass into it. Later changes to the window need
 * a new object.
 */
#pragma once
// A window's display pass drawn into memory: 32-bit pixels 0xAARRGGBB, top row first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/AppKit/AppKit.h"

namespace Platform {
namespace AppKit {

struct SWindowPixels
{
  int mWidth = 0, mHeight = 0;
  std::vector<uint32_t> mPixels;

  explicit SWindowPixels(id window)
  {
    const CGRect frame = ObjCSend<CGRect>(window, "frame");
    mWidth = static_cast<int>(frame.size.width);
    mHeight = static_cast<int>(frame.size.height);
    mPixels.assign(static_cast<std::size_t>(mWidth * mHeight), 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The context draws straight into mPixels, so the vector must not be resized before the
    // context is released.
    CGContextRef context = CGBitmapContextCreate(mPixels.data(), static_cast<std::size_t>(mWidth),
                                                 static_cast<std::size_t>(mHeight), 8,
                                                 static_cast<std::size_t>(mWidth) * 4, space,
                                                 kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    DisplayWindow(window, context);
    CGContextRelease(context);
  }
};

} // namespace AppKit
} // namespace Platform
