/*
 * Keeps a plug-in's state in one growing byte vector, with a single position shared by reading,
 * writing and seeking. Reading back what was just written therefore needs a seek to the start
 * first. A write that passes the bound, or whose buffer cannot be read, leaves bytes and position
 * as they were and sets the fault text, which turns down later writes.
 */
#include "Corvel/Audio/VST3Host/CVST3StateStream.h"

#include <algorithm>
#include <cstring>

#include "Corvel/Audio/PluginHost/CheckedMemoryCopy.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

CVST3StateStream::CVST3StateStream(std::uint64_t bound) : mBound(bound) {}

tresult CVST3StateStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  int32 count = 0;
  if (numBytes > 0 && buffer != nullptr && mPosition < mData.size())
  {
    count = static_cast<int32>(std::min<std::uint64_t>(static_cast<std::uint64_t>(numBytes), mData.size() - mPosition));
    std::memcpy(buffer, mData.data() + mPosition, static_cast<size_t>(count));
    mPosition += static_cast<std::uint64_t>(count);
  }
  if (numBytesRead != nullptr)
    *numBytesRead = count;
  // Reading at the end succeeds with a count of 0.
  return numBytes < 0 ? kInvalidArgument : kResultOk;
}

tresult CVST3StateStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  if (numBytesWritten != nullptr)
    *numBytesWritten = 0;
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr))
    return kInvalidArgument;
  if (!mFault.empty())
    return kResultFalse;
  const std::uint64_t size = static_cast<std::uint64_t>(numBytes);
  const std::uint64_t end = mPosition + size;
  // With a bound of 100 and a position of 90, a write of 20 ends at 110 and is refused whole,
  // while one of 10 just fits.
  if (end > mBound)
  {
    mFault = std::to_string(end) + " bytes are more than a saved state keeps (" + std::to_string(mBound) + " bytes)";
    return kOutOfMemory;
  }
  std::vector<unsigned char> bytes;
  if (!PluginHost::CopyPluginMemory(buffer, size, bytes))
  {
    mFault = std::to_string(size) + " bytes at its address cannot be read";
    return kResultFalse;
  }
  // After a seek back, bytes are overwritten in place and the tail stays: 3 bytes at position 4 of
  // 10 leave the size at 10.
  if (end > mData.size())
    mData.resize(static_cast<size_t>(end));
  if (size > 0)
    std::memcpy(mData.data() + mPosition, bytes.data(), static_cast<size_t>(size));
  mPosition = end;
  if (numBytesWritten != nullptr)
    *numBytesWritten = numBytes;
  return kResultOk;
}

tresult CVST3StateStream::seek(int64 pos, int32 mode, int64* result)
{
  int64 target = pos;
  if (mode == kIBSeekCur)
    target = static_cast<int64>(mPosition) + pos;
  else if (mode == kIBSeekEnd)
    target = static_cast<int64>(mData.size()) + pos;
  else if (mode != kIBSeekSet)
    return kInvalidArgument;
  // The end itself is allowed, so that appending works; refusing anything past it means a write
  // never leaves a gap.
  if (target < 0 || static_cast<std::uint64_t>(target) > mData.size())
    return kInvalidArgument;
  mPosition = static_cast<std::uint64_t>(target);
  if (result != nullptr)
    *result = target;
  return kResultOk;
}

tresult CVST3StateStream::tell(int64* pos)
{
  if (pos == nullptr)
    return kInvalidArgument;
  *pos = static_cast<int64>(mPosition);
  return kResultOk;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
