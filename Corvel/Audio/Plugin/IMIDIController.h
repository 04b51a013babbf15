#pragma once
// IMIDIController: the MIDI CC assignments of one plug-in instance (one per input parameter, one per output
// parameter) and the last control change received.

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IMIDIController
{
public:
  virtual Containers::IVector<IMIDICCSetting>& GetInputMIDISettings() = 0;
  virtual Containers::IConstVector<IMIDICCSetting> const& GetInputMIDISettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetOutputMIDISettings() = 0;
  virtual Containers::IConstVector<IMIDICCSetting> const& GetOutputMIDISettings() const = 0;
  virtual IMIDICCMessage& GetLastCCMessage() = 0;
  virtual ~IMIDIController() {}
  // A listener list held for the controller's users (not thread-safe).
  virtual Core::IEventProvider& GetEventProvider() = 0;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
