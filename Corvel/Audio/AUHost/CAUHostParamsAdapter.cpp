/*
 * Each adapter ties one parameter ID of a unit to a value, a description and capture state, and
 * the list adapter creates them from the unit's parameter list. Attach is the point everything
 * hangs on: it replaces the listener, stores unit and ID, then has the description read through
 * them. Writes go to the unit and are then announced through the AudioUnit event mechanism, and
 * the framework's events are raised from the listener callback alone, so changes from either side
 * arrive the same way. A null unit marks the detached state, which the calls that reach the unit
 * test for first.
 */
#include "Corvel/Audio/AUHost/CAUHostParamsAdapter.h"

#include <cmath>
#include <cstring>

#include "Corvel/DataModel/Controls/ParamValueText.h"
#include "Corvel/DataModel/Objects/CLogPositionMapper.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

using DataModel::Objects::EParamType;

namespace {

std::string StringOf(CFStringRef string)
{
  if (!string)
    return std::string();
  // The worst-case size for the encoding plus one byte for the terminator, so a conversion cannot
  // fail for lack of room.
  const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::vector<char> buffer(static_cast<size_t>(size > 1 ? size : 1), 0);
  if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
    return std::string();
  return std::string(buffer.data());
}

// The copy comes from new[] and passes to the caller, who must free it with delete[].
char* NewText(std::string const& text)
{
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Returns string literals, so the result needs no freeing and stays valid.
char const* UnitText(UInt32 unit)
{
  switch (unit) {
  case kAudioUnitParameterUnit_Percent:
  case kAudioUnitParameterUnit_EqualPowerCrossfade:
    return "%";
  case kAudioUnitParameterUnit_Seconds:
    return "s";
  case kAudioUnitParameterUnit_SampleFrames:
    return "Samps";
  case kAudioUnitParameterUnit_Phase:
  case kAudioUnitParameterUnit_Degrees:
    return "Degr.";
  case kAudioUnitParameterUnit_Hertz:
    return "Hz";
  case kAudioUnitParameterUnit_Cents:
  case kAudioUnitParameterUnit_AbsoluteCents:
    return "Cents";
  case kAudioUnitParameterUnit_RelativeSemiTones:
    return "S-T";
  case kAudioUnitParameterUnit_MIDINoteNumber:
  case kAudioUnitParameterUnit_MIDIController:
    return "MIDI";
  case kAudioUnitParameterUnit_Decibels:
    return "dB";
  case kAudioUnitParameterUnit_LinearGain:
  case kAudioUnitParameterUnit_MixerFaderCurve1:
    return "Gain";
  case kAudioUnitParameterUnit_Pan:
    return "L/R";
  case kAudioUnitParameterUnit_Meters:
    return "Mtrs";
  case kAudioUnitParameterUnit_Octaves:
    return "8ve";
  case kAudioUnitParameterUnit_BPM:
    return "BPM";
  case kAudioUnitParameterUnit_Beats:
    return "Beats";
  case kAudioUnitParameterUnit_Milliseconds:
    return "ms";
  case kAudioUnitParameterUnit_Ratio:
    return "Ratio";
  default:
    return "";  // generic, indexed, rate and unknown units
  }
}

} // namespace

// CAUParamInfoAdapter

CAUHostParamAdapter::CAUParamInfoAdapter::CAUParamInfoAdapter(CAUHostParamAdapter const& owner)
  : mOwner(owner), mFirstMapper(DataModel::Objects::kParamTypeReal, 0.0, 0.0)
{
}

// A copy refers to the same owner, so it must not outlive that CAUHostParamAdapter: its text
// conversions still ask the owner for unit and ID. The mapper may be null before the first Update,
// and the changed event is not copied but starts without listeners.
CAUHostParamAdapter::CAUParamInfoAdapter::CAUParamInfoAdapter(CAUParamInfoAdapter const& other)
  : DataModel::IConstObjectInfo(), DataModel::Objects::IConstParamInfo(), DataModel::Objects::IParamValueToText(),
    mOwner(other.mOwner), mName(other.mName), mUnit(other.mUnit), mComment(other.mComment), mMin(other.mMin),
    mMax(other.mMax), mDefault(other.mDefault), mMapper(other.mMapper ? other.mMapper->Clone() : nullptr),
    mFirstMapper(other.mFirstMapper), mType(other.mType), mValueStrings(other.mValueStrings)
{
  // Balances the CFRelease in the destructor, since original and copy each release the array once.
  if (mValueStrings)
    CFRetain(mValueStrings);
}

CAUHostParamAdapter::CAUParamInfoAdapter::~CAUParamInfoAdapter()
{
  if (mValueStrings)
    CFRelease(mValueStrings);
}

// A reference to the mapper made by Update ends with the next Update, which replaces that object;
// callers should ask again rather than keep it.
DataModel::Objects::IParamPositionMapper const& CAUHostParamAdapter::CAUParamInfoAdapter::GetPositionMapper() const
{
  if (mMapper)
    return *mMapper;
  return mFirstMapper;
}

int CAUHostParamAdapter::CAUParamInfoAdapter::GetValueStringsCount() const
{
  return mValueStrings ? static_cast<int>(CFArrayGetCount(mValueStrings)) : 0;
}

// Works in a fixed order: name, unit text and value strings, then type and range, and the position
// mapper last because it is built from type, minimum and maximum. A failed query returns before
// anything is changed, so the earlier description stays.
void CAUHostParamAdapter::CAUParamInfoAdapter::Update()
{
  AudioUnit unit = mOwner.GetUnit();
  if (!unit)
    return;
  const AudioUnitParameterID id = mOwner.GetParameterID();
  AudioUnitParameterInfo info;
  // Cleared first, so fields a unit leaves unwritten read as zero, flags included.
  std::memset(&info, 0, sizeof info);
  UInt32 size = sizeof info;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &size) != noErr)
    return;

  if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) && info.cfNameString)
    mName = StringOf(info.cfNameString);
  else
    mName.assign(info.name, strnlen(info.name, sizeof info.name));

  if (info.unit == kAudioUnitParameterUnit_Indexed) {
    mUnit.clear();
    mType = DataModel::Objects::kParamTypeInteger;
    CFArrayRef strings = nullptr;
    UInt32 stringsSize = sizeof strings;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueStrings, kAudioUnitScope_Global, id, &strings,
                             &stringsSize) == noErr &&
        strings) {
      // The property hands over a reference to the array. The one held from an earlier Update is
      // released before the new one takes its place, and the destructor releases the last.
      if (mValueStrings)
        CFRelease(mValueStrings);
      mValueStrings = strings;
    }
  } else if (info.unit == kAudioUnitParameterUnit_CustomUnit) {
    mUnit = StringOf(info.unitName);
  } else if (info.unit != kAudioUnitParameterUnit_Boolean) {
    mUnit = UnitText(info.unit);
  }
  // The release flag covers the name only: units hand out their own unit names (the deliverables a
  // static one).
  if ((info.flags & kAudioUnitParameterFlag_HasCFNameString) && info.cfNameString &&
      (info.flags & kAudioUnitParameterFlag_CFNameRelease))
    CFRelease(info.cfNameString);

  // Note and controller numbers become integers here while keeping the unit text set above. A type
  // must be settled by this point, as the mapper takes it.
  if (info.unit == kAudioUnitParameterUnit_Indexed || info.unit == kAudioUnitParameterUnit_MIDINoteNumber ||
      info.unit == kAudioUnitParameterUnit_MIDIController)
    mType = DataModel::Objects::kParamTypeInteger;
  else if (info.unit == kAudioUnitParameterUnit_Boolean)
    mType = DataModel::Objects::kParamTypeBoolean;

  mMin = static_cast<double>(info.minValue);
  mMax = static_cast<double>(info.maxValue);
  mDefault = static_cast<double>(info.defaultValue);

  if (info.flags & kAudioUnitParameterFlag_DisplayLogarithmic)
    mMapper.reset(new DataModel::Objects::CLogPositionMapper(mType, mMin, mMax));
  else
    mMapper.reset(new DataModel::Objects::CLinearPositionMapper(mType, mMin, mMax));
}

