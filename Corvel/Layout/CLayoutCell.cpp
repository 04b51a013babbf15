/*
 * Keeps a cell's size within its limits, stores its place and parent, and reports changes through
 * events. Most setters end in RequestLayout, which settles the size with UpdateLayout and then
 * either places the content with ComputeLayout or hands the request to the parent. While a CBatch
 * is open on the thread, requests only queue the cell, and the outermost batch runs them when it
 * ends.
 */
#include "Corvel/Layout/CLayoutCell.h"

#include <algorithm>
#include <vector>

#include "Corvel/Layout/IGroupLayoutCell.h"
#include "Corvel/Layout/ILayoutOptions.h"
#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace Layout {

namespace {

// Batches are a GUI-thread affair; each thread keeps its own depth and pending cells.
thread_local int tBatchDepth = 0;
// Set from the start of the outermost batch until its queue has been worked through, hence the
// null test in the cell's destructor.
thread_local std::vector<CLayoutCell*>* tPending = nullptr;

} // namespace

CLayoutCell::CBatch::CBatch()
{
  if (tBatchDepth++ == 0)
    tPending = new std::vector<CLayoutCell*>();
}

CLayoutCell::CBatch::~CBatch()
{
  if (--tBatchDepth > 0)
    return;
  // Requests made while the pending cells lay out are no longer batched; a pending cell destroyed
  // meanwhile nulls its entry out.
  std::vector<CLayoutCell*>& pending = *tPending;
  for (size_t i = 0; i < pending.size(); ++i)
  {
    CLayoutCell* cell = pending[i];
    if (cell == nullptr)
      continue;
    // Cleared before the request so that a later batch can queue the cell again.
    cell->mLayoutPending = false;
    // The layout of an earlier cell in the queue may have brought this one up to date already.
    if (cell->mDirty.IsDirty())
      cell->RequestLayout();
  }
  delete tPending;
  tPending = nullptr;
}

CLayoutCell::CLayoutCell()
{
  // A new cell counts as dirty, so EnableLayout(true) lays it out even if nothing was set.
  mDirty.SetDirty();
}

CLayoutCell::~CLayoutCell()
{
  // The entry is nulled, not erased, so the indices of a running flush stay valid.
  if (mLayoutPending && tPending != nullptr)
    std::replace(tPending->begin(), tPending->end(), this, static_cast<CLayoutCell*>(nullptr));
  RemoveFromParent();
}

void CLayoutCell::SetSize(Core::C2DSize const& size)
{
  // A fixed axis ignores the size asked for but still passes through the limits below.
  Core::C2DSize newSize = mSize;
  if (!mFixedWidth)
    newSize.mWidth = size.mWidth;
  if (!mFixedHeight)
    newSize.mHeight = size.mHeight;
  // The minimum wins over the maximum.
  if (mMaximumSize.mWidth >= 0 && newSize.mWidth > mMaximumSize.mWidth)
    newSize.mWidth = mMaximumSize.mWidth;
  if (mMaximumSize.mHeight >= 0 && newSize.mHeight > mMaximumSize.mHeight)
    newSize.mHeight = mMaximumSize.mHeight;
  // Tested last so that it has the final word: asking for 150 with maximum 100 and minimum 120
  // gives 100, then 120.
  if (mMinimumSize.mWidth >= 0 && newSize.mWidth < mMinimumSize.mWidth)
    newSize.mWidth = mMinimumSize.mWidth;
  if (mMinimumSize.mHeight >= 0 && newSize.mHeight < mMinimumSize.mHeight)
    newSize.mHeight = mMinimumSize.mHeight;
  if (newSize != mSize)
  {
    mSize = newSize;
    mDirty.SetDirty();
    mSizeChangedEvent.Notify();
  }
}

void CLayoutCell::Layout(Core::C2DPoint const& origin)
{
  UpdateLayout();
  ComputeLayout(origin, Core::C2DPoint(0, 0));
}

void CLayoutCell::Relayout()
{
  Layout(mOrigin);
}

void CLayoutCell::UpdateLayout()
{
  // Applies limits that changed since the last pass. The flag is cleared afterwards because
  // SetSize can set it.
  SetSize(mSize);
  mDirty.ClearDirty();
}

void CLayoutCell::ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  StoreOriginAndPosition(origin, position);
}

void CLayoutCell::StoreOriginAndPosition(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  // The origin changes silently; only a new position raises an event.
  mOrigin = origin;
  SetPosition(position);
}

void CLayoutCell::SetPosition(Core::C2DPoint const& position)
{
  if (position != mPosition)
  {
    mPosition = position;
    mPositionChangedEvent.Notify();
  }
}

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* options)
{
  mParent = parent;
  mOptions = options;
}

void CLayoutCell::RemoveFromParent()
{
  if (mParent == nullptr)
    return;
  // Kept in a local because RemoveCell may clear mParent while it detaches this cell.
  IGroupLayoutCell* parent = mParent;
  mOptions = nullptr;
  parent->RemoveCell(this, false);
  mParent = nullptr;
}

