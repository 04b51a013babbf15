// Texts of the stand-in's controls that are not valid UTF-8 (file names are bytes on Linux) are drawn
// with replacement characters and stop nothing drawn after them; every script is laid out as the text
// library lays it out for a text light widget (fallback fonts, shaping, direction), and a click in a text
// field puts the caret between whole characters.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/AppKit/TabScrollViews.h"
#include "Platform/CoreText/CoreText.h"
#include "tests/Platform/AppKit/WindowPixels.h"

namespace ControlTextTestUnit {
namespace {

using namespace Platform::AppKit;

char const* const kInvalid = "Alt \xE4rger \xC3 \xED\xA0\x80 \xFF.preset";

// The window's display pass as 32-bit pixels, top row first.
struct SPicture : SWindowPixels
{
  using SWindowPixels::SWindowPixels;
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

// Chinese (a font of its own) and Arabic (joined, right to left).
struct SScript
{
  char const* mText;
  bool mRightToLeft;
};
SScript const kScripts[] = {{"\xE4\xB8\xAD\xE6\x96\x87\xE9\xA2\x84\xE8\xAE\xBE", false},
                            {"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", true}};

// The text library's line for a text in the interface font: what a text light widget lays out.
CTLineRef ReferenceLine(std::string const& text, double size, bool bold)
{
  CTFontRef regular = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, size, nullptr);
  CTFontRef font = bold ? CTFontCreateCopyWithSymbolicTraits(regular, size, nullptr, kCTFontBoldTrait, kCTFontBoldTrait)
                        : CTFontRetain(regular);
  CTFontRelease(regular);
  CTLineRef line = CTLineCreateWithText(text.c_str(), font, nullptr, 0);
  CTFontRelease(font);
  return line;
}

std::vector<CGRect> Boxes(CTLineRef line)
{
  std::vector<CGRect> boxes(CTLineGetCharacterBoxes(line, nullptr, 0));
  CTLineGetCharacterBoxes(line, boxes.data(), boxes.size());
  return boxes;
}

// The control drew the script's text with no unknown glyph, in its direction, with the reference's boxes.
void ExpectLaidOutAsTheTextLibraryDoes(std::vector<SControlTextLayout> const& drawn, SScript const& script,
                                       char const* control)
{
  SCOPED_TRACE(control);
  SControlTextLayout const* layout = nullptr;
  for (SControlTextLayout const& text : drawn)
    if (text.mText == script.mText)
      layout = &text;
  ASSERT_NE(layout, nullptr) << "the text is not laid out";
  EXPECT_EQ(layout->mUnknownGlyphs, 0u);
  EXPECT_EQ(layout->mRightToLeft, script.mRightToLeft);
  ASSERT_GE(layout->mBoxes.size(), 2u);
  // Right to left: each character lies left of the one before it.
  for (std::size_t i = 1; i < layout->mBoxes.size(); ++i)
    EXPECT_EQ(layout->mBoxes[i].origin.x < layout->mBoxes[i - 1].origin.x, script.mRightToLeft) << "character " << i;
  CTLineRef reference = ReferenceLine(script.mText, layout->mSize, layout->mBold);
  EXPECT_EQ(CTLineGetUnknownGlyphCount(reference), 0u) << "the reference lacks a font";
  std::vector<CGRect> const boxes = Boxes(reference);
  CTLineRelease(reference);
  ASSERT_EQ(layout->mBoxes.size(), boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i)
  {
    EXPECT_NEAR(layout->mBoxes[i].origin.x, boxes[i].origin.x, 0.01) << "character " << i;
    EXPECT_NEAR(layout->mBoxes[i].size.width, boxes[i].size.width, 0.01) << "character " << i;
    EXPECT_NEAR(layout->mBoxes[i].origin.y, boxes[i].origin.y, 0.01) << "character " << i;
    EXPECT_NEAR(layout->mBoxes[i].size.height, boxes[i].size.height, 0.01) << "character " << i;
  }
}

std::vector<SControlTextLayout> gMenuTexts;

// The texts the controls of window lay out while it is drawn once.
std::vector<SControlTextLayout> TextsDrawnIn(id window)
{
  RecordControlTexts(true);
  SPicture const shown(window);
  std::vector<SControlTextLayout> texts = TakeControlTexts();
  RecordControlTexts(false);
  return texts;
}

TEST_F(ControlTextTest, EveryScriptIsLaidOutInControlsMenusAndMessageBoxesAsTheTextLibraryDoes)
{
  for (SScript const& script : kScripts)
  {
    SCOPED_TRACE(script.mText);
    objc_release(mWindow);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 240, 140), NSTitledWindowMask);
    id text = NSStringNew(script.mText);
    id button = Add("NSButton", NSMakeRect(10, 100, 220, 26));
    ObjCSend<void, id>(button, "setTitle:", text);
    id field = Add("NSTextField", NSMakeRect(10, 60, 220, 24));
    ObjCSend<void, id>(field, "setStringValue:", text);
    id popUp = Add("NSPopUpButton", NSMakeRect(10, 10, 220, 26));
    id item = NSMenuItemNew(script.mText, nullptr, "");
    ObjCSend<void, id>(ObjCSend<id>(popUp, "menu"), "addItem:", item);
    objc_release(item);
    ObjCSend<void, NSInteger>(popUp, "selectItemAtIndex:", 0);
    ObjCSend(popUp, "synchronizeTitleAndSelectedItem");
    std::vector<SControlTextLayout> const drawn = TextsDrawnIn(mWindow);
    ExpectLaidOutAsTheTextLibraryDoes(drawn, script, "button");
    ExpectLaidOutAsTheTextLibraryDoes(drawn, script, "text field");
    ExpectLaidOutAsTheTextLibraryDoes(drawn, script, "drop-down list");

