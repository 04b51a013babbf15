// A bundle's Info.plist: the bytes are written into a scratch bundle, which is then opened, its
// "AudioComponents" walked and its component list read (GetBundleComponents; no component is registered).

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "Platform/CoreFoundation/CFBundle.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  static std::string const folder = [] {
    char pattern[] = "/tmp/info-plist-fuzz-XXXXXX";
    std::string made = mkdtemp(pattern) ? pattern : "/tmp";
    made += "/Fuzz.component";
    mkdir(made.c_str(), 0755);
    mkdir((made + "/Contents").c_str(), 0755);
    setenv(kComponentsPathVariable, (made + "/Contents").c_str(), 1);  // no bundles inside
    setenv("HOME", (made + "/Contents").c_str(), 1);
    ResetComponentRegistry();
    return made;
  }();
  FILE* file = std::fopen((folder + "/Contents/Info.plist").c_str(), "wb");
  if (!file)
    return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(folder.data()),
                                                         static_cast<CFIndex>(folder.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  if (!bundle || CFGetTypeID(CFBundleGetInfoDictionary(bundle)) != kCFDictionaryTypeID)
    std::abort();  // a folder is a bundle whatever its Info.plist holds
  CFStringRef key = CFStringCreateWithCString(nullptr, "AudioComponents", kCFStringEncodingUTF8);
  CFTypeRef components = CFBundleGetValueForInfoDictionaryKey(bundle, key);
  if (CFGetTypeID(components) == kCFArrayTypeID) {
    auto array = static_cast<CFArrayRef>(components);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
      CFGetTypeID(static_cast<CFTypeRef>(CFArrayGetValueAtIndex(array, i)));
  }
  CFRelease(key);
  if (!Corvel::Audio::AUHost::GetBundleComponents(folder.c_str()).empty())
    std::abort();  // nothing is registered
  CFRelease(bundle);
  CFRelease(url);
  return 0;
}
