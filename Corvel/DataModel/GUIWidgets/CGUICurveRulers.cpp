/*
 * Shows one range of an owned curve viewer as a ruler, input for x and output for y, with its
 * graphics connected from the end of construction to the start of destruction.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveRulers.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUICurveRulerBase::CGUICurveRulerBase(Objects::IConstCaptureCurve* curve, bool xAxis)
    : mViewer(curve), mGraphics(xAxis ? &mViewer.GetInputRange() : &mViewer.GetOutputRange())
{
  mGraphics.SetOrientation(xAxis ? 0 : 1);
  ParamWidget::MakeDisplayOnly(*this);
  ConnectGraphics();
}

CGUICurveRulerBase::~CGUICurveRulerBase()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
