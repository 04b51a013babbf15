/*
 * Arranges children in rows whose shown cells line up in columns, in a measuring pass followed by
 * a placing pass. Editing works at a cursor, the current row plus an insertion point in its list,
 * and each edit updates the row and column counts. ComputeContentSize fills the column widths and
 * row heights from the children. ComputeLayout then resolves fractions and flex weights against
 * the table's actual size, measures again if that resized cells, and places the children. Both
 * passes number columns by counting shown cells, so they have to skip the same entries.
 */
#include "Corvel/Layout/CTableLayoutCell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace Layout {

namespace {

// A hidden cell takes no column: the shown cells after it move one column to the left.
bool Shown(CBaseGroupLayoutCell::CEntry const& entry)
{
  return entry.mCell != nullptr && entry.mCell->GetDisplay();
}

// With start 10, box 50 and extent 20, align 1 gives 25, align 2 gives 40 and any other value
// gives 10. An extent larger than the box gives a start before the box for 1 and 2.
int AlignInBox(int align, int start, int box, int extent)
{
  if (align == 1)
    return start + (box - extent) / 2;
  if (align == 2)
    return start + box - extent;
  return start;
}

} // namespace

CTableLayoutCell::CRow::CRow(SRowSettings const& settings, CTableLayoutCell* table)
  : mSettings(settings), mTable(table)
{
}

// The table empties a row through ReleaseRow before deleting it, so on those paths this loop finds
// no entries.
CTableLayoutCell::CRow::~CRow()
{
  for (CEntry& entry : mCells)
    if (entry.mOwnership == 1)
      delete entry.mCell;
}

// The table deletes this row during the call, so neither the row nor a pointer to it may be used
// afterwards.
void CTableLayoutCell::CRow::Remove()
{
  mTable->RemoveRow(this);
}

CTableLayoutCell::CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing)
  : CBaseGroupLayoutCell(hMargin, vMargin),
    mHSpacing(BoundedLayoutValue(hSpacing)),
    mVSpacing(BoundedLayoutValue(vSpacing))
{
  mRequestedSize = BoundedLayoutSize(Core::C2DSize(width, height));
}

// The qualified call bypasses this class's override, which would walk through all the children.
CTableLayoutCell::~CTableLayoutCell()
{
  CLayoutCell::EnableLayout(false);
  // A lent cell destroyed earlier has left the table; the others are detached.
  for (CRow* row : mRows)
  {
    ReleaseRow(row);
    delete row;
  }
}

// Leaves mRows, the table's counts and the current row to the caller. The row is an empty shell
// afterwards, ready to be deleted.
void CTableLayoutCell::ReleaseRow(CRow* row)
{
  for (CEntry& entry : row->mCells)
    ReleaseChild(entry, true);
  row->mCells.clear();
  row->mCellCount = 0;
}

// Scans every row, so callers run it only when a row that had the full column count loses cells.
// Hidden cells count too, which makes the result an upper bound for the columns in use.
void CTableLayoutCell::RecomputeColumnCount()
{
  mColumnCount = 0;
  for (CRow* row : mRows)
    mColumnCount = std::max(mColumnCount, row->mCellCount);
}

// With no rows left the insertion point keeps its old value, which must not be used while
// mCurrentRow is null.
void CTableLayoutCell::MakeLastRowCurrent()
{
  mCurrentRow = mRows.empty() ? nullptr : mRows.back();
  if (mCurrentRow != nullptr)
    mCellInsertPoint = mCurrentRow->mCells.end();
}

// Compares addresses only and never dereferences the argument, so a null or foreign pointer simply
// yields end().
CTableLayoutCell::RowList::iterator CTableLayoutCell::FindRow(ITableLayoutRow const* row)
{
  return std::find_if(mRows.begin(), mRows.end(), [row](CRow* r) { return r == row; });
}

ITableLayoutRow* CTableLayoutCell::AddRow(SRowSettings const& given)
{
  // Non-finite values are dropped and a negative flex counts as 0, as for a cell's options.
  SRowSettings settings = given;
  // A relative height of -1 makes the row auto-sized, unless it has a fixed height.
  if (!std::isfinite(settings.mRelativeHeight))
    settings.mRelativeHeight = -1.0f;
  if (!std::isfinite(settings.mFlex) || settings.mFlex < 0.0f)
    settings.mFlex = 0.0f;
  else if (settings.mFlex > 1.0e6f)
    settings.mFlex = 1.0e6f;
  CRow* row = new CRow(settings, this);
  RowList::iterator at = mRows.begin();
  // Stepping past the found row is valid because a non-null mCurrentRow is always an element of
  // mRows.
  if (mCurrentRow != nullptr)
    at = std::next(FindRow(mCurrentRow));
  mRows.insert(at, row);
  mCurrentRow = row;
  mCellInsertPoint = row->mCells.end();
  ++mRowCount;
  RequestLayout();
  return row;
}

