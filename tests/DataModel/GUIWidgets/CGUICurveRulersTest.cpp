/*
 * Checks the labels that the X and Y curve rulers draw. A test binds a ruler to the fixture's
 * curve, sizes its graphics, and reads back the text calls that DrawTexts collects from a
 * recording surface. Label count and zoom are set on the ranges of the ruler's curve viewer, so a
 * changed label shows that the setting reached the ruler graphics. Label texts are parsed back to
 * numbers, which keeps the checks independent of their formatting.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveRulers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/GraphTestSupport.h"

namespace CGUICurveRulersTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIXCurveRuler;
using Corvel::DataModel::GUIWidgets::CGUIYCurveRuler;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

std::vector<SDrawCall> DrawTexts(Corvel::DataModel::GUIWidgets::CGUIRulerGraphics& graphics)
{
  CRecordingDrawSurface surface;
  graphics.Draw(surface, nullptr);
  return surface.Of("text");
}

// x 0..10 continuous, y 0..100 continuous.
class CCurveRulersTest : public ::testing::Test
{
protected:
  CCurveRulersTest()
  {
    SetUpCurve(mCurve, MakeAxis(kParamTypeReal, 0.0, 10.0, 0.0), MakeAxis(kParamTypeReal, 0.0, 100.0, 0.0),
               CIdentityFunction());
  }
  CCaptureCurve mCurve;
};

TEST_F(CCurveRulersTest, XScaleLabelsTheInputAxisOnePerPixelWhenContinuous)
{
  CGUIXCurveRuler ruler(&mCurve);
  ruler.GetRulerGraphics().SetSize(C2DSize(150, 20));
  // A continuous axis has no fixed number of positions, so the 150 pixel width decides: one label
  // per pixel. Setting 11 positions below replaces that with 11 labels over 0..10.
  EXPECT_EQ(DrawTexts(ruler.GetRulerGraphics()).size(), 150u);
  EXPECT_FALSE(ruler.IsMouseSensitive());
  ruler.GetCurveViewer().GetInputRange().SetPositionsCount(11);
  std::vector<SDrawCall> const texts = DrawTexts(ruler.GetRulerGraphics());
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(std::stod(texts.back().mText), 10.0);
  EXPECT_EQ(texts[0].mDestination.mY, 0);  // horizontal
}

TEST_F(CCurveRulersTest, YScaleRedrawsWithZoomedLabels)
{
  CGUIYCurveRuler ruler(&mCurve);
  ruler.GetRulerGraphics().SetSize(C2DSize(60, 101));
  ruler.GetCurveViewer().GetOutputRange().SetPositionsCount(5);
  std::vector<SDrawCall> texts = DrawTexts(ruler.GetRulerGraphics());
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(std::stod(texts.back().mText), 100.0);
  // Vertical and centred: the top label (at 1 - half its height) is kept inside the scale.
  EXPECT_EQ(texts.back().mDestination.mY, 0);

  CRedrawCounter redraws(ruler.GetRulerGraphics());
  ruler.GetCurveViewer().GetOutputRange().SetZoom(2.0);
  // A lower bound, so one zoom change may raise more than one redraw.
  EXPECT_GE(redraws.mCount, 1);
  texts = DrawTexts(ruler.GetRulerGraphics());
  ASSERT_FALSE(texts.empty());
  // Starting from 0 is enough because the axis begins at 0 and has no negative values.
  double highest = 0.0;
  for (SDrawCall const& text : texts)
    highest = std::max(highest, std::stod(text.mText));
  EXPECT_EQ(highest, 50.0);  // the top of the widget now shows half the range
}

TEST_F(CCurveRulersTest, CentredYScaleMovesAllLabelsUpByHalfTheFirstHeight)
{
  CGUIYCurveRuler ruler(&mCurve);
  ruler.GetRulerGraphics().SetSize(C2DSize(60, 101));
  ruler.GetCurveViewer().GetOutputRange().SetPositionsCount(3);
  ruler.GetRulerGraphics().SetTextAlign(false);
  std::vector<SDrawCall> const plain = DrawTexts(ruler.GetRulerGraphics());
  ruler.GetRulerGraphics().SetTextAlign(true);
  std::vector<SDrawCall> const centred = DrawTexts(ruler.GetRulerGraphics());
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(centred.size(), 3u);
  // Drawn from the default (the bottom) upward. The middle label moves up by half the first label's height;
  // the end labels stay inside the scale.
  int const height = plain[0].mDestination.mHeight;
  EXPECT_EQ(plain[0].mDestination.mY, 101 - height);
  EXPECT_EQ(centred[0].mDestination.mY, 101 - height);
  // The shift uses integer division, so an odd height moves the label by the rounded-down half.
  EXPECT_EQ(centred[1].mDestination.mY, plain[1].mDestination.mY - height / 2);
  EXPECT_EQ(centred[2].mDestination.mY, 0);
}

} // namespace
} // namespace CGUICurveRulersTestUnit
