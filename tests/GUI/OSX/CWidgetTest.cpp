/*
 * Feeds synthetic Cocoa events to widgets and checks what reaches their mouse, keyboard and events
 * targets. Events are posted to a window or sent straight to a view, and recording targets list
 * the resulting calls for comparison. Other tests follow a view from accepted or refused creation
 * to its removal, including handlers that delete their own widget, and the drawing test reads
 * pixels back from a bitmap. Widgets refer to their targets through raw pointers, so a target has
 * to live as long as events can arrive. Tests that count messages clear the shared counts just
 * before the step they measure.
 */
#include "Corvel/GUI/OSX/CWidget.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/COSXEvents.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "NativeWidgetTestSupport.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CWidgetTestUnit {
namespace {

namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
namespace Containers = Corvel::Containers;
namespace Graphics = Corvel::Graphics;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CRecordingKeyboardTarget;
using NativeWidgetTestSupport::CRecordingMouseTarget;
using NativeWidgetTestSupport::CRefusingEventsTarget;
using NativeWidgetTestSupport::CTestGraphics;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::CTestWindow;
using NativeWidgetTestSupport::SCounter;
using NativeWidgetTestSupport::SHostWindow;
using Corvel::GUI::Private::kKeyAlt;
using Corvel::GUI::Private::kKeyShift;

// Calls per selector name, shared by all recorder views. A test clears it before the step it
// measures; reading a selector that never arrived inserts and gives 0.
std::map<std::string, int> gRecorded;

void RecordMessage(id, SEL selector, id)
{
  ++gRecorded[sel_getName(selector)];
}

// A plain view class that records the input messages it receives.
Class RecorderClass()
{
  // The selectors overridden here don't call the superclass, so a message stops at the recorder
  // and shows up in gRecorded.
  return GUI::Private::OSXGetOrCreateClass("NativeTestRecorder", "NSView", true, [](Class cls) {
    for (char const* selector : {"mouseDown:", "mouseUp:", "flagsChanged:", "keyDown:"})
      GUI::Private::OSXAddMethodWithObject(cls, selector, RecordMessage);
  });
}

// Runs the loop in the default mode until a pass reports nothing more done, so that work put off
// to a later pass has happened before a test looks at it.
void RunPasses()
{
  while (Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode) > 0)
  {
  }
}

// A widget at (10, 10), 50 x 40, in a headless window, with recording targets.
class CWidgetTranslationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mWidget.mMouse = &mMouse;
    mWidget.mKeyboard = &mKeyboard;
    mWidget.SetPosition(Core::C2DPoint(10, 10));
    mWidget.SetSize(Core::C2DSize(50, 40));
    ASSERT_TRUE(mWidget.CreateNativeInView(mHost.mContent));
  }

  // Posts a full press and release at (30, 30), inside the widget. Both events carry the same
  // click count, as the parts of one physical click do: a double click is Click with 1 and then
  // Click with 2.
  void Click(NSEventType down, NSEventType up, int clickCount)
  {
    Platform::AppKit::PostMouseEvent(mHost.mWindow, down, mHost.Base(30, 30), clickCount, 0);
    Platform::AppKit::PostMouseEvent(mHost.mWindow, up, mHost.Base(30, 30), clickCount, 0);
  }

  SHostWindow mHost;
  CRecordingMouseTarget mMouse;
  CRecordingKeyboardTarget mKeyboard;
  // Declared last and so destroyed first: the widget goes while its targets and the host window
  // still exist.
  CTestWidget mWidget;
};

TEST_F(CWidgetTranslationTest, DoubleAndTripleClicks)
{
  Click(NSLeftMouseDown, NSLeftMouseUp, 1);
  // The second press arrives as a double click instead of a button down, and its release gives no
  // further click. That leaves one down, two ups, one click and one double click.
  Click(NSLeftMouseDown, NSLeftMouseUp, 2);
  EXPECT_EQ(mMouse.Count("LeftButtonDown"), 1);
  EXPECT_EQ(mMouse.Count("LeftButtonUp"), 2);
  EXPECT_EQ(mMouse.Count("LeftClick"), 1);
  EXPECT_EQ(mMouse.Count("LeftDoubleClick"), 1);
  // With a count of 3 the left button starts over as a single click: down, up and click each grow
  // by one, and the double click count stays at 1.
  Click(NSLeftMouseDown, NSLeftMouseUp, 3);
  EXPECT_EQ(mMouse.Count("LeftButtonDown"), 2);
  EXPECT_EQ(mMouse.Count("LeftButtonUp"), 3);
  EXPECT_EQ(mMouse.Count("LeftClick"), 2);
  EXPECT_EQ(mMouse.Count("LeftDoubleClick"), 1);
  ASSERT_FALSE(mMouse.mPositions.empty());
  // The press at (30, 30) in the window, less the widget's origin (10, 10), gives (20, 20).
  EXPECT_EQ(mMouse.mPositions.front().mX, 20) << "in the widget's coordinates";
  EXPECT_EQ(mMouse.mPositions.front().mY, 20);

  // The right button: a double click needs exactly two clicks.
  Click(NSRightMouseDown, NSRightMouseUp, 1);
  Click(NSRightMouseDown, NSRightMouseUp, 2);
  // A count of 4 adds no down, no click and no double click, unlike a left click with count 3,
  // which is treated as a new single click.
  Click(NSRightMouseDown, NSRightMouseUp, 4);
  EXPECT_EQ(mMouse.Count("RightButtonDown"), 1);
  EXPECT_EQ(mMouse.Count("RightClick"), 1);
  EXPECT_EQ(mMouse.Count("RightDoubleClick"), 1);
}

