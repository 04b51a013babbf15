#pragma once
// What the multi-thread proxies share: the liveness token that a proxy shares with the commands it posts
// to the user side, the posted command itself, and commands run on the source side through its invoker.
//
// A proxy posts an update or capture-state command only when none of that kind is already queued; each
// posted command holds the token (it is owned by the invoker) and, when it runs, calls the proxy only if
// the proxy still lives. The proxy clears the token in its destructor, on the user thread, which is also
// the thread the posted commands run on, so a queued command run after the proxy is gone touches nothing.

#include <atomic>
#include <memory>
#include <utility>

#include "Corvel/Core/ICommand.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace DataModel {
namespace MTProxyDetail {

// The user-side work that a proxy queues.
class IQueuedWork
{
public:
  virtual void RunQueuedUpdate() = 0;
  virtual void RunQueuedCaptureState() = 0;
  virtual ~IQueuedWork() {}
};

class CLiveness
{
public:
  explicit CLiveness(IQueuedWork* work) : mWork(work) {}
  // The proxy is gone: commands still queued do nothing.
  void Revoke() { mWork.store(nullptr); }

  std::atomic<IQueuedWork*> mWork;
  std::atomic<bool> mUpdateQueued{false};
  std::atomic<bool> mCaptureQueued{false};
};

class CQueuedCommand : public Core::ICommand
{
public:
  CQueuedCommand(std::shared_ptr<CLiveness> token, bool capture) : mToken(std::move(token)), mCapture(capture) {}
  void Execute() override
  {
    // The flag goes first: a source change from now on queues another run.
    (mCapture ? mToken->mCaptureQueued : mToken->mUpdateQueued).store(false);
    IQueuedWork* const work = mToken->mWork.load();
    if (work == nullptr)
      return;
    if (mCapture)
      work->RunQueuedCaptureState();
    else
      work->RunQueuedUpdate();
  }

private:
  std::shared_ptr<CLiveness> mToken;
  bool mCapture;
};

// Posts the update (capture false) or capture-state command of token to invoker unless one is queued.
inline void PostQueued(System::IThreadInvoker* invoker, std::shared_ptr<CLiveness> const& token, bool capture)
{
  if (invoker == nullptr)
    return;
  std::atomic<bool>& queued = capture ? token->mCaptureQueued : token->mUpdateQueued;
  if (queued.exchange(true))
    return;
  if (!invoker->Post(new CQueuedCommand(token, capture), 1))
    queued.store(false);
}

template <class F>
class TFunctionCommand : public Core::ICommand
{
public:
  explicit TFunctionCommand(F function) : mFunction(std::move(function)) {}
  void Execute() override { mFunction(); }

private:
  F mFunction;
};

// Runs function on the invoker's thread and waits for it (at once without an invoker); false when the
// invoker refused it (its thread has ended), in which case it did not run.
template <class F>
bool InvokeOn(System::IThreadInvoker* invoker, F function)
{
  if (invoker == nullptr)
  {
    function();
    return true;
  }
  return invoker->Invoke(new TFunctionCommand<F>(std::move(function)), 1);
}

} // namespace MTProxyDetail
} // namespace DataModel
} // namespace Corvel
