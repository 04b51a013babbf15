/*
 * Runs CWindow against a headless AppKit and checks the style its flags choose, its position,
 * closing, ownership, modal loops and content widget. A test makes a window through a small
 * subclass, drives it with framework calls, Objective-C messages or posted key events, and
 * compares what the framework object answers with what the native window holds. Modal loops are
 * driven by scripts, which are pushed before the loop starts so that something inside it can end
 * it. Owner windows report the keys they get through two globals, which the fixture resets before
 * each test.
 */
#include "Corvel/GUI/OSX/CWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "NativeWidgetTestSupport.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace CWindowTestUnit {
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

// Passes mFlags on when CreateNative() runs, not in the constructor, so each instance picks its
// own native style at creation.
class CFlagsWindow : public GUI::CWindow
{
public:
  explicit CFlagsWindow(int flags) : mFlags(flags) {}
  bool CreateNative(void* parentWindow) override { return CreateWithFlags(parentWindow, mFlags); }
  int mFlags;
};

// An owner window of a plain run-time class that records the keys reaching it and can send key ups back.
std::map<std::string, int> gOwnerKeys;
// Gets every key up of an owner window back; null switches that off. The pointer is not retained,
// so a test clears it before the window behind it goes away.
id gSendKeyUpsBackTo = nullptr;

// Serves both key methods, so the selector it was called with tells them apart and is the key in
// gOwnerKeys. The count goes up before the event is sent back: a window that forwarded it once
// more would come in here again and push the count past 1.
void OwnerKey(id, SEL selector, id event)
{
  ++gOwnerKeys[sel_getName(selector)];
  if (gSendKeyUpsBackTo != nullptr && std::string(sel_getName(selector)) == "keyUp:")
    ObjCSend<void, id>(gSendKeyUpsBackTo, "sendEvent:", event);
}

// The caller owns the window returned and releases it after the windows created on it are gone.
// Every call asks for the class by the same name, so both tests that need an owner share one
// class.
id NewOwnerWindow()
{
  Class cls = GUI::Private::OSXGetOrCreateClass("NativeTestOwner", "NSWindow", true, [](Class c) {
    GUI::Private::OSXAddMethodWithObject(c, "keyDown:", OwnerKey);
    GUI::Private::OSXAddMethodWithObject(c, "keyUp:", OwnerKey);
  });
  return NSWindowNew(cls, NSMakeRect(0, 0, 300, 200), NSTitledWindowMask);
}

bool ButtonHidden(id window, NSWindowButton which)
{
  // BOOL is compared with NO and not with YES, as any value other than zero counts as true.
  return ObjCSend<BOOL>(ObjCSend<id, NSWindowButton>(window, "standardWindowButton:", which), "isHidden") != NO;
}

bool ButtonEnabled(id window, NSWindowButton which)
{
  return ObjCSend<BOOL>(ObjCSend<id, NSWindowButton>(window, "standardWindowButton:", which), "isEnabled") != NO;
}

// A pair can be compared and printed by gtest, so a failed check shows both coordinates.
std::pair<int, int> XY(Core::C2DPoint const& point)
{
  return {point.mX, point.mY};
}

class CWindowTest : public ::testing::Test
{
protected:
  // Headless mode has to be on before a test makes its first window. The globals outlive a test,
  // so a count left in gOwnerKeys would falsify the next one.
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    gOwnerKeys.clear();
    gSendKeyUpsBackTo = nullptr;
  }
  // Drops scripts that a failed test left queued; they would otherwise run in a later test's modal
  // loop.
  void TearDown() override { Platform::AppKit::ClearModalScripts(); }
};

