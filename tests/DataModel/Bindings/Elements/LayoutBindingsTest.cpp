/*
 * Exercises the bindings that expose a layout cell's margins, sizes, limits, alignment, group
 * settings and parent options as named parameters. The fixture nests a box in a column in a root;
 * tests reference names, publish the column, write or read parameters and compare them with the
 * cells. Sizes and positions have meaning only after a layout pass, so tests that check them call
 * LayOut() first. Publishing runs in separate steps for the cell, the group and the options, and
 * the refusal tests pin down which steps go on after a name is taken.
 */
#include "Corvel/DataModel/Bindings/Elements/LayoutBindings.h"

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/CTableLayoutCell.h"
#include "DataModel/Bindings/Elements/ElementBindingsTestSupport.h"

namespace LayoutBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::DataModel::Bindings;
namespace Objects = Corvel::DataModel::Objects;
using Corvel::Core::C2DPoint;
using Corvel::Core::C2DSize;
using Corvel::Core::C2DVector;
using Corvel::DataModel::Bindings::Testing::CEventCounter;
using Corvel::DataModel::Bindings::Testing::CModelFixture;
using Corvel::DataModel::Bindings::Testing::TextOf;

// A skin root holding COLUMN c1 (a vertical group with a 40 x 30 box inside), laid out at (0, 0).
class LayoutBindingsTest : public ::testing::Test, public CModelFixture
{
protected:
  // The column's arguments 5, 6, 2 and 1 come back as the defaults of its horizontal margin,
  // vertical margin, spacing and layout type.
  LayoutBindingsTest()
      : mRoot(300, 200, 0, 0, 0, 1), mColumn(0, 0, 5, 6, 2, 1), mBox(40, 30, 0, 0, 0, 1)
  {
    // The root and the box keep the sizes they were given. The column is left to size itself, so
    // its width follows from the box and the margins.
    mRoot.SetAutoSize(false);
    mBox.SetAutoSize(false);
    // The added cells are members of the fixture and are passed with 0 as the last argument; the
    // test that adds a cell made with new passes 1.
    mColumn.AddCell(&mBox, nullptr, 0);
    // The options describe the column's place within its parent, which is why they come from the
    // root's AddCell() and not from the column.
    mOptions = mRoot.AddCell(&mColumn, nullptr, 0);
  }
  ~LayoutBindingsTest() override { mModel.Clear(); }

  void LayOut() { mRoot.Layout(C2DPoint(0, 0)); }
  bool PublishColumn(char const* id = "c1")
  {
    // The column is passed twice, as the cell and as the group, so that both sets of properties
    // are published. Default ranges apply to margins and spacing.
    return PublishLayoutElementProperties(mModel, id, mColumn, &mColumn, mOptions, SLayoutRanges());
  }

  Layout::CGroupLayoutCell mRoot;
  Layout::CGroupLayoutCell mColumn;
  Layout::CGroupLayoutCell mBox;
  Layout::ILayoutOptions* mOptions = nullptr;
};

TEST_F(LayoutBindingsTest, PublishesOnlyReferencedNamesOfElementsWithAnId)
{
  Reference("*");
  // An element without an id is skipped and still counts as success. Both spellings checked below
  // are names that a missing id could have led to, with and without the dot.
  EXPECT_TRUE(PublishLayoutElementProperties(mModel, "", mColumn, &mColumn, mOptions, SLayoutRanges()));
  EXPECT_TRUE(PublishLayoutElementProperties(mModel, nullptr, mColumn, &mColumn, mOptions, SLayoutRanges()));
  EXPECT_FALSE(Has(".h_margin"));
  EXPECT_FALSE(Has("h_margin"));

  // A second model is needed because the wildcard reference of the first one would let the other
  // names in.
  CModelFixture other;
  other.Reference("c1.spacing");
  EXPECT_TRUE(PublishLayoutElementProperties(other.mModel, "c1", mColumn, &mColumn, mOptions, SLayoutRanges()));
  EXPECT_NE(nullptr, other.Param("c1.spacing"));
  for (char const* name : {"c1.h_margin", "c1.width", "c1.layout_type", "c1.h_align", "c1.flex", "c1.h_position"})
    EXPECT_FALSE(other.Has(name)) << name;
  other.mModel.Clear();
}