TEST_F(CWidgetTranslationTest, AnUpWhoseDownWentElsewhereIsOnlyAnUp)
{
  id up = Platform::AppKit::NewInputEvent(mHost.mWindow, NSLeftMouseUp, mHost.Base(30, 30), 1, nullptr, 0);
  // Sent straight to the view, so the widget never saw a press. The list must hold the up alone: a
  // click needs a down on the same widget first.
  ObjCSend<void, id>(static_cast<id>(mWidget.GetNativeHandle()), "mouseUp:", up);
  objc_release(up);
  EXPECT_EQ(mMouse.mCalls, std::vector<std::string>{"LeftButtonUp"});
}

TEST_F(CWidgetTranslationTest, ModifierChangesBecomeKeysOptionFirst)
{
  const BOOL made = ObjCSend<BOOL, id>(mHost.mWindow, "makeFirstResponder:", static_cast<id>(mWidget.GetNativeHandle()));
  ASSERT_NE(made, NO);
  EXPECT_EQ(mKeyboard.mFocusGained, 1);
  EXPECT_TRUE(mWidget.HasFocus());
  // One event carries both modifier bits, yet the target gets two key downs, Option before Shift
  // whatever the order in the mask.
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSFlagsChanged, "", 0, NSAlternateKeyMask | NSShiftKeyMask);
  ASSERT_EQ(mKeyboard.mKeys.size(), 2u);
  EXPECT_TRUE(mKeyboard.mKeys[0].mDown);
  EXPECT_EQ(mKeyboard.mKeys[0].mCode, kKeyAlt);
  EXPECT_EQ(mKeyboard.mKeys[1].mCode, kKeyShift);
  // A modifier key has no character, which is reported as -1.
  EXPECT_EQ(mKeyboard.mKeys[1].mCharacter, -1);
  // Only the Option bit differs from the state before, so exactly one key up follows and the still
  // held Shift gives no new call.
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSFlagsChanged, "", 0, NSShiftKeyMask);
  ASSERT_EQ(mKeyboard.mKeys.size(), 3u);
  EXPECT_FALSE(mKeyboard.mKeys[2].mDown) << "Option released";
  EXPECT_EQ(mKeyboard.mKeys[2].mCode, kKeyAlt);
}

TEST(CWidgetKeysTest, ControlAloneGivesNoKeyAndReachesTheSuperclass)
{
  SHostWindow host;
  id recorder = NSViewNew(RecorderClass(), NSMakeRect(0, 0, 200, 100));
  ObjCSend<void, id>(host.mContent, "addSubview:", recorder);
  CRecordingKeyboardTarget keyboard;
  CTestWidget widget;
  widget.mKeyboard = &keyboard;
  widget.SetSize(Core::C2DSize(50, 40));
  // The recorder is the widget's superview and so its next responder: what the widget's superclass
  // passes on ends up there.
  ASSERT_TRUE(widget.CreateNativeInView(recorder));
  ObjCSend<BOOL, id>(host.mWindow, "makeFirstResponder:", static_cast<id>(widget.GetNativeHandle()));
  gRecorded.clear();
  Platform::AppKit::PostKeyEvent(host.mWindow, NSFlagsChanged, "", 0, NSControlKeyMask);
  // An empty mask releases Control. Press and release are each handed on, which makes the two
  // recorded messages.
  Platform::AppKit::PostKeyEvent(host.mWindow, NSFlagsChanged, "", 0, 0);
  EXPECT_TRUE(keyboard.mKeys.empty());
  EXPECT_EQ(gRecorded["flagsChanged:"], 2) << "handed to the superclass, which passes it up";
  objc_release(recorder);
}

