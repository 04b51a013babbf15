/*
 * Publishes the plug-in's values, parameters, curves, strings, surfaces, custom properties and
 * MIDI settings in a skin model under "dsp." and "midi." names. RegisterPluginObjects makes one
 * builder from the model, the name filter and the polling flag and takes it through four steps.
 * They read the connections, wrap what they find in proxies on the model's timer and add these to
 * the model; listeners are attached to a proxy once it is added. Wrappers made on the way are
 * given to the model to own, while the plug-in's own objects are only passed by address.
 */
#include "Corvel/Audio/Plugin/GUI/PluginObjects.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/CoreUtilities/CCallbackHelper.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/BindingInstances.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

namespace Objects = DataModel::Objects;
namespace Bindings = DataModel::Bindings;
using AppEngine::ISkinModel;
using AppEngine::ISkinModelExposure;

// One registration pass over one model.
class CPluginObjectsBuilder
{
public:
  // The builder holds only references and pointers, so model and filter must outlive it. The timer
  // is fetched once and may be null: RegisterMIDI tests for that, the other steps pass it on as it
  // is.
  CPluginObjectsBuilder(ISkinModel& model, ISkinModelExposure const* filter, bool polling)
      : mModel(model), mFilter(filter), mTimer(model.GetTimerProvider()), mPolling(polling)
  {
  }

  // A null filter lets every name through. Names are tested in full, suffix included, so
  // "dsp.input3" and "dsp.input3.paused" are two separate questions.
  bool Accepts(std::string const& name) const { return mFilter == nullptr || mFilter->HasName(name.c_str()); }

  template <class T>
  void Own(T* object)
  {
    // The adapter gives an object of any type the form the model can own. The caller may go on
    // using the pointer, but must not delete it or hand it over a second time.
    mModel.AddOwnedObject(new CoreUtilities::TDestroyAdapter<T>(object));
  }

  // Keeps listener attached to event for as long as the model lives.
  void Listen(Core::IEventProvider& event, Core::ICommand* listener)
  {
    // Null is accepted so that callers can pass optional listeners unchecked, as LoadSkinModel
    // does with its two MIDI listeners. A listener that is attached has to outlive the model,
    // because the helper is released only with it.
    if (listener != nullptr)
      Own(new CoreUtilities::CCallbackHelper(event, listener));
  }

  // Adds a companion object, for example "dsp.input0.paused" for the proxy "dsp.input0". Callers
  // get here only after the base name was accepted, so a filter that has the switch name alone
  // yields neither object.
  template <class P>
  void AddPauseSwitch(std::string const& name, P* proxy)
  {
    std::string const switchName = name + ".paused";
    if (Accepts(switchName))
      mModel.AddParamWrapper(switchName.c_str(), Bindings::CreatePauseSwitch(proxy, switchName.c_str()), mFilter, 1);
  }

  // A read-only value behind a polled parameter proxy, without pause switch.
  template <class V>
  void AddValue(char const* name, Core::TIConstValue<V>* value, Objects::IConstParamInfo const& info)
  {
    // Both tests come before the first allocation, so a missing value or an unwanted name leaves
    // nothing to release.
    if (value == nullptr || !Accepts(name))
      return;
    auto* const wrapper = Bindings::CreateValueParam(value, info);
    // Own takes the wrapper only; the proxy goes to the model through AddConstParamTimerProxy
    // below. Polling is set before that, so the proxy enters the model already in its mode.
    Own(wrapper);
    auto* const proxy = new Objects::CConstCaptureParamTimerProxy(wrapper, mTimer);
    proxy->SetPolling(mPolling);
    mModel.AddConstParamTimerProxy(name, proxy, mFilter, 1);
  }

  // A MIDI CC setting object: wrapper, polled parameter proxy, listeners.
  template <class W>
  void AddSettingObject(std::string const& name, W* wrapper, Core::ICommand* const* listeners, int listenerCount)
  {
    // There is no name test here because the wrapper already exists. The caller must ask Accepts
    // before creating it, otherwise a wrapper for a rejected name would have no owner.
    Own(wrapper);
    auto* const proxy = new Objects::CCaptureParamTimerProxy(wrapper, mTimer);
    proxy->SetPolling(mPolling);
    proxy->SetReadsBackWrites(true);  // a setting bounds its fields
    mModel.AddParamTimerProxy(name.c_str(), proxy, mFilter, 1);
    for (int i = 0; i < listenerCount; ++i)
      Listen(proxy->GetValueChangedEvent(), listeners[i]);
  }

