/*
 * Passes on the events of one connected action through two listeners. Connect moves both from the
 * old action to the new one before it notifies, so a handler that calls GetAction or IsEnabled
 * already gets the new action. The destructor detaches them again, which needs the action to be
 * still alive.
 */
#include "Corvel/DataModel/Controls/CActionControl.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CActionControl::CActionControl(Objects::IConstAction* action)
    : mEnableListener(this, &CActionControl::OnActionEnableChanged),
      mInfoListener(this, &CActionControl::OnActionInfoChanged),
      mAction(nullptr)
{
  Connect(action);
}

CActionControl::~CActionControl()
{
  RemoveListeners();
}

bool CActionControl::IsEnabled()
{
  return mAction != nullptr && mAction->IsEnabled();
}

void CActionControl::RemoveListeners()
{
  // Nothing is registered without an action; the destructor relies on this check.
  if (mAction == nullptr)
    return;
  mAction->GetEnableChangedEvent().RemoveAllListenersOf(&mEnableListener);
  mAction->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
}

void CActionControl::Connect(Objects::IConstAction* action)
{
  bool wasEnabled = true;
  if (mAction != nullptr)
  {
    // Must be read before mAction is replaced, since IsEnabled answers for the current action.
    wasEnabled = mAction->IsEnabled();
    RemoveListeners();
  }
  mAction = action;
  if (mAction != nullptr)
  {
    mAction->GetEnableChangedEvent().AddListener(&mEnableListener);
    mAction->GetInfo().GetChangedEvent().AddListener(&mInfoListener);
  }
  mActionChangedEvent.Notify();
  if (IsEnabled() != wasEnabled)
    mEnableChangedEvent.Notify();
  mInfoChangedEvent.Notify();
}

void CActionControl::OnActionEnableChanged()
{
  mEnableChangedEvent.Notify();
}

void CActionControl::OnActionInfoChanged()
{
  mInfoChangedEvent.Notify();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