// Tries three sources in order: the held value strings, the unit's own conversion, the framework's
// format. While detached only the last is used, even if value strings are still held.
void CAUHostParamAdapter::CAUParamInfoAdapter::ToText(char*& text, double value) const
{
  text = nullptr;
  AudioUnit unit = mOwner.GetUnit();
  if (mValueStrings && unit) {
    // Truncated toward zero; NaN and values outside the list have no string.
    const double offset = value - mMin;
    const CFIndex count = CFArrayGetCount(mValueStrings);
    if (offset > -1.0 && offset < static_cast<double>(count)) {
      // With a minimum of 1 and three strings, 2.7 gives offset 1.7 and index 1, the second
      // string; 4 gives offset 3, which is not below the count, and goes on to the unit's
      // conversion. Offsets between -1 and 0 truncate to index 0.
      const auto index = static_cast<CFIndex>(offset);
      auto string = static_cast<CFStringRef>(CFArrayGetValueAtIndex(mValueStrings, index));
      if (string) {
        text = NewText(StringOf(string));
        return;
      }
    }
  }
  if (unit) {
    // The request carries a pointer to this local, so it has to live until the property call
    // returns.
    const AudioUnitParameterValue floatValue = static_cast<AudioUnitParameterValue>(value);
    AudioUnitParameterStringFromValue request{mOwner.GetParameterID(), &floatValue, nullptr};
    UInt32 size = sizeof request;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global,
                             mOwner.GetParameterID(), &request, &size) == noErr &&
        request.outString) {
      text = NewText(StringOf(request.outString));
      // The unit passes ownership of the string it made, so it is released once its text is
      // copied.
      CFRelease(request.outString);
      return;
    }
  }
  text = DataModel::Controls::FormatParamValue(mType, value);
}

