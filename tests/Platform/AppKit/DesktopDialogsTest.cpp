// Dialogs and windows as a desktop user meets them, one row each: the key-view loop through buttons, check
// boxes, pop-ups and fields with the focused button drawn and pressed by Space and Return; Escape on a
// message box; a disabled check box without a title; a paste into one-line fields and the save panel's
// name; a window closed while a menu, a message box or a panel it opened is up. (The window manager's size
// hints and drawing into a window destroyed from outside need a display: appkit_x11_xvfb.sh.)

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/FilePanels.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardTestHooks.h"
#include "tests/Platform/AppKit/WindowPixels.h"

namespace DesktopDialogsTestUnit {
namespace {

using namespace Platform::AppKit;

// Selector names of the actions in order of arrival. It is global because the target's method
// captures nothing, and each new SDesk empties it.
std::vector<std::string> gLog;

Class TargetClass()
{
  static Class const cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSObject"), "DesktopDialogsTestTarget", 0);
    // One implementation answers all three actions; the selector it was called with tells the
    // controls apart in the log.
    for (char const* name : {"apply:", "ok:", "check:"})
      class_addMethod(made, sel_registerName(name),
                      ObjCImp(+[](id, SEL selector, id) { gLog.push_back(sel_getName(selector)); }), "v@:@");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

void Key(id window, char const* characters, NSEventModifierFlags flags = 0)
{
  PostKeyEvent(window, NSKeyDown, characters, 0, flags);
  PostKeyEvent(window, NSKeyUp, characters, 0, flags);
}

// Only fills the pasteboard; the caller still has to send Control-V. A failed assertion leaves
// this function alone, and the caller carries on.
void Paste(char const* text)
{
  ASSERT_TRUE(PutPasteboardEntry(kPasteboardTextType, text, std::string(text).size()));
}

// The window's picture, top row first, 0xAARRGGBB.
struct SPicture : SWindowPixels
{
  using SWindowPixels::SWindowPixels;
  // The pixels of rect (window base coordinates) for which test holds.
  int Count(NSRect rect, std::function<bool(int r, int g, int b)> const& test) const
  {
    int count = 0;
    for (int y = static_cast<int>(rect.origin.y); y < static_cast<int>(rect.origin.y + rect.size.height); ++y)
      for (int x = static_cast<int>(rect.origin.x); x < static_cast<int>(rect.origin.x + rect.size.width); ++x)
      {
        // The rectangle counts rows from the bottom and the picture from the top: in a picture 200
        // rows high, y = 60 is row 139. Nothing is clipped, so the rectangle must lie inside the
        // picture.
        const uint32_t p = mPixels[static_cast<std::size_t>((mHeight - 1 - y) * mWidth + x)];
        count += test((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
      }
    return count;
  }
  // The pixels of rect that differ from those of the same place in other.
  int Differences(SPicture const& other, NSRect rect, NSRect otherRect) const
  {
    int count = 0;
    for (int y = 0; y < static_cast<int>(rect.size.height); ++y)
      for (int x = 0; x < static_cast<int>(rect.size.width); ++x)
      {
        // Reads the pixel at the same offset from each rectangle's own origin. The size comes from
        // rect alone, so otherRect must have room for it; both pictures may be the same one.
        auto at = [x, y](SPicture const& p, NSRect r) {
          return p.mPixels[static_cast<std::size_t>((p.mHeight - 1 - (static_cast<int>(r.origin.y) + y)) * p.mWidth +
                                                    static_cast<int>(r.origin.x) + x)];
        };
        count += at(*this, rect) != at(other, otherRect) ? 1 : 0;
      }
    return count;
  }
};

bool Bluish(int r, int, int b)
{
  // Greys and white have equal channels and never pass; a blue of 255 needs a red below 175.
  return b > r + 80;
}

// A key window of 300 x 200 with the controls a row adds, their actions logged.
struct SDesk
{
  SDesk()
  {
    // Scripts, pasteboard, panel records and log are shared by the whole process, so they are
    // reset before a row can see what an earlier one left.
    SetHeadless(true);
    ClearModalScripts();
    ResetPasteboard();
    ResetFilePanelInfo();
    gLog.clear();
    // Pushed before any object is made and popped last in the destructor. Pools nest, so a desk
    // made inside another's lifetime must end first.
    mPool = objc_autoreleasePoolPush();
    mTarget = class_createInstance(TargetClass(), 0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(100, 100, 300, 200),
                          NSTitledWindowMask | NSClosableWindowMask);
    ObjCSend<void, id>(mWindow, "makeKeyAndOrderFront:", nullptr);
  }
  ~SDesk()
  {
    // An unused script may still hold the window's pointer as its data, so the scripts are dropped
    // before the window is released.
    ClearModalScripts();
    ResetPasteboard();
    objc_release(mWindow);
    objc_release(mTarget);
    objc_autoreleasePoolPop(mPool);
  }

  id Add(char const* cls, NSRect frame)
  {
    id view = NSViewNew(NSClass(cls), frame);
    ObjCSend<void, id>(ObjCSend<id>(mWindow, "contentView"), "addSubview:", view);
    // The content view holds the view from here on; the returned pointer is borrowed and lasts
    // while the view stays in the window.
    objc_release(view);
    return view;
  }
  // The action must be one that TargetClass implements, "apply:", "ok:" or "check:". The rows use
  // type 3 for check boxes and 0 for push buttons.
  id AddButton(NSRect frame, NSInteger type, char const* title, char const* action)
  {
    id button = Add("NSButton", frame);
    ObjCSend<void, NSInteger>(button, "setButtonType:", type);
    id text = NSStringNew(title);
    ObjCSend<void, id>(button, "setTitle:", text);
    objc_release(text);
    ObjCSend<void, id>(button, "setTarget:", mTarget);
    ObjCSend<void, SEL>(button, "setAction:", sel_registerName(action));
    return button;
  }

  void* mPool = nullptr;
  id mTarget = nullptr;
  id mWindow = nullptr;
};

// ---- the rows ----

void TabGoesRoundEveryControlAndTheFocusedButtonIsDrawnAndPressed(SDesk& desk)
{
  id const window = desk.mWindow;
  const NSRect applyFrame = NSMakeRect(10, 60, 90, 26), checkFrame = NSMakeRect(10, 130, 18, 18);
  id field = desk.Add("NSTextField", NSMakeRect(10, 165, 120, 22));
  id check = desk.AddButton(checkFrame, 3, "", "check:");
  id popUp = desk.Add("NSPopUpButton", NSMakeRect(10, 95, 120, 25));
  id item = NSMenuItemNew("One", nullptr, "");
  ObjCSend<void, id>(ObjCSend<id>(popUp, "menu"), "addItem:", item);
  objc_release(item);
  id apply = desk.AddButton(applyFrame, 0, "Apply", "apply:");
  id ok = desk.AddButton(NSMakeRect(10, 20, 90, 26), 0, "OK", "ok:");
  ObjCSend<void, id>(window, "setDefaultButtonCell:", ObjCSend<id>(ok, "cell"));
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", field);

  // The controls from top to bottom, starting after the field, which has the focus at first. The
  // fifth Tab therefore comes back to the field.
  const std::vector<id> loop = {check, popUp, apply, ok, field};
  for (id expected : loop)
  {
    Key(window, "\t");
    EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), expected) << "Tab";
  }
  // The focus is on the last entry, the field, so the walk back starts one before it, at ok, and
  // ends at check. One more Shift-Tab then has to wrap round.
  for (auto it = loop.rbegin() + 1; it != loop.rend(); ++it)
  {
    Key(window, "\x19");
    EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), *it) << "Shift-Tab";
  }
  Key(window, "\x19");
  EXPECT_EQ(ObjCSend<id>(window, "firstResponder"), field) << "Shift-Tab round to the last";