TEST_F(CWindowTest, FlagsChooseClassStyleAndButtons)
{
  // 64 alone gives a panel with the utility style, on which none of the three title bar buttons
  // shows.
  CFlagsWindow panel(64);
  panel.SetSize(Core::C2DSize(200, 100));
  ASSERT_TRUE(panel.Create(static_cast<void*>(nullptr)));
  id native = static_cast<id>(panel.GetNativeHandle());
  EXPECT_TRUE(class_isSubclassOf(object_getClass(native), NSClass("NSPanel")));
  EXPECT_EQ(ObjCSend<NSWindowStyleMask>(native, "styleMask"), NSUtilityWindowMask);
  for (NSWindowButton which : {NSWindowZoomButton, NSWindowMiniaturizeButton, NSWindowCloseButton})
    EXPECT_TRUE(ButtonHidden(native, which)) << which;

  // 1 + 32 gives a titled, closable window that is no panel. Its zoom button stays visible but is
  // disabled, so hidden and disabled are checked apart.
  CFlagsWindow titled(1 + 32);
  ASSERT_TRUE(titled.Create(static_cast<void*>(nullptr)));
  native = static_cast<id>(titled.GetNativeHandle());
  EXPECT_FALSE(class_isSubclassOf(object_getClass(native), NSClass("NSPanel")));
  EXPECT_EQ(ObjCSend<NSWindowStyleMask>(native, "styleMask"), NSTitledWindowMask | NSClosableWindowMask);
  EXPECT_FALSE(ButtonEnabled(native, NSWindowZoomButton));
  EXPECT_FALSE(ButtonHidden(native, NSWindowZoomButton));
  EXPECT_TRUE(ButtonEnabled(native, NSWindowCloseButton));

  // With 4 in place of 1 the zoom button is enabled.
  CFlagsWindow resizable(4 + 32);
  ASSERT_TRUE(resizable.Create(static_cast<void*>(nullptr)));
  EXPECT_TRUE(ButtonEnabled(static_cast<id>(resizable.GetNativeHandle()), NSWindowZoomButton));
}

// The state is set while there is no native window to take it, so the object has to keep it and
// hand it over in Create(). The checks then read it from both sides.
TEST_F(CWindowTest, CreationAppliesTheStoredStateAndLinksTheWindow)
{
  CTestWindow window;
  window.SetPosition(Core::C2DPoint(40, 30));
  window.SetSize(Core::C2DSize(200, 100));
  window.SetTitle("Settings");
  window.SetOpacity(0.75f);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  id native = static_cast<id>(window.GetNativeHandle());
  EXPECT_EQ(GUI::CWindowRoot::FromNativeWindow(native), static_cast<GUI::IWindow*>(&window));
  EXPECT_STREQ(window.GetTitle(), "Settings");
  EXPECT_EQ(XY(window.GetPosition()), XY(Core::C2DPoint(40, 30)));
  // The window's top edge is at the point: 30 rows below the screen's top.
  const CGRect frame = ObjCSend<CGRect>(native, "frame");
  // AppKit puts a window's origin at its bottom left corner with y growing upwards, hence origin
  // plus height for the top edge.
  EXPECT_EQ(frame.origin.y + frame.size.height, NSScreenMainFrame().size.height - 30);
  EXPECT_EQ(window.GetSize(), Core::C2DSize(200, 100));
  // 0.75 has an exact binary form, so the float set and the CGFloat read compare equal without a
  // tolerance.
  EXPECT_EQ(ObjCSend<CGFloat>(native, "alphaValue"), 0.75);
  EXPECT_NE(ObjCSend<BOOL>(native, "isVisible"), NO);
  EXPECT_NE(ObjCSend<BOOL>(native, "canBecomeKeyWindow"), NO);
  // Declared after the window, so it is destroyed first and takes its listener off while the
  // window's event still exists.
  CEventCounter destroyed(window.GetDestroyedEvent());
  window.Destroy();
  EXPECT_FALSE(window.IsCreated());
  EXPECT_EQ(destroyed.Get(), 1);
}

// A position read back is the one set, on a window of any height, however often it is saved and restored
// (a window made at the stored position, its position stored again as it closes) or set again.
TEST_F(CWindowTest, APositionSetReadsBackAsSetThroughSavesAndRestores)
{
  // Heights 1 and 0 are the edge cases of turning a top row into a bottom origin, where an error
  // of one row would show.
  for (int height : {100, 1, 0})
  {
    SCOPED_TRACE(height);
    Core::C2DPoint stored(40, 30);
    // An error of one row per save and restore would add up to five rows here, so a drift cannot
    // pass for rounding.
    for (int cycle = 0; cycle < 5; ++cycle)
    {
      CTestWindow window;
      window.SetPosition(stored);
      window.SetSize(Core::C2DSize(200, height));
      ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
      // Read before Destroy(), as a closing window would store it; the next cycle starts from this
      // value.
      stored = window.GetPosition();
      window.Destroy();
    }
    EXPECT_EQ(XY(stored), XY(Core::C2DPoint(40, 30)));
    CTestWindow window;
    window.SetSize(Core::C2DSize(200, height));
    ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
    // (300, 0) lies on the screen's top row. (5, 400) comes last and is the position the resize
    // check below expects, so a point added after it changes that check too.
    for (Core::C2DPoint const& point : {Core::C2DPoint(7, 11), Core::C2DPoint(300, 0), Core::C2DPoint(5, 400)})
    {
      window.SetPosition(point);
      EXPECT_EQ(XY(window.GetPosition()), XY(point));
    }
    // Resized, the window keeps its top row.
    window.SetSize(Core::C2DSize(200, height + 50));
    EXPECT_EQ(XY(window.GetPosition()), XY(Core::C2DPoint(5, 400)));
    window.Destroy();
  }
}