TEST_F(CWidgetTranslationTest, CharactersAndWheel)
{
  ObjCSend<BOOL, id>(mHost.mWindow, "makeFirstResponder:", static_cast<id>(mWidget.GetNativeHandle()));
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyDown, "\xC3\xA9", 0, 0);  // U+00E9
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyDown, "", 0, 0);          // a dead key
  ASSERT_EQ(mKeyboard.mKeys.size(), 2u);
  // The character is a signed 8-bit value: U+00E9 is 233, and 233 - 256 = -23. Callers can't take
  // a negative value to mean that there is no character, as only -1 says so.
  EXPECT_EQ(mKeyboard.mKeys[0].mCharacter, -23);
  EXPECT_EQ(mKeyboard.mKeys[0].mCode, 0);
  // A dead key comes with an empty string, so it has neither a character (-1) nor a known code
  // (15).
  EXPECT_EQ(mKeyboard.mKeys[1].mCharacter, -1);
  EXPECT_EQ(mKeyboard.mKeys[1].mCode, 15);

  for (CGFloat delta : {0.7, 1.0, -2.5})
    Platform::AppKit::PostScrollEvent(mHost.mWindow, mHost.Base(30, 30), delta, 0);
  // Fractions are cut towards zero, not rounded: 0.7 becomes 0 and -2.5 becomes -2. The small step
  // still reaches the target, with a delta of 0.
  EXPECT_EQ(mMouse.mWheelDeltas, (std::vector<int>{0, 1, -2}));
}

TEST(COSXEventsTest, KeyCodes)
{
  // Each row is an event and the code expected for it. A single ordinary character gives 0; events
  // that name no known key, such as two characters, Control alone or a mouse event, give 15. The
  // arrow and function keys are private-use characters in UTF-8: EF 9C 80 is U+F700. The byte 7F
  // appears twice, because the function key flag alone tells forward delete (13) from backspace
  // (14).
  struct Row
  {
    char const* name;
    NSEventType type;
    char const* characters;
    NSEventModifierFlags flags;
    int code;
  } const rows[] = {
      {"letter", NSKeyDown, "a", 0, 0},
      {"Return", NSKeyDown, "\r", 0, 1},
      {"Space", NSKeyUp, " ", 0, 2},
      {"Tab", NSKeyDown, "\t", 0, 3},
      {"Escape", NSKeyDown, "\x1b", 0, 4},
      {"Up", NSKeyDown, "\xEF\x9C\x80", 0, 7},
      {"Right", NSKeyDown, "\xEF\x9C\x83", 0, 10},
      {"Page Down", NSKeyDown, "\xEF\x9C\xAD", 0, 12},
      {"Menu", NSKeyDown, "\xEF\x9C\xB5", 0, 6},
      {"forward delete", NSKeyDown, "\x7f", NSFunctionKeyMask, 13},
      {"backspace", NSKeyDown, "\x7f", 0, 14},
      {"F1 (0xF704)", NSKeyDown, "\xEF\x9C\x84", 0, 0},
      {"0xF736", NSKeyDown, "\xEF\x9C\xB6", 0, 15},
      {"0xF747", NSKeyDown, "\xEF\x9D\x87", 0, 15},
      {"two characters", NSKeyDown, "ab", 0, 15},
      {"Shift change", NSFlagsChanged, "", NSShiftKeyMask, 5},
      {"Option and Shift", NSFlagsChanged, "", NSShiftKeyMask | NSAlternateKeyMask, 6},
      {"Control change", NSFlagsChanged, "", NSControlKeyMask, 15},
      {"mouse", NSLeftMouseDown, "a", 0, 15},
  };
  for (Row const& row : rows)
  {
    id event = Platform::AppKit::NewInputEvent(nullptr, row.type, NSPoint{0, 0}, 0, row.characters, row.flags);
    EXPECT_EQ(GUI::Private::OSXGetKeyCode(event), row.code) << row.name;
    objc_release(event);
  }
  // No event at all gives the same answer as an event without a known key.
  EXPECT_EQ(GUI::Private::OSXGetKeyCode(nullptr), 15);
  id event = Platform::AppKit::NewInputEvent(nullptr, NSKeyDown, NSPoint{0, 0}, 0, "a", NSControlKeyMask);
  // With only Control held, index 2 is down; index 0 is another modifier, and 3 must answer false
  // as well.
  EXPECT_TRUE(GUI::Private::OSXIsModifierKeyDown(event, 2));
  EXPECT_FALSE(GUI::Private::OSXIsModifierKeyDown(event, 0));
  EXPECT_FALSE(GUI::Private::OSXIsModifierKeyDown(event, 3));
  objc_release(event);
}

