/*
 * Joins an action control, a pushable state, its images and the user input handling into one
 * widget, and copies the control's enabled state to the widget whenever the control reports a
 * change.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageActionButton.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction* action)
    : mControl(action),
      mState(this),
      mGraphics(mState),
      mUserControl(nullptr, nullptr, this, &mControl, &mState),
      mEnableCommand(this, &CGUIImageActionButton::OnEnableChanged)
{
  ConnectGraphics();
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  mControl.GetEnableChangedEvent().AddListener(&mEnableCommand);
  // The listener hears of later changes only, so the starting state is fetched here.
  OnEnableChanged();
}

CGUIImageActionButton::~CGUIImageActionButton()
{
  mControl.GetEnableChangedEvent().RemoveAllListenersOf(&mEnableCommand);
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

void CGUIImageActionButton::OnEnableChanged()
{
  Enable(mControl.IsEnabled());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