// Carries the answer out of the modal script, whose callback captures nothing and gets this as its
// context. It starts as YES, the opposite of the answer expected, so a script that never ran fails
// the test.
struct SCloseScript
{
  BOOL mAnswer = YES;
};

TEST_F(CWindowTest, HideOnCloseKeepsTheWindowHiddenAndEndsItsModalLoop)
{
  CTestWindow window;
  window.SetSize(Core::C2DSize(200, 100));
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  window.SetHideOnClose(true);
  SCloseScript script;
  Platform::AppKit::PushModalScript(
      [](id native, void* context) {
        static_cast<SCloseScript*>(context)->mAnswer = ObjCSend<BOOL, id>(native, "windowShouldClose:", nullptr);
      },
      &script);
  // Reset right before RunModal(), so that just the sends of this modal run are counted.
  Platform::AppKit::ResetSendCounts();
  window.RunModal();
  EXPECT_EQ(script.mAnswer, NO);
  // No script left means that the one pushed was taken up by the loop.
  EXPECT_EQ(Platform::AppKit::GetModalScriptCount(), 0);
  EXPECT_EQ(Platform::AppKit::GetSendCount("stopModal"), 1) << "the modal loop was ended";
  EXPECT_TRUE(window.IsCreated());
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(ObjCSend<BOOL>(static_cast<id>(window.GetNativeHandle()), "isVisible"), NO);

  // The window is hidden but still created, so the same one can now close for good. performClose:
  // acts like a click on the close button, and with the flag off the close is accepted.
  window.SetHideOnClose(false);
  CEventCounter closed(window.GetClosedEvent());
  ObjCSend<void, id>(static_cast<id>(window.GetNativeHandle()), "performClose:", nullptr);
  EXPECT_FALSE(window.IsCreated()) << "an accepted close unlinks the window";
  EXPECT_EQ(closed.Get(), 1);
}

// The third window has no owner and shows that destruction follows ownership and does not spread
// to every open window.
TEST_F(CWindowTest, ClosingTheOwnerDestroysTheWindowsObservingIt)
{
  CTestWindow owner, owned, other;
  ASSERT_TRUE(owner.Create(static_cast<void*>(nullptr)));
  ASSERT_TRUE(owned.Create(owner.GetNativeHandle()));
  ASSERT_TRUE(other.Create(static_cast<void*>(nullptr)));
  EXPECT_EQ(owned.GetParentWindow(), owner.GetNativeHandle());
  // For an owned window both getters answer the owner; its own native window comes from
  // GetNativeHandle().
  EXPECT_EQ(owned.GetNativeWindow(), owner.GetNativeHandle()) << "the owner window";
  CEventCounter destroyed(owned.GetDestroyedEvent());
  owner.Destroy();
  EXPECT_FALSE(owned.IsCreated());
  EXPECT_EQ(destroyed.Get(), 1);
  EXPECT_TRUE(other.IsCreated());
}

TEST_F(CWindowTest, EscapeClosesOrGoesToTheOwnerFirst)
{
  id owner = NewOwnerWindow();
  {
    // The inner block ends the window's life before its owner is released.
    CTestWindow window;
    ASSERT_TRUE(window.Create(owner));
    Platform::AppKit::PostKeyEvent(static_cast<id>(window.GetNativeHandle()), NSKeyDown, "\x1b", 53, 0);
    EXPECT_TRUE(window.IsCreated());
    EXPECT_EQ(gOwnerKeys["keyDown:"], 1) << "without close-on-Escape the owner gets the key";

    window.SetCloseOnEscape(true);
    Platform::AppKit::PostKeyEvent(static_cast<id>(window.GetNativeHandle()), NSKeyDown, "\x1b", 53, 0);
    EXPECT_FALSE(window.IsCreated());
    // Still 1: the Escape that closed the window did not go on to the owner.
    EXPECT_EQ(gOwnerKeys["keyDown:"], 1);
  }
  objc_release(owner);
}

