#pragma once
// TBaseCaptureObjectLink<Src, Dst>: a one-way link that makes the capture object Dst follow the capture
// object Src. While enabled and not paused, every value change of the source is written into the
// destination (TransferValue, supplied by the derived class) and the source's edit gestures are repeated
// on the destination, so a destination bound to the host or to the undo history sees the same begin/end
// brackets as the source. The link never owns its ends; either may be null.
//
// The three source listeners are registered exactly while a source is set, enabled or not; the handlers
// check the state. A link is created disabled: whoever creates it enables it after connecting its ends.
// Enabling and resuming re-synchronise the destination (unless trigger-on-modify-only is set).
//
// A gesture that the link began on its destination is always ended by the link: when the link is
// disabled, resumed, given another destination, disconnected or destroyed in the middle of the gesture,
// the destination's capture is ended before the link lets go of it.
//
// Derived classes whose hooks register listeners call SetDestination (nullptr) and SetSource (nullptr) in
// their own destructors (the base destructor runs after the derived hooks are gone), and register what
// their hooks would for ends given to the constructor.
//
// No locks: a link runs on the thread that notifies its source.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {

template <class Src, class Dst>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
  typedef Src SourceType;
  typedef Dst DestinationType;

  // Sets the source, then the destination; the link stays disabled.
  explicit TBaseCaptureObjectLink(Src* source = nullptr, Dst* destination = nullptr);
  TBaseCaptureObjectLink(TBaseCaptureObjectLink const&) = delete;
  TBaseCaptureObjectLink& operator=(TBaseCaptureObjectLink const&) = delete;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // Detaches the destination, then the source.
  ~TBaseCaptureObjectLink() override;
  void Enable(bool on) override;
  // True suspends; false resumes and, while enabled, re-synchronises the destination.
  void Pause(bool pause) override;
  // SetDestination (nullptr), then SetSource (nullptr); the enabled flag keeps its value.
  void Disconnect() override;

  // Replaces the followed object; null detaches. An enabled link runs its enable steps with the new one.
  void SetSource(Src* source);
  // Replaces the written object; null detaches. A gesture the link began on the previous destination is
  // ended first.
  void SetDestination(Dst* destination);

  Src* GetSource() const { return mSource; }
  Dst* GetDestination() const { return mDestination; }
  bool IsPaused() const { return mPaused; }
  // When set, the destination is written only when the source's value changes: never on enable, resume,
  // change of destination or change of a setting.
  void SetTriggerOnModifyOnly(bool on) { mTriggerOnModifyOnly = on; }
  bool IsTriggerOnModifyOnly() const { return mTriggerOnModifyOnly; }
  // Returns whether the link has begun a capture on the destination and not yet ended it.
  bool IsDestinationCaptured() const { return mDestinationCaptured; }

protected:
  // Writes the destination from the source.
  virtual void TransferValue() = 0;
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnSourceDetaching() {}
  virtual void OnSourceAttached() {}
  virtual void OnDestinationDetaching() {}
  virtual void OnDestinationAttached() {}
  virtual void OnSourceBeginCapture();
  virtual void OnSourceValueChanged();
  virtual void OnSourceEndCapture();

  // Ends the capture the link began on the destination, if any.
  void EndDestinationCapture();

  Src* mSource;
  Dst* mDestination;
  bool mTriggerOnModifyOnly;
  bool mDestinationCaptured;
  bool mEnabled;
  bool mPaused;

private:
  void RunDisableSteps();
  void RunEnableSteps();
  void AddSourceListeners();
  void RemoveSourceListeners();

  // Held by value: removed from the source's events, never destroyed through them.
  Core::TCommand<TBaseCaptureObjectLink> mValueListener;
  Core::TCommand<TBaseCaptureObjectLink> mBeginListener;
  Core::TCommand<TBaseCaptureObjectLink> mEndListener;
  Core::CEventProvider mEnableChangedEvent;
};