// Without a unit or a text it returns false and leaves value alone; the framework's reading is
// tried only when an attached unit does not convert the text.
bool CAUHostParamAdapter::CAUParamInfoAdapter::TextToValue(char const* text, double& value) const
{
  AudioUnit unit = mOwner.GetUnit();
  if (!unit || !text)
    return false;
  CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  AudioUnitParameterValueFromString request{mOwner.GetParameterID(), string, 0.0f};
  UInt32 size = sizeof request;
  // The string is null when the text is not valid UTF-8; the unit is then not asked.
  const bool converted = string && AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterValueFromString,
                                                        kAudioUnitScope_Global, mOwner.GetParameterID(), &request,
                                                        &size) == noErr;
  if (string)
    CFRelease(string);
  if (converted) {
    value = static_cast<double>(request.outValue);
    return true;
  }
  return DataModel::Controls::TextToParamValue(text, value, mType);
}

// CAUHostParamAdapter

CAUHostParamAdapter::CAUHostParamAdapter() : mInfo(*this) {}

CAUHostParamAdapter::~CAUHostParamAdapter()
{
  // The listener holds this object as its user data, so it has to go before the object does.
  DisposeListener();
}

void CAUHostParamAdapter::DisposeListener()
{
  if (mListener) {
    AUListenerDispose(mListener);
    mListener = nullptr;
  }
}

// The old listener is disposed before unit and ID change, so it cannot report on behalf of the new
// parameter. Attaching null stops after storing the values, which leaves the last description
// readable.
void CAUHostParamAdapter::Attach(AudioUnit unit, AudioUnitParameterID id)
{
  DisposeListener();
  mUnit.store(unit);
  mID = id;
  if (!unit)
    return;
  AUEventListenerRef listener = nullptr;
  // If no listener can be made, the adapter still reads and writes the parameter, but its events
  // stay silent.
  if (AUEventListenerCreate(&CAUHostParamAdapter::ListenerCallback, this,
                            GetCFRunLoopFromEventLoop(GetMainEventLoop()), kCFRunLoopDefaultMode,
                            kNotificationInterval, kNotificationInterval, &listener) == noErr) {
    mListener = listener;
    AudioUnitEvent event{};
    event.mArgument.mParameter = AudioUnitParameter{unit, id, kAudioUnitScope_Global, 0};
    // One registration per event type, all for the same parameter; the value change drives the
    // value event and the two gestures drive the capture state.
    for (UInt32 type : {UInt32(kAudioUnitEvent_ParameterValueChange), UInt32(kAudioUnitEvent_BeginParameterChangeGesture),
                        UInt32(kAudioUnitEvent_EndParameterChangeGesture)}) {
      event.mEventType = type;
      AUEventListenerAddEventType(listener, nullptr, &event);
    }
  }
  mInfo.Update();
}

double CAUHostParamAdapter::GetValue() const
{
  AudioUnit unit = mUnit.load();
  if (!unit)
    return 0.0;
  AudioUnitParameterValue value = 0.0f;
  if (AudioUnitGetParameter(unit, mID, kAudioUnitScope_Global, 0, &value) != noErr)
    return 0.0;
  return static_cast<double>(value);
}

// A write does not raise the value-changed event itself; that follows later on the main run loop,
// when the notification reaches ListenerCallback.
void CAUHostParamAdapter::SetValue(double value)
{
  AudioUnit unit = mUnit.load();
  // Compared in the unit's own precision, so a value the unit already holds is not sent again.
  const auto unitValue = static_cast<AudioUnitParameterValue>(value);
  // The unit stores floats: 0.1 reads back as about 0.10000000149, so comparing the unrounded
  // double would find a difference each time and send the same value again.
  if (!unit || static_cast<double>(unitValue) == GetValue())
    return;
  AudioUnitSetParameter(unit, mID, kAudioUnitScope_Global, 0, unitValue, 0);
  NotifyUnit(kAudioUnitEvent_ParameterValueChange);
}

