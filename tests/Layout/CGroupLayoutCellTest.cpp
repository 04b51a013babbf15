/*
 * Checks how a group cell sizes itself and places its children in rows, columns and stacks, with
 * flex, relative widths, wrapping, hidden children, insertion order and ownership. The fixture
 * makes a group, adds boxes of known size and runs a layout from a given origin. Two kinds of
 * position are then compared: OriginOf includes the origin passed to Layout, while GetPosition
 * counts from the area inside the group's margins. When a child is hidden or given a minimum size
 * after a first pass, RequestLayout comes before the next one.
 */
#include "Corvel/Layout/CGroupLayoutCell.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Layout/LayoutTestCells.h"

namespace Corvel {
namespace Layout {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CBox;
using Testing::OriginOf;

CLayoutOptions Flex(float flex)
{
  CLayoutOptions options;
  options.SetFlex(flex);
  return options;
}

CLayoutOptions TopLeft()
{
  CLayoutOptions options;
  options.SetHAlign(Core::Align::eLeft);
  options.SetVAlign(Core::Align::eTop);
  return options;
}

// A group with boxes of the given sizes, each added with its options (default options when none given).
class CGroupFixture : public ::testing::Test
{
protected:
  void MakeGroup(int width, int height, int hMargin, int vMargin, int spacing, int type, bool autoSize)
  {
    mGroup.reset(new CGroupLayoutCell(width, height, hMargin, vMargin, spacing, type));
    mGroup->SetAutoSize(autoSize);
  }

  // The fixture owns the box and only lends it to the group, which the last argument of 0 says.
  // The returned reference stays good when more boxes are added, since the vector moves its
  // pointers and not the boxes.
  CBox& Add(int width, int height, CLayoutOptions const* options = nullptr)
  {
    mBoxes.emplace_back(new CBox(width, height));
    mGroup->AddCell(mBoxes.back().get(), options, 0);
    return *mBoxes.back();
  }

  std::vector<int> Widths() const
  {
    std::vector<int> widths;
    for (auto const& box : mBoxes)
      widths.push_back(box->GetSize().mWidth);
    return widths;
  }