TEST(CWidgetBaseTest, RedrawsOfOneCycleEndInOneDisplay)
{
  SHostWindow host;
  CTestWidget widget;
  widget.SetSize(Core::C2DSize(50, 40));
  ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
  // Lets the display work caused by the creation run out, so that the counts reset next hold only
  // what the redraws cause.
  RunPasses();
  Platform::AppKit::ResetSendCounts();
  for (int i = 0; i < 10; ++i)
    widget.Redraw();
  RunPasses();
  EXPECT_EQ(Platform::AppKit::GetSendCount("displayIfNeeded"), 0) << "notification is off by default";
  EXPECT_FALSE(widget.SetRedrawNotification(true));
  for (int i = 0; i < 10; ++i)
    widget.Redraw();
  // A partial redraw joins the ten full ones: eleven requests in one cycle still end in a single
  // displayIfNeeded.
  widget.RedrawRect(Core::C2DRectangle(0, 0, 5, 5));
  EXPECT_TRUE(widget.IsRedrawPending());
  RunPasses();
  EXPECT_EQ(Platform::AppKit::GetSendCount("displayIfNeeded"), 1);
  // The pending mark is cleared by the pass, so a later redraw can schedule a display again.
  EXPECT_FALSE(widget.IsRedrawPending());
}

TEST(CWidgetBaseTest, GrowingANonFlippedViewKeepsFrameworkSubviewsAtTheTop)
{
  SHostWindow host;
  CTestWidget parent, child, fixed;
  parent.SetSize(Core::C2DSize(200, 100));
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  child.SetPosition(Core::C2DPoint(0, 10));
  child.SetSize(Core::C2DSize(20, 20));
  fixed.SetPosition(Core::C2DPoint(30, 10));
  fixed.SetSize(Core::C2DSize(20, 20));
  ASSERT_TRUE(child.Create(static_cast<GUI::IWidget*>(&parent)));
  ASSERT_TRUE(fixed.Create(static_cast<GUI::IWidget*>(&parent)));
  // Marks this one child as exempt from the shift that its parent applies when it grows.
  ObjCSend<void, char>(static_cast<id>(fixed.GetNativeHandle()), "qvaExtSetShouldNotMoveWhileResize:", 1);
  // This view is never passed to CWidgetAdapter::GetOrCreate, so it has no widget and the parent
  // has no reason to move it.
  id foreign = NSViewNew(NSClass("NSView"), NSMakeRect(60, 70, 20, 20));
  ObjCSend<void, id>(static_cast<id>(parent.GetNativeHandle()), "addSubview:", foreign);
  objc_release(foreign);
  auto y = [](void* view) { return ObjCSend<CGRect>(static_cast<id>(view), "frame").origin.y; };
  // Frames here are measured from the bottom edge. The child lies 10 below the top of a parent 100
  // high and is 20 high itself, so its y is 100 - 10 - 20 = 70.
  const CGFloat childY = y(child.GetNativeHandle()), fixedY = y(fixed.GetNativeHandle()), foreignY = y(foreign);

  CEventCounter sizeEvents(parent.GetSizeChangedEvent());
  parent.SetSize(Core::C2DSize(200, 120));
  // Growing from 100 to 120 moves the child from 70 to 90, and 120 - 90 - 20 leaves the 10 below
  // the top that GetPosition reports.
  EXPECT_EQ(y(child.GetNativeHandle()), childY + 20);
  EXPECT_EQ(y(fixed.GetNativeHandle()), fixedY) << "should not move";
  EXPECT_EQ(y(foreign), foreignY) << "a foreign view without widget stays";
  EXPECT_EQ(child.GetPosition().mY, 10) << "still 10 below the top";
  EXPECT_EQ(sizeEvents.Get(), 1);
}

TEST(CWidgetBaseTest, OpacityAndGraphicsDecideTransparency)
{
  SHostWindow host;
  CTestGraphics graphics;
  CTestWidget widget;
  widget.SetSize(Core::C2DSize(50, 40));
  ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
  EXPECT_TRUE(widget.IsTransparent()) << "no graphics: the base class is not opaque";
  widget.mGraphics = &graphics;
  // With graphics that report themselves opaque at full opacity the widget is opaque, and the
  // view's isOpaque has to agree.
  EXPECT_FALSE(widget.IsTransparent());
  EXPECT_NE(ObjCSend<BOOL>(static_cast<id>(widget.GetNativeHandle()), "isOpaque"), NO);
  widget.SetOpacity(0.5f);
  EXPECT_TRUE(widget.IsTransparent()) << "whatever the drawer says";
  EXPECT_EQ(ObjCSend<CGFloat>(static_cast<id>(widget.GetNativeHandle()), "alphaValue"), 0.5);
  widget.SetOpacity(1.0f);
  // Back at full opacity, the drawer alone decides again.
  graphics.mTransparent = true;
  EXPECT_TRUE(widget.IsTransparent());
}

