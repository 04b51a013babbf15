#pragma once
// Property lists: dictionaries, arrays, strings, data, numbers and booleans. Written as binary property
// lists ("bplist00"); read from binary or XML. Both readers treat their bytes as outside input: offsets,
// counts, object references and nesting are checked, and a list that refers back into itself is refused.

#include <string>

#include "Platform/CoreFoundation/CoreFoundation.h"

typedef uint32_t CFOptionFlags;  // as in CFRunLoop.h

// Booleans: two shared constants, never freed.
struct __CFBoolean : __CFObject
{
  explicit __CFBoolean(bool value) : __CFObject(kCFBooleanTypeID), mValue(value)
  {
    mRetainCount.store(1L << 40);  // never reaches 0
  }
  const bool mValue;
};
typedef __CFBoolean const* CFBooleanRef;
extern CFBooleanRef const kCFBooleanTrue;
extern CFBooleanRef const kCFBooleanFalse;
inline CFTypeID CFBooleanGetTypeID() { return kCFBooleanTypeID; }
Boolean CFBooleanGetValue(CFBooleanRef boolean);

// An error: a code and a description.
struct __CFError : __CFObject
{
  __CFError() : __CFObject(kCFOtherTypeID) {}
  CFIndex mCode = 0;
  std::string mDescription;
};
typedef __CFError const* CFErrorRef;
// The error's description (the caller releases it).
CFStringRef CFErrorCopyDescription(CFErrorRef error);
CFIndex CFErrorGetCode(CFErrorRef error);

typedef CFIndex CFPropertyListFormat;
enum : CFPropertyListFormat {
  kCFPropertyListOpenStepFormat = 1,
  kCFPropertyListXMLFormat_v1_0 = 100,
  kCFPropertyListBinaryFormat_v1_0 = 200,
};
enum : CFOptionFlags { kCFPropertyListImmutable = 0 };
enum : CFIndex { kCFPropertyListReadCorruptError = 3840, kCFPropertyListWriteStreamError = 3851 };

// Deepest nesting of containers either reader accepts, and the writer writes.
constexpr int kCFPropertyListMaxDepth = 128;

// The list written in format (binary only); null with an error (the caller releases it) for another format,
// a value that is not a property list, a dictionary key that is not a string, a list that contains itself
// or one nested deeper than kCFPropertyListMaxDepth.
CFDataRef CFPropertyListCreateData(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);
// A new property list (the caller releases it) from binary or XML bytes; format, when given, receives the
// form that was read. Null with an error for anything malformed.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);

// The same readers on plain bytes; error receives the reason of a refusal.
CFPropertyListRef CFPropertyListCreateFromBytes(UInt8 const* bytes, size_t size, CFPropertyListFormat* format,
                                                std::string& error);

// Whether two property lists hold the same values (dictionaries compare regardless of order).
bool CFPropertyListEqual(CFPropertyListRef a, CFPropertyListRef b);
