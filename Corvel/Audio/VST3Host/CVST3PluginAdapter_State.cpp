// The saved state of a hosted VST3 plug-in (CVST3PluginAdapter's ISerializable part).

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"

#include <cstdint>
#include <limits>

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
  if (mComponent->getState(componentState) == kResultOk)
    result &= stream.WriteData("chunk", componentState->getData(), static_cast<std::uint64_t>(componentState->getSize()));
  else
    result = false;
  componentState->release();

  if (mController != nullptr)
  {
    MemoryStream* const controllerState = new MemoryStream();
    if (mController->getState(controllerState) == kResultOk)
      result &= stream.WriteData("controllerChunk", controllerState->getData(),
                                 static_cast<std::uint64_t>(controllerState->getSize()));
    controllerState->release();
  }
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
  else
  {
    result = false;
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
