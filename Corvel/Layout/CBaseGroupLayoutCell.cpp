/*
 * Holds what layout containers share: margins, inner alignment, automatic or requested size, and
 * the handling of child entries. Setters store a changed value and call RequestLayout, while the
 * sizes themselves are worked out in UpdateLayout when mDirty is set. Changes to a child's options
 * reach RequestLayout through mRelayoutCommand, which ReleaseChild unhooks again.
 */
#include "Corvel/Layout/CBaseGroupLayoutCell.h"

#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace Layout {

// The entry keeps its own copy of the options, or default ones when options is null. An ownership
// of 1 lets ReleaseChild delete the cell.
CBaseGroupLayoutCell::CEntry::CEntry(ILayoutCell* cell, CLayoutOptions const* options, int ownership)
  : mCell(cell),
    mOptions(options != nullptr ? new CLayoutOptions(*options) : new CLayoutOptions()),
    mOwnership(ownership)
{
}

CBaseGroupLayoutCell::CBaseGroupLayoutCell(int hMargin, int vMargin)
  : mRelayoutCommand(this, &CBaseGroupLayoutCell::RequestLayout),
    mHMargin(BoundedLayoutValue(hMargin)),
    mVMargin(BoundedLayoutValue(vMargin))
{
}

CBaseGroupLayoutCell::~CBaseGroupLayoutCell() {}

void CBaseGroupLayoutCell::ReleaseChild(CEntry& entry, bool destroy)
{
  // Done even for an entry without a cell, so that its options no longer trigger a layout here.
  entry.mOptions->GetChangedEvent().RemoveAllListenersOf(&mRelayoutCommand);
  ILayoutCell* cell = entry.mCell;
  if (cell == nullptr)
    return;
  // Detached first, so that neither a lent child nor a deleted one reaches back into this container.
  cell->SetParent(nullptr, nullptr);
  if (destroy && entry.mOwnership == 1)
  {
    // Cleared before the delete, so the entry does not point to a cell under destruction.
    entry.mCell = nullptr;
    delete cell;
  }
}

// An automatic axis takes the content size, the other the requested one: content 120 x 80 and
// requested 200 x 50 with automatic width alone give 120 x 50.
void CBaseGroupLayoutCell::UpdateLayout()
{
  if (!mDirty.IsDirty())
    return;
  ComputeContentSize(true);
  Core::C2DSize size = mContentSize;
  if (!mAutoWidth)
    size.mWidth = mRequestedSize.mWidth;
  if (!mAutoHeight)
    size.mHeight = mRequestedSize.mHeight;
  SetSize(size);
  mDirty.ClearDirty();
}

// entry.mCell must not be null. With update set, an axis with a relative size of 0 or more counts
// the child's minimum instead of its current size, and a negative minimum counts as 0.
Core::C2DSize CBaseGroupLayoutCell::MeasureChild(CEntry const& entry, bool update)
{
  if (update)
    entry.mCell->UpdateLayout();
  Core::C2DSize size = entry.mCell->GetSize();
  if (update)
  {
    const Core::C2DSize minimum = entry.mCell->GetMinimumSize();
    if (entry.mOptions->GetRelativeWidth() >= 0.0f)
      size.mWidth = minimum.mWidth < 0 ? 0 : minimum.mWidth;
    if (entry.mOptions->GetRelativeHeight() >= 0.0f)
      size.mHeight = minimum.mHeight < 0 ? 0 : minimum.mHeight;
  }
  return size;
}

// Sets both axes with a single layout request.
void CBaseGroupLayoutCell::SetInternalAlignment(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign)
{
  if (hAlign == mInternalHAlign && vAlign == mInternalVAlign)
    return;
  mInternalHAlign = hAlign;
  mInternalVAlign = vAlign;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetInternalHAlign(int align)
{
  if (align == mInternalHAlign)
    return;
  mInternalHAlign = static_cast<Core::Align::EHAlign>(align);
  RequestLayout();
}

void CBaseGroupLayoutCell::SetInternalVAlign(int align)
{
  if (align == mInternalVAlign)
    return;
  mInternalVAlign = static_cast<Core::Align::EVAlign>(align);
  RequestLayout();
}

void CBaseGroupLayoutCell::SetAutoWidth(bool autoWidth)
{
  if (autoWidth == mAutoWidth)
    return;
  mAutoWidth = autoWidth;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetAutoSize(bool autoSize)
{
  if (autoSize == mAutoWidth && autoSize == mAutoHeight)
    return;
  mAutoWidth = autoSize;
  mAutoHeight = autoSize;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetAutoHeight(bool autoHeight)
{
  if (autoHeight == mAutoHeight)
    return;
  mAutoHeight = autoHeight;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetRequestedSize(Core::C2DSize const& value)
{
  // Bounded before the comparison, so a value that is cut to the size already stored causes no new
  // layout.
  Core::C2DSize const size = BoundedLayoutSize(value);
  if (size == mRequestedSize)
    return;
  mRequestedSize = size;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetHMargin(int value)
{
  int const margin = BoundedLayoutValue(value);
  if (margin == mHMargin)
    return;
  mHMargin = margin;
  RequestLayout();
}

void CBaseGroupLayoutCell::SetVMargin(int value)
{
  int const margin = BoundedLayoutValue(value);
  if (margin == mVMargin)
    return;
  mVMargin = margin;
  RequestLayout();
}

} // namespace Layout
} // namespace Corvel
