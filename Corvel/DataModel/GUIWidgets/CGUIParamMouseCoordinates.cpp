/*
 * Converts the pointer's pixel position over a rectangle into two positions from 0 to 1 and hands
 * one to each parameter control. The widget owns the controls, the drawer and the mouse part, and
 * the part asks the drawer for its size on each move, so a resize needs no extra call.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIParamMouseCoordinates.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

// CMouseCoordinatesMouseControl

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget* delegate,
                                                             Graphics::IConst2DSize& size,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
    : GUI::CMouseTarget(delegate), mSize(size), mX(x), mY(y)
{
}

CMouseCoordinatesMouseControl::~CMouseCoordinatesMouseControl() = default;

void CMouseCoordinatesMouseControl::OnMouseMove(GUI::IMouseEvent const& event)
{
  TrackPointer(event);
  CMouseTarget::OnMouseMove(event);
}

void CMouseCoordinatesMouseControl::TrackPointer(GUI::IMouseEvent const& event)
{
  Core::C2DSize const size = mSize.GetSize();
  Core::C2DPoint const point = event.GetPosition();
  if (point.mX >= 0 && point.mY >= 0 && point.mX < size.mWidth && point.mY < size.mHeight)
  {
    // One pixel would make the divisor 0, so such an axis keeps its position. With width 101, x 25
    // gives 25 / 100 = 0.25.
    if (size.mWidth >= 2)
      mX.SetPosition(static_cast<double>(point.mX) / (size.mWidth - 1));
    // Pixel rows count downwards, hence the flip: with height 101, row 0 gives 1 and row 100 gives
    // 0.
    if (size.mHeight >= 2)
      mY.SetPosition(static_cast<double>(size.mHeight - 1 - point.mY) / (size.mHeight - 1));
  }
}

// CGUIParamMouseCoordinates

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Objects::ICaptureParam* x, Objects::ICaptureParam* y)
    : mXControl(x),
      mYControl(y),
      mDrawer(true, true),
      mMousePart(nullptr, mDrawer, mXControl, mYControl)
{
  ConnectGraphics();
  GetMouseHandler().SetDelegate(&mMousePart);
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
  // The handler must drop its pointer while the mouse part still exists.
  GetMouseHandler().SetDelegate(nullptr);
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
