/*
 * Runs a held command and counts nesting, so that the executing-changed event brackets the
 * outermost run alone. SetCommand and Disconnect both go through RetireCommand before they change
 * the holder. With no run in progress an owned old command is deleted at once; during a run it
 * waits in the retired list.
 */
#include "Corvel/DataModel/Objects/CAction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

namespace {

typedef Core::TOwnership<Core::ICommand> CCommandHolder;

} // namespace

CAction::CAction(Core::ICommand* command, int ownershipMode)
    : mCommand(command, ownershipMode), mEnabled(true), mDepth(0)
{
}

CAction::~CAction()
{
  for (Core::ICommand* command : mRetiredCommands)
    delete command;
}

void CAction::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  mEnableChangedEvent.Notify();
}

void CAction::Execute()
{
  if (!mEnabled || mCommand.Get() == nullptr)
    return;
  // The depth is raised before the event, so listeners read IsExecuting as true; a nested call
  // goes from 1 to 2 and back without notifying.
  if (mDepth++ == 0)
    mExecutingChangedEvent.Notify();
  mCommand->Execute();
  if (--mDepth == 0)
  {
    for (Core::ICommand* command : mRetiredCommands)
      delete command;
    mRetiredCommands.clear();
    mExecutingChangedEvent.Notify();
  }
}

void CAction::RetireCommand(Core::ICommand* replacement)
{
  Core::ICommand* held = mCommand.Get();
  if (mDepth == 0 || !mCommand.IsOwner() || held == nullptr || held == replacement)
    return;
  mRetiredCommands.push_back(held);
  // Storing the same pointer as borrowed strips the ownership, so the Set that follows in the
  // caller does not delete the running command.
  mCommand.Set(held, CCommandHolder::kBorrowed);
}

void CAction::SetCommand(Core::ICommand* command, int ownershipMode)
{
  RetireCommand(command);
  mCommand.Set(command, ownershipMode);
}

void CAction::Disconnect()
{
  RetireCommand(nullptr);
  mCommand.Set(nullptr, CCommandHolder::kBorrowed);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
