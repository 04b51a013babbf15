#pragma once
// CCurveFromParamOverTime: a read-only curve that records the recent history of a parameter, for example
// a level meter's history drawn as a curve: x is time in seconds from -duration to 0 (the newest
// sample), y the parameter's value then. A tick of the timer provider (every 50 ms by default) appends
// the parameter's value stamped with the time since construction and notifies value-changed. The history
// keeps duration / refresh period samples (rounded up to a power of two); changing either clears it.
// A paused recorder appends nothing while its clock runs on, so the pause shows as a straight line.
//
// Time stamps are kept in double precision, so an instance that runs for days keeps its resolution. The
// x axis is described as the real parameter "time", unit "s", -duration to 0; the y axis is a copy of the
// parameter's description and follows it.
//
// The parameter is not owned and must outlive the recording (or be detached with Disconnect). No locks:
// the recorder, its parameter and its settings are used on the thread of the timer provider.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Math/CSweptValues.h"
#include "Corvel/System/CPreciseCPUWatch.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>,
                                public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTimeMs = 50;
  static constexpr int kDefaultDurationMs = 10000;
  // Shorter refresh periods are raised to this one, the grain of the framework's timers.
  static constexpr int kShortestRefreshTimeMs = 10;

  // Records param (null: nothing until SetParam); the tick runs on timer (null: nothing ticks unless Tick
  // is called).
  CCurveFromParamOverTime(IConstCaptureParam* param, System::ITimerProvider* timer);
  CCurveFromParamOverTime(CCurveFromParamOverTime const&) = delete;
  CCurveFromParamOverTime& operator=(CCurveFromParamOverTime const&) = delete;
  // Detaches from the parameter and unregisters the tick.
  ~CCurveFromParamOverTime() override;

  // Detaches from the parameter; the history's default value becomes 0.
  void Disconnect() override;
  // Registers the tick with ms (at least kShortestRefreshTimeMs) and clears the history.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return static_cast<int>(mRefreshTime); }
  IConstCurveInfo const& GetInfo() const override { return mInfo; }
  IConstCurveInfo const& GetInfo() override { return mInfo; }
  // The history, valid as long as the recorder.
  Math::IFunction const& GetValue() const override { return mHistory; }
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // Never fire: a recording is not edited.
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return false; }

  // Records param from now on (null detaches, as Disconnect); nothing is notified.
  void SetParam(IConstCaptureParam* param);
  // The span of the history (a negative duration counts as 0); clears the history.
  void SetDurationMs(int ms);
  void SetPaused(bool paused) { mRunning = !paused; }
  bool IsPaused() const { return !mRunning; }
  // Appends a sample unless paused or detached, and notifies (what the timer runs).
  void Tick();

  Math::CSweptValues const& GetHistory() const { return mHistory; }
  // The description, for its name and comment.
  CCurveInfo& GetCurveInfo() { return mInfo; }

private:
  void Detach();
  void OnParamInfoChanged();

  IConstCaptureParam* mParam;
  System::ITimerProvider* mTimer;
  Core::ICommand* mTickCommand;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Math::CSweptValues mHistory;
  CCurveInfo mInfo;
  double mRefreshTime;
  bool mRunning;
  System::CPreciseCPUWatch mClock;
  Core::TCommand<CCurveFromParamOverTime> mInfoListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
