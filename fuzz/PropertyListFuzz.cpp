// Property lists, binary or XML: a list that reads is written as binary and read back to the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/CoreFoundation/CFPropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  std::string error;
  CFPropertyListRef list = CFPropertyListCreateFromBytes(data, size, nullptr, error);
  if (!list)
    return 0;
  CFDataRef written = CFPropertyListCreateData(nullptr, list, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
  if (!written)
    std::abort();  // whatever reads can be written
  CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, written, 0, nullptr, nullptr);
  if (!again || !CFPropertyListEqual(list, again))
    std::abort();
  CFRelease(again);
  CFRelease(written);
  CFRelease(list);
  return 0;
}
