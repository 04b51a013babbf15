/*
 * Exercises the AppKit layer without a display: hit testing, coordinate conversion, mouse
 * dispatch, modal loops and selectors performed on another thread. The fixture registers a view
 * class whose mouse methods append to a global log, and builds a fresh window with two overlapping
 * views for each test. Tests post events and then compare the log with the view expected to
 * receive them. Classes registered with the Objective-C runtime outlast a test, so they are looked
 * up before being created.
 */
#include "Platform/AppKit/AppKit.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> gLog;

// Has the shape of an Objective-C method, receiver and selector first, to match the type string
// "v@:@". The receiver is logged as its address modulo 1000, which Tag must compute the same way.
void LogMouse(id self, SEL selector, id event)
{
  gLog.push_back(std::string(sel_getName(selector)) + " " + std::to_string(reinterpret_cast<uintptr_t>(self) % 1000) +
                 " " + std::to_string(ObjCSend<NSInteger>(event, "clickCount")));
}

// A window 200 by 100 whose content view holds a back and a front view of a logging class.
class AppKitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    gLog.clear();
    // SetUp runs for each test, but a class name can be registered only once per process, so later
    // tests reuse the class.
    mClass = objc_getClass("AppKitTestLoggingView");
    if (mClass == nullptr)
    {
      mClass = objc_allocateClassPair(NSClass("NSView"), "AppKitTestLoggingView", 0);
      class_addMethod(mClass, sel_registerName("mouseDown:"), ObjCImp(LogMouse), "v@:@");
      class_addMethod(mClass, sel_registerName("mouseUp:"), ObjCImp(LogMouse), "v@:@");
      objc_registerClassPair(mClass);
    }
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 200, 100), NSTitledWindowMask);
    mContent = ObjCSend<id>(mWindow, "contentView");
    // The back view covers x 0 to 100 and the front view 50 to 150, so they overlap from 50 to 100
    // and leave 150 to 200 to the content view.
    mBack = NSViewNew(mClass, NSMakeRect(0, 0, 100, 100));
    mFront = NSViewNew(mClass, NSMakeRect(50, 0, 100, 100));
    ObjCSend<void, id>(mContent, "addSubview:", mBack);
    ObjCSend<void, id>(mContent, "addSubview:", mFront);
  }
  void TearDown() override
  {
    // Adding a subview takes a reference of its own, so the references from NSViewNew are still
    // the fixture's to release.
    objc_release(mBack);
    objc_release(mFront);
    objc_release(mWindow);
  }
  std::string Tag(id view) { return std::to_string(reinterpret_cast<uintptr_t>(view) % 1000); }

  Class mClass = nullptr;
  id mWindow = nullptr;
  id mContent = nullptr;
  id mBack = nullptr;
  id mFront = nullptr;
};

TEST_F(AppKitTest, HitTestFindsTheFrontmostVisibleView)
{
  // x = 75 lies in both views and the later one wins, 25 only in the back view, 175 in neither,
  // and 250 outside the content view.
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{75, 50})), mFront);
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{25, 50})), mBack);
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{175, 50})), mContent);
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{250, 50})), nullptr);
  // Adding a view that is already a subview reorders it; with no sibling named, it goes above all
  // others.
  ObjCSend<void, id, NSWindowOrderingMode, id>(mContent, "addSubview:positioned:relativeTo:", mBack, NSWindowAbove,
                                               nullptr);
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{75, 50})), mBack);
  ObjCSend<void, BOOL>(mBack, "setHidden:", YES);
  EXPECT_EQ((ObjCSend<id, NSPoint>(mContent, "hitTest:", NSPoint{75, 50})), mFront);
  EXPECT_EQ(ObjCSend<id>(mFront, "window"), mWindow);
  ObjCSend(mFront, "removeFromSuperview");
  EXPECT_EQ(ObjCSend<id>(mFront, "window"), nullptr);
  EXPECT_EQ(objc_retainCount(mFront), 1) << "the superview gave its reference back";
}

