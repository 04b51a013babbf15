#include "Corvel/System/CModuleInfo.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <dlfcn.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#else
#include <link.h>
#include <unistd.h>
#endif

namespace Corvel {
namespace System {

namespace {

char* CopyText(char const* text)
{
  const std::size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

// The main executable's path as the platform reports it, or null.
char* MainExecutablePath()
{
#if defined(__APPLE__)
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  if (_NSGetExecutablePath(&buffer[0], &size) != 0)
    return nullptr;
  return CopyText(buffer.c_str());
#else
  std::string buffer(256, '\0');
  for (;;)
  {
    const ssize_t length = readlink("/proc/self/exe", &buffer[0], buffer.size());
    if (length < 0)
      return nullptr;
    if (static_cast<std::size_t>(length) < buffer.size())
    {
      buffer.resize(static_cast<std::size_t>(length));
      return CopyText(buffer.c_str());
    }
    buffer.resize(buffer.size() * 2);
  }
#endif
}

// The load address of the main executable, or null when it cannot be found.
void* MainExecutableLoadAddress()
{
#if defined(__APPLE__)
  return const_cast<void*>(static_cast<void const*>(_dyld_get_image_header(0)));
#else
  // The main program is the first object the loader reports; its load address is the start of its
  // first loadable segment, as dladdr reports it.
  void* result = nullptr;
  dl_iterate_phdr(
    [](dl_phdr_info* info, std::size_t, void* data) -> int {
      const long pageSize = sysconf(_SC_PAGESIZE);
      for (int i = 0; i < info->dlpi_phnum; ++i)
      {
        if (info->dlpi_phdr[i].p_type != PT_LOAD)
          continue;
        ElfW(Addr) start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
        if (pageSize > 0)
          start &= ~static_cast<ElfW(Addr)>(pageSize - 1);
        *static_cast<void**>(data) = reinterpret_cast<void*>(start);
        break;
      }
      return 1;
    },
    &result);
  return result;
#endif
}

} // namespace

CModuleInfo::CModuleInfo()
  : mHandle(nullptr)
  , mPath(nullptr)
{
  Describe(MainExecutableLoadAddress());
}

CModuleInfo::CModuleInfo(void const* address)
  : mHandle(nullptr)
  , mPath(nullptr)
{
  if (address == nullptr)
    address = reinterpret_cast<void const*>(&MainExecutablePath);
  Dl_info info;
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr)
    Describe(info.dli_fbase);
  else
    Describe(MainExecutableLoadAddress());
}

CModuleInfo::~CModuleInfo()
{
  delete[] mPath;
}

void CModuleInfo::Describe(void* loadAddress)
{
  mHandle = loadAddress;
  delete[] mPath;
  mPath = nullptr;
  Dl_info info;
  if (loadAddress != nullptr && dladdr(loadAddress, &info) != 0 && info.dli_fbase != nullptr)
  {
    mHandle = info.dli_fbase;
    // The loader names the main program by the text it was started with; ask for its real path.
    if (info.dli_fname != nullptr && info.dli_fname[0] != '\0' && info.dli_fbase != MainExecutableLoadAddress())
    {
      mPath = CopyText(info.dli_fname);
      return;
    }
  }
  mPath = MainExecutablePath();
}

char const* CModuleInfo::GetPath() const
{
  return mPath != nullptr ? mPath : "";
}

char const* CModuleInfo::GetFileName() const
{
  char const* path = GetPath();
  char const* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

} // namespace System
} // namespace Corvel
