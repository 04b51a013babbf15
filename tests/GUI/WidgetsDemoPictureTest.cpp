/*
 * Paints the demo window into memory before and after one scripted click and compares the second
 * picture with a stored PNG. A few pixels around the toggle are checked by exact colour first, so
 * a wrong toggle state is reported as such and not just as a picture difference. Text is left out
 * of the comparison and is merely required to leave enough dark pixels in its box.
 */
#include "widgets_demo/WidgetsDemoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <cairo.h>

#include "Platform/AppKit/AppKit.h"
#include "Support/TestData.h"

namespace WidgetsDemoPictureTestUnit {
namespace {

using namespace Corvel::GUI;

constexpr int kWidth = kWidgetsDemoWidth;
constexpr int kHeight = kWidgetsDemoHeight;

// The window's display pass as 0xAARRGGBB pixels, top row first.
std::vector<uint32_t> Display(void* window)
{
  std::vector<uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 0);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The context draws straight into the vector's storage, so the vector must not be resized while
  // the context lives. Little-endian words with alpha first lie in memory as B, G, R, A.
  CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4, space,
                                               kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  Platform::AppKit::DisplayWindow(static_cast<id>(window), context);
  CGContextRelease(context);
  return pixels;
}

bool InLabelBox(int x, int y)
{
  return x >= kWidgetsDemoLabelX && x < kWidgetsDemoLabelX + kWidgetsDemoLabelWidth && y >= kWidgetsDemoLabelY &&
         y < kWidgetsDemoLabelY + kWidgetsDemoLabelHeight;
}

// The demo after its scripted click against the checked-in reference, within 2 per channel outside the
// label, whose text is checked by its box.
TEST(WidgetsDemoPicture, MatchesTheReferenceAfterTheToggleClick)
{
  // Headless mode is set before the demo is constructed, because the constructor is what sets up
  // the window.
  Platform::AppKit::SetHeadless(true);
  CWidgetsDemo demo;
  auto rgb = [](std::vector<uint32_t> const& pixels, int x, int y) {
    return pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFFu;
  };
  const Corvel::Core::C2DPoint toggle = demo.GetToggleCentre();
  EXPECT_EQ(rgb(Display(demo.GetWindow()), toggle.mX + 20, toggle.mY), 0x969696u) << "off: the knob is at the left";
  demo.ClickToggle();
  EXPECT_TRUE(demo.IsToggleOn());
  const std::vector<uint32_t> pixels = Display(demo.GetWindow());
  EXPECT_EQ(rgb(pixels, toggle.mX - 20, toggle.mY), 0x28AA46u) << "the click flipped the toggle";
  EXPECT_EQ(rgb(pixels, toggle.mX + 20, toggle.mY), 0xFFFFFFu) << "the knob is at the right";

  const std::string path = CorvelTest::TestDataFolder() + "/GUI/widgets_demo.png";
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports an unreadable file through the surface's status, not through a null pointer.
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  ASSERT_EQ(kWidth, cairo_image_surface_get_width(reference));
  ASSERT_EQ(kHeight, cairo_image_surface_get_height(reference));
  cairo_surface_flush(reference);
  auto const* referenceBytes = cairo_image_surface_get_data(reference);
  const int stride = cairo_image_surface_get_stride(reference);
  int worst = 0;
  int textPixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      const uint32_t pixel = pixels[static_cast<std::size_t>(y * kWidth + x)];
      if (InLabelBox(x, y))
      {
        // The low byte is blue; below 128 it counts as a dark text pixel.
        textPixels += (pixel & 0xFFu) < 128 ? 1 : 0;
        continue;
      }
      for (int channel = 0; channel < 4; ++channel)
      {
        // Channel 0 is bits 0 to 7, blue, which matches byte 0 of a cairo ARGB32 pixel on a
        // little-endian machine; channel 3 compares alpha. The reference is indexed by its own
        // stride, which may be larger than the width times 4.
        const int ours = static_cast<int>((pixel >> (8 * channel)) & 0xFFu);
        worst = std::max(worst, std::abs(ours - referenceBytes[y * stride + x * 4 + channel]));
      }
    }
  cairo_surface_destroy(reference);
  EXPECT_LE(worst, 2);
  EXPECT_GT(textPixels, 20) << "the label's text is drawn inside its box";
}

} // namespace
} // namespace WidgetsDemoPictureTestUnit
