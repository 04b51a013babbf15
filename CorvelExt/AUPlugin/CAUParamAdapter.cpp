/*
 * Joins plug-in parameter values, in their own range, to the host's normalised ones. Plug-in
 * changes run through SetValueToHost, which limits and stores the value, writes the host parameter
 * and then notifies the value listeners; SetValue adds the host event on top. Host writes run
 * through SetNormalizedValue, which stores and notifies but sends nothing back. Bind builds one
 * adapter per parameter info and gives each the shared change counter.
 */
#include "CorvelExt/AUPlugin/CAUParamAdapter.h"

#include <algorithm>
#include <cmath>

#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"
#include "Platform/AudioUnit/AUBase.h"
#include "Platform/AudioUnit/ComponentEntry.h"

namespace CorvelExt {
namespace AUPlugin {

CAUParamAdapter::CAUParamAdapter(AudioUnitParameterID id, AudioUnit instance,
                                 Corvel::DataModel::Objects::IConstParamInfo const& info,
                                 Corvel::Audio::Plugin::IMIDICCSetting const& setting)
  : mID(id), mInstance(instance), mInfo(info), mSetting(setting)
{
  // Stored directly, so constructing an adapter moves no counter and notifies no listener.
  mValue.store(info.GetDefault());
}

CAUParamAdapter::~CAUParamAdapter() = default;

double CAUParamAdapter::ToNormalized(double value) const
{
  return Corvel::Audio::Plugin::ParamValueToNormalized(mInfo, mSetting, value);
}

double CAUParamAdapter::FromNormalized(double normalized) const
{
  return Corvel::Audio::Plugin::NormalizedToParamValue(mInfo, mSetting, normalized);
}

void CAUParamAdapter::StoreValue(double value)
{
  mValue.store(value);
  // Counted after the store, so a reader that sees the new count with acquire also sees the value.
  if (mChangeCount)
    mChangeCount->fetch_add(1, std::memory_order_release);
}

bool CAUParamAdapter::SetValueToHost(double value)
{
  // A non-finite value is refused: stored, it would block every later value.
  const double current = mValue.load();
  if (!std::isfinite(value) || std::isnan(current))
    return false;
  // What is stored is what the host is told and what a state keeps: inside the range, on the type's steps.
  value = Corvel::DataModel::Objects::LimitParamValue(mInfo.GetType(), value, mInfo.GetMin(), mInfo.GetMax());
  if (value == current)
    return false;
  // Stored before the host write: when that write comes back through SetNormalizedValue, the value
  // already matches as float and is dropped, so listeners hear of the change once.
  StoreValue(value);
  const auto normalized = static_cast<AudioUnitParameterValue>(ToNormalized(value));
  if (mOwnElement)
    mOwnElement->SetParameter(mID, normalized);
  else
    AudioUnitSetParameter(mInstance, mID, mScope, mElement, normalized, 0);
  mValueChangedEvent.Notify();
  return true;
}

void CAUParamAdapter::SetValue(double value)
{
  if (SetValueToHost(value))
    Notify(kAudioUnitEvent_ParameterValueChange);
}

void CAUParamAdapter::SetNormalizedValue(double normalized)
{
  if (!std::isfinite(normalized))
    return;
  normalized = std::min(1.0, std::max(0.0, normalized));
  // Compared at the host's float precision, so an echoed value does not replace the stored double
  // with a rounded one.
  if (static_cast<float>(normalized) == static_cast<float>(ToNormalized(mValue.load())))
    return;
  StoreValue(FromNormalized(normalized));
  mValueChangedEvent.Notify();
}

void CAUParamAdapter::BeginCapture()
{
  bool expected = false;
  // The exchange lets one caller through: a second Begin without an End sends neither the gesture
  // nor the event.
  if (!mCaptured.compare_exchange_strong(expected, true))
    return;
  Notify(kAudioUnitEvent_BeginParameterChangeGesture);
  mBeginCaptureEvent.Notify();
}

void CAUParamAdapter::EndCapture()
{
  bool expected = true;
  if (!mCaptured.compare_exchange_strong(expected, false))
    return;
  Notify(kAudioUnitEvent_EndParameterChangeGesture);
  mEndCaptureEvent.Notify();
}

void CAUParamAdapter::Notify(UInt32 eventType)
{
  AudioUnitEvent event{};
  event.mEventType = eventType;
  event.mArgument.mParameter = AudioUnitParameter{mInstance, mID, mScope, mElement};
  AUEventListenerNotify(nullptr, nullptr, &event);
}

void CAUParamAdapters::Bind(AudioUnit instance,
                            Corvel::Containers::IConstVector<Corvel::DataModel::Objects::IConstParamInfo> const& infos,
                            Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IMIDICCSetting> const& settings,
                            AudioUnitParameterID firstID)
{
  // Destroys the former adapters, so references to them must be dropped before binding again.
  mAdapters.clear();
  const int count = infos.GetCount();
  mAdapters.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Corvel::Audio::Plugin::IMIDICCSetting const& setting =
      i < settings.GetCount() ? settings.GetItem(i) : mDefaultSetting;
    mAdapters.emplace_back(new CAUParamAdapter(firstID + static_cast<AudioUnitParameterID>(i), instance,
                                               infos.GetItem(i), setting));
    mAdapters.back()->SetChangeCount(&mChangeCount);
  }
  mChangeCount.fetch_add(1, std::memory_order_release);
}

} // namespace AUPlugin
} // namespace CorvelExt
