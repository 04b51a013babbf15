#pragma once
// CGUIParamMouseCoordinates: the widget of "XY_PARAM_PAD", an invisible rectangle that sets an x and a y
// parameter to where the pointer hovers over it (left and bottom edges 0, right and top edges 1), without
// a gesture. Drags, clicks and leaving change nothing. Its mouse part is also the base of the XY zoom
// selector's.
//
// GUI thread only.

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"
#include "Corvel/Graphics/I2DSize.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
  // size and the controls are not owned and must outlive the part.
  CMouseCoordinatesMouseControl(GUI::IMouseTarget* delegate, Graphics::IConst2DSize& size,
                                Controls::IParamControl& x, Controls::IParamControl& y);
  ~CMouseCoordinatesMouseControl() override;

  void OnMouseMove(GUI::IMouseEvent const& event) override;

protected:
  // Sets x and y from a point inside the pad.
  void TrackPointer(GUI::IMouseEvent const& event);

  Graphics::IConst2DSize& mSize;  // not owned
  Controls::IParamControl& mX;    // not owned
  Controls::IParamControl& mY;    // not owned
};

class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
  // The parameters are not owned and must outlive the pad; an axis without a parameter of its own gets
  // the skin model's placeholder parameter.
  CGUIParamMouseCoordinates(Objects::ICaptureParam* x, Objects::ICaptureParam* y);
  ~CGUIParamMouseCoordinates() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  Controls::CParamControl& GetXControl() { return mXControl; }
  Controls::CParamControl& GetYControl() { return mYControl; }
  CMouseCoordinatesMouseControl& GetMousePart() { return mMousePart; }

private:
  Controls::CParamControl mXControl;
  Controls::CParamControl mYControl;
  Graphics::C2DEmptyGraphics mDrawer;
  CMouseCoordinatesMouseControl mMousePart;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
