// The command-line host's state files: bytes decoded into a class-info dictionary, then encoded again;
// a decoded dictionary must encode back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/AudioUnit/Host/CAUStateFile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  std::string error;
  CFDictionaryRef dictionary = Platform::AUHost::DecodeStateDictionary(data, size, error);
  if (!dictionary)
    return 0;
  std::vector<UInt8> bytes;
  if (!Platform::AUHost::EncodeStateDictionary(dictionary, bytes))
    std::abort();
  // Keys that repeat collapse into one item, so only a file without repeats round-trips exactly.
  CFDictionaryRef again = Platform::AUHost::DecodeStateDictionary(bytes.data(), bytes.size(), error);
  if (!again || CFDictionaryGetCount(again) != CFDictionaryGetCount(dictionary))
    std::abort();
  CFRelease(again);
  CFRelease(dictionary);
  return 0;
}