    // The drop-down list's menu.
    gMenuTexts.clear();
    PushModalScript(
        [](id window, void*) {
          gMenuTexts = TextsDrawnIn(window);
          DismissMenu(window);
        },
        nullptr);
    ObjCSend<void, id>(popUp, "performClick:", nullptr);
    ExpectLaidOutAsTheTextLibraryDoes(gMenuTexts, script, "menu");

    // A message box: its message, its text and its button.
    id alert = NSAlertNew();
    ObjCSend<void, id>(alert, "setMessageText:", text);
    ObjCSend<void, id>(alert, "setInformativeText:", text);
    ObjCSend<id, id>(alert, "addButtonWithTitle:", text);
    gMenuTexts.clear();
    PushModalScript(
        [](id window, void*) {
          gMenuTexts = TextsDrawnIn(window);
          ClickAlertButton(window, 0);
        },
        nullptr);
    ObjCSend<NSModalResponse>(alert, "runModal");
    objc_release(alert);
    int laidOut = 0;
    for (SControlTextLayout const& shown : gMenuTexts)
      laidOut += shown.mText == script.mText ? 1 : 0;
    EXPECT_EQ(laidOut, 3) << "message, text and button";
    ExpectLaidOutAsTheTextLibraryDoes(gMenuTexts, script, "message box");
    objc_release(text);
  }
}

// A click in a text field puts the caret at the edge of the character under it nearer the click, between
// whole characters, in both directions.
TEST_F(ControlTextTest, AClickInATextFieldPutsTheCaretBetweenWholeCharacters)
{
  for (SScript const& script : kScripts)
  {
    SCOPED_TRACE(script.mText);
    id field = Add("NSTextField", NSMakeRect(10, 60, 220, 24));
    id text = NSStringNew(script.mText);
    ObjCSend<void, id>(field, "setStringValue:", text);
    objc_release(text);
    std::vector<std::size_t> starts;  // byte offset of each character
    for (std::size_t i = 0; script.mText[i] != 0; ++i)
      if ((static_cast<unsigned char>(script.mText[i]) & 0xC0) != 0x80)
        starts.push_back(i);
    starts.push_back(std::string(script.mText).size());
    CTLineRef reference = ReferenceLine(script.mText, 13, false);
    std::vector<CGRect> const boxes = Boxes(reference);
    CTLineRelease(reference);
    ASSERT_EQ(boxes.size() + 1, starts.size());
    for (std::size_t c : {std::size_t{0}, std::size_t{1}, boxes.size() - 2})
    {
      // A third of the way in from the character's end (its right edge left to right, its left edge right
      // to left): the caret goes after it. A third in from its start: before it.
      for (bool nearEnd : {true, false})
      {
        const CGRect box = boxes[c];
        const double towardsRight = script.mRightToLeft != nearEnd ? 2.0 / 3 : 1.0 / 3;
        const double x = 10 + 4 + box.origin.x + box.size.width * towardsRight;
        PostMouseEvent(mWindow, NSLeftMouseDown, NSPoint{x, 72}, 1, 0);
        PostMouseEvent(mWindow, NSLeftMouseUp, NSPoint{x, 72}, 1, 0);
        STextFieldInfo info;
        ASSERT_TRUE(GetTextFieldInfo(field, info));
        EXPECT_EQ(info.mCaret, starts[nearEnd ? c + 1 : c]) << "character " << c << (nearEnd ? ", near its end" : "");
      }
    }
    ObjCSend(field, "removeFromSuperview");
  }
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
