#pragma once
// CBufferMIDITarget: a MIDI target that collects events in a buffer allocated once, at construction. A
// hosted plug-in's processor keeps one for the MIDI its plug-in emits while no output target is attached,
// and forwards and empties it at the next block that has one. A full buffer drops further events (the send
// operations answer false). Taking and clearing events never allocates: every event of the capacity exists
// from construction on and only the count changes. No lock: the owner serialises access.

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/MIDI/IMIDITarget.h"
#include "Corvel/Containers/TVectorAdapter.h"
#include "Corvel/Core/Array.h"

namespace Corvel {
namespace Audio {
namespace MIDI {

class CBufferMIDITarget : public virtual IMIDITarget
{
public:
  explicit CBufferMIDITarget(int capacity);
  ~CBufferMIDITarget() override;

  CBufferMIDITarget(CBufferMIDITarget const&) = delete;
  CBufferMIDITarget& operator=(CBufferMIDITarget const&) = delete;

  bool SendEvent(IConstMIDIEvent const& event) override;
  bool SendEvents(Containers::IConstVector<IConstMIDIEvent> const& events) override;

  // The collected events in arrival order.
  Containers::IConstVector<IConstMIDIEvent> const& GetEvents() const { return mConstView; }
  Containers::IVector<IMIDIEvent>& GetWritableEvents() { return mView; }

  int GetCount() const { return mEvents.GetSize(); }
  int GetCapacity() const { return mEvents.GetCapacity(); }
  // Sets the number of collected events, kept within 0..capacity (0 empties the buffer).
  void SetCount(int count);

private:
  // The array as the views see it: count = collected events.
  class CEventsView
  {
  public:
    explicit CEventsView(Core::Array<CMIDIEvent>& events) : mEvents(events) {}
    int GetCount() const { return mEvents.GetSize(); }
    CMIDIEvent const& GetItem(int index) const { return mEvents[index]; }
    CMIDIEvent& GetItem(int index) { return mEvents[index]; }

  private:
    Core::Array<CMIDIEvent>& mEvents;
  };

  Core::Array<CMIDIEvent> mEvents;
  CEventsView mEventsView;
  Containers::TConstVectorAdapter<IConstMIDIEvent, CMIDIEvent, CEventsView> mConstView;
  Containers::TVectorAdapter<IMIDIEvent, CMIDIEvent, CEventsView> mView;
};

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
