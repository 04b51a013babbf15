/*
 * Moves a destination to the source's value in timed steps. A source change reaches TransferValue,
 * which restarts the clock and prepares the move; each timer tick then turns the elapsed time into
 * a fraction and makes one step. The begin of a gesture passes at once, while its end may wait in
 * mEndCapturePending until the move stops.
 */
#include "Corvel/DataModel/TCaptureObjectTimeLink.h"

namespace Corvel {
namespace DataModel {

template <class Src, class Dst>
TCaptureObjectTimeLink<Src, Dst>::TCaptureObjectTimeLink(System::ITimerProvider* timer, Src* source,
                                                         Dst* destination)
    : TBaseCaptureObjectLink<Src, Dst>(source, destination),
      mAnimating(false),
      mStepping(false),
      mEndCapturePending(false),
      mTimer(timer),
      mDuration(kDefaultDurationMs),
      mRefreshTime(0),
      mTickCommand(this, &TCaptureObjectTimeLink::Tick)
{
  // mRefreshTime is still 0 here, so the default differs from it and the tick gets registered;
  // initialised to the default, it would take the early return.
  SetRefreshTime(kDefaultRefreshTimeMs);
}

template <class Src, class Dst>
TCaptureObjectTimeLink<Src, Dst>::~TCaptureObjectTimeLink()
{
  // False because the command is a member, which the timer must not delete.
  if (mTimer != nullptr)
    mTimer->UnregisterTimer(&mTickCommand, false);
  // The hooks of this class are gone once the base destructor runs: detach here.
  this->SetDestination(nullptr);
  this->SetSource(nullptr);
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::SetRefreshTime(int ms)
{
  // A period of 0 would spin the timer thread.
  if (ms < kShortestRefreshTimeMs)
    ms = kShortestRefreshTimeMs;
  if (ms == mRefreshTime)
    return;
  mRefreshTime = ms;
  if (mTimer == nullptr)
    return;
  mTimer->UnregisterTimer(&mTickCommand, false);
  mTimer->RegisterTimer(ms, &mTickCommand);
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::SetDurationMs(int ms)
{
  const double duration = ms;
  if (duration == mDuration)
    return;
  const double previous = mDuration;
  // The clock is not restarted, so a running move changes scale: 100 ms into it, going from 250 to
  // 200 takes alpha from 0.4 to 0.5.
  mDuration = duration;
  if (duration <= 0.0 && previous > 0.0 && !this->mPaused)
    Tick();
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::EndPendingCapture()
{
  mEndCapturePending = false;
  this->EndDestinationCapture();
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::TransferValue()
{
  mClock.Start();
  mAnimating = PrepareAnimation();
  // Without a move Tick returns at once, so an end still waiting from the previous move has to be
  // delivered here.
  if (!mAnimating && mEndCapturePending)
    EndPendingCapture();
  if (mDuration <= 0.0)
    Tick();
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::Tick()
{
  if (!mAnimating)
    return;
  double alpha = 1.0;
  if (mDuration > 0.0)
    alpha = mClock.GetElapsedMilliseconds() / mDuration;
  // Written as a negation so that NaN becomes 0 as well.
  if (!(alpha >= 0.0))
    alpha = 0.0;
  else if (alpha > 1.0)
    alpha = 1.0;
  // The clamp stores exactly 1.0, so 300 ms of 250 compares equal. mAnimating is cleared before
  // Step so that a TransferValue made during the step, which can set it again, is told apart from
  // the finished move.
  const bool lastStep = alpha == 1.0;
  if (lastStep)
    mAnimating = false;

  mStepping = true;
  const bool moving = Step(alpha);
  mStepping = false;
  if (moving)
    return;
  // The destination holds the target; a move that started during this last step goes on.
  if (lastStep && mAnimating)
    return;
  // Step may report the target before alpha is 1; the move ends then too.
  mAnimating = false;
  if (mEndCapturePending)
    EndPendingCapture();
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::OnSourceBeginCapture()
{
  if (this->mDestinationCaptured)
    return;
  if (this->mEnabled && !this->mPaused && this->mDestination != nullptr)
  {
    this->mDestinationCaptured = true;
    this->mDestination->BeginCapture();
  }
  mEndCapturePending = false;
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::OnSourceEndCapture()
{
  // Nothing to end when the source's gesture began while the link was disabled, paused or without
  // a destination.
  if (!this->mDestinationCaptured)
    return;
  if (mAnimating)
  {
    // The destination's gesture ends with the move.
    mEndCapturePending = true;
    return;
  }
  if (this->mEnabled && !this->mPaused && this->mDestination != nullptr)
  {
    this->mDestinationCaptured = false;
    this->mDestination->EndCapture();
  }
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::OnDisabled()
{
  // The base has ended the destination's gesture: nothing waits for the move any more.
  if (!this->mDestinationCaptured)
    mEndCapturePending = false;
}

template <class Src, class Dst>
void TCaptureObjectTimeLink<Src, Dst>::OnDestinationDetaching()
{
  // Setting the same destination again does not end the gesture, so its waiting end is kept.
  if (!this->mDestinationCaptured)
    mEndCapturePending = false;
}

template class TCaptureObjectTimeLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;

} // namespace DataModel
} // namespace Corvel
