/*
 * Keeps the last control change in three relaxed atomics and tells listeners about each write. The
 * single-field setters go through Store, while SetFromEvent writes all three fields before it
 * notifies, so a changed listener called by it finds the whole message in place.
 */
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CMIDICCMessage::CMIDICCMessage() : mChannel(0), mControllerNumber(0), mValue(0) {}

CMIDICCMessage::CMIDICCMessage(int channel, int controllerNumber, int value)
    : mChannel(channel), mControllerNumber(controllerNumber), mValue(value)
{
}

CMIDICCMessage::~CMIDICCMessage() = default;

void CMIDICCMessage::Store(std::atomic<int>& field, int value)
{
  // The exchange hands back the old value, so writing and comparing are one atomic step: storing
  // 64 over 64 raises only the received event.
  if (field.exchange(value, std::memory_order_relaxed) != value)
    mChangedEvent.Notify();
  mReceivedEvent.Notify();
}

void CMIDICCMessage::SetChannel(int channel) { Store(mChannel, channel); }

void CMIDICCMessage::SetControllerNumber(int number) { Store(mControllerNumber, number); }

void CMIDICCMessage::SetValue(int value) { Store(mValue, value); }

void CMIDICCMessage::SetFromEvent(IConstMIDICCMessage const& message, bool force)
{
  const int value = message.GetValue();
  const int channel = message.GetChannel();
  const int number = message.GetControllerNumber();
  if (force || value != GetValue() || channel != GetChannel() || number != GetControllerNumber())
  {
    mValue.store(value, std::memory_order_relaxed);
    mChannel.store(channel, std::memory_order_relaxed);
    mControllerNumber.store(number, std::memory_order_relaxed);
    mChangedEvent.Notify();
  }
  mReceivedEvent.Notify();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
