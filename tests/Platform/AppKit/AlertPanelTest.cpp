// An alert's panel is sized to its wrapped text, centred, and shows its buttons (OK when it has none).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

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

// A report too long for the screen: the panel, its text and its OK button stay on the screen; the text is
// cut with a line that counts the lines left out, and a click on OK ends the alert.
struct SLongReport
{
  NSRect mFrame{};
  std::vector<std::string> mTexts;  // drawn, in order
  NSPoint mOK{-1, -1};              // the middle of the first button's fill, in the window's base space
};
SLongReport gLong;

void CaptureAndClickOK(id window, void*)
{
  gLong.mFrame = ObjCSend<NSRect>(window, "frame");
  const int width = static_cast<int>(gLong.mFrame.size.width), height = static_cast<int>(gLong.mFrame.size.height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), static_cast<std::size_t>(width),
                                               static_cast<std::size_t>(height), 8, static_cast<std::size_t>(width) * 4,
                                               space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  RecordControlTexts(true);
  DisplayWindow(window, context);
  for (SControlTextLayout const& text : TakeControlTexts())
    gLong.mTexts.push_back(text.mText);
  RecordControlTexts(false);
  CGContextRelease(context);
  // The first button is filled light blue (0.75, 0.85, 1.0).
  long sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      const uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      auto near = [](uint32_t channel, int value) { return std::abs(static_cast<int>(channel & 0xFF) - value) <= 2; };
      if (near(p >> 16, 191) && near(p >> 8, 217) && near(p, 255))
      {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  if (count == 0)
    return;  // nothing to click: the modal loop then ends without an answer
  // The picture's rows run from the top; base rows from the bottom.
  gLong.mOK = NSPoint{static_cast<double>(sumX) / count, height - 1 - static_cast<double>(sumY) / count};
  PostMouseEvent(window, NSLeftMouseDown, gLong.mOK, 1, 0);
  PostMouseEvent(window, NSLeftMouseUp, gLong.mOK, 1, 0);
}

TEST(AlertPanelTest, AReportLongerThanTheScreenStaysOnItWithItsOKClickable)
{
  SetHeadless(true);
  const int kLines = 300;
  std::string report;
  for (int i = 1; i <= kLines; ++i)
    report += (i > 1 ? "\n" : "") + std::string("Error: line ") + std::to_string(i) + ": unknown element";
  id alert = NSAlertNew();
  id message = NSStringNew("CVML Loading Error");
  id informative = NSStringNew(report.c_str());
  ObjCSend<void, id>(alert, "setMessageText:", message);
  ObjCSend<void, id>(alert, "setInformativeText:", informative);
  objc_release(message);
  objc_release(informative);
  gLong = SLongReport();
  PushModalScript(CaptureAndClickOK, nullptr);
  EXPECT_EQ(ObjCSend<NSModalResponse>(alert, "runModal"), NSAlertFirstButtonReturn) << "the click on OK ends it";
  ClearModalScripts();
  objc_release(alert);

  const NSRect screen = NSScreenMainFrame();
  const NSRect& frame = gLong.mFrame;
  EXPECT_GE(frame.origin.x, screen.origin.x);
  EXPECT_GE(frame.origin.y, screen.origin.y);
  EXPECT_LE(frame.origin.x + frame.size.width, screen.origin.x + screen.size.width);
  EXPECT_LE(frame.origin.y + frame.size.height, screen.origin.y + screen.size.height);
  EXPECT_LE(frame.size.height, screen.size.height - 40) << "a margin is kept";
  ASSERT_GE(gLong.mOK.y, 0) << "OK is drawn";
  EXPECT_GE(frame.origin.y + gLong.mOK.y, screen.origin.y) << "OK is on the screen";
  EXPECT_LE(frame.origin.y + gLong.mOK.y, screen.origin.y + screen.size.height) << "OK is on the screen";

  // The title, the first lines in order, then the count of those left out, then OK.
  ASSERT_GE(gLong.mTexts.size(), 4u);
  EXPECT_EQ(gLong.mTexts.front(), "CVML Loading Error");
  EXPECT_EQ(gLong.mTexts.back(), "OK");
  const std::size_t shown = gLong.mTexts.size() - 3;
  for (std::size_t i = 0; i < shown; ++i)
    EXPECT_EQ(gLong.mTexts[i + 1], "Error: line " + std::to_string(i + 1) + ": unknown element");
  EXPECT_EQ(gLong.mTexts[gLong.mTexts.size() - 2],
            "(" + std::to_string(kLines - shown) + " more lines not shown)");
  EXPECT_GT(shown, 20u) << "the screen is used";
}

// A word longer than the box is wide is broken into lines that each fit inside the box, in order.
struct SDrawnLines
{
  NSRect mFrame{};
  std::vector<SControlTextLayout> mTexts;
};
SDrawnLines gDrawn;

void RecordLines(id window, void*)
{
  gDrawn.mFrame = ObjCSend<NSRect>(window, "frame");
  const int width = static_cast<int>(gDrawn.mFrame.size.width), height = static_cast<int>(gDrawn.mFrame.size.height);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), static_cast<std::size_t>(width),
                                               static_cast<std::size_t>(height), 8, static_cast<std::size_t>(width) * 4,
                                               space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  RecordControlTexts(true);
  DisplayWindow(window, context);
  gDrawn.mTexts = TakeControlTexts();
  RecordControlTexts(false);
  CGContextRelease(context);
  ClickAlertButton(window, 0);
}

TEST(AlertPanelTest, AWordLongerThanTheBoxIsBrokenToItsWidth)
{
  SetHeadless(true);
  struct Row
  {
    bool mInformative;
    std::string mWord;
  } const rows[] = {
      {true, std::string(5000, 'W')}, {false, std::string(5000, 'm')}, {true, "a " + std::string(900, 'i') + " b"}};
  for (Row const& row : rows)
  {
    id alert = NSAlertNew();
    id message = NSStringNew(row.mInformative ? "Title" : row.mWord.c_str());
    id informative = NSStringNew(row.mInformative ? row.mWord.c_str() : "");
    ObjCSend<void, id>(alert, "setMessageText:", message);
    ObjCSend<void, id>(alert, "setInformativeText:", informative);
    objc_release(message);
    objc_release(informative);
    gDrawn = SDrawnLines();
    PushModalScript(RecordLines, nullptr);
    EXPECT_EQ(ObjCSend<NSModalResponse>(alert, "runModal"), NSAlertFirstButtonReturn);
    objc_release(alert);

    ASSERT_GE(gDrawn.mTexts.size(), 3u) << row.mWord.size();
    std::string shown;
    for (std::size_t i = 0; i + 1 < gDrawn.mTexts.size(); ++i)  // the last is OK
    {
      SControlTextLayout const& text = gDrawn.mTexts[i];
      double right = 0;
      for (CGRect const& box : text.mBoxes)
        right = std::max(right, box.origin.x + box.size.width);
      EXPECT_LE(right, gDrawn.mFrame.size.width - 2 * 16) << "line " << i << " of " << row.mWord.size();
      if (text.mText != "Title" && text.mText.find("not shown") == std::string::npos)
        shown += text.mText;
    }
    // The lines shown are the text's start, in order (the box may leave the rest out, counted).
    std::string words = row.mWord;
    words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_GT(shown.size(), 100u);
    EXPECT_EQ(words.substr(0, shown.size()), shown);
  }
}

} // namespace
} // namespace AlertPanelTestUnit