  // Members are destroyed in reverse order of declaration, so this one must stay above mGroup.
  std::vector<std::unique_ptr<CBox>> mBoxes; // outlive the group, which lends them
  std::unique_ptr<CGroupLayoutCell> mGroup;
};

TEST_F(CGroupFixture, RowContentWidthAddsMarginsAndSpacing)
{
  MakeGroup(0, 0, 2, 0, 5, eHorizontal, true);
  Add(10, 4);
  Add(20, 6);
  Add(30, 4);
  mGroup->Layout(C2DPoint(0, 0));
  // The width is 2 + 10 + 5 + 20 + 5 + 30 + 2 = 74, and the height is that of the tallest child.
  // The second box starts at 2 + 10 + 5 = 17, the third at 17 + 20 + 5 = 42.
  EXPECT_EQ(C2DSize(74, 6), mGroup->GetSize());
  EXPECT_EQ(2, OriginOf(*mBoxes[0]).mX);
  EXPECT_EQ(0, mBoxes[0]->GetPosition().mX); // relative to the area inside the margins
  EXPECT_EQ(17, OriginOf(*mBoxes[1]).mX);
  EXPECT_EQ(42, OriginOf(*mBoxes[2]).mX);
  EXPECT_EQ(1, OriginOf(*mBoxes[0]).mY); // centred in the row's height
}

TEST_F(CGroupFixture, EmptyGroupsHaveTheirMarginsOnTheMainAxis)
{
  MakeGroup(0, 0, 3, 4, 5, eHorizontal, true);
  mGroup->Layout(C2DPoint(0, 0));
  // Both margins of the main axis count, 3 + 3 for the row and 4 + 4 for the column below, but no
  // spacing and nothing across. An empty stack has no main axis and comes out as zero.
  EXPECT_EQ(C2DSize(6, 0), mGroup->GetSize());
  mGroup->SetLayoutType(eVertical);
  mGroup->Layout(C2DPoint(0, 0));
  EXPECT_EQ(C2DSize(0, 8), mGroup->GetSize());
  mGroup->SetLayoutType(eStack);
  mGroup->Layout(C2DPoint(0, 0));
  EXPECT_EQ(C2DSize(0, 0), mGroup->GetSize());
}

TEST_F(CGroupFixture, FlexSharesTheExtraByWeightPassingTheRoundingOn)
{
  struct SCase
  {
    const char* mName;
    int mWidth;
    std::vector<int> mChildWidths;
    std::vector<float> mFlex;
    std::vector<int> mExpected;
  };
  // In the first case 30 are left over and split 10 to 20. In the second each share of 10 is 3.33:
  // the first rounds to 3 and passes 0.33 on, the second makes 3.67 and rounds to 4, and the third
  // gets 3, so the sum is exactly 100. In the third case -20 is split evenly.
  const SCase cases[] = {
    {"weights 1 and 2", 100, {30, 40}, {1.0f, 2.0f}, {40, 60}},
    {"three equal weights share 10", 100, {30, 30, 30}, {1.0f, 1.0f, 1.0f}, {33, 34, 33}},
    {"a negative extra shrinks", 50, {30, 40}, {1.0f, 1.0f}, {20, 30}},
    {"flex 0 does not grow", 100, {30, 40}, {0.0f, 1.0f}, {30, 70}},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The old group goes first, because it still points to the boxes that the next line deletes.
    mGroup.reset();
    mBoxes.clear();
    MakeGroup(c.mWidth, 10, 0, 0, 0, eHorizontal, false);
    for (size_t i = 0; i < c.mChildWidths.size(); ++i)
    {
      const CLayoutOptions options = Flex(c.mFlex[i]);
      Add(c.mChildWidths[i], 10, &options);
    }
    mGroup->Layout(C2DPoint(0, 0));
    EXPECT_EQ(c.mExpected, Widths());
  }
}

TEST_F(CGroupFixture, ColumnFlexGrowsHeights)
{
  MakeGroup(10, 50, 0, 0, 0, eVertical, false);
  const CLayoutOptions one = Flex(1.0f);
  Add(10, 10, &one);
  Add(10, 10, &one);
  mGroup->Layout(C2DPoint(0, 0));
  // Of 50 the children use 20, so each gets 15 of the remaining 30, and the second starts where
  // the first ends.
  EXPECT_EQ(25, mBoxes[0]->GetSize().mHeight);
  EXPECT_EQ(25, mBoxes[1]->GetSize().mHeight);
  EXPECT_EQ(25, mBoxes[1]->GetPosition().mY);
}

TEST_F(CGroupFixture, RelativeWidthTakesAFractionOfTheInnerWidthAndCountsWithItsMinimum)
{
  MakeGroup(100, 20, 10, 0, 0, eHorizontal, false);
  CLayoutOptions half;
  half.SetRelativeWidth(0.5f);
  CBox& child = Add(5, 5, &half);
  mGroup->UpdateLayout();
  // Only the two margins of 10 are counted, as the child's width of 5 is ignored.
  EXPECT_EQ(20, mGroup->GetContentSize().mWidth); // the relative child counts with no width
  mGroup->Layout(C2DPoint(0, 0));
  // The fraction applies to the width inside the margins: half of 100 - 20 = 80.
  EXPECT_EQ(40, child.GetSize().mWidth);

  child.SetMinimumSize(C2DSize(15, -1));
  mGroup->RequestLayout();
  mGroup->UpdateLayout();
  // The margins of 20 plus the child's minimum of 15.
  EXPECT_EQ(35, mGroup->GetContentSize().mWidth); // ... or with its minimum width
}

TEST_F(CGroupFixture, PositionsAndAlignmentInARow)
{
  MakeGroup(100, 40, 3, 4, 2, eHorizontal, false);
  CLayoutOptions placed;
  placed.SetHPosition(50);
  CLayoutOptions bottom;
  bottom.SetVAlign(Core::Align::eBottom);
  CLayoutOptions top;
  top.SetVAlign(Core::Align::eTop);
  CBox& a = Add(10, 10, &top);
  CBox& b = Add(10, 10, &placed);
  CBox& c = Add(10, 10, &bottom);
  mGroup->Layout(C2DPoint(1000, 2000));
  EXPECT_EQ(1003, OriginOf(a).mX);
  EXPECT_EQ(2004, OriginOf(a).mY);
  EXPECT_EQ(1050, OriginOf(b).mX); // margins are not added to a given position
  // The default alignment centres in the height inside the margins: 4 + (32 - 10) / 2 = 15.
  EXPECT_EQ(2015, OriginOf(b).mY);
  // The placed child ends at 60, and the spacing of 2 follows.
  EXPECT_EQ(1062, OriginOf(c).mX); // continues after the placed child
  EXPECT_EQ(2000 + 40 - 10 - 4, OriginOf(c).mY);
  // Taken from the inner area: 1062 - 1000 - 3 = 59, and in the same way 2026 - 2000 - 4 = 22 for
  // the height.
  EXPECT_EQ(59, c.GetPosition().mX);
  EXPECT_EQ(22, c.GetPosition().mY);
}

TEST_F(CGroupFixture, InternalAlignmentShiftsTheBlockOfChildren)
{
  MakeGroup(100, 10, 0, 0, 0, eHorizontal, false);
  CBox& child = Add(20, 10);
  mGroup->SetInternalHAlign(Core::Align::eRight);
  mGroup->Layout(C2DPoint(0, 0));
  // The 80 pixels the child leaves free all go to its left; centred, half of them do.
  EXPECT_EQ(80, OriginOf(child).mX);
  mGroup->SetInternalHAlign(Core::Align::eHCenter);
  mGroup->Layout(C2DPoint(0, 0));
  EXPECT_EQ(40, OriginOf(child).mX);
}

TEST_F(CGroupFixture, HiddenChildOfARowIsParkedAndTakesNoRoom)
{
  MakeGroup(0, 0, 0, 0, 5, eHorizontal, true);
  CBox& a = Add(10, 10);
  CBox& hidden = Add(10, 10);
  CBox& c = Add(10, 10);
  // A first pass gives the child a real place, so the zeros checked later show that hiding it
  // reset its position.
  mGroup->Layout(C2DPoint(7, 7));
  hidden.SetDisplay(false);
  mGroup->RequestLayout();
  mGroup->Layout(C2DPoint(7, 7));
  // Two boxes and a single spacing: 10 + 5 + 10. The hidden child takes its spacing away with it.
  EXPECT_EQ(25, mGroup->GetSize().mWidth);
  // The parked position is zero itself and not the origin of 7 that was passed to Layout.
  EXPECT_EQ(0, OriginOf(hidden).mX);
  EXPECT_EQ(0, OriginOf(hidden).mY);
  EXPECT_EQ(0, hidden.GetPosition().mX);
  EXPECT_EQ(7, OriginOf(a).mX);
  EXPECT_EQ(22, OriginOf(c).mX);
}

TEST_F(CGroupFixture, StackPlacesEveryChildAndFlexFillsTheInnerArea)
{
  MakeGroup(60, 40, 5, 5, 0, eStack, false);
  const CLayoutOptions corner = TopLeft();
  CBox& hidden = Add(10, 10, &corner);
  CLayoutOptions full = Flex(2.0f);
  CBox& filler = Add(10, 10, &full);
  CLayoutOptions half = Flex(1.0f);
  CBox& grower = Add(10, 10, &half);
  hidden.SetDisplay(false);
  mGroup->Layout(C2DPoint(0, 0));
  EXPECT_EQ(5, OriginOf(hidden).mX); // a hidden stack child is still placed
  EXPECT_EQ(5, OriginOf(hidden).mY);
  // The inner area is 50 by 30, which leaves 40 by 20 to grow. The largest flex, 2, takes all of
  // it, and the flex of 1 takes half: 10 + 20 = 30 wide and 10 + 10 = 20 high.
  EXPECT_EQ(C2DSize(50, 30), filler.GetSize());
  EXPECT_EQ(C2DSize(30, 20), grower.GetSize());
  EXPECT_EQ(15, OriginOf(grower).mX); // centred
}

TEST_F(CGroupFixture, ReflowWrapsIntoLinesThatAreVMarginApart)
{
  MakeGroup(100, 0, 0, 4, 0, eHorizontal, true);
  // Wrapping needs a fixed width to wrap at, so only the height stays automatic.
  mGroup->SetAutoWidth(false);
  mGroup->SetReflow(true);
  CBox& a = Add(60, 10);
  CBox& b = Add(60, 10);
  CBox& c = Add(30, 10);
  mGroup->Layout(C2DPoint(0, 0));
  // Two boxes of 60 do not fit into 100, so the second starts a new line, where 60 + 30 fits. The
  // height is 4 + 10 + 4 + 10 + 4 = 32, and the second line starts at 4 + 10 + 4 = 18.
  EXPECT_EQ(C2DSize(100, 32), mGroup->GetSize());
  EXPECT_EQ(0, OriginOf(a).mX);
  EXPECT_EQ(4, OriginOf(a).mY);
  EXPECT_EQ(0, OriginOf(b).mX);
  EXPECT_EQ(18, OriginOf(b).mY);
  EXPECT_EQ(60, OriginOf(c).mX);
  EXPECT_EQ(18, OriginOf(c).mY);
  EXPECT_EQ(14, c.GetPosition().mY);
}

TEST_F(CGroupFixture, VerticalReflowWrapsIntoColumns)
{
  MakeGroup(0, 50, 2, 0, 1, eVertical, true);
  mGroup->SetAutoHeight(false);
  mGroup->SetReflow(true);
  CBox& a = Add(10, 30);
  CBox& b = Add(12, 30);
  mGroup->Layout(C2DPoint(0, 0));
  // Stacked, the boxes need 30 + 1 + 30 = 61 of the 50 available, so the second starts a new
  // column. The columns are apart by the horizontal margin of 2, not by the spacing of 1.
  EXPECT_EQ(C2DSize(10 + 2 + 12 + 4, 50), mGroup->GetSize());
  EXPECT_EQ(2, OriginOf(a).mX);
  EXPECT_EQ(14, OriginOf(b).mX);
  EXPECT_EQ(0, OriginOf(b).mY);
}

TEST_F(CGroupFixture, InsertionPointKeepsTheOrderOfAddedCells)
{
  MakeGroup(0, 0, 0, 0, 0, eHorizontal, true);
  CBox& last = Add(1, 1);
  // A null insertion point means the front. Each added cell then becomes the new insertion point,
  // so first and second keep their order ahead of last.
  mGroup->SetInsertAfter(nullptr);
  CBox& first = Add(2, 1);
  CBox& second = Add(3, 1);
  EXPECT_EQ(&second, mGroup->GetInsertAfter());
  mGroup->Layout(C2DPoint(0, 0));
  EXPECT_EQ(0, OriginOf(first).mX);
  EXPECT_EQ(2, OriginOf(second).mX);
  EXPECT_EQ(5, OriginOf(last).mX);

  CBox stranger(1, 1);
  // A cell that is not a child cannot mark a place, so the insertion point falls back to the last
  // child.
  mGroup->SetInsertAfter(&stranger);
  EXPECT_EQ(&last, mGroup->GetInsertAfter());
  mGroup->SetInsertAfter(&first);
  EXPECT_EQ(&first, mGroup->GetInsertAfter());
  mGroup->RemoveCell(&second, false); // it held the insertion point, which moves to the end
  EXPECT_EQ(&last, mGroup->GetInsertAfter());
}

TEST_F(CGroupFixture, ChangingAChildsOptionsRelaysOutTheGroup)
{
  MakeGroup(100, 10, 0, 0, 0, eHorizontal, false);
  CBox& child = Add(10, 10);
  // Adding no cell is allowed: nothing is added, and there are no options to return.
  ILayoutOptions* options = mGroup->AddCell(nullptr, nullptr, 0);
  EXPECT_EQ(nullptr, options);
  mGroup->EnableLayout(true);
  ASSERT_EQ(10, child.GetSize().mWidth);
  // No Layout call follows: once layout is enabled, changing the option alone makes the group lay
  // itself out and the child grow from 10 to 100.
  child.GetOptions()->SetFlex(1.0f);
  EXPECT_EQ(100, child.GetSize().mWidth);
}

TEST(CGroupLayoutCellTest, OwnedChildrenAreDeletedAndClearEmptiesSubtrees)
{
  CGroupLayoutCell root(0, 0, 0, 0, 0, eVertical);
  CGroupLayoutCell lentRow(0, 0, 0, 0, 0, eHorizontal);
  auto* ownedRow = new CGroupLayoutCell(0, 0, 0, 0, 0, eHorizontal);
  // The last argument of 1 gives the cell to the group, which then deletes it; that is why these
  // cells come from new. The row on the stack is added with 0, since deleting it would be an
  // error.
  ownedRow->AddCell(new CBox(5, 5), nullptr, 1);
  lentRow.AddCell(new CBox(7, 7), nullptr, 1);
  root.AddCell(ownedRow, nullptr, 1);
  root.AddCell(&lentRow, nullptr, 0);
  root.Layout(C2DPoint(0, 0));
  // The column is as wide as its wider row and as high as both: 5 + 7 = 12.
  EXPECT_EQ(C2DSize(7, 12), root.GetSize());
  // Clearing reaches into the lent row too: its own box is gone, so it measures zero, but the row
  // itself lives on without a parent.
  root.Clear();
  lentRow.Layout(C2DPoint(0, 0));
  EXPECT_EQ(C2DSize(0, 0), lentRow.GetSize());
  EXPECT_FALSE(lentRow.HasParent());
}

} // namespace
} // namespace Layout
} // namespace Corvel