TEST_F(LayoutBindingsTest, EveryPropertyHasItsInfo)
{
  Reference("*");
  // Set before publishing, to show that the default of an offset stays 0 and does not follow the
  // current value, as the defaults of the margins do.
  mColumn.SetOffset(C2DVector(7, 3));
  // The layout must run before publishing, since the defaults of width and position are taken from
  // its result.
  LayOut();
  ASSERT_TRUE(PublishColumn());
  struct SRow
  {
    char const* name;
    char const* display;
    double minimum, maximum, defaultValue;
    int type;
    double textValue;
    char const* text;
  };
  // The numbers follow from the fixture. The width is the box plus both margins, 40 + 5 + 5 = 50,
  // and the centered column starts at (300 - 50) / 2 = 125.
  SRow const rows[] = {
      {"c1.h_margin", "H Margin", -100, 100, 5, 1, 5, "5"},
      {"c1.v_margin", "V Margin", -100, 100, 6, 1, 6, "6"},
      {"c1.internal_h_align", "Internal H-Align", 0, 2, 0, 1, 2, "right"},
      {"c1.internal_v_align", "Internal V-Align", 0, 2, 0, 1, 0, "top"},
      {"c1.display", "Display", 0, 1, 1, 0, 0, "false"},
      {"c1.width", "Width", 0, 2147483647.0, 50, 1, 50, "50"},
      {"c1.height", "Height", 0, 2147483647.0, 200, 1, 12, "12"},
      {"c1.min_width", "Min Width", -1, 2147483647.0, -1, 1, -1, "-1"},
      {"c1.max_height", "Max Height", -1, 2147483647.0, -1, 1, 3, "3"},
      {"c1.h_position", "H Position", 0, 2147483647.0, 125, 1, 4, "4"},
      {"c1.h_offset", "Horizontal Offset", 0, 2147483647.0, 0, 1, 7, "7"},
      {"c1.v_offset", "Vertical Offset", 0, 2147483647.0, 0, 1, 3, "3"},
      {"c1.layout_type", "Layout", 0, 2, 1, 1, 2, "stack"},
      {"c1.spacing", "Spacing", -100, 100, 2, 1, 2, "2"},
      {"c1.reflow", "Reflow", 0, 1, 0, 0, 1, "On"},
      {"c1.h_align", "H Align", 0, 2, 1, 1, 0, "left"},
      {"c1.v_align", "V Align", 0, 2, 1, 1, 2, "bottom"},
      {"c1.flex", "Flex", 0, 100, 0, 2, 3, "3"},
  };
  for (SRow const& row : rows)
  {
    // The constant lookup also finds writable parameters, so one loop can cover them together with
    // the read-only position.
    Objects::IConstCaptureParam* const param = ConstParam(row.name);
    ASSERT_NE(nullptr, param) << row.name;
    Objects::IConstParamInfo const& info = param->GetInfo();
    EXPECT_STREQ(row.display, info.GetName()) << row.name;
    EXPECT_EQ(row.minimum, info.GetMin()) << row.name;
    EXPECT_EQ(row.maximum, info.GetMax()) << row.name;
    EXPECT_EQ(row.type, static_cast<int>(info.GetType())) << row.name;
    EXPECT_EQ(row.text, TextOf(info, row.textValue)) << row.name;
    // The default of a size is a layout result, so it is left out of the table comparison. The
    // width is compared with the column itself after the loop.
    if (std::string(row.name) != "c1.width" && std::string(row.name) != "c1.height")
    {
      EXPECT_EQ(row.defaultValue, info.GetDefault()) << row.name;
    }
  }
  // Sizes and offsets: the laid-out size is the default; the offset's default is 0 while it reads 7.
  EXPECT_EQ(mColumn.GetSize().GetWidth(), ConstParam("c1.width")->GetInfo().GetDefault());
  EXPECT_EQ(7.0, ConstParam("c1.h_offset")->GetValue());
  EXPECT_EQ(0.0, ConstParam("c1.h_offset")->GetInfo().GetDefault());
}

TEST_F(LayoutBindingsTest, WidthWriteFixesTheWidthOnlyAndNotifiesThroughTheSizeEvent)
{
  Reference("c1.width");
  Reference("c1.height");
  LayOut();
  ASSERT_TRUE(PublishColumn());
  Objects::ICaptureParam* const width = Param("c1.width");
  ASSERT_NE(nullptr, width);
  EXPECT_EQ(static_cast<double>(mColumn.GetSize().GetWidth()), width->GetValue());
  // Remembered before the write, to show that fixing the width leaves the height as it was laid
  // out.
  int const height = mColumn.GetSize().GetHeight();
  CEventCounter widthEvents(&width->GetValueChangedEvent());
  CEventCounter heightEvents(&Param("c1.height")->GetValueChangedEvent());

  // The fraction is dropped, giving 120. The new size is checked after another layout, and write
  // and layout together must raise a single event.
  width->SetValue(120.9);
  LayOut();
  EXPECT_EQ(120, mColumn.GetSize().GetWidth());
  EXPECT_EQ(120.0, width->GetValue());
  EXPECT_EQ(height, mColumn.GetSize().GetHeight());
  EXPECT_EQ(1, widthEvents.mCount);
  EXPECT_EQ(1, heightEvents.mCount); // one size event serves both

  // Same width again: nothing changes, nothing is announced.
  width->SetValue(120.0);
  EXPECT_EQ(1, widthEvents.mCount);

  // A later layout keeps the fixed width.
  LayOut();
  EXPECT_EQ(120, mColumn.GetSize().GetWidth());
}

