#pragma once
// CGUICurveGridViewer: the display-only grid laid over a curve graph. Its axes are the curve's, through the
// same kind of curve viewer as the graph's, so the grid follows the curve's axis descriptions, scales and
// zoom. GUI thread only.

#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
  // curve must outlive the widget.
  explicit CGUICurveGridViewer(Objects::IConstCaptureCurve* curve);
  ~CGUICurveGridViewer() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CGridGraphics& GetGridGraphics() { return mGraphics; }
  Controls::CCurveViewer& GetCurveViewer() { return mViewer; }

private:
  Controls::CCurveViewer mViewer;
  CGridGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
