/*
 * Checks pop-up menus without a user: each test queues scripts, opens the menu through a pop-up
 * cell, and looks at what was recorded once the menu has closed. Opening blocks until a script or
 * its input closes the menu, so scripts have to be queued first. Scripts either call the menu's
 * test interface directly or post key, mouse and scroll events to its window. Chosen items send
 * their action to a class built at run time, which adds their titles to a global list; scripts
 * hand back their findings through a context pointer.
 */
#include "Platform/AppKit/AppKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MenusTestUnit {
namespace {

// Titles in the order their actions ran. SetUp empties it, and loops over several cases have to
// empty it between cases.
std::vector<std::string> gChosen;

// Serves as the body of "picked:", so after the receiver and the selector it gets the sender,
// which is the chosen item.
void Picked(id, SEL, id item)
{
  gChosen.push_back(NSStringUTF8(ObjCSend<id>(item, "title")));
}

Class TargetClass()
{
  // A class name can be registered once per process, while SetUp asks for the class before each
  // test, so later calls find the first one.
  Class cls = objc_getClass("MenusTestTarget");
  if (cls == nullptr)
  {
    cls = objc_allocateClassPair(objc_getClass("NSObject"), "MenusTestTarget", 0);
    // The type string says: returns void, takes the receiver, the selector and one object. It has
    // to match the signature of Picked.
    class_addMethod(cls, sel_registerName("picked:"), ObjCImp(Picked), "v@:@");
    objc_registerClassPair(cls);
  }
  return cls;
}

// What a script does with the menu it is shown.
struct SScript
{
  // The path runs from the outer menu inwards: {3, 0} is item 0 of the sub-menu of item 3.
  static SScript Choose(std::vector<int> path)
  {
    SScript script;
    script.mPath = path;
    return script;
  }
  static SScript Dismiss()
  {
    SScript script;
    script.mDismiss = true;
    return script;
  }

  std::vector<int> mPath;      // chosen when not empty
  bool mDismiss = false;
  std::vector<std::string> mTitles;
  // Starts as true, and mChooseResult as false, so the values expected of the first case cannot
  // come from a script that did not run.
  bool mSecondEnabled = true;
  bool mChooseResult = false;
};

// The context is the test's own SScript, written to while the menu is open and read after Show, so
// it has to outlive that call.
void Answer(id window, void* context)
{
  SScript* script = static_cast<SScript*>(context);
  std::vector<Platform::AppKit::SMenuItemInfo> items;
  if (Platform::AppKit::GetMenuInfo(window, items))
  {
    // One string per item holds its kind and state: "-" for a separator, ">" after the title for a
    // sub-menu, "*" for a checked item.
    for (Platform::AppKit::SMenuItemInfo const& item : items)
      script->mTitles.push_back(item.mSeparator ? "-" : item.mTitle + (item.mHasSubmenu ? ">" : "") +
                                                         (item.mChecked ? "*" : ""));
    script->mSecondEnabled = items.size() > 1 && items[1].mEnabled;
  }
  // A refused choice does not close the menu, so the next queued script gets its turn on the same
  // menu.
  if (script->mDismiss)
    Platform::AppKit::DismissMenu(window);
  else
    script->mChooseResult = Platform::AppKit::ChooseMenuItem(window, script->mPath);
}

// A menu "One", "Two" (disabled), a separator, "Sub" with "Deep", and "Four" (checked), over a view of a
// window.
class MenusTest : public ::testing::Test
{
protected:
  // The indexes used by the tests follow from the order here: One 0, Two 1, the separator 2, Sub
  // 3, Four 4.
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    gChosen.clear();
    mPool = objc_autoreleasePoolPush();
    mTarget = class_createInstance(TargetClass(), 0);
    mMenu = NSMenuNew();
    mSub = NSMenuNew();
    Add(mMenu, "One");
    ObjCSend<void, BOOL>(Add(mMenu, "Two"), "setEnabled:", NO);
    ObjCSend<void, id>(mMenu, "addItem:", NSMenuItemSeparator());
    // Add runs first, as an argument, so "Sub" is already in the menu when the sub-menu is
    // attached to it.
    ObjCSend<void, id, id>(mMenu, "setSubmenu:forItem:", mSub, Add(mMenu, "Sub"));
    ObjCSend<void, NSControlStateValue>(Add(mMenu, "Four"), "setState:", NSOnState);
    Add(mSub, "Deep");
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(100, 100, 200, 100), NSTitledWindowMask);
  }
  void TearDown() override
  {
    // The target goes after the menus whose items point to it, and the pool last, so that objects
    // autoreleased by these releases are drained too.
    objc_release(mWindow);
    objc_release(mSub);
    objc_release(mMenu);
    objc_release(mTarget);
    objc_autoreleasePoolPop(mPool);
    Platform::AppKit::ClearModalScripts();
  }
  // The returned item is held by the menu and not by the caller. Whoever needs it after its
  // removal has to retain it.
  id Add(id menu, char const* title)
  {
    id text = NSStringNew(title);
    id key = NSStringNew("");
    id item = ObjCSend<id, id, SEL, id>(menu, "addItemWithTitle:action:keyEquivalent:", text,
                                        sel_registerName("picked:"), key);
    ObjCSend<void, id>(item, "setTarget:", mTarget);
    objc_release(text);
    objc_release(key);
    return item;
  }
  // Returns after the menu has closed, so whatever the scripts do happens inside this call. A
  // script that closes the menu has to be queued before it.
  NSInteger Show()
  {
    id cell = NSPopUpButtonCellNew("", false);
    // Item 0 is selected below. Without this the cell would check the selected item, and "One"
    // would be listed as "One*".
    ObjCSend<void, BOOL>(cell, "setAltersStateOfSelectedItem:", NO);
    ObjCSend<void, id>(cell, "setMenu:", mMenu);
    ObjCSend<void, NSInteger>(cell, "selectItemAtIndex:", 0);
    ObjCSend<void, NSRect, id>(cell, "performClickWithFrame:inView:", NSMakeRect(10, 10, 10, 10),
                               ObjCSend<id>(mWindow, "contentView"));
    const NSInteger selected = ObjCSend<NSInteger>(cell, "indexOfSelectedItem");
    objc_release(cell);
    return selected;
  }

  void* mPool = nullptr;
  id mTarget = nullptr;
  id mMenu = nullptr;
  id mSub = nullptr;
  id mWindow = nullptr;
};

