/*
 * Runs an adapter that hosts a tree of light widgets inside a native view, and checks which widget
 * each mouse event ends up at. Events enter through the adapter's mouse target in root
 * coordinates; presses and moves go to the widget found by the hit test, drags to the capture, the
 * wheel to the focus, and a release to the capture if there is one. Three delegates write
 * "name:Handler" into one shared log, so a test reads both the receiver and the order from it.
 * SetUp has to attach the view to a window before events and native focus can work.
 */
#include "Corvel/GUI/CLightWidgetAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LightWidgetTestSupport.h"
#include "OSX/NativeWidgetTestSupport.h"

namespace CLightWidgetAdapterTestUnit {
namespace {

namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
using LightWidgetTestSupport::CFixedMouseEvent;
using LightWidgetTestSupport::C2DPoint;
using LightWidgetTestSupport::C2DRectangle;
using NativeWidgetTestSupport::CRecordingKeyboardTarget;
using NativeWidgetTestSupport::SHostWindow;
typedef LightWidgetTestSupport::CTestWidget CLight;

// Logs "name:Handler" into a shared log.
class CNamedMouseTarget : public virtual GUI::IMouseTarget
{
public:
  // The log is kept by reference and shared by all targets, which is what makes the order across
  // widgets visible; it has to outlive them.
  CNamedMouseTarget(std::string const& name, std::vector<std::string>& log) : mName(name), mLog(log) {}
  void OnLeftButtonDown(GUI::IMouseEvent const& e) override { Log("LeftButtonDown", e); }
  void OnLeftButtonUp(GUI::IMouseEvent const& e) override { Log("LeftButtonUp", e); }
  void OnLeftClick(GUI::IMouseEvent const& e) override { Log("LeftClick", e); }
  void OnLeftDoubleClick(GUI::IMouseEvent const& e) override { Log("LeftDoubleClick", e); }
  void OnRightButtonDown(GUI::IMouseEvent const& e) override { Log("RightButtonDown", e); }
  void OnRightButtonUp(GUI::IMouseEvent const& e) override { Log("RightButtonUp", e); }
  void OnRightClick(GUI::IMouseEvent const& e) override { Log("RightClick", e); }
  void OnRightDoubleClick(GUI::IMouseEvent const& e) override { Log("RightDoubleClick", e); }
  void OnMouseEnter(GUI::IMouseEvent const& e) override { Log("MouseEnter", e); }
  void OnMouseMove(GUI::IMouseEvent const& e) override { Log("MouseMove", e); }
  void OnMouseHover(GUI::IMouseEvent const& e) override { Log("MouseHover", e); }
  void OnMouseLeave(GUI::IMouseEvent const& e) override { Log("MouseLeave", e); }
  void OnMouseDrag(GUI::IMouseEvent const& e) override { Log("MouseDrag", e); }
  void OnMouseWheel(GUI::IMouseEvent const& e) override { Log("MouseWheel", e); }

  // The position as the widget received it, that is, in its own coordinates and not in those of
  // the root.
  C2DPoint mLast;

private:
  void Log(char const* handler, GUI::IMouseEvent const& e)
  {
    mLog.push_back(mName + ":" + handler);
    mLast = e.GetPosition();
  }
  std::string mName;
  std::vector<std::string>& mLog;
};

// A root of 200 x 100 with A at (10, 10) and B at (50, 10), both 40 x 40 and owned by the root, hosted by
// an adapter whose view is in a headless window.
class CLightWidgetAdapterTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mRoot = new CLight(C2DRectangle(0, 0, 200, 100));
    mA = new CLight(C2DRectangle(10, 10, 40, 40));
    mB = new CLight(C2DRectangle(50, 10, 40, 40));
    mRoot->AddChild(mA, 1);
    mRoot->AddChild(mB, 1);
    mRoot->GetMouseHandler().SetDelegate(&mRootMouse);
    mA->GetMouseHandler().SetDelegate(&mAMouse);
    mB->GetMouseHandler().SetDelegate(&mBMouse);
    // Nothing in the fixture deletes mRoot; it is handed over here with the mode 1 that AddChild
    // uses above for owned children.
    mAdapter.reset(new GUI::CLightWidgetAdapter(mRoot, 1));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // native view.
    ASSERT_TRUE(mAdapter->CreateNativeInView(mHost.mContent));
  }
  // Destroys the adapter while the window, the log and the mouse delegates still exist, since its
  // widgets point at those delegates.
  void TearDown() override { mAdapter.reset(); }