  // Public because the free functions below build proxies on mTimer and add them to mModel
  // themselves.
  ISkinModel& mModel;
  ISkinModelExposure const* const mFilter;
  System::ITimerProvider* const mTimer;
  bool const mPolling;
};

// The pattern must hold exactly one %d. Text beyond 95 characters would be cut, but the longest
// pattern in use, "dsp.output_property%d", gives at most 19 characters plus 10 digits.
std::string IndexedName(char const* pattern, int index)
{
  char buffer[96];
  std::snprintf(buffer, sizeof(buffer), pattern, index);
  return buffer;
}

// Describes a read-only value whose range runs from 0 to maximum, with 0 as default. The
// constructor only gets placeholders; the setters then put in the real type, texts and limits. For
// a plug-in with two inputs, "Connected Audio Inputs" becomes an integer from 0 to 2.
Objects::CParamInfo ValueInfo(Objects::EParamType type, char const* name, char const* unit, double maximum)
{
  Objects::CParamInfo info(Objects::kParamTypeReal, "", "", "", nullptr, nullptr, 0.0, 0.0, 0.0);
  info.SetType(type);
  info.SetName(name);
  info.SetUnit(unit);
  info.SetMin(0.0);
  info.SetMax(maximum);
  info.SetDefault(0.0);
  return info;
}

// The largest bus count of the current configuration and of every supported one.
int LargestBusCount(DSP::IProcessInfo const& process, bool outputs)
{
  // IProcessInfo also serves as an IIOConfiguration, so one lambda counts the current layout and
  // the supported ones alike.
  auto count = [outputs](DSP::IIOConfiguration const& configuration) {
    return outputs ? configuration.GetOutputBusInfos().GetCount() : configuration.GetInputBusInfos().GetCount();
  };
  // Starting from the current layout gives a valid answer even when the list is empty. With 1 bus
  // now and supported layouts of 1, 2 and 4 busses, the result is 4.
  int largest = count(process);
  Containers::IConstVector<DSP::IIOConfiguration> const& configurations = process.GetIOConfigurations();
  for (int i = 0; i < configurations.GetCount(); ++i)
    largest = std::max(largest, count(configurations.GetItem(i)));
  return largest;
}

// The limits are worked out once, at registration. A value may change later, but its description
// keeps the maximum found here.
void RegisterValues(IPluginGUIConnections const& connections, CPluginObjectsBuilder& builder)
{
  // Sample rate and block size have no upper limit known here, so the largest double keeps their
  // range open.
  double const largestDouble = std::numeric_limits<double>::max();
  builder.AddValue("dsp.sample_rate", connections.GetSampleRate(),
                   ValueInfo(Objects::kParamTypeReal, "Sample Rate", "Hz", largestDouble));
  builder.AddValue("dsp.max_block_size", connections.GetMaxBlockSize(),
                   ValueInfo(Objects::kParamTypeReal, "Max Block Size", "samples", largestDouble));

  DSP::IProcessInfo const* const process = connections.GetProcessInfo();
  // Without process info no limit can be found, and INT_MAX, the largest int, leaves the count
  // unrestricted. Bus limits span the supported layouts, so a count stays in range after a switch
  // to another of them.
  double const unknown = static_cast<double>(INT_MAX);
  double const inputs = process != nullptr ? process->GetInputInfos().GetCount() : unknown;
  double const outputs = process != nullptr ? process->GetOutputInfos().GetCount() : unknown;
  double const inputBusses = process != nullptr ? LargestBusCount(*process, false) : unknown;
  double const outputBusses = process != nullptr ? LargestBusCount(*process, true) : unknown;
  builder.AddValue("dsp.connected_inputs_count", connections.GetConnectedInputsCount(),
                   ValueInfo(Objects::kParamTypeInteger, "Connected Audio Inputs", "", inputs));
  builder.AddValue("dsp.connected_outputs_count", connections.GetConnectedOutputsCount(),
                   ValueInfo(Objects::kParamTypeInteger, "Connected Audio Outputs", "", outputs));
  builder.AddValue("dsp.input_busses_count", connections.GetInputBussesCount(),
                   ValueInfo(Objects::kParamTypeInteger, "Audio Input Busses", "", inputBusses));
  builder.AddValue("dsp.output_busses_count", connections.GetOutputBussesCount(),
                   ValueInfo(Objects::kParamTypeInteger, "Audio Output Busses", "", outputBusses));
}

