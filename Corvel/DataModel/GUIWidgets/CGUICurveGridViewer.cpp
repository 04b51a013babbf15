/*
 * Feeds the input and output ranges of its own curve viewer to a grid drawer as the two axes, and
 * ties that drawer to the widget's lifetime.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveGridViewer.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUICurveGridViewer::CGUICurveGridViewer(Objects::IConstCaptureCurve* curve)
    : mViewer(curve), mGraphics(&mViewer.GetInputRange(), &mViewer.GetOutputRange())
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
