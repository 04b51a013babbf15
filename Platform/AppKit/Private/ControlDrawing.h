#pragma once
// What every stand-in control draws with: its own cairo state over the display pass's target (so that no
// control's drawing can stop another's), and text that is always valid UTF-8.

#include <string>

#include <cairo.h>

#include "Platform/CoreGraphics/CoreGraphics.h"

namespace Platform {
namespace AppKit {
namespace Private {

// A cairo context of its own over context's target, with the context's user space and clip; null for a
// null context. Each call is followed by EndControlDrawing.
cairo_t* BeginControlDrawing(CGContextRef context);
void EndControlDrawing(CGContextRef context, cairo_t* cr);

// text with each invalid UTF-8 sequence (a stray byte, a truncated or overlong sequence, a surrogate)
// replaced by U+FFFD.
std::string ValidUtf8(std::string const& text);

} // namespace Private
} // namespace AppKit
} // namespace Platform