void RegisterParams(IPluginGUIConnections const& connections, CPluginObjectsBuilder& builder,
                    Core::ICommand* changeListener, Core::ICommand* secondChangeListener)
{
  if (CInputParams* const inputs = connections.GetInputParams())
  {
    for (int i = 0; i < inputs->GetCount(); ++i)
    {
      // The number is the position in the vector, not a running count of accepted names. If the
      // filter has only "dsp.input2", that object keeps the number 2 and no 0 or 1 is added.
      std::string const name = IndexedName("dsp.input%d", i);
      if (!builder.Accepts(name))
        continue;
      Objects::ICaptureParam& item = inputs->GetItem(i);
      auto* const proxy = new Objects::CCaptureParamTimerProxy(&item, builder.mTimer);
      proxy->SetPolling(builder.mPolling);
      builder.mModel.AddParamTimerProxy(name.c_str(), proxy, builder.mFilter, 1);
      builder.Listen(proxy->GetValueChangedEvent(), changeListener);
      // The type is looked at once, at registration. A two-state parameter reports to
      // changeListener alone. The exception holds for these parameters only: objects from
      // AddInputObjects and MIDI settings, even the ".enabled" ones, report to both listeners.
      if (item.GetInfo().GetType() != Objects::kParamTypeTwoState)
        builder.Listen(proxy->GetValueChangedEvent(), secondChangeListener);
      builder.AddPauseSwitch(name, proxy);
    }
  }
  // Shared by public and private outputs. item maps an index to the parameter, which hides that
  // the two vectors have different types. No listeners are attached, since a skin only reads
  // these.
  auto addOutputs = [&builder](char const* pattern, int count, auto item) {
    for (int i = 0; i < count; ++i)
    {
      std::string const name = IndexedName(pattern, i);
      if (!builder.Accepts(name))
        continue;
      auto* const proxy = new Objects::CConstCaptureParamTimerProxy(item(i), builder.mTimer);
      proxy->SetPolling(builder.mPolling);
      builder.mModel.AddConstParamTimerProxy(name.c_str(), proxy, builder.mFilter, 1);
      builder.AddPauseSwitch(name, proxy);
    }
  };
  // The vector is reached through a const pointer while the proxy is given a non-const
  // IConstCaptureParam, hence the cast. The interface used stays the read-only one.
  if (COutputParams const* const outputs = connections.GetOutputParams())
    addOutputs("dsp.output%d", outputs->GetCount(), [outputs](int i) {
      return const_cast<Objects::IConstCaptureParam*>(&outputs->GetItem(i));
    });
  // Private outputs are stored in a CInputParams, whose items can be written. The lambda's return
  // type narrows each to IConstCaptureParam, so the skin sees them as read-only, like the public
  // outputs.
  if (CInputParams* const privates = connections.GetPrivateOutputParams())
    addOutputs("dsp.private_output%d", privates->GetCount(),
               [privates](int i) -> Objects::IConstCaptureParam* { return &privates->GetItem(i); });
}

// The read-write proxies of one factory vector (curves, strings, surfaces, custom properties).
template <class Proxy, class Factories, class Register>
void AddInputObjects(CPluginObjectsBuilder& builder, char const* pattern, Factories* factories, Register add,
                     Core::ICommand* changeListener, Core::ICommand* secondChangeListener)
{
  // A plug-in without objects of this kind is a normal case and simply adds no names.
  if (factories == nullptr)
    return;
  for (int i = 0; i < factories->GetCount(); ++i)
  {
    std::string const name = IndexedName(pattern, i);
    if (!builder.Accepts(name))
      continue;
    // Unlike a parameter proxy, this one is given a factory instead of the object itself. add is
    // the ISkinModel member that fits the proxy type, such as AddCurveTimerProxy, and is called on
    // the model through the member pointer.
    Proxy* const proxy = new Proxy(&factories->GetFactory(i), builder.mTimer);
    (builder.mModel.*add)(name.c_str(), proxy, builder.mFilter, 1);
    builder.Listen(proxy->GetValueChangedEvent(), changeListener);
    builder.Listen(proxy->GetValueChangedEvent(), secondChangeListener);
    builder.AddPauseSwitch(name, proxy);
  }
}

// The read-only counterpart of AddInputObjects: same numbering, filter and pause switches, but no
// listeners.
template <class Proxy, class Factories, class Register>
void AddOutputObjects(CPluginObjectsBuilder& builder, char const* pattern, Factories* factories, Register add)
{
  if (factories == nullptr)
    return;
  for (int i = 0; i < factories->GetCount(); ++i)
  {
    std::string const name = IndexedName(pattern, i);
    if (!builder.Accepts(name))
      continue;
    // The cast yields the factory type the proxy declares. Between unrelated classes it does not
    // compile, so a vector of the wrong kind is caught at build time.
    Proxy* const proxy = new Proxy(static_cast<typename Proxy::FactoryType*>(&factories->GetFactory(i)), builder.mTimer);
    (builder.mModel.*add)(name.c_str(), proxy, builder.mFilter, 1);
    builder.AddPauseSwitch(name, proxy);
  }
}

