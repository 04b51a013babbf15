/*
 * Checks which notifications views and windows post, who receives them, and what a tracking area
 * sends to its owner. A view class built at run time stands in for the observer and the owner, and
 * writes what reaches it into a global list of strings. The tests change frames, close a window or
 * post mouse events, then compare the list, so both the order and the absence of messages count.
 * The shared list and the observer to remove during a post are reset before each test.
 */
#include "Platform/AppKit/AppKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NotificationsTestUnit {
namespace {

std::vector<std::string> gHeard;
// When set, Heard removes this observer while the notification is still being delivered.
id gRemoveOnPost = nullptr;

// Adds " self" when the sender is the listener itself, which tells a view's own frame changes from
// those of another object.
void Heard(id self, SEL, id notification)
{
  gHeard.push_back(std::string(NSStringUTF8(ObjCSend<id>(notification, "name"))) +
                   (ObjCSend<id>(notification, "object") == self ? " self" : " other"));
  if (gRemoveOnPost != nullptr)
    ObjCSend<void, id>(NSNotificationCenterDefault(), "removeObserver:", gRemoveOnPost);
}

// One body for four selectors: the selector tells them apart, and the number after it is the
// event's type, as in "mouseEntered: 8".
void Tracked(id, SEL selector, id event)
{
  gHeard.push_back(std::string(sel_getName(selector)) + " " + std::to_string(ObjCSend<NSEventType>(event, "type")));
}

// Derives from NSView so that one object can both post frame changes and listen to them. It is
// registered once per process and found by name afterwards.
Class ListenerClass()
{
  Class cls = objc_getClass("NotificationsTestListener");
  if (cls == nullptr)
  {
    cls = objc_allocateClassPair(NSClass("NSView"), "NotificationsTestListener", 0);
    class_addMethod(cls, sel_registerName("heard:"), ObjCImp(Heard), "v@:@");
    for (char const* name : {"mouseEntered:", "mouseExited:", "mouseMoved:", "cursorUpdate:"})
      class_addMethod(cls, sel_registerName(name), ObjCImp(Tracked), "v@:@");
    objc_registerClassPair(cls);
  }
  return cls;
}

class NotificationsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    gHeard.clear();
    gRemoveOnPost = nullptr;
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 200, 100), NSTitledWindowMask);
    mView = NSViewNew(ListenerClass(), NSMakeRect(10, 10, 50, 50));
    ObjCSend<void, id>(ObjCSend<id>(mWindow, "contentView"), "addSubview:", mView);
  }
  void TearDown() override
  {
    // The center does not keep its observers alive, so the view has to be taken out before its
    // last release.
    ObjCSend<void, id>(NSNotificationCenterDefault(), "removeObserver:", mView);
    objc_release(mView);
    objc_release(mWindow);
  }
  // A null name or object matches any.
  void Observe(id observer, id name, id object)
  {
    ObjCSend<void, id, SEL, id, id>(NSNotificationCenterDefault(), "addObserver:selector:name:object:", observer,
                                    sel_registerName("heard:"), name, object);
  }

  id mWindow = nullptr;
  id mView = nullptr;
};

TEST_F(NotificationsTest, FrameChangesAreObservedByNameAndSender)
{
  Observe(mView, NSViewFrameDidChangeNotification, mView);
  ObjCSend<void, NSRect>(mView, "setFrame:", NSMakeRect(10, 10, 60, 50));
  ObjCSend<void, NSRect>(mView, "setFrame:", NSMakeRect(10, 10, 60, 50));  // unchanged: nothing
  // The second and last entry: the first was the width going from 50 to 60, this one is 60 to 70.
  ObjCSend<void, NSSize>(mView, "setFrameSize:", NSSize{70, 50});
  id other = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 5, 5));
  ObjCSend<void, NSPoint>(other, "setFrameOrigin:", NSPoint{1, 1});  // another sender
  // While posting is off the move to 0,0 goes unheard, and turning it on again does not make up
  // for it.
  ObjCSend<void, BOOL>(mView, "setPostsFrameChangedNotifications:", NO);
  ObjCSend<void, NSPoint>(mView, "setFrameOrigin:", NSPoint{0, 0});
  ObjCSend<void, BOOL>(mView, "setPostsFrameChangedNotifications:", YES);
  ObjCSend<void, id, id, id>(NSNotificationCenterDefault(), "removeObserver:name:object:", mView,
                             NSViewFrameDidChangeNotification, mView);
  // Posting is on again here, so the silence comes from the removed registration.
  ObjCSend<void, NSPoint>(mView, "setFrameOrigin:", NSPoint{3, 3});
  objc_release(other);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"NSViewFrameDidChangeNotification self",
                                              "NSViewFrameDidChangeNotification self"}));
}

