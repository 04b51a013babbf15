#pragma once
// Actions: model objects that can be executed ("load preset", "undo", a skin's custom action, a menu
// command). An action is a command (Execute runs it, so it can be registered wherever a command is
// expected), can be switched on and off, reports while it is executing, and carries a description.
// IConstAction is what controls and buttons follow; IAction adds Enable; IConstActionWrapper is an action
// over another object's command, which Disconnect lets go of.
//
// The type registry knows IConstAction as "IConstAction"; skins and scripts ask objects for it to find
// actions.

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/DataModel/Objects/IActionInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class IConstAction : public virtual Core::IConstEnable, public virtual Core::ICommand
{
public:
  static constexpr char const* kInterfaceID = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
  static constexpr char const* kInterfaceName = "IConstAction";

  // Returns whether an Execute call is in progress.
  virtual bool IsExecuting() const = 0;
  // Notified when the action starts and when it stops executing (nested runs count as one).
  virtual Core::IEventProvider& GetExecutingChangedEvent() = 0;
  virtual IConstActionInfo const& GetInfo() const = 0;
};

class IAction : public virtual IConstAction, public virtual Core::IEnable
{
};

class IConstActionWrapper : public virtual IAction, public virtual Core::IDisconnect
{
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
