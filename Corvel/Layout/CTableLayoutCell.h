#pragma once
// CTableLayoutCell: children in rows; the n-th shown cell of every row belongs to column n. Each column is
// as wide as its widest cell; each row is fixed, a fraction of the table's inner height, or as tall as its
// tallest cell. Left-over height goes to rows by their flex weights and left-over width to cells by theirs.
//
// New rows go after the current row; new cells go to the current row at its insertion point. A table
// without a current row takes no cell.

#include <list>

#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Corvel/Layout/ITableLayoutRow.h"

namespace Corvel {
namespace Layout {

class CTableLayoutCell : public CBaseGroupLayoutCell
{
public:
  // How a row is sized: fixed when the height is 0 or more; else relative when the relative height is 0
  // or more; else auto-sized. The flex weight applies on top of any of these.
  struct SRowSettings
  {
    float mRelativeHeight = -1.0f;
    int mHeight = -1;
    float mFlex = 0.0f;
  };

  class CRow : public ITableLayoutRow
  {
  public:
    CRow(SRowSettings const& settings, CTableLayoutCell* table);
    // Deletes the cells of ownership mode 1; lent cells are left alone.
    ~CRow() override;
    void Remove() override;

    bool IsAutoSized() const { return mSettings.mHeight < 0 && mSettings.mRelativeHeight < 0.0f; }
    bool IsFixed() const { return mSettings.mHeight >= 0; }
    bool IsRelative() const { return mSettings.mHeight < 0 && mSettings.mRelativeHeight >= 0.0f; }

  private:
    friend class CTableLayoutCell;
    typedef std::list<CEntry> EntryList;

    SRowSettings mSettings;
    EntryList mCells;
    int mCellCount = 0;
    CTableLayoutCell* mTable;
  };

  // The size given becomes the requested size; the spacings are fixed for the table's life.
  CTableLayoutCell(int width, int height, int hMargin, int vMargin, int hSpacing, int vSpacing);
  ~CTableLayoutCell() override;

  CTableLayoutCell(CTableLayoutCell const&) = delete;
  CTableLayoutCell& operator=(CTableLayoutCell const&) = delete;

  // Removes and deletes the row; the last row then becomes current, with cells appended to it.
  virtual void RemoveRow(ITableLayoutRow* row);
  // Null or a row of another table leaves no current row.
  virtual void SetCurrentRow(ITableLayoutRow* row);
  virtual ITableLayoutRow* GetCurrentRow();
  // Null, and the cell is not taken, when the cell is null or there is no current row.
  ILayoutOptions* AddCell(ILayoutCell* cell, CLayoutOptions const* options, int ownership) override;
  // The removed cell is detached (its parent and options cleared) unless it is deleted.
  void RemoveCell(ILayoutCell* cell, bool destroy) override;
  void SetInsertAfter(ILayoutCell* cell) override;
  ILayoutCell* GetInsertAfter() override;

  // Inserts a row after the current row and makes it current.
  ITableLayoutRow* AddRow(SRowSettings const& settings);

  // Deletes every row; cells of ownership mode 1 are deleted, the others detached.
  void Clear() override;
  void EnableLayout(bool enable) override;
  bool EnableNotifications(bool enable) override;
  void ComputeContentSize(bool update) override;
  void ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position) override;

  int GetColumnCount() const { return mColumnCount; }
  int GetRowCount() const { return mRowCount; }
  int GetHSpacing() const { return mHSpacing; }
  int GetVSpacing() const { return mVSpacing; }
  // Computed by the last layout; valid while the counts have not changed since.
  Core::TDynamicVector<int> const& GetColumnWidths() const { return mColumnWidths; }
  Core::TDynamicVector<int> const& GetRowHeights() const { return mRowHeights; }

private:
  typedef std::list<CRow*> RowList;

  // Frees a row's entries: lent cells are detached, owned ones deleted.
  void ReleaseRow(CRow* row);
  void RecomputeColumnCount();
  void MakeLastRowCurrent();
  RowList::iterator FindRow(ITableLayoutRow const* row);

  const int mHSpacing;
  const int mVSpacing;
  int mColumnCount = 0;
  int mRowCount = 0;
  Core::TDynamicVector<int> mColumnWidths;
  Core::TDynamicVector<int> mRowHeights;
  RowList mRows;
  CRow* mCurrentRow = nullptr; // the row before the row insertion point; null: rows go to the front
  CRow::EntryList::iterator mCellInsertPoint;
};

} // namespace Layout
} // namespace Corvel
