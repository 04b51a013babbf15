#pragma once
// Test helper: counts the notifications of one event provider while it is alive, and can run a check
// inside each notification.

#include <functional>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/TCommand.h"

namespace CorvelTest {

class CCountingListener
{
public:
  explicit CCountingListener(Corvel::Core::IEventProvider& provider, std::function<void()> onNotify = nullptr)
      : mProvider(provider), mCommand(this, &CCountingListener::Execute), mOnNotify(std::move(onNotify))
  {
    mProvider.AddListener(&mCommand);
  }
  ~CCountingListener() { mProvider.RemoveAllListenersOf(&mCommand); }
  CCountingListener(CCountingListener const&) = delete;
  CCountingListener& operator=(CCountingListener const&) = delete;

  int GetCount() const { return mCount; }
  void Reset() { mCount = 0; }

private:
  void Execute()
  {
    ++mCount;
    if (mOnNotify)
      mOnNotify();
  }

  Corvel::Core::IEventProvider& mProvider;
  Corvel::Core::TCommand<CCountingListener> mCommand;
  std::function<void()> mOnNotify;
  int mCount = 0;
};

} // namespace CorvelTest