TEST_F(LayoutBindingsTest, LimitsAlignmentsDisplayAndOffsets)
{
  Reference("*");
  // Both limits start with two distinct values, so a write to one dimension that damaged the other
  // would show: (10, 20) must become (-1, 20).
  mColumn.SetMinimumSize(C2DSize(10, 20));
  mColumn.SetMaximumSize(C2DSize(100, 90));
  ASSERT_TRUE(PublishColumn());

  Param("c1.min_width")->SetValue(-1);
  EXPECT_EQ(C2DSize(-1, 20), mColumn.GetMinimumSize());
  Param("c1.max_height")->SetValue(-1);
  EXPECT_EQ(C2DSize(100, -1), mColumn.GetMaximumSize());

  // Truncated to 2, which is the right alignment; rounding to 3 would leave the range.
  Param("c1.internal_h_align")->SetValue(2.7);
  EXPECT_EQ(Core::Align::eRight, mColumn.GetInternalHAlign());
  EXPECT_EQ("right", TextOf(Param("c1.internal_h_align")->GetInfo(), 2));

  CEventCounter display(&Param("c1.display")->GetValueChangedEvent());
  Param("c1.display")->SetValue(0);
  Param("c1.display")->SetValue(0);
  // The second write repeats the value and is announced nevertheless, unlike a repeated width.
  EXPECT_EQ(2, display.mCount);
  EXPECT_FALSE(mColumn.GetDisplay());

  // The fraction is cut towards zero, so -4.9 becomes -4. The minimum of 0 in the info does not
  // clamp the write, and the horizontal offset is untouched.
  Param("c1.v_offset")->SetValue(-4.9);
  EXPECT_EQ(0, mColumn.GetOffset().mDx);
  EXPECT_EQ(-4, mColumn.GetOffset().mDy);

  Param("c1.h_align")->SetValue(0);
  EXPECT_EQ(Core::Align::eLeft, mOptions->GetHAlign());
  // The flex factor keeps its fraction, unlike the integer properties around it, and 2.5 is exact
  // as a float.
  Param("c1.flex")->SetValue(2.5);
  EXPECT_EQ(2.5f, mOptions->GetFlex());
  Param("c1.spacing")->SetValue(-3.9);
  EXPECT_EQ(-3, mColumn.GetSpacing());
  // One half already switches the flag on; truncating it first would give off.
  Param("c1.reflow")->SetValue(0.5);
  EXPECT_TRUE(mColumn.GetReflow());
}

TEST_F(LayoutBindingsTest, PositionIsReadOnlyAndFollowsTheLayout)
{
  Reference("c1.h_position");
  LayOut();
  ASSERT_TRUE(PublishColumn());
  EXPECT_EQ(nullptr, Param("c1.h_position"));
  Objects::IConstCaptureParam* const position = ConstParam("c1.h_position");
  ASSERT_NE(nullptr, position);
  EXPECT_EQ(125.0, position->GetValue());
  CEventCounter events(&position->GetValueChangedEvent());
  // The alignment is changed on the options directly. The column moves in the layout that follows,
  // from 125 to the left edge at 0.
  mOptions->SetHAlign(Core::Align::eLeft);
  LayOut();
  EXPECT_EQ(0.0, position->GetValue());
  // A lower bound, because the number of events a layout raises is not part of what is checked.
  EXPECT_LE(1, events.mCount);
}

TEST_F(LayoutBindingsTest, OutOfRangeEnumerationsAreStoredAndLaidOutSafely)
{
  Reference("*");
  ASSERT_TRUE(PublishColumn());
  // The infos give a range of 0 to 2 for these properties, but the values go through as written
  // and can be read back, as the 5 and the 7 show.
  Param("c1.layout_type")->SetValue(5);
  Param("c1.internal_h_align")->SetValue(7);
  Param("c1.internal_v_align")->SetValue(-3);
  Param("c1.h_align")->SetValue(9);
  EXPECT_EQ(5, mColumn.GetLayoutType());
  EXPECT_EQ(7.0, Param("c1.internal_h_align")->GetValue());
  LayOut();
  // With a second cell the group also has to arrange cells relative to each other under the
  // unknown layout type. No expectation follows; the test passes when the layout returns.
  mColumn.AddCell(new Layout::CGroupLayoutCell(5, 5, 0, 0, 0, 0), nullptr, 1);
  LayOut();
}

