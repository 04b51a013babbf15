// An alert's panel is sized to its wrapped text, centred, and shows its buttons (OK when it has none).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"

namespace AlertPanelTestUnit {
namespace {

using namespace Platform::AppKit;

struct SSeen
{
  NSRect mFrame{};
  std::vector<int> mRowInk;  // dark pixels per row, top row first
  int mWidth = 0;
};
SSeen gSeen;

void Capture(id window, void*)
{
  gSeen.mFrame = ObjCSend<NSRect>(window, "frame");
  const int width = static_cast<int>(gSeen.mFrame.size.width), height = static_cast<int>(gSeen.mFrame.size.height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), static_cast<std::size_t>(width),
                                               static_cast<std::size_t>(height), 8, static_cast<std::size_t>(width) * 4,
                                               space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  DisplayWindow(window, context);
  CGContextRelease(context);
  gSeen.mWidth = width;
  gSeen.mRowInk.assign(static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60)
        ++gSeen.mRowInk[static_cast<std::size_t>(y)];
    }
  ClickAlertButton(window, 0);
}

TEST(AlertPanelTest, ALongReportIsWrappedIntoAPanelOfItsSizeWithItsButton)
{
  SetHeadless(true);
  std::string report = "Skin load report:";
  for (int i = 1; i <= 12; ++i)
    report += "\nline " + std::to_string(i) + ": an element was skipped";
  report += "\n";
  for (int i = 0; i < 40; ++i)
    report += "word" + std::to_string(i) + " ";
  report += "\nLAST";
  id alert = NSAlertNew();
  id message = NSStringNew("The skin could not be loaded completely");
  id informative = NSStringNew(report.c_str());
  ObjCSend<void, id>(alert, "setMessageText:", message);
  ObjCSend<void, id>(alert, "setInformativeText:", informative);
  objc_release(message);
  objc_release(informative);
  PushModalScript(Capture, nullptr);
  EXPECT_EQ(ObjCSend<NSModalResponse>(alert, "runModal"), NSAlertFirstButtonReturn);
  objc_release(alert);

  // 1 + 12 + at least 3 wrapped + 1 informative lines of 15 and a message line of 18: far more than 150.
  EXPECT_GT(gSeen.mFrame.size.height, 16 * 15 + 18 + 26);
  EXPECT_LE(gSeen.mFrame.size.width, 640);
  const NSRect screen = NSScreenMainFrame();
  EXPECT_NEAR(gSeen.mFrame.origin.x + gSeen.mFrame.size.width / 2, screen.size.width / 2, 1);
  EXPECT_NEAR(gSeen.mFrame.origin.y + gSeen.mFrame.size.height / 2, screen.size.height / 2, 1);
  // Ink stops above the button row and resumes in it: the last line ("LAST") and the OK button are drawn.
  const int height = static_cast<int>(gSeen.mRowInk.size());
  int lastText = -1;
  for (int y = 0; y < height - 16 - 26 - 4; ++y)
    if (gSeen.mRowInk[static_cast<std::size_t>(y)] > 0)
      lastText = y;
  EXPECT_GT(lastText, height - 16 - 26 - 4 - 30) << "the last line is drawn just above the buttons";
  int buttonInk = 0;
  for (int y = height - 16 - 26; y < height - 16; ++y)
    buttonInk += gSeen.mRowInk[static_cast<std::size_t>(y)];
  EXPECT_GT(buttonInk, 10) << "OK";
}

} // namespace
} // namespace AlertPanelTestUnit
