// NSOpenGLPixelFormat and NSOpenGLContext on Mesa through EGL (a surfaceless display, else a pbuffer).
#include "Platform/AppKit/OpenGL.h"

// Renders OpenGL off screen and turns finished frames into images that views can draw. One EGL
// display is opened on first use; a pixel format records the chosen depth and samples, and a
// context copies it. Setting a view gives the context a framebuffer of the view's size, flushing
// reads that framebuffer into a top-down RGBA copy, and DrawOpenGLSurface paints the copy with
// cairo. Most GL work passes through WithContext, which restores the previously current context.
// The macro must precede the GL headers, which otherwise leave out the extension prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;

namespace {

// The process's EGL display and what its configurations offer.
struct SDisplay
{
  EGLDisplay mDisplay = EGL_NO_DISPLAY;
  EGLConfig mConfig = nullptr;
  EGLSurface mSurface = EGL_NO_SURFACE;  // a 1x1 pbuffer where contexts cannot go without a surface
  std::vector<int> mDepths;              // depth sizes offered, ascending
  std::vector<int> mSamples;             // sample counts of multisampled configurations, ascending
  bool mReady = false;
};

// Compares whole names by padding both sides with spaces. A plain search for EGL_KHR_image would
// also succeed in a list that only holds EGL_KHR_image_base. A null list, which EGL returns on
// failure, has no extensions.
bool HasExtension(char const* list, char const* name)
{
  if (list == nullptr)
    return false;
  const std::string text = std::string(" ") + list + " ";
  return text.find(std::string(" ") + name + " ") != std::string::npos;
}

// Keeps the list ascending and free of duplicates: adding 24 to {16, 32} gives {16, 24, 32}, and
// adding it again changes nothing. The depth lookup by lower_bound depends on this order.
void AddSorted(std::vector<int>& values, int value)
{
  if (std::find(values.begin(), values.end(), value) == values.end())
  {
    values.push_back(value);
    std::sort(values.begin(), values.end());
  }
}

// Each early return leaves mReady false and mDisplay unset, since both are assigned only at the
// end. Callers test mReady to tell whether OpenGL can be used.
SDisplay OpenDisplay()
{
  SDisplay result;
  EGLDisplay display = EGL_NO_DISPLAY;
  // Client extensions are queried without a display. Where EGL does not support that, the query
  // returns null and the surfaceless path is skipped.
  if (HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
  {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr)
      display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // The default display is tried both when there is no surfaceless display and when one exists but
  // fails to initialise.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
  {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
      return result;
  }
  if (!eglBindAPI(EGL_OPENGL_API))
    return result;
  // Asks for at least 8 bits per colour channel and says nothing of depth or samples, because
  // drawing goes to framebuffer objects that bring their own.
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, wanted, &result.mConfig, 1, &count) || count < 1)
    return result;
  // Without this extension a context cannot be made current with no surface, so a tiny pbuffer
  // stands in. It is never the drawing target for a view.
  if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
  {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    result.mSurface = eglCreatePbufferSurface(display, result.mConfig, size);
    if (result.mSurface == EGL_NO_SURFACE)
      return result;
  }
  EGLint total = 0;
  // The first call only asks for the number of configurations, so that the vector can be sized
  // before the second call fills it.
  eglGetConfigs(display, nullptr, 0, &total);
  std::vector<EGLConfig> configs(static_cast<std::size_t>(std::max(total, 0)));
  if (total > 0)
    eglGetConfigs(display, configs.data(), total, &total);
  for (EGLConfig config : configs)
  {
    EGLint renderable = 0, depth = 0, samples = 0;
    eglGetConfigAttrib(display, config, EGL_RENDERABLE_TYPE, &renderable);
    // Configurations that cannot render desktop OpenGL are left out, so their depths and sample
    // counts are not offered.
    if ((renderable & EGL_OPENGL_BIT) == 0)
      continue;
    eglGetConfigAttrib(display, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(display, config, EGL_SAMPLES, &samples);
    if (depth > 0)
      AddSorted(result.mDepths, depth);
    if (samples > 1)
      AddSorted(result.mSamples, samples);
  }
  result.mDisplay = display;
  result.mReady = true;
  return result;
}

SDisplay& Display()
{
  // Opened once, on the first call from any thread. A failed attempt is kept as well, so it is not
  // repeated.
  static SDisplay display = OpenDisplay();
  return display;
}

bool gSamplesLimited = false;
std::vector<int> gOfferedSamples;

// The substitute list takes over completely while it is set; an empty one therefore means that no
// multisampled format is offered.
std::vector<int> const& OfferedSamples()
{
  return gSamplesLimited ? gOfferedSamples : Display().mSamples;
}

// The format as granted, not as requested: the depth may have been rounded to an offered size. A
// depth of 0 means no depth buffer.
struct SPixelFormatState
{
  int mDepth = 0;
  int mSamples = 0;  // 0: not multisampled
  bool mDoubleBuffer = false;
};

// Everything belonging to one context. mWidth and mHeight describe the framebuffer and are 0
// without one; the pixel fields describe the last flushed frame, which can differ in size after
// the view is resized and before the next flush.
struct SContextState
{
  EGLContext mContext = EGL_NO_CONTEXT;
  SPixelFormatState mFormat;
  id mView = nullptr;  // not retained
  GLuint mFramebuffer = 0, mColor = 0, mDepth = 0;  // drawn into
  GLuint mResolveFramebuffer = 0, mResolveColor = 0;  // multisampled: resolved into before reading
  int mWidth = 0, mHeight = 0;
  std::vector<uint8_t> mPixels;  // the last flushed frame, RGBA rows from the top
  int mPixelsWidth = 0, mPixelsHeight = 0;
};

Class gPixelFormatClass = nullptr, gContextClass = nullptr;
// Live contexts in creation order, without ownership. Each entry is removed before its state is
// deleted.
std::vector<SContextState*> gContexts;
// The context last made current by message on this thread. The temporary switches in WithContext
// leave it alone.
thread_local id tCurrent = nullptr;

SContextState* Context(id context)
{
  return StateOf<SContextState>(context);
}

// The surface is EGL_NO_SURFACE where surfaceless contexts are supported, and the small pbuffer
// otherwise.
bool MakeCurrent(SContextState* state)
{
  SDisplay& display = Display();
  return eglMakeCurrent(display.mDisplay, display.mSurface, display.mSurface, state->mContext) == EGL_TRUE;
}

// Runs work with the context current, then makes the previous context current again.
template <class F>
void WithContext(id context, F const& work)
{
  SContextState* state = Context(context);
  const EGLContext previous = eglGetCurrentContext();
  // When the context cannot be made current, the work is skipped without a report, so callers must
  // not assume that it ran.
  if (previous != state->mContext && !MakeCurrent(state))
    return;
  work(state);
  if (previous == state->mContext)
    return;
  SDisplay& display = Display();
  // With nothing current before, the thread is left with nothing current again, which also allows
  // this context to be destroyed straight away.
  if (previous == EGL_NO_CONTEXT)
    eglMakeCurrent(display.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  else
    eglMakeCurrent(display.mDisplay, display.mSurface, display.mSurface, previous);
}

// Requires: the context is current.
void DeleteDrawable(SContextState* state)
{
  GLuint framebuffers[] = {state->mFramebuffer, state->mResolveFramebuffer};
  GLuint renderbuffers[] = {state->mColor, state->mDepth, state->mResolveColor};
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(2, framebuffers);
  glDeleteRenderbuffers(3, renderbuffers);
  state->mFramebuffer = state->mColor = state->mDepth = state->mResolveFramebuffer = state->mResolveColor = 0;
  state->mWidth = state->mHeight = 0;
}

// Picks the smallest of the three formats that holds the depth: 16 stays 16, 17 to 24 gives 24,
// and anything above 24 gives 32.
GLenum DepthFormat(int depth)
{
  return depth > 24 ? GL_DEPTH_COMPONENT32 : depth > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
}

// Acts on the renderbuffer bound at the time, so the caller binds it first.
void Storage(int samples, GLenum format, int width, int height)
{
  if (samples > 0)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

// A framebuffer of the size with the format's depth and samples, bound, its viewport set. Requires: the
// context is current.
void BuildDrawable(SContextState* state, int width, int height)
{
  // The old drawable goes first, so an unusable size below leaves the context with none rather
  // than with one of the wrong size.
  DeleteDrawable(state);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (width <= 0 || height <= 0 || width > largest || height > largest)
    return;
  const int samples = state->mFormat.mSamples;
  glGenFramebuffers(1, &state->mFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, state->mFramebuffer);
  glGenRenderbuffers(1, &state->mColor);
  glBindRenderbuffer(GL_RENDERBUFFER, state->mColor);
  // Colour and depth are given the same sample count, as a framebuffer is incomplete when its
  // attachments differ.
  Storage(samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state->mColor);
  if (state->mFormat.mDepth > 0)
  {
    glGenRenderbuffers(1, &state->mDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, state->mDepth);
    Storage(samples, DepthFormat(state->mFormat.mDepth), width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, state->mDepth);
    // Falls back from 32 to 24 bits only when the framebuffer is incomplete. The format keeps its
    // recorded depth, so the getters still report the original value.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE && state->mFormat.mDepth > 24)
    {
      Storage(samples, GL_DEPTH_COMPONENT24, width, height);  // no 32-bit depth renderbuffer here
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, state->mDepth);
    }
  }
  // glReadPixels cannot read from a multisampled framebuffer, so a second, single-sampled one is
  // made to receive the resolved colour. It needs no depth.
  if (samples > 0)
  {
    glGenFramebuffers(1, &state->mResolveFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, state->mResolveFramebuffer);
    glGenRenderbuffers(1, &state->mResolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, state->mResolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state->mResolveColor);
    // Binds the drawing framebuffer again, so that the completeness check below tests it and the
    // caller's drawing goes to it.
    glBindFramebuffer(GL_FRAMEBUFFER, state->mFramebuffer);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
  {
    std::fprintf(stderr, "NSOpenGLContext: no framebuffer of %dx%d could be made\n", width, height);
    DeleteDrawable(state);
    return;
  }
  // The size is recorded only on success. After a failure it stays 0, and the next update tries
  // again.
  state->mWidth = width;
  state->mHeight = height;
  glViewport(0, 0, width, height);
}

// Rounds to the nearest whole unit: a width of 99.5 becomes 100 and 99.4 becomes 99. The bounds
// are used without any backing scale.
void ViewSize(id view, int& width, int& height)
{
  const NSRect bounds = ObjCSend<NSRect>(view, "bounds");
  width = static_cast<int>(bounds.size.width + 0.5);
  height = static_cast<int>(bounds.size.height + 0.5);
}

// The drawable follows the view's size.
void UpdateDrawable(id context)
{
  SContextState* state = Context(context);
  if (state->mView == nullptr)
    return;
  int width = 0, height = 0;
  ViewSize(state->mView, width, height);
  // An unchanged size keeps the existing framebuffer and its contents. The framebuffer test makes
  // sure that one is built even if the sizes happen to match.
  if (width == state->mWidth && height == state->mHeight && state->mFramebuffer != 0)
    return;
  WithContext(context, [&](SContextState* current) { BuildDrawable(current, width, height); });
}

// ---- NSOpenGLPixelFormat ----

void PixelFormatDealloc(id self, SEL)
{
  delete StateOf<SPixelFormatState>(self);
  object_dispose(self);
}

// Answers from the granted format; the virtual screen is ignored. Attributes that are not listed
// give 0, and a null pointer is left alone.
void PixelFormatGetValues(id self, SEL, GLint* values, NSOpenGLPixelFormatAttribute attribute, GLint)
{
  if (values == nullptr)
    return;
  SPixelFormatState const* format = StateOf<SPixelFormatState>(self);
  switch (attribute)
  {
  case NSOpenGLPFADepthSize: *values = format->mDepth; break;
  case NSOpenGLPFASamples: *values = format->mSamples; break;
  case NSOpenGLPFASampleBuffers: *values = format->mSamples > 0 ? 1 : 0; break;
  case NSOpenGLPFADoubleBuffer: *values = format->mDoubleBuffer ? 1 : 0; break;
  case NSOpenGLPFAAccelerated: case NSOpenGLPFANoRecovery: *values = 1; break;
  // Colour and alpha are constant because each drawable uses an RGBA renderbuffer with 8 bits per
  // channel.
  case NSOpenGLPFAColorSize: *values = 24; break;
  case NSOpenGLPFAAlphaSize: *values = 8; break;
  default: *values = 0; break;
  }
}

// Attributes that are followed by a value.
bool TakesValue(NSOpenGLPixelFormatAttribute attribute)
{
  switch (attribute)
  {
  case 7: case NSOpenGLPFAColorSize: case NSOpenGLPFAAlphaSize: case NSOpenGLPFADepthSize:
  case NSOpenGLPFAStencilSize: case 14: case NSOpenGLPFASampleBuffers: case NSOpenGLPFASamples:
  case 70: case 84: case 99: case 128:
    return true;
  default:
    return false;
  }
}

// ---- NSOpenGLContext ----

void ContextDealloc(id self, SEL)
{
  SContextState* state = Context(self);
  // If the context is current on this thread it is released first, so that tCurrent does not keep
  // pointing to a dead object.
  if (tCurrent == self)
    NSOpenGLContextClearCurrentContext();
  // The GL objects are deleted while the context still exists, which needs it current for a
  // moment; only then is it destroyed.
  WithContext(self, [](SContextState* current) { DeleteDrawable(current); });
  eglDestroyContext(Display().mDisplay, state->mContext);
  // Taken out of the list before the delete, because SurfaceOf follows each pointer in it.
  gContexts.erase(std::remove(gContexts.begin(), gContexts.end(), state), gContexts.end());
  delete state;
  object_dispose(self);
}

void ContextSetView(id self, SEL, id view)
{
  SContextState* state = Context(self);
  // Setting the same view again keeps the drawable and the last frame. Without a framebuffer the
  // call goes on, so a view that had no size before gets another chance.
  if (view == state->mView && state->mFramebuffer != 0)
    return;
  state->mView = view;
  // The stored frame belongs to the previous view. Emptying it stops SurfaceOf from returning it
  // for the new view before the first flush.
  state->mPixels.clear();
  if (view != nullptr)
    UpdateDrawable(self);
  else
    WithContext(self, [](SContextState* current) { DeleteDrawable(current); });
}

id ContextView(id self, SEL)
{
  return Context(self)->mView;
}

// Detaches the view and discards both the framebuffer and the last frame, while the context itself
// remains usable with another view.
void ContextClearDrawable(id self, SEL)
{
  SContextState* state = Context(self);
  state->mView = nullptr;
  state->mPixels.clear();
  state->mPixelsWidth = state->mPixelsHeight = 0;
  if (state->mFramebuffer != 0)
    WithContext(self, [](SContextState* current) { DeleteDrawable(current); });
}

void ContextMakeCurrentContext(id self, SEL)
{
  SContextState* state = Context(self);
  if (!MakeCurrent(state))
    return;
  // Set only after EGL has accepted the switch, so a failed call leaves the previous context
  // recorded as current.
  tCurrent = self;
  // A view without a usable size when it was attached has no framebuffer yet; it is built here
  // once the view has a size.
  if (state->mView != nullptr && state->mFramebuffer == 0)
    UpdateDrawable(self);
  // Directs drawing to the view's framebuffer. Without a drawable this binds 0, the default
  // framebuffer.
  glBindFramebuffer(GL_FRAMEBUFFER, state->mFramebuffer);
}

void ContextUpdate(id self, SEL)
{
  UpdateDrawable(self);
}

// Resolves the samples and reads the frame into the view's image.
void ContextFlushBuffer(id self, SEL)
{
  SContextState* state = Context(self);
  if (state->mFramebuffer == 0)
    return;
  WithContext(self, [](SContextState* current) {
    // The caller's draw and read bindings are remembered and restored at the end, so drawing can
    // go on after a flush as if nothing had been rebound.
    GLint draw = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    const int width = current->mWidth, height = current->mHeight;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, current->mFramebuffer);
    if (current->mResolveFramebuffer != 0)
    {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, current->mResolveFramebuffer);
      // Source and destination have the same size, as resolving samples requires, and the resolved
      // copy then becomes the one that is read.
      glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, current->mResolveFramebuffer);
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // Saves the caller's pixel store settings, which the lines below set to tightly packed rows;
    // popping them puts the caller's settings back.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    // With a pack buffer bound, the pointer given to glReadPixels would be taken as an offset into
    // that buffer instead of an address in memory.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPopClientAttrib();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    current->mPixels.resize(bottomUp.size());
    // GL returns the bottom row first while the stored frame starts at the top. With a height of
    // 3, row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < height; ++y)
      std::memcpy(&current->mPixels[row * static_cast<std::size_t>(y)],
                  &bottomUp[row * static_cast<std::size_t>(height - 1 - y)], row);
    current->mPixelsWidth = width;
    current->mPixelsHeight = height;
  });
}

// Searches from the newest context back, so when several contexts share a view, the latest created
// one with a flushed frame is shown. Null means that there is nothing to draw.
SContextState const* SurfaceOf(id view)
{
  if (view == nullptr)
    return nullptr;
  for (auto it = gContexts.rbegin(); it != gContexts.rend(); ++it)
    if ((*it)->mView == view && !(*it)->mPixels.empty())
      return *it;
  return nullptr;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Run before a format or context is created, as both are instantiated from the class variables set
// here.
void LoadOpenGLClasses(Class object)
{
  gPixelFormatClass = MakeStateClass(object, "NSOpenGLPixelFormat", "_pixelFormatState");
  AddMethod(gPixelFormatClass, "dealloc", ObjCImp(PixelFormatDealloc));
  AddMethod(gPixelFormatClass, "getValues:forAttribute:forVirtualScreen:", ObjCImp(PixelFormatGetValues));
  objc_registerClassPair(gPixelFormatClass);

  gContextClass = MakeStateClass(object, "NSOpenGLContext", "_openGLContextState");
  AddMethod(gContextClass, "dealloc", ObjCImp(ContextDealloc));
  AddMethod(gContextClass, "setView:", ObjCImp(ContextSetView));
  AddMethod(gContextClass, "view", ObjCImp(ContextView));
  AddMethod(gContextClass, "clearDrawable", ObjCImp(ContextClearDrawable));
  AddMethod(gContextClass, "makeCurrentContext", ObjCImp(ContextMakeCurrentContext));
  AddMethod(gContextClass, "update", ObjCImp(ContextUpdate));
  AddMethod(gContextClass, "flushBuffer", ObjCImp(ContextFlushBuffer));
  objc_registerClassPair(gContextClass);
}

void DrawOpenGLSurface(id view, CGContextRef context)
{
  SContextState const* state = SurfaceOf(view);
  if (state == nullptr || context == nullptr)
    return;
  const int width = state->mPixelsWidth, height = state->mPixelsHeight;
  // This format has no alpha, so the frame covers what lies beneath it even where GL left
  // transparent pixels.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
  {
    cairo_surface_destroy(image);
    return;
  }
  // Cairo requires a flush before its pixels are written directly, and the matching mark_dirty
  // afterwards so that it does not use stale contents.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y)
  {
    // Rows are found by cairo's stride, which may be larger than width times 4, while the stored
    // frame has no padding.
    uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
    uint8_t const* in = &state->mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4];
    // Packs the RGBA bytes into one 32-bit value with red highest: 0x11, 0x22, 0x33 becomes
    // 0x112233. The fourth byte is skipped.
    for (int x = 0; x < width; ++x, in += 4)
      out[x] = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | uint32_t{in[2]};
  }
  cairo_surface_mark_dirty(image);
  cairo_t* cr = CGContextBeginCairoDrawing(context);
  if (cr != nullptr)
  {
    cairo_save(cr);
    if (!NSGraphicsContextIsFlipped())
    {
      // With a height of 100, image row 0 lands at y = 100 and the bottom edge at y = 0, so the
      // picture stands upright.
      cairo_translate(cr, 0, height);  // user space grows upwards: the top row goes to the top
      cairo_scale(cr, 1, -1);
    }
    cairo_set_source_surface(cr, image, 0, 0);
    // Nearest filtering keeps the pixels sharp instead of blending neighbours when the drawing is
    // scaled.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    CGContextEndCairoDrawing(context);
  }
  cairo_surface_destroy(image);
}

} // namespace Private