// In each call the proxy type, name pattern, vector and Add member must belong to the same kind of
// object. Only the proxy type is spelled out; the compiler deduces the other template arguments.
void RegisterObjects(IPluginGUIConnections const& connections, CPluginObjectsBuilder& builder,
                     Core::ICommand* changeListener, Core::ICommand* secondChangeListener)
{
  AddInputObjects<Objects::CCaptureCurveTimerProxy>(builder, "dsp.input_curve%d", connections.GetInputCurves(),
                                                    &ISkinModel::AddCurveTimerProxy, changeListener,
                                                    secondChangeListener);
  AddOutputObjects<Objects::CConstCaptureCurveTimerProxy>(builder, "dsp.output_curve%d",
                                                          connections.GetOutputCurves(),
                                                          &ISkinModel::AddConstCurveTimerProxy);
  AddInputObjects<Objects::CCaptureStringTimerProxy>(builder, "dsp.input_string%d", connections.GetInputStrings(),
                                                     &ISkinModel::AddStringTimerProxy, changeListener,
                                                     secondChangeListener);
  AddOutputObjects<Objects::CConstCaptureStringTimerProxy>(builder, "dsp.output_string%d",
                                                           connections.GetOutputStrings(),
                                                           &ISkinModel::AddConstStringTimerProxy);
  AddInputObjects<Objects::CCaptureSurfaceTimerProxy>(builder, "dsp.input_surface%d", connections.GetInputSurfaces(),
                                                      &ISkinModel::AddSurfaceTimerProxy, changeListener,
                                                      secondChangeListener);
  AddOutputObjects<Objects::CConstCaptureSurfaceTimerProxy>(builder, "dsp.output_surface%d",
                                                            connections.GetOutputSurfaces(),
                                                            &ISkinModel::AddConstSurfaceTimerProxy);
  AddInputObjects<Objects::CCaptureCustomPropertyTimerProxy>(
      builder, "dsp.input_property%d", connections.GetInputCustomProperties(), &ISkinModel::AddPropertyTimerProxy,
      changeListener, secondChangeListener);
  AddOutputObjects<Objects::CConstCaptureCustomPropertyTimerProxy>(builder, "dsp.output_property%d",
                                                                   connections.GetOutputCustomProperties(),
                                                                   &ISkinModel::AddConstPropertyTimerProxy);
}

// The five objects of every setting of settings; infoOf(i) is the description of the i-th parameter.
template <class InfoOf>
void AddSettings(CPluginObjectsBuilder& builder, char const* prefix, Containers::IVector<IMIDICCSetting>& settings,
                 InfoOf infoOf, Core::ICommand* const (&listeners)[3])
{
  for (int i = 0; i < settings.GetCount(); ++i)
  {
    // Setting i belongs to parameter i; the index is the only link between the two lists. With 10
    // settings and 8 parameters, infoOf returns null for settings 8 and 9, which then get an empty
    // parameter name.
    IMIDICCSetting* const setting = &settings.GetItem(i);
    Objects::IConstParamInfo const* const info = infoOf(i);
    char const* const paramName = info != nullptr ? info->GetName() : "";
    std::string const base = IndexedName(prefix, i);
    // Each field is tested separately and before its wrapper is made. A filter with just
    // "midi.input0.cc" therefore creates one wrapper and one proxy for that setting, not five.
    if (builder.Accepts(base + ".channel"))
      builder.AddSettingObject(base + ".channel", Bindings::CreateMIDIChannelWrapper(setting, paramName), listeners, 3);
    if (builder.Accepts(base + ".cc"))
      builder.AddSettingObject(base + ".cc", Bindings::CreateMIDINumberWrapper(setting, paramName), listeners, 3);
    // The range wrappers take a reference, which cannot be null, so a default description steps in
    // where a setting has no parameter. It lives until the end of this loop pass, after both calls
    // that use it.
    Objects::CParamInfo const fallback;
    Objects::IConstParamInfo const& rangeInfo = info != nullptr ? *info : fallback;
    if (builder.Accepts(base + ".min"))
      builder.AddSettingObject(base + ".min", Bindings::CreateMIDIRangeWrapper(setting, rangeInfo, false), listeners,
                               3);
    if (builder.Accepts(base + ".max"))
      builder.AddSettingObject(base + ".max", Bindings::CreateMIDIRangeWrapper(setting, rangeInfo, true), listeners,
                               3);
    if (builder.Accepts(base + ".enabled"))
      builder.AddSettingObject(base + ".enabled", Bindings::CreateMIDIEnabledWrapper(setting, paramName), listeners,
                               3);
  }
}

