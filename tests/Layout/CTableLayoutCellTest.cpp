/*
 * Checks how a table turns rows of cells into column widths, row heights and cell positions, and
 * how rows and cells are added and removed. The fixture creates a table, adds a row, then adds
 * boxes, which go to the current row; a layout call from the origin then fixes the numbers to
 * compare. Without a current row a cell is refused, so a row has to come first. The fixture lends
 * its boxes to the table, while the last case hands some over to be deleted with their row.
 */
#include "Corvel/Layout/CTableLayoutCell.h"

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

// A negative relative height or height means the setting is not used, and a flex of 0 takes no
// share of spare height.
CTableLayoutCell::SRowSettings Row(float relativeHeight, int height, float flex)
{
  CTableLayoutCell::SRowSettings settings;
  settings.mRelativeHeight = relativeHeight;
  settings.mHeight = height;
  settings.mFlex = flex;
  return settings;
}

// Default settings: the row becomes as tall as its cells need.
const CTableLayoutCell::SRowSettings kAutoRow;

class CTableFixture : public ::testing::Test
{
protected:
  void MakeTable(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing, bool autoSize)
  {
    mTable.reset(new CTableLayoutCell(width, height, hMargin, vMargin, hSpacing, vSpacing));
    mTable->SetAutoSize(autoSize);
  }

  // Needs a current row in the table. The box is lent, and holding it through a pointer keeps its
  // address and the returned reference valid when the vector grows.
  CBox& Add(int width, int height, CLayoutOptions const* options = nullptr)
  {
    mBoxes.emplace_back(new CBox(width, height));
    EXPECT_NE(nullptr, mTable->AddCell(mBoxes.back().get(), options, 0));
    return *mBoxes.back();
  }

  // Members are destroyed in reverse order, so the table goes first, while the boxes it refers to
  // still exist.
  std::vector<std::unique_ptr<CBox>> mBoxes;
  std::unique_ptr<CTableLayoutCell> mTable;
};

TEST_F(CTableFixture, ColumnsAreAsWideAsTheirWidestCell)
{
  MakeTable(0, 0, 0, 0, 4, 0, true);
  mTable->AddRow(kAutoRow);
  Add(10, 3);
  Add(20, 3);
  mTable->AddRow(kAutoRow);
  Add(30, 5);
  Add(5, 5);
  // The columns take max(10, 30) = 30 and max(20, 5) = 20, so the table is 30 + 4 + 20 = 54 wide
  // and its rows add up to 3 + 5 = 8. The second column starts at 30 + 4 = 34.
  mTable->Layout(C2DPoint(0, 0));
  ASSERT_EQ(2, mTable->GetColumnWidths().GetSize());
  EXPECT_EQ(30, mTable->GetColumnWidths()[0]);
  EXPECT_EQ(20, mTable->GetColumnWidths()[1]);
  EXPECT_EQ(C2DSize(54, 8), mTable->GetSize());
  EXPECT_EQ(34, OriginOf(*mBoxes[1]).mX);
  EXPECT_EQ(34 + 7, OriginOf(*mBoxes[3]).mX); // centred in its column of 20
}

TEST_F(CTableFixture, RowHeightsFromSettingsAndFlex)
{
  struct SCase
  {
    const char* mName;
    int mTableHeight;
    int mVMargin;
    std::vector<CTableLayoutCell::SRowSettings> mRows;
    std::vector<int> mExpected;
  };
  // Relative height is a share of what the margins leave: (200 - 2 * 10) * 0.5 = 90. The two flex
  // rows need 10 each, so 27 leaves 7 to share, and the odd pixel goes to the first: 14 and 13.
  const SCase cases[] = {
    {"relative half of 200 with margin 10", 200, 10, {Row(0.5f, -1, 0.0f)}, {90}},
    {"two flex rows share 7", 27, 0, {Row(-1.0f, -1, 1.0f), Row(-1.0f, -1, 1.0f)}, {14, 13}},
    {"fixed row", 100, 0, {Row(-1.0f, 33, 0.0f), kAutoRow}, {33, 10}},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The old table goes before its boxes, in the same order as the fixture's own destruction.
    mTable.reset();
    mBoxes.clear();
    MakeTable(50, c.mTableHeight, 0, c.mVMargin, 0, 0, false);
    for (auto const& row : c.mRows)
    {
      mTable->AddRow(row);
      Add(10, 10);
    }
    mTable->Layout(C2DPoint(0, 0));
    ASSERT_EQ(static_cast<int>(c.mExpected.size()), mTable->GetRowHeights().GetSize());
    for (size_t i = 0; i < c.mExpected.size(); ++i)
      EXPECT_EQ(c.mExpected[i], mTable->GetRowHeights()[static_cast<int>(i)]) << "row " << i;
  }
}

