/*
 * Exercises the capture parameters through their public calls and counts the events they raise.
 * The fixture drives one CCaptureParam, whose limits are set through its info object: a written
 * value is clamped to them, the set event fires per call and the changed event fires when the
 * stored value differs. The later tests cover run-time type information, the read-only adapter
 * over a constant, and CMTCaptureParam under concurrent readers and writers. The threaded tests
 * join their threads before asserting, so the counters are final when compared.
 */
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurveValueParam.h"
#include "Corvel/DataModel/Objects/CConstantToCaptureParamAdapter.h"
#include "Corvel/Math/CConstant.h"
#include "Corvel/Runtime/TTypeInfo.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class CCaptureParamTest : public ::testing::Test
{
protected:
  // The listeners attach to events owned by mParam, so mParam has to be declared before them: it
  // is then built first and destroyed last.
  CCaptureParamTest() : mChanged(mParam.GetValueChangedEvent()), mSet(mParam.GetValueSetEvent()) {}

  void SetRange(double minimum, double maximum)
  {
    mParam.GetParamInfo().SetMin(minimum);
    mParam.GetParamInfo().SetMax(maximum);
    // Moving the limits can clamp the stored value and raise a change, so the count restarts here.
    // mSet is left alone because a limit change does not count as a set.
    mChanged.Reset();
  }

  CCaptureParam mParam;
  CCountingListener mChanged;
  CCountingListener mSet;
};

TEST_F(CCaptureParamTest, NewParameterHasAnEmptyRange)
{
  EXPECT_EQ(mParam.GetValue(), 0.0);
  EXPECT_EQ(mParam.GetInfo().GetMax(), 0.0);
  EXPECT_EQ(mParam.GetInfo().GetType(), kParamTypeReal);
  // With limits 0..0 the 5.0 is clamped back to 0.0. Nothing changed, yet the set event still
  // reports the call.
  mParam.SetValue(5.0);
  EXPECT_EQ(mParam.GetValue(), 0.0);
  EXPECT_EQ(mChanged.GetCount(), 0);
  EXPECT_EQ(mSet.GetCount(), 1);
}

TEST_F(CCaptureParamTest, SetValueClampsAndNotifies)
{
  SetRange(0.0, 1.0);
  mParam.SetValue(2.0);
  EXPECT_EQ(mParam.GetValue(), 1.0);
  EXPECT_EQ(mChanged.GetCount(), 1);
  EXPECT_EQ(mSet.GetCount(), 1);

  mParam.SetValue(1.0);
  EXPECT_EQ(mChanged.GetCount(), 1);
  EXPECT_EQ(mSet.GetCount(), 2);

  // NaN compares false with both limits, so clamping alone would let it through. The old value 1.0
  // stays and the call counts as a set without a change.
  mParam.SetValue(kNaN);
  EXPECT_EQ(mParam.GetValue(), 1.0);
  EXPECT_EQ(mChanged.GetCount(), 1);
  EXPECT_EQ(mSet.GetCount(), 3);

  mParam.SetValue(-3.0);
  EXPECT_EQ(mParam.GetValue(), 0.0);
  EXPECT_EQ(mChanged.GetCount(), 2);
}

TEST_F(CCaptureParamTest, ListenersReadTheNewValue)
{
  SetRange(0.0, 10.0);
  double seen = -1.0;
  // The callback reads the parameter during the notification, which proves that the value is
  // stored before the event is raised.
  CCountingListener reader(mParam.GetValueChangedEvent(), [&] { seen = mParam.GetValue(); });
  mParam.SetValue(4.0);
  EXPECT_EQ(seen, 4.0);
}

TEST_F(CCaptureParamTest, InfoChangeClampsWithoutValueSet)
{
  SetRange(0.0, 1.0);
  mParam.SetValue(0.8);
  mChanged.Reset();
  const int sets = mSet.GetCount();
  // Lowering the maximum below 0.8 pulls the value to 0.5 and raises one change. The renaming
  // further down leaves the value as it is and raises none.
  mParam.GetParamInfo().SetMax(0.5);
  EXPECT_EQ(mParam.GetValue(), 0.5);
  EXPECT_EQ(mChanged.GetCount(), 1);
  EXPECT_EQ(mSet.GetCount(), sets);
  mParam.GetParamInfo().SetName("unchanged value");
  EXPECT_EQ(mChanged.GetCount(), 1);
}

TEST_F(CCaptureParamTest, MinimumAboveMaximumClampsToTheMaximum)
{
  // The upper limit wins when the two cross: 0.0 is below the minimum 2.0, yet the result is 1.0,
  // the same as for 1.5 and 3.0.
  SetRange(2.0, 1.0);
  for (double value : {0.0, 1.5, 3.0})
  {
    mParam.SetValue(value);
    EXPECT_EQ(mParam.GetValue(), 1.0) << value;
  }
}

TEST_F(CCaptureParamTest, CaptureDoesNotLockTheValue)
{
  SetRange(0.0, 10.0);
  mParam.BeginCapture();
  mParam.SetValue(3.0);
  EXPECT_EQ(mParam.GetValue(), 3.0);
  EXPECT_EQ(mChanged.GetCount(), 1);
  mParam.EndCapture();
  EXPECT_EQ(mParam.GetValue(), 3.0);
  EXPECT_EQ(mChanged.GetCount(), 1);
}

