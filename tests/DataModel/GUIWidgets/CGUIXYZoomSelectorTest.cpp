/*
 * Checks a pad on which dragging a rectangle zooms both axes so that the selection fills the pad,
 * and on which a right click or a click with a modifier key resets the view. Mouse events go
 * through the hosted widget, and the results are read from logged zoom and offset parameters.
 * Tests call SetView first where they need a known view and empty logs. The remaining tests check
 * when the selection is drawn and which areas it asks to redraw.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIXYZoomSelector.h"

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIXYZoomSelectorTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIXYZoomSelector;
using namespace ParamWidgetTestSupport;

// A 200 x 100 selector at zoom 1 and offset 0 on both axes (zooms 1..16 by default 1, offsets -1..2 by
// default 0, wide enough to show unlimited results).
class ZoomSelectorTest : public ::testing::Test
{
protected:
  ZoomSelectorTest()
      : mXZoom(1.0, 16.0, 1.0, 1.0),
        mYZoom(1.0, 16.0, 1.0, 1.0),
        mXOffset(-1.0, 2.0, 0.0, 0.0),
        mYOffset(-1.0, 2.0, 0.0, 0.0),
        mSelector(&mX.mParam, &mY.mParam, &mXZoom.mParam, &mXOffset.mParam, &mYZoom.mParam, &mYOffset.mParam),
        mHosted(mSelector)
  {
    // Without fixed positions x and y can take the exact pointer fraction, which the drag test
    // compares to 1e-9.
    mSelector.GetXControl().SetPositionsCount(-1);
    mSelector.GetYControl().SetPositionsCount(-1);
    mSelector.GetGraphics()->SetSize(C2DSize(200, 100));
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  // Both the drag and the release report the end point, so the selection is complete before the
  // button goes up.
  void Drag(C2DPoint const& from, C2DPoint const& to, int modifiers = 0)
  {
    Mouse().OnLeftButtonDown(CInputEvent(from, modifiers));
    Mouse().OnMouseDrag(CInputEvent(to, modifiers));
    Mouse().OnLeftButtonUp(CInputEvent(to, modifiers));
  }
  SLoggedParam* Four[4] = {&mXZoom, &mYZoom, &mXOffset, &mYOffset};
  void SetView(double zoom, double offset)
  {
    for (SLoggedParam* p : {&mXZoom, &mYZoom})
      p->mParam.SetValue(zoom);
    for (SLoggedParam* p : {&mXOffset, &mYOffset})
      p->mParam.SetValue(offset);
    // Logs are cleared after the writes, so later counts cover only the mouse gesture.
    for (SLoggedParam* p : Four)
      p->mLog.Clear();
  }

  // The selector receives pointers to these parameters, so they are declared before it and outlive
  // it.
  SLoggedParam mX;
  SLoggedParam mY;
  SLoggedParam mXZoom;
  SLoggedParam mYZoom;
  SLoggedParam mXOffset;
  SLoggedParam mYOffset;
  CGUIXYZoomSelector mSelector;
  SHosted mHosted;
};

TEST_F(ZoomSelectorTest, SelectionFillsThePad)
{
  struct SCase
  {
    char const* mName;
    C2DPoint mFrom;
    C2DPoint mTo;
    double mXZoom;
    double mYZoom;
    double mXOffset;
    double mYOffset;
  };
  // Both end pixels belong to the selection: 50 to 149 is 100 pixels, so the zoom is 200 / 100 =
  // 2. The centre is (50 + 150) / 2 = 100, and the offset is 2 * 100 / 199 - 0.5. In y the
  // fraction is counted from the bottom: the centre 50 gives 2 * (1 - 50 / 99) - 0.5 = 98 / 99 -
  // 0.5. In the last case the end is held at the pad edge, pixel 199 by 99.
  SCase const cases[] = {
      {"centre", C2DPoint(50, 25), C2DPoint(149, 74), 2.0, 2.0, 200.0 / 199.0 - 0.5, 98.0 / 99.0 - 0.5},
      {"reverse", C2DPoint(149, 74), C2DPoint(50, 25), 2.0, 2.0, 200.0 / 199.0 - 0.5, 98.0 / 99.0 - 0.5},
      {"top-left quarter", C2DPoint(0, 0), C2DPoint(99, 49), 2.0, 2.0, 100.0 / 199.0 - 0.5, 148.0 / 99.0 - 0.5},
      {"released outside", C2DPoint(100, 50), C2DPoint(400, 300), 2.0, 2.0, 300.0 / 199.0 - 0.5, 48.0 / 99.0 - 0.5},
  };
  for (SCase const& c : cases)
  {
    SetView(1.0, 0.0);
    Drag(c.mFrom, c.mTo);
    EXPECT_NEAR(c.mXZoom, mXZoom.Value(), 1e-9) << c.mName;
    EXPECT_NEAR(c.mYZoom, mYZoom.Value(), 1e-9) << c.mName;
    EXPECT_NEAR(c.mXOffset, mXOffset.Value(), 1e-9) << c.mName;
    EXPECT_NEAR(c.mYOffset, mYOffset.Value(), 1e-9) << c.mName;
    for (SLoggedParam* p : Four)
    {
      EXPECT_EQ(1, p->Begins()) << c.mName;
      EXPECT_EQ(1, p->Ends()) << c.mName;
    }
    EXPECT_FALSE(mSelector.GetMousePart().IsDragging()) << c.mName;
  }
}

// A press and release on one pixel must not be taken for a one-pixel selection, which would ask
// for a huge zoom.
TEST_F(ZoomSelectorTest, ClickWithoutDragKeepsTheZooms)
{
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(30, 30)));
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(30, 30)));
  EXPECT_DOUBLE_EQ(1.0, mXZoom.Value());
  EXPECT_DOUBLE_EQ(1.0, mYZoom.Value());
  EXPECT_DOUBLE_EQ(0.0, mXOffset.Value());
  EXPECT_DOUBLE_EQ(0.0, mYOffset.Value());
}

TEST_F(ZoomSelectorTest, ResetsTheViewInOneGestureEach)
{
  struct SCase
  {
    char const* mName;
    bool mRight;
    int mModifiers;
    int mResetKey;
  };
  // The reset key applies to left clicks; the right click resets with no modifier held.
  SCase const cases[] = {{"right click", true, 0, Corvel::GUI::IMouseEvent::kAltKey},
                         {"Alt click", false, kAlt, Corvel::GUI::IMouseEvent::kAltKey},
                         {"Control click", false, kControl, Corvel::GUI::IMouseEvent::kControlKey}};
  for (SCase const& c : cases)
  {
    mSelector.GetMousePart().SetResetModifierKey(c.mResetKey);
    // Zoom 4 and offset 0.7 differ from the defaults 1 and 0, so a reset that did nothing would
    // show.
    SetView(4.0, 0.7);
    if (c.mRight)
    {
      Mouse().OnRightButtonDown(CInputEvent(C2DPoint(10, 10)));
      Mouse().OnRightButtonUp(CInputEvent(C2DPoint(10, 10)));
    }
    else
    {
      Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(10, 10), c.mModifiers));
      // Checked while the button is still down, since a reset click must not start a selection.
      EXPECT_FALSE(mSelector.GetMousePart().IsDragging()) << c.mName;
      Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(10, 10), c.mModifiers));
    }
    EXPECT_DOUBLE_EQ(1.0, mXZoom.Value()) << c.mName;
    EXPECT_DOUBLE_EQ(1.0, mYZoom.Value()) << c.mName;
    EXPECT_DOUBLE_EQ(0.0, mXOffset.Value()) << c.mName;
    EXPECT_DOUBLE_EQ(0.0, mYOffset.Value()) << c.mName;
    for (SLoggedParam* p : Four)
    {
      EXPECT_EQ(1, p->Begins()) << c.mName;
      EXPECT_EQ(1, p->Ends()) << c.mName;
    }
    EXPECT_EQ(0, mSelector.GetSelectorGraphics().GetSelection().mWidth) << c.mName;
  }
}

TEST_F(ZoomSelectorTest, SelectionIsDrawnOnlyWhileDragging)
{
  mSelector.GetSelectorGraphics().GetSelectionDrawer().SetColor(CColor(0, 0, 255));
  // A new canvas for each probe keeps pixels of an earlier drawing from being read.
  auto drawn = [&](int x, int y) {
    SCanvas canvas(C2DSize(200, 100));
    mSelector.GetGraphics()->Draw(*canvas.mSurface, nullptr);
    return canvas.At(x, y);
  };
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(50, 25)));
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(149, 74)));
  EXPECT_EQ(CColor(0, 0, 255), drawn(100, 50));
  // The pixel under the pointer is still inside the selection, and the next one diagonally is
  // outside.
  EXPECT_EQ(CColor(0, 0, 255), drawn(149, 74));
  EXPECT_EQ(CColor(255, 255, 255), drawn(150, 75));
  EXPECT_EQ(CColor(255, 255, 255), drawn(49, 24));
  // x and y follow the pointer during the drag.
  EXPECT_NEAR(149.0 / 199.0, mX.Value(), 1e-9);
  // y grows upward, so pointer row 74 of 0 to 99 gives (99 - 74) / 99 = 25 / 99.
  EXPECT_NEAR(25.0 / 99.0, mY.Value(), 1e-9);
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(149, 74)));
  EXPECT_EQ(CColor(255, 255, 255), drawn(100, 50));
}

TEST(ZoomSelectorGraphics, SelectionChangeRedrawsOldThenNew)
{
  Corvel::DataModel::GUIWidgets::CGUIXYZoomSelectorGraphics graphics;
  std::vector<C2DRectangle> redraws;
  struct SListener
  {
    void On(C2DRectangle const& r) { mRedraws->push_back(r); }
    std::vector<C2DRectangle>* mRedraws;
  } listener{&redraws};
  Corvel::Core::TArgCommand<SListener, C2DRectangle const&> command(&listener, &SListener::On);
  graphics.GetInvalidateEvent().AddListener(&command);
  graphics.SetSelection(C2DRectangle(5, 6, 7, 8));
  graphics.SetSelection(C2DRectangle(5, 6, 7, 8));
  // command is destroyed before graphics, so it has to be taken off the event first.
  graphics.GetInvalidateEvent().RemoveAllListenersOf(&command);
  // The first redraw covers the old, empty selection and the last one the new. The repeated call
  // may or may not add more, hence a lower bound.
  ASSERT_LE(2u, redraws.size());
  EXPECT_EQ(0, redraws.front().mWidth);
  EXPECT_EQ(5, redraws.back().mX);
  EXPECT_EQ(7, redraws.back().mWidth);
  EXPECT_TRUE(graphics.HitTest(C2DPoint(0, 0)));
  EXPECT_TRUE(graphics.IsTransparent());
}

} // namespace
} // namespace CGUIXYZoomSelectorTestUnit