TEST_F(CTableFixture, CellsAlignInsideTheirBox)
{
  MakeTable(0, 0, 2, 3, 0, 0, true);
  mTable->AddRow(Row(-1.0f, 50, 0.0f));
  CLayoutOptions bottomRight;
  bottomRight.SetVAlign(Core::Align::eBottom);
  bottomRight.SetHAlign(Core::Align::eRight);
  CBox& cell = Add(10, 20, &bottomRight);
  mTable->AddRow(kAutoRow);
  Add(16, 4);
  // The column is 16 wide because of the second row's box, so right alignment gives 16 - 10 = 6,
  // and bottom alignment in a row of 50 gives 50 - 20 = 30. The origins add the margins of 2 and
  // 3.
  mTable->Layout(C2DPoint(0, 0));
  EXPECT_EQ(30, cell.GetPosition().mY); // measured from the top of its row
  EXPECT_EQ(3 + 30, OriginOf(cell).mY);
  EXPECT_EQ(2 + 6, OriginOf(cell).mX);
  EXPECT_EQ(6, cell.GetPosition().mX);
}

TEST_F(CTableFixture, HiddenCellShiftsItsRowLeftButStillCountsAsAColumn)
{
  MakeTable(0, 0, 0, 0, 1, 0, true);
  mTable->AddRow(kAutoRow);
  CBox& hidden = Add(10, 10);
  CBox& next = Add(20, 10);
  // The visible cell moves into the first column, making the widths 20 and 0. The column count
  // still includes the hidden cell.
  hidden.SetDisplay(false);
  mTable->Layout(C2DPoint(0, 0));
  EXPECT_EQ(2, mTable->GetColumnCount());
  EXPECT_EQ(0, OriginOf(next).mX);
  EXPECT_EQ(0, OriginOf(hidden).mX);
  EXPECT_EQ(20 + 0 + 1, mTable->GetSize().mWidth); // the empty second column keeps its spacing
}

TEST_F(CTableFixture, CellFlexTakesTheExtraWidth)
{
  MakeTable(100, 0, 0, 0, 0, 0, true);
  // Keeps the given width of 100 while the height still follows the content. The cells need 10 +
  // 20, and the spare 70 goes to the flexible one: 20 + 70 = 90.
  mTable->SetAutoWidth(false);
  mTable->AddRow(kAutoRow);
  CLayoutOptions flex;
  flex.SetFlex(1.0f);
  Add(10, 10);
  CBox& grower = Add(20, 10, &flex);
  mTable->Layout(C2DPoint(0, 0));
  EXPECT_EQ(90, grower.GetSize().mWidth);
  EXPECT_EQ(10, OriginOf(grower).mX);
}

// Row flex must survive the re-measure that follows a change of column flex.
TEST_F(CTableFixture, RowFlexAndCellFlexTogether)
{
  MakeTable(100, 60, 0, 0, 0, 0, false);
  mTable->AddRow(Row(-1.0f, -1, 1.0f));
  CLayoutOptions flex;
  flex.SetFlex(1.0f);
  CBox& grower = Add(20, 10, &flex);
  mTable->AddRow(kAutoRow);
  CBox& below = Add(20, 10);
  // The second row keeps its 10, so the flexible one gets 60 - 10 = 50, while its cell stretches
  // from 20 to the full 100.
  mTable->Layout(C2DPoint(0, 0));
  EXPECT_EQ(100, grower.GetSize().mWidth);
  EXPECT_EQ(50, mTable->GetRowHeights()[0]);
  EXPECT_EQ(50, OriginOf(below).mY);
}

