// Texts of the stand-in's controls that are not valid UTF-8 (file names are bytes on Linux) are drawn
// with replacement characters and stop nothing drawn after them.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/FilePanels.h"

namespace ControlTextTestUnit {
namespace {

using namespace Platform::AppKit;

char const* const kInvalid = "Alt \xE4rger \xC3 \xED\xA0\x80 \xFF.preset";

// The window's display pass as 32-bit pixels, top row first.
struct SPicture
{
  explicit SPicture(id window)
  {
    const CGRect frame = ObjCSend<CGRect>(window, "frame");
    mWidth = static_cast<int>(frame.size.width);
    mHeight = static_cast<int>(frame.size.height);
    mPixels.assign(static_cast<std::size_t>(mWidth * mHeight), 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(mPixels.data(), static_cast<std::size_t>(mWidth),
                                                 static_cast<std::size_t>(mHeight), 8,
                                                 static_cast<std::size_t>(mWidth) * 4, space,
                                                 kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    DisplayWindow(window, context);
    CGContextRelease(context);
  }
  // Pixels darker than mid-grey (text) in a rectangle given from the top-left corner.
  int Dark(int x, int y, int width, int height) const
  {
    int count = 0;
    for (int row = std::max(0, y); row < std::min(mHeight, y + height); ++row)
      for (int column = std::max(0, x); column < std::min(mWidth, x + width); ++column)
      {
        const uint32_t p = mPixels[static_cast<std::size_t>(row * mWidth + column)];
        if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60)
          ++count;
      }
    return count;
  }
  int mWidth = 0, mHeight = 0;
  std::vector<uint32_t> mPixels;
};

class ControlTextTest : public ::testing::Test
{
protected:
  ControlTextTest()
  {
    SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 240, 140), NSTitledWindowMask);
  }
  ~ControlTextTest() override
  {
    ClearModalScripts();
    objc_release(mWindow);
  }
  id Add(char const* cls, NSRect frame)
  {
    id view = NSViewNew(NSClass(cls), frame);
    ObjCSend<void, id>(ObjCSend<id>(mWindow, "contentView"), "addSubview:", view);
    objc_release(view);
    return view;
  }
  id mWindow;
};

TEST_F(ControlTextTest, AnInvalidTitleLeavesTheOtherControlsDrawn)
{
  id bad = Add("NSButton", NSMakeRect(10, 100, 220, 26));
  id title = NSStringNew(kInvalid);
  ObjCSend<void, id>(bad, "setTitle:", title);
  objc_release(title);
  id field = Add("NSTextField", NSMakeRect(10, 60, 220, 24));
  id text = NSStringNew("Field");
  ObjCSend<void, id>(field, "setStringValue:", text);
  objc_release(text);
  id ok = Add("NSButton", NSMakeRect(10, 10, 220, 26));
  id okTitle = NSStringNew("OK");
  ObjCSend<void, id>(ok, "setTitle:", okTitle);
  objc_release(okTitle);
  SPicture const picture(mWindow);
  EXPECT_GT(picture.Dark(10, 14, 220, 26), 30) << "the invalid title is drawn";
  EXPECT_GT(picture.Dark(10, 56, 220, 24), 20) << "the field drawn after it";
  EXPECT_GT(picture.Dark(10, 104, 220, 26), 10) << "the button drawn after it";
}

std::vector<int> gRowInk;

TEST_F(ControlTextTest, AnInvalidMenuItemLeavesTheLaterItemsDrawn)
{
  id menu = NSMenuNew();
  for (char const* name : {"First.preset", kInvalid, "Load...", "Save As..."})
  {
    id item = NSMenuItemNew(name, nullptr, "");
    ObjCSend<void, id>(menu, "addItem:", item);
    objc_release(item);
  }
  gRowInk.clear();
  PushModalScript(
      [](id window, void*) {
        SPicture const picture(window);
        for (int row = 0; row < 4; ++row)
          gRowInk.push_back(picture.Dark(0, 4 + row * 20, picture.mWidth, 20));
        DismissMenu(window);
      },
      nullptr);
  id cell = NSPopUpButtonCellNew("", false);
  ObjCSend<void, id>(cell, "setMenu:", menu);
  ObjCSend<void, NSRect, id>(cell, "performClickWithFrame:inView:", NSMakeRect(10, 10, 10, 10),
                             ObjCSend<id>(mWindow, "contentView"));
  objc_release(cell);
  objc_release(menu);
  ASSERT_EQ(gRowInk.size(), 4u);
  for (int row = 0; row < 4; ++row)
    EXPECT_GT(gRowInk[static_cast<std::size_t>(row)], 20) << "item " << row;
}

int gButtonInk[2] = {0, 0};
int gLastRowInk = 0;

TEST_F(ControlTextTest, AnInvalidFileNameLeavesTheFilePanelWhole)
{
  char folder[] = "/tmp/control_text_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string bad = std::string(folder) + "/" + kInvalid, good = std::string(folder) + "/\xC3\xBF.preset";
  for (std::string const& path : {bad, good})
    std::fclose(std::fopen(path.c_str(), "w"));
  PushModalScript(
      [](id window, void*) {
        SPicture const picture(window);
        // OK and Cancel at the bottom right, 90 by 26, 12 from the edges, 8 apart; the entries from 56 down.
        gButtonInk[0] = picture.Dark(picture.mWidth - 12 - 90, picture.mHeight - 12 - 26, 90, 26);
        gButtonInk[1] = picture.Dark(picture.mWidth - 12 - 188, picture.mHeight - 12 - 26, 90, 26);
        gLastRowInk = picture.Dark(12, 56 + 2 * 18, 200, 18);
        NSAppStopModalWithCode(NSCancelButton);
      },
      nullptr);
  id panel = NSOpenPanelNew();
  id directory = NSStringNew(folder);
  ObjCSend<NSInteger, id, id, id>(panel, "runModalForDirectory:file:types:", directory, nullptr, nullptr);
  objc_release(directory);
  objc_release(panel);
  EXPECT_GT(gButtonInk[0], 10) << "OK";
  EXPECT_GT(gButtonInk[1], 10) << "Cancel";
  EXPECT_GT(gLastRowInk, 10) << "the entry after the invalid one";
  std::remove(bad.c_str());
  std::remove(good.c_str());
  rmdir(folder);
}

// Without an input method, typed keys are mapped from their keysyms.
int gCaretColumn = -1;
int gInkBeforeCaret = 0;

// A name typed past the save panel's name field scrolls it: the caret and the last letters stay in sight.
TEST_F(ControlTextTest, TheSavePanelsNameFieldScrollsToTheCaret)
{
  gCaretColumn = -1;
  gInkBeforeCaret = 0;
  PushModalScript(
      [](id window, void*) {
        for (int i = 0; i < 60; ++i)
          PostKeyEvent(window, NSKeyDown, "W", 0, 0);
        PostKeyEvent(window, NSKeyDown, " ", 0, 0);
        PostKeyEvent(window, NSKeyDown, " ", 0, 0);
        SPicture const picture(window);
        // The name field: 22 rows from 318, from column 62 to 12 before the right edge. The caret is the one
        // column inked over more rows than a letter is tall.
        for (int x = 62; x < picture.mWidth - 12; ++x)
          if (picture.Dark(x, 318, 1, 22) >= 12)
            gCaretColumn = x;
        if (gCaretColumn >= 0)
          gInkBeforeCaret = picture.Dark(gCaretColumn - 40, 318, 30, 22);
        NSAppStopModalWithCode(NSCancelButton);
      },
      nullptr);
  id panel = NSSavePanelNew();
  ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", nullptr, nullptr);
  objc_release(panel);
  EXPECT_GT(gCaretColumn, 300) << "the caret at the field's right end";
  EXPECT_GT(gInkBeforeCaret, 30) << "the last letters before it";
}

TEST(KeysymTextTest, KeysymsGiveTheirCharactersAsUtf8)
{
  const struct
  {
    unsigned long mKeysym;
    char const* mText;
  } cases[] = {{0x61, "a"},          {0xE4, "\xC3\xA4"},              {0x6F6, "\xD0\x96"} /* Cyrillic_ZHE */,
               {0x7EB, "\xCE\xBB"} /* Greek_lamda */, {0x5C7, "\xD8\xA7"} /* Arabic_alef */,
               {0x1004E2D, "\xE4\xB8\xAD"} /* U+4E2D */, {0x20AC, "\xE2\x82\xAC"} /* EuroSign */,
               {0xFE51, ""} /* dead_acute */, {0xFF0D, ""} /* Return */, {0x100D800, ""} /* a surrogate */};
  for (auto const& c : cases)
    EXPECT_EQ(GetKeysymText(c.mKeysym), c.mText) << std::hex << c.mKeysym;
  bool function = false;
  EXPECT_EQ(GetKeysymCharacters(0xFF52 /* Up */, &function), "\xEF\x9C\x80");
  EXPECT_TRUE(function);
  EXPECT_EQ(GetKeysymCharacters(0xFFFF /* Delete */, &function), "\xEF\x9C\xA8");
  EXPECT_TRUE(function);
  EXPECT_EQ(GetKeysymCharacters(0xFF08 /* BackSpace */, &function), "\x7F");
  EXPECT_FALSE(function);
  EXPECT_EQ(GetKeysymCharacters(0xFE20 /* ISO_Left_Tab */, &function), "\x19");
  EXPECT_EQ(GetKeysymCharacters(0x61, &function), "");
}

} // namespace
} // namespace ControlTextTestUnit