TEST(CWidgetBaseTest, AClickOnATransparentPixelReachesTheViewBehind)
{
  SHostWindow host;
  CRecordingMouseTarget behindMouse, frontMouse;
  CTestGraphics frontGraphics;
  frontGraphics.mTransparent = true;
  // The front widget draws with transparency and denies the hit, so the click is expected to fall
  // through to the widget behind.
  frontGraphics.mHit = false;
  CTestWidget behind, front;
  behind.mMouse = &behindMouse;
  front.mMouse = &frontMouse;
  front.mGraphics = &frontGraphics;
  for (CTestWidget* widget : {&behind, &front})
  {
    widget->SetSize(Core::C2DSize(100, 80));
    // Both widgets cover the same area; the one created second lies above the first and is asked
    // first.
    ASSERT_TRUE(widget->CreateNativeInView(host.mContent));
  }
  Platform::AppKit::PostMouseEvent(host.mWindow, NSLeftMouseDown, host.Base(20, 20), 1, 0);
  EXPECT_EQ(behindMouse.Count("LeftButtonDown"), 1);
  EXPECT_EQ(frontMouse.Count("LeftButtonDown"), 0);
  frontGraphics.mHit = true;
  Platform::AppKit::PostMouseEvent(host.mWindow, NSLeftMouseDown, host.Base(20, 20), 1, 0);
  EXPECT_EQ(frontMouse.Count("LeftButtonDown"), 1);
  // The graphics still accept the hit, so this shows that an insensitive widget is passed over
  // whatever its graphics answer.
  front.SetMouseSensitive(false);
  Platform::AppKit::PostMouseEvent(host.mWindow, NSLeftMouseDown, host.Base(20, 20), 1, 0);
  EXPECT_EQ(behindMouse.Count("LeftButtonDown"), 2) << "not mouse sensitive";
}

TEST(CWidgetBaseTest, AFailedCreationLeavesNoView)
{
  SHostWindow host;
  // The number of live views is the measure for leaks: each failed creation must bring it back to
  // this value.
  const long views = Platform::AppKit::GetLiveViewCount();
  {
    CTestWidget widget;
    EXPECT_FALSE(widget.CreateNativeInView(host.mWindow)) << "a window is no view";
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_EQ(Platform::AppKit::GetLiveViewCount(), views);

    // This target answers no to the creation notification, which comes when the native view
    // already exists. The view then has to be taken out of the content view and freed again.
    CRefusingEventsTarget refusing(widget);
    widget.mEvents = &refusing;
    CEventCounter destroyed(widget.GetDestroyedEvent());
    EXPECT_FALSE(widget.CreateNativeInView(host.mContent));
    EXPECT_FALSE(widget.IsCreated());
    EXPECT_TRUE(NSViewSubviews(host.mContent).empty());
    EXPECT_EQ(Platform::AppKit::GetLiveViewCount(), views);
    // With the refusing target gone the same widget can be created, so the failure left no state
    // behind that blocks a second try.
    widget.mEvents = nullptr;
    EXPECT_TRUE(widget.CreateNativeInView(host.mContent)) << "a widget can be created again";
  }
  EXPECT_EQ(Platform::AppKit::GetLiveViewCount(), views);
}

TEST(CWidgetBaseTest, AViewDeallocatedBySuperviewFiresDestroyOnce)
{
  Platform::AppKit::SetHeadless(true);
  id parent = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 100, 100));
  CTestWidget widget;
  ASSERT_TRUE(widget.CreateNativeInView(parent));
  CEventCounter destroyed(widget.GetDestroyedEvent());
  // Drops the only owner of the parent, whose deallocation takes the widget's view with it. The
  // widget learns of this from its view, without a call to Destroy.
  objc_release(parent);
  EXPECT_EQ(destroyed.Get(), 1);
  EXPECT_FALSE(widget.IsCreated());
  // The widget is already without a view, so Destroy must do nothing and must not fire the event a
  // second time.
  widget.Destroy();
  EXPECT_EQ(destroyed.Get(), 1);
}

TEST(CWidgetBaseTest, DestroyUnlinksAndInputOfAGoneWidgetIsDropped)
{
  SHostWindow host;
  id recorder = NSViewNew(RecorderClass(), NSMakeRect(0, 0, 200, 100));
  ObjCSend<void, id>(host.mContent, "addSubview:", recorder);
  id view = nullptr;
  {
    CRecordingMouseTarget mouse;
    CTestWidget widget;
    widget.mMouse = &mouse;
    ASSERT_TRUE(widget.CreateNativeInView(recorder));
    // The extra reference keeps the view alive after Destroy and after the widget itself is gone,
    // which is the state tested below.
    view = objc_retain(static_cast<id>(widget.GetNativeHandle()));
    CEventCounter destroyed(widget.GetDestroyedEvent());
    widget.Destroy();
    EXPECT_EQ(destroyed.Get(), 1) << "the view outlived its removal";
    EXPECT_FALSE(widget.IsCreated());
  }
  // Puts the orphaned view back under the recorder, so that a message passed up to the superclass
  // would be recorded and not go unnoticed.
  ObjCSend<void, id>(recorder, "addSubview:", view);
  gRecorded.clear();
  id down = Platform::AppKit::NewInputEvent(host.mWindow, NSLeftMouseDown, host.Base(5, 5), 1, nullptr, 0);
  ObjCSend<void, id>(view, "mouseDown:", down);
  objc_release(down);
  EXPECT_EQ(gRecorded["mouseDown:"], 0) << "dropped, not passed to the superclass";
  objc_release(view);
  objc_release(recorder);
}