void CTableLayoutCell::RemoveRow(ITableLayoutRow* row)
{
  RowList::iterator found = FindRow(row);
  if (found != mRows.end())
  {
    CRow* removed = *found;
    mRows.erase(found);
    // The row is already out of mRows but still has its cell count, which ReleaseRow will zero.
    // With rows of 3, 5 and 2 cells, removing the second rescans and gives 3, while removing the
    // third needs no scan.
    if (removed->mCellCount == mColumnCount)
      RecomputeColumnCount();
    --mRowCount;
    ReleaseRow(removed);
    delete removed;
    RequestLayout();
  }
  // Replaces a current row that may just have been deleted. It also runs when the row was not
  // found, so even then the last row becomes current.
  MakeLastRowCurrent();
}

void CTableLayoutCell::SetCurrentRow(ITableLayoutRow* row)
{
  // Selecting the current row again keeps its insertion point; selecting another row moves the
  // point to that row's end.
  if (row != nullptr && row == mCurrentRow)
    return;
  RowList::iterator found = FindRow(row);
  if (row == nullptr || found == mRows.end())
  {
    mCurrentRow = nullptr;
    return;
  }
  mCurrentRow = *found;
  mCellInsertPoint = mCurrentRow->mCells.end();
}

ITableLayoutRow* CTableLayoutCell::GetCurrentRow()
{
  return mCurrentRow;
}

ILayoutOptions* CTableLayoutCell::AddCell(ILayoutCell* cell, CLayoutOptions const* options, int ownership)
{
  if (cell == nullptr || mCurrentRow == nullptr)
    return nullptr;
  // The entry goes in front of the insertion point, and list insertion leaves that iterator valid.
  // Adding A and then B before X therefore gives A, B, X without moving the point.
  CRow::EntryList::iterator entry = mCurrentRow->mCells.emplace(mCellInsertPoint, cell, options, ownership);
  CLayoutOptions* entryOptions = entry->mOptions.get();
  ++mCurrentRow->mCellCount;
  mColumnCount = std::max(mColumnCount, mCurrentRow->mCellCount);
  cell->SetParent(this, entryOptions);
  RequestLayout();
  // Later changes through the returned record reach mRelayoutCommand. The record belongs to the
  // entry and dies with it.
  entryOptions->GetChangedEvent().AddListener(&mRelayoutCommand);
  return entryOptions;
}

void CTableLayoutCell::RemoveCell(ILayoutCell* cell, bool destroy)
{
  if (cell == nullptr)
    return;
  for (CRow* row : mRows)
  {
    CRow::EntryList::iterator entry = std::find_if(row->mCells.begin(), row->mCells.end(),
                                                   [cell](CEntry const& e) { return e.mCell == cell; });
    if (entry == row->mCells.end())
      continue;
    ReleaseChild(*entry, destroy);
    row->mCells.erase(entry);
    // Compared before the decrement: only a row that was as long as the longest can lower the
    // column count.
    const bool hadColumnCount = row->mCellCount == mColumnCount;
    --row->mCellCount;
    if (hadColumnCount)
      RecomputeColumnCount();
    // The erased entry may have been the insertion point, so the point is reset to the end, even
    // if it stood elsewhere in the row. A removal from another row leaves it valid.
    if (row == mCurrentRow)
      mCellInsertPoint = row->mCells.end();
    RequestLayout();
    return;
  }
}

// A cell in another row also makes that row current. A cell that is not in the table selects the
// last row and appends there.
void CTableLayoutCell::SetInsertAfter(ILayoutCell* cell)
{
  if (cell == GetInsertAfter())
    return;
  if (cell == nullptr)
  {
    if (mCurrentRow != nullptr)
      mCellInsertPoint = mCurrentRow->mCells.begin();
    return;
  }
  for (CRow* row : mRows)
  {
    CRow::EntryList::iterator entry = std::find_if(row->mCells.begin(), row->mCells.end(),
                                                   [cell](CEntry const& e) { return e.mCell == cell; });
    if (entry != row->mCells.end())
    {
      mCurrentRow = row;
      mCellInsertPoint = std::next(entry);
      return;
    }
  }
  MakeLastRowCurrent();
}

