// NSOpenGLPixelFormat and NSOpenGLContext on Mesa through EGL.

#include "Platform/AppKit/OpenGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace OpenGLTestUnit {
namespace {

// Fixture that picks a pixel format as a view would, falling back from 4 samples to none, then
// checks the format, the context made from it and the image a flush leaves for the view. Each test
// sets the sample counts on offer, which live outside the fixture, so TearDown resets them before
// the next test.
class OpenGLTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp keeps the test body from running, so the tests can rely on a GL context
    // being available.
    if (!Platform::AppKit::IsOpenGLAvailable())
      GTEST_SKIP() << "no EGL display with a desktop-GL context here";
  }
  void TearDown() override { Platform::AppKit::ResetOpenGLSampleCountsOffered(); }

  static int Value(id format, NSOpenGLPixelFormatAttribute attribute)
  {
    // Starts at -1 so that an attribute that was never written is not mistaken for the 0 expected
    // without samples.
    GLint value = -1;
    ObjCSend<void, GLint*, NSOpenGLPixelFormatAttribute, GLint>(format, "getValues:forAttribute:forVirtualScreen:",
                                                                 &value, attribute, 0);
    return value;
  }

  // The cascade an OpenGL view runs: 4, then 2 samples, then the plain attributes.
  static id ChooseFormat(int& step)
  {
    for (int samples : {4, 2})
    {
      // The list ends at the 0, and the sample count is the last value before it.
      const NSOpenGLPixelFormatAttribute attributes[] = {73, 5, 72, 12, 32, 55, 1, 56,
                                                         static_cast<NSOpenGLPixelFormatAttribute>(samples), 0};
      // A null format means this count is not offered, and the next one is tried. The caller owns
      // the format returned and must release it.
      if (id format = NSOpenGLPixelFormatNew(attributes))
      {
        step = samples;
        return format;
      }
    }
    // Names no sample count, so it can still succeed when neither 4 nor 2 is offered; step 0 tells
    // the caller so.
    const NSOpenGLPixelFormatAttribute plain[] = {73, 5, 12, 32, 0};
    step = 0;
    return NSOpenGLPixelFormatNew(plain);
  }
};

TEST_F(OpenGLTest, PixelFormatFollowsTheSampleCountsOffered)
{
  struct SCase
  {
    char const* mName;
    std::vector<int> mOffered;
    // Both the step the cascade should stop at and the count the format should report. With only 2
    // offered, the try for 4 yields null and the try for 2 succeeds, so both are 2.
    int mSamples;
  } const cases[] = {
      {"4 and 2 offered", {2, 4}, 4},
      {"only 2 offered", {2}, 2},
      {"none offered", {}, 0},
  };
  for (SCase const& c : cases)
  {
    Platform::AppKit::SetOpenGLSampleCountsOffered(c.mOffered);
    int step = -1;
    id format = ChooseFormat(step);
    ASSERT_NE(nullptr, format) << c.mName;
    EXPECT_EQ(c.mSamples, step) << c.mName;
    EXPECT_EQ(c.mSamples, Value(format, NSOpenGLPFASamples)) << c.mName;
    EXPECT_EQ(c.mSamples > 0 ? 1 : 0, Value(format, NSOpenGLPFASampleBuffers)) << c.mName;
    EXPECT_GE(Value(format, NSOpenGLPFADepthSize), 16) << c.mName << ": the deepest depth buffer offered";
    EXPECT_EQ(1, Value(format, NSOpenGLPFADoubleBuffer)) << c.mName;
    EXPECT_EQ(1, Value(format, NSOpenGLPFAAccelerated)) << c.mName;
    objc_release(format);
  }
  const NSOpenGLPixelFormatAttribute twoBuffers[] = {55, 2, 56, 4, 0};
  EXPECT_EQ(nullptr, NSOpenGLPixelFormatNew(twoBuffers));
}

