/*
 * Checks tooltips on light widgets, whose rectangle is registered in the view of their host
 * adapter, and on native widgets, which have a view of their own. The fixture puts one light
 * widget inside another under an adapter, and At asks AppKit which text belongs to a point. An
 * attached tooltip keeps the tag of its rectangle, with -1 for none. The last tests look at the
 * native window and views made by a generic window and by plain containers.
 */
#include "Corvel/GUI/CTooltip.h"

#include <string>

#include <gtest/gtest.h>

#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "GUI/OSX/NativeWidgetTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CTooltipTestUnit {
namespace {

using namespace Corvel;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;
using NativeWidgetTestSupport::CTestGraphics;
using Corvel::GUI::Widgets::CTooltip;

class CLight : public GUI::CLightWidget
{
public:
  explicit CLight(Core::C2DRectangle const& rect)
  {
    mDrawer.SetSize(Core::C2DSize(rect.mWidth, rect.mHeight));
    SetPosition(Core::C2DPoint(rect.mX, rect.mY));
    // Has to be called in this class: while the base is being constructed, GetGraphics does not
    // reach this override and mDrawer does not exist yet.
    ConnectGraphics();
  }
  // mDrawer is destroyed right after this body, so the connection has to end here.
  ~CLight() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  CTestGraphics mDrawer;
};

// A root of 200 x 100 holding A at (10, 10), 40 x 40, hosted by an adapter in a headless window.
class CTooltipTest : public ::testing::Test
{
protected:
  CTooltipTest()
  {
    mRoot = new CLight(Core::C2DRectangle(0, 0, 200, 100));
    mA = new CLight(Core::C2DRectangle(10, 10, 40, 40));
    mRoot->AddChild(mA, 1);
    // The 1 hands the root to the adapter, which deletes it when it goes; mRoot is just a plain
    // pointer to it.
    mAdapter.reset(new GUI::CLightWidgetAdapter(mRoot, 1));
    mAdapter->CreateNativeInView(mHost.mContent);
  }

  id View() { return static_cast<id>(mAdapter->GetNativeHandle()); }
  // The text at a framework point of the adapter's view: "<none>" without rectangle, "<nil>" for nil.
  std::string At(int x, int y)
  {
    std::string text;
    bool isNil = false;
    // A false result means that no rectangle covers the point. When one does but its owner
    // supplies no text, isNil is set instead.
    if (!Platform::AppKit::GetToolTipAt(View(), GUI::Private::OSXPointToView(View(), Core::C2DPoint(x, y)), text,
                                        &isNil))
      return "<none>";
    return isNil ? "<nil>" : text;
  }