  GUI::IMouseTarget& Mouse() { return *mAdapter->GetMouseTarget(); }
  GUI::IInputManager& Input() { return mAdapter->GetInputManager(); }

  SHostWindow mHost;
  // Stands before the mouse targets because their constructors take a reference to it.
  std::vector<std::string> mLog;
  CNamedMouseTarget mRootMouse{"root", mLog}, mAMouse{"A", mLog}, mBMouse{"B", mLog};
  CLight* mRoot = nullptr;
  CLight* mA = nullptr;
  CLight* mB = nullptr;
  std::unique_ptr<GUI::CLightWidgetAdapter> mAdapter;
};

TEST_F(CLightWidgetAdapterTest, AReleaseOutsideTheCaptureStillClicksIt)
{
  // (20, 20) lies in A, which covers 10 to 49 in both directions, so the press makes A the
  // capture.
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  EXPECT_EQ(Input().GetCapture(), mA);
  // The pointer is over bare root here, but the captured A gets the release and, after it, the
  // click.
  Mouse().OnLeftButtonUp(CFixedMouseEvent(C2DPoint(150, 80), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"A:LeftButtonDown", "A:LeftButtonUp", "A:LeftClick"}));
  // The x of 150 in the root less A's left edge at 10 gives 140, well outside A's width of 40.
  EXPECT_EQ(mAMouse.mLast.mX, 140) << "translated into A";
  EXPECT_EQ(Input().GetCapture(), nullptr);
}

TEST_F(CLightWidgetAdapterTest, APressOnNothingClearsTheCapture)
{
  // With the root's drawer answering no, a point outside A and B hits no widget at all instead of
  // falling back to the root.
  mRoot->mDrawer.mHit = false;
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  EXPECT_EQ(Input().GetCapture(), mA);
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(150, 80), true, false, false));
  EXPECT_EQ(Input().GetCapture(), nullptr);
  // Without a capture the release goes to the widget under the pointer, which is A again, but a
  // click needs the capture that the second press has cleared.
  Mouse().OnLeftButtonUp(CFixedMouseEvent(C2DPoint(20, 20), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"A:LeftButtonDown", "A:LeftButtonUp"})) << "no click";
}

TEST_F(CLightWidgetAdapterTest, HitTestEdgesAndInsensitiveWidgets)
{
  struct Row
  {
    char const* name;
    C2DPoint point;
    // The expected widget by the name that the lambda below gives it.
    char const* widget;
  } const rows[] = {
      {"A's left edge", C2DPoint(10, 20), "A"},   {"just outside A", C2DPoint(9, 20), "root"},
      {"A's top edge", C2DPoint(20, 10), "A"},    {"A's right edge, B's left", C2DPoint(50, 20), "B"},
      {"A's last column", C2DPoint(49, 20), "A"}, {"A's corner", C2DPoint(10, 10), "A"},
      {"inside B", C2DPoint(60, 20), "B"},         {"outside both", C2DPoint(150, 80), "root"},
  };
  // Turns pointers into names so that a failure can be read; "?" stands for a widget that is none
  // of the three.
  auto name = [this](GUI::ILightWidget* widget) -> std::string {
    return widget == mRoot ? "root" : widget == mA ? "A" : widget == mB ? "B" : widget == nullptr ? "none" : "?";
  };
  for (Row const& row : rows)
    EXPECT_EQ(name(mAdapter->HitTestLightWidget(row.point)), row.widget) << row.name;

  // Lies at (5, 5) in A and so covers 15 to 24 in the root. (20, 20) therefore falls on it, while
  // (40, 40) falls on A alone.
  CLight* inner = new CLight(C2DRectangle(5, 5, 10, 10));
  mA->AddChild(inner, 1);
  mA->SetMouseSensitive(false);
  EXPECT_EQ(mAdapter->HitTestLightWidget(C2DPoint(20, 20)), inner) << "children of an insensitive widget";
  EXPECT_EQ(mAdapter->HitTestLightWidget(C2DPoint(40, 40)), mRoot) << "the insensitive widget is skipped";
  // Made sensitive again so that being disabled is the only reason left for skipping A.
  mA->SetMouseSensitive(true);
  mA->Enable(false);
  EXPECT_EQ(mAdapter->HitTestLightWidget(C2DPoint(40, 40)), mRoot) << "a disabled widget is skipped";
}

