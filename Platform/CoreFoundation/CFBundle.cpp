/*
 * Models bundles and file URLs as plain folders and strings. Creating a bundle checks the folder,
 * then passes its Contents/Info.plist through a size check to the property-list reader; an
 * unusable file leaves an empty dictionary and a reason rather than failing the bundle. URLs hold
 * the unescaped file-system path, so escapes are decoded when a URL is made from text and added
 * when its path is asked for in URL form. The per-thread counter of nested loads shares nothing
 * with the rest.
 */
#include "Platform/CoreFoundation/CFBundle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(std::string const& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Takes an unescaped path. One holding a zero byte is refused because the C file calls that later
// receive c_str() would stop there and reach a different path.
CFURLRef MakeURL(std::string path)
{
  if (path.empty() || path.find('\0') != std::string::npos)
    return nullptr;
  auto* url = new __CFURL;
  url->mPath = std::move(path);
  return url;
}

CFStringRef MakeText(std::string text)
{
  auto* string = new __CFString;
  string->mText = std::move(text);
  return string;
}

int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Replaces escapes; those of characters in keep stay escaped. False for a malformed escape or "%00".
bool Unescape(std::string const& text, std::string const* keep, std::string& out)
{
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: for "%4" i + 2 equals the size, so high stays -1 and
    // the escape counts as malformed.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0)
      return false;
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0')
      return false;
    // A kept escape is copied as its three source characters, so with '/' in keep "%2f" stays
    // "%2f", lower case included.
    if (keep && keep->find(c) != std::string::npos)
      out.append(text, i, 3);
    else
      out += c;
    i += 2;
  }
  return true;
}

