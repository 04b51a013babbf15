#pragma once
// Bundles and URL paths. A bundle is a folder; its Contents/Info.plist (XML or binary) is read once, at
// creation. File URLs keep a file-system path; CFURLCopyPath gives it percent-escaped, as a URL's path.

#include "Platform/CoreFoundation/CFPropertyList.h"

enum : CFTypeID { kCFBundleTypeID = 31 };

struct __CFBundle : __CFObject
{
  __CFBundle() : __CFObject(kCFBundleTypeID) {}
  ~__CFBundle() override;
  std::string mPath;
  CFDictionaryRef mInfo = nullptr;  // never null
  std::string mInfoError;           // why an Info.plist that is there could not be read; else empty
};
typedef __CFBundle const* CFBundleRef;

// Largest Info.plist read; a larger one leaves the bundle with an empty info dictionary.
constexpr long kCFBundleMaxInfoPlistSize = 4L << 20;

// The one reader of bundle property lists: the Info.plist of a bundle folder, a dictionary read by the
// property-list reader (CFPropertyListCreateFromBytes), at most kCFBundleMaxInfoPlistSize bytes. A new
// dictionary (the caller releases it); null when the folder has none (error empty) or it cannot be used
// (error: "<file> is not a usable property list (<reason>)").
CFDictionaryRef CFBundleCopyInfoDictionaryInFolder(std::string const& folder, std::string& error);
// The same for the bytes of the Info.plist at path, read already (over kCFBundleMaxInfoPlistSize: refused).
CFDictionaryRef CFBundleCopyInfoDictionaryFromDocument(std::string const& path, std::string const& bytes,
                                                       std::string& error);

// A bundle for a folder; null for a null URL or a path that is not a folder. An Info.plist that is missing,
// not a dictionary or does not parse gives an empty info dictionary (and the reason in mInfoError).
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef url);
// The info dictionary (owned by the bundle).
CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
// The Info.plist value of key (owned by the bundle), or null.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
// The bundle's folder (the caller releases it).
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// The bundles (type "*.<bundleType>", every folder for a null type) directly inside a folder, sorted by
// name; an empty array for a folder that cannot be read. The caller releases the array.
CFArrayRef CFBundleCreateBundlesFromDirectory(CFAllocatorRef allocator, CFURLRef directoryURL, CFStringRef bundleType);

// A file URL of length bytes of a path; null for an empty path or one holding a zero byte.
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, UInt8 const* buffer, CFIndex length,
                                                 Boolean isDirectory);
// A file URL from text "file://<host>/<escaped path>" or an absolute escaped path; null for another scheme,
// a malformed escape or an escape of a zero byte.
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef text, CFURLRef baseURL);
// The URL's path, percent-escaped (the caller releases it).
CFStringRef CFURLCopyPath(CFURLRef url);
// The file-system path (the caller releases it).
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// The text with every percent escape replaced, except those of characters in leaveEscaped (null: replace
// none). Null for a malformed escape or an escaped zero byte.
CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef allocator, CFStringRef text,
                                                       CFStringRef leaveEscaped);
// Escapes every byte outside letters, digits, "-._~/" and the characters of legalURLCharactersToBeEscaped
// (which are escaped too).
CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef text,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped, CFStringEncoding encoding);

// Not a CoreFoundation call: the calling thread's depth of saved states that load further bundle code
// (a hosted unit whose state loads another unit). Kept here, in the one shared platform library, so that
// every loaded image counts on the same per-thread counter. Enter returns the depth including this level.
int CFBundleEnterNestedLoad();
void CFBundleLeaveNestedLoad();
int CFBundleGetNestedLoadDepth();