// Null has two meanings here: there is no current row, or the next cell goes to the front of it.
ILayoutCell* CTableLayoutCell::GetInsertAfter()
{
  if (mCurrentRow == nullptr || mCellInsertPoint == mCurrentRow->mCells.begin())
    return nullptr;
  return std::prev(mCellInsertPoint)->mCell;
}

void CTableLayoutCell::Clear()
{
  for (CRow* row : mRows)
  {
    ReleaseRow(row);
    delete row;
  }
  // The insertion point now refers to a deleted list; the null current row keeps it from being
  // used until AddRow sets a new one.
  mRows.clear();
  mCurrentRow = nullptr;
  mColumnCount = 0;
  mRowCount = 0;
  mColumnWidths.SetSize(0, false);
  mRowHeights.SetSize(0, false);
  RequestLayout();
}

void CTableLayoutCell::EnableLayout(bool enable)
{
  CBaseGroupLayoutCell::EnableLayout(enable);
  for (CRow* row : mRows)
    for (CEntry& entry : row->mCells)
      if (entry.mCell != nullptr)
        entry.mCell->EnableLayout(enable);
}

// The result is the table's own previous state; those of the children are not reported, so
// ComputeLayout records them itself.
bool CTableLayoutCell::EnableNotifications(bool enable)
{
  const bool previous = CBaseGroupLayoutCell::EnableNotifications(enable);
  for (CRow* row : mRows)
    for (CEntry& entry : row->mCells)
      if (entry.mCell != nullptr)
        entry.mCell->EnableNotifications(enable);
  return previous;
}

// With update set, relative rows count as 0, because their share depends on a table height not yet
// settled. Without it, the heights ComputeLayout stored for them are kept and added, while
// auto-sized and fixed rows are set afresh.
void CTableLayoutCell::ComputeContentSize(bool update)
{
  if (mColumnCount == 0)
    return;
  mColumnWidths.SetSize(mColumnCount, false);
  for (int n = 0; n < mColumnCount; ++n)
    mColumnWidths[n] = 0;
  // Resized only when the count differs, so that the relative heights survive a call without
  // update.
  if (mRowHeights.GetSize() != mRowCount)
    mRowHeights.SetSize(mRowCount, false);

  int i = 0;
  for (CRow* row : mRows)
  {
    if (row->IsAutoSized())
      mRowHeights[i] = 0;
    int n = 0;
    for (CEntry const& entry : row->mCells)
    {
      if (!Shown(entry))
        continue;
      const Core::C2DSize size = MeasureChild(entry, update);
      mColumnWidths[n] = std::max(mColumnWidths[n], size.mWidth);
      if (row->IsAutoSized())
        mRowHeights[i] = std::max(mRowHeights[i], size.mHeight);
      // Advances for shown cells only. A row has at most mColumnCount cells, so n stays within the
      // array.
      ++n;
    }
    if (row->IsFixed())
      mRowHeights[i] = row->mSettings.mHeight;
    else if (row->IsRelative() && update)
      mRowHeights[i] = 0; // its share is set by the placement pass
    ++i;
  }

  // Summed in 64 bits and bounded at the end, so large sizes cannot overflow on the way. Columns
  // of 40, 60 and 20 with spacing 5 and margin 10 give 10 + 20 + 120 = 150.
  long long width = static_cast<long long>(mColumnCount - 1) * mHSpacing + 2LL * mHMargin;
  for (int n = 0; n < mColumnCount; ++n)
    width += mColumnWidths[n];
  long long height = static_cast<long long>(mRowCount - 1) * mVSpacing + 2LL * mVMargin;
  i = 0;
  for (CRow* row : mRows)
  {
    if (row->IsFixed())
      height += mRowHeights[i];
    else if ((update && row->IsAutoSized()) || (!update && row->mSettings.mRelativeHeight != 0.0f))
      height += mRowHeights[i];
    ++i;
  }
  mContentSize = Core::C2DSize(BoundedLayoutValue(width), BoundedLayoutValue(height));
}