TEST(CWidgetBaseTest, TrackingGivesEnterMoveAndLeave)
{
  SHostWindow host;
  CRecordingMouseTarget mouse;
  CTestWidget widget;
  widget.mMouse = &mouse;
  widget.SetPosition(Core::C2DPoint(10, 10));
  widget.SetSize(Core::C2DSize(50, 40));
  ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
  CEventCounter hover(widget.GetMouseOverChangedEvent());
  // The first move inside the widget gives both MouseEnter and MouseMove; the second gives only a
  // move.
  Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(20, 20), 0, 0);
  Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(25, 20), 0, 0);
  EXPECT_TRUE(widget.IsMouseOver());
  // The widget covers x from 10 to 60 and y from 10 to 50, so (150, 80) is outside and gives
  // MouseLeave without a move.
  Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(150, 80), 0, 0);
  EXPECT_FALSE(widget.IsMouseOver());
  EXPECT_EQ(mouse.mCalls, (std::vector<std::string>{"MouseEnter", "MouseMove", "MouseMove", "MouseLeave"}));
  // One change on entering and one on leaving; the move inside changes nothing.
  EXPECT_EQ(hover.Get(), 2);
}


// Targets that record their calls and delete their widget in the one named.
struct SDeleter
{
  void Call(char const* name)
  {
    // Recorded before the deletion, so the list ends with the deleting call unless the dispatch
    // wrongly goes on.
    mCalls.push_back(name);
    if (mOn == name)
    {
      delete mWidget;
      // The null pointer tells the test that the deletion took place, and it turns the final
      // delete there into a no-op.
      mWidget = nullptr;
    }
  }
  std::string mOn;
  CTestWidget* mWidget = nullptr;
  std::vector<std::string> mCalls;
};

// The targets hold only a reference to the deleter, and neither belongs to the widget. They
// survive its deletion and can still record a call that comes too late.
class CDeletingMouseTarget : public GUI::CMouseTarget
{
public:
  explicit CDeletingMouseTarget(SDeleter& deleter) : mDeleter(deleter) {}
  void OnLeftButtonDown(GUI::IMouseEvent const&) override { mDeleter.Call("LeftButtonDown"); }
  void OnLeftButtonUp(GUI::IMouseEvent const&) override { mDeleter.Call("LeftButtonUp"); }
  void OnLeftClick(GUI::IMouseEvent const&) override { mDeleter.Call("LeftClick"); }
  void OnRightButtonDown(GUI::IMouseEvent const&) override { mDeleter.Call("RightButtonDown"); }
  void OnRightButtonUp(GUI::IMouseEvent const&) override { mDeleter.Call("RightButtonUp"); }
  void OnRightClick(GUI::IMouseEvent const&) override { mDeleter.Call("RightClick"); }
  void OnMouseEnter(GUI::IMouseEvent const&) override { mDeleter.Call("MouseEnter"); }
  void OnMouseMove(GUI::IMouseEvent const&) override { mDeleter.Call("MouseMove"); }
  void OnMouseLeave(GUI::IMouseEvent const&) override { mDeleter.Call("MouseLeave"); }

private:
  SDeleter& mDeleter;
};

class CDeletingKeyboardTarget : public GUI::CKeyboardTarget
{
public:
  explicit CDeletingKeyboardTarget(SDeleter& deleter) : mDeleter(deleter) {}
  // Option gets its own name so that a case can delete on it and leave the Shift in the same event
  // to show up as a further call.
  void OnKeyDown(GUI::IKeyEvent const& e) override { mDeleter.Call(e.GetKeyCode() == kKeyAlt ? "AltDown" : "KeyDown"); }
  void OnKeyUp(GUI::IKeyEvent const&) override { mDeleter.Call("KeyUp"); }
  bool WantsKey(GUI::IKeyEvent const&) override
  {
    mDeleter.Call("WantsKey");
    // Still answers yes when the widget was just deleted, so a dispatch that relied on the answer
    // alone would go on to OnKeyDown and be caught by the list.
    return true;
  }

private:
  SDeleter& mDeleter;
};