TEST_F(AppKitTest, FlippedViewsConvertFromTheTop)
{
  Class flipped = objc_getClass("AppKitTestFlipped");
  if (flipped == nullptr)
  {
    flipped = objc_allocateClassPair(NSClass("NSView"), "AppKitTestFlipped", 0);
    class_addMethod(flipped, sel_registerName("isFlipped"), ObjCImp(+[](id, SEL) -> BOOL { return YES; }), "c@:");
    objc_registerClassPair(flipped);
  }
  id view = NSViewNew(flipped, NSMakeRect(10, 20, 30, 40));
  ObjCSend<void, id>(mContent, "addSubview:", view);
  // Window base (10, 60) is the view's top-left corner.
  const NSPoint local = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:fromView:", NSPoint{10, 60}, nullptr);
  // The view's top edge is at 20 + 40 = 60, so base (10, 60) becomes (10 - 10, 60 - 60) = (0, 0).
  EXPECT_EQ(local.x, 0);
  EXPECT_EQ(local.y, 0);
  const NSPoint back = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:toView:", NSPoint{5, 35}, nullptr);
  // Going back, x is 10 + 5 = 15 and y runs down from the top: 60 - 35 = 25. Without flipping it
  // would be 20 + 35 = 55.
  EXPECT_EQ(back.x, 15);
  EXPECT_EQ(back.y, 25);
  objc_release(view);
}

TEST_F(AppKitTest, MouseEventsGoToTheViewHitAndTheUpFollowsTheDown)
{
  Platform::AppKit::PostMouseEvent(mWindow, NSLeftMouseDown, NSPoint{75, 50}, 2, 0);
  // The release at x = 10 lies over the back view only, but it belongs to the view that took the
  // press.
  Platform::AppKit::PostMouseEvent(mWindow, NSLeftMouseUp, NSPoint{10, 50}, 2, 0);
  Platform::AppKit::PostKeyEvent(mWindow, NSKeyDown, "a", 0, 0);  // nobody handles it
  ASSERT_EQ(gLog.size(), 2u);
  EXPECT_EQ(gLog[0], "mouseDown: " + Tag(mFront) + " 2");
  EXPECT_EQ(gLog[1], "mouseUp: " + Tag(mFront) + " 2");
}

TEST_F(AppKitTest, AnUpOfAnotherButtonThanThePressedOneGoesNowhere)
{
  // A right press whose release a menu took, then a left release: the view pressed hears only its press.
  Platform::AppKit::PostMouseEvent(mWindow, NSRightMouseDown, NSPoint{75, 50}, 1, 0);
  Platform::AppKit::PostMouseEvent(mWindow, NSLeftMouseUp, NSPoint{75, 50}, 1, 0);
  // The logging class has no right-button method, so the press leaves no entry either, and a
  // single entry would mean a misdirected release.
  EXPECT_TRUE(gLog.empty());
}

void StopWith7(id, void*)
{
  NSAppStopModalWithCode(7);
}

TEST_F(AppKitTest, ModalLoopsRunScriptsAndFailWithoutThem)
{
  Platform::AppKit::PushModalScript(StopWith7, nullptr);
  // The first loop uses up the one script and returns its code; the second finds none and ends
  // with the abort response.
  EXPECT_EQ(NSAppRunModalForWindow(mWindow), 7);
  EXPECT_EQ(NSAppModalWindow(), nullptr);
  EXPECT_EQ(NSAppRunModalForWindow(mWindow), NSModalResponseAbort);
}

int gPerformed = 0;
void Perform(id, SEL, id)
{
  ++gPerformed;
}

TEST_F(AppKitTest, PerformOnAnotherThreadRunsThere)
{
  Class cls = objc_getClass("AppKitTestPerformer");
  if (cls == nullptr)
  {
    cls = objc_allocateClassPair(objc_getClass("NSObject"), "AppKitTestPerformer", 0);
    class_addMethod(cls, sel_registerName("perform:"), ObjCImp(Perform), "v@:@");
    objc_registerClassPair(cls);
  }
  id target = class_createInstance(cls, 0);
  id mainThread = NSThreadCurrent();
  gPerformed = 0;
  // waitUntilDone has to be NO: this thread is blocked in join and could not run the selector, so
  // waiting would deadlock.
  std::thread other([&] {
    ObjCSend<void, SEL, id, id, BOOL>(target, "performSelector:onThread:withObject:waitUntilDone:",
                                      sel_registerName("perform:"), mainThread, nullptr, NO);
  });
  other.join();
  EXPECT_EQ(gPerformed, 0) << "runs only when the thread's loop runs";
  // The queued call is delivered by this thread's run loop, and one pass is enough.
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(gPerformed, 1);
  // Once performed, the request holds no reference to its target.
  EXPECT_EQ(objc_retainCount(target), 1);
  objc_release(target);
}

} // namespace