  SHostWindow mHost;
  CLight* mRoot;
  CLight* mA;
  std::unique_ptr<GUI::CLightWidgetAdapter> mAdapter;
};

TEST_F(CTooltipTest, LightWidgetTooltipShowsTheCurrentTextOnlyOverTheVisibleWidget)
{
  CTooltip tip;
  tip.SetText("Gain");
  ASSERT_TRUE(tip.AttachToLightWidget(mA));
  EXPECT_EQ(Platform::AppKit::GetToolTipCount(View()), 1);
  EXPECT_EQ(At(20, 20), "Gain");
  EXPECT_EQ(At(5, 5), "<none>");
  // The tooltip is not attached again, so the new text below shows that the text is fetched when
  // it is asked for.
  tip.SetText("Gain: -3 dB");
  EXPECT_EQ(At(20, 20), "Gain: -3 dB");
  mA->SetVisible(false);
  EXPECT_EQ(At(20, 20), "<nil>");
  mA->SetVisible(true);
  // The widget now covers x from 100 to 140 instead of 10 to 50, and the rectangle moves along, so
  // x = 20 is outside and x = 110 inside.
  mA->SetPosition(Core::C2DPoint(100, 10));
  EXPECT_EQ(At(20, 20), "<none>");
  EXPECT_EQ(At(110, 20), "Gain: -3 dB");
}

TEST_F(CTooltipTest, AttachingAgainReplacesTheRectangle)
{
  CTooltip tip;
  ASSERT_TRUE(tip.AttachToLightWidget(mA));
  const NSInteger first = tip.GetTooltipTag();
  ASSERT_TRUE(tip.AttachToLightWidget(mA));
  EXPECT_NE(tip.GetTooltipTag(), first);
  // A new tag with a count of still 1 shows that the old rectangle was removed and not just
  // forgotten.
  EXPECT_EQ(Platform::AppKit::GetToolTipCount(View()), 1);
  // The adapter's own view is also the one that held the light widget's rectangle, so a leftover
  // would make the count 2.
  ASSERT_TRUE(tip.AttachToWidget(mAdapter.get()));
  EXPECT_EQ(Platform::AppKit::GetToolTipCount(View()), 1);
}

TEST_F(CTooltipTest, EmptyWidgetRegistersNoRectangle)
{
  CTestWidget empty;
  empty.SetSize(Core::C2DSize(0, 0));
  ASSERT_TRUE(empty.CreateNativeInView(mHost.mContent));
  CTooltip tip;
  EXPECT_TRUE(tip.AttachToWidget(&empty));
  // Attaching has succeeded, but there is no area to cover and so no tag.
  EXPECT_EQ(tip.GetTooltipTag(), -1);
  EXPECT_EQ(Platform::AppKit::GetToolTipCount(static_cast<id>(empty.GetNativeHandle())), 0);
  // No adapter stands above this widget, so there is no native view to register a rectangle in and
  // attaching fails.
  CLight orphan(Core::C2DRectangle(0, 0, 5, 5));
  EXPECT_FALSE(tip.AttachToLightWidget(&orphan));
  empty.Destroy();
}

// A tooltip may outlive its widget: it forgets the widget when the widget goes.
TEST_F(CTooltipTest, ATooltipDestroyedAfterItsWidgetTouchesNeitherWidget)
{
  {
    CTooltip tip;
    tip.SetText("A");
    ASSERT_TRUE(tip.AttachToLightWidget(mA));
    // Once removed, the widget no longer belongs to the root, so the test deletes it.
    mRoot->RemoveChild(mA);
    delete mA;
    mA = nullptr;
    EXPECT_EQ(Platform::AppKit::GetToolTipCount(View()), 0) << "the light widget's rectangle left the view";
    EXPECT_EQ(tip.GetTooltipTag(), -1);
  }
  {
    auto* widget = new CTestWidget;
    widget->SetSize(Core::C2DSize(30, 20));
    ASSERT_TRUE(widget->CreateNativeInView(mHost.mContent));
    CTooltip tip;
    ASSERT_TRUE(tip.AttachToWidget(widget));
    widget->Destroy();
    // The tooltip is still alive here, and its destructor runs at the end of the block, when the
    // widget is gone.
    delete widget;
  }
  {
    CTooltip tip;
    ASSERT_TRUE(tip.AttachToLightWidget(mRoot));
    mAdapter.reset();  // the host widget goes first, the light widget with it
  }
}

TEST(CTooltipText, SetTextWithTheSameTextStillNotifies)
{
  CTooltip tip;
  CEventCounter changes(tip.GetHeld().GetValueChangedEvent());
  tip.SetText("A");
  tip.SetText("A");
  EXPECT_EQ(changes.Get(), 2);
  EXPECT_STREQ(tip.GetTextValue(), "A");
}

TEST(CGenericWindowTest, FlagsOneAndThirtyTwoMakeATitledClosableWindow)
{
  Platform::AppKit::SetHeadless(true);
  GUI::CGenericWindow window;
  window.SetFlags(GUI::CWindow::kClosable | GUI::CWindow::kTitled);
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  const NSWindowStyleMask style = ObjCSend<NSWindowStyleMask>(static_cast<id>(window.GetNativeHandle()), "styleMask");
  // Masking first leaves just the two bits asked about, so other style bits of the window do not
  // matter.
  EXPECT_EQ(style & (NSTitledWindowMask | NSClosableWindowMask), NSTitledWindowMask | NSClosableWindowMask);
  window.Destroy();
}

TEST(CPlainContainersTest, CustomAndIsolationWidgetsMakePlainViews)
{
  SHostWindow host;
  CTestWidget parent;
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  GUI::CIsolationWidget isolation;
  ASSERT_TRUE(isolation.Create(static_cast<GUI::IWidget*>(&parent)));
  GUI::CCustomWidget custom(0);
  ASSERT_TRUE(custom.Create(static_cast<GUI::IWidget*>(&isolation)));
  EXPECT_EQ(ObjCSend<id>(static_cast<id>(custom.GetNativeHandle()), "superview"), isolation.GetNativeHandle());
  // Destroyed from the inside out, so a view goes before the one that contains it.
  custom.Destroy();
  isolation.Destroy();
  parent.Destroy();
}

} // namespace
} // namespace CTooltipTestUnit