TEST_F(CLightWidgetAdapterTest, MovingAcrossWidgetsLeavesThenEntersOnOneMove)
{
  // Puts the pointer into A first; the log is cleared afterwards so that only the step from A to B
  // is compared.
  Mouse().OnMouseEnter(CFixedMouseEvent(C2DPoint(20, 20), false, false, false));
  Mouse().OnMouseMove(CFixedMouseEvent(C2DPoint(21, 20), false, false, false));
  mLog.clear();
  // The one move yields the leave of A and then the enter of B. B gets no MouseMove of its own for
  // it.
  Mouse().OnMouseMove(CFixedMouseEvent(C2DPoint(60, 20), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"A:MouseLeave", "B:MouseEnter"}));
  EXPECT_EQ(mAdapter->GetHovered(), mB);
  // x = 300 is beyond the root's width of 200, and the leave still goes to the hovered B.
  Mouse().OnMouseLeave(CFixedMouseEvent(C2DPoint(300, 20), false, false, false));
  EXPECT_EQ(mLog.back(), "B:MouseLeave");
  EXPECT_EQ(mAdapter->GetHovered(), nullptr);
}

TEST_F(CLightWidgetAdapterTest, DragsGoToTheCaptureOnly)
{
  // The point is inside A, so an empty log shows that drags are not delivered by hit test.
  Mouse().OnMouseDrag(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  EXPECT_TRUE(mLog.empty()) << "a drag without capture reaches nobody";
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  mLog.clear();
  Mouse().OnMouseDrag(CFixedMouseEvent(C2DPoint(60, 20), true, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"A:MouseDrag"})) << "not B, under the pointer";
}

TEST_F(CLightWidgetAdapterTest, TheWheelGoesToTheFocus)
{
  Mouse().OnMouseWheel(CFixedMouseEvent(C2DPoint(20, 20), false, false, false));
  EXPECT_TRUE(mLog.empty()) << "nothing without focus";
  // The focus is put on B while the pointer stays over A, so the receiver shows which of the two
  // decides.
  Input().SetFocus(mB);
  Mouse().OnMouseWheel(CFixedMouseEvent(C2DPoint(20, 20), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"B:MouseWheel"}));
}

TEST_F(CLightWidgetAdapterTest, LosingTheNativeFocusDropsTheLightFocusAndTheCapture)
{
  CRecordingKeyboardTarget keys;
  mB->GetKeyboardHandler().SetDelegate(&keys);
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  EXPECT_EQ(Input().GetCapture(), mA);
  EXPECT_EQ(Input().GetFocus(), mA) << "a press focuses the widget";
  EXPECT_TRUE(mAdapter->HasFocus()) << "the view took the native focus";
  // Moves the focus to B while A keeps the capture, so that the two are dropped from different
  // widgets below.
  Input().SetFocus(mB);
  EXPECT_EQ(keys.mFocusGained, 1);
  // With no new responder given, the window itself becomes first responder and the view loses the
  // native focus.
  ObjCSend<BOOL, id>(mHost.mWindow, "makeFirstResponder:", nullptr);
  EXPECT_EQ(keys.mFocusLost, 1);
  EXPECT_EQ(Input().GetFocus(), nullptr);
  EXPECT_EQ(Input().GetCapture(), nullptr);
}

