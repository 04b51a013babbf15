/*
 * Presents a VST3 controller's parameters as host parameters with plain values, while keeping
 * their normalized values in a shared array of atomics. The collection reads ids, flags and start
 * values once at construction, then builds the adapters, each pointing at its slot in that array.
 * Host edits go through an adapter to the slot and the controller; plug-in edits come in by id,
 * update the slot and fire the adapter's event. A re-entry counter keeps a host edit that the
 * plug-in echoes from being announced twice. Detaching cuts the adapters off before the controller
 * is released.
 */
#include "Corvel/Audio/VST3Host/CVST3HostParamsAdapter.h"

#include <cstring>

#include "Corvel/Audio/VST3Host/Private/VST3Strings.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;
using DataModel::Objects::EParamType;

namespace {

// Marks a parameter whose info could not be read, so that it is not mistaken for one with id 0.
constexpr Vst::ParamID kUnreadID = 0xFFFFFFFFu;

} // namespace

// ---- CVST3PositionMapper

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
  // A position is the normalized value itself, 0 to 1; any curve between the two comes from the
  // controller.
  return mOwner.PlainToNormalized(value);
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
  return mOwner.NormalizedToPlain(position);
}

// ---- CVST3ParamInfoAdapter

CVST3HostParamAdapter::CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(CVST3HostParamAdapter const& owner)
    : mOwner(owner),
      mUnit(Private::UTF16ToUTF8(owner.mInfo.units)),
      mName(Private::UTF16ToUTF8(owner.mInfo.title)),
      mComment(mName),
      mMapper(owner)
{
}

CVST3HostParamAdapter::CVST3ParamInfoAdapter::~CVST3ParamInfoAdapter() {}

EParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
  // The step count is one less than the number of values: 1 means two states, 2 means three
  // values, 0 a continuous range.
  const int32 steps = mOwner.mInfo.stepCount;
  if (steps == 1)
    return DataModel::Objects::kParamTypeBoolean;
  if (steps >= 2)
    return DataModel::Objects::kParamTypeInteger;
  return DataModel::Objects::kParamTypeReal;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const { return mOwner.NormalizedToPlain(0.0); }

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const
{
  return mOwner.NormalizedToPlain(mOwner.mInfo.defaultNormalizedValue);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const { return mOwner.NormalizedToPlain(1.0); }

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ToText(char*& text, double value) const
{
  Vst::IEditController* controller = mOwner.mController.load();
  if (controller != nullptr)
  {
    String128 buffer = {};
    // The controller formats normalized values only, so the plain value is converted first.
    const double normalized = controller->plainParamToNormalized(mOwner.mInfo.id, value);
    if (controller->getParamStringByValue(mOwner.mInfo.id, normalized, buffer) == kResultOk)
    {
      const std::string utf8 = Private::UTF16ToUTF8(buffer);
      // Allocated with new[] including the terminator; ownership passes to the caller.
      text = new char[utf8.size() + 1];
      std::memcpy(text, utf8.c_str(), utf8.size() + 1);
      return;
    }
  }
  // Without a controller, or when it gives no text, the number is formatted here: 0.5 becomes 0.50
  // for a real parameter, while stepped ones show no decimals.
  const EParamType type = GetType();
  const char* format = type == DataModel::Objects::kParamTypeReal ? "%.2f" : "%.0f";
  DataModel::Objects::CParamValueToText(format, false, "{value}").ToText(text, value);
}

// On failure value is left as it was.
bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(char const* text, double& value) const
{
  Vst::IEditController* controller = mOwner.mController.load();
  if (controller == nullptr || text == nullptr)
    return false;
  String128 buffer = {};
  Private::UTF8ToUTF16(text, buffer, 128);
  Vst::ParamValue normalized = 0.0;
  if (controller->getParamValueByString(mOwner.mInfo.id, buffer, normalized) != kResultOk)
    return false;
  value = controller->normalizedParamToPlain(mOwner.mInfo.id, normalized);
  return true;
}

// ---- CVST3HostParamAdapter

CVST3HostParamAdapter::CVST3HostParamAdapter(int index, Vst::IEditController* controller,
                                             std::atomic<double>* valueSlot)
    : mIndex(index),
      mInfo(ReadInfo(index, controller)),
      mController(controller),
      mCaptured(0),
      mReentry(0),
      mInfoAdapter(*this),
      mValueSlot(valueSlot)
{
}

CVST3HostParamAdapter::~CVST3HostParamAdapter() {}

// The info adapter copies title and units out of this result in its constructor, so mInfo has to
// be initialised before mInfoAdapter.
Vst::ParameterInfo CVST3HostParamAdapter::ReadInfo(int index, Vst::IEditController* controller)
{
  Vst::ParameterInfo info;
  std::memset(&info, 0, sizeof(info));
  info.id = kUnreadID;
  if (controller != nullptr && controller->getParameterInfo(index, info) != kResultOk)
  {
    // A failed call may have filled part of the structure, so it is cleared again.
    std::memset(&info, 0, sizeof(info));
    info.id = kUnreadID;
  }
  return info;
}

double CVST3HostParamAdapter::NormalizedToPlain(double normalized) const
{
  Vst::IEditController* controller = mController.load();
  return controller != nullptr ? controller->normalizedParamToPlain(mInfo.id, normalized) : 0.0;
}

double CVST3HostParamAdapter::PlainToNormalized(double plain) const
{
  Vst::IEditController* controller = mController.load();
  return controller != nullptr ? controller->plainParamToNormalized(mInfo.id, plain) : 0.0;
}

double CVST3HostParamAdapter::GetValue() const
{
  Vst::IEditController* controller = mController.load();
  if (controller == nullptr)
    return 0.0;
  // Reads the controller's current value rather than the slot.
  return controller->normalizedParamToPlain(mInfo.id, controller->getParamNormalized(mInfo.id));
}

void CVST3HostParamAdapter::SendToController(double normalized)
{
  Vst::IEditController* controller = mController.load();
  if (controller == nullptr)
    return;
  if (std::atomic<double>* slot = mValueSlot.load())
    slot->store(normalized);
  // A controller may answer this call by reporting an edit of its own; while the counter is
  // raised, NotifyValueChangedByPlugin stays silent.
  ++mReentry;
  controller->setParamNormalized(mInfo.id, normalized);
  --mReentry;
}

void CVST3HostParamAdapter::SetValue(double plain)
{
  Vst::IEditController* controller = mController.load();
  if (controller == nullptr)
    return;
  const double normalized = controller->plainParamToNormalized(mInfo.id, plain);
  // Compared in normalized form, so a plain value that the controller maps to the current one
  // causes neither a call nor an event.
  if (normalized == controller->getParamNormalized(mInfo.id))
    return;
  SendToController(normalized);
  // Only the outermost change notifies. A listener that sets the value again from inside the event
  // raises the counter to 2: its value is sent, but no nested event follows.
  if (++mReentry == 1)
    mValueChangedEvent.Notify();
  --mReentry;
}

void CVST3HostParamAdapter::SetValueSilently(double plain)
{
  Vst::IEditController* controller = mController.load();
  if (controller == nullptr)
    return;
  // Sent without comparing, so the slot is refreshed even when the controller already holds the
  // value.
  SendToController(controller->plainParamToNormalized(mInfo.id, plain));
}

void CVST3HostParamAdapter::NotifyValueChangedByPlugin()
{
  if (mReentry.load() == 0)
    mValueChangedEvent.Notify();
}

void CVST3HostParamAdapter::BeginCapture()
{
  // The exchange lets only the first of several begins fire the event; EndCapture mirrors this, so
  // an end without a begin is silent.
  if (mCaptured.exchange(1) == 0)
    mBeginCaptureEvent.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
  if (mCaptured.exchange(0) != 0)
    mEndCaptureEvent.Notify();
}

void CVST3HostParamAdapter::Detach()
{
  mController.store(nullptr);
  // The slot belongs to the collection's array, so the pointer must not be used beyond it.
  mValueSlot.store(nullptr);
}

// ---- CVST3HostParamsAdapter

CVST3HostParamsAdapter::CVST3HostParamsAdapter(Vst::IEditController* controller)
    : mCount(0), mController(controller)
{
  if (mController == nullptr)
    return;
  mController->addRef();
  mCount = mController->getParameterCount();
  // A negative count would turn into a huge size in the allocations below.
  if (mCount < 0)
    mCount = 0;
  // Allocated once and never resized, because the adapters keep pointers to the elements.
  mValues.reset(new std::atomic<double>[static_cast<size_t>(mCount)]);
  mIDs.assign(static_cast<size_t>(mCount), kUnreadID);
  int lastAutomatable = -1;
  for (int i = 0; i < mCount; ++i)
  {
    mValues[static_cast<size_t>(i)].store(0.0);
    Vst::ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    // An unreadable parameter keeps its index, with value 0.0 and the unread id, but cannot be
    // found by id.
    if (mController->getParameterInfo(i, info) != kResultOk)
      continue;
    mAll[info.id] = i;
    if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
    {
      mAutomatable[info.id] = i;
      lastAutomatable = i;
    }
    mIDs[static_cast<size_t>(i)] = info.id;
    mValues[static_cast<size_t>(i)].store(mController->getParamNormalized(info.id));
  }
  // Adapters run without gaps up to the last automatable parameter, so that adapter and parameter
  // indexes agree. With automatable parameters at 0 and 3 out of 6, indexes 0 to 3 get adapters, 1
  // and 2 included; with none automatable, no adapter is made.
  for (int i = 0; i <= lastAutomatable; ++i)
    mAdapters.emplace_back(new CVST3HostParamAdapter(i, mController, &mValues[static_cast<size_t>(i)]));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter() { Detach(); }

// Finds automatable parameters only; FindParamIndexByID covers every parameter whose info was
// read.
int CVST3HostParamsAdapter::FindIndexByID(Vst::ParamID id) const
{
  auto found = mAutomatable.find(id);
  return found != mAutomatable.end() ? found->second : -1;
}

int CVST3HostParamsAdapter::FindParamIndexByID(Vst::ParamID id) const
{
  auto found = mAll.find(id);
  return found != mAll.end() ? found->second : -1;
}

void CVST3HostParamsAdapter::SetValueByID(Vst::ParamID id, double normalized)
{
  const int index = FindParamIndexByID(id);
  if (index < 0)
    return;
  // Stored before the event, so a listener already finds the new value in the slot.
  mValues[static_cast<size_t>(index)].store(normalized);
  const int exposed = FindIndexByID(id);
  if (exposed >= 0 && exposed < GetCount())
    mAdapters[static_cast<size_t>(exposed)]->NotifyValueChangedByPlugin();
}

void CVST3HostParamsAdapter::Detach()
{
  // Adapters drop their pointers first, since they hold no reference of their own to the
  // controller.
  for (auto& adapter : mAdapters)
    adapter->Detach();
  if (mController != nullptr)
  {
    mController->release();
    // Makes a second call harmless, such as the destructor's after an explicit Detach.
    mController = nullptr;
  }
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