TEST_F(OpenGLTest, ContextReadsItsStringsAndFlushesClearedColourIntoTheViewsImage)
{
  // The whole sequence runs once on the plain format (step 0) and once with 4 samples, so drawing,
  // resizing and moving are checked for both kinds of drawable.
  for (std::vector<int> offered : {std::vector<int>{}, std::vector<int>{4}})
  {
    Platform::AppKit::SetOpenGLSampleCountsOffered(offered);
    int step = -1;
    id format = ChooseFormat(step);
    ASSERT_NE(nullptr, format);
    id context = NSOpenGLContextNew(format, nullptr);
    // The context is used long after this, so it must not depend on the caller's reference to the
    // format.
    objc_release(format);
    ASSERT_NE(nullptr, context);

    // No view is attached yet: the context must already be able to become current and answer
    // glGetString, which needs a current context.
    ObjCSend(context, "clearDrawable");
    ObjCSend(context, "makeCurrentContext");
    EXPECT_EQ(context, NSOpenGLContextCurrentContext());
    char const* vendor = reinterpret_cast<char const*>(glGetString(GL_VENDOR));
    char const* renderer = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
    char const* version = reinterpret_cast<char const*>(glGetString(GL_VERSION));
    ASSERT_NE(nullptr, vendor);
    ASSERT_NE(nullptr, renderer);
    ASSERT_NE(nullptr, version);
    EXPECT_NE(std::string::npos, std::string(version).find("Compatibility")) << version;
    NSOpenGLContextClearCurrentContext();
    EXPECT_EQ(nullptr, NSOpenGLContextCurrentContext());

    // The sizes matter below: the view covers x 5 to 25 and y 5 to 15 of a window 40 by 30.
    id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 40, 30), NSTitledWindowMask);
    id view = NSViewNew(NSClass("NSView"), NSMakeRect(5, 5, 20, 10));
    ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", view);
    ObjCSend<void, id>(context, "setView:", view);
    EXPECT_EQ(view, ObjCSend<id>(context, "view"));
    ObjCSend(context, "makeCurrentContext");
    // The count starts at -1 because 0 is a valid answer for the plain format.
    GLint samples = -1, depthBits = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(step, samples) << "the drawable has the format's samples";
    EXPECT_GE(depthBits, 24) << "and a depth buffer";
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear leaves the upper five rows red. The
    // test is switched off again because the later clears must fill the whole drawable.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 20, 5);  // the lower half blue
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ObjCSend(context, "flushBuffer");
    NSOpenGLContextClearCurrentContext();

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The image is read with no context current, so it has to be kept apart from the GL state.
    ASSERT_TRUE(Platform::AppKit::GetOpenGLViewImage(view, width, height, rgba));
    ASSERT_EQ(20, width);
    ASSERT_EQ(10, height);
    EXPECT_EQ(255, rgba[0]) << "top row red";
    EXPECT_EQ(0, rgba[2]);
    // Byte offset of the first pixel in the last of 10 rows: 9 * 20 * 4 = 720, with blue two bytes
    // further. GL counts rows from the bottom but this image starts at the top, so a missing flip
    // would swap the colours.
    const std::size_t bottom = (9u * 20u) * 4u;
    EXPECT_EQ(0, rgba[bottom]) << "bottom row blue";
    EXPECT_EQ(255, rgba[bottom + 2]);

    // The view grows: the drawable follows at the next update.
    ObjCSend<void, NSRect>(view, "setFrame:", NSMakeRect(5, 5, 30, 12));
    ObjCSend(context, "update");
    ObjCSend(context, "makeCurrentContext");
    // Nothing here calls glViewport, so 30 by 12 can only come from the context following the
    // view's new size.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(30, viewport[2]);
    EXPECT_EQ(12, viewport[3]);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ObjCSend(context, "flushBuffer");
    NSOpenGLContextClearCurrentContext();
    ASSERT_TRUE(Platform::AppKit::GetOpenGLViewImage(view, width, height, rgba));
    EXPECT_EQ(30, width);
    EXPECT_EQ(12, height);
    EXPECT_EQ(255, rgba[1]);

    // The display pass paints the frame over the view (window y grows upwards: the view's top is at 17).
    std::vector<uint32_t> pixels(40 * 30, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(pixels.data(), 40, 30, 8, 40 * 4, space,
                                                kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    Platform::AppKit::DisplayWindow(window, bitmap);
    CGContextRelease(bitmap);
    // Window point (10, 10) in a bitmap whose first row is the top: row 30 - 1 - 10 = 19, index 19
    // * 40 + 10 = 770. The mask below drops alpha.
    const uint32_t inside = pixels[static_cast<std::size_t>(30 - 1 - 10) * 40 + 10];
    EXPECT_EQ(0x00FF00u, inside & 0xFFFFFFu);
    // Point (2, 2) lies left of and below the view, which starts at (5, 5), so the frame must not
    // reach it.
    const uint32_t outside = pixels[static_cast<std::size_t>(30 - 1 - 2) * 40 + 2];
    EXPECT_NE(0x00FF00u, outside & 0xFFFFFFu);

    // Moved to another window, the view shows its next frame there.
    id other = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 40, 30), NSTitledWindowMask);
    ObjCSend(view, "removeFromSuperview");
    ObjCSend<void, id>(ObjCSend<id>(other, "contentView"), "addSubview:", view);
    ObjCSend(context, "update");
    ObjCSend(context, "makeCurrentContext");
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ObjCSend(context, "flushBuffer");
    NSOpenGLContextClearCurrentContext();
    // Wiped so that the check below sees only what the second window's pass paints.
    std::fill(pixels.begin(), pixels.end(), 0u);
    space = CGColorSpaceCreateDeviceRGB();
    bitmap = CGBitmapContextCreate(pixels.data(), 40, 30, 8, 40 * 4, space,
                                   kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    Platform::AppKit::DisplayWindow(other, bitmap);
    CGContextRelease(bitmap);
    EXPECT_EQ(0x0000FFu, pixels[static_cast<std::size_t>(30 - 1 - 10) * 40 + 10] & 0xFFFFFFu);

    // Detaching the view also drops its stored image, so the next query must fail.
    ObjCSend(context, "clearDrawable");
    EXPECT_FALSE(Platform::AppKit::GetOpenGLViewImage(view, width, height, rgba));
    ObjCSend(other, "close");
    objc_release(other);
    objc_release(context);
    objc_release(view);
    ObjCSend(window, "close");
    objc_release(window);
  }
}

} // namespace
} // namespace OpenGLTestUnit
