// Plug-in module files: the ELF check that runs before any module is opened (Platform/ModuleCheck) reads
// any file without faulting and answers whether its headers and segments lie inside it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/ModuleCheck/ModuleCheck.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  static std::string const path = [] {
    char pattern[] = "/tmp/module-file-fuzz-XXXXXX";
    const int file = mkstemp(pattern);
    if (file >= 0)
      close(file);
    return std::string(pattern);
  }();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  std::string error;
  if (!Platform::CheckModuleFile(path, error) && error.empty())
    std::abort();  // a refusal always says why
  return 0;
}
