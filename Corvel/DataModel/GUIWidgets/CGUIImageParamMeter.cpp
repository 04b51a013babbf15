/*
 * Sets up two meters that show a parameter and take no input, connecting each drawer on
 * construction and disconnecting it before the members are destroyed.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamMeter.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamMeter::CGUIImageParamMeter(Objects::IConstCaptureParam* param)
    : mViewer(param), mState(this), mGraphics(mViewer, mState)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
  DisconnectGraphics();
}

// No separate state object here: the drawer listens to the widget's own GetState() and maps it to
// an image set.
CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Objects::IConstCaptureParam* param)
    : mViewer(param), mGraphics(mViewer, GetState())
{
  ParamWidget::MakeDisplayOnly(*this);
  ConnectGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
