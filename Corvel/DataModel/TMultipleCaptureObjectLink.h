#pragma once
// TMultipleCaptureObjectLink<Src, Dst>: combines several source objects into one value and writes it into
// several destination objects (Update, supplied by the derived class). Every source's value change
// recomputes from all sources; the sources' edit gestures are repeated on the destinations. An object may
// be both a source and a destination: it is never written by its own change, and the updating flag stops
// the recomputation that its write would start. The link never owns its sources or destinations; sources
// and destinations are added one by one and only removed all at once.
//
// Gestures: the begin of any source's gesture begins one on every destination that is not captured; the
// end of any source's gesture ends every captured destination. The gestures the link began are also
// ended when the link is switched off, disconnected or destroyed, and when its sources are cleared, so
// no destination stays captured after the link let go of the gesture.
//
// No locks: the link runs on the thread that changes a source.

#include <list>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {

template <class Src, class Dst>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  typedef Src SourceType;
  typedef Dst DestinationType;
  typedef Core::TArgCommandWrapper<Core::TArgCommand<TMultipleCaptureObjectLink, Src*>> CListener;

  // One source entry with its three listeners (owned).
  class CItem
  {
  public:
    Src* mSource;
    Core::ICommand* mBeginListener;
    Core::ICommand* mEndListener;
    Core::ICommand* mValueListener;
  };

  TMultipleCaptureObjectLink();
  TMultipleCaptureObjectLink(TMultipleCaptureObjectLink const&) = delete;
  TMultipleCaptureObjectLink& operator=(TMultipleCaptureObjectLink const&) = delete;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // Switches the link off, then removes its sources.
  ~TMultipleCaptureObjectLink() override;
  void Enable(bool on) override;
  // True suspends; false resumes and, while enabled, refreshes the destinations.
  void Pause(bool pause) override;
  // Empties the destination list, then the source list.
  void Disconnect() override;

  // Appends a source (null is ignored); an enabled link recomputes at once.
  void AddSource(Src* source);
  // Appends a destination (null is ignored); an enabled link writes all destinations at once.
  void AddDestination(Dst* destination);
  // Removes every source with its listeners.
  void DisconnectAll();

  // When set, only source value changes recompute: not enabling, resuming, additions or settings.
  void SetTriggerOnModifyOnly(bool on) { mTriggerOnModifyOnly = on; }
  bool IsTriggerOnModifyOnly() const { return mTriggerOnModifyOnly; }
  bool IsPaused() const { return mPaused; }
  int GetSourcesCount() const { return static_cast<int>(mSources.size()); }
  int GetDestinationsCount() const { return static_cast<int>(mDestinations.size()); }

protected:
  // Recomputes and writes; changed is the source that changed, or null for a full refresh.
  virtual void Update(Src* changed) = 0;
  virtual void OnSourceAdded() {}
  virtual void OnSourcesCleared() {}

  // Update (changed) under the updating flag.
  void RunUpdate(Src* changed);
  // Runs a refresh when enabled, not paused, not updating and not trigger-on-modify-only.
  void RefreshIfActive();

  void OnSourceBeginCapture(Src* source);
  void OnSourceEndCapture(Src* source);
  void OnSourceValueChanged(Src* source);

  std::list<CItem> mSources;
  std::vector<Dst*> mDestinations;
  bool mEnabled;
  bool mPaused;
  bool mTriggerOnModifyOnly;
  bool mUpdating;
  bool mBeginForwarding;
  bool mEndForwarding;

private:
  // Begins a gesture on every destination other than except that is not captured.
  void BeginDestinationCaptures(Src* except);
  // Ends the gestures that the link began and nobody ended yet.
  void EndOwnDestinationCaptures();

  Core::CEventProvider mEnableChangedEvent;
  // Per destination: the link began its current gesture.
  std::vector<bool> mCapturedByLink;
};

template <class Src, class Dst>
TMultipleCaptureObjectLink<Src, Dst>::TMultipleCaptureObjectLink()
    : mEnabled(false),
      mPaused(false),
      mTriggerOnModifyOnly(false),
      mUpdating(false),
      mBeginForwarding(false),
      mEndForwarding(false)
{
}

