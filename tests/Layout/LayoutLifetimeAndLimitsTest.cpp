// Lent children outliving their container (and the reverse), option values far outside any sensible range,
// and batched building of large containers.

#include <climits>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Layout/CTableLayoutCell.h"
#include "Corvel/Layout/LayoutArithmetic.h"
#include "Layout/LayoutTestCells.h"

namespace Corvel {
namespace Layout {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Core::C2DVector;
using Testing::CBox;
using Testing::CCountingGroup;

CLayoutOptions RelativeWidth(float fraction)
{
  CLayoutOptions options;
  options.SetRelativeWidth(fraction);
  return options;
}

TEST(LayoutLifetimeTest, LentChildOutlivingItsContainerKeepsNoLinkToIt)
{
  // Declared outside the inner blocks so that it outlives both containers it is lent to.
  CBox child(10, 10);
  child.EnableLayout(true);
  CLayoutOptions const options = RelativeWidth(0.5f);
  {
    CGroupLayoutCell group(100, 20, 0, 0, 0, eHorizontal);
    group.AddCell(&child, &options, 0);
    group.EnableLayout(true);
  }
  // The group's destructor has to clear the child's parent and options, since the child's later
  // setters consult both.
  EXPECT_FALSE(child.HasParent());
  EXPECT_EQ(nullptr, child.GetOptions());
  child.SetMinimumSize(C2DSize(12, 12)); // reads its options: freed memory before
  {
    // The same child is then lent to a table, so a link left over from the group would show up
    // here as well.
    CTableLayoutCell table(100, 20, 0, 0, 0, 0);
    table.AddRow(CTableLayoutCell::SRowSettings());
    table.AddCell(&child, &options, 0);
    table.EnableLayout(true);
  }
  EXPECT_FALSE(child.HasParent());
  child.SetMaximumSize(C2DSize(50, 50));
  // Without a parent this has nothing to do and must simply return.
  child.RemoveFromParent();
}

TEST(LayoutLifetimeTest, LentChildDestroyedFirstLeavesItsContainer)
{
  CGroupLayoutCell group(0, 0, 0, 0, 0, eHorizontal);
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  table.AddRow(CTableLayoutCell::SRowSettings());
  // Layout is enabled before the cells arrive, so each addition takes effect at once; the width of
  // 35 below is 5 + 30.
  group.EnableLayout(true);
  table.EnableLayout(true);
  CBox kept(5, 5);
  group.AddCell(&kept, nullptr, 0);
  {
    // Both boxes die at the end of this block while their containers live on. Each destructor has
    // to remove its box's entry, after which the group shrinks back to the 5 x 5 of the remaining
    // box.
    CBox inGroup(30, 7);
    CBox inTable(40, 9);
    group.AddCell(&inGroup, nullptr, 0);
    table.AddCell(&inTable, nullptr, 0);
    EXPECT_EQ(35, group.GetSize().mWidth);
  }
  EXPECT_EQ(C2DSize(5, 5), group.GetSize());
  // A leftover entry would make this pass read a destroyed box.
  table.Relayout();
}

TEST(LayoutLimitsTest, NonFiniteAndAbsurdOptionsAreClampedOrRefused)
{
  float const inf = std::numeric_limits<float>::infinity();
  float const nan = std::numeric_limits<float>::quiet_NaN();
  CLayoutOptions options;
  // Infinite and negative flex both end up as 0, while a huge finite value is accepted in some
  // finite form. A relative size that is not finite leaves the -1 that means none.
  options.SetFlex(inf);
  EXPECT_EQ(0.0f, options.GetFlex());
  options.SetFlex(-3.0f);
  EXPECT_EQ(0.0f, options.GetFlex());
  options.SetFlex(1e30f);
  EXPECT_TRUE(std::isfinite(options.GetFlex()));
  options.SetRelativeWidth(inf);
  EXPECT_EQ(-1.0f, options.GetRelativeWidth());
  options.SetRelativeHeight(nan);
  EXPECT_EQ(-1.0f, options.GetRelativeHeight());

  struct SCase
  {
    char const* mName;
    float mRelativeWidth;
    float mFlex;
    float mRowFlex;
  };
  SCase const cases[] = {
    {"relative width 1e10", 1e10f, 0.0f, 0.0f},
    {"relative width -1e10 (none)", -1e10f, 0.0f, 0.0f},
    {"flex 1e30 beside flex 1", -1.0f, 1e30f, 0.0f},
    {"negative row flex", -1.0f, 0.0f, -5.0f},
    {"infinite row flex", -1.0f, 0.0f, inf},
    {"not-a-number row flex", -1.0f, 0.0f, nan},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CGroupLayoutCell row(300, 40, 2, 2, 1, eHorizontal);
    // Fixed sizes give the relative and flexible shares a definite space to divide: 300 x 40 here
    // and 200 x 300 for the table.
    row.SetAutoSize(false);
    CLayoutOptions first;
    first.SetRelativeWidth(c.mRelativeWidth);
    first.SetFlex(c.mFlex);
    CLayoutOptions second;
    second.SetFlex(1.0f);
    // Owned by the row, so the boxes need no cleanup here.
    row.AddCell(new CBox(10, 10), &first, 1);
    row.AddCell(new CBox(10, 10), &second, 1);
    row.Layout(C2DPoint(0, 0));
    EXPECT_GE(row.GetContentSize().mWidth, 0);

    CTableLayoutCell table(200, 300, 0, 0, 0, 0);
    table.SetAutoSize(false);
    // Row settings are plain fields with no setter to filter them, so infinity and NaN reach the
    // table's own arithmetic, unlike the cell options above.
    CTableLayoutCell::SRowSettings settings;
    settings.mFlex = c.mRowFlex;
    settings.mRelativeHeight = c.mRowFlex; // non-finite or negative: no relative height
    table.AddRow(settings);
    CBox* cell = new CBox(10, 10);
    table.AddCell(cell, &first, 1);
    table.AddRow(CTableLayoutCell::SRowSettings());
    table.AddCell(new CBox(10, 10), &second, 1);
    table.Layout(C2DPoint(0, 0));
    EXPECT_GE(cell->GetSize().mWidth, 0);
    EXPECT_GE(cell->GetSize().mHeight, 0);
    ASSERT_EQ(2, table.GetRowHeights().GetSize());
    EXPECT_GE(table.GetRowHeights()[0], 0);
    // However extreme its flex, the first row may not become taller than the table's 300.
    EXPECT_LE(table.GetRowHeights()[0], 300);
  }
}

// A batch coalesces the requests of a build: a few passes instead of one per added cell.
TEST(LayoutBatchTest, BuildingInsideABatchLaysOutOnce)
{
  CCountingGroup root(0, 0, 0, 0, 0, eVertical);
  root.EnableLayout(true);
  // Enabling the empty root may already have counted a placement, so the count restarts before the
  // build.
  root.mPlacements = 0;
  CTableLayoutCell* table = new CTableLayoutCell(0, 0, 1, 1, 1, 1);
  CGroupLayoutCell* flow = new CGroupLayoutCell(0, 0, 0, 0, 1, eHorizontal);
  flow->SetReflow(true);
  flow->SetMaximumSize(C2DSize(200, -1));
  {
    // Requests made while this object lives are held back and carried out when it goes out of
    // scope, so sizes may be read only after the closing brace.
    CLayoutCell::CBatch batch;
    root.AddCell(table, nullptr, 1);
    root.AddCell(flow, nullptr, 1);
    // With layout enabled on the still empty containers, each addition below requests a pass,
    // which is the load the batch has to absorb.
    table->EnableLayout(true);
    flow->EnableLayout(true);
    for (int r = 0; r < 30; ++r)
    {
      table->AddRow(CTableLayoutCell::SRowSettings());
      for (int c = 0; c < 30; ++c)
      {
        CBox* box = new CBox(4, 3);
        box->EnableLayout(true);
        table->AddCell(box, nullptr, 1);
        // Changes a cell already in the table, so requests from children are held back too. It
        // widens the box from 4 to 5 and leaves its height at 3.
        box->SetFixedWidth(C2DSize(5, 0));
      }
    }
    for (int i = 0; i < 300; ++i)
      flow->AddCell(new CBox(10, 10), nullptr, 1);
    EXPECT_EQ(0, root.mPlacements);
  }
  EXPECT_LE(root.mPlacements, 3);
  // Thirty columns of 5 with 29 spacings and two margins of 1 make 181; thirty rows of 3 make 121
  // in the same way.
  EXPECT_EQ(C2DSize(30 * 5 + 29 + 2, 30 * 3 + 29 + 2), table->GetSize());
  // Each box takes 10 + 1, and 18 * 11 = 198 is the most that fits in 200. The 300 boxes need 17
  // lines, the last one partly filled, and the spacing adds nothing between lines.
  EXPECT_EQ(C2DSize(18 * 11, 17 * 10), flow->GetSize()); // 18 boxes and spacings a line
  // The vertical root is as wide as its wider child, max(181, 198) = 198, and as tall as both
  // together, 291.
  EXPECT_EQ(C2DSize(198, 121 + 170), root.GetSize());
}

// A group or table of two boxes with hostile margins, spacing and child position, laid out (reflowing rows
// too): no signed overflow, sizes within the layout's bound, and no cell smaller than the same cell with
// those values at 0.
TEST(LayoutLimitsTest, HostileIntegersNeitherOverflowNorShrinkTheCell)
{
  struct SRow
  {
    char const* mName;
    int mHMargin, mVMargin, mSpacing, mPosition, mOffset;
  } const rows[] = {
      {"h margin", INT_MAX, 0, 0, 0, 0},
      {"v margin", 0, INT_MAX, 0, 0, 0},
      {"spacing", 0, 0, INT_MAX, 0, 0},
      {"all at the top", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {"negative margin", INT_MIN, INT_MIN, 0, 0, 0},
      {"negative spacing", 0, 0, INT_MIN, 0, 0},
      {"position", 0, 0, 0, INT_MAX, 0},
      {"negative position", 0, 0, 0, INT_MIN, 0},
      {"offset and margins", INT_MAX, INT_MAX, 0, 0, INT_MAX},
      {"negative offset and margins", INT_MAX, INT_MAX, 0, 0, INT_MIN},
  };
  // Captured by reference, so the value set for each row below applies to both the plain and the
  // hostile container.
  int offset = 0;
  // Takes the same object twice, once as a cell to lay out and once as a group to fill, so that
  // one body serves groups and tables alike.
  auto lay = [&offset](ILayoutCell& container, IGroupLayoutCell& group, int position) {
    CBox a(10, 10);
    CBox b(20, 30);
    CLayoutOptions options;
    // Setting a position marks it as set even when it is 0, so the setters are skipped to let the
    // box be aligned instead.
    if (position != 0)
    {
      options.SetHPosition(position);
      options.SetVPosition(position);
    }
    group.AddCell(&a, &options, 0);
    CLayoutOptions centred;
    centred.SetHAlign(Core::Align::eHCenter);
    centred.SetVAlign(Core::Align::eVCenter);
    group.AddCell(&b, &centred, 0);
    container.SetOffset(C2DVector(offset, offset));
    container.EnableLayout(true);
    container.Layout(C2DPoint(0, 0));
    // Read before the boxes are removed, because their removal would change the container's size.
    // They are removed here since they are locals of this call.
    C2DSize const size = container.GetSize();
    a.RemoveFromParent();
    b.RemoveFromParent();
    return size;
  };
  for (SRow const& row : rows)
  {
    offset = row.mOffset;
    // Negative margins, spacing or positions may rightly give a smaller result, so the comparison
    // applies to the other rows. The offset is left out: it moves the content and must not shrink
    // the cell in either direction.
    bool const grows = row.mHMargin >= 0 && row.mVMargin >= 0 && row.mSpacing >= 0 && row.mPosition >= 0;
    for (int type : {eHorizontal, eVertical, eStack})
      for (bool reflow : {false, true})
      {
        CGroupLayoutCell plain(0, 0, 0, 0, 0, type);
        CGroupLayoutCell hostile(0, 0, row.mHMargin, row.mVMargin, row.mSpacing, type);
        plain.SetReflow(reflow);
        hostile.SetReflow(reflow);
        if (reflow)
        {
          // The boxes are 10 and 20 wide, so a requested width of 25 cannot hold both on one line
          // and a horizontal group has to wrap.
          plain.SetRequestedSize(C2DSize(25, 0));
          hostile.SetRequestedSize(C2DSize(25, 0));
        }
        // The baseline shares the offset and differs only in margins, spacing and child position.
        C2DSize const small = lay(plain, plain, 0);
        C2DSize const large = lay(hostile, hostile, row.mPosition);
        EXPECT_LE(std::abs(large.mWidth), kMaxLayoutValue) << row.mName << " type " << type << " reflow " << reflow;
        EXPECT_LE(std::abs(large.mHeight), kMaxLayoutValue) << row.mName << " type " << type << " reflow " << reflow;
        if (grows)
        {
          EXPECT_GE(large.mWidth, small.mWidth) << row.mName << " type " << type << " reflow " << reflow;
          EXPECT_GE(large.mHeight, small.mHeight) << row.mName << " type " << type << " reflow " << reflow;
        }
      }
    CTableLayoutCell plain(0, 0, 0, 0, 0, 0);
    CTableLayoutCell hostile(0, 0, row.mHMargin, row.mVMargin, row.mSpacing, row.mSpacing);
    for (CTableLayoutCell* table : {&plain, &hostile})
    {
      // A table needs a row before it accepts cells. The row added last is current, so both boxes
      // land there and the first stays empty.
      table->AddRow(CTableLayoutCell::SRowSettings());
      table->AddRow(CTableLayoutCell::SRowSettings());
    }
    C2DSize const small = lay(plain, plain, 0);
    C2DSize const large = lay(hostile, hostile, row.mPosition);
    EXPECT_LE(std::abs(large.mWidth), kMaxLayoutValue) << row.mName << " table";
    EXPECT_LE(std::abs(large.mHeight), kMaxLayoutValue) << row.mName << " table";
    if (grows)
    {
      EXPECT_GE(large.mWidth, small.mWidth) << row.mName << " table";
      EXPECT_GE(large.mHeight, small.mHeight) << row.mName << " table";
    }
  }
}

} // namespace
} // namespace Layout
} // namespace Corvel
