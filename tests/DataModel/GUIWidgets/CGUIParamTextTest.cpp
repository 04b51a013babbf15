/*
 * Checks a text control and a text viewer bound to a parameter: the colour for each widget state,
 * the drawer's size, the background and the text shown. Mouse events and SetEnabled change the
 * state, the state selects a colour, and the tests read the result from the text drawer. The tests
 * of the initial colour, the size and the background build controls of their own, because the
 * fixture has already replaced the state colours of its control.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"

#include <gtest/gtest.h>

#include "Corvel/GUI/GUIFunctions.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIParamTextTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIParamTextControl;
using Corvel::DataModel::GUIWidgets::CGUIParamTextWidget;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

// The packed value holds red in the lowest byte, then green, then blue: 0x332211 becomes (0x11,
// 0x22, 0x33).
CColor SystemColour(int id)
{
  uint32_t const v = Corvel::GUI::GetSystemColor(id);
  return CColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Indexed by the state constants. The colours must all differ, or a test could not tell which
// state is being shown.
CColor const kColours[PushableWidget::kStatesCount] = {
    CColor(10, 0, 0), CColor(20, 0, 0), CColor(30, 0, 0), CColor(40, 0, 0), CColor(50, 0, 0)};

// Counts the redraw requests of a drawer.
struct SRedrawCounter
{
  // The command is registered by its address, so the counter must stay where it was built and must
  // be destroyed before the drawer it watches.
  explicit SRedrawCounter(Corvel::Graphics::I2DGraphics& graphics)
      : mGraphics(graphics), mCommand(this, &SRedrawCounter::OnRedraw)
  {
    mGraphics.GetInvalidateEvent().AddListener(&mCommand);
  }
  ~SRedrawCounter() { mGraphics.GetInvalidateEvent().RemoveAllListenersOf(&mCommand); }
  void OnRedraw(C2DRectangle const&) { ++mCount; }

  Corvel::Graphics::I2DGraphics& mGraphics;
  Corvel::Core::TArgCommand<SRedrawCounter, C2DRectangle const&> mCommand;
  int mCount = 0;
};

class ParamTextControlTest : public ::testing::Test
{
protected:
  ParamTextControlTest() : mControl(&mParam.mParam, true), mHosted(mControl)
  {
    // Makes the control continuous, so that a drag can reach 0.7 without being rounded to a
    // position.
    mControl.GetControl().SetPositionsCount(-1);
    for (int s = 0; s < PushableWidget::kStatesCount; ++s)
      Graphics().SetStateTextColor(s, kColours[s]);
  }
  Corvel::DataModel::GUIWidgets::CTextControlGraphics& Graphics() { return mControl.GetTextControlGraphics(); }
  CColor Shown() { return mControl.GetTextDrawer().GetTextColor(); }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }

  SLoggedParam mParam;
  CGUIParamTextControl mControl;
  SHosted mHosted;
};

TEST_F(ParamTextControlTest, TextColourFollowsTheState)
{
  EXPECT_EQ(kColours[PushableWidget::kNormal], Shown());
  Mouse().OnMouseEnter(CInputEvent(C2DPoint(1, 1)));
  EXPECT_EQ(kColours[PushableWidget::kMouseOver], Shown());
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(1, 30)));
  EXPECT_EQ(kColours[PushableWidget::kPushed], Shown());
  // Going up from y 30 to 18 is 12 pixels, and 12 / 60 = 0.2 is added to the initial 0.5.
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(1, 18)));
  EXPECT_EQ(kColours[PushableWidget::kPushed], Shown());
  EXPECT_NEAR(0.7, mParam.Value(), 1e-9);  // the knob's 60 pixels
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(1, 18)));
  EXPECT_EQ(kColours[PushableWidget::kMouseOver], Shown());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
  // The pointer has not left the widget, so disabled takes precedence over mouse-over.
  mControl.SetEnabled(false);
  EXPECT_EQ(kColours[PushableWidget::kDisabled], Shown());
}

TEST_F(ParamTextControlTest, SettingAColourOnlyShowsTheCurrentState)
{
  SRedrawCounter redraws(mControl.GetTextDrawer());
  // Setting the colour that is already there requests no redraw, even for the state being shown.
  Graphics().SetStateTextColor(PushableWidget::kNormal, kColours[PushableWidget::kNormal]);
  EXPECT_EQ(0, redraws.mCount);
  CColor const other(1, 2, 3);
  // A colour for another state is stored and can be read back, but it neither shows nor causes a
  // redraw.
  Graphics().SetStateTextColor(PushableWidget::kPushed, other);
  EXPECT_EQ(other, Graphics().GetStateTextColor(PushableWidget::kPushed));
  EXPECT_EQ(kColours[PushableWidget::kNormal], Shown());
  EXPECT_EQ(0, redraws.mCount);
  Graphics().SetStateTextColor(PushableWidget::kNormal, other);
  EXPECT_EQ(other, Shown());
  EXPECT_EQ(1, redraws.mCount);
}

TEST_F(ParamTextControlTest, ShowsTheSystemTextColourUntilTheFirstStateChange)
{
  // A new control without a host, since the state colours of the fixture's control are already
  // set.
  SLoggedParam param;
  CGUIParamTextControl control(&param.mParam, true);
  EXPECT_EQ(SystemColour(0), control.GetTextDrawer().GetTextColor());
  control.GetTextControlGraphics().SetStateTextColor(PushableWidget::kPushed, CColor(9, 9, 9));
  EXPECT_EQ(SystemColour(0), control.GetTextDrawer().GetTextColor());
}

TEST(ParamTextControl, DrawerSizeFollowsTheTextAndTheWidget)
{
  SLoggedParam param(0.0, 100000.0, 0.0, 0.0);
  CGUIParamTextControl control(&param.mParam, true);
  auto& graphics = control.GetTextControlGraphics();
  control.GetTextDrawer().SetAutoSize(true);
  C2DSize const shortText = graphics.GetSize();
  // With auto size on, the longer text of 100000 widens the drawer without a call to SetSize.
  param.mParam.SetValue(100000.0);
  EXPECT_GT(graphics.GetSize().mWidth, shortText.mWidth);
  EXPECT_EQ(control.GetTextDrawer().GetSize(), graphics.GetSize());
  control.GetTextDrawer().SetAutoSize(false);
  // With auto size off the given size holds, except that the negative width is stored as 0. The
  // point (0, 0) is still hit, so the hit test does not depend on the width.
  graphics.SetSize(C2DSize(-5, 12));
  EXPECT_EQ(C2DSize(0, 12), graphics.GetSize());
  EXPECT_TRUE(graphics.HitTest(C2DPoint(0, 0)));
}

TEST(ParamTextControl, OpaqueFillsWithTheControlBackground)
{
  SLoggedParam param;
  CGUIParamTextControl opaque(&param.mParam, false);
  CGUIParamTextControl transparent(&param.mParam, true);
  C2DSize const size(60, 30);
  EXPECT_FALSE(opaque.GetGraphics()->IsTransparent());
  EXPECT_TRUE(transparent.GetGraphics()->IsTransparent());
  for (CGUIParamTextControl* control : {&opaque, &transparent})
    control->GetGraphics()->SetSize(size);
  SCanvas opaqueCanvas(size);
  opaque.GetGraphics()->Draw(*opaqueCanvas.mSurface, nullptr);
  SCanvas transparentCanvas(size);
  transparent.GetGraphics()->Draw(*transparentCanvas.mSurface, nullptr);
  // A corner holds no text.
  EXPECT_EQ(SystemColour(3), opaqueCanvas.At(size.mWidth - 1, size.mHeight - 1));
  // White is the untouched canvas, which shows that the transparent control fills no background.
  EXPECT_EQ(CColor(255, 255, 255), transparentCanvas.At(size.mWidth - 1, size.mHeight - 1));
}

TEST(ParamTextWidget, ShowsTheValueAndLetsTheMouseThrough)
{
  SLoggedParam param;
  CGUIParamTextWidget widget(&param.mParam);
  EXPECT_FALSE(widget.IsMouseSensitive());
  // The trailing space belongs to the viewer's text, so the comparison has to include it.
  EXPECT_STREQ("0.50 ", widget.GetTextViewer().GetValue());
  param.mParam.SetValue(0.25);
  EXPECT_STREQ("0.25 ", widget.GetTextViewer().GetValue());
  EXPECT_EQ(SystemColour(0), widget.GetTextDrawer().GetTextColor());
}

} // namespace
} // namespace CGUIParamTextTestUnit
