#pragma once
// The curve scales: graduation labels along a curve's x axis (CGUIXCurveRuler, horizontal) and y axis
// (CGUIYCurveRuler, vertical). Each is a ruler whose configuration is one of the ranges of its own curve
// viewer, so the labels follow the curve's axis descriptions and the zoom, reverse and response settings
// given to that range. Display-only; GUI thread only.

#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveRulerBase : public GUI::CLightWidget
{
public:
  ~CGUICurveRulerBase() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CGUIRulerGraphics& GetRulerGraphics() { return mGraphics; }
  Controls::CCurveViewer& GetCurveViewer() { return mViewer; }

protected:
  // xAxis: the labels of the input range, horizontal; else those of the output range, vertical.
  CGUICurveRulerBase(Objects::IConstCaptureCurve* curve, bool xAxis);

private:
  Controls::CCurveViewer mViewer;
  CGUIRulerGraphics mGraphics;  // after the viewer: destroyed before the range it reads
};

class CGUIXCurveRuler : public CGUICurveRulerBase
{
public:
  // curve must outlive the widget.
  explicit CGUIXCurveRuler(Objects::IConstCaptureCurve* curve) : CGUICurveRulerBase(curve, true) {}
};

class CGUIYCurveRuler : public CGUICurveRulerBase
{
public:
  // curve must outlive the widget.
  explicit CGUIYCurveRuler(Objects::IConstCaptureCurve* curve) : CGUICurveRulerBase(curve, false) {}
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
