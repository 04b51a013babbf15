#pragma once
// The capture-value wrappers that publish MIDI CC assignments, the last MIDI CC message, the pause switches
// of timer proxies and plain values as parameter model objects, with the functions that build each one
// with its info (for the editor's export and the MIDI setup dialogs). Every function returns a new wrapper
// owned by the caller.
//
// The MIDI wrappers forward the assignment's (or message's) one change event, so a change of any field
// notifies every wrapper bound to it, on the thread that made the change. A pause switch written with a
// non-zero value pauses its proxy, with 0 resumes it, and notifies in both cases; it reads 1.0 while
// paused. After Disconnect every wrapper reads its info's default.

#include <algorithm>
#include <cmath>

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool,
                             System::CMTEventProvider>
    CMIDIEnabledWrapper;
// A wrapper whose writes are clamped to its info's range (a NaN write is ignored), as a parameter clamps
// to its range: whatever writes a MIDI setting (script, link, preset), it holds only what its state may hold.
template <class TWrapper>
class TRangeClampedWrapper : public TWrapper
{
public:
  using TWrapper::TWrapper;
  void SetValue(double value) override
  {
    if (std::isnan(value))
      return;
    Objects::IConstParamInfo const& info = this->GetInfo();
    TWrapper::SetValue(std::max(std::min(value, info.GetMax()), info.GetMin()));
  }
};

typedef TRangeClampedWrapper<TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                                  Objects::CParamInfo, int, int, System::CMTEventProvider>>
    CMIDIIntWrapper;
typedef TRangeClampedWrapper<TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                                  Objects::CParamInfo, double, double, Core::CEventProvider>>
    CMIDIRangeWrapper;
typedef TConstCaptureValueWrapper<Audio::Plugin::IConstMIDICCMessage, Objects::IConstParamInfo, Objects::CParamInfo,
                                  int, Core::CEventProvider>
    CMIDIMessageWrapper;

// The pause switch of a timer proxy P (the four object kinds and the two parameter proxies).
template <class P>
using TPauseSwitch = TCaptureValueWrapper<P, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool,
                                          Core::CEventProvider>;

typedef TConstCaptureValueWrapper<Core::TIConstValue<int>, Objects::IConstParamInfo, Objects::CParamInfo, int,
                                  Core::CEventProvider>
    CIntValueParam;
typedef TConstCaptureValueWrapper<Core::TIConstValue<double>, Objects::IConstParamInfo, Objects::CParamInfo, double,
                                  Core::CEventProvider>
    CDoubleValueParam;

// The assignment's channel: "<name> Channel", integer 0..16, default 0, "%.0f".
CMIDIIntWrapper* CreateMIDIChannelWrapper(Audio::Plugin::IMIDICCSetting* setting, char const* parameterName);
// The controller number: "<name> CC", integer 0..127, default 65, "%.0f".
CMIDIIntWrapper* CreateMIDINumberWrapper(Audio::Plugin::IMIDICCSetting* setting, char const* parameterName);
// The MIDI-enabled flag: "<name> Enabled", boolean 0..1, "Off;On".
CMIDIEnabledWrapper* CreateMIDIEnabledWrapper(Audio::Plugin::IMIDICCSetting* setting, char const* parameterName);
// The lower (upper false) or upper end of the mapped range, over the assignment's change event: a copy of
// the parameter's info named "<name> min" or "<name> max".
CMIDIRangeWrapper* CreateMIDIRangeWrapper(Audio::Plugin::IMIDICCSetting* setting,
                                          Objects::IConstParamInfo const& parameterInfo, bool upper);
// The same for the setup dialogs: a copy of the parameter's info with the default set to its minimum
// (lower end) or maximum (upper end). observeSetting: forward the assignment's change event (the control
// setup dialog); without it the wrapper notifies each write itself (the MIDI CC settings pane).
CMIDIRangeWrapper* CreateMIDIDialogRangeWrapper(Audio::Plugin::IMIDICCSetting* setting,
                                                Objects::IConstParamInfo const& parameterInfo, bool upper,
                                                bool observeSetting);
// The last message's channel: "Channel", integer 1..16 default 1 (0..16 default 0 with allowChannel0).
CMIDIMessageWrapper* CreateMIDIMessageChannelWrapper(Audio::Plugin::IConstMIDICCMessage* message,
                                                     bool allowChannel0 = false);
// The last message's controller number: "CC", integer 0..127, default 0.
CMIDIMessageWrapper* CreateMIDIMessageNumberWrapper(Audio::Plugin::IConstMIDICCMessage* message);

// A pause switch of proxy, named name: boolean 0..1, default 0.
template <class P>
TPauseSwitch<P>* CreatePauseSwitch(P* proxy, char const* name)
{
  TPauseSwitch<P>* const wrapper = new TPauseSwitch<P>(proxy, &P::IsPaused, &P::SetPaused, nullptr, nullptr, nullptr);
  wrapper->GetInfoObject().CopyFrom(Objects::CParamInfo(Objects::kParamTypeBoolean, name, "", "", nullptr, nullptr,
                                                        0.0, 1.0, 0.0));
  return wrapper;
}

// Read-only parameters over plain values with the given info; value's own value-changed event is
// forwarded.
CIntValueParam* CreateValueParam(Core::TIConstValue<int>* value, Objects::IConstParamInfo const& info);
CDoubleValueParam* CreateValueParam(Core::TIConstValue<double>* value, Objects::IConstParamInfo const& info);

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
