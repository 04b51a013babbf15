#pragma once
// CVST3StateStream: the stream a hosted VST3 plug-in writes its state into. What the plug-in writes is
// outside input: each write is copied through a checked read (a buffer that cannot be read is refused, not
// faulted on), and the stream holds at most a bound's bytes (a write past it is refused). Either refusal is
// kept, so that the host saves the state without it and says why.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/VST3/HostClasses.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3StateStream : public Steinberg::TRefCounted<Steinberg::IBStream>
{
public:
  explicit CVST3StateStream(std::uint64_t bound);

  Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead = nullptr) override;
  Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes,
                           Steinberg::int32* numBytesWritten = nullptr) override;
  Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result = nullptr) override;
  Steinberg::tresult tell(Steinberg::int64* pos) override;

  unsigned char const* GetData() const { return mData.data(); }
  std::uint64_t GetSize() const { return mData.size(); }
  // Empty while every write was taken; else why the state cannot be kept ("N bytes are more than ...").
  std::string const& GetFault() const { return mFault; }

private:
  std::vector<unsigned char> mData;
  std::uint64_t mPosition = 0;
  std::uint64_t mBound;
  std::string mFault;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
