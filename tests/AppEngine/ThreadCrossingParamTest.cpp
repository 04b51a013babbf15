/*
 * Checks that a capture parameter limits its values, fires no change event when the value stays
 * the same, and survives listeners being added and removed on another thread while values are set.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"

namespace Corvel {
namespace AppEngine {
namespace ThreadCrossingParamTestUnit {
namespace {

using DataModel::Objects::CMTCaptureParam;

// The atomic count stays correct whichever thread runs the listener.
struct SCounter
{
  void Count() { mCount.fetch_add(1); }
  std::atomic<int> mCount{0};
};

TEST(ThreadCrossingParamTest, DefaultInfoClampsToZeroAndZeroFiresNothing)
{
  CMTCaptureParam param;
  SCounter changes;
  Core::TCommand<SCounter> listener(&changes, &SCounter::Count);
  param.GetValueChangedEvent().AddListener(&listener);
  // The default range holds only 0, so 5 and -3 are both limited to the value already there.
  for (double value : {0.0, 5.0, -3.0})
  {
    param.SetValue(value);
    EXPECT_EQ(0.0, param.GetValue()) << value;
  }
  EXPECT_EQ(0, changes.mCount.load());
  param.EndCapture();
  param.GetValueChangedEvent().RemoveAllListenersOf(&listener);
}

// Values are set on this thread while another thread keeps adding and removing a listener.
TEST(ThreadCrossingParamTest, ListenersComeAndGoWhileValuesAreSet)
{
  CMTCaptureParam param;
  // Without this maximum the values would be limited to 0, as in the test above.
  param.GetParamInfo().SetMax(1000.0);
  SCounter changes;
  Core::TCommand<SCounter> listener(&changes, &SCounter::Count);
  std::atomic<bool> done(false);
  std::thread churn([&] {
    while (!done.load())
    {
      param.GetValueChangedEvent().AddListener(&listener);
      param.GetBeginCaptureEvent().AddListener(&listener);
      param.GetValueChangedEvent().RemoveAllListenersOf(&listener);
      param.GetBeginCaptureEvent().RemoveAllListenersOf(&listener);
    }
  });
  for (int i = 1; i <= 2000; ++i)
  {
    param.BeginCapture();
    param.SetValue(i % 1000);
    param.EndCapture();
  }
  // The flag ends the loop, and the join keeps the captured locals alive until the thread has
  // stopped.
  done.store(true);
  churn.join();
  EXPECT_EQ(0.0, param.GetValue()) << "the last value set, 2000 % 1000";
  EXPECT_FALSE(param.IsCaptured());
}

} // namespace
} // namespace ThreadCrossingParamTestUnit
} // namespace AppEngine
} // namespace Corvel
