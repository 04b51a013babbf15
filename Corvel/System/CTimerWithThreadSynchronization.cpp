/*
 * Carries ticks from the base provider's thread to the target's. Each client has an adapter
 * registered on the base provider; its Execute clears the ready flag and posts a TPostedRun. On
 * the target's thread that run reaches the synchroniser through a shared link, and RunClient looks
 * the client up, sets the flag again and executes it. The adapter's Execute never touches
 * mAdapters, so the map needs no lock.
 */
#include "Corvel/System/CTimerWithThreadSynchronization.h"

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

namespace {

typedef std::shared_ptr<std::atomic<CTimerWithThreadSynchronization*>> OwnerLink;

// The run of one client posted to the target: calls the owner's run-client operation with the client
// when the owner still exists.
template <class Owner>
class TPostedRun : public ICommand
{
public:
  // RunClient is private, so its address is passed in by the nested adapter, which has access to
  // it.
  typedef void (Owner::*RunFunction)(ICommand*);

  TPostedRun(OwnerLink const& owner, RunFunction run, ICommand* client) : mOwner(owner), mRun(run), mClient(client) {}
  void Execute() override
  {
    // The link does not keep the owner alive during the call; that holds because destruction
    // happens on the same thread as the posted runs.
    if (Owner* owner = mOwner->load())
      Core::TArgCommandWrapper<Core::TArgCommand<Owner, ICommand*>>(Core::TArgCommand<Owner, ICommand*>(owner, mRun), mClient)
          .Execute();
  }

private:
  OwnerLink mOwner;
  RunFunction mRun;
  ICommand* mClient;
};

} // namespace

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* baseProvider, IThreadInvoker* target)
    : mBaseProvider(baseProvider), mTarget(target), mSelf(std::make_shared<std::atomic<CTimerWithThreadSynchronization*>>(this))
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
  // Queued runs share this link and may outlive the synchroniser; they find null and do nothing.
  mSelf->store(nullptr);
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
    // The provider drops the timer and then deletes the adapter, so no tick can reach a freed one.
    mBaseProvider->UnregisterTimer(adapter, true);
  }
  if (destroy && command != nullptr)
    delete command;
}

void CTimerWithThreadSynchronization::RunClient(ICommand* client)
{
  if (client == nullptr || mAdapters.empty())
    return;
  // The client may have been unregistered and deleted since the tick was posted, so the pointer
  // serves only as a key until it is found.
  auto found = mAdapters.find(client);
  if (found == mAdapters.end())
    return;
  // Done before the client runs: the client may unregister itself, which deletes the adapter and
  // invalidates found. It also lets ticks during a long run post the next one.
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
    // If tick 1 posts and its run stays pending, ticks 2 to 17 are dropped and tick 18 posts
    // again. The limit also revives a client whose posted run was discarded and so never called
    // SetReady.
    if (!mReady && mSkippedTicks < kMaxSkippedTicks)
    {
      ++mSkippedTicks;
      return;
    }
    mReady = false;
    mSkippedTicks = 0;
  }
  // Posted after the lock is released, so SetReady on the target's thread does not wait for Post.
  // The invoker owns the run and deletes it.
  mOwner->mTarget->Post(new TPostedRun<CTimerWithThreadSynchronization>(mOwner->mSelf, &CTimerWithThreadSynchronization::RunClient, mClient),
                        Core::TOwnership<ICommand>::kOwned);
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
  CAutoLock lock(mLock);
  mReady = true;
}

} // namespace System
} // namespace Corvel