template <class Src, class Dst>
TBaseCaptureObjectLink<Src, Dst>::TBaseCaptureObjectLink(Src* source, Dst* destination)
    : mSource(nullptr),
      mDestination(nullptr),
      mTriggerOnModifyOnly(false),
      mDestinationCaptured(false),
      mEnabled(false),
      mPaused(false),
      mValueListener(this, &TBaseCaptureObjectLink::OnSourceValueChanged),
      mBeginListener(this, &TBaseCaptureObjectLink::OnSourceBeginCapture),
      mEndListener(this, &TBaseCaptureObjectLink::OnSourceEndCapture)
{
  // Hooks of derived classes are not reachable yet; the link is disabled, so nothing is transferred.
  mSource = source;
  AddSourceListeners();
  mDestination = destination;
}

template <class Src, class Dst>
TBaseCaptureObjectLink<Src, Dst>::~TBaseCaptureObjectLink()
{
  SetDestination(nullptr);
  SetSource(nullptr);
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::AddSourceListeners()
{
  if (mSource == nullptr)
    return;
  mSource->GetValueChangedEvent().AddListener(&mValueListener);
  mSource->GetBeginCaptureEvent().AddListener(&mBeginListener);
  mSource->GetEndCaptureEvent().AddListener(&mEndListener);
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::RemoveSourceListeners()
{
  if (mSource == nullptr)
    return;
  mSource->GetValueChangedEvent().RemoveAllListenersOf(&mValueListener);
  mSource->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginListener);
  mSource->GetEndCaptureEvent().RemoveAllListenersOf(&mEndListener);
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::EndDestinationCapture()
{
  if (!mDestinationCaptured)
    return;
  mDestinationCaptured = false;
  if (mDestination != nullptr)
    mDestination->EndCapture();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::RunDisableSteps()
{
  EndDestinationCapture();
  OnDisabled();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::RunEnableSteps()
{
  if (mSource->IsCaptured())
    OnSourceBeginCapture();
  OnEnabled();
  if (!mTriggerOnModifyOnly)
    OnSourceValueChanged();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::Enable(bool on)
{
  if (on == mEnabled)
    return;
  mEnabled = on;
  if (mSource != nullptr)
  {
    if (on)
      RunEnableSteps();
    else
      RunDisableSteps();
  }
  mEnableChangedEvent.Notify();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::Pause(bool pause)
{
  if (pause == mPaused)
    return;
  mPaused = pause;
  if (pause || !mEnabled || mSource == nullptr)
    return;
  mEnabled = false;
  RunDisableSteps();
  mEnabled = true;
  RunEnableSteps();
  mEnabled = true;
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::Disconnect()
{
  SetDestination(nullptr);
  SetSource(nullptr);
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::SetSource(Src* source)
{
  const bool wasEnabled = mEnabled;
  Enable(false);
  RemoveSourceListeners();
  OnSourceDetaching();
  mSource = source;
  AddSourceListeners();
  OnSourceAttached();
  Enable(wasEnabled);
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::SetDestination(Dst* destination)
{
  // Letting go of a destination in mid-gesture ends the gesture the link began on it.
  if (destination != mDestination)
    EndDestinationCapture();
  OnDestinationDetaching();
  mDestination = destination;
  OnDestinationAttached();
  if (!mTriggerOnModifyOnly && destination != nullptr)
    OnSourceValueChanged();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::OnSourceBeginCapture()
{
  if (mPaused || !mEnabled || mDestination == nullptr)
    return;
  mDestinationCaptured = true;
  mDestination->BeginCapture();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::OnSourceValueChanged()
{
  if (mPaused || !mEnabled)
    return;
  TransferValue();
}

template <class Src, class Dst>
void TBaseCaptureObjectLink<Src, Dst>::OnSourceEndCapture()
{
  if (mPaused || !mEnabled || mDestination == nullptr)
    return;
  mDestinationCaptured = false;
  mDestination->EndCapture();
}

extern template class TBaseCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureParam>;
extern template class TBaseCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;
extern template class TBaseCaptureObjectLink<Objects::IConstCaptureSurface, Objects::ICaptureSurface>;
extern template class TBaseCaptureObjectLink<Objects::IConstCaptureString, Objects::ICaptureString>;
extern template class TBaseCaptureObjectLink<Objects::IConstCaptureCustomProperty, Objects::ICaptureCustomProperty>;
extern template class TBaseCaptureObjectLink<Objects::IConstCaptureParam, Objects::ICaptureString>;

} // namespace DataModel
} // namespace Corvel
