#pragma once
// CoreFoundation stand-in: reference-counted objects that cross a plug-in boundary. An object carries its
// own destructor, so an object made by one loaded module can be released by another (the host releasing a
// plug-in's string). Only what the Audio Unit layer uses is here.

#include <atomic>
#include <cstdint>
#include <string>

typedef unsigned char Boolean;
typedef long CFIndex;
typedef uint32_t CFStringEncoding;
typedef void const* CFAllocatorRef;

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

#define kCFAllocatorDefault nullptr

struct __CFObject
{
  __CFObject() = default;
  __CFObject(__CFObject const&) = delete;
  __CFObject& operator=(__CFObject const&) = delete;
  virtual ~__CFObject() = default;
  mutable std::atomic<long> mRetainCount{1};
};

struct __CFString : __CFObject
{
  std::string mText;  // UTF-8
};

typedef __CFObject const* CFTypeRef;
typedef __CFString const* CFStringRef;

// Adds a reference; returns the object. A null object is returned as is.
CFTypeRef CFRetain(CFTypeRef object);
// Drops a reference; the last one deletes the object. A null object is ignored.
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

// A new string (retain count 1) from zero-terminated UTF-8; null for null text or another encoding.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, char const* text, CFStringEncoding encoding);
// The string's length in bytes of UTF-8.
CFIndex CFStringGetLength(CFStringRef string);
// Copies the string, zero-terminated, into buffer; false (buffer emptied) when it does not fit.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The largest byte count a string of length characters can take in the encoding.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
