/*
 * Tests the widget and window roots, the default button manager and the cursor class against a
 * headless AppKit. Small concrete subclasses fill in what the roots leave abstract and expose the
 * native handle, so one object can be tested both before and after it gets a view or window.
 * Counters bound through TCommand record events, and AppKit's send counts show whether a setter
 * reached the native object. Tests that attach a native object detach it again before releasing
 * it.
 */
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/CWindowRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CCursor.h"
#include "Corvel/GUI/IButton.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace CRootsTestUnit {
namespace {

using namespace Corvel;
using GUI::CWidgetRoot;
using GUI::CWindowRoot;

// The native classes' part, reduced to what the roots leave abstract.
class CTestWidget : public CWidgetRoot, public virtual GUI::IButton
{
public:
  // Only counts, so a test can tell whether a setter asked for a redraw.
  void RedrawRect(Core::C2DRectangle const&) override { ++mRedraws; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void CallNativeDefault(GUI::INativeEvent&) override {}
  // Records what the default button manager last told this button; nothing is drawn.
  void SetDefault(bool isDefault) override { mDefault = isDefault; }
  // Null detaches the widget again, which the tests do before the view is released.
  void Attach(void* view) { SetNativeHandle(view); }
  // Focus changes as the native widget reports them.
  void NotifyFocus() { GetFocusChangedProvider().Notify(); }
  int mRedraws = 0;
  bool mDefault = false;
};

class CTestWindow : public CWindowRoot
{
public:
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  void CallNativeDefault(GUI::INativeEvent&) override {}
  GUI::IWidget* GetContentWidget() override { return GetContentHolder().Get(); }
  void SetContentWidget(GUI::IWidget* widget, int mode) override { GetContentHolder().Set(widget, mode); }
  int RunModal() override { return 0; }
  void EndModal() override {}
  void EndModalAsync() override {}
  void Attach(void* window) { SetNativeHandle(window); }
};

// Listener target: a TCommand holds its address and calls Count once per event, so mCount is the
// number of notifications since the last reset.
struct SCounter
{
  void Count() { ++mCount; }
  int mCount = 0;
};

TEST(CWidgetRootTest, OpacityIsClampedAndAnUnchangedValueFiresNothing)
{
  // The rows depend on their order, because an event is due only when the stored value changes.
  // Opacity starts at 1, so 1.5 clamps to 1 and fires nothing; -1 then stores 0 and fires. NaN is
  // stored as 1, which differs from 0 and fires too. Moving a row changes the expected counts.
  struct Row
  {
    char const* name;
    float value;
    float stored;
    int events;
  } const rows[] = {
      {"above one", 1.5f, 1.0f, 0},
      {"below zero", -1.0f, 0.0f, 1},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 1.0f, 1},
      {"half", 0.5f, 0.5f, 1},
      {"again", 0.5f, 0.5f, 0},
  };
  CTestWidget widget;
  CTestWindow window;
  SCounter widgetEvents, windowEvents;
  Core::TCommand<SCounter> onWidget(&widgetEvents, &SCounter::Count), onWindow(&windowEvents, &SCounter::Count);
  widget.GetOpacityChangedEvent().AddListener(&onWidget);
  window.GetOpacityChangedEvent().AddListener(&onWindow);
  for (Row const& row : rows)
  {
    // Reset for each row, so that events is the count for that row and not a running total.
    widgetEvents.mCount = windowEvents.mCount = 0;
    widget.SetOpacity(row.value);
    window.SetOpacity(row.value);
    EXPECT_EQ(widget.GetOpacity(), row.stored) << row.name;
    EXPECT_EQ(window.GetOpacity(), row.stored) << row.name;
    EXPECT_EQ(widgetEvents.mCount, row.events) << row.name;
    EXPECT_EQ(windowEvents.mCount, row.events) << row.name;
  }
  EXPECT_EQ(widget.mRedraws, 0) << "no view, nothing to redraw";
}

TEST(CWidgetRootTest, WithoutAViewSettersOnlyStore)
{
  CTestWidget widget;
  widget.Move(Core::C2DVector(3, 4));
  widget.Move(Core::C2DVector(3, 4));
  // Move is relative and adds to the stored position: two steps of (3, 4) give (6, 8).
  EXPECT_EQ(widget.GetPosition().mX, 6);
  EXPECT_EQ(widget.GetPosition().mY, 8);
  widget.SetSize(Core::C2DSize(30, 20));
  EXPECT_EQ(widget.GetSize(), Core::C2DSize(30, 20));
  EXPECT_EQ(widget.GetClientRect().mWidth, 30);
  EXPECT_EQ(widget.GetClientRect().mX, 0);
  EXPECT_FALSE(widget.IsCreated());
  EXPECT_EQ(widget.GetParent(), nullptr);

  CTestWindow window;
  window.SetSize(Core::C2DSize(300, 200));
  // Unlike a widget, a window root doesn't remember a size set before it has a native window,
  // though Move below still accumulates to 4 + 4 = 8.
  EXPECT_EQ(window.GetSize(), Core::C2DSize(0, 0)) << "a window root without a window has no size";
  window.Move(Core::C2DVector(3, 4));
  window.Move(Core::C2DVector(3, 4));
  EXPECT_EQ(window.GetPosition().mY, 8);
}

TEST(CWidgetRootTest, UnchangedVisibilityAndEnabledStateMakeNoNativeCall)
{
  Platform::AppKit::SetHeadless(true);
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 100, 100), NSTitledWindowMask);
  // The class needs a pointer variable under the widget member name; OSXSetWidgetLink fills it
  // below and FromNativeView reads it to get from the view back to its widget.
  Class cls = GUI::Private::OSXGetOrCreateClass("TestRootWidget", "NSView", true, [](Class c) {
    GUI::Private::OSXAddPointerVariable(c, GUI::Private::GetWidgetMemberName(), "^{CWidgetBase=}");
  });
  id view = NSViewNew(cls, NSMakeRect(0, 0, 10, 10));
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", view);
  {
    CTestWidget widget;
    widget.Attach(view);
    GUI::Private::OSXSetWidgetLink(view, &widget);
    EXPECT_EQ(CWidgetRoot::FromNativeView(view), static_cast<GUI::IWidget*>(&widget));
    SCounter visibleEvents;
    Core::TCommand<SCounter> onVisible(&visibleEvents, &SCounter::Count);
    widget.GetVisibleChangedEvent().AddListener(&onVisible);
    // Clears the calls made during setup, so the counts below belong to the two setters alone. The
    // widget is already visible, so setting true again must neither send setHidden: nor fire the
    // event.
    Platform::AppKit::ResetSendCounts();
    widget.SetVisible(true);
    widget.Enable(true);
    EXPECT_EQ(Platform::AppKit::GetSendCount("setHidden:"), 0);
    EXPECT_EQ(visibleEvents.mCount, 0);
    widget.SetVisible(false);
    EXPECT_EQ(Platform::AppKit::GetSendCount("setHidden:"), 1);
    EXPECT_EQ(visibleEvents.mCount, 1);
    EXPECT_FALSE(widget.IsVisibleOnScreen());
    // With a view, geometry comes from it.
    widget.SetPosition(Core::C2DPoint(20, 30));
    EXPECT_EQ(GUI::Private::OSXGetViewPosition(view).mY, 30);
    // AppKit measures a frame from its bottom-left corner by default, so growing the height from
    // 10 to 50 must also shift the origin to keep the top edge at 30.
    widget.SetSize(Core::C2DSize(40, 50));
    EXPECT_EQ(widget.GetClientSize(), Core::C2DSize(40, 50));
    EXPECT_EQ(widget.GetPosition().mY, 30) << "the top-left corner stays in place";
    Platform::AppKit::ResetSendCounts();
    widget.SetSize(Core::C2DSize(40, 50));
    // A resize could go through either selector, so both are summed; zero means neither was sent.
    EXPECT_EQ(Platform::AppKit::GetSendCount("setFrame:") + Platform::AppKit::GetSendCount("setFrameSize:"), 0);
    // Detach while the view still exists; the widget dies at the end of this block, and the view
    // is released only after it.
    widget.Attach(nullptr);
  }
  objc_release(view);
  objc_release(window);
}

