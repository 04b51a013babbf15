/*
 * Checks a scoped registration: the helper adds a listener to an event source when constructed and
 * removes it when destroyed. The counter outlives the helper, so a call that came too late would
 * show up in it.
 */
#include "Corvel/CoreUtilities/CCallbackHelper.h"

#include <gtest/gtest.h>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"

namespace {

using Corvel::Core::CEventProvider;
using Corvel::Core::TCommand;
using Corvel::CoreUtilities::CCallbackHelper;

struct Counter
{
  Counter() : mCommand(this, &Counter::OnEvent) {}
  void OnEvent() { ++mCount; }
  int mCount = 0;
  TCommand<Counter> mCommand;
};

TEST(CCallbackHelperTest, KeepsListenerRegisteredForItsLifetime)
{
  CEventProvider source;
  Counter counter;
  {
    CCallbackHelper helper(source, &counter.mCommand);
    source.Notify();
    EXPECT_EQ(1, counter.mCount);
    // A second entry of the same listener goes with the helper too.
    source.AddListener(&counter.mCommand);
    // There are two entries now, so one Notify counts twice: 1 + 2 = 3.
    source.Notify();
    EXPECT_EQ(3, counter.mCount);
  }
  source.Notify();
  EXPECT_EQ(3, counter.mCount);
}

} // namespace
