#pragma once
// TCaptureObjectTimeLink<Src, Dst>: a link that, instead of copying the source's value into the
// destination at once, moves the destination from its current value to the source's value over a
// duration (250 ms by default), one step per tick of a timer (every 50 ms by default). A new source value
// during a move restarts it from where the destination is, with a fresh duration; a duration of 0 or
// below moves at once. The source's gestures are repeated on the destination as by any link, except that
// the end of a gesture that arrives while the destination is still moving waits until the move ends.
//
// Derived classes prepare a move (PrepareAnimation: false when there is nothing to move) and make one
// step of it (Step (alpha), alpha the elapsed fraction of the duration: true while the destination has
// not reached the target). The tick command stays registered for the link's whole life.
//
// The animation clock is a CPreciseCPUWatch on the host clock. No locks: the link, its ends and its
// settings are used on the thread of its timer provider.

#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/TBaseCaptureObjectLink.h"
#include "Corvel/System/CPreciseCPUWatch.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {

template <class Src, class Dst>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<Src, Dst>, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultDurationMs = 250;
  static constexpr int kDefaultRefreshTimeMs = 50;
  // Shorter refresh periods are raised to this one, the grain of the framework's timers.
  static constexpr int kShortestRefreshTimeMs = 10;

  // Registers the tick on timer (null: nothing ticks unless Tick is called); the link stays disabled.
  TCaptureObjectTimeLink(System::ITimerProvider* timer, Src* source, Dst* destination);
  // Unregisters the tick, then detaches both ends.
  ~TCaptureObjectTimeLink() override;

  // Registers the tick again with ms (at least kShortestRefreshTimeMs) when it differs.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return mRefreshTime; }
  // A duration of 0 or below while a move is running (and the link is not paused) ends the move at once.
  virtual void SetDurationMs(int ms);

  double GetDurationMs() const { return mDuration; }
  // Returns whether a move is in progress.
  bool IsAnimating() const { return mAnimating; }
  // Returns whether a step is writing the destination right now.
  bool IsStepping() const { return mStepping; }
  // One step of the move in progress (what the timer runs).
  void Tick();

protected:
  // Starts a move towards the source's value.
  void TransferValue() override;
  void OnSourceBeginCapture() override;
  void OnSourceEndCapture() override;
  void OnDisabled() override;
  void OnDestinationDetaching() override;

  // Prepares a move; false when there is nothing to move.
  virtual bool PrepareAnimation() = 0;
  // Moves the destination to the fraction alpha of the way; true while it has not reached the target.
  virtual bool Step(double alpha) = 0;

private:
  // Ends the destination's gesture that waited for the move.
  void EndPendingCapture();

  System::CPreciseCPUWatch mClock;
  bool mAnimating;
  bool mStepping;
  bool mEndCapturePending;
  System::ITimerProvider* mTimer;
  double mDuration;
  int mRefreshTime;
  Core::TCommand<TCaptureObjectTimeLink> mTickCommand;
};

extern template class TCaptureObjectTimeLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;

} // namespace DataModel
} // namespace Corvel
