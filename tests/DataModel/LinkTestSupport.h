#pragma once
// Test helpers for links, connections and actions: parameters with a range, a record of the gestures an
// object sees, a parameter source that can notify without changing, and linear function objects.

#include <string>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Math/TFunctionsOperation.h"

namespace CorvelTest {

// A parameter with the range [minimum, maximum] holding value.
class CRangeParam : public Corvel::DataModel::Objects::CCaptureParam
{
public:
  CRangeParam(double minimum, double maximum, double value)
  {
    GetParamInfo().SetMin(minimum);
    GetParamInfo().SetMax(maximum);
    SetValue(value);
  }
};

// Records the begin and end notifications of a capture object, and the value notifications when given
// a value event, in order ("begin", "value", "end").
class CGestureRecorder
{
public:
  explicit CGestureRecorder(Corvel::Core::IConstCapture& object,
                            Corvel::Core::IEventProvider* valueEvent = nullptr)
      : mObject(object),
        mValueEvent(valueEvent),
        mBegin(this, &CGestureRecorder::OnBegin),
        mEnd(this, &CGestureRecorder::OnEnd),
        mValue(this, &CGestureRecorder::OnValue)
  {
    mObject.GetBeginCaptureEvent().AddListener(&mBegin);
    mObject.GetEndCaptureEvent().AddListener(&mEnd);
    if (mValueEvent != nullptr)
      mValueEvent->AddListener(&mValue);
  }
  ~CGestureRecorder()
  {
    mObject.GetBeginCaptureEvent().RemoveAllListenersOf(&mBegin);
    mObject.GetEndCaptureEvent().RemoveAllListenersOf(&mEnd);
    if (mValueEvent != nullptr)
      mValueEvent->RemoveAllListenersOf(&mValue);
  }
  CGestureRecorder(CGestureRecorder const&) = delete;
  CGestureRecorder& operator=(CGestureRecorder const&) = delete;

  int GetBegins() const { return mBegins; }
  int GetEnds() const { return mEnds; }
  std::vector<std::string> const& GetLog() const { return mLog; }

private:
  void OnBegin()
  {
    ++mBegins;
    mLog.push_back("begin");
  }
  void OnEnd()
  {
    ++mEnds;
    mLog.push_back("end");
  }
  void OnValue() { mLog.push_back("value"); }

  Corvel::Core::IConstCapture& mObject;
  Corvel::Core::IEventProvider* mValueEvent;
  Corvel::Core::TCommand<CGestureRecorder> mBegin;
  Corvel::Core::TCommand<CGestureRecorder> mEnd;
  Corvel::Core::TCommand<CGestureRecorder> mValue;
  int mBegins = 0;
  int mEnds = 0;
  std::vector<std::string> mLog;
};

// A read-only parameter whose value-changed event can fire without a change of value.
class CManualParam : public virtual Corvel::DataModel::Objects::IConstCaptureParam
{
public:
  CManualParam(double minimum, double maximum, double value) : mValue(value)
  {
    mInfo.SetMin(minimum);
    mInfo.SetMax(maximum);
  }

  Corvel::Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override { return mValue; }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfo; }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfo; }
  Corvel::Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Corvel::Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return false; }

  // Stores value and notifies, changed or not.
  void Set(double value)
  {
    mValue = value;
    mValueChangedEvent.Notify();
  }

private:
  Corvel::DataModel::Objects::CParamInfo mInfo;
  double mValue;
  Corvel::Core::CEventProvider mValueChangedEvent;
  Corvel::Core::CEventProvider mBeginCaptureEvent;
  Corvel::Core::CEventProvider mEndCaptureEvent;
};

// A new function object a x + b, owned by the caller.
inline Corvel::Math::IFunction* MakeLinearFunction(double a, double b)
{
  using namespace Corvel::Math;
  auto* product = new TFunctionsOperation<&FunctionsLibrary::Product>(2, 1);
  product->SetFunction(0, new CConstantFunction(a));
  product->SetFunction(1, new TFunction<&FunctionsLibrary::Identity>());
  auto* sum = new TFunctionsOperation<&FunctionsLibrary::Sum>(2, 1);
  sum->SetFunction(0, product);
  sum->SetFunction(1, new CConstantFunction(b));
  return sum;
}

} // namespace CorvelTest
