/*
 * Mirrors an action in a native push button: two listeners copy its enabled state and its name
 * into the button, and a click runs it.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysActionButton.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysActionButton::CGUISysActionButton(Objects::IConstAction* action)
    : mControl(action),
      mEnableListener(this, &CGUISysActionButton::OnEnableChanged),
      mInfoListener(this, &CGUISysActionButton::OnInfoChanged)
{
  mControl.GetEnableChangedEvent().AddListener(&mEnableListener);
  mControl.GetInfoChangedEvent().AddListener(&mInfoListener);
  // The listeners run only when an event is notified, so the present state is copied once here.
  OnEnableChanged();
  OnInfoChanged();
}

CGUISysActionButton::~CGUISysActionButton()
{
  mControl.GetEnableChangedEvent().RemoveAllListenersOf(&mEnableListener);
  mControl.GetInfoChangedEvent().RemoveAllListenersOf(&mInfoListener);
}

void CGUISysActionButton::OnEnableChanged()
{
  Enable(mControl.IsEnabled());
}

void CGUISysActionButton::OnInfoChanged()
{
  Objects::IConstAction* action = mControl.GetAction();
  SetText(action != nullptr ? action->GetInfo().GetName() : "");
}

void CGUISysActionButton::OnClicked()
{
  Objects::IConstAction* action = mControl.GetAction();
  // The action itself is asked again, so a click on a button with an outdated state executes
  // nothing.
  if (action != nullptr && action->IsEnabled())
    action->Execute();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
