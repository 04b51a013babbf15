#include "Corvel/System/CTimerWithThreadSynchronization.h"

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* baseProvider, IThreadInvoker* target)
    : mBaseProvider(baseProvider), mTarget(target)
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
  for (auto& adapter : mAdapters)
    delete adapter.second;
}

void CTimerWithThreadSynchronization::RegisterTimer(int periodMs, ICommand* command)
{
  if (command == nullptr)
    return;
  auto found = mAdapters.find(command);
  if (found != mAdapters.end())
  {
    mBaseProvider->RegisterTimer(periodMs, found->second);
    return;
  }
  CThreadSyncCommandAdapter* adapter = new CThreadSyncCommandAdapter(command, this);
  mAdapters.emplace(command, adapter);
  mBaseProvider->RegisterTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::UnregisterTimer(ICommand* command, bool destroy)
{
  auto found = mAdapters.find(command);
  if (found != mAdapters.end())
  {
    CThreadSyncCommandAdapter* adapter = found->second;
    mAdapters.erase(found);
    mBaseProvider->UnregisterTimer(adapter, true);
  }
  if (destroy && command != nullptr)
    delete command;
}

void CTimerWithThreadSynchronization::RunClient(ICommand* client)
{
  if (client == nullptr || mAdapters.empty())
    return;
  auto found = mAdapters.find(client);
  if (found == mAdapters.end())
    return;
  found->second->SetReady();
  client->Execute();
}

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    ICommand* client, CTimerWithThreadSynchronization* owner)
    : mClient(client), mOwner(owner), mReady(true), mSkippedTicks(0)
{
}

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::~CThreadSyncCommandAdapter() = default;

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
  {
    CAutoLock lock(mLock);
    if (!mReady && mSkippedTicks < kMaxSkippedTicks)
    {
      ++mSkippedTicks;
      return;
    }
    mReady = false;
    mSkippedTicks = 0;
  }
  typedef Core::TArgCommand<CTimerWithThreadSynchronization, ICommand*> RunCommand;
  mOwner->mTarget->Post(new Core::TArgCommandWrapper<RunCommand>(RunCommand(mOwner, &CTimerWithThreadSynchronization::RunClient), mClient),
                        Core::TOwnership<ICommand>::kOwned);
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
  CAutoLock lock(mLock);
  mReady = true;
}

} // namespace System
} // namespace Corvel
