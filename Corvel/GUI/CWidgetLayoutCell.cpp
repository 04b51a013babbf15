/*
 * Turns layout results into the geometry of a native widget. UpdateLayout measures the cell and,
 * on automatic axes, makes room for the widget's border; ComputeLayout then applies mSize and the
 * position to the widget. A cell without a parent passes its size through WindowSize in both
 * steps.
 */
#include "Corvel/GUI/CWidgetLayoutCell.h"

#include <algorithm>

#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace GUI {

namespace {

Core::C2DSize BoundedWindowSize(Core::C2DSize const& size)
{
  return Core::C2DSize(std::min(size.mWidth, Layout::kMaxWindowExtent),
                       std::min(size.mHeight, Layout::kMaxWindowExtent));
}

} // namespace

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing, int layoutType)
    : CGroupLayoutCell(widget != nullptr ? widget->GetSize() : Core::C2DSize(0, 0), hMargin, vMargin, spacing,
                       layoutType),
      mWidget(widget), mReference(nullptr), mRequestedSizeSet(false),
      mWidgetVisible(widget != nullptr && widget->IsVisible())
{
  SetAutoWidth(false);
  SetAutoHeight(false);
}

void CWidgetLayoutCell::SetWidgetVisible(bool visible)
{
  mWidgetVisible = visible;
  if (mWidget != nullptr)
    mWidget->SetVisible(visible && IsDisplayed());
}

void CWidgetLayoutCell::SetRequestedSize(Core::C2DSize const& size)
{
  CGroupLayoutCell::SetRequestedSize(size);
  mRequestedSizeSet = true;
}

void CWidgetLayoutCell::UpdateLayout()
{
  if (mWidget == nullptr)
  {
    CGroupLayoutCell::UpdateLayout();
    return;
  }
  if (!mRequestedSizeSet)
    SetRequestedSize(mWidget->GetSize());
  // Read before the base layout, which may change the dirty state. The unbounded size is renewed
  // only for a cell that was dirty on entry, and before WindowSize limits mSize.
  bool const measured = mDirty.IsDirty();
  CGroupLayoutCell::UpdateLayout();
  const Core::C2DRectangle client = mWidget->GetClientRect();
  const Core::C2DSize widgetSize = mWidget->GetSize();
  Core::C2DSize size = mSize;
  if (GetAutoWidth())
    size.mWidth += widgetSize.mWidth - (client.mX + client.mWidth);
  if (GetAutoHeight())
    size.mHeight += widgetSize.mHeight - (client.mY + client.mHeight);
  SetSize(size);
  if (measured)
    mUnboundedSize = mSize;
  if (GetParent() == nullptr)
    SetSize(WindowSize(mSize));
}

Core::C2DSize CWidgetLayoutCell::WindowSize(Core::C2DSize const& size)
{
  Core::C2DSize const bounded = BoundedWindowSize(size);
  // The grant sees the bounded size, and its answer is used as it stands.
  return mSizeGrant != nullptr ? mSizeGrant->Grant(bounded) : bounded;
}

void CWidgetLayoutCell::ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  SetPosition(position);
  if (mWidget != nullptr)
  {
    mWidget->SetVisible(IsDisplayed() && mWidgetVisible);
    Core::C2DPoint place = origin;
    // Sums up the translations: origin (10, 10), reference at (100, 50), parent client origin (0,
    // 20) and offset (5, 5) place the widget at (115, 45).
    if (mWidget->GetNativeHandle() != nullptr && mReference != nullptr)
    {
      const Core::C2DPoint reference = mReference->GetPositionInHost();
      place += Core::C2DVector(reference.mX, reference.mY);
    }
    if (IWidget* parent = mWidget->GetParent())
    {
      const Core::C2DRectangle client = parent->GetClientRect();
      place += Core::C2DVector(-client.mX, -client.mY);
    }
    place += mOffset;
    mWidget->SetPosition(place);
    Core::C2DSize const size(std::max(0, mSize.mWidth), std::max(0, mSize.mHeight));
    // The grant is asked here as well as in UpdateLayout, so an implementation must cope with
    // repeated requests.
    mWidget->SetSize(GetParent() == nullptr ? WindowSize(size) : size);
  }
  // origin may be mOrigin itself (a relayout of this cell), which the children's pass overwrites.
  Core::C2DPoint const kept = origin;
  CGroupLayoutCell::ComputeLayout(Core::C2DPoint(-mOffset.mDx, -mOffset.mDy), GetPosition());
  mOrigin = kept;
}

} // namespace GUI
} // namespace Corvel
