#pragma once
// NSOpenGLPixelFormat and NSOpenGLContext on Mesa through EGL, off screen: each context is a desktop-GL
// compatibility context that draws into a framebuffer object of its view's size, with the depth and the
// samples of its pixel format; flushBuffer resolves the samples and reads the pixels into the view's image,
// which the display pass paints over the view's own drawing, so frames show in windows and snapshots.
//
// NSOpenGLPixelFormat answers "getValues:forAttribute:forVirtualScreen:" (GLint* values, attribute, screen).
// NSOpenGLContext answers "setView:", "view", "clearDrawable", "makeCurrentContext", "update" (the drawable
// follows the view's size) and "flushBuffer". Contexts do not retain their view: clear the drawable before
// the view goes away. Main thread only.

#include <cstdint>
#include <vector>

#include "Platform/AppKit/AppKit.h"

typedef uint32_t NSOpenGLPixelFormatAttribute;
enum : NSOpenGLPixelFormatAttribute {
  NSOpenGLPFADoubleBuffer = 5,
  NSOpenGLPFAColorSize = 8,
  NSOpenGLPFAAlphaSize = 11,
  NSOpenGLPFADepthSize = 12,
  NSOpenGLPFAStencilSize = 13,
  NSOpenGLPFASampleBuffers = 55,
  NSOpenGLPFASamples = 56,
  NSOpenGLPFANoRecovery = 72,
  NSOpenGLPFAAccelerated = 73,
};

// [[NSOpenGLPixelFormat alloc] initWithAttributes:]: a new format (retain count 1) for the zero-terminated
// attributes, or nil when none is offered: a sample count the system does not offer, more than one sample
// buffer, or no OpenGL at all. A depth size gets the smallest depth buffer offered that is at least as deep,
// else the deepest one.
id NSOpenGLPixelFormatNew(NSOpenGLPixelFormatAttribute const* attributes);
// [[NSOpenGLContext alloc] initWithFormat:shareContext:]: a new context (retain count 1), or nil.
id NSOpenGLContextNew(id format, id shareContext);
// [NSOpenGLContext clearCurrentContext] and [NSOpenGLContext currentContext].
void NSOpenGLContextClearCurrentContext();
id NSOpenGLContextCurrentContext();

namespace Platform {
namespace AppKit {

// Whether OpenGL contexts can be made here (an EGL display with a desktop-GL context).
bool IsOpenGLAvailable();
// Test hooks: the sample counts that multisampled pixel formats are offered with (an empty list offers
// none), and back to what EGL offers.
void SetOpenGLSampleCountsOffered(std::vector<int> const& counts);
void ResetOpenGLSampleCountsOffered();
// The pixel format a context was made with: its depth size, sample count (0 for a single-sampled format)
// and double buffering; false for nil.
bool GetOpenGLContextFormat(id context, int& depth, int& samples, bool& doubleBuffer);
// The frame last flushed to view: RGBA bytes, rows from the top; false when none.
bool GetOpenGLViewImage(id view, int& width, int& height, std::vector<uint8_t>& rgba);

} // namespace AppKit
} // namespace Platform
