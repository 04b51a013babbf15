// The saved state of a hosted VST3 plug-in (CVST3PluginAdapter's ISerializable part).

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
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
  if (stream->write(const_cast<unsigned char*>(data), static_cast<int32>(size)) != kResultOk ||
      stream->seek(0, IBStream::kIBSeekSet) != kResultOk)
  {
    stream->release();
    return nullptr;
  }
  return stream;
}

} // namespace

bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kStateVersion);
  result &= stream.WriteBool("bypassed", mProcessor->GetBypass());

  MemoryStream* const componentState = new MemoryStream();
  const bool component = mComponent->getState(componentState) == kResultOk;
  MemoryStream* const controllerState = mController != nullptr ? new MemoryStream() : nullptr;
  const bool controller = controllerState != nullptr && mController->getState(controllerState) == kResultOk;
  const std::uint64_t componentSize = component ? static_cast<std::uint64_t>(componentState->getSize()) : 0;
  const std::uint64_t controllerSize = controller ? static_cast<std::uint64_t>(controllerState->getSize()) : 0;
  const Plugin::ESlotData plan =
      Plugin::PlanSlotData((component ? PluginHost::Base64TextSize(componentSize) : 0) +
                           (controller ? PluginHost::Base64TextSize(controllerSize) : 0));
  if (plan == Plugin::kLeaveOutSlotData)
  {
    char line[512];
    std::snprintf(line, sizeof(line),
                  "The state of the plug-in \"%s\" is saved without its chunks: with their %llu bytes the unit's "
                  "state would pass the %llu bytes a state may have.",
                  mProductInfo.GetName(), static_cast<unsigned long long>(componentSize + controllerSize),
                  static_cast<unsigned long long>(PluginHost::kMaxStateDocumentSize));
    Plugin::ReportSlotState(line, stream.GetApplicativeContext());
  }
  else
  {
    const bool measuring = plan == Plugin::kMeasureSlotData;
    if (component)
      result &= stream.WriteData("chunk", measuring ? nullptr : componentState->getData(),
                                 measuring ? 0 : componentSize);
    if (controller)
      result &= stream.WriteData("controllerChunk", measuring ? nullptr : controllerState->getData(),
                                 measuring ? 0 : controllerSize);
  }
  result &= component;
  componentState->release();
  if (controllerState != nullptr)
    controllerState->release();
  return result;
}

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
  if (stream.ReadData64("chunk", data, size))
  {
    if (data != nullptr && size > 0)
    {
      if (MemoryStream* const state = NewStreamOver(data, size))
      {
        mComponent->setState(state);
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
  return result || stream.IsIncremental();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
