// The command-line host's readers of a bundle: the Info.plist's component entry, and the module check that
// runs before a module is loaded (the bytes written to a scratch file).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/AudioUnit/Host/CAUBundleHost.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  using Platform::AUHost::CAUBundle;
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  AudioComponentDescription description{};
  std::string name, error;
  if (CAUBundle::ReadComponent(bytes, description, name, error) && description.componentType == 0)
    std::abort();  // an entry is listed only with one of the known types

  static std::string const path = [] {
    char pattern[] = "/tmp/au-bundle-fuzz-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
      close(fd);
    return std::string(pattern);
  }();
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CAUBundle::CheckModuleFile(path, error);
  }
  return 0;
}
