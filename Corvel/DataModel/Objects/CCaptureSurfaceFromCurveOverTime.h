#pragma once
// CCaptureSurfaceFromCurveOverTime: a read-only surface that records the recent history of a curve, for
// example a spectrum drawn as a scrolling surface: x is time in seconds from -duration to 0 (the newest
// sample), y the curve's x, z the curve's value. A tick of the timer provider (every 100 ms by default)
// appends a copy of the curve stamped with the time since construction and notifies value-changed. The
// history keeps duration / refresh period curves (rounded up to a power of two); changing either clears
// it. A paused recorder appends nothing while its clock runs on.
//
// Time stamps are kept in double precision, so an instance that runs for days keeps its resolution. The
// x axis is described as the real parameter "time", unit "s", -duration to 0; the y and z axes are copies
// of the curve's x and y axes and follow them; where no curve was recorded the surface is a constant of
// the curve's y-axis default.
//
// The curve is not owned and must outlive the recording (or be detached with Disconnect). No locks: the
// recorder, its curve and its settings are used on the thread of the timer provider.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Math/CSweptCurvesFunction.h"
#include "Corvel/System/CPreciseCPUWatch.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>,
      public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTimeMs = 100;
  static constexpr int kDefaultDurationMs = 10000;
  // Shorter refresh periods are raised to this one, the grain of the framework's timers.
  static constexpr int kShortestRefreshTimeMs = 10;

  // Records curve (null: nothing until SetCurve); the tick runs on timer (null: nothing ticks unless Tick
  // is called).
  CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* curve, System::ITimerProvider* timer);
  CCaptureSurfaceFromCurveOverTime(CCaptureSurfaceFromCurveOverTime const&) = delete;
  CCaptureSurfaceFromCurveOverTime& operator=(CCaptureSurfaceFromCurveOverTime const&) = delete;
  // Detaches from the curve and unregisters the tick.
  ~CCaptureSurfaceFromCurveOverTime() override;

  // Detaches from the curve; the default curve becomes the constant 0 (notified).
  void Disconnect() override;
  // Registers the tick with ms (at least kShortestRefreshTimeMs) and clears the history.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return static_cast<int>(mRefreshTime); }
  IConstSurfaceInfo const& GetInfo() const override { return mInfo; }
  IConstSurfaceInfo const& GetInfo() override { return mInfo; }
  // The history, valid as long as the recorder.
  Math::IBinaryFunction const& GetValue() const override { return mHistory; }
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // Never fire: a recording is not edited.
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return false; }

  // Records curve from now on (null detaches, as Disconnect).
  void SetCurve(IConstCaptureCurve* curve);
  // The span of the history (a negative duration counts as 0); clears the history and notifies.
  void SetDurationMs(int ms);
  void SetPaused(bool paused) { mRunning = !paused; }
  bool IsPaused() const { return !mRunning; }
  // Appends a copy of the curve unless paused or detached, and notifies (what the timer runs).
  void Tick();

  Math::CSweptCurvesFunction const& GetHistory() const { return mHistory; }
  // The description, for its name and comment.
  CSurfaceInfo& GetSurfaceInfo() { return mInfo; }

private:
  void Detach();
  void OnCurveInfoChanged();

  IConstCaptureCurve* mCurve;
  System::ITimerProvider* mTimer;
  Core::ICommand* mTickCommand;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Math::CSweptCurvesFunction mHistory;
  CSurfaceInfo mInfo;
  double mRefreshTime;
  bool mRunning;
  System::CPreciseCPUWatch mClock;
  Core::TCommand<CCaptureSurfaceFromCurveOverTime> mInfoListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
