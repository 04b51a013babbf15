/*
 * Builds a display-only image frame: the constructor connects the drawer once mGraphics exists,
 * and the destructor disconnects it before mGraphics is destroyed.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageGroupBox.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIImageGroupBox::CGUIImageGroupBox()
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