void CAUHostParamAdapter::BeginCapture()
{
  bool expected = false;
  // The exchange lets just one of several callers through, so a gesture is announced once. The
  // flag is set at once, while the begin event waits for the listener. It is also set by gestures
  // begun in the unit's view, and then this call sends nothing.
  if (!mCaptured.compare_exchange_strong(expected, true))
    return;
  NotifyUnit(kAudioUnitEvent_BeginParameterChangeGesture);
}

void CAUHostParamAdapter::EndCapture()
{
  bool expected = true;
  // The counterpart of BeginCapture: an end without a running capture sends nothing, which keeps
  // begin and end notifications paired.
  if (!mCaptured.compare_exchange_strong(expected, false))
    return;
  NotifyUnit(kAudioUnitEvent_EndParameterChangeGesture);
}

void CAUHostParamAdapter::NotifyUnit(UInt32 eventType)
{
  AudioUnit unit = mUnit.load();
  if (!unit)
    return;
  AudioUnitEvent event{};
  event.mEventType = eventType;
  event.mArgument.mParameter = AudioUnitParameter{unit, mID, kAudioUnitScope_Global, 0};
  // No sending listener is named, so none is left out: this adapter's own listener hears the event
  // along with the others registered for the parameter.
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void CAUHostParamAdapter::ListenerCallback(void* userData, void*, AudioUnitEvent const* event, UInt64,
                                           AudioUnitParameterValue)
{
  if (!userData || !event)
    return;
  // The user data is the adapter that Attach registered. The value passed along is not used, so
  // handlers of the value event read the current one through GetValue.
  auto* self = static_cast<CAUHostParamAdapter*>(userData);
  switch (event->mEventType) {
  case kAudioUnitEvent_ParameterValueChange:
    self->mValueChangedEvent.Notify();
    break;
  case kAudioUnitEvent_BeginParameterChangeGesture:
    // The flag is stored before the event is raised, so a handler that asks IsCaptured sees the
    // new state; the end gesture below keeps the same order.
    self->mCaptured.store(true);
    self->mBeginCaptureEvent.Notify();
    break;
  case kAudioUnitEvent_EndParameterChangeGesture:
    self->mCaptured.store(false);
    self->mEndCaptureEvent.Notify();
    break;
  default:
    break;
  }
}

// CAUHostParamsAdapter

UInt32 GetParameterCount(AudioUnit unit)
{
  UInt32 size = 0;
  Boolean writable = false;
  if (!unit ||
      AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable) !=
        noErr)
    return 0;
  // The property's size is in bytes and an ID takes 4, so 40 bytes mean 10 parameters.
  return size / sizeof(AudioUnitParameterID);
}

// Leaves the list empty when the unit is null, has no parameters, exceeds kMaxParams or fails to
// deliver the IDs.
CAUHostParamsAdapter::CAUHostParamsAdapter(AudioUnit unit)
{
  const UInt32 count = GetParameterCount(unit);
  if (count == 0 || count > static_cast<UInt32>(kMaxParams))
    return;
  std::vector<AudioUnitParameterID> ids(count);
  UInt32 readSize = static_cast<UInt32>(ids.size() * sizeof(AudioUnitParameterID));
  if (ids.empty() ||
      AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &readSize) !=
        noErr)
    return;
  // Follows the bytes actually delivered: if 8 IDs were announced but 24 bytes came back, 6
  // adapters are made and no unread zero entry is taken for an ID.
  ids.resize(readSize / sizeof(AudioUnitParameterID));
  mParams.reserve(ids.size());
  for (AudioUnitParameterID id : ids) {
    // Each adapter is allocated on its own because its listener and its description keep its
    // address, which must not move when the vector grows.
    mParams.emplace_back(new CAUHostParamAdapter());
    mParams.back()->Attach(unit, id);
  }
}

CAUHostParamsAdapter::~CAUHostParamsAdapter() {}

// The adapters stay in the list, so count and references remain valid. Afterwards values read as 0
// and writes do nothing, while names and ranges keep their last state. It has to run while the
// unit is still open, since the listeners and stored handles refer to it.
void CAUHostParamsAdapter::Detach()
{
  for (auto& param : mParams)
    param->Attach(nullptr, 0);
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
