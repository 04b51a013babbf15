#pragma once
// CCaptureParam: the parameter object, a double kept inside the range of its embedded description. The
// owner configures it through GetParamInfo; a change of the description clamps the stored value again.
// SetValue notifies value-changed only when the clamped value differs, and value-set on every call (a
// value that is not a number is ignored but still notifies value-set). Used on one thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParam : public virtual ICaptureParam
{
public:
  // The default description (real, range 0 to 0), value 0.
  CCaptureParam();
  CCaptureParam(CCaptureParam const&) = delete;
  CCaptureParam& operator=(CCaptureParam const&) = delete;
  ~CCaptureParam() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override { return mValue; }
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  void SetValue(double value) override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }
  void BeginCapture() override;
  void EndCapture() override;

  // The modifiable description; its changes clamp the value again.
  CParamInfo& GetParamInfo() { return mInfo; }
  // Notified by every SetValue call, whether or not the value changed.
  Core::IEventProvider& GetValueSetEvent() { return mValueSetEvent; }

private:
  void OnInfoChanged();

  CParamInfo mInfo;
  Core::TCommand<CCaptureParam> mInfoListener;
  double mValue;
  bool mCaptured;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::CEventProvider mValueSetEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
