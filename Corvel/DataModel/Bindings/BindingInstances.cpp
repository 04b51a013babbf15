/*
 * Builds parameter wrappers around MIDI settings, MIDI messages and observable values. A factory
 * gives the new wrapper its source, pointers to the source's accessors and, as a rule, the
 * source's change event, then fills the wrapper's info with a name, range and default. The info is
 * either built here or copied from a parameter the caller describes. Sources are used without a
 * null check, and the caller receives the wrapper as a plain pointer from new.
 */
#include "Corvel/DataModel/Bindings/BindingInstances.h"

#include <string>

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

using Audio::Plugin::IConstMIDICCMessage;
using Audio::Plugin::IMIDICCSetting;
using Objects::CParamInfo;
using Objects::IConstParamInfo;

namespace {

// A null name gives the suffix alone, since a std::string must not be built from a null pointer.
std::string Named(char const* parameterName, char const* suffix)
{
  return std::string(parameterName != nullptr ? parameterName : "") + suffix;
}

CParamInfo IntegerInfo(std::string const& name, double minimum, double maximum, double defaultValue)
{
  return CParamInfo(Objects::kParamTypeInteger, name.c_str(), "", "",
                    new Objects::CParamValueToText("%.0f", false, "{value}"), nullptr, minimum, maximum,
                    defaultValue);
}

// One flag picks both getter and setter, so a wrapper reads and writes the same bound. With
// observeSetting false it is given a null event.
CMIDIRangeWrapper* NewRangeWrapper(IMIDICCSetting* setting, bool upper, bool observeSetting)
{
  return new CMIDIRangeWrapper(setting, upper ? &IMIDICCSetting::GetMax : &IMIDICCSetting::GetMin,
                               upper ? &IMIDICCSetting::SetMax : &IMIDICCSetting::SetMin, nullptr, nullptr,
                               observeSetting ? &setting->GetChangedEvent() : nullptr);
}

} // namespace

// The channel runs from 0 to 16 and defaults to 0; a parameter named "Cutoff" gives the name
// "Cutoff Channel".
CMIDIIntWrapper* CreateMIDIChannelWrapper(IMIDICCSetting* setting, char const* parameterName)
{
  CMIDIIntWrapper* const wrapper = new CMIDIIntWrapper(setting, &IMIDICCSetting::GetChannel,
                                                       &IMIDICCSetting::SetChannel, nullptr, nullptr,
                                                       &setting->GetChangedEvent());
  wrapper->GetInfoObject().CopyFrom(IntegerInfo(Named(parameterName, " Channel"), 0.0, 16.0, 0.0));
  return wrapper;
}

CMIDIIntWrapper* CreateMIDINumberWrapper(IMIDICCSetting* setting, char const* parameterName)
{
  CMIDIIntWrapper* const wrapper = new CMIDIIntWrapper(setting, &IMIDICCSetting::GetNumber,
                                                       &IMIDICCSetting::SetNumber, nullptr, nullptr,
                                                       &setting->GetChangedEvent());
  // 0 to 127 is the full range of a 7-bit MIDI controller number.
  wrapper->GetInfoObject().CopyFrom(IntegerInfo(Named(parameterName, " CC"), 0.0, 127.0, 65.0));
  return wrapper;
}

CMIDIEnabledWrapper* CreateMIDIEnabledWrapper(IMIDICCSetting* setting, char const* parameterName)
{
  CMIDIEnabledWrapper* const wrapper = new CMIDIEnabledWrapper(setting, &IMIDICCSetting::IsMidiEnabled,
                                                               &IMIDICCSetting::SetMidiEnabled, nullptr, nullptr,
                                                               &setting->GetChangedEvent());
  // The temporary string from Named lives until the end of this full statement, so its c_str
  // pointer stays valid while the info is built and copied.
  wrapper->GetInfoObject().CopyFrom(CParamInfo(Objects::kParamTypeBoolean, Named(parameterName, " Enabled").c_str(),
                                               "", "", new Objects::CEnumToText("Off;On", 0), nullptr, 0.0, 1.0,
                                               0.0));
  return wrapper;
}