// leave wins over force, and force wins over the built-in plain set: '/' stays as it is by
// default, becomes %2F when in force, and stays again when in both.
std::string Escape(std::string const& text, std::string const& leave, std::string const& force)
{
  static char const kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // isalnum depends on the locale, so bytes from 0x80 up are excluded explicitly and non-ASCII
    // text is escaped byte by byte: C3 A9 gives %C3%A9.
    const bool plain = (std::isalnum(byte) && byte < 0x80) || std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
    // strchr also finds the terminating zero, so without the first test a zero byte would pass as
    // plain; it is written as %00.
    if (c != '\0' && ((plain && force.find(c) == std::string::npos) || leave.find(c) != std::string::npos)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

} // namespace

CFDictionaryRef CFBundleCopyInfoDictionaryInFolder(std::string const& folder, std::string& error)
{
  error.clear();
  const std::string path = folder + "/Contents/Info.plist";
  struct stat info;
  // A failed stat is reported as a missing Info.plist, with error left empty; the failures below
  // fill error.
  if (stat(path.c_str(), &info) != 0)
    return nullptr;
  std::string reason;
  if (!S_ISREG(info.st_mode))
    reason = "not a file";
  else if (info.st_size > kCFBundleMaxInfoPlistSize)
    reason = "larger than " + std::to_string(kCFBundleMaxInfoPlistSize >> 20) + " MB";
  else {
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A stream that could not be opened has its fail bit set, which separates an unreadable file
    // from an empty one; the empty one goes on to the parser and is refused there.
    if (!stream.eof() && stream.fail())
      reason = "cannot be read";
    else
      return CFBundleCopyInfoDictionaryFromDocument(path, bytes, error);
  }
  error = path + " is not a usable property list (" + reason + ")";
  return nullptr;
}

CFDictionaryRef CFBundleCopyInfoDictionaryFromDocument(std::string const& path, std::string const& bytes,
                                                       std::string& error)
{
  error.clear();
  std::string reason;
  CFPropertyListRef list = nullptr;
  // The size is tested here as well, since this function also takes bytes read elsewhere and a
  // file can grow between stat and the read.
  if (bytes.size() > size_t(kCFBundleMaxInfoPlistSize))
    reason = "larger than " + std::to_string(kCFBundleMaxInfoPlistSize >> 20) + " MB";
  else
    list = CFPropertyListCreateFromBytes(reinterpret_cast<UInt8 const*>(bytes.data()), bytes.size(), nullptr, reason);
  if (list != nullptr && CFGetTypeID(list) == kCFDictionaryTypeID)
    return static_cast<CFDictionaryRef>(list);
  // The parse succeeded but the top value has another type, so the reader left no reason, and the
  // list is still owned here and has to be released.
  if (list != nullptr)
    reason = "not a dictionary";
  CFRelease(list);
  error = path + " is not a usable property list (" + reason + ")";
  return nullptr;
}

__CFBundle::~__CFBundle()
{
  CFRelease(mInfo);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef url)
{
  if (!url || CFGetTypeID(url) != kCFURLTypeID)
    return nullptr;
  std::string path = url->mPath;
  // Trailing slashes go, so "/a/b.component//" is kept as "/a/b.component"; the size test
  // preserves the root "/".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (!IsFolder(path))
    return nullptr;
  auto* bundle = new __CFBundle;
  bundle->mPath = path;
  bundle->mInfo = CFBundleCopyInfoDictionaryInFolder(path, bundle->mInfoError);
  // The lookups below use mInfo without a null test, so a bundle lacking a usable Info.plist gets
  // an empty dictionary.
  if (bundle->mInfo == nullptr)
    bundle->mInfo = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
  return bundle;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
  return bundle ? bundle->mInfo : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
  return bundle ? static_cast<CFTypeRef>(CFDictionaryGetValue(bundle->mInfo, key)) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
  return bundle ? MakeURL(bundle->mPath) : nullptr;
}

CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef, CFURLRef directoryURL, CFStringRef bundleType)
{
  CFMutableArrayRef bundles = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
  if (!directoryURL)
    return bundles;
  const std::string folder = directoryURL->mPath;
  const std::string suffix = bundleType ? "." + bundleType->mText : std::string();
  std::vector<std::string> names;
  if (DIR* directory = opendir(folder.c_str())) {
    while (dirent* entry = readdir(directory)) {
      const std::string name = entry->d_name;
      // The suffix includes the dot, and a name must be longer than it: for type "component",
      // "X.component" passes while a bare ".component" does not. With an empty suffix the
      // comparison accepts each remaining name.
      if (name == "." || name == ".." || name.size() <= suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      names.push_back(name);
    }
    closedir(directory);
  }
  // readdir gives no defined order; sorting makes the result the same on every run.
  std::sort(names.begin(), names.end());
  for (std::string const& name : names) {
    // folder.back() is valid here: names is filled only after opendir succeeded, which it does not
    // for an empty path.
    CFURLRef url = MakeURL(folder + (folder.back() == '/' ? "" : "/") + name);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    // Plain files with a matching name drop out here, as CFBundleCreate answers null for them. The
    // array keeps its own reference, so the local one is released.
    if (bundle) {
      CFArrayAppendValue(bundles, bundle);
      CFRelease(bundle);
    }
  }
  return bundles;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, UInt8 const* buffer, CFIndex length, Boolean)
{
  if (!buffer || length <= 0)
    return nullptr;
  return MakeURL(std::string(reinterpret_cast<char const*>(buffer), static_cast<size_t>(length)));
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef text, CFURLRef)
{
  if (!text)
    return nullptr;
  std::string path = text->mText;
  static char const kScheme[] = "file://";
  if (path.compare(0, sizeof kScheme - 1, kScheme) == 0) {
    path.erase(0, sizeof kScheme - 1);
    const size_t slash = path.find('/');
    if (slash == std::string::npos)
      return nullptr;
    path.erase(0, slash);  // the host part ("localhost" or empty)
  } else if (path.empty() || path[0] != '/') {
    return nullptr;
  }
  std::string decoded;
  if (!Unescape(path, nullptr, decoded))
    return nullptr;
  return MakeURL(decoded);
}

CFStringRef CFURLCopyPath(CFURLRef url)
{
  return url ? MakeText(Escape(url->mPath, "", "")) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle)
{
  return url ? MakeText(url->mPath) : nullptr;
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef, CFStringRef text, CFStringRef leaveEscaped)
{
  if (!text)
    return nullptr;
  std::string out;
  // A null leaveEscaped returns the text unchanged, even with malformed escapes; an empty one
  // decodes every escape.
  if (!leaveEscaped)
    return MakeText(text->mText);
  if (!Unescape(text->mText, &leaveEscaped->mText, out))
    return nullptr;
  return MakeText(std::move(out));
}

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef text, CFStringRef leave,
                                                    CFStringRef force, CFStringEncoding)
{
  if (!text)
    return nullptr;
  return MakeText(Escape(text->mText, leave ? leave->mText : "", force ? force->mText : ""));
}

namespace {
// One counter per thread, so loads running on different threads do not add to each other's depth.
// Each enter needs a leave on the same thread.
thread_local int gNestedLoadDepth = 0;
}

int CFBundleEnterNestedLoad()
{
  return ++gNestedLoadDepth;
}

void CFBundleLeaveNestedLoad()
{
  // An unmatched leave is ignored, so the depth does not go below zero.
  if (gNestedLoadDepth > 0)
    --gNestedLoadDepth;
}

int CFBundleGetNestedLoadDepth()
{
  return gNestedLoadDepth;
}