TEST(CWindowRootTest, TitleFollowsThePlatformAndContentSizeFollowsTheContent)
{
  Platform::AppKit::SetHeadless(true);
  id native = NSWindowNew(NSClass("NSWindow"), NSMakeRect(100, 100, 200, 100), NSTitledWindowMask);
  {
    CTestWindow window;
    // Without a native window the title is kept by the root itself. Once attached, GetTitle
    // reports what the platform window holds, even when it was changed behind the root's back.
    window.SetTitle("Before");
    EXPECT_STREQ(window.GetTitle(), "Before");
    window.Attach(native);
    id title = NSStringNew("Changed by the platform");
    ObjCSend<void, id>(native, "setTitle:", title);
    objc_release(title);
    EXPECT_STREQ(window.GetTitle(), "Changed by the platform");
    EXPECT_EQ(window.GetSize(), Core::C2DSize(200, 100));

    CTestWidget* content = new CTestWidget;
    content->SetSize(Core::C2DSize(320, 240));
    window.SetContentWidget(content, 1);
    // The content has no view, so its stored size of 320 by 240 is what the window takes over,
    // replacing the client area it had from the native window.
    window.FitContentSize();
    EXPECT_EQ(window.GetClientSize(), Core::C2DSize(320, 240));
    window.SetFocus(true);
    EXPECT_TRUE(window.HasFocus());
    window.Attach(nullptr);
  }
  objc_release(native);
}