template <class Src, class Dst>
TMultipleCaptureObjectLink<Src, Dst>::~TMultipleCaptureObjectLink()
{
  Enable(false);
  DisconnectAll();
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::RunUpdate(Src* changed)
{
  const bool wasUpdating = mUpdating;
  mUpdating = true;
  Update(changed);
  mUpdating = wasUpdating;
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::RefreshIfActive()
{
  if (mEnabled && !mTriggerOnModifyOnly && !mPaused && !mUpdating)
    RunUpdate(nullptr);
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::AddSource(Src* source)
{
  if (source == nullptr)
    return;
  typedef Core::TArgCommand<TMultipleCaptureObjectLink, Src*> CHandler;
  CItem item;
  item.mSource = source;
  item.mBeginListener = new CListener(CHandler(this, &TMultipleCaptureObjectLink::OnSourceBeginCapture), source);
  item.mEndListener = new CListener(CHandler(this, &TMultipleCaptureObjectLink::OnSourceEndCapture), source);
  item.mValueListener = new CListener(CHandler(this, &TMultipleCaptureObjectLink::OnSourceValueChanged), source);
  source->GetBeginCaptureEvent().AddListener(item.mBeginListener);
  source->GetEndCaptureEvent().AddListener(item.mEndListener);
  source->GetValueChangedEvent().AddListener(item.mValueListener);
  mSources.push_back(item);
  OnSourceAdded();
  if (mEnabled && !mTriggerOnModifyOnly && !mPaused && !mUpdating)
    RunUpdate(source);
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::AddDestination(Dst* destination)
{
  if (destination == nullptr)
    return;
  mDestinations.push_back(destination);
  mCapturedByLink.push_back(false);
  RefreshIfActive();
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::DisconnectAll()
{
  // No source is left to end a gesture in progress: end the ones the link began.
  EndOwnDestinationCaptures();
  while (!mSources.empty())
  {
    CItem item = mSources.front();
    mSources.pop_front();
    item.mSource->GetBeginCaptureEvent().RemoveListener(item.mBeginListener, true);
    item.mSource->GetEndCaptureEvent().RemoveListener(item.mEndListener, true);
    item.mSource->GetValueChangedEvent().RemoveListener(item.mValueListener, true);
  }
  OnSourcesCleared();
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::Disconnect()
{
  EndOwnDestinationCaptures();
  mDestinations.clear();
  mCapturedByLink.clear();
  DisconnectAll();
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::BeginDestinationCaptures(Src* except)
{
  mBeginForwarding = true;
  // By index: a destination's begin-capture listener may add destinations.
  for (size_t i = 0; i < mDestinations.size(); ++i)
  {
    Dst* destination = mDestinations[i];
    if (static_cast<Src*>(destination) == except || destination->IsCaptured())
      continue;
    mCapturedByLink[i] = true;
    destination->BeginCapture();
  }
  mBeginForwarding = false;
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::EndOwnDestinationCaptures()
{
  const bool wasForwarding = mEndForwarding;
  mEndForwarding = true;
  for (size_t i = 0; i < mDestinations.size(); ++i)
  {
    if (!mCapturedByLink[i])
      continue;
    mCapturedByLink[i] = false;
    mDestinations[i]->EndCapture();
  }
  mEndForwarding = wasForwarding;
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::Enable(bool on)
{
  const bool wasEnabled = mEnabled;
  if (on && !wasEnabled)
  {
    mEnabled = true;
    if (!mPaused)
    {
      bool sourceCaptured = false;
      for (CItem const& item : mSources)
        sourceCaptured = sourceCaptured || item.mSource->IsCaptured();
      if (sourceCaptured)
        BeginDestinationCaptures(nullptr);
    }
    RefreshIfActive();
  }
  else if (!on && wasEnabled)
  {
    mEnabled = false;
    // The listeners stay registered; the gestures the link began end with it.
    EndOwnDestinationCaptures();
  }
  mEnabled = on;
  if (on != wasEnabled)
    mEnableChangedEvent.Notify();
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::Pause(bool pause)
{
  if (pause == mPaused)
    return;
  mPaused = pause;
  if (!pause && mEnabled)
  {
    Enable(false);
    Enable(true);
  }
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::OnSourceValueChanged(Src* source)
{
  if (mPaused || !mEnabled || mUpdating)
    return;
  RunUpdate(source);
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::OnSourceBeginCapture(Src* source)
{
  if (mPaused || !mEnabled || mBeginForwarding)
    return;
  BeginDestinationCaptures(source);
}

template <class Src, class Dst>
void TMultipleCaptureObjectLink<Src, Dst>::OnSourceEndCapture(Src* source)
{
  if (mPaused || !mEnabled || mEndForwarding)
    return;
  mEndForwarding = true;
  for (size_t i = 0; i < mDestinations.size(); ++i)
  {
    Dst* destination = mDestinations[i];
    if (static_cast<Src*>(destination) == source || !destination->IsCaptured())
      continue;
    mCapturedByLink[i] = false;
    destination->EndCapture();
  }
  mEndForwarding = false;
}

extern template class TMultipleCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;
extern template class TMultipleCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;
extern template class TMultipleCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;

} // namespace DataModel
} // namespace Corvel