TEST_F(NotificationsTest, WindowsPostMoveResizeAndWillClose)
{
  Observe(mView, nullptr, mWindow);  // every name from the window
  // One call changes the origin (0 to 5) and the width (200 to 300), so it posts twice, the move
  // before the resize.
  ObjCSend<void, NSRect, BOOL>(mWindow, "setFrame:display:", NSMakeRect(5, 0, 300, 100), YES);
  ObjCSend<void, NSPoint>(mWindow, "setFrameOrigin:", NSPoint{5, 0});  // unchanged
  ObjCSend(mWindow, "close");
  EXPECT_EQ(gHeard, (std::vector<std::string>{"NSWindowDidMoveNotification other", "NSWindowDidResizeNotification other",
                                              "NSWindowWillCloseNotification other"}));
  // The window is used after close and released in TearDown, so closing must not use up the
  // fixture's reference.
  const NSRect content = ObjCSend<NSRect>(ObjCSend<id>(mWindow, "contentView"), "frame");
  EXPECT_EQ(content.size.width, 300);
}

TEST_F(NotificationsTest, AnObserverRemovedDuringAPostIsNotSentIt)
{
  id second = NSViewNew(ListenerClass(), NSMakeRect(0, 0, 5, 5));
  // The order of registration matters: mView hears the post first and removes the second. The
  // other way round, the second would remove itself after hearing it, and there would be two
  // entries.
  Observe(mView, NSViewFrameDidChangeNotification, nullptr);
  Observe(second, NSViewFrameDidChangeNotification, nullptr);
  gRemoveOnPost = second;
  ObjCSend<void, NSSize>(mView, "setFrameSize:", NSSize{1, 1});
  EXPECT_EQ(gHeard.size(), 1u);
  // Heard has already taken this view out of the center, so it can go.
  objc_release(second);
}

TEST_F(NotificationsTest, TrackingAreasSendEnterMoveAndExitToTheirOwner)
{
  id tracked = NSViewNew(NSClass("NSView"), NSMakeRect(100, 10, 50, 50));
  ObjCSend<void, id>(ObjCSend<id>(mWindow, "contentView"), "addSubview:", tracked);
  // The owner is in no window, so what it hears has to come through the tracking area.
  id owner = NSViewNew(ListenerClass(), NSMakeRect(0, 0, 1, 1));
  id area = NSTrackingAreaNew(NSMakeRect(0, 0, 0, 0), 0x643, owner, nullptr);  // in the visible rectangle
  ObjCSend<void, id>(tracked, "addTrackingArea:", area);
  objc_release(area);
  Platform::AppKit::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{95, 5}, 0, 0);    // outside
  // This one event gives two entries, the enter and then a move. The drag after it also arrives as
  // "mouseMoved:", told apart by its type 6.
  Platform::AppKit::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{120, 20}, 0, 0);  // enters
  Platform::AppKit::PostMouseEvent(mWindow, NSLeftMouseDragged, NSPoint{130, 20}, 0, 0);
  ObjCSend<void, BOOL>(tracked, "setHidden:", YES);
  // The point is still within the view's frame (x 100 to 150), so it is hiding the view that
  // causes the exit.
  Platform::AppKit::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{131, 20}, 0, 0);  // hidden: exits
  EXPECT_EQ(gHeard, (std::vector<std::string>{"mouseEntered: 8", "mouseMoved: 5", "mouseMoved: 6", "mouseExited: 9"}));
  gHeard.clear();
  ObjCSend<void, BOOL>(tracked, "setHidden:", NO);
  ObjCSend<void, id>(tracked, "removeTrackingArea:", area);  // the view held the last reference
  // The same point that entered before, in a view that is visible again: with the area removed
  // nothing is sent.
  Platform::AppKit::PostMouseEvent(mWindow, NSMouseMoved, NSPoint{120, 20}, 0, 0);
  EXPECT_TRUE(gHeard.empty());
  objc_release(owner);
  objc_release(tracked);
}

} // namespace
} // namespace NotificationsTestUnit
