/*
 * Checks the functions between the framework's types and AppKit's: coordinates, views and windows,
 * message boxes, colours and cursors. Much of it rests on the framework counting rows from the top
 * and AppKit from the bottom, so expected positions are worked out by hand. A message box test
 * pushes a modal script and then calls ShowMessageBox(), whose modal loop hands the alert's window
 * to the script; the script's answer comes back as a button index or -1. Scripts, the manual clock
 * and send counts are shared by the whole process, so a test sets up the ones it relies on.
 */
#include "Corvel/GUI/OSX/OSXFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace OSXFunctionsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::GUI::Private;
using Core::C2DPoint;
using Core::C2DRectangle;

TEST(OSXCoordinatesTest, FrameworkAndNativeAgainstAReference)
{
  // nativeY is height - 1 - y: 100 - 1 - 0 = 99, and 1 - 1 - 7 = -7. Height 0 expects -7 too and
  // not -8, so it counts as a height of 1.
  struct Row
  {
    char const* name;
    double height;
    C2DPoint point;
    double nativeY;
  } const rows[] = {
      {"top of 100", 100, C2DPoint(0, 0), 99},
      {"bottom of 100", 100, C2DPoint(5, 99), 0},
      {"height 1", 1, C2DPoint(3, 7), -7},
      {"height 0", 0, C2DPoint(3, 7), -7},
  };
  for (Row const& row : rows)
  {
    const CGPoint native = OSXPointToNative(row.point, row.height);
    EXPECT_EQ(native.x, row.point.mX) << row.name;
    EXPECT_EQ(native.y, row.nativeY) << row.name;
    const C2DPoint back = OSXPointFromNative(native, row.height);
    EXPECT_EQ(back.mX, row.point.mX) << row.name;
    EXPECT_EQ(back.mY, row.point.mY) << row.name;
  }
  // A rectangle is placed by its bottom edge, so no 1 is taken off as for a point: 100 - (0 + 10)
  // = 90.
  const CGRect rect = OSXRectToNative(C2DRectangle(0, 0, 10, 10), 100);
  EXPECT_EQ(rect.origin.x, 0);
  EXPECT_EQ(rect.origin.y, 90);
  EXPECT_EQ(rect.size.width, 10);
  EXPECT_EQ(rect.size.height, 10);
  // Sizes are rounded to the nearest whole number and not cut off: 10.5 goes up to 11, 10.2 down
  // to 10.
  const C2DRectangle framework = OSXRectFromNative(NSMakeRect(0, 90, 10.5, 10.2), 100);
  EXPECT_EQ(framework.mY, 0);
  EXPECT_EQ(framework.mWidth, 11) << "10.5 reads 11";
  EXPECT_EQ(framework.mHeight, 10);
}

// A window 200 by 100 at (50, 60) on the main screen with one view in its content view.
class OSXViewFunctionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(50, 60, 200, 100), NSTitledWindowMask);
    mContent = ObjCSend<id>(mWindow, "contentView");
    mView = NSViewNew(NSClass("NSView"), NSMakeRect(10, 20, 30, 40));
    ObjCSend<void, id>(mContent, "addSubview:", mView);
  }
  // The fixture holds its own reference to the view besides the one its superview keeps, so both
  // the view and the window are released. mContent is borrowed from the window and is not.
  void TearDown() override
  {
    objc_release(mView);
    objc_release(mWindow);
  }
  id mWindow = nullptr;
  id mContent = nullptr;
  id mView = nullptr;
};

TEST_F(OSXViewFunctionsTest, PositionsAreTopLeftInTheParent)
{
  // Native origin y 20, height 40 in a parent 100 high: framework top 100 - 1 - (39 + 20) = 40.
  EXPECT_EQ(OSXGetViewPosition(mView).mX, 10);
  EXPECT_EQ(OSXGetViewPosition(mView).mY, 40);
  OSXSetViewPosition(mView, C2DPoint(10, 0));
  // Top row 0 with a height of 40 in a parent of 100 gives 100 - 40 = 60.
  EXPECT_EQ(ObjCSend<CGRect>(mView, "frame").origin.y, 60);
  EXPECT_EQ(OSXGetViewPosition(mView).mY, 0);
  // The vector is in framework terms, so a positive y moves the view down: from (10, 0) to (13,
  // 4).
  OSXMoveViewBy(mView, Core::C2DVector(3, 4));
  EXPECT_EQ(OSXGetViewPosition(mView).mX, 13);
  EXPECT_EQ(OSXGetViewPosition(mView).mY, 4);
  // A window's content view stays where it is.
  OSXSetViewPosition(mContent, C2DPoint(5, 5));
  EXPECT_EQ(ObjCSend<CGRect>(mContent, "frame").origin.x, 0);
  EXPECT_EQ(OSXGetViewPosition(mContent).mX, 0);
  // For the framework a content view is the top of the view tree, so it has no parent view.
  EXPECT_EQ(OSXGetParentView(mContent), nullptr);
  EXPECT_EQ(OSXGetParentView(mView), mContent);
}

