/*
 * Samples a parameter into a history on each timer tick and presents the history as a curve.
 * SetParam attaches the source and copies its description, the refresh time and the duration
 * together size the history, and Tick is the one place that notifies a value change.
 */
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"

#include "Corvel/DataModel/Private/RecordingTime.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstCaptureParam* param, System::ITimerProvider* timer)
    : mParam(nullptr),
      mTimer(timer),
      mTickCommand(nullptr),
      mRefreshTime(kDefaultRefreshTimeMs),
      mRunning(true),
      mInfoListener(this, &CCurveFromParamOverTime::OnParamInfoChanged)
{
  SetParam(param);
  SetRefreshTime(kDefaultRefreshTimeMs);
  SetDurationMs(kDefaultDurationMs);
  mClock.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
  // Detach notifies no value change, so the destructor can use it as it is.
  Detach();
  Private::ReleaseTickCommand(mTimer, mTickCommand);
}

void CCurveFromParamOverTime::Detach()
{
  if (mParam != nullptr)
    mParam->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
  mParam = nullptr;
  mHistory.SetDefaultValue(0.0);
}

void CCurveFromParamOverTime::Disconnect()
{
  Detach();
}

void CCurveFromParamOverTime::SetParam(IConstCaptureParam* param)
{
  Detach();
  if (param == nullptr)
    return;
  // Must be set before OnParamInfoChanged, which reads mParam without a null check.
  mParam = param;
  OnParamInfoChanged();
  mParam->GetInfo().GetChangedEvent().AddListener(&mInfoListener);
}

void CCurveFromParamOverTime::OnParamInfoChanged()
{
  IConstParamInfo const& info = mParam->GetInfo();
  mInfo.SetYInfo(info);
  mHistory.SetDefaultValue(info.GetDefault());
}

void CCurveFromParamOverTime::SetRefreshTime(int ms)
{
  // A period of 0 would spin the timer thread.
  if (ms < kShortestRefreshTimeMs)
    ms = kShortestRefreshTimeMs;
  mRefreshTime = ms;
  Core::ICommand* tick = new Core::TCommand<CCurveFromParamOverTime>(this, &CCurveFromParamOverTime::Tick);
  Private::ReplaceTickCommand(mTimer, mTickCommand, tick, ms);
  Private::ApplyHistoryCapacity(mHistory, mRefreshTime);
}

void CCurveFromParamOverTime::SetDurationMs(int ms)
{
  // With the defaults 10000 / 50 gives 200 samples, rounded up to 256.
  Private::SetHistoryDuration(mHistory, mInfo, ms, mRefreshTime);
}

void CCurveFromParamOverTime::Tick()
{
  // The clock is not stopped here, so after a pause of 3 s the next stamp lies at least 3 s beyond
  // the last one.
  if (!mRunning || mParam == nullptr)
    return;
  // Double precision: the stamps keep their resolution however long the instance runs.
  const double time = mClock.GetElapsedMilliseconds() * 0.001;
  mHistory.AddValue(time, mParam->GetValue());
  mValueChangedEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
