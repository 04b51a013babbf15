#pragma once
// CGUIXYZoomSelector: the widget of "XY_ZOOM_SELECT_PAD", laid over a graph. The user drags out a
// rectangle (shown filled while the button is held); on release the x/y zoom and offset parameters are
// set, in one gesture, so that the selection fills the whole pad under the view that the x and y
// controls' configurations describe. A right click, or a left click with the reset key, resets the four
// view parameters. As over the mouse coordinates pad, x and y follow the pointer.
//
// GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamMouseCoordinates.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
  CGUIXYZoomSelectorGraphics();
  ~CGUIXYZoomSelectorGraphics() override;

  // Fills the selection with the selection drawer's colour.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  // Moves and sizes the selection; a change redraws the old and then the new rectangle.
  void SetSelection(Core::C2DRectangle const& rectangle);
  Core::C2DRectangle GetSelection();

  // The selection's colour ("color").
  Graphics::C2DRectangleGraphics& GetSelectionDrawer() { return mSelection; }

private:
  void OnSelectionRedraw(Core::C2DRectangle const& rectangle);

  Graphics::C2DRectangleGraphics mSelection;
  Core::TArgCommand<CGUIXYZoomSelectorGraphics, Core::C2DRectangle const&> mRedrawForwarder;
  Core::C2DPoint mSelectionOrigin;
};

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
  // selector is not owned and must outlive the part; its controls and drawer must exist already.
  CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget* delegate, CGUIXYZoomSelector& selector);
  ~CGUIXYZoomSelectorMouseControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnRightButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseDrag(GUI::IMouseEvent const& event) override;

  void SetResetModifierKey(int key) { mResetModifierKey = key; }
  int GetResetModifierKey() const { return mResetModifierKey; }
  bool IsDragging() const { return mDragging; }

private:
  void BeginViewCapture();
  void ResetView();
  void EndViewCapture();
  // Sets the zoom and offset parameters for a release at point.
  void Zoom(Core::C2DPoint point);

  CGUIXYZoomSelector& mSelector;  // not owned
  Core::C2DPoint mPressPoint;
  bool mDragging;
  int32_t mResetModifierKey;
};

class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
  // The parameters are not owned and must outlive the selector.
  CGUIXYZoomSelector(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* xZoom,
                     Objects::ICaptureParam* xOffset, Objects::ICaptureParam* yZoom,
                     Objects::ICaptureParam* yOffset);
  ~CGUIXYZoomSelector() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  Controls::CParamControl& GetXControl() { return mXControl; }
  Controls::CParamControl& GetYControl() { return mYControl; }
  Controls::CParamControl& GetXZoomControl() { return mXZoomControl; }
  Controls::CParamControl& GetYZoomControl() { return mYZoomControl; }
  Controls::CParamControl& GetXOffsetControl() { return mXOffsetControl; }
  Controls::CParamControl& GetYOffsetControl() { return mYOffsetControl; }
  CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return mDrawer; }
  CGUIXYZoomSelectorMouseControl& GetMousePart() { return mMousePart; }

private:
  Controls::CParamControl mXControl;
  Controls::CParamControl mYControl;
  Controls::CParamControl mXZoomControl;
  Controls::CParamControl mYZoomControl;
  Controls::CParamControl mXOffsetControl;
  Controls::CParamControl mYOffsetControl;
  CGUIXYZoomSelectorGraphics mDrawer;
  CGUIXYZoomSelectorMouseControl mMousePart;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
