#pragma once
// CMTCaptureParam: the parameter object whose listeners may be registered and notified from several
// threads. Each event provider locks its own listener list for every operation and the whole notification
// pass; the value and the captured flag are atomic, so a reader on another thread sees either the old or
// the new value. SetValue clamps to the description's range and notifies only a change; there is no
// value-set event and the value is not clamped again when the description changes.

#include <atomic>

#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CMTCaptureParam : public virtual ICaptureParam
{
public:
  CMTCaptureParam();
  CMTCaptureParam(CMTCaptureParam const&) = delete;
  CMTCaptureParam& operator=(CMTCaptureParam const&) = delete;
  ~CMTCaptureParam() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override { return mValue.load(); }
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  void SetValue(double value) override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured.load(); }
  void BeginCapture() override;
  void EndCapture() override;

  // The modifiable description. Requires: changed only while no other thread uses the parameter.
  CParamInfo& GetParamInfo() { return mInfo; }

private:
  CParamInfo mInfo;
  std::atomic<double> mValue;
  std::atomic<bool> mCaptured;
  System::CMTEventProvider mValueChangedEvent;
  System::CMTEventProvider mBeginCaptureEvent;
  System::CMTEventProvider mEndCaptureEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