// The bound takes over the parameter's own info, including its range and default; only the name
// changes, "Cutoff" becoming "Cutoff max" or "Cutoff min".
CMIDIRangeWrapper* CreateMIDIRangeWrapper(IMIDICCSetting* setting, IConstParamInfo const& parameterInfo, bool upper)
{
  CMIDIRangeWrapper* const wrapper = NewRangeWrapper(setting, upper, true);
  CParamInfo& info = wrapper->GetInfoObject();
  info.CopyFrom(parameterInfo);
  // The name is set after CopyFrom, which would otherwise replace it with the parameter's name.
  info.SetName(Named(parameterInfo.GetName(), upper ? " max" : " min").c_str());
  return wrapper;
}

// Unlike CreateMIDIRangeWrapper, this keeps the parameter's name, changes the default and lets the
// caller choose whether the wrapper gets the setting's change event.
CMIDIRangeWrapper* CreateMIDIDialogRangeWrapper(IMIDICCSetting* setting, IConstParamInfo const& parameterInfo,
                                                bool upper, bool observeSetting)
{
  CMIDIRangeWrapper* const wrapper = NewRangeWrapper(setting, upper, observeSetting);
  CParamInfo& info = wrapper->GetInfoObject();
  info.CopyFrom(parameterInfo);
  // The default becomes the matching end of the parameter's range: for 20 to 80, the upper wrapper
  // defaults to 80 and the lower one to 20.
  info.SetDefault(upper ? parameterInfo.GetMax() : parameterInfo.GetMin());
  return wrapper;
}

// Only a getter is passed, because the message is reached through its read-only interface.
CMIDIMessageWrapper* CreateMIDIMessageChannelWrapper(IConstMIDICCMessage* message, bool allowChannel0)
{
  CMIDIMessageWrapper* const wrapper =
      new CMIDIMessageWrapper(message, &IConstMIDICCMessage::GetChannel, &message->GetChangedEvent());
  // The value serves as both minimum and default, so the default stays in range: 0 to 16 starting
  // at 0, or 1 to 16 starting at 1.
  const double lowest = allowChannel0 ? 0.0 : 1.0;
  wrapper->GetInfoObject().CopyFrom(
      CParamInfo(Objects::kParamTypeInteger, "Channel", "", "", nullptr, nullptr, lowest, 16.0, lowest));
  return wrapper;
}

CMIDIMessageWrapper* CreateMIDIMessageNumberWrapper(IConstMIDICCMessage* message)
{
  CMIDIMessageWrapper* const wrapper =
      new CMIDIMessageWrapper(message, &IConstMIDICCMessage::GetControllerNumber, &message->GetChangedEvent());
  // The range matches CreateMIDINumberWrapper, but the default here is 0 instead of 65.
  wrapper->GetInfoObject().CopyFrom(
      CParamInfo(Objects::kParamTypeInteger, "CC", "", "", nullptr, nullptr, 0.0, 127.0, 0.0));
  return wrapper;
}

// The value is read through the virtual GetValue, so any implementation of the interface will do;
// the pointer's type selects between this overload and the double one.
CIntValueParam* CreateValueParam(Core::TIConstValue<int>* value, IConstParamInfo const& info)
{
  CIntValueParam* const wrapper =
      new CIntValueParam(value, &Core::TIConstValue<int>::GetValue, &value->GetValueChangedEvent());
  wrapper->GetInfoObject().CopyFrom(info);
  return wrapper;
}

CDoubleValueParam* CreateValueParam(Core::TIConstValue<double>* value, IConstParamInfo const& info)
{
  CDoubleValueParam* const wrapper =
      new CDoubleValueParam(value, &Core::TIConstValue<double>::GetValue, &value->GetValueChangedEvent());
  // Name, range and default come from the caller's info; nothing here checks that the current
  // value lies within that range.
  wrapper->GetInfoObject().CopyFrom(info);
  return wrapper;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