void CLayoutCell::SetDisplay(bool display)
{
  if (display == mDisplay)
    return;
  mDisplay = display;
  // Makes RequestLayout go to the parent even though the size is the same, since the siblings have
  // to move.
  mDisplayChanged = true;
  RequestLayout();
}

bool CLayoutCell::IsDisplayed() const
{
  if (!mDisplay)
    return false;
  return mParent == nullptr || mParent->IsDisplayed();
}

void CLayoutCell::EnableLayout(bool enable)
{
  mLayoutEnabled = enable;
  // Requests made while layout was off left only the dirty flag; they become a single layout here.
  if (enable && mDirty.IsDirty())
    RequestLayout();
}

void CLayoutCell::RequestLayout()
{
  mDirty.SetDirty();
  if (!mLayoutEnabled)
    return;
  if (tBatchDepth > 0)
  {
    if (!mLayoutPending)
    {
      mLayoutPending = true;
      tPending->push_back(this);
    }
    return;
  }

  // Holds the events back so that listeners hear only of the net change, once the pass is over.
  const bool notificationsWereOn = EnableNotifications(false);
  const Core::C2DSize noted = mSize;
  UpdateLayout();

  // A relatively sized child keeps the size its parent gave it.
  if (mOptions != nullptr && mOptions->GetFlex() == 0.0f)
  {
    Core::C2DSize size = mSize;
    if (mOptions->GetRelativeWidth() >= 0.0f)
      size.mWidth = noted.mWidth;
    if (mOptions->GetRelativeHeight() >= 0.0f)
      size.mHeight = noted.mHeight;
    SetSize(size);
  }

  // A display change goes to the parent, as does a new size of a shown child. With the same size,
  // no parent or a hidden cell, only the cell's own content is placed again.
  if (mDisplayChanged)
  {
    if (mParent != nullptr)
      mParent->RequestLayout();
    else
      ComputeLayout(mOrigin, mPosition);
  }
  else if (mSize == noted || mParent == nullptr || !mDisplay)
    ComputeLayout(mOrigin, mPosition);
  else
    mParent->RequestLayout();

  mDisplayChanged = false;
  if (notificationsWereOn)
    EnableNotifications(true);
}

bool CLayoutCell::EnableNotifications(bool enable)
{
  const bool previous = mNotificationsEnabled;
  // A nested call to switch off returns here, so the values saved by the first one survive. A size
  // going 100, 120, 100 in between raises no event.
  if (enable == previous)
    return previous;
  mNotificationsEnabled = enable;
  mSizeChangedEvent.SetEnabled(enable);
  mPositionChangedEvent.SetEnabled(enable);
  if (!enable)
  {
    mSavedPosition = mPosition;
    mSavedSize = mSize;
  }
  else
  {
    if (mSize != mSavedSize)
      mSizeChangedEvent.Notify();
    if (mPosition != mSavedPosition)
      mPositionChangedEvent.Notify();
  }
  return previous;
}

void CLayoutCell::SetFixedSize(Core::C2DSize const& size)
{
  mFixedWidth = true;
  mFixedHeight = true;
  if (size != mSize)
  {
    // Written directly because SetSize leaves fixed axes alone; the limits come into play at the
    // next UpdateLayout.
    mSize = size;
    OnFixedSizeChanged();
  }
}

void CLayoutCell::SetFixedHeight(Core::C2DSize const& size)
{
  mFixedHeight = true;
  if (size.mHeight != mSize.mHeight)
  {
    mSize.mHeight = size.mHeight;
    OnFixedSizeChanged();
  }
}

void CLayoutCell::SetFixedWidth(Core::C2DSize const& size)
{
  mFixedWidth = true;
  if (size.mWidth != mSize.mWidth)
  {
    mSize.mWidth = size.mWidth;
    OnFixedSizeChanged();
  }
}

void CLayoutCell::OnFixedSizeChanged()
{
  mDirty.SetDirty();
  mSizeChangedEvent.Notify();
  if (!mLayoutEnabled)
    return;
  if (tBatchDepth > 0)
  {
    // RequestLayout is used even without a parent, since it queues the work where ComputeLayout
    // would run at once.
    if (mParent != nullptr)
      mParent->RequestLayout();
    else
      RequestLayout();
    return;
  }
  if (mParent != nullptr)
    mParent->RequestLayout();
  else
    ComputeLayout(mOrigin, mPosition);
}

void CLayoutCell::SetMaximumSize(Core::C2DSize const& size)
{
  if (size == mMaximumSize)
    return;
  mMaximumSize = size;
  RequestLayout();
}

void CLayoutCell::SetMinimumSize(Core::C2DSize const& size)
{
  if (size == mMinimumSize)
    return;
  mMinimumSize = size;
  RequestLayout();
}

void CLayoutCell::SetOffset(Core::C2DVector const& requested)
{
  Core::C2DVector const offset(BoundedLayoutValue(requested.mDx), BoundedLayoutValue(requested.mDy));
  if (!(offset != mOffset))
    return;
  mOffset = offset;
  // The offset does not affect the size, so the parent is not involved and placing the content
  // again is enough.
  ComputeLayout(mOrigin, mPosition);
}

} // namespace Layout
} // namespace Corvel
