#pragma once
// CAction: an action over a command held with an ownership mode (1: the action deletes it). Execute runs
// the command while the action is enabled; a command that executes the same action again nests, and only
// the outermost run notifies the executing-changed event (at its start and at its end). The owner names
// the action through GetActionInfo. Used on one thread (the GUI thread).
//
// A command replaced or disconnected while it runs is deleted only after the outermost run returns.

#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/Objects/CActionInfo.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CAction : public virtual IConstActionWrapper
{
public:
  // Enabled, idle, with an empty info.
  explicit CAction(Core::ICommand* command = nullptr, int ownershipMode = 0);
  CAction(CAction const&) = delete;
  CAction& operator=(CAction const&) = delete;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  ~CAction() override;
  bool IsExecuting() const override { return mDepth != 0; }
  Core::IEventProvider& GetExecutingChangedEvent() override { return mExecutingChangedEvent; }
  IConstActionInfo const& GetInfo() const override { return mInfo; }
  // Notifies the enable-changed event when the state changes.
  void Enable(bool enabled) override;
  // Runs the command; nothing while disabled or without a command.
  void Execute() override;
  // Lets go of the command (deleted when owned); the action then does nothing when executed.
  void Disconnect() override;

  // Holds command with the ownership mode; a previous owned command that differs is deleted.
  void SetCommand(Core::ICommand* command, int ownershipMode);
  Core::ICommand* GetCommand() const { return mCommand.Get(); }
  // The modifiable description.
  CActionInfo& GetActionInfo() { return mInfo; }

private:
  // Hands an owned command that is being replaced by replacement over to the retired list while a run
  // is in progress, so that the running command is not deleted under its own feet.
  void RetireCommand(Core::ICommand* replacement);

  CActionInfo mInfo;
  Core::TOwnership<Core::ICommand> mCommand;
  Core::CEventProvider mEnableChangedEvent;
  Core::CEventProvider mExecutingChangedEvent;
  bool mEnabled;
  unsigned int mDepth;
  std::vector<Core::ICommand*> mRetiredCommands;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
