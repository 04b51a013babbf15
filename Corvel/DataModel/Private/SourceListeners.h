#pragma once
// How an object computed from capture objects listens to one of its sources: one shared forwarder on the
// source's value-changed event, and a begin and an end command of its own on the source's capture events.
// The object is captured while any source is; each source's share of that is one flag.

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/INotify.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace DataModel {
namespace Private {

// Adds forwarder to source's value-changed event, and new commands (owned by the caller through begin and
// end) that run onBegin and onEnd of owner to its begin-capture and end-capture events.
template <class Source, class Owner>
void ListenToSource(Source& source, Core::ICommand& forwarder, Owner* owner, void (Owner::*onBegin)(),
                    void (Owner::*onEnd)(), Core::ICommand*& begin, Core::ICommand*& end)
{
  source.GetValueChangedEvent().AddListener(&forwarder);
  begin = new Core::TCommand<Owner>(owner, onBegin);
  end = new Core::TCommand<Owner>(owner, onEnd);
  source.GetBeginCaptureEvent().AddListener(begin);
  source.GetEndCaptureEvent().AddListener(end);
}

// Removes one entry of forwarder from source's value-changed event, and removes and destroys the begin and
// end commands (which become null).
template <class Source>
void StopListeningToSource(Source& source, Core::ICommand& forwarder, Core::ICommand*& begin, Core::ICommand*& end)
{
  Core::ICommand* forwarderEntry = &forwarder;
  source.GetValueChangedEvent().RemoveListener(forwarderEntry, false);
  source.GetBeginCaptureEvent().RemoveListener(begin, true);
  source.GetEndCaptureEvent().RemoveListener(end, true);
}

// Sets a source's flag; notifies beginEvent when that starts the capture of owner.
template <class Owner>
void HoldSourceCapture(Owner const& owner, bool& sourceCaptured, Core::INotify const& beginEvent)
{
  const bool was = owner.IsCaptured();
  sourceCaptured = true;
  if (!was)
    beginEvent.Notify();
}

// Clears a source's flag; notifies endEvent when that ends the capture of owner and notify is set.
template <class Owner>
void ReleaseSourceCapture(Owner const& owner, bool& sourceCaptured, bool notify, Core::INotify const& endEvent)
{
  const bool was = owner.IsCaptured();
  sourceCaptured = false;
  if (notify && was && !owner.IsCaptured())
    endEvent.Notify();
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