// A handler may delete its own widget (a key or click that closes the widget's window): the dispatch
// touches nothing of the widget afterwards, and the widget gets no further call for the event.
TEST(CWidgetBaseTest, AWidgetDeletedByItsOwnHandlerIsNotUsedAfterwards)
{
  // Names the call that deletes the widget and the complete list of calls expected, that one being
  // the last. For LeftButtonUp the LeftClick that would otherwise follow must be missing.
  struct SCase
  {
    char const* mOn;
    std::vector<std::string> mCalls;
  };
  SCase const cases[] = {
      {"LeftButtonUp", {"LeftButtonDown", "LeftButtonUp"}},
      {"RightButtonUp", {"RightButtonDown", "RightButtonUp"}},
      {"WantsKey", {"WantsKey"}},
      {"KeyDown", {"WantsKey", "KeyDown"}},
      {"KeyUp", {"WantsKey", "KeyDown", "WantsKey", "KeyUp"}},
      {"AltDown", {"WantsKey", "AltDown"}},
      {"MouseEnter", {"MouseEnter"}},
      {"MouseLeave", {"MouseEnter", "MouseMove", "MouseMove", "MouseLeave"}},
  };
  for (SCase const& c : cases)
  {
    SHostWindow host;
    SDeleter deleter;
    deleter.mOn = c.mOn;
    CDeletingMouseTarget mouse(deleter);
    CDeletingKeyboardTarget keyboard(deleter);
    // On the heap, because the handler deletes it in the middle of the dispatch.
    CTestWidget* widget = new CTestWidget;
    deleter.mWidget = widget;
    widget->mMouse = &mouse;
    widget->mKeyboard = &keyboard;
    widget->SetPosition(Core::C2DPoint(10, 10));
    widget->SetSize(Core::C2DSize(50, 40));
    ASSERT_TRUE(widget->CreateNativeInView(host.mContent));
    // Key events go to the window's first responder, so the keyboard cases need the focus here.
    ObjCSend<BOOL, id>(host.mWindow, "makeFirstResponder:", static_cast<id>(widget->GetNativeHandle()));
    std::string const on = c.mOn;
    if (on == "LeftButtonUp" || on == "RightButtonUp")
    {
      bool const left = on == "LeftButtonUp";
      Platform::AppKit::PostMouseEvent(host.mWindow, left ? NSLeftMouseDown : NSRightMouseDown, host.Base(30, 30), 1, 0);
      Platform::AppKit::PostMouseEvent(host.mWindow, left ? NSLeftMouseUp : NSRightMouseUp, host.Base(30, 30), 1, 0);
    }
    else if (on == "WantsKey" || on == "KeyDown" || on == "KeyUp")
    {
      Platform::AppKit::PostKeyEvent(host.mWindow, NSKeyDown, "a", 0, 0);
      // The widget is asked WantsKey for the down and again for the up, hence two entries of it in
      // the KeyUp case.
      if (on == "KeyUp")
        Platform::AppKit::PostKeyEvent(host.mWindow, NSKeyUp, "a", 0, 0);
    }
    else if (on == "AltDown")
      Platform::AppKit::PostKeyEvent(host.mWindow, NSFlagsChanged, "", 0, NSAlternateKeyMask | NSShiftKeyMask);
    else
    {
      // For MouseEnter this one event would give an enter and then a move; the deletion in the
      // enter has to hold back the move.
      Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(20, 20), 0, 0);
      if (on == "MouseLeave")
      {
        Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(25, 20), 0, 0);
        Platform::AppKit::PostMouseEvent(host.mWindow, NSMouseMoved, host.Base(150, 80), 0, 0);
      }
    }
    // Null proves that the named handler was reached; without this check a case whose event got
    // lost would be harder to tell apart.
    EXPECT_EQ(deleter.mWidget, nullptr) << c.mOn;
    EXPECT_EQ(deleter.mCalls, c.mCalls) << c.mOn;
    // Frees the widget only if no handler did, while its targets still exist.
    delete deleter.mWidget;
  }
}

// Sees the widget's notifications in front of the default target.
class CRecordingEventsTarget : public GUI::CWidgetEventsTarget
{
public:
  CRecordingEventsTarget(GUI::IWidgetEventsTarget& target, bool accept)
      : CWidgetEventsTarget(target), mAccept(accept)
  {
  }
  void OnBoundsChanged(GUI::ISizeEvent const& e) override
  {
    mCalls.push_back("Bounds " + std::to_string(e.GetSize().GetWidth()));
    CWidgetEventsTarget::OnBoundsChanged(e);
  }
  void OnStateChanged(GUI::IEnableEvent const& e) override
  {
    mCalls.push_back(e.IsEnabled() ? "Enabled" : "Disabled");
    CWidgetEventsTarget::OnStateChanged(e);
  }
  bool OnCreate(GUI::IWindowCreateEvent const& e) override
  {
    mCalls.push_back("Create " + std::to_string(e.GetRect().mWidth));
    // The wrapped target is called first, so it sees the creation even when mAccept is false; the
    // view is accepted only if both agree.
    return CWidgetEventsTarget::OnCreate(e) && mAccept;
  }
  void OnDestroy(GUI::IEvent const& e) override
  {
    mCalls.push_back("Destroy");
    CWidgetEventsTarget::OnDestroy(e);
  }
  bool mAccept;
  std::vector<std::string> mCalls;
};

