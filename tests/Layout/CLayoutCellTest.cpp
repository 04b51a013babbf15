/*
 * Checks how a layout cell settles its size, when a change in it reaches its container, and what
 * is left of that link once the cell is removed. The container cases build a small tree from cells
 * on the stack, lend them with a last argument of 0 and enable layout on the root, after which a
 * change relays out the tree without an explicit call. Counting groups and event counters then
 * show how many passes and events a change caused. A shared fixture checks that a removed child
 * still works on its own.
 */
#include "Corvel/Layout/CLayoutCell.h"

#include <gtest/gtest.h>

#include "Corvel/Layout/CTableLayoutCell.h"
#include "Layout/LayoutTestCells.h"

namespace Corvel {
namespace Layout {
namespace {

using Core::C2DPoint;
using Core::C2DSize;
using Testing::CBox;
using Testing::CCounter;
using Testing::CCountingGroup;
using Testing::OriginOf;

TEST(CLayoutCellTest, MinimumWinsOverMaximum)
{
  CLayoutCell cell;
  cell.SetMaximumSize(C2DSize(100, -1));
  cell.SetMinimumSize(C2DSize(150, -1));
  // The maximum caps 200 to 100, then the minimum raises it to 150, so a minimum above the maximum
  // decides the width. The -1 leaves the height unbounded, and 300 passes through.
  cell.SetSize(C2DSize(200, 300));
  EXPECT_EQ(C2DSize(150, 300), cell.GetSize());
  cell.SetSize(C2DSize(20, 30));
  EXPECT_EQ(C2DSize(150, 30), cell.GetSize());
}

TEST(CLayoutCellTest, FixedAxesIgnoreTheLayoutsSizeChanges)
{
  CLayoutCell cell;
  // The width alone is taken from the argument: 999 is ignored, and the height still follows
  // SetSize.
  cell.SetFixedWidth(C2DSize(40, 999));
  cell.SetSize(C2DSize(10, 20));
  EXPECT_EQ(C2DSize(40, 20), cell.GetSize());
  cell.SetFixedSize(C2DSize(5, 6));
  cell.SetSize(C2DSize(1, 1));
  EXPECT_EQ(C2DSize(5, 6), cell.GetSize());
  EXPECT_TRUE(cell.IsFixedWidth());
  EXPECT_TRUE(cell.IsFixedHeight());
}

TEST(CLayoutCellTest, FixedSizeChangeOfAChildRelaysOutItsParent)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, eHorizontal);
  CLayoutCell a;
  CBox b(10, 10);
  row.AddCell(&a, nullptr, 0);
  row.AddCell(&b, nullptr, 0);
  row.EnableLayout(true);
  // No layout call follows, so the setter itself has to reach the row. The empty cell grows from 0
  // to 25, giving a row of 25 + 10 = 35 and pushing the second child to x = 25.
  a.SetFixedWidth(C2DSize(25, 0));
  EXPECT_EQ(35, row.GetSize().mWidth);
  EXPECT_EQ(25, b.GetPosition().mX);
}

TEST(CLayoutCellTest, DisabledLayoutOnlyMarksDirtyAndEnablingLaysOutOnce)
{
  CCountingGroup root(0, 0, 0, 0, 0, eHorizontal);
  CBox child(10, 10);
  root.AddCell(&child, nullptr, 0);
  // With layout disabled, both calls leave the size at 0 x 0 and run no pass. The single pass
  // comes from enabling the root, which also enables its child.
  root.RequestLayout();
  root.SetSpacing(3);
  EXPECT_EQ(0, root.mPlacements);
  EXPECT_EQ(0, root.mUpdates);
  EXPECT_EQ(C2DSize(0, 0), root.GetSize());

  root.EnableLayout(true);
  EXPECT_EQ(1, root.mPlacements);
  EXPECT_EQ(C2DSize(10, 10), root.GetSize());
  EXPECT_TRUE(child.IsLayoutEnabled());
}

TEST(CLayoutCellTest, NotificationsOffAroundChangesThatEndWhereTheyBeganFireNothing)
{
  CLayoutCell cell;
  CCounter sizeChanges;
  cell.GetSizeChangedEvent().AddListener(&sizeChanges);

  // EnableNotifications returns the previous state, hence true here and false when they are
  // switched back on. The size goes from 0 x 0 to 10 x 10 and back, so there is no net change to
  // report.
  EXPECT_TRUE(cell.EnableNotifications(false));
  cell.SetSize(C2DSize(10, 10));
  cell.SetSize(C2DSize(0, 0));
  EXPECT_FALSE(cell.EnableNotifications(true));
  EXPECT_EQ(0, sizeChanges.mCount);

  // A change that stays fires once, when notifications come back.
  cell.EnableNotifications(false);
  cell.SetSize(C2DSize(10, 10));
  cell.SetSize(C2DSize(12, 10));
  EXPECT_EQ(0, sizeChanges.mCount);
  cell.EnableNotifications(true);
  EXPECT_EQ(1, sizeChanges.mCount);
  // The counter is declared after the cell and so destroyed before it; it has to be unhooked while
  // both exist.
  cell.GetSizeChangedEvent().RemoveAllListenersOf(&sizeChanges);
}

TEST(CLayoutCellTest, DisplayedCellInsideAHiddenContainerIsNotDisplayed)
{
  CGroupLayoutCell outer(0, 0, 0, 0, 0, eVertical);
  CGroupLayoutCell inner(0, 0, 0, 0, 0, eVertical);
  CLayoutCell leaf;
  outer.AddCell(&inner, nullptr, 0);
  inner.AddCell(&leaf, nullptr, 0);
  EXPECT_TRUE(leaf.IsDisplayed());
  // GetDisplay reports the cell's own flag, while IsDisplayed also depends on the containers above
  // it. Hiding the outermost group therefore affects the leaf two levels down without touching its
  // flag.
  outer.SetDisplay(false);
  EXPECT_TRUE(leaf.GetDisplay());
  EXPECT_FALSE(leaf.IsDisplayed());
  EXPECT_FALSE(inner.IsDisplayed());
}

TEST(CLayoutCellTest, OffsetMovesTheContentAtOnceWithoutASizePass)
{
  CCountingGroup root(0, 0, 0, 0, 0, eHorizontal);
  CBox child(10, 10);
  root.AddCell(&child, nullptr, 0);
  root.EnableLayout(true);
  const int updates = root.mUpdates;
  const int placements = root.mPlacements;

  // The offset is already zero, so setting it again must not cost a placement.
  root.SetOffset(Core::C2DVector(0, 0));
  EXPECT_EQ(placements, root.mPlacements);

  // A new offset places the children again but measures nothing: placements rise by one, updates
  // stay the same.
  root.SetOffset(Core::C2DVector(5, 0));
  EXPECT_EQ(placements + 1, root.mPlacements);
  EXPECT_EQ(updates, root.mUpdates);
  EXPECT_EQ(5, OriginOf(child).mX);
  EXPECT_EQ(0, child.GetPosition().mX); // relative to the content area, which moved with it
  EXPECT_EQ(0, root.GetOrigin().mX);
}

TEST(CLayoutCellTest, RootWhoseDisplayChangesLaysItselfOutInPlace)
{
  CCountingGroup root(0, 0, 0, 0, 0, eHorizontal);
  root.EnableLayout(true);
  const int placements = root.mPlacements;
  root.SetDisplay(false);
  EXPECT_EQ(placements + 1, root.mPlacements);
  // Repeating the current display state is no change and must not trigger another pass.
  root.SetDisplay(false);
  EXPECT_EQ(placements + 1, root.mPlacements);
}

TEST(CLayoutCellTest, ChildEventsFireOnceAfterTheRelayout)
{
  CGroupLayoutCell row(100, 10, 0, 0, 0, eHorizontal);
  // With automatic width off, the row keeps its 100 instead of shrinking to the child's 10, which
  // leaves 90 for the flexible child to absorb.
  row.SetAutoWidth(false);
  CBox child(10, 10);
  CLayoutOptions flex;
  flex.SetFlex(1.0f);
  row.AddCell(&child, &flex, 0);
  row.EnableLayout(true);
  ASSERT_EQ(100, child.GetSize().mWidth);

  CCounter sizeChanges;
  CCounter moves;
  child.GetSizeChangedEvent().AddListener(&sizeChanges);
  child.GetPositionChangedEvent().AddListener(&moves);
  // The child shrinks from 100 to 60 and stays at x = 0. Listeners must see one size event for the
  // whole relayout and no move event.
  row.SetRequestedSize(C2DSize(60, 10));
  EXPECT_EQ(60, child.GetSize().mWidth);
  EXPECT_EQ(1, sizeChanges.mCount);
  EXPECT_EQ(0, moves.mCount);
  child.GetSizeChangedEvent().RemoveAllListenersOf(&sizeChanges);
  child.GetPositionChangedEvent().RemoveAllListenersOf(&moves);
}

TEST(CLayoutCellTest, RemoveFromParentDetachesTheCell)
{
  CGroupLayoutCell row(0, 0, 0, 0, 0, eHorizontal);
  CBox child(10, 10);
  row.AddCell(&child, nullptr, 0);
  row.EnableLayout(true);
  ASSERT_TRUE(child.HasParent());
  child.RemoveFromParent();
  EXPECT_FALSE(child.HasParent());
  EXPECT_EQ(nullptr, child.GetOptions());
  // The width drops back to 0, which shows that the row was laid out again after losing its child.
  EXPECT_EQ(0, row.GetSize().mWidth);
}

// A child that its container removes on its own must no longer reach the container or the options record
// freed with its entry (under AddressSanitizer, a read of the freed record fails the test).
class CRemovedChildTest : public ::testing::Test
{
protected:
  // Expects a child that was lent, not owned, and has just been removed by its container. It must
  // count as displayed with no parent to ask, and raising its minimum must resize it from 10 x 10
  // to 30 x 30 by itself.
  void ExpectDetached(CBox& child)
  {
    EXPECT_FALSE(child.HasParent());
    EXPECT_EQ(nullptr, child.GetOptions());
    EXPECT_TRUE(child.IsDisplayed());
    child.SetMinimumSize(C2DSize(30, 30)); // runs RequestLayout on the detached cell
    EXPECT_EQ(C2DSize(30, 30), child.GetSize());
  }
};

TEST_F(CRemovedChildTest, RemoveCellOfAGroup)
{
  // Declared before the row so that it outlives the row; the relative width gives its entry an
  // options record with a non-default value.
  CBox child(10, 10);
  CGroupLayoutCell row(0, 0, 0, 0, 0, eHorizontal);
  CLayoutOptions relative;
  relative.SetRelativeWidth(0.5f);
  row.AddCell(&child, &relative, 0);
  row.EnableLayout(true);
  row.RemoveCell(&child, true);
  ExpectDetached(child);
}

TEST_F(CRemovedChildTest, ClearOfAGroup)
{
  CBox child(10, 10);
  CGroupLayoutCell row(0, 0, 0, 0, 0, eHorizontal);
  row.AddCell(&child, nullptr, 0);
  row.EnableLayout(true);
  row.Clear();
  ExpectDetached(child);
}

TEST_F(CRemovedChildTest, RemoveCellRemoveRowAndClearOfATable)
{
  CBox a(10, 10);
  CBox b(10, 10);
  CBox c(10, 10);
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  table.AddRow(CTableLayoutCell::SRowSettings());
  table.AddCell(&a, nullptr, 0);
  ITableLayoutRow* second = table.AddRow(CTableLayoutCell::SRowSettings());
  table.AddCell(&b, nullptr, 0);
  table.AddRow(CTableLayoutCell::SRowSettings());
  table.AddCell(&c, nullptr, 0);
  table.EnableLayout(true);

  // Each cell leaves by a different route: singly, with its row, and when the whole table is
  // cleared. Every route has to cut the child's links itself.
  table.RemoveCell(&a, false);
  ExpectDetached(a);
  second->Remove();
  ExpectDetached(b);
  table.Clear();
  ExpectDetached(c);
}

} // namespace
} // namespace Layout
} // namespace Corvel