// Handles carry no type that tells a window from a view, so either may be passed to these
// functions. The wrong kind must come out as null, zero or false and leave the native object as it
// was: the window is still 200 wide.
TEST_F(OSXViewFunctionsTest, AWindowHandleMakesViewFunctionsDoNothing)
{
  EXPECT_EQ(OSXAsView(mWindow), nullptr);
  OSXSetViewVisible(mWindow, false);
  OSXSetViewSize(mWindow, Core::C2DSize(1, 1));
  EXPECT_EQ(OSXGetViewSize(mWindow).GetWidth(), 0);
  EXPECT_EQ(ObjCSend<CGRect>(mWindow, "frame").size.width, 200);
  EXPECT_EQ(OSXAsWindow(mView), nullptr);
  EXPECT_FALSE(OSXIsWindowVisible(mView));
}

// A content view fills its window, so a new size for it has to resize the window. As AppKit places
// a window by its bottom edge, growing from 100 to 150 has to lower origin.y from 60 to 10 to keep
// the top at 160.
TEST_F(OSXViewFunctionsTest, ContentViewSizeResizesTheWindowKeepingItsTop)
{
  const CGRect before = ObjCSend<CGRect>(mWindow, "frame");
  OSXSetViewSize(mContent, Core::C2DSize(300, 150));
  const CGRect after = ObjCSend<CGRect>(mWindow, "frame");
  EXPECT_EQ(after.size.width, 300);
  EXPECT_EQ(after.size.height, 150);
  EXPECT_EQ(after.origin.y + after.size.height, before.origin.y + before.size.height);
  EXPECT_EQ(OSXGetWindowClientSize(mWindow).GetHeight(), 150);
}

TEST_F(OSXViewFunctionsTest, HitTestAndScreenPositions)
{
  // The view's framework rectangle is (10, 40, 30, 40) in the content view.
  EXPECT_EQ(OSXHitTest(mContent, C2DPoint(15, 45)), mView);
  // x 5 is left of the view, which starts at 10, so the content view itself is hit.
  EXPECT_EQ(OSXHitTest(mContent, C2DPoint(5, 45)), mContent);
  // The point is relative to the view passed in, so (0, 0) is that view's own top left corner.
  EXPECT_EQ(OSXHitTest(mView, C2DPoint(0, 0)), mView);
  ObjCSend<void, BOOL>(mView, "setHidden:", YES);
  EXPECT_FALSE(OSXIsViewVisible(mView));
  // The point that hit the view before now falls through to the content view, as a hidden view
  // takes no hits.
  EXPECT_EQ(OSXHitTest(mContent, C2DPoint(15, 45)), mContent);
  ObjCSend<void, BOOL>(mView, "setHidden:", NO);
  // Checked as a round trip, so the test does not depend on the size of the screen.
  const C2DPoint screen = OSXGetViewScreenPosition(mView);
  EXPECT_EQ(OSXScreenToView(mView, screen).mX, 0);
  EXPECT_EQ(OSXScreenToView(mView, screen).mY, 0);
}

TEST_F(OSXViewFunctionsTest, FocusAndKeyWindow)
{
  EXPECT_FALSE(OSXHasFocus(mView));
  OSXSetFocus(mView);
  EXPECT_TRUE(OSXHasFocus(mView));
  EXPECT_TRUE(OSXIsKeyWindow(mWindow));
  OSXShowWindowOnTop(mWindow);
  EXPECT_EQ(ObjCSend<NSInteger>(mWindow, "level"), CGWindowLevelForKey(kCGScreenSaverWindowLevelKey));
  // A null title is accepted and reads back as empty text.
  OSXSetWindowTitle(mWindow, nullptr);
  EXPECT_STREQ(OSXGetWindowTitle(mWindow).GetText(), "");
  OSXSetWindowTitle(mWindow, "Tolvane");
  EXPECT_STREQ(OSXGetWindowTitle(mWindow).GetText(), "Tolvane");
  OSXSetWindowAlpha(mWindow, 0.5f);
  // Any alpha below 1 lets the background through, so the window may no longer claim to be opaque.
  EXPECT_FALSE(OSXIsWindowOpaque(mWindow));
}