TEST(CWidgetEventsTargetTest, ForwardsEveryNotificationAndTheCreationAnswer)
{
  SHostWindow host;
  CTestWidget widget;
  CRefusingEventsTarget refusing(widget);
  // A plain forwarder with nothing overridden: the refusal it returns can only come from the
  // target it wraps.
  GUI::CWidgetEventsTarget forwarding(refusing);
  GUI::Private::COSXOpenEvent open(Core::C2DRectangle(0, 0, 5, 5));
  EXPECT_FALSE(forwarding.OnCreate(open)) << "answers what the wrapped target answers";

  // The qualified call skips any override in CTestWidget and takes the base class's own target, so
  // the recorder sits in front of the default handling and doesn't replace it.
  CRecordingEventsTarget events(*widget.GUI::CWidget::GetEventsTarget(), true);
  widget.mEvents = &events;
  // There is no view yet, so this size gives no Bounds entry of its own; it appears as the width
  // in Create 50 and in the Bounds 50 after it.
  widget.SetSize(Core::C2DSize(50, 40));
  ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
  widget.SetSize(Core::C2DSize(60, 40));
  widget.Enable(false);
  widget.Destroy();
  // The stored enabled state is applied to the new view before the creation notification.
  EXPECT_EQ(events.mCalls, (std::vector<std::string>{"Enabled", "Create 50", "Bounds 50", "Bounds 60", "Disabled",
                                                     "Destroy"}));
}

} // namespace
} // namespace CWidgetTestUnit

namespace CWidgetTestUnit {
namespace {

// The window's display pass as 0xAARRGGBB pixels, top row first.
std::vector<uint32_t> Display(id window, int width, int height)
{
  // The bitmap context draws straight into this vector, four bytes to a pixel and width * 4 to a
  // row, so the vector must not be resized while the context exists.
  std::vector<uint32_t> pixels(static_cast<std::size_t>(width * height), 0);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                               kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  // The context keeps its own reference to the colour space.
  CGColorSpaceRelease(space);
  Platform::AppKit::DisplayWindow(window, context);
  CGContextRelease(context);
  return pixels;
}

TEST(CWidgetDrawingTest, GraphicsDrawWithATopLeftOriginDirectlyAndBuffered)
{
  using NativeWidgetTestSupport::CHalvesDrawer;
  // Both drawing modes must give the same pixels, so a flipped or shifted image in one of them is
  // caught.
  for (int mode : {1, 2})
  {
    SHostWindow host;
    CHalvesDrawer drawer;
    CTestWidget widget;
    widget.mGraphics = &drawer;
    widget.SetPosition(Core::C2DPoint(10, 10));
    widget.SetSize(Core::C2DSize(50, 40));
    widget.SetDrawingMode(mode);
    ASSERT_TRUE(widget.CreateNativeInView(host.mContent));
    EXPECT_EQ(drawer.GetSize(), Core::C2DSize(50, 40)) << "the graphics took the size before creation";
    const std::vector<uint32_t> pixels = Display(host.mWindow, 200, 100);
    // Rows are 200 pixels wide, so (12, 29) is entry 29 * 200 + 12 = 5812. The mask drops the
    // alpha byte and compares colour only.
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 200 + x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(12, 12), 0xFF0000u) << "mode " << mode;
    // The widget covers y from 10 to 50, so its halves meet at 30. Rows 29 and 31 lie on either
    // side, and swapped colours would mean an origin at the bottom.
    EXPECT_EQ(at(12, 29), 0xFF0000u) << "top half red, mode " << mode;
    EXPECT_EQ(at(12, 31), 0x0000FFu) << "bottom half blue, mode " << mode;
    EXPECT_EQ(at(58, 48), 0x0000FFu) << "mode " << mode;
    EXPECT_EQ(at(5, 5), 0xECECECu) << "window background, mode " << mode;
    // Row 52 is just past the lower edge at 50, so drawing that spills out of the widget would
    // show here.
    EXPECT_EQ(at(12, 52), 0xECECECu) << "below the widget, mode " << mode;
    EXPECT_GT(drawer.mDraws, 0);
  }
}

} // namespace
} // namespace CWidgetTestUnit