  // A focus ring on the focused control, none on the others.
  SPicture const unfocused(window);
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", apply);
  SPicture const applyFocused(window);
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", check);
  SPicture const checkFocused(window);
  // A line one pixel wide round a 90 x 26 frame has 228 pixels and round an 18 x 18 frame 68, so
  // the limits of 100 and 30 ask for a bit less than half of such a ring.
  EXPECT_EQ(unfocused.Count(applyFrame, Bluish), 0);
  EXPECT_GT(applyFocused.Count(applyFrame, Bluish), 100) << "the focused button's ring";
  EXPECT_EQ(unfocused.Count(checkFrame, Bluish), 0);
  EXPECT_GT(checkFocused.Count(checkFrame, Bluish), 30) << "the focused check box's ring";

  // Space presses the focused check box or button, Return the focused push button (not the default one).
  Key(window, " ");
  // The check box still had the focus from the last picture, so Space switched it from off to on.
  EXPECT_EQ(ObjCSend<NSControlStateValue>(check, "state"), NSOnState);
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", apply);
  Key(window, " ");
  Key(window, "\r");
  // OK is the default button, yet Return on the focused Apply logs a second "apply:" and no "ok:".
  EXPECT_EQ(gLog, (std::vector<std::string>{"check:", "apply:", "apply:"}));
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", field);
  Key(window, "\r");
  EXPECT_EQ(gLog.back(), "ok:") << "from a field Return still presses the default button";
}

void EscapeAnswersAMessageBoxsCancel(SDesk&)
{
  struct SCase
  {
    std::vector<char const*> mButtons;
    // The first button's code plus the place of the expected button in the list: Cancel as third
    // of three gives + 2.
    NSModalResponse mAnswer;
  } const cases[] = {
      {{"OK", "Cancel"}, NSAlertFirstButtonReturn + 1},
      {{"Yes", "No", "Cancel"}, NSAlertFirstButtonReturn + 2},
      {{"OK"}, NSAlertFirstButtonReturn},  // no Cancel: Escape does nothing, then Return answers OK
  };
  for (SCase const& c : cases)
  {
    id alert = NSAlertNew();
    for (char const* title : c.mButtons)
    {
      id text = NSStringNew(title);
      ObjCSend<id, id>(alert, "addButtonWithTitle:", text);
      objc_release(text);
    }
    // Both scripts are queued first because runModal does not return until the box is answered. If
    // Escape fails to cancel, the Return of the second script answers with the first button, so
    // the row fails instead of hanging.
    PushModalScript([](id box, void*) { Key(box, "\x1b"); }, nullptr);
    PushModalScript([](id box, void*) { Key(box, "\r"); }, nullptr);
    EXPECT_EQ(ObjCSend<NSModalResponse>(alert, "runModal"), c.mAnswer) << c.mButtons.size() << " buttons";
    // Where Escape ended the box the Return script is still queued, and it would otherwise run on
    // the next row's box.
    ClearModalScripts();
    objc_release(alert);
  }
}

void ADisabledCheckBoxWithoutATitleIsDrawnDisabled(SDesk& desk)
{
  for (NSControlStateValue state : {NSOffState, NSOnState})
  {
    const NSRect enabledFrame = NSMakeRect(10, 10, 18, 18), disabledFrame = NSMakeRect(40, 10, 18, 18);
    id enabled = desk.AddButton(enabledFrame, 3, "", "check:");
    id disabled = desk.AddButton(disabledFrame, 3, "", "check:");
    ObjCSend<void, NSControlStateValue>(enabled, "setState:", state);
    ObjCSend<void, NSControlStateValue>(disabled, "setState:", state);
    ObjCSend<void, BOOL>(disabled, "setEnabled:", NO);
    SPicture const picture(desk.mWindow);
    // One picture is compared with itself at two places. The boxes differ only in being enabled
    // and have no title, so more than 20 of the 324 pixels must differ in the box itself.
    EXPECT_GT(picture.Differences(picture, disabledFrame, enabledFrame), 20) << "state " << state;
    ObjCSend(enabled, "removeFromSuperview");
    ObjCSend(disabled, "removeFromSuperview");
  }
}

struct SRefusal
{
  bool mAlertSeen = false;
  SAlertInfo mAlert;
  bool mPanelStayed = false;
};
// Filled in by the modal scripts, which capture nothing and are given no data, and read once the
// panel has returned.
SRefusal gRefusal;

void APasteTakesItsFirstLineAndARefusedNameIsSaid(SDesk& desk)
{
  id field = desk.Add("NSTextField", NSMakeRect(10, 100, 200, 22));
  ObjCSend<BOOL, id>(desk.mWindow, "makeFirstResponder:", field);
  Paste("first\tline\nsecond line\n");
  Key(desk.mWindow, "v", NSControlKeyMask);
  STextFieldInfo info;
  ASSERT_TRUE(GetTextFieldInfo(field, info));
  // The tab has become a space, and everything from the first line break on is dropped.
  EXPECT_EQ(info.mText, "first line");

  // The save panel's name: a pasted path is refused with a message box, and the panel stays up.
  gRefusal = SRefusal();
  // Scripts are queued in the order their windows appear. Return in the panel brings up the
  // message box, the second script answers it inside that Key call, and only then is it checked
  // that the panel is the modal window again. Escape finally cancels the panel.
  PushModalScript([](id panel, void*) {
                    Paste("../../x\n");
                    Key(panel, "v", NSControlKeyMask);
                    Key(panel, "\r");
                    gRefusal.mPanelStayed = NSAppModalWindow() == panel;
                    Key(panel, "\x1b");
                  },
                  nullptr);
  // Anything other than a message box is aborted, so the test goes on to fail at mAlertSeen rather
  // than wait for an answer.
  PushModalScript([](id box, void*) {
                    gRefusal.mAlertSeen = GetAlertInfo(box, gRefusal.mAlert);
                    if (gRefusal.mAlertSeen)
                      ClickAlertButton(box, 0);
                    else
                      NSAppStopModalWithCode(NSModalResponseAbort);
                  },
                  nullptr);
  id panel = NSSavePanelNew();
  id folder = NSStringNew("/tmp");
  EXPECT_EQ(NSCancelButton, (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", folder, nullptr)));
  objc_release(folder);
  objc_release(panel);
  EXPECT_TRUE(gRefusal.mAlertSeen) << "a message box says why";
  // The bytes are curly quotation marks in UTF-8: the message must quote the pasted name, without
  // its line break.
  EXPECT_NE(gRefusal.mAlert.mMessageText.find("\xE2\x80\x9C../../x\xE2\x80\x9D"), std::string::npos)
      << gRefusal.mAlert.mMessageText;
  EXPECT_TRUE(gRefusal.mPanelStayed);
}

// The window is closed from outside by the first script; a second script, left unused when the close ended
// what the window opened, answers what stayed up.
int gStayedUp = 0;
// The first argument, the modal window or menu on show, is ignored; the window to close comes as
// the script's data.
void CloseTheWindow(id, void* window)
{
  ObjCSend(static_cast<id>(window), "close");
}
void AnswerWhatStayed(id shown, void*)
{
  // Runs only if something is still up after the close. It counts that and ends it, a menu by
  // dismissing it and anything else by stopping its modal loop, so a failure cannot hang the test.
  ++gStayedUp;
  std::vector<SMenuItemInfo> items;
  if (GetMenuInfo(shown, items))
    DismissMenu(shown);
  else
    NSAppStopModalWithCode(NSModalResponseAbort);
}

void ClosingAWindowEndsTheMenuBoxAndPanelItOpened(SDesk&)
{
  struct SCase
  {
    char const* mName;
    void (*mOpen)(SDesk& desk);
  } const cases[] = {
      {"a pop-up menu",
       [](SDesk& desk) {
         id popUp = desk.Add("NSPopUpButton", NSMakeRect(10, 10, 120, 25));
         id item = NSMenuItemNew("One", nullptr, "");
         ObjCSend<void, id>(ObjCSend<id>(popUp, "menu"), "addItem:", item);
         objc_release(item);
         PushModalScript(CloseTheWindow, desk.mWindow);
         PushModalScript(AnswerWhatStayed, nullptr);
         // The press at (20, 20) falls inside the pop-up's frame and opens its menu, so both
         // scripts have to be queued before it.
         PostMouseEvent(desk.mWindow, NSLeftMouseDown, NSPoint{20, 20}, 1, 0);
       }},
      {"a message box",
       [](SDesk& desk) {
         PushModalScript(CloseTheWindow, desk.mWindow);
         PushModalScript(AnswerWhatStayed, nullptr);
         id alert = NSAlertNew();
         // AnswerWhatStayed would stop the box with the same code, so this alone does not prove
         // that the close ended it; the check of gStayedUp does.
         EXPECT_EQ(ObjCSend<NSModalResponse>(alert, "runModal"), NSModalResponseAbort);
         objc_release(alert);
       }},
      {"a save panel with a message box over it",
       [](SDesk& desk) {
         // The first script runs on the panel and opens a box over it. CloseTheWindow then runs on
         // that box, with two modal loops nested, and both must end.
         PushModalScript([](id, void*) {
                           id alert = NSAlertNew();
                           ObjCSend<NSModalResponse>(alert, "runModal");
                           objc_release(alert);
                         },
                         nullptr);
         PushModalScript(CloseTheWindow, desk.mWindow);
         PushModalScript(AnswerWhatStayed, nullptr);
         id panel = NSSavePanelNew();
         EXPECT_EQ(NSCancelButton,
                   (ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", nullptr, nullptr)));
         EXPECT_EQ(ObjCSend<BOOL>(panel, "isVisible"), NO);
         objc_release(panel);
       }},
  };
  for (SCase const& c : cases)
  {
    // Each case closes its window, so it needs a desk of its own; making one also clears scripts
    // left by the case before.
    SDesk fresh;
    gStayedUp = 0;
    c.mOpen(fresh);
    EXPECT_EQ(gStayedUp, 0) << c.mName << " stayed up after its window closed";
    EXPECT_EQ(NSAppModalWindow(), nullptr) << c.mName;
  }
}

TEST(DesktopDialogsTest, EachCaseOfTheTable)
{
  const struct
  {
    char const* mName;
    void (*mRow)(SDesk& desk);
  } rows[] = {
      {"Tab goes round every control; the focused button is drawn so and pressed by Space and Return",
       TabGoesRoundEveryControlAndTheFocusedButtonIsDrawnAndPressed},
      {"Escape answers a message box's Cancel", EscapeAnswersAMessageBoxsCancel},
      {"a disabled check box without a title is drawn disabled", ADisabledCheckBoxWithoutATitleIsDrawnDisabled},
      {"a paste into a one-line field takes its first line; a refused name is said",
       APasteTakesItsFirstLineAndARefusedNameIsSaid},
      {"closing a window ends the menu, message box and panel it opened",
       ClosingAWindowEndsTheMenuBoxAndPanelItOpened},
  };
  for (auto const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    // Made inside the loop, so one row's window, scripts and pasteboard are gone before the next
    // row starts.
    SDesk desk;
    row.mRow(desk);
  }
}

} // namespace
} // namespace DesktopDialogsTestUnit