// buttonsShown starts at -1, so a script that never ran is told apart from an alert without
// buttons.
struct SMessageBoxRun
{
  int buttonsShown = -1;
  std::string title;
};

// Runs inside the modal loop of ShowMessageBox(). The alert is read before the click, because the
// click ends it. A failed ASSERT_TRUE leaves just this function, and then no button is pressed.
void ReadAlertAndPressThird(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  ASSERT_TRUE(Platform::AppKit::GetAlertInfo(window, info));
  static_cast<SMessageBoxRun*>(context)->buttonsShown = static_cast<int>(info.mButtons.size());
  static_cast<SMessageBoxRun*>(context)->title = info.mMessageText;
  Platform::AppKit::ClickAlertButton(window, 2);
}

// The description asks for 6 buttons but the alert shows 4. The third button has index 2, which is
// also what the box answers.
TEST(OSXMessageBoxTest, SixButtonsShowFourAndAnswersMapToIndices)
{
  Platform::AppKit::SetHeadless(true);
  GUI::SMessageBoxDescription box;
  box.mTitle = "Title";
  box.mText = "Text";
  char const* buttons[4] = {"A", "B", "C", "D"};
  std::copy(buttons, buttons + 4, box.mButtons);
  box.mButtonCount = 6;
  SMessageBoxRun run;
  Platform::AppKit::PushModalScript(ReadAlertAndPressThird, &run);
  EXPECT_EQ(GUI::ShowMessageBox(box), 2);
  EXPECT_EQ(run.buttonsShown, 4);
  EXPECT_EQ(run.title, "Title");
}

struct SAnswerRow
{
  NSModalResponse answer;
  int buttons;
  int expected;
};

// Ends the alert with a raw answer instead of a click, so that answers no button could give can be
// tried as well.
void AnswerWith(id window, void* context)
{
  NSAppEndSheet(window, static_cast<SAnswerRow*>(context)->answer);
}

// The index is the answer less 1000, as long as it is below the button count: 1003 with 4 buttons
// gives 3, while 1004 and 999 fall outside and give -1. The answer 0 gives 0 for a box without
// buttons and -1 for a box with two.
TEST(OSXMessageBoxTest, AnswersOutsideTheButtonsGiveMinusOne)
{
  Platform::AppKit::SetHeadless(true);
  SAnswerRow rows[] = {{1000, 2, 0}, {1001, 2, 1}, {1002, 4, 2}, {1003, 4, 3},
                       {1004, 4, -1}, {999, 2, -1}, {0, 0, 0}, {0, 2, -1}};
  for (SAnswerRow& row : rows)
  {
    GUI::SMessageBoxDescription box;
    box.mButtonCount = row.buttons;
    Platform::AppKit::PushModalScript(AnswerWith, &row);
    EXPECT_EQ(GUI::ShowMessageBox(box), row.expected) << "answer " << row.answer;
  }
}

struct STimeoutRun
{
  int step = 0;
  bool stillUpBeforeTimeout = false;
};

// The first call stops at 4.9 seconds, short of the time-out of 5, and queues itself again so that
// the loop can go round once. The second call notes whether the alert is still up and goes on to
// 5.1, after which the timer is due.
void AdvanceClock(id window, void* context)
{
  STimeoutRun* run = static_cast<STimeoutRun*>(context);
  if (run->step++ == 0)
  {
    Platform::CoreFoundation::AdvanceManualClock(4.9);
    Platform::AppKit::PushModalScript(AdvanceClock, context);
  }
  else
  {
    run->stillUpBeforeTimeout = ObjCSend<BOOL>(window, "isVisible") != NO;
    Platform::CoreFoundation::AdvanceManualClock(0.2);
  }
}

