/*
 * Translates between control changes and parameter values in both directions, using one setting
 * per parameter index. ApplyInputEvent decodes an event, moves each parameter whose setting
 * matches, then records the message. MakeOutputEvent goes the other way and remembers the last
 * controller value per output, so that repeats are suppressed until ResetOutputValues clears that
 * memory.
 */
#include "Corvel/Audio/Plugin/CMIDIController.h"

#include <algorithm>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

constexpr double kStep = 1.0 / 127.0;

// The last control change received, as CMIDICCMessage::SetFromEvent reads it.
class CReceivedMessage : public virtual IConstMIDICCMessage
{
public:
  // The interface demands two event providers, though SetFromEvent reads only the three numbers;
  // any provider that outlives the object will do.
  CReceivedMessage(int channel, int number, int value, Core::IEventProvider& unused)
      : mChannel(channel), mNumber(number), mValue(value), mUnused(unused)
  {
  }
  int GetChannel() const override { return mChannel; }
  int GetControllerNumber() const override { return mNumber; }
  int GetValue() const override { return mValue; }
  Core::IEventProvider& GetChangedEvent() const override { return mUnused; }
  Core::IEventProvider& GetReceivedEvent() const override { return mUnused; }

private:
  int mChannel;
  int mNumber;
  int mValue;
  Core::IEventProvider& mUnused;
};

} // namespace

CMIDIController::CMIDIController(int inputs, int outputs)
    : mInputSettings(std::max(inputs, 0)), mOutputSettings(std::max(outputs, 0)),
      mLastSent(new std::atomic<int>[static_cast<size_t>(std::max(outputs, 0))]), mOutputCount(std::max(outputs, 0))
{
  // The new array holds no usable values yet, so each slot gets its "nothing sent" mark before the
  // first comparison.
  ResetOutputValues();
}

CMIDIController::~CMIDIController() {}

bool CMIDIController::MatchesInput(IMIDICCSetting const& setting, int channel, int controller)
{
  if (!setting.IsMidiEnabled() || setting.GetType() != kMIDICCTypeCC)
    return false;
  const int settingChannel = setting.GetChannel();
  return (settingChannel == 0 || settingChannel == channel) && setting.GetNumber() == controller;
}

int CMIDIController::ToControllerValue(double position)
{
  const double scaled = position * 127.0;
  if (scaled >= 127.0)
    return 127;
  // Written as a negated comparison so that NaN also ends up here; converting NaN to int would be
  // undefined.
  if (!(scaled > 0.0))
    return 0;
  // Adding 0.5 before truncating rounds to nearest: position 0.5 gives 63.5, then 64.
  return static_cast<int>(scaled + 0.5);
}

int CMIDIController::ApplyInputEvent(MIDI::IConstMIDIEvent const& event,
                                     Containers::IVector<DataModel::Objects::ICaptureParam>& params)
{
  if (MIDI::GetEventType(event) != MIDI::kControlChange || event.GetLength() < 3)
    return 0;
  const int channel = MIDI::GetChannel(event);
  const int controller = MIDI::GetControllerNumber(event);
  const int value = MIDI::GetControllerValue(event);
  if (controller < 0 || value < 0)
    return 0;

  const double position = value * kStep;
  // The two collections may differ in length; only indices present in both are visited.
  const int count = std::min(mInputSettings.GetCount(), params.GetCount());
  int moved = 0;
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting const& setting = mInputSettings.GetItem(i);
    if (!MatchesInput(setting, channel, controller))
      continue;
    DataModel::Objects::ICaptureParam& param = params.GetItem(i);
    // This has to be read before BeginCapture, since afterwards a gesture already in progress
    // could not be told from the one started here.
    const bool wasCaptured = param.IsCaptured();
    param.BeginCapture();
    param.SetValue(NormalizedToParamValue(param.GetInfo(), setting, position));
    if (!wasCaptured)
      param.EndCapture();
    ++moved;
  }
  // Recorded even when no setting matched, which lets a listener learn a controller that is not
  // assigned yet. Without force, an identical repeat raises only the received event.
  mLastCCMessage.SetFromEvent(CReceivedMessage(channel, controller, value, mEventProvider), false);
  return moved;
}

bool CMIDIController::MakeOutputEvent(int index, double value, DataModel::Objects::IConstParamInfo const& info,
                                      MIDI::IMIDIEvent& event)
{
  if (index < 0 || index >= mOutputSettings.GetCount())
    return false;
  IMIDICCSetting const& setting = mOutputSettings.GetItem(index);
  if (!setting.IsMidiEnabled())
    return false;
  const int controllerValue = ToControllerValue(ParamValueToNormalized(info, setting, value));
  // The exchange records the new value while comparing it with the old one. Disabled outputs
  // returned earlier, so they leave the remembered value alone.
  if (index >= mOutputCount || mLastSent[index].exchange(controllerValue) == controllerValue)
    return false;

  // Channel 0 means "any" for incoming events; outgoing ones need a channel: the first.
  const int channel = setting.GetChannel() >= 1 && setting.GetChannel() <= 16 ? setting.GetChannel() : 1;
  event.SetLength(3);
  uint8_t* data = event.GetData();
  // The status byte carries the channel counted from 0 in its low four bits: channel 10 gives
  // 0xB9.
  data[0] = static_cast<uint8_t>(0xB0 | (channel - 1));
  data[1] = static_cast<uint8_t>(setting.GetNumber() & 0x7F);
  data[2] = static_cast<uint8_t>(controllerValue);
  return true;
}

void CMIDIController::ResetOutputValues()
{
  // -1 lies outside 0..127, so the next value always differs and is sent.
  for (int i = 0; i < mOutputCount; ++i)
    mLastSent[i].store(-1);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