// The window forwards the key up to its owner, OwnerKey() counts it and sends it back with
// sendEvent:, and there the window has to drop it. Without that the two would pass the same event
// to each other without end.
TEST_F(CWindowTest, AKeyUpComingBackFromTheOwnerIsNotForwardedAgain)
{
  id owner = NewOwnerWindow();
  {
    CTestWindow window;
    ASSERT_TRUE(window.Create(owner));
    gSendKeyUpsBackTo = static_cast<id>(window.GetNativeHandle());
    Platform::AppKit::PostKeyEvent(gSendKeyUpsBackTo, NSKeyUp, "a", 0, 0);
    EXPECT_EQ(gOwnerKeys["keyUp:"], 1);
    // With this cleared the second key up stops at the owner, and its count of 2 shows that the
    // block on forwarding lasted just for the first event.
    gSendKeyUpsBackTo = nullptr;
    Platform::AppKit::PostKeyEvent(static_cast<id>(window.GetNativeHandle()), NSKeyUp, "a", 0, 0);
    EXPECT_EQ(gOwnerKeys["keyUp:"], 2) << "forwarding works again afterwards";
  }
  objc_release(owner);
}

TEST_F(CWindowTest, AsyncModalStopsOnce)
{
  CTestWindow window, never;
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  ASSERT_TRUE(never.Create(static_cast<void*>(nullptr)));
  Platform::AppKit::ResetSendCounts();
  // Neither window is modal yet, so neither call may send stopModal; it stops whatever loop is
  // running, which could belong to another window.
  window.EndModal();
  never.SetModalAsync(false);
  EXPECT_EQ(Platform::AppKit::GetSendCount("stopModal"), 0);
  window.SetModalAsync(true);
  window.SetModalAsync(false);
  // SetModalAsync(false) has already ended the modal state, so this adds no second stopModal.
  window.EndModalAsync();
  EXPECT_EQ(Platform::AppKit::GetSendCount("stopModal"), 1);
  // The queued modal loop runs on the main thread's next pass; a script ends it.
  Platform::AppKit::PushModalScript([](id, void*) { NSAppStopModalWithCode(NSModalResponseStop); }, nullptr);
  // SetModalAsync(true) only queued the loop, and ending it early did not take it off the queue.
  // This pass starts it, and the script pushed above is what lets the pass return.
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(Platform::AppKit::GetSendCount("runModalForWindow:"), 1);
}

TEST_F(CWindowTest, ContentWidgetOwnershipAndSize)
{
  // Declared outside the block, so the counter and its command outlive the widget whose deletion
  // they report.
  SCounter deleted;
  Core::TCommand<SCounter> onDeleted(&deleted, &SCounter::Count);
  {
    CTestWindow window;
    window.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
    // Passed with 1 below, the widget belongs to the window, so the test never deletes it.
    CTestWidget* content = new CTestWidget;
    content->GetDeletedEvent().AddListener(&onDeleted);
    window.SetContentWidget(content, 1);
    // Old and new content are the same pointer here; deleting the old one first would leave the
    // window with a dead widget.
    window.SetContentWidget(content, 1);
    EXPECT_EQ(deleted.mCount, 0) << "the same owned widget again is kept";

    // Lives on the stack, so the window must not delete it as it does the owned content.
    CTestWidget plain;
    content->SetSize(Core::C2DSize(120, 80));
    plain.SetSize(Core::C2DSize(150, 90));
    // Replaces and deletes the first widget: content must not be used from here on.
    ASSERT_TRUE(plain.CreateInWindow(&window));
    EXPECT_EQ(window.GetClientSize(), Core::C2DSize(150, 90)) << "the window takes its content's size";
    EXPECT_EQ(window.GetContentWidget(), static_cast<GUI::IWidget*>(&plain));
    EXPECT_EQ(deleted.mCount, 1) << "the owned content is deleted when replaced";
    plain.SetSize(Core::C2DSize(160, 95));
    EXPECT_EQ(window.GetClientSize(), Core::C2DSize(160, 95)) << "and follows it";
    window.Destroy();
  }
}

} // namespace
} // namespace CWindowTestUnit