TEST(CaptureObjectTypesTest, WritableAndReadOnlyParametersTellApart)
{
  using Corvel::Runtime::TTypeInfo;
  TTypeInfo<ICaptureParam> writable;
  TTypeInfo<IConstCaptureParam> readOnly;
  EXPECT_STREQ(writable.GetName(), "ICaptureParam");
  EXPECT_STREQ(writable.GetID(), "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
  EXPECT_STREQ(readOnly.GetName(), "IConstCaptureParam");
  EXPECT_STREQ(readOnly.GetID(), "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
  EXPECT_STREQ(TTypeInfo<IConstParamInfo>().GetID(), "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}");
  EXPECT_STREQ(TTypeInfo<ICaptureCustomProperty>().GetID(), "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}");

  CConstantToCaptureParamAdapter constant;
  // Both objects are viewed through the same base interface, so the casts depend on the object's
  // real type: the adapter answers to the read-only interface alone, the parameter to the writable
  // one.
  Corvel::Core::IValueChangedEventProvider* object = &constant;
  EXPECT_EQ(dynamic_cast<ICaptureParam*>(object), nullptr);
  EXPECT_NE(dynamic_cast<IConstCaptureParam*>(object), nullptr);
  CCaptureParam param;
  object = &param;
  EXPECT_NE(dynamic_cast<ICaptureParam*>(object), nullptr);
}

TEST(CConstantToCaptureParamAdapterTest, ShowsTheConstant)
{
  CConstantToCaptureParamAdapter zero;
  EXPECT_EQ(zero.GetValue(), 0.0);
  EXPECT_FALSE(zero.IsCaptured());

  Corvel::Math::CConstant constant(2.5);
  CConstantToCaptureParamAdapter adapter(&constant, 0);
  EXPECT_EQ(adapter.GetValue(), 2.5);
  constant.SetValue(4.0);
  EXPECT_EQ(adapter.GetValue(), 4.0);

  // The first adapter follows its constant from 2.5 to 4.0. The copy keeps the 4.0 it saw when
  // copied and does not follow the constant to 5.0.
  CConstantToCaptureParamAdapter copy(adapter);
  constant.SetValue(5.0);
  EXPECT_EQ(copy.GetValue(), 4.0);
}

TEST(CMTCaptureParamTest, SetValueClampsAndNotifiesChangesOnly)
{
  CMTCaptureParam param;
  param.GetParamInfo().SetMax(1.0);
  CCountingListener changed(param.GetValueChangedEvent());
  param.SetValue(2.0);
  EXPECT_EQ(param.GetValue(), 1.0);
  param.SetValue(1.0);
  param.SetValue(kNaN);
  EXPECT_EQ(param.GetValue(), 1.0);
  EXPECT_EQ(changed.GetCount(), 1);

  CCountingListener begins(param.GetBeginCaptureEvent());
  // Captures do not nest: two begins raise one event, and a single end releases the parameter.
  param.BeginCapture();
  param.BeginCapture();
  EXPECT_TRUE(param.IsCaptured());
  param.EndCapture();
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_EQ(begins.GetCount(), 1);
}

TEST(CMTCaptureParamTest, ValueWrittenOnOneThreadIsReadWholeOnAnother)
{
  CMTCaptureParam param;
  param.GetParamInfo().SetMin(-1e6);
  param.GetParamInfo().SetMax(1e6);
  std::atomic<int> notifications(0);
  CCountingListener counter(param.GetValueChangedEvent(), [&] { notifications.fetch_add(1); });

  constexpr int kWrites = 20000;
  std::atomic<bool> torn(false);
  std::atomic<bool> done(false);
  std::thread reader([&] {
    while (!done.load())
    {
      const double value = param.GetValue();
      // The start value and the two written ones are the legal readings. Another number would be a
      // mix of two writes, and the limits of one million either way keep clamping from producing
      // one.
      if (value != 0.0 && value != 1234.5 && value != -98765.25)
        torn.store(true);
      param.IsCaptured();
    }
  });
  std::thread writer([&] {
    for (int i = 0; i < kWrites; ++i)
    {
      // The values alternate, so every write differs from the one before and must notify, the
      // first because it leaves 0.0. That is why the count has to equal kWrites.
      param.SetValue(i % 2 == 0 ? 1234.5 : -98765.25);
      if (i % 100 == 0)
      {
        param.BeginCapture();
        param.EndCapture();
      }
    }
  });
  writer.join();
  // The reader loops until this flag is set, so it must be set before the reader is joined, or the
  // join would not return.
  done.store(true);
  reader.join();
  EXPECT_FALSE(torn.load());
  EXPECT_EQ(notifications.load(), kWrites);
}

TEST(CMTCaptureParamTest, TwoWritersNotifyEachChangeOnce)
{
  CMTCaptureParam param;
  param.GetParamInfo().SetMax(10.0);
  std::atomic<int> notifications(0);
  CCountingListener counter(param.GetValueChangedEvent(), [&] { notifications.fetch_add(1); });
  constexpr int kWrites = 5000;
  auto write = [&](double value) {
    // Comparing and storing must be one step in SetValue. Otherwise both threads could see the old
    // 0.0 and both report the change to 1.0.
    for (int i = 0; i < kWrites; ++i)
      param.SetValue(value);
  };
  std::thread first(write, 1.0);
  std::thread second(write, 1.0);
  first.join();
  second.join();
  // Both threads store the same value: it changed once.
  EXPECT_EQ(notifications.load(), 1);
}

} // namespace