bool IsOpenGLAvailable()
{
  return Display().mReady;
}

// Affects formats created from now on; existing formats and contexts keep the sample count they
// were given.
void SetOpenGLSampleCountsOffered(std::vector<int> const& counts)
{
  gSamplesLimited = true;
  gOfferedSamples = counts;
}

void ResetOpenGLSampleCountsOffered()
{
  gSamplesLimited = false;
  gOfferedSamples.clear();
}

// With a null context it returns false and leaves the outputs untouched. The values are the
// granted ones, so the depth may be higher than requested.
bool GetOpenGLContextFormat(id context, int& depth, int& samples, bool& doubleBuffer)
{
  if (context == nullptr)
    return false;
  SPixelFormatState const& format = Context(context)->mFormat;
  depth = format.mDepth;
  samples = format.mSamples;
  doubleBuffer = format.mDoubleBuffer;
  return true;
}

// Copies the last flushed frame, so the caller's image is unaffected by later flushes. What has
// been drawn since the last flush is not in it.
bool GetOpenGLViewImage(id view, int& width, int& height, std::vector<uint8_t>& rgba)
{
  SContextState const* state = SurfaceOf(view);
  if (state == nullptr)
    return false;
  width = state->mPixelsWidth;
  height = state->mPixelsHeight;
  rgba = state->mPixels;
  return true;
}

} // namespace AppKit
} // namespace Platform

