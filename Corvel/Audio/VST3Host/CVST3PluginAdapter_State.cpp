// The saved state of a hosted VST3 plug-in (CVST3PluginAdapter's ISerializable part).

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Audio/VST3Host/CVST3StateStream.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

namespace {

// A memory stream holding size bytes of data, positioned at the start; null when the bytes do not fit
// the interface's 32-bit sizes.
MemoryStream* NewStreamOver(unsigned char const* data, std::uint64_t size)
{
  if (size > static_cast<std::uint64_t>(std::numeric_limits<int32>::max()))
    return nullptr;
  MemoryStream* const stream = new MemoryStream();
  // write copies the bytes and leaves the position after them. Without the seek back to the start,
  // a plug-in reading the stream would find nothing.
  if (stream->write(const_cast<unsigned char*>(data), static_cast<int32>(size)) != kResultOk ||
      stream->seek(0, IBStream::kIBSeekSet) != kResultOk)
  {
    stream->release();
    return nullptr;
  }
  return stream;
}

} // namespace

// Both states are collected before either is written, because the choice to keep or drop the
// chunks depends on their combined size. Dropping them does not make the result false; only a
// failed write does.
bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kStateVersion);
  result &= stream.WriteBool("bypassed", mProcessor->GetBypass());

  // What the plug-in writes is bounded and copied through checked reads: a state it cannot give, or one
  // that cannot be kept, is left out alone (both chunks), with a line; a restore starts it from its own
  // settings.
  CVST3StateStream* const componentState = new CVST3StateStream(PluginHost::kMaxSavedPluginDataSize);
  const bool component = mComponent->getState(componentState) == kResultOk;
  CVST3StateStream* const controllerState =
      mController != nullptr ? new CVST3StateStream(PluginHost::kMaxSavedPluginDataSize) : nullptr;
  // A controller that gives no state and shows no fault only loses its own "controllerChunk",
  // whereas a fault in its stream drops the component's chunk too.
  const bool controller = controllerState != nullptr && mController->getState(controllerState) == kResultOk;
  // The first cause found is the one reported, and a stream fault counts even when getState
  // returned kResultOk. If this stays empty, the component did give a state.
  std::string reason;
  if (!componentState->GetFault().empty())
    reason = "its component's " + componentState->GetFault();
  else if (controllerState != nullptr && !controllerState->GetFault().empty())
    reason = "its controller's " + controllerState->GetFault();
  else if (!component)
    reason = "its component gave no state";
  const std::uint64_t componentSize = component ? componentState->GetSize() : 0;
  const std::uint64_t controllerSize = controller ? controllerState->GetSize() : 0;
  Plugin::ESlotData plan = Plugin::kLeaveOutSlotData;
  if (reason.empty())
  {
    // The plan is made on the Base64 text size, which is larger than the raw size: Base64 carries
    // 3 bytes in 4 characters, so 3000 bytes take 4000.
    plan = Plugin::PlanSlotData(PluginHost::Base64TextSize(componentSize) +
                                (controller ? PluginHost::Base64TextSize(controllerSize) : 0));
    if (plan == Plugin::kLeaveOutSlotData)
      reason = "with their " + std::to_string(componentSize + controllerSize) +
               " bytes the unit's state would pass the " + std::to_string(PluginHost::kMaxStateDocumentSize) +
               " bytes a state may have";
  }
  if (plan == Plugin::kLeaveOutSlotData)
  {
    const std::string line = std::string("The state of the plug-in \"") + mProductInfo.GetName() +
                             "\" is saved without its chunks: " + reason + ".";
    Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
  }
  else
  {
    // When measuring, the same items are written under the same names, but with null and 0 in
    // place of their bytes.
    const bool measuring = plan == Plugin::kMeasureSlotData;
    result &= stream.WriteData("chunk", measuring ? nullptr : componentState->GetData(), measuring ? 0 : componentSize);
    if (controller)
      result &= stream.WriteData("controllerChunk", measuring ? nullptr : controllerState->GetData(),
                                 measuring ? 0 : controllerSize);
  }
  // Released only now, since the writes above read straight from the streams' buffers.
  componentState->release();
  if (controllerState != nullptr)
    controllerState->release();
  return result;
}

// Restores bypass, then the component, then the controller. A missing version or bypass flag makes
// a full read return false; missing chunks do not.
bool CVST3PluginAdapter::DeSerialize(Serialization::IReadDataStream const& stream)
{
  int version = 0;
  bool result = stream.ReadInt("version", version);

  bool bypassed = mProcessor->GetBypass();
  if (stream.ReadBool("bypassed", bypassed))
    mProcessor->SetBypass(bypassed);
  else
    result = false;

  unsigned char* data = nullptr;
  std::uint64_t size = 0;
  // An item that is present but empty is neither applied nor reported; the line below is for a
  // full read with no such item.
  if (stream.ReadData64("chunk", data, size))
  {
    if (data != nullptr && size > 0)
    {
      if (MemoryStream* const state = NewStreamOver(data, size))
      {
        mComponent->setState(state);
        // The component has read the stream to some point, so it is rewound for the controller to
        // see the same bytes. This comes before the controller's own state, which builds on it.
        if (mController != nullptr && state->seek(0, IBStream::kIBSeekSet) == kResultOk)
          mController->setComponentState(state);
        state->release();
      }
    }
  }
  else if (!stream.IsIncremental())
  {
    // Left out when the state was saved: the plug-in keeps its own settings.
    char line[512];
    std::snprintf(line, sizeof(line),
                  "The plug-in \"%s\" is restored without its chunks, which were left out when the state was "
                  "saved: it starts from its own settings.",
                  mProductInfo.GetName());
    Plugin::ReportSlotState(line, stream.GetApplicativeContext());
  }
  delete[] data;

  if (mController != nullptr)
  {
    // Cleared because data still holds the address just freed; if the next read left it untouched,
    // the delete[] below would free it twice.
    data = nullptr;
    size = 0;
    if (stream.ReadData64("controllerChunk", data, size) && data != nullptr && size > 0)
    {
      if (MemoryStream* const state = NewStreamOver(data, size))
      {
        mController->setState(state);
        state->release();
      }
    }
    delete[] data;
  }
  // An incremental stream may lack items, so their absence is not a failure there.
  return result || stream.IsIncremental();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
