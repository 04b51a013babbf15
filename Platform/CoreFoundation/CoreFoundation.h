#pragma once
// CoreFoundation stand-in: reference-counted objects that cross a plug-in boundary. An object carries its
// own destructor, so an object made by one loaded module can be released by another (the host releasing a
// plug-in's string). Only what the Audio Unit layer uses is here.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef unsigned char Boolean;
typedef long CFIndex;
typedef uint32_t CFStringEncoding;
typedef void const* CFAllocatorRef;
typedef unsigned long CFTypeID;
typedef uint8_t UInt8;

enum : CFTypeID {
  kCFOtherTypeID = 0,
  kCFStringTypeID = 7,
  kCFDataTypeID = 20,
  kCFDictionaryTypeID = 18,
  kCFArrayTypeID = 19,
  kCFBooleanTypeID = 21,
  kCFNumberTypeID = 22,
  kCFURLTypeID = 29,
};

enum : CFStringEncoding { kCFStringEncodingUTF8 = 0x08000100 };

#define kCFAllocatorDefault nullptr

struct __CFObject
{
  explicit __CFObject(CFTypeID typeID = kCFOtherTypeID) : mTypeID(typeID) {}
  __CFObject(__CFObject const&) = delete;
  __CFObject& operator=(__CFObject const&) = delete;
  virtual ~__CFObject() = default;
  mutable std::atomic<long> mRetainCount{1};
  const CFTypeID mTypeID;
};

struct __CFString : __CFObject
{
  __CFString() : __CFObject(kCFStringTypeID) {}
  std::string mText;  // UTF-8
};

typedef __CFObject const* CFTypeRef;
typedef __CFString const* CFStringRef;
typedef CFTypeRef CFPropertyListRef;

// Bytes.
struct __CFData : __CFObject
{
  __CFData() : __CFObject(kCFDataTypeID) {}
  std::vector<UInt8> mBytes;
};
typedef __CFData const* CFDataRef;

// A number, kept as a 64-bit integer and a double.
struct __CFNumber : __CFObject
{
  __CFNumber() : __CFObject(kCFNumberTypeID) {}
  int64_t mInteger = 0;
  double mReal = 0.0;
  bool mIsReal = false;  // made as a floating-point type
};
typedef __CFNumber const* CFNumberRef;

// String keys to retained values, in insertion order; keys compare by text.
struct __CFDictionary : __CFObject
{
  __CFDictionary() : __CFObject(kCFDictionaryTypeID) {}
  ~__CFDictionary() override;
  std::vector<std::pair<CFStringRef, CFTypeRef>> mItems;
};
typedef __CFDictionary const* CFDictionaryRef;
typedef __CFDictionary* CFMutableDictionaryRef;

// Values in order; retained only when made with the type callbacks.
struct __CFArray : __CFObject
{
  __CFArray() : __CFObject(kCFArrayTypeID) {}
  ~__CFArray() override;
  std::vector<void const*> mItems;
  bool mRetainsItems = false;
};
typedef __CFArray const* CFArrayRef;
typedef __CFArray* CFMutableArrayRef;

// A file URL: a POSIX path.
struct __CFURL : __CFObject
{
  __CFURL() : __CFObject(kCFURLTypeID) {}
  std::string mPath;
};
typedef __CFURL const* CFURLRef;

// Callback records: only whether one is given matters here (given: values are retained and released).
struct CFArrayCallBacks
{
  int version;
};
struct CFDictionaryKeyCallBacks
{
  int version;
};
struct CFDictionaryValueCallBacks
{
  int version;
};
extern CFArrayCallBacks const kCFTypeArrayCallBacks;
extern CFDictionaryKeyCallBacks const kCFTypeDictionaryKeyCallBacks;
extern CFDictionaryValueCallBacks const kCFTypeDictionaryValueCallBacks;

typedef int CFNumberType;
enum : CFNumberType { kCFNumberSInt32Type = 3, kCFNumberSInt64Type = 4, kCFNumberFloat64Type = 6 };
typedef int CFURLPathStyle;
enum : CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// The type of an object (kCF...TypeID); kCFOtherTypeID for null.
CFTypeID CFGetTypeID(CFTypeRef object);
inline CFTypeID CFStringGetTypeID() { return kCFStringTypeID; }
inline CFTypeID CFDataGetTypeID() { return kCFDataTypeID; }
inline CFTypeID CFDictionaryGetTypeID() { return kCFDictionaryTypeID; }
inline CFTypeID CFArrayGetTypeID() { return kCFArrayTypeID; }
inline CFTypeID CFNumberGetTypeID() { return kCFNumberTypeID; }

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

// Data: a copy of length bytes (null for a negative length or null bytes with a positive length).
CFDataRef CFDataCreate(CFAllocatorRef allocator, UInt8 const* bytes, CFIndex length);
UInt8 const* CFDataGetBytePtr(CFDataRef data);
CFIndex CFDataGetLength(CFDataRef data);

// Numbers: valuePtr points at a value of the type.
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, void const* valuePtr);
// Whether the number was made from a floating-point type.
Boolean CFNumberIsFloatType(CFNumberRef number);
// Writes the value as the type; false (nothing written) for a null number or an unknown type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

// Dictionaries: keys must be strings; SetValue retains key and value and replaces an equal key's value.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 CFDictionaryKeyCallBacks const* keyCallBacks,
                                                 CFDictionaryValueCallBacks const* valueCallBacks);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, void const* key, void const* value);
// The value of the key (not retained), or null.
void const* CFDictionaryGetValue(CFDictionaryRef dictionary, void const* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);

// Arrays: without callbacks the items are plain pointers, neither retained nor released.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, CFArrayCallBacks const* callBacks);
void CFArrayAppendValue(CFMutableArrayRef array, void const* value);
CFIndex CFArrayGetCount(CFArrayRef array);
// The item at index, or null outside the array.
void const* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// URLs: a file URL of a POSIX path; null for a null or empty path.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
// Copies the path, zero-terminated; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxLength);

// Conveniences of this stand-in for readers of property lists. The value of a UTF-8 key in object when it is a
// dictionary (owned by it), or null; the UTF-8 text of object when it is a string (owned by it), or null.
CFTypeRef CFDictionaryValueOfKey(CFTypeRef object, char const* key);
char const* CFStringText(CFTypeRef object);