TEST_F(CLightWidgetAdapterTest, ACapturedWidgetDeletedByClearGetsNoButtonUp)
{
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(20, 20), true, false, false));
  ASSERT_EQ(Input().GetCapture(), mA);
  // Capture on A and focus on B: each points at a widget that Clear is about to delete.
  Input().SetFocus(mB);
  mAdapter->Clear();  // deletes A and B
  mA = mB = nullptr;
  EXPECT_EQ(Input().GetCapture(), nullptr);
  EXPECT_EQ(Input().GetFocus(), nullptr);
  mLog.clear();
  // A no longer exists, so the release falls to the root by hit test, and without a capture no
  // click follows.
  Mouse().OnLeftButtonUp(CFixedMouseEvent(C2DPoint(20, 20), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"root:LeftButtonUp"}));
}

TEST_F(CLightWidgetAdapterTest, ACapturedWidgetLeavingTheTreeIsForgotten)
{
  Mouse().OnLeftButtonDown(CFixedMouseEvent(C2DPoint(60, 20), true, false, false));
  ASSERT_EQ(Input().GetCapture(), mB);
  // The press has set capture and focus; this adds the hovered widget, so that all three point at
  // B when it is deleted.
  Mouse().OnMouseEnter(CFixedMouseEvent(C2DPoint(60, 20), true, false, false));
  ASSERT_EQ(mAdapter->GetHovered(), mB);
  mRoot->DeleteChildren();  // without Clear: the native focus stays
  mA = mB = nullptr;
  EXPECT_EQ(Input().GetCapture(), nullptr);
  EXPECT_EQ(Input().GetFocus(), nullptr);
  EXPECT_EQ(mAdapter->GetHovered(), nullptr);
  mLog.clear();
  // With the capture gone the drag reaches nobody, which is why the log below holds only the
  // root's release.
  Mouse().OnMouseDrag(CFixedMouseEvent(C2DPoint(60, 20), true, false, false));
  Mouse().OnLeftButtonUp(CFixedMouseEvent(C2DPoint(60, 20), false, false, false));
  EXPECT_EQ(mLog, (std::vector<std::string>{"root:LeftButtonUp"}));
}

TEST_F(CLightWidgetAdapterTest, NativeEventsReachTheLightWidgetsAndSizesFollowTheRoot)
{
  EXPECT_EQ(mAdapter->GetSize(), Core::C2DSize(200, 100));
  // Goes in through the window this time, so the view's own conversion is covered as well. In A
  // the point (25, 30) becomes (15, 20), as A starts at (10, 10).
  Platform::AppKit::PostMouseEvent(mHost.mWindow, NSLeftMouseDown, mHost.Base(25, 30), 1, 0);
  Platform::AppKit::PostMouseEvent(mHost.mWindow, NSLeftMouseUp, mHost.Base(25, 30), 1, 0);
  EXPECT_EQ(mLog, (std::vector<std::string>{"A:LeftButtonDown", "A:LeftButtonUp", "A:LeftClick"}));
  EXPECT_EQ(mAMouse.mLast.mX, 15);
  EXPECT_EQ(mAMouse.mLast.mY, 20);
  // Sizes are kept equal in both directions: first the root is resized and the view follows, then
  // the view is resized and the root follows.
  mRoot->SetSize(Core::C2DSize(180, 90));
  EXPECT_EQ(mAdapter->GetSize(), Core::C2DSize(180, 90));
  mAdapter->SetSize(Core::C2DSize(160, 80));
  EXPECT_EQ(mRoot->GetSize(), Core::C2DSize(160, 80)) << "the root follows the view";
}

} // namespace
} // namespace CLightWidgetAdapterTestUnit