void CTableLayoutCell::ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  StoreOriginAndPosition(origin, position);
  Core::C2DPoint const content = BoundedLayoutPoint(static_cast<long long>(origin.mX) + mOffset.mDx,
                                                    static_cast<long long>(origin.mY) + mOffset.mDy);

  // Children stay silent while their sizes pass through intermediate values. One flag is stored
  // for each entry, null cells included, so that the closing loop can match them by index.
  std::vector<char> notificationsWereOn;
  for (CRow* row : mRows)
    for (CEntry& entry : row->mCells)
      notificationsWereOn.push_back(entry.mCell != nullptr && entry.mCell->EnableNotifications(false));

  // Differing sizes mean that rows or cells were added or removed since the last measurement.
  if (mColumnCount != mColumnWidths.GetSize() || mRowCount != mRowHeights.GetSize())
    ComputeContentSize(true);
  // Rows without any cell leave mRowHeights unsized, because ComputeContentSize returns early
  // without columns. This test then skips placement rather than index past the array.
  if (mColumnCount == mColumnWidths.GetSize() && mRowCount == mRowHeights.GetSize())
  {
    // Fractions refer to the size inside the margins, with the spacings still included: height 200
    // with margin 10 leaves 180, of which a row of 0.25 gets 45.
    const int innerWidth = mSize.mWidth - 2 * mHMargin;
    const int innerHeight = mSize.mHeight - 2 * mVMargin;

    // Relative rows and cells, and the largest flex of each column.
    std::vector<float> columnFlex(static_cast<size_t>(mColumnCount), 0.0f);
    float rowFlexTotal = 0.0f;
    bool changed = false;
    int i = 0;
    for (CRow* row : mRows)
    {
      // Has to come before the row's cells, whose relative heights are fractions of this value.
      if (row->IsRelative())
      {
        const int height = TruncateToExtent(static_cast<float>(innerHeight) * row->mSettings.mRelativeHeight);
        changed = changed || height != mRowHeights[i];
        mRowHeights[i] = height;
      }
      rowFlexTotal += row->mSettings.mFlex;
      int n = 0;
      for (CEntry& entry : row->mCells)
      {
        if (!Shown(entry))
          continue;
        CLayoutOptions const& options = *entry.mOptions;
        const Core::C2DSize size = entry.mCell->GetSize();
        Core::C2DSize newSize = size;
        if (options.GetRelativeWidth() >= 0.0f)
          newSize.mWidth = TruncateToExtent(static_cast<float>(innerWidth) * options.GetRelativeWidth());
        if (options.GetRelativeHeight() >= 0.0f)
          newSize.mHeight = TruncateToExtent(static_cast<float>(mRowHeights[i]) * options.GetRelativeHeight());
        if (newSize != size)
        {
          entry.mCell->SetSize(newSize);
          changed = true;
        }
        columnFlex[n] = std::max(columnFlex[n], options.GetFlex());
        ++n;
      }
      ++i;
    }
    if (changed)
      ComputeContentSize(false);

    // Row flex; the rounding remainder passes to the next row. The growth is kept apart so that a
    // later content-size computation, which measures the rows again, does not lose it.
    std::vector<int> rowGrowth(static_cast<size_t>(mRowCount), 0);
    int totalRowGrowth = 0;
    if (mSize.mHeight != mContentSize.mHeight)
    {
      // Negative when the content is taller than the table, in which case flex rows shrink by
      // their weights.
      const float per =
        rowFlexTotal != 0.0f ? static_cast<float>(mSize.mHeight - mContentSize.mHeight) / rowFlexTotal : 0.0f;
      float accumulator = 0.0f;
      i = 0;
      for (CRow* row : mRows)
      {
        if (row->mSettings.mFlex != 0.0f)
        {
          // Ten spare pixels over three rows of weight 1 add 3.33 each: the first grows by 3 and
          // carries 0.33, the second by 4 and carries -0.33, the third by 3, which totals 10.
          accumulator += row->mSettings.mFlex * per;
          const int grow = RoundHalfAway(accumulator);
          accumulator -= static_cast<float>(grow);
          mRowHeights[i] += grow;
          rowGrowth[static_cast<size_t>(i)] = grow;
          totalRowGrowth += grow;
        }
        ++i;
      }
    }

    // Column flex: a flex cell takes its weight's part of its column and its share of the extra width.
    float columnFlexTotal = 0.0f;
    // Each column counts once, with its largest weight, however many flex cells it holds.
    for (float flex : columnFlex)
      columnFlexTotal += flex;
    const float per = columnFlexTotal != 0.0f
                        ? static_cast<float>(mSize.mWidth - mContentSize.mWidth) / columnFlexTotal
                        : 0.0f;
    changed = false;
    i = 0;
    for (CRow* row : mRows)
    {
      // Starts again for each row, since every row shares out the same extra width.
      float accumulator = 0.0f;
      int n = 0;
      for (CEntry& entry : row->mCells)
      {
        if (!Shown(entry))
          continue;
        CLayoutOptions const& options = *entry.mOptions;
        const Core::C2DSize size = entry.mCell->GetSize();
        Core::C2DSize newSize = size;
        const float flex = options.GetFlex();
        // In a column 60 wide whose largest weight is 2, with 10 pixels per unit of weight, a cell
        // of weight 1 becomes 30 + 10 = 40 wide and one of weight 2 becomes 60 + 20 = 80. The
        // division cannot be by zero, because the column's weight is at least this one.
        if (flex != 0.0f)
        {
          accumulator += flex * per;
          const int k = RoundHalfAway(accumulator);
          accumulator -= static_cast<float>(k);
          newSize.mWidth =
            RoundHalfAway(flex * static_cast<float>(mColumnWidths[n]) / columnFlex[static_cast<size_t>(n)]) + k;
        }
        // Repeated because row flex may have changed the height this fraction refers to.
        if (options.GetRelativeHeight() >= 0.0f)
          newSize.mHeight = TruncateToExtent(static_cast<float>(mRowHeights[i]) * options.GetRelativeHeight());
        if (newSize != size)
        {
          entry.mCell->SetSize(newSize);
          changed = true;
        }
        ++n;
      }
      ++i;
    }
    if (changed)
    {
      ComputeContentSize(false);
      if (totalRowGrowth != 0)
      {
        // Auto-sized and fixed rows were measured again: give them their flex growth back.
        i = 0;
        for (CRow* row : mRows)
        {
          // A relative row kept its grown height through the measurement, so adding the growth
          // would count it twice. A fixed row of 30 that grew by 10 was reset to 30 and needs it
          // back.
          if (!row->IsRelative())
            mRowHeights[i] += rowGrowth[static_cast<size_t>(i)];
          ++i;
        }
      }
    }

    // Placement.
    const int hExtra = mSize.mWidth - mContentSize.mWidth;
    const int vExtra = mSize.mHeight - mContentSize.mHeight;
    const int x0 = BoundedLayoutValue(static_cast<long long>(content.mX) + mHMargin +
                                      InternalShift(mInternalHAlign, hExtra));
    int y = BoundedLayoutValue(static_cast<long long>(content.mY) + mVMargin + InternalShift(mInternalVAlign, vExtra));
    i = 0;
    for (CRow* row : mRows)
    {
      const int rowHeight = mRowHeights[i];
      int x = x0;
      int n = 0;
      for (CEntry& entry : row->mCells)
      {
        if (entry.mCell == nullptr)
          continue;
        if (!entry.mCell->GetDisplay())
        {
          // Hidden cells are still given a placement, at zero, but advance neither x nor the
          // column, so they leave no gap.
          entry.mCell->ComputeLayout(Core::C2DPoint(0, 0), Core::C2DPoint(0, 0));
          continue;
        }
        const Core::C2DSize size = entry.mCell->GetSize();
        const int columnWidth = mColumnWidths[n];
        const int left = AlignInBox(entry.mOptions->GetHAlign(), x, columnWidth, size.mWidth);
        const int top = AlignInBox(entry.mOptions->GetVAlign(), y, rowHeight, size.mHeight);
        entry.mCell->ComputeLayout(Core::C2DPoint(left, top),
                                   BoundedLayoutPoint(static_cast<long long>(left) - content.mX - mHMargin,
                                                      static_cast<long long>(top) - y));
        // Steps by the column's width rather than the cell's, which keeps columns aligned from row
        // to row.
        x = BoundedLayoutValue(static_cast<long long>(x) + columnWidth + mHSpacing);
        ++n;
      }
      y = BoundedLayoutValue(static_cast<long long>(y) + rowHeight + mVSpacing);
      ++i;
    }
  }

  // Walks the entries in the same order as the loop that filled the flags, so the lists must not
  // change in between. A cell whose notifications were already off stays off.
  size_t index = 0;
  for (CRow* row : mRows)
    for (CEntry& entry : row->mCells)
      if (notificationsWereOn[index++] && entry.mCell != nullptr)
        entry.mCell->EnableNotifications(true);
}

} // namespace Layout
} // namespace Corvel
