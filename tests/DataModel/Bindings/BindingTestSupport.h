#pragma once
// Test sources of the binding tests: a capture-object factory that counts the copies it hands out, a
// parameter that stores whatever it is given (not-a-number too), and an invoker whose Invoke can be made
// to refuse its commands like a message loop whose thread has ended.

#include <atomic>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TValueFactory.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "System/ThreadTestSupport.h"

namespace BindingTest {

template <class T, class Info, class CInfo>
class TCountingFactory : public virtual Corvel::DataModel::TICaptureObjectFactory<T, Info>
{
public:
  typedef typename Corvel::Core::TIConstValueFactory<T>::Copy Copy;

  Corvel::Core::IEventProvider& GetValueChangedEvent() override { return mValue.GetValueChangedEvent(); }
  Copy GetValue() const override
  {
    ++mCopies;
    return mValue.GetValue();
  }
  void SetValue(T value) override { mValue.SetValue(value); }
  Info const& GetInfo() const override { return mInfo; }
  Info const& GetInfo() override { return mInfo; }
  void BeginCapture() override
  {
    if (mCaptured.exchange(true))
      return;
    mBegin.Notify();
  }
  void EndCapture() override
  {
    if (!mCaptured.exchange(false))
      return;
    mEnd.Notify();
  }
  bool IsCaptured() const override { return mCaptured.load(); }
  Corvel::Core::IEventProvider& GetBeginCaptureEvent() override { return mBegin; }
  Corvel::Core::IEventProvider& GetEndCaptureEvent() override { return mEnd; }

  mutable std::atomic<int> mCopies{0};

private:
  Corvel::Core::TValueFactory<T, Corvel::Core::CEventProvider> mValue;
  CInfo mInfo;
  Corvel::Core::CEventProvider mBegin;
  Corvel::Core::CEventProvider mEnd;
  std::atomic<bool> mCaptured{false};
};

// Stores every value as given and notifies every SetValue; the info's range is not applied.
class CRawParam : public virtual Corvel::DataModel::Objects::ICaptureParam
{
public:
  Corvel::Core::IEventProvider& GetValueChangedEvent() override { return mChanged; }
  double GetValue() const override { return mValue; }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfo; }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfo; }
  void SetValue(double value) override
  {
    mValue = value;
    ++mWrites;
    mChanged.Notify();
  }
  Corvel::Core::IEventProvider& GetBeginCaptureEvent() override { return mBegin; }
  Corvel::Core::IEventProvider& GetEndCaptureEvent() override { return mEnd; }
  bool IsCaptured() const override { return mCaptured; }
  void BeginCapture() override
  {
    mCaptured = true;
    mBegin.Notify();
  }
  void EndCapture() override
  {
    mCaptured = false;
    mEnd.Notify();
  }

  double mValue = 0.0;
  int mWrites = 0;
  bool mCaptured = false;

private:
  Corvel::DataModel::Objects::CParamInfo mInfo;
  Corvel::Core::CEventProvider mChanged;
  Corvel::Core::CEventProvider mBegin;
  Corvel::Core::CEventProvider mEnd;
};

// Queues posts like ThreadTestSupport::QueueInvoker; with mRefuse set, Invoke deletes an owned command
// without running it and returns false.
class CRefusingInvoker : public ThreadTestSupport::QueueInvoker
{
public:
  bool Invoke(Corvel::Core::ICommand* command, int ownershipMode) override
  {
    if (!mRefuse)
      return QueueInvoker::Invoke(command, ownershipMode);
    if (ownershipMode == 1)
      delete command;
    return false;
  }
  bool mRefuse = false;
};

} // namespace BindingTest
