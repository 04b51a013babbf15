#pragma once
// CActionControl: what a widget follows of an action. It repeats the connected action's enable-changed
// and info-changed events as its own, tells when it is connected to another action, and keeps the
// capture state with which widgets bracket a press (BeginCapture / EndCapture). The action is not owned
// and must outlive the connection; a control without an action (Connect (nullptr)) is disabled.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/CCapture.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CActionControl : public Core::CCapture, public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable
{
public:
  explicit CActionControl(Objects::IConstAction* action);
  CActionControl(CActionControl const&) = delete;
  CActionControl& operator=(CActionControl const&) = delete;
  ~CActionControl() override;

  // The connected action's state; false without an action.
  bool IsEnabled() override;
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // Follows action from now on: notifies the action-changed event, the enable-changed event when the
  // enabled state differs from the previous action's, and the info-changed event. Null only detaches.
  void Connect(Objects::IConstAction* action) override;

  Objects::IConstAction* GetAction() const { return mAction; }
  Core::IEventProvider& GetActionChangedEvent() { return mActionChangedEvent; }
  Core::IEventProvider& GetInfoChangedEvent() { return mInfoChangedEvent; }

private:
  void OnActionEnableChanged();
  void OnActionInfoChanged();
  void RemoveListeners();

  Core::TCommand<CActionControl> mEnableListener;
  Core::TCommand<CActionControl> mInfoListener;
  Objects::IConstAction* mAction;
  Core::CEventProvider mActionChangedEvent;
  Core::CEventProvider mEnableChangedEvent;
  Core::CEventProvider mInfoChangedEvent;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
