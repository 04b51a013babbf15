// The stream a hosted VST3 plug-in writes its state into (CVST3StateStream), driven as a careless plug-in
// would: each 6-byte step of the input is an operation (byte 0: 0 write, 1 seek, 2 read), a size or position
// (bytes 1-4, little-endian, signed) and, for a write, where its buffer starts in the input (byte 5). A
// write's buffer is the rest of the input, placed right before memory that cannot be read, so that a size
// past it must be refused, not read. The stream's bound is the input's first byte times 64. The stream must
// hold what a plain model of it holds until its first refusal, never more than the bound, and take no write
// after it.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Corvel/Audio/VST3Host/CVST3StateStream.h"
#include "FuzzSupport.h"

using Corvel::Audio::VST3Host::CVST3StateStream;

namespace {

void Require(bool condition, char const* what)
{
  CorvelFuzz::Require(condition, "vst3_state_stream", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  if (size < 1 || size > 4096)
    return 0;
  const std::uint64_t bound = std::uint64_t(data[0]) * 64;
  // The input's bytes end where a page that cannot be read begins.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t pages = (size + page - 1) / page + 1;
  void* const mapping = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED)
    return 0;
  unsigned char* const end = static_cast<unsigned char*>(mapping) + (pages - 1) * page;
  mprotect(end, page, PROT_NONE);
  unsigned char* const input = end - size;
  std::memcpy(input, data, size);

  CVST3StateStream* const stream = new CVST3StateStream(bound);
  std::vector<unsigned char> model;
  std::uint64_t position = 0;
  bool refused = false;
  for (size_t at = 1; at + 6 <= size; at += 6) {
    std::int32_t value = 0;
    std::memcpy(&value, data + at + 1, sizeof value);
    switch (data[at] % 3) {
    case 0: {
      unsigned char* const buffer = input + data[at + 5] % size;
      const bool readable = value >= 0 && std::uint64_t(end - buffer) >= std::uint64_t(value);
      Steinberg::int32 written = -1;
      const Steinberg::tresult result = stream->write(buffer, value, &written);
      if (value < 0) {
        Require(result == Steinberg::kInvalidArgument && written == 0, "a negative write was taken");
        break;
      }
      const bool fits = !refused && position + std::uint64_t(value) <= bound && readable;
      Require((result == Steinberg::kResultOk) == fits, "a write was taken or refused wrongly");
      Require(written == (fits ? value : 0), "a write's count is wrong");
      if (fits) {
        if (position + std::uint64_t(value) > model.size())
          model.resize(position + std::uint64_t(value));
        std::memcpy(model.data() + position, buffer, static_cast<size_t>(value));
        position += std::uint64_t(value);
      } else {
        refused = true;
        Require(!stream->GetFault().empty(), "a refused write left no reason");
      }
      break;
    }
    case 1: {
      const std::int64_t target = value;
      const bool valid = target >= 0 && std::uint64_t(target) <= model.size();
      Require((stream->seek(target, Steinberg::IBStream::kIBSeekSet) == Steinberg::kResultOk) == valid,
              "a seek was taken or refused wrongly");
      if (valid)
        position = std::uint64_t(target);
      break;
    }
    default: {
      std::vector<unsigned char> bytes(256);
      Steinberg::int32 read = -1;
      stream->read(bytes.data(), value & 255, &read);
      const std::uint64_t expected = std::min<std::uint64_t>(std::uint64_t(value & 255), model.size() - position);
      Require(read == static_cast<Steinberg::int32>(expected), "a read's count is wrong");
      Require(expected == 0 || std::memcmp(bytes.data(), model.data() + position, expected) == 0,
              "a read gave other bytes");
      position += expected;
      break;
    }
    }
    Require(stream->GetSize() == model.size() && stream->GetSize() <= bound, "the stream's size is wrong");
    Require(model.empty() || std::memcmp(stream->GetData(), model.data(), model.size()) == 0,
            "the stream holds other bytes");
  }
  stream->release();
  munmap(mapping, pages * page);
  return 0;
}
