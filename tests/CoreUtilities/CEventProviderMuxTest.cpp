/*
 * Checks an event provider that passes on the notifications of two sources and can also notify by
 * itself. The listener is added to the mux, not to the sources.
 */
#include "Corvel/CoreUtilities/CEventProviderMux.h"

#include <gtest/gtest.h>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"

namespace CEventProviderMuxTestUnit {
namespace {

using Corvel::Core::CEventProvider;
using Corvel::Core::TCommand;
using Corvel::CoreUtilities::CEventProviderMux;

struct Counter
{
  Counter() : mCommand(this, &Counter::OnEvent) {}
  void OnEvent() { ++mCount; }
  int mCount = 0;
  TCommand<Counter> mCommand;
};

TEST(CEventProviderMuxTest, NotifiesWhenEitherSourceNotifies)
{
  CEventProvider first;
  CEventProvider second;
  // Declared outside the block because it is read after the mux is gone.
  Counter counter;
  {
    CEventProviderMux mux(first, second);
    mux.AddListener(&counter.mCommand);
    first.Notify();
    EXPECT_EQ(1, counter.mCount);
    second.Notify();
    EXPECT_EQ(2, counter.mCount);
    mux.Notify();
    EXPECT_EQ(3, counter.mCount);
    // A disabled mux drops what its sources send, so the count stays at 3.
    mux.SetEnabled(false);
    first.Notify();
    EXPECT_EQ(3, counter.mCount);
  }
  // The destroyed mux left no listener behind on its sources.
  first.Notify();
  second.Notify();
  EXPECT_EQ(3, counter.mCount);
}

} // namespace
} // namespace CEventProviderMuxTestUnit
