/*
 * Draws rulers on a recording surface and compares the text, order and boxes of their labels with
 * positions worked out by hand. A config supplies the positions span, which sets the step between
 * labels, and the labels start at the parameter's default, run up to the end and then continue
 * below the default. The fixture's Draw turns the recorded text calls into SLabel values, from
 * which small helpers take one column for comparison. The last test draws on real pixels instead.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/GraphTestSupport.h"

namespace CGUIRulerTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIRuler;
using Corvel::DataModel::GUIWidgets::CGUIRulerGraphics;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using namespace GraphTestSupport;

// The width and height depend on the font, so the tests compute with the recorded sizes and not
// with fixed numbers.
struct SLabel
{
  std::string mText;
  int mX;
  int mY;
  int mWidth;
  int mHeight;
};

// The labels drawn, in order, with their top-left corners in ruler coordinates.
std::vector<SLabel> Labels(CRecordingDrawSurface const& surface)
{
  std::vector<SLabel> labels;
  for (SDrawCall const& call : surface.Of("text"))
  {
    // Trailing spaces are cut, so "50 " compares equal to "50". A text made of spaces alone
    // becomes empty.
    std::string text = call.mText;
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    labels.push_back(SLabel{text, call.mDestination.mX, call.mDestination.mY, call.mDestination.mWidth,
                            call.mDestination.mHeight});
  }
  return labels;
}

std::vector<std::string> Texts(std::vector<SLabel> const& labels)
{
  std::vector<std::string> texts;
  for (SLabel const& label : labels)
    texts.push_back(label.mText);
  return texts;
}

std::vector<int> Lefts(std::vector<SLabel> const& labels)
{
  std::vector<int> lefts;
  for (SLabel const& label : labels)
    lefts.push_back(label.mX);
  return lefts;
}

// Parsing makes the comparison independent of the decimals shown: "25" and "25.0" are both 25. A
// text that does not start with a number makes stod throw, which fails the test.
std::vector<double> Values(std::vector<SLabel> const& labels)
{
  std::vector<double> values;
  for (SLabel const& label : labels)
    values.push_back(std::stod(label.mText));
  return values;
}

// A continuous configuration that claims a fixed positions span, so the default's position is not rounded
// to a graduation.
class CSpanConfig : public Corvel::DataModel::Controls::CParamViewerConfig
{
public:
  CSpanConfig(CParamInfo const& info, double span) : CParamViewerConfig(info), mSpan(span) {}
  // The step between labels is 1 / (span - 1) of the range: a span of 5 gives 0.25 and a span of 3
  // gives 0.5.
  double GetZoomedPositionsSpan() const override { return mSpan; }
  double mSpan;
};

// A real parameter 0..100.
class CRulerTest : public ::testing::Test
{
protected:
  CRulerTest() : mInfo(MakeAxis(kParamTypeReal, 0.0, 100.0, 0.0)) {}
  std::vector<SLabel> Draw(CGUIRulerGraphics& graphics)
  {
    CRecordingDrawSurface surface;
    graphics.Draw(surface, nullptr);
    EXPECT_TRUE(surface.mTransparentBackground);
    EXPECT_EQ(surface.mOffset.mDx, 0);  // the origin moves are undone
    EXPECT_EQ(surface.mOffset.mDy, 0);
    return Labels(surface);
  }

  CParamInfo mInfo;
};

TEST_F(CRulerTest, LabelsStartAtTheDefaultAndRepeatEveryStep)
{
  struct SCase
  {
    char const* mName;
    double mDefault;
    // Values in drawing order. With the default at 50 the positions are 0.5, 0.75 and 1, followed
    // by 0.25 and 0 on the way down.
    std::vector<double> mValues;
    std::vector<int> mLefts;
  };
  // The lefts at the labels' positions; a label on the range that would cross the right end is moved left
  // to end on the ruler's last column.
  SCase const cases[] = {
      {"default at the minimum", 0.0, {0, 25, 50, 75, 100}, {0, 25, 50, 75, 100}},
      {"default in the middle", 50.0, {50, 75, 100, 25, 0}, {50, 75, 100, 25, 0}},
      // 1.1 lies within half a step past the end: drawn at x 110 with the value limited to 100 (not an end
      // of the range, so left where it falls); -0.15 is beyond half a step below 0.
      {"default between graduations", 10.0, {10, 35, 60, 85, 100}, {10, 35, 60, 85, 110}},
  };
  for (SCase const& c : cases)
  {
    mInfo.SetDefault(c.mDefault);
    CSpanConfig config(mInfo, 5.0);
    CGUIRulerGraphics graphics(&config);
    // 101 columns leave 100 steps, so position p falls on x = 100 p and the expected lefts equal
    // the percentages.
    graphics.SetSize(C2DSize(101, 20));
    graphics.SetTextAlign(false);
    std::vector<SLabel> const labels = Draw(graphics);
    EXPECT_EQ(Values(labels), c.mValues) << c.mName;
    std::vector<int> lefts = c.mLefts;
    // The expected left of a label near the end depends on its width: one at 100 that is 20 wide
    // moves to min(100, 101 - 20) = 81. The loop stops at the shorter list, so a wrong number of
    // labels fails in a comparison and does not read past the end.
    for (size_t i = 0; i < lefts.size() && i < labels.size(); ++i)
      if (lefts[i] <= 100)
        lefts[i] = std::min(lefts[i], 101 - labels[i].mWidth);
    EXPECT_EQ(Lefts(labels), lefts) << c.mName;
  }
}

TEST_F(CRulerTest, RulerWidgetFollowsItsParameterThroughPositions)
{
  CParamInfo integers = MakeAxis(kParamTypeInteger, 0.0, 100.0, 0.0);
  CGUIRuler ruler(integers);
  // Five positions over 0..100 lie 25 apart, the same graduation as a span of 5.
  ruler.GetConfig().SetPositionsCount(5);
  CGUIRulerGraphics& graphics = ruler.GetRulerGraphics();
  graphics.SetSize(C2DSize(101, 20));
  graphics.SetTextAlign(false);
  std::vector<SLabel> labels = Draw(graphics);
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{"0", "25", "50", "75", "100"}));
  EXPECT_FALSE(ruler.IsMouseSensitive());

  // Reversed: the maximum at the left.
  ruler.GetConfig().SetReverse(true);
  labels = Draw(graphics);
  ASSERT_FALSE(labels.empty());
  for (SLabel const& label : labels)
  {
    // The label is found by its place and not by its index, so this check does not depend on the
    // drawing order.
    if (label.mX == 0)
    {
      EXPECT_EQ(label.mText, "100");
    }
  }

  // Centred labels move left by half their width.
  ruler.GetConfig().SetReverse(false);
  graphics.SetTextAlign(true);
  labels = Draw(graphics);
  EXPECT_EQ(labels[2].mText, "50");
  // The halving is an integer division: a label 15 wide moves left by 7, to 43.
  EXPECT_EQ(labels[2].mX, 50 - labels[2].mWidth / 2);
}

TEST_F(CRulerTest, VerticalLabelsRunUpwardRightAligned)
{
  CSpanConfig config(mInfo, 5.0);
  CGUIRulerGraphics graphics(&config);
  graphics.SetOrientation(1);
  graphics.SetSize(C2DSize(60, 101));
  graphics.SetTextAlign(false);
  std::vector<SLabel> labels = Draw(graphics);
  ASSERT_EQ(labels.size(), 5u);
  int const height = labels[0].mHeight;
  EXPECT_EQ(labels[0].mY, 101 - height);  // position 0 (at y 101), kept inside: it ends on the last row
  // Position p lies at y 101 - 100 p, so 0.25 is at 76.
  EXPECT_EQ(labels[1].mY, 76);
  EXPECT_EQ(labels[4].mY, 1);  // position 1
  for (SLabel const& label : labels)
    EXPECT_EQ(label.mX + label.mWidth, 59) << label.mText;

  graphics.SetTextAlign(true);
  std::vector<SLabel> const centred = Draw(graphics);
  ASSERT_EQ(centred.size(), 5u);
  int const shift = centred[0].mHeight / 2;
  // The shift has to exceed 1, or 1 - shift would not be negative and the check of the topmost
  // label would not exercise the limit at 0.
  EXPECT_GT(shift, 1);
  // Only the three middle labels move by the plain shift, since the first and the last are held
  // inside the ruler.
  for (size_t i = 1; i < 4; ++i)
    EXPECT_EQ(centred[i].mY, labels[i].mY - shift);
  // With a height of 12 the shift is 6: the label would start at 95 and end below the ruler, so it
  // starts at 89.
  EXPECT_EQ(centred[0].mY, std::min(101 - shift, 101 - height));
  EXPECT_EQ(centred[4].mY, 0);  // 1 - shift, kept inside

  graphics.SetMargin(4);
  labels = Draw(graphics);
  EXPECT_EQ(labels[0].mY, std::min(97 - shift, 101 - height));
  // A margin of 4 at both ends leaves 93 rows and so 92 steps, with position 0 at y 97. Position
  // 0.5 is 46 rows higher and position 1 is 92 rows higher.
  EXPECT_EQ(labels[2].mY, 97 - 46 - shift);
  EXPECT_EQ(labels[4].mY, std::max(97 - 92 - shift, 0));
}

TEST_F(CRulerTest, ContinuousRulersDrawOneLabelPerPixel)
{
  struct SCase
  {
    char const* mName;
    int mOrientation, mWidth, mHeight;
    size_t mLabels;
  };
  SCase const cases[] = {
      {"horizontal", 0, 200, 200, 200}, {"vertical", 1, 200, 200, 200}, {"one pixel wide", 0, 1, 20, 0}};
  for (SCase const& c : cases)
  {
    // The plain config sets no positions count, so the number of labels comes from the ruler's
    // length along its orientation.
    Corvel::DataModel::Controls::CParamViewerConfig config(mInfo);
    CGUIRulerGraphics graphics(&config);
    graphics.SetOrientation(c.mOrientation);
    graphics.SetSize(C2DSize(c.mWidth, c.mHeight));
    EXPECT_EQ(Draw(graphics).size(), c.mLabels) << c.mName;
  }
  // A span of 1 would make the step 1 / 0, so no labels are drawn.
  CSpanConfig one(mInfo, 1.0);
  CGUIRulerGraphics graphics(&one);
  graphics.SetSize(C2DSize(100, 20));
  EXPECT_TRUE(Draw(graphics).empty());
}

TEST_F(CRulerTest, HugeSpansAndFarDefaultsAreBounded)
{
  // A billion positions must not lead to a billion labels: the length of 100 pixels limits them,
  // give or take one for rounding.
  CSpanConfig huge(mInfo, 1.0e9);
  CGUIRulerGraphics graphics(&huge);
  graphics.SetSize(C2DSize(100, 20));
  std::vector<SLabel> labels = Draw(graphics);
  EXPECT_GE(labels.size(), 100u);
  EXPECT_LE(labels.size(), 101u);

  mInfo.SetDefault(-1.0e11);  // position -1e9
  // With a step of 0.25 the default lies four billion steps before the ruler, so drawing has to
  // skip to the labels near it and not walk there one by one.
  CSpanConfig far(mInfo, 5.0);
  CGUIRulerGraphics farGraphics(&far);
  farGraphics.SetSize(C2DSize(101, 20));
  farGraphics.SetTextAlign(false);
  labels = Draw(farGraphics);
  EXPECT_LE(labels.size(), 20u);
  std::vector<int> inside;
  // A few labels may fall outside the ruler, so only those on columns 0 to 100 are counted: the
  // positions 0, 0.25, 0.5, 0.75 and 1.
  for (SLabel const& label : labels)
    if (label.mX >= 0 && label.mX <= 100)
      inside.push_back(label.mX);
  EXPECT_EQ(inside.size(), 5u);
}

TEST_F(CRulerTest, SettersRedrawAndSizeFollowsTheText)
{
  CSpanConfig config(mInfo, 5.0);
  CGUIRulerGraphics graphics(&config);
  graphics.SetSize(C2DSize(100, 3));
  CRedrawCounter redraws(graphics);
  // These four calls pass the values already in force, so none of them requests a redraw.
  graphics.SetTextColor(graphics.GetTextDrawer().GetTextColor());
  graphics.SetTextAlign(true);
  graphics.SetMargin(0);
  graphics.SetOrientation(0);
  EXPECT_EQ(redraws.mCount, 0);
  graphics.SetTextColor(CColor(1, 2, 3));
  // Setting a font requests a redraw even when it is the current one, which makes three together
  // with the colour and the margin.
  graphics.SetFont(graphics.GetTextDrawer().GetFont());
  graphics.SetMargin(2);
  EXPECT_EQ(redraws.mCount, 3);
  // The change is made on the config alone, so the graphics must be listening to it.
  config.SetReverse(true);
  EXPECT_EQ(redraws.mCount, 4);
  // The height grows from 3 to fit the text, while the width along the ruler is kept.
  graphics.UpdateSize();
  EXPECT_EQ(graphics.GetSize().mWidth, 100);
  EXPECT_GT(graphics.GetSize().mHeight, 3);
}

TEST_F(CRulerTest, LabelsShowOnPixels)
{
  // A span of 3 puts the second label near x 60, which leaves column 40 free between it and the
  // first.
  CSpanConfig config(mInfo, 3.0);
  CGUIRulerGraphics graphics(&config);
  graphics.SetSize(C2DSize(120, 20));
  graphics.SetTextAlign(false);
  graphics.SetTextColor(CColor(0, 0, 0));
  CPixelCanvas canvas(C2DSize(120, 20));
  graphics.Draw(canvas.GetSurface(), nullptr);
  // Some dark pixels inside the first label's box ("0.0" at the left edge), none in the gap after it.
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 15; ++x)
      dark += canvas.Pixel(x, y).mRed < 128 ? 1 : 0;
  EXPECT_GT(dark, 0);
  for (int y = 0; y < 20; ++y)
    EXPECT_EQ(canvas.Pixel(40, y), CColor(255, 255, 255));
}

} // namespace
} // namespace CGUIRulerTestUnit