void RegisterMIDI(IPluginGUIConnections const& connections, CPluginObjectsBuilder& builder,
                  Core::ICommand* changeListener, Core::ICommand* secondChangeListener,
                  Core::ICommand* midiInputListener, Core::ICommand* midiOutputListener)
{
  IMIDIController* const controller = connections.GetMIDIController();
  // The message proxy needs the model's timer; a model without one gets no "midi." objects.
  if (controller == nullptr || builder.mTimer == nullptr)
    return;
  ISkinModel& model = builder.mModel;

  // One message proxy feeds three objects: the refresh time member below and the channel and cc
  // wrappers. The model owns it, so those three must not delete it.
  auto* const message = new CConstMIDICCMessageTimerProxy(controller->GetLastCCMessage(), *builder.mTimer);
  builder.Own(message);
  // Makes the message's IRefreshTime reachable through a dynamic object, under that interface's
  // ID. kOwned covers the small member object only, not the message it points to.
  Runtime::CDynamicObject* const lastMessage = new Runtime::CDynamicObject(1);
  lastMessage->AddMember(
      new Core::TOwnership<Runtime::IDynamicObject>(new AppEngine::TInterfaceMember<Core::IRefreshTime>(message),
                                                    Core::TOwnership<Runtime::IDynamicObject>::kOwned),
      Runtime::TInterfaceIdentity<Core::IRefreshTime>::GetInterfaceID());
  // Added without asking the filter; only its channel and cc values below are tested by name.
  model.GetObjects().AddObject("midi.last_message", lastMessage, 1);
  if (builder.Accepts("midi.last_message.channel"))
    model.AddConstParamWrapper("midi.last_message.channel", Bindings::CreateMIDIMessageChannelWrapper(message),
                               builder.mFilter, 1);
  if (builder.Accepts("midi.last_message.cc"))
    model.AddConstParamWrapper("midi.last_message.cc", Bindings::CreateMIDIMessageNumberWrapper(message),
                               builder.mFilter, 1);

  CInputParams* const inputs = connections.GetInputParams();
  // The third slot is what separates the directions: input settings report to midiInputListener,
  // output settings to midiOutputListener, and both to the two general listeners. Null slots are
  // skipped by Listen.
  Core::ICommand* const inputListeners[3] = {changeListener, secondChangeListener, midiInputListener};
  // The lambda checks the index because the settings are counted by the controller and the
  // parameters by the connections. Past the end, or without parameters, it returns null and
  // AddSettings uses its defaults.
  AddSettings(builder, "midi.input%d", controller->GetInputMIDISettings(),
              [inputs](int i) -> Objects::IConstParamInfo const* {
                return inputs != nullptr && i < inputs->GetCount() ? &inputs->GetItem(i).GetInfo() : nullptr;
              },
              inputListeners);
  COutputParams const* const outputs = connections.GetOutputParams();
  Core::ICommand* const outputListeners[3] = {changeListener, secondChangeListener, midiOutputListener};
  AddSettings(builder, "midi.output%d", controller->GetOutputMIDISettings(),
              [outputs](int i) -> Objects::IConstParamInfo const* {
                return outputs != nullptr && i < outputs->GetCount() ? &outputs->GetItem(i).GetInfo() : nullptr;
              },
              outputListeners);
}

} // namespace

// The builder lives only for this call; what lasts is what was put into the model. Names already
// present are not looked for, so a second call on the same model would submit them and attach the
// listeners again. A null MIDI controller or timer ends only the last step, after the "dsp."
// objects are in place.
void RegisterPluginObjects(IPluginGUIConnections const& connections, AppEngine::ISkinModel& model,
                           AppEngine::ISkinModelExposure const* filter, Core::ICommand* changeListener,
                           Core::ICommand* secondChangeListener, Core::ICommand* midiInputListener,
                           Core::ICommand* midiOutputListener, bool polling)
{
  CPluginObjectsBuilder builder(model, filter, polling);
  RegisterValues(connections, builder);
  RegisterParams(connections, builder, changeListener, secondChangeListener);
  RegisterObjects(connections, builder, changeListener, secondChangeListener);
  RegisterMIDI(connections, builder, changeListener, secondChangeListener, midiInputListener, midiOutputListener);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
