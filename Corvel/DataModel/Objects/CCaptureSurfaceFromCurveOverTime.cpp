/*
 * Samples a curve into a history on each timer tick and presents the history as a surface.
 * SetCurve attaches the source and copies its axis descriptions, while the refresh time and the
 * duration together size the history. Tick then stamps the curve, appends it and notifies.
 */
#include "Corvel/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"

#include "Corvel/DataModel/Private/RecordingTime.h"
#include "Corvel/Math/CConstantFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCaptureCurve* curve,
                                                                   System::ITimerProvider* timer)
    : mCurve(nullptr),
      mTimer(timer),
      mTickCommand(nullptr),
      mRefreshTime(kDefaultRefreshTimeMs),
      mRunning(true),
      mInfoListener(this, &CCaptureSurfaceFromCurveOverTime::OnCurveInfoChanged)
{
  SetCurve(curve);
  SetRefreshTime(kDefaultRefreshTimeMs);
  SetDurationMs(kDefaultDurationMs);
  mClock.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
  // Written out instead of calling Detach, which would notify the listeners during destruction.
  if (mCurve != nullptr)
    mCurve->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
  mCurve = nullptr;
  Private::ReleaseTickCommand(mTimer, mTickCommand);
}

void CCaptureSurfaceFromCurveOverTime::Detach()
{
  if (mCurve != nullptr)
    mCurve->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
  mCurve = nullptr;
  mHistory.SetDefaultCurve(Math::CConstantFunction(0.0));
  mValueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
  Detach();
}

void CCaptureSurfaceFromCurveOverTime::SetCurve(IConstCaptureCurve* curve)
{
  // Detach notifies while the default is 0; attaching the new curve notifies no further value
  // change until the next tick.
  Detach();
  if (curve == nullptr)
    return;
  mCurve = curve;
  OnCurveInfoChanged();
  mCurve->GetInfo().GetChangedEvent().AddListener(&mInfoListener);
}

void CCaptureSurfaceFromCurveOverTime::OnCurveInfoChanged()
{
  // Needs an attached curve: mCurve is set before the first call, and Detach removes the listener
  // before clearing it.
  IConstCurveInfo const& info = mCurve->GetInfo();
  mHistory.SetDefaultCurve(Math::CConstantFunction(info.GetYInfo().GetDefault()));
  // Time takes the surface's x axis, so the curve's axes move up by one: its x becomes y and its y
  // becomes z.
  mInfo.SetYInfo(info.GetXInfo());
  mInfo.SetZInfo(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int ms)
{
  // A period of 0 would spin the timer thread.
  if (ms < kShortestRefreshTimeMs)
    ms = kShortestRefreshTimeMs;
  mRefreshTime = ms;
  Core::ICommand* tick =
      new Core::TCommand<CCaptureSurfaceFromCurveOverTime>(this, &CCaptureSurfaceFromCurveOverTime::Tick);
  Private::ReplaceTickCommand(mTimer, mTickCommand, tick, ms);
  Private::ApplyHistoryCapacity(mHistory, mRefreshTime);
}

void CCaptureSurfaceFromCurveOverTime::SetDurationMs(int ms)
{
  // With the defaults 10000 / 100 gives 100 curves, rounded up to 128.
  Private::SetHistoryDuration(mHistory, mInfo, ms, mRefreshTime);
  mValueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::Tick()
{
  if (!mRunning || mCurve == nullptr)
    return;
  // Double precision: the stamps keep their resolution however long the instance runs.
  const double time = mClock.GetElapsedMilliseconds() * 0.001;
  // An elapsed time of 2500 ms is stamped as 2.5 s.
  mHistory.AddCurve(time, mCurve->GetValue());
  mValueChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
