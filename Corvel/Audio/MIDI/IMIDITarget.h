#pragma once
// IMIDITarget: a consumer of MIDI events (the host's MIDI output, a hosted plug-in's input, a buffer).

#include "Corvel/Audio/MIDI/IMIDIEvent.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace MIDI {

class IMIDITarget
{
public:
  // Returns whether the event was taken.
  virtual bool SendEvent(IConstMIDIEvent const& event) = 0;
  // Returns whether every event was taken.
  virtual bool SendEvents(Containers::IConstVector<IConstMIDIEvent> const& events) = 0;
  virtual ~IMIDITarget() {}
};

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