TEST_F(LayoutBindingsTest, RefusedMarginStopsCellAndGroupStepsButNotOptions)
{
  Reference("*");
  // The horizontal margin comes first in the cell step. Its refusal skips the rest of that step
  // and the whole group step, while the options are still published and the call returns false.
  Occupy("c1.h_margin");
  EXPECT_FALSE(PublishColumn());
  for (char const* name : {"c1.v_margin", "c1.width", "c1.v_offset", "c1.layout_type", "c1.spacing", "c1.reflow"})
    EXPECT_FALSE(Has(name)) << name;
  for (char const* name : {"c1.h_align", "c1.v_align", "c1.flex"})
    EXPECT_NE(nullptr, Param(name)) << name;
}

TEST_F(LayoutBindingsTest, RefusedGroupOrOptionsPropertyFailsTheElement)
{
  Reference("*");
  // The spacing lies between the layout type and the reflow flag, so the group step is cut off in
  // the middle: the former is there, the latter is not.
  Occupy("c1.spacing");
  EXPECT_FALSE(PublishColumn());
  EXPECT_NE(nullptr, Param("c1.layout_type"));
  EXPECT_FALSE(Has("c1.reflow"));
  EXPECT_NE(nullptr, Param("c1.flex"));

  CModelFixture other;
  other.Reference("*");
  // The same check for the options step. The cell and group steps are complete by then, and the
  // flex factor after the refused alignment is missing.
  other.Occupy("c1.v_align");
  EXPECT_FALSE(PublishLayoutElementProperties(other.mModel, "c1", mColumn, &mColumn, mOptions, SLayoutRanges()));
  EXPECT_NE(nullptr, other.Param("c1.v_offset"));
  EXPECT_NE(nullptr, other.Param("c1.reflow"));
  EXPECT_FALSE(other.Has("c1.flex"));
  other.mModel.Clear();
}

TEST_F(LayoutBindingsTest, TableHasNoGroupPropertiesAndIgnoresItsCellStep)
{
  Reference("*");
  Layout::CTableLayoutCell table(0, 0, 1, 1, 0, 0);
  Layout::ILayoutOptions* const options = mRoot.AddCell(&table, nullptr, 0);
  Occupy("t1.h_margin");
  // The group argument is null, so no group properties appear. The taken margin stops the cell
  // step as it does for a group, but here the result remains true.
  EXPECT_TRUE(PublishLayoutElementProperties(mModel, "t1", table, nullptr, options, SLayoutRanges()));
  for (char const* name : {"t1.layout_type", "t1.spacing", "t1.reflow", "t1.v_margin"})
    EXPECT_FALSE(Has(name)) << name;
  EXPECT_NE(nullptr, Param("t1.h_align"));
  // The table is a local variable, so the root has to let go of it before the test body ends.
  mRoot.RemoveCell(&table, false);
}

TEST_F(LayoutBindingsTest, RootPublishesNoOptions)
{
  Reference("*");
  // The root has no parent and therefore no options to pass; null skips that step without making
  // the call fail.
  EXPECT_TRUE(PublishLayoutElementProperties(mModel, "root", mRoot, &mRoot, nullptr, SLayoutRanges()));
  EXPECT_NE(nullptr, Param("root.width"));
  for (char const* name : {"root.h_align", "root.v_align", "root.flex"})
    EXPECT_FALSE(Has(name)) << name;
}

TEST(LayoutRangesTest, AttributesGiveTheMarginAndSpacingRanges)
{
  // Values that cannot be used leave the default limits of -100 and 100 in place: "12px" has
  // trailing text, 99999999999 does not fit into 32 bits, and the remaining limits are not given.
  Containers::CNamedAttributes attributes;
  attributes.SetValue("min_h_margin", "-5");
  attributes.SetValue("max_v_margin", "40");
  attributes.SetValue("max_spacing", "12px");
  attributes.SetValue("min_spacing", "99999999999");
  SLayoutRanges const ranges = ReadLayoutRanges(attributes);
  EXPECT_EQ(-5, ranges.minHMargin);
  EXPECT_EQ(100, ranges.maxHMargin);
  EXPECT_EQ(-100, ranges.minVMargin);
  EXPECT_EQ(40, ranges.maxVMargin);
  EXPECT_EQ(-100, ranges.minSpacing);
  EXPECT_EQ(100, ranges.maxSpacing);
}

} // namespace
} // namespace LayoutBindingsTestUnit
