#pragma once
// The last received MIDI control change (channel, controller number, value), written where MIDI arrives
// (the render thread) and watched by the editor through CConstMIDICCMessageTimerProxy. The changed event
// fires when a set operation changed a field, the received event after every set operation.

#include <atomic>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IConstMIDICCMessage
{
public:
  // 1 to 16 once a message arrived, 0 before.
  virtual int GetChannel() const = 0;
  virtual int GetControllerNumber() const = 0;
  virtual int GetValue() const = 0;
  virtual Core::IEventProvider& GetChangedEvent() const = 0;
  virtual Core::IEventProvider& GetReceivedEvent() const = 0;
  virtual ~IConstMIDICCMessage() {}
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
  ~IMIDICCMessage() override {}
  virtual void SetChannel(int channel) = 0;
  virtual void SetControllerNumber(int number) = 0;
  virtual void SetValue(int value) = 0;
  // Takes the three fields of message; fires the changed event once when force is set or a field differs,
  // then the received event.
  virtual void SetFromEvent(IConstMIDICCMessage const& message, bool force) = 0;
};

// Fields are atomics: the render thread writes them while the editor's timer reads them (a reader may see
// fields of two messages for the span of one update). Listeners run on the writing thread under the
// providers' locks and must only set flags. Nothing here allocates.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
  // Channel, number and value 0.
  CMIDICCMessage();
  CMIDICCMessage(int channel, int controllerNumber, int value);
  CMIDICCMessage(CMIDICCMessage const&) = delete;
  CMIDICCMessage& operator=(CMIDICCMessage const&) = delete;
  ~CMIDICCMessage() override;

  int GetChannel() const override { return mChannel.load(std::memory_order_relaxed); }
  int GetControllerNumber() const override { return mControllerNumber.load(std::memory_order_relaxed); }
  int GetValue() const override { return mValue.load(std::memory_order_relaxed); }
  Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
  Core::IEventProvider& GetReceivedEvent() const override { return mReceivedEvent; }

  void SetChannel(int channel) override;
  void SetControllerNumber(int number) override;
  void SetValue(int value) override;
  void SetFromEvent(IConstMIDICCMessage const& message, bool force) override;

private:
  void Store(std::atomic<int>& field, int value);

  std::atomic<int> mChannel;
  std::atomic<int> mControllerNumber;
  std::atomic<int> mValue;
  mutable System::CMTEventProvider mChangedEvent;
  mutable System::CMTEventProvider mReceivedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