TEST_F(MenusTest, ItemsAnswerTheirIndexesAndState)
{
  EXPECT_EQ(ObjCSend<NSInteger>(mMenu, "numberOfItems"), 5);
  id sub = ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", 3);
  EXPECT_EQ((ObjCSend<NSInteger, id>(mMenu, "indexOfItem:", sub)), 3);
  EXPECT_EQ(ObjCSend<id>(sub, "submenu"), mSub);
  // Index 5 is one past the last item and answers null.
  EXPECT_EQ((ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", 5)), nullptr);
  // The search covers the menu's own items; "Deep" is in the sub-menu and so is not found.
  EXPECT_EQ((ObjCSend<NSInteger, id>(mMenu, "indexOfItem:", ObjCSend<id, NSInteger>(mSub, "itemAtIndex:", 0))), -1);
  ObjCSend<void, NSInteger>(mMenu, "removeItemAtIndex:", 0);
  EXPECT_EQ(ObjCSend<NSInteger>(mMenu, "numberOfItems"), 4);
  EXPECT_STREQ(NSStringUTF8(ObjCSend<id>(ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", 0), "title")), "Two");
  // Retained so that the item survives removeAllItems and can still be asked for its menu.
  id const kept = objc_retain(ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", 0));
  ObjCSend(mMenu, "removeAllItems");
  EXPECT_EQ(ObjCSend<NSInteger>(mMenu, "numberOfItems"), 0);
  EXPECT_EQ(ObjCSend<id>(kept, "menu"), nullptr) << "a removed item belongs to no menu";
  objc_release(kept);
}

TEST_F(MenusTest, AChoiceRunsTheItemsActionBeforeTheClickReturns)
{
  struct SCase
  {
    char const* mName;
    SScript mScript;
    std::vector<std::string> mChosen;
  } cases[] = {
      {"first item", SScript::Choose({0}), {"One"}},
      {"item of the sub-menu", SScript::Choose({3, 0}), {"Deep"}},
      {"dismissed", SScript::Dismiss(), {}},
  };
  // By reference, not const: Answer writes its findings into the case, and they are checked after
  // the loop.
  for (SCase& c : cases)
  {
    gChosen.clear();
    Platform::AppKit::PushModalScript(Answer, &c.mScript);
    Show();
    // Nothing runs between Show and this check, so an action put off until later would be missed.
    EXPECT_EQ(gChosen, c.mChosen) << c.mName;
    EXPECT_EQ(Platform::AppKit::GetModalScriptCount(), 0) << c.mName;
  }
  EXPECT_EQ(cases[0].mScript.mTitles, (std::vector<std::string>{"One", "Two", "-", "Sub>", "Four*"}));
  EXPECT_FALSE(cases[0].mScript.mSecondEnabled);
  EXPECT_TRUE(cases[0].mScript.mChooseResult);
}

// Five scripts share one opening. Each refused choice hands over to the next script: a disabled
// item, a separator, an item that merely opens a sub-menu, and index 9 where 4 is the last. The
// fifth closes the menu.
TEST_F(MenusTest, DisabledSeparatorAndOutOfRangeChoicesLeaveTheMenuOpen)
{
  SScript disabled = SScript::Choose({1}), separator = SScript::Choose({2}), submenu = SScript::Choose({3}),
          outside = SScript::Choose({9}), close = SScript::Dismiss();
  for (SScript* script : {&disabled, &separator, &submenu, &outside, &close})
    Platform::AppKit::PushModalScript(Answer, script);
  Show();
  EXPECT_TRUE(gChosen.empty());
  for (SScript* script : {&disabled, &separator, &submenu, &outside})
    EXPECT_FALSE(script->mChooseResult);
  EXPECT_EQ(close.mTitles.size(), 5u) << "the menu was still open for the last script";
}

// Keys and the pointer reach the menu's panel as they would from the window system.
struct SInput
{
  std::vector<std::pair<char const*, NSPoint>> mSteps;  // a key (characters) or, when null, a click at a point
};

void Drive(id window, void* context)
{
  for (auto const& step : static_cast<SInput*>(context)->mSteps)
    if (step.first != nullptr)
      Platform::AppKit::PostKeyEvent(window, NSKeyDown, step.first, 0, 0);
    else
    {
      // The move comes before the press, as with a real pointer, so the menu sees the pointer over
      // the item first.
      Platform::AppKit::PostMouseEvent(window, NSMouseMoved, step.second, 0, 0);
      Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, step.second, 1, 0);
      Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, step.second, 1, 0);
    }
}

TEST_F(MenusTest, KeysAndClicksChooseOrDismiss)
{
  // Base coordinates of the panel (bottom-left origin, four items and a separator, 4 pixels above and
  // below): item 0 spans 4..24 from the top.
  const NSPoint first{40, 4 + 4 * 20 + 9 + 4 - 14};
  SInput click{{{nullptr, first}}};
  // Down, down (over the disabled item and the separator to "Sub"), right (into the sub-menu), return.
  SInput keys{{{"\xEF\x9C\x81", {}}, {"\xEF\x9C\x81", {}}, {"\xEF\x9C\x83", {}}, {"\r", {}}}};
  // Escape adds no title, so the list below ends with "Deep".
  SInput escape{{{"\x1b", {}}}};
  Platform::AppKit::PushModalScript(Drive, &click);
  Show();
  Platform::AppKit::PushModalScript(Drive, &keys);
  Show();
  Platform::AppKit::PushModalScript(Drive, &escape);
  Show();
  EXPECT_EQ(gChosen, (std::vector<std::string>{"One", "Deep"}));
  EXPECT_EQ(Platform::AppKit::GetModalScriptCount(), 0);
}

TEST_F(MenusTest, TheReleaseOfTheOpeningClickChoosesNothing)
{
  // The panel is 4 + 80 + 9 + 4 = 97 high and the middle of item 0 is 14 below its top, which
  // gives 83 from the bottom.
  const NSPoint first{40, 4 + 4 * 20 + 9 + 4 - 14};
  struct SRelease
  {
    NSPoint mAt;
  } release{first};
  Platform::AppKit::PushModalScript(
      [](id window, void* context) {
        // A release without a press before it, right over "One": taken for a choice, it would
        // record that title. The menu stays open, so the script has to dismiss it.
        Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, static_cast<SRelease*>(context)->mAt, 1, 0);
        Platform::AppKit::DismissMenu(window);
      },
      &release);
  Show();
  EXPECT_TRUE(gChosen.empty());
}

// A menu taller than the screen (200 presets) fits the screen and scrolls: the keys keep the highlighted item
// in sight, the pointer on an arrow scrolls, the wheel brings the last item into sight and a click chooses it.
struct SLong
{
  NSRect mFrame{};
  std::vector<std::pair<NSInteger, bool>> mHighlighted;  // after each key: the item and whether it is in sight
  // Each starts as the opposite of what the test expects, so a script that never ran fails the
  // test.
  bool mFirstInSightOnTheArrow = true, mLastInSightBeforeWheel = true, mLastInSightAfterWheel = false;
};

// Answers {-1, false} when nothing is highlighted.
std::pair<NSInteger, bool> HighlightedItem(id window)
{
  std::vector<Platform::AppKit::SMenuItemInfo> items;
  Platform::AppKit::GetMenuInfo(window, items);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].mHighlighted)
      return {static_cast<NSInteger>(i), items[i].mVisible};
  return {-1, false};
}

// Looks at the last item or the first; an empty menu counts as not in sight.
bool InSight(id window, bool last)
{
  std::vector<Platform::AppKit::SMenuItemInfo> items;
  Platform::AppKit::GetMenuInfo(window, items);
  return !items.empty() && (last ? items.back() : items.front()).mVisible;
}

TEST_F(MenusTest, AMenuTallerThanTheScreenScrolls)
{
  ObjCSend(mMenu, "removeAllItems");
  for (int i = 1; i <= 200; ++i)
    Add(mMenu, ("Preset " + std::to_string(i)).c_str());
  SLong seen;
  Platform::AppKit::PushModalScript(
      [](id window, void* context) {
        SLong& seen = *static_cast<SLong*>(context);
        seen.mFrame = ObjCSend<NSRect>(window, "frame");
        // Up from nothing highlighted wraps to the last item; down wraps to the first; down again.
        for (char const* key : {"\xEF\x9C\x80", "\xEF\x9C\x81", "\xEF\x9C\x81"})
        {
          Platform::AppKit::PostKeyEvent(window, NSKeyDown, key, 0, 0);
          seen.mHighlighted.push_back(HighlightedItem(window));
        }
        // The pointer resting on the lower arrow scrolls down until it leaves.
        const NSPoint middle{40, seen.mFrame.size.height / 2};
        // A height of 8 is the middle of the lower arrow, which takes up the bottom 16.
        Platform::AppKit::PostMouseEvent(window, NSMouseMoved, NSPoint{40, 8}, 0, 0);
        // Scrolling goes on with time and not with events, so the run loop has to turn in the
        // tracking mode. Passing false keeps it running for the full 0.3 seconds instead of
        // returning after the first source handled.
        CFRunLoopRunInMode(NSEventTrackingRunLoopMode, 0.3, false);
        Platform::AppKit::PostMouseEvent(window, NSMouseMoved, middle, 0, 0);
        // The first item gone shows that the arrow scrolled. The last one not yet there shows that
        // it is the wheel that reaches the end.
        seen.mFirstInSightOnTheArrow = InSight(window, false);
        seen.mLastInSightBeforeWheel = InSight(window, true);
        for (int step = 0; step < 100; ++step)
          Platform::AppKit::PostScrollEvent(window, middle, -1, 0);
        seen.mLastInSightAfterWheel = InSight(window, true);
        // The last item sits just above the lower arrow (16 rows).
        const NSPoint last{40, 16 + 10};
        // A height of 26 is the middle of the 20 high row above the arrow. It is the last item
        // only if the wheel steps have scrolled to the very end.
        Platform::AppKit::PostMouseEvent(window, NSMouseMoved, last, 0, 0);
        Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, last, 1, 0);
        Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, last, 1, 0);
      },
      &seen);
  Show();
  const NSRect screen = NSScreenMainFrame();
  EXPECT_GE(seen.mFrame.origin.y, screen.origin.y);
  EXPECT_LE(seen.mFrame.origin.y + seen.mFrame.size.height, screen.origin.y + screen.size.height);
  EXPECT_EQ(seen.mHighlighted, (std::vector<std::pair<NSInteger, bool>>{{199, true}, {0, true}, {1, true}}));
  EXPECT_FALSE(seen.mFirstInSightOnTheArrow);
  EXPECT_FALSE(seen.mLastInSightBeforeWheel);
  EXPECT_TRUE(seen.mLastInSightAfterWheel);
  EXPECT_EQ(gChosen, (std::vector<std::string>{"Preset 200"}));
}

} // namespace
} // namespace MenusTestUnit
