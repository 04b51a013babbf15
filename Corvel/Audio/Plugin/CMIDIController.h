#pragma once
// CMIDIController: the MIDI CC assignments of a plug-in instance and the rules that apply them.
//
// Incoming: a control change moves input parameter i when setting i has MIDI enabled, the control-change
// type, channel 0 (any) or the event's channel, and the event's controller number; the value 0..127 becomes
// the position value/127 and the parameter value NormalizedToParamValue of it, set inside one capture
// gesture (a gesture already in progress is not ended). Every control change is then recorded in the last
// CC message.
//
// Outgoing: output i with MIDI enabled is mirrored by a control change on its channel (channel 0, "any",
// sends on channel 1) and controller number, with the value 127 when d*127 >= 127, else d*127 + 0.5
// truncated (d = ParamValueToNormalized), only when that value differs from the last one sent for output i.
//
// Threads: the render thread applies both rules; the editor reads and changes the settings, whose fields
// are atomics. Applying allocates nothing.

#include <atomic>
#include <memory>

#include "Corvel/Audio/MIDI/IMIDIEvent.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CMIDIController : public virtual IMIDIController
{
public:
  typedef CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting> InputSettings;
  typedef CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> OutputSettings;

  // That many settings of each kind, with their constructor defaults; the counts never change.
  CMIDIController(int inputs, int outputs);
  ~CMIDIController() override;
  CMIDIController(CMIDIController const&) = delete;
  CMIDIController& operator=(CMIDIController const&) = delete;

  Containers::IVector<IMIDICCSetting>& GetInputMIDISettings() override { return mInputSettings; }
  Containers::IConstVector<IMIDICCSetting> const& GetInputMIDISettings() const override { return mInputSettings; }
  Containers::IVector<IMIDICCSetting>& GetOutputMIDISettings() override { return mOutputSettings; }
  Containers::IConstVector<IMIDICCSetting> const& GetOutputMIDISettings() const override { return mOutputSettings; }
  IMIDICCMessage& GetLastCCMessage() override { return mLastCCMessage; }
  Core::IEventProvider& GetEventProvider() override { return mEventProvider; }

  // Whether a control change on channel (1 to 16) with that controller number moves setting's parameter.
  static bool MatchesInput(IMIDICCSetting const& setting, int channel, int controller);
  // The controller value 0..127 of a position 0..1.
  static int ToControllerValue(double position);

  // Applies one incoming event to params (parameter i follows setting i): moves every matching parameter
  // in index order and records a control change in the last CC message. Returns how many moved; other
  // events do nothing.
  int ApplyInputEvent(MIDI::IConstMIDIEvent const& event, Containers::IVector<DataModel::Objects::ICaptureParam>& params);

  // Fills event with the control change mirroring output index at value (described by info) and returns
  // true, when its setting has MIDI enabled and the controller value differs from the last one sent.
  bool MakeOutputEvent(int index, double value, DataModel::Objects::IConstParamInfo const& info,
                       MIDI::IMIDIEvent& event);
  // Forgets the values sent, so the next output sends again; any thread.
  void ResetOutputValues();

private:
  InputSettings mInputSettings;
  OutputSettings mOutputSettings;
  CMIDICCMessage mLastCCMessage;
  Core::CEventProvider mEventProvider;
  // Written by the render thread, reset by whichever thread reads a state; -1: nothing sent yet.
  std::unique_ptr<std::atomic<int>[]> mLastSent;
  int mOutputCount;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