id NSOpenGLPixelFormatNew(NSOpenGLPixelFormatAttribute const* attributes)
{
  NSApplicationLoad();
  SDisplay const& display = Display();
  if (!display.mReady || attributes == nullptr)
    return nullptr;
  SPixelFormatState format;
  int depth = 0, sampleBuffers = 0, samples = 0;
  // The list ends at the first 0 in an attribute position. A 0 that is a value does not end it,
  // because values are consumed inside the loop.
  for (NSOpenGLPixelFormatAttribute const* a = attributes; *a != 0; ++a)
  {
    const NSOpenGLPixelFormatAttribute attribute = *a;
    if (attribute == NSOpenGLPFADoubleBuffer)
      format.mDoubleBuffer = true;
    if (!TakesValue(attribute))
      continue;
    // Advances past the value for each attribute that has one, including those that are then
    // ignored.
    const int value = static_cast<int>(*++a);
    if (attribute == NSOpenGLPFADepthSize)
      depth = value;
    else if (attribute == NSOpenGLPFASampleBuffers)
      sampleBuffers = value;
    else if (attribute == NSOpenGLPFASamples)
      samples = value;
  }
  if (sampleBuffers > 1 || samples < 0)
    return nullptr;
  if (sampleBuffers == 1 || samples > 0)
  {
    std::vector<int> const& offered = OfferedSamples();
    // The sample count has to match an offered one exactly; it is not rounded. With {4, 8}
    // offered, asking for 4 succeeds and asking for 6 gives null, which lets the caller try
    // another count.
    if (std::find(offered.begin(), offered.end(), samples) == offered.end())
      return nullptr;
    format.mSamples = samples;
  }
  if (depth > 0 && !display.mDepths.empty())
  {
    // Takes the smallest offered depth that is large enough, else the largest there is. With {16,
    // 24, 32}, a request for 20 gives 24 and one for 40 gives 32.
    auto deep = std::lower_bound(display.mDepths.begin(), display.mDepths.end(), depth);
    format.mDepth = deep != display.mDepths.end() ? *deep : display.mDepths.back();
  }
  id object = class_createInstance(gPixelFormatClass, 0);
  SetStateOf(object, new SPixelFormatState(format));
  return object;
}

