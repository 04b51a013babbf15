/*
 * Fits a light widget into a group layout and answers where light widgets lie on screen.
 * UpdateLayout settles the cell's size; ComputeLayout then pushes position, size and visibility to
 * the widget and lays out the children relative to it. The widget shows only while both the stored
 * wish and IsDisplayed hold, so SetWidgetVisible and ComputeLayout each apply that test.
 */
#include "Corvel/GUI/CLightWidgetLayoutCell.h"

#include <algorithm>

#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/Graphics/I2DGraphics.h"

namespace Corvel {
namespace GUI {

namespace {

Core::C2DSize DrawerSize(ILightWidget* widget)
{
  Graphics::I2DGraphics* drawer = widget != nullptr ? widget->GetGraphics() : nullptr;
  return drawer != nullptr ? drawer->GetSize() : Core::C2DSize(0, 0);
}

Core::C2DSize NonNegative(Core::C2DSize const& size)
{
  return Core::C2DSize(std::max(0, size.mWidth), std::max(0, size.mHeight));
}

} // namespace

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               int layoutType)
    : CGroupLayoutCell(DrawerSize(widget), hMargin, vMargin, spacing, layoutType), mWidget(widget),
      mRequestedSizeSet(false), mWidgetVisible(widget != nullptr && widget->IsVisible())
{
  SetAutoWidth(false);
  SetAutoHeight(false);
}

void CLightWidgetLayoutCell::SetWidgetVisible(bool visible)
{
  mWidgetVisible = visible;
  if (mWidget != nullptr)
    mWidget->SetVisible(visible && IsDisplayed());
}

void CLightWidgetLayoutCell::SetRequestedSize(Core::C2DSize const& size)
{
  CGroupLayoutCell::SetRequestedSize(size);
  mRequestedSizeSet = true;
}

void CLightWidgetLayoutCell::UpdateLayout()
{
  // SetRequestedSize sets the flag, so the drawer is consulted only once and a size requested
  // before the first layout is kept.
  if (!mRequestedSizeSet)
    SetRequestedSize(DrawerSize(mWidget));
  CGroupLayoutCell::UpdateLayout();
}

void CLightWidgetLayoutCell::ComputeLayout(Core::C2DPoint const& origin, Core::C2DPoint const& position)
{
  SetPosition(position);
  if (mWidget != nullptr)
  {
    mWidget->SetVisible(IsDisplayed() && mWidgetVisible);
    Core::C2DPoint place = origin;
    place += mOffset;
    mWidget->SetPosition(place);
    if (Graphics::I2DGraphics* drawer = mWidget->GetGraphics())
      drawer->SetSize(NonNegative(mSize));
  }
  // origin may be mOrigin itself (a relayout of this cell), which the children's pass overwrites.
  Core::C2DPoint const kept = origin;
  // The negated offset cancels the cell's own: with mOffset (10, 5) the origin passed is (-10,
  // -5), and origin plus offset is (0, 0), the widget's corner.
  CGroupLayoutCell::ComputeLayout(Core::C2DPoint(-mOffset.mDx, -mOffset.mDy), GetPosition());
  mOrigin = kept;
}

Core::C2DPoint CLightWidget::GetScreenPosition()
{
  return ClientToScreen(Core::C2DPoint(0, 0));
}

Core::C2DPoint CLightWidget::ClientToScreen(Core::C2DPoint const& point)
{
  IWidget* host = GetHost();
  if (host == nullptr)
    return point;
  const Core::C2DPoint inHost = GetPositionInHost();
  Core::C2DPoint moved = point;
  moved += Core::C2DVector(inHost.mX, inHost.mY);
  return Private::OSXViewToScreen(host->GetNativeHandle(), moved);
}

Core::C2DRectangle CLightWidget::GetVisibleRectangle()
{
  Core::C2DRectangle rect(GetPosition(), GetSize());
  // One hidden ancestor is enough to make the whole result empty.
  for (ILightWidget* w = this; w != nullptr; w = w->GetParent())
    if (!w->IsVisible())
      return Core::C2DRectangle(0, 0, 0, 0);
  for (ILightWidget* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
  {
    const Core::C2DPoint position = parent->GetPosition();
    rect += Core::C2DVector(position.mX, position.mY);
    // Each step moves the rectangle into the next outer coordinates before clipping. A 50x20
    // widget at (10, 10) in a 40x100 parent at (100, 0) becomes (110, 10) and is cut to 30x20.
    rect = rect.Intersection(Core::C2DRectangle(position, parent->GetSize()));
  }
  return rect;
}

} // namespace GUI
} // namespace Corvel
