#pragma once
// CCaptureParamAnimation: a writable parameter placed in front of another parameter (the target):
// setting the animation's value moves the target there over a duration (250 ms by default) through a
// CCaptureParamTimeLink (the mover). Gestures are passed on to the target; the end of one waits until the
// target has arrived. A disabled animation moves the target at once. When someone else moves the
// target, the animation takes over the target's value without moving it again, so the next move starts
// from there.
//
// The description is a copy of the target's (real and empty until a target is connected) and follows
// its changes. The target is not owned and must outlive the connection. No locks: used on the thread of
// the timer provider.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimeLink.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<ICaptureParam>, public virtual Core::IEnable,
                               public virtual IDisconnectAndPause, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultDurationMs = 250;

  // The mover ticks on timer (null: nothing ticks unless it is driven by hand); connects target when
  // given.
  CCaptureParamAnimation(System::ITimerProvider* timer, ICaptureParam* target);
  CCaptureParamAnimation(CCaptureParamAnimation const&) = delete;
  CCaptureParamAnimation& operator=(CCaptureParamAnimation const&) = delete;
  ~CCaptureParamAnimation() override;

  // Removes the listeners from the target and detaches the mover.
  void Disconnect() override;
  // Animates target from now on, starting from its current value; null only detaches.
  void Connect(ICaptureParam* target) override;
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  double GetValue() const override { return mValue; }
  // Stores value and, when it changed, notifies: the mover then moves the target there.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }
  void Enable(bool enabled) override;
  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  void SetRefreshTime(int ms) override { mMover.SetRefreshTime(ms); }
  int GetRefreshTime() override { return mMover.GetRefreshTime(); }
  void Pause(bool pause) override { mMover.Pause(pause); }

  void SetDurationMs(int ms);
  // The time link that moves the target.
  CCaptureParamTimeLink& GetMover() { return mMover; }

private:
  void OnTargetValueChanged();
  void OnTargetInfoChanged();

  double mValue;
  bool mCaptured;
  bool mEnabled;
  int mDuration;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::CEventProvider mEnableChangedEvent;
  CCaptureParamTimeLink mMover;
  CParamInfo mInfo;
  Core::TCommand<CCaptureParamAnimation> mTargetValueListener;
  Core::TCommand<CCaptureParamAnimation> mTargetInfoListener;
  bool mSettingOwnValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