id NSOpenGLContextNew(id format, id shareContext)
{
  NSApplicationLoad();
  SDisplay const& display = Display();
  if (format == nullptr || !display.mReady)
    return nullptr;
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  // A context to share with makes GL objects such as textures and buffers usable from both; null
  // gives a context of its own.
  const EGLContext share = shareContext != nullptr ? Context(shareContext)->mContext : EGL_NO_CONTEXT;
  // EGL keeps the bound API per thread, and opening the display bound it only on the thread that
  // did so. Without this, another thread would create a context for EGL's default API.
  eglBindAPI(EGL_OPENGL_API);
  EGLContext egl = eglCreateContext(display.mDisplay, display.mConfig, share, attributes);
  if (egl == EGL_NO_CONTEXT)
    return nullptr;
  SContextState* state = new SContextState;
  state->mContext = egl;
  // The format is copied, so the caller may release the format object as soon as the context
  // exists.
  state->mFormat = *StateOf<SPixelFormatState>(format);
  id context = class_createInstance(gContextClass, 0);
  SetStateOf(context, state);
  // Listed so that SurfaceOf can find its frames. The new context is not current and has no
  // drawable until it is given a view.
  gContexts.push_back(state);
  return context;
}

void NSOpenGLContextClearCurrentContext()
{
  SDisplay const& display = Display();
  // Without a working display there is nothing to release in EGL, but the record for this thread
  // is still cleared.
  if (display.mReady)
    eglMakeCurrent(display.mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  tCurrent = nullptr;
}

id NSOpenGLContextCurrentContext()
{
  return tCurrent;
}