TEST(CDefaultButtonManagerTest, DefaultFollowsTheFocus)
{
  // Declared outside the manager's block so that both buttons outlive it and can still notify
  // after it is gone.
  CTestWidget a, b;
  {
    GUI::CDefaultButtonManager manager;
    manager.AddButton(a);
    manager.AddButton(b);
    a.NotifyFocus();
    EXPECT_TRUE(a.mDefault);
    b.NotifyFocus();  // focus moves from A to B
    EXPECT_TRUE(b.mDefault);
    EXPECT_FALSE(a.mDefault);
    EXPECT_EQ(manager.GetDefaultButton(), &b);
    manager.SetDefaultButton(nullptr);
    EXPECT_TRUE(b.mDefault) << "null only forgets the default";
    EXPECT_EQ(manager.GetDefaultButton(), nullptr);
  }
  a.mDefault = false;
  // Had the manager left its listener behind, this notification would reach a destroyed object.
  a.NotifyFocus();
  EXPECT_FALSE(a.mDefault) << "the manager unregistered at destruction";
}

TEST(CCursorTest, CursorLivesUntilTheLastClone)
{
  id native = objc_retain(NSCursorNamed("crosshair"));
  // Read after the retain above, so it includes the reference that the cursor takes over without
  // adding one of its own.
  const long before = objc_retainCount(native);
  GUI::CCursor* cursor = new GUI::CCursor(native);
  GUI::ICursor* first = cursor->Clone();
  GUI::ICursor* second = cursor->Clone();
  // The original and its two clones share one native cursor, which makes three. Deleting the
  // original first must leave the clones usable.
  EXPECT_EQ(cursor->GetShareCount(), 3);
  delete cursor;
  EXPECT_EQ(first->GetNativeCursor(), native);
  delete first;
  EXPECT_EQ(objc_retainCount(native), before);
  delete second;
  // Only the last owner gives up the native reference, so the count drops by exactly one here and
  // not at the earlier deletes.
  EXPECT_EQ(objc_retainCount(native), before - 1);

  CTestWidget widget;
  // The cursor releases one reference when it goes, so it is handed a fresh one.
  GUI::CCursor held(objc_retain(native));
  widget.SetCursor(&held);
  // Compares the native cursors, not the wrappers, so the test doesn't depend on which ICursor
  // object the widget returns.
  EXPECT_EQ(widget.GetCursor()->GetNativeCursor(), native);
  widget.SetCursor(nullptr);
  EXPECT_EQ(widget.GetCursor(), nullptr);
}

} // namespace
} // namespace CRootsTestUnit
