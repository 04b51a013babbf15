/*
 * Appends sent MIDI events in order to a buffer sized at construction, refusing more once it is
 * full until the count is lowered.
 */
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"

namespace Corvel {
namespace Audio {
namespace MIDI {

CBufferMIDITarget::CBufferMIDITarget(int capacity)
    : mEvents(false), mEventsView(mEvents), mConstView(&mEventsView), mView(&mEventsView)
{
  // Every element of the capacity stays alive (keep-only-size off): counting down and up only assigns.
  mEvents.SetSize(capacity > 0 ? capacity : 0);
  mEvents.SetSize(0);
}

CBufferMIDITarget::~CBufferMIDITarget() = default;

bool CBufferMIDITarget::SendEvent(IConstMIDIEvent const& event)
{
  const int count = mEvents.GetSize();
  if (count >= mEvents.GetCapacity())
    return false;
  // This slot lies past the current size but within capacity, so no growth is needed.
  mEvents[count] = event;
  mEvents.SetSize(count + 1);
  return true;
}

bool CBufferMIDITarget::SendEvents(Containers::IConstVector<IConstMIDIEvent> const& events)
{
  const int offered = events.GetCount();
  bool allTaken = true;
  for (int i = 0; i < offered; ++i)
  {
    // Events stored before a refusal stay: with 2 slots free and 5 offered, 2 are kept and the
    // result is false.
    if (!SendEvent(events.GetItem(i)))
    {
      allTaken = false;
      break;
    }
  }
  return allTaken;
}

void CBufferMIDITarget::SetCount(int count)
{
  // Out-of-range counts are clamped: with capacity 8, -1 becomes 0 and 20 becomes 8.
  if (count < 0)
    count = 0;
  if (count > mEvents.GetCapacity())
    count = mEvents.GetCapacity();
  mEvents.SetSize(count);
}

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