TEST_F(CTableFixture, RowsAndCellsGoToTheCurrentRow)
{
  MakeTable(0, 0, 0, 0, 0, 0, true);
  CBox refused(1, 1);
  EXPECT_EQ(nullptr, mTable->AddCell(&refused, nullptr, 0));
  EXPECT_FALSE(refused.HasParent());

  ITableLayoutRow* first = mTable->AddRow(kAutoRow);
  EXPECT_EQ(first, mTable->GetCurrentRow());
  CBox& a = Add(5, 5);
  ITableLayoutRow* second = mTable->AddRow(kAutoRow);
  CBox& b = Add(7, 7);
  // Going back to the first row puts the next cell after the one already there, not in the row
  // added last.
  mTable->SetCurrentRow(first);
  CBox& c = Add(9, 5);
  EXPECT_EQ(&c, mTable->GetInsertAfter());
  // Naming a cell to insert after also makes that cell's row current.
  mTable->SetInsertAfter(&b);
  EXPECT_EQ(second, mTable->GetCurrentRow());
  mTable->SetCurrentRow(nullptr);
  EXPECT_EQ(nullptr, mTable->AddCell(&refused, nullptr, 0));
  mTable->Layout(C2DPoint(0, 0));
  EXPECT_EQ(2, mTable->GetColumnCount());
  EXPECT_EQ(2, mTable->GetRowCount());
  EXPECT_EQ(0, OriginOf(a).mY);
  EXPECT_EQ(5, OriginOf(b).mY);
  // The first column is max(5, 7) = 7 wide, so the second cell of the first row starts at 7.
  EXPECT_EQ(7, OriginOf(c).mX);
}

TEST_F(CTableFixture, RemovingTheOnlyRowEmptiesTheTableAndKeepsItsContentSize)
{
  MakeTable(0, 0, 0, 0, 0, 0, true);
  ITableLayoutRow* row = mTable->AddRow(kAutoRow);
  Add(12, 8);
  mTable->Layout(C2DPoint(0, 0));
  ASSERT_EQ(C2DSize(12, 8), mTable->GetContentSize());
  mTable->RemoveRow(row);
  EXPECT_EQ(0, mTable->GetRowCount());
  EXPECT_EQ(0, mTable->GetColumnCount());
  EXPECT_EQ(nullptr, mTable->GetCurrentRow());
  // With no rows left there is nothing to measure, and the last content size of 12 x 8 stays.
  mTable->ComputeContentSize(true);
  EXPECT_EQ(C2DSize(12, 8), mTable->GetContentSize());
  mTable->Layout(C2DPoint(0, 0)); // nothing to place
}

TEST(CTableLayoutCellTest, OwnedCellsAreDeletedWithTheirRow)
{
  CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  table.AddRow(kAutoRow);
  // A last argument of 1 hands the box over to the table, which deletes it with its row; 0 lends
  // it.
  table.AddCell(new CBox(3, 3), nullptr, 1);
  ITableLayoutRow* row = table.AddRow(kAutoRow);
  table.AddCell(new CBox(4, 4), nullptr, 1);
  CBox lent(5, 5);
  table.AddCell(&lent, nullptr, 0);
  table.EnableLayout(true);
  // The columns are max(3, 4) = 4 and 5 wide, and the rows 3 and 5 tall, giving 9 x 8. Removing
  // the second row takes its column along and leaves the 3 x 3 box.
  EXPECT_EQ(C2DSize(9, 8), table.GetSize());
  row->Remove();
  EXPECT_EQ(1, table.GetColumnCount());
  EXPECT_EQ(C2DSize(3, 3), table.GetSize());
}

} // namespace
} // namespace Layout
} // namespace Corvel