TEST(OSXMessageBoxTest, TimeOutEndsTheAlertOnceWithMinusOne)
{
  Platform::AppKit::SetHeadless(true);
  // Switched on before the box is shown, so its timer is set by the manual clock: started at 500,
  // it is due at 505.
  Platform::CoreFoundation::SetManualClock(true, 500.0);
  GUI::SMessageBoxDescription box;
  box.mButtonCount = 2;
  box.mTimeout = 5;
  STimeoutRun run;
  Platform::AppKit::PushModalScript(AdvanceClock, &run);
  EXPECT_EQ(GUI::ShowMessageBox(box), -1);
  EXPECT_TRUE(run.stillUpBeforeTimeout);
  EXPECT_EQ(run.step, 2);
  EXPECT_EQ(Platform::AppKit::GetModalScriptCount(), 0);
  // The timer is gone with the alert: nothing more fires.
  Platform::CoreFoundation::AdvanceManualClock(10.0);
  EXPECT_EQ(Platform::CoreFoundation::RunLoopRunOnePass(NSModalPanelRunLoopMode), 0);
  // The clock is a setting of the whole process, so it goes back to real time for later tests.
  Platform::CoreFoundation::SetManualClock(false);
}

// With no script, no time-out and no user in headless mode nothing could ever end the loop, so the
// box gives up with -1. Scripts are cleared first, as a leftover one would answer the alert.
TEST(OSXMessageBoxTest, ModalLoopWithNothingToDoFailsInsteadOfHanging)
{
  Platform::AppKit::SetHeadless(true);
  Platform::AppKit::ClearModalScripts();
  GUI::SMessageBoxDescription box;
  box.mButtonCount = 1;
  EXPECT_EQ(GUI::ShowMessageBox(box), -1);
}

TEST(OSXColorsTest, SystemAndCalibratedColors)
{
  // 0 is the answer for 7 and -1 as well as for black, so the value alone does not tell them
  // apart.
  EXPECT_EQ(GUI::GetSystemColor(7), 0u);
  EXPECT_EQ(GUI::GetSystemColor(-1), 0u);
  EXPECT_EQ(GUI::GetSystemColor(0), 0u) << "text is black";
  EXPECT_EQ(GUI::GetSystemColor(1), 0xFFFFFFu);
  id half = NSColorCalibrated(0.5, 0, 1, 1);
  // Red sits in the lowest byte and blue in the highest. Half red is 127.5, cut to 0x7F, and full
  // blue is 0xFF, which makes 0xFF007F.
  EXPECT_EQ(OSXColorToRGB(half), 0xFF007Fu);
  objc_release(half);
  id pattern = NSColorPattern();
  // A pattern colour has no red, green and blue parts to read, so it gives 0.
  EXPECT_EQ(OSXColorToRGB(pattern), 0u);
  objc_release(pattern);
  // The colour comes with a reference that the caller releases. Its parts read back in reverse
  // order, as red is the lowest byte.
  void* made = OSXColorFromRGB(0x12, 0x34, 0x56);
  EXPECT_EQ(OSXColorToRGB(made), 0x563412u);
  objc_release(static_cast<id>(made));
}

TEST(OSXCursorsTest, SystemCursorsAndSettingTheCurrentOne)
{
  // The ids have gaps: 3 and 99 both fall back to the arrow, so a caller gets a cursor for them
  // too.
  struct Row
  {
    int id;
    char const* name;
  } const rows[] = {{0, "arrow"}, {1, "pointingHand"}, {3, "arrow"}, {6, "resizeLeftRight"}, {12, "IBeam"},
                    {13, "openHand"}, {99, "arrow"}};
  for (Row const& row : rows)
  {
    void* cursor = GUI::GetSystemCursor(row.id);
    EXPECT_STREQ(NSCursorName(static_cast<id>(cursor)), row.name) << row.id;
    // GetSystemCursor() hands over a reference on each call, which the caller gives back.
    objc_release(static_cast<id>(cursor));
  }
  void* hand = GUI::GetSystemCursor(1);
  // Reset after the cursor is fetched, so that just the two SetCurrentCursor() calls are counted.
  Platform::AppKit::ResetSendCounts();
  GUI::SetCurrentCursor(hand);
  EXPECT_EQ(GUI::GetCurrentCursor(), hand);
  GUI::SetCurrentCursor(hand);
  EXPECT_EQ(Platform::AppKit::GetSendCount("set"), 1) << "the current cursor is not set again";
  GUI::SetCurrentCursor(NSColorNamed("textColor"));
  EXPECT_EQ(GUI::GetCurrentCursor(), hand) << "a colour is no cursor";
  EXPECT_EQ(GUI::LoadCursorFile("/tmp/a.cur"), nullptr);
  objc_release(static_cast<id>(hand));
}

} // namespace
} // namespace OSXFunctionsTestUnit
