/*
 * Implements the counted objects and the string, data, number, dictionary, array and URL types
 * built on them. Creators hand back an object with a count of one, which the caller balances with
 * CFRelease; the last release runs the virtual destructor, and for dictionaries and retaining
 * arrays that releases the contents in turn. Getters return borrowed pointers that live no longer
 * than their owner. Only the count is atomic: contents have no lock, so changing a container while
 * another thread uses it needs outside synchronisation.
 */
#include "Platform/CoreFoundation/CoreFoundation.h"

#include <cstring>

CFTypeRef CFRetain(CFTypeRef object)
{
  // Relaxed order is enough, since the caller already holds a reference that keeps the object
  // alive.
  if (object)
    object->mRetainCount.fetch_add(1, std::memory_order_relaxed);
  return object;
}

void CFRelease(CFTypeRef object)
{
  // fetch_sub gives the count before the subtraction, so 1 means this was the last reference.
  // Acquire-release order makes other threads' earlier writes visible before the delete.
  if (object && object->mRetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete object;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
  return object ? object->mRetainCount.load(std::memory_order_relaxed) : 0;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, char const* text, CFStringEncoding encoding)
{
  if (!text || encoding != kCFStringEncodingUTF8)
    return nullptr;
  __CFString* string = new __CFString;
  string->mText = text;
  return string;
}

CFIndex CFStringGetLength(CFStringRef string)
{
  return string ? static_cast<CFIndex>(string->mText.size()) : 0;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
  if (!buffer || bufferSize <= 0)
    return false;
  // Emptied before the checks, so a failure leaves a zero-terminated text. The terminator needs a
  // byte too: a 4-byte text fails with bufferSize 4 and fits with 5.
  buffer[0] = 0;
  if (!string || encoding != kCFStringEncodingUTF8 || static_cast<CFIndex>(string->mText.size()) >= bufferSize)
    return false;
  std::memcpy(buffer, string->mText.c_str(), string->mText.size() + 1);
  return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding)
{
  // UTF-8 takes at most 4 bytes a character; the terminating zero is not counted, so a buffer
  // needs one more.
  return length * 4;
}

CFArrayCallBacks const kCFTypeArrayCallBacks{0};
CFDictionaryKeyCallBacks const kCFTypeDictionaryKeyCallBacks{0};
CFDictionaryValueCallBacks const kCFTypeDictionaryValueCallBacks{0};

CFTypeID CFGetTypeID(CFTypeRef object)
{
  return object ? object->mTypeID : kCFOtherTypeID;
}

// ---- Data ----

CFDataRef CFDataCreate(CFAllocatorRef, UInt8 const* bytes, CFIndex length)
{
  if (length < 0 || (length > 0 && !bytes))
    return nullptr;
  __CFData* data = new __CFData;
  data->mBytes.assign(bytes, bytes + length);
  return data;
}

UInt8 const* CFDataGetBytePtr(CFDataRef data)
{
  return data && !data->mBytes.empty() ? data->mBytes.data() : nullptr;
}

CFIndex CFDataGetLength(CFDataRef data)
{
  return data ? static_cast<CFIndex>(data->mBytes.size()) : 0;
}

// ---- Numbers ----

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, void const* valuePtr)
{
  if (!valuePtr)
    return nullptr;
  __CFNumber* number = new __CFNumber;
  switch (type) {
  case kCFNumberSInt32Type: {
    int32_t value;
    std::memcpy(&value, valuePtr, sizeof value);
    number->mInteger = value;
    number->mReal = value;
    break;
  }
  case kCFNumberSInt64Type: {
    int64_t value;
    std::memcpy(&value, valuePtr, sizeof value);
    number->mInteger = value;
    number->mReal = static_cast<double>(value);
    break;
  }
  case kCFNumberFloat64Type: {
    double value;
    std::memcpy(&value, valuePtr, sizeof value);
    number->mReal = value;
    number->mIsReal = true;
    // Converting a double outside the int64_t range is undefined, so the range is tested first:
    // 2.7 gives 2, while 1e19 gives 0, as does NaN, which fails both comparisons.
    number->mInteger = value >= -9.2e18 && value <= 9.2e18 ? static_cast<int64_t>(value) : 0;
    break;
  }
  default:
    delete number;
    return nullptr;
  }
  return number;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
  return number && number->mIsReal;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr)
{
  if (!number || !valuePtr)
    return false;
  switch (type) {
  case kCFNumberSInt32Type: {
    // The narrowed value is written even when it does not fit, and the result then tells of the
    // loss: 4294967297 writes 1 and returns false.
    const int32_t value = static_cast<int32_t>(number->mInteger);
    std::memcpy(valuePtr, &value, sizeof value);
    return value == number->mInteger;
  }
  case kCFNumberSInt64Type:
    std::memcpy(valuePtr, &number->mInteger, sizeof number->mInteger);
    return true;
  case kCFNumberFloat64Type:
    std::memcpy(valuePtr, &number->mReal, sizeof number->mReal);
    return true;
  default:
    return false;
  }
}

// ---- Dictionaries ----

__CFDictionary::~__CFDictionary()
{
  for (auto& item : mItems) {
    CFRelease(item.first);
    CFRelease(item.second);
  }
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, CFDictionaryKeyCallBacks const*,
                                                 CFDictionaryValueCallBacks const*)
{
  __CFDictionary* dictionary = new __CFDictionary;
  // Capacity is only a hint: outside 1 to 1023 nothing is reserved and the vector grows as items
  // arrive.
  if (capacity > 0 && capacity < 1024)
    dictionary->mItems.reserve(static_cast<size_t>(capacity));
  return dictionary;
}

namespace {
CFStringRef AsString(void const* key)
{
  CFTypeRef object = static_cast<CFTypeRef>(key);
  // The pointer must be null or one of these objects, because its type is read through it; null
  // and other types give null.
  return CFGetTypeID(object) == kCFStringTypeID ? static_cast<CFStringRef>(object) : nullptr;
}
} // namespace

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, void const* key, void const* value)
{
  CFStringRef name = AsString(key);
  if (!dictionary || !name)
    return;
  CFTypeRef object = static_cast<CFTypeRef>(value);
  // Retained before the old value is released, so setting the same object again cannot delete it
  // in between.
  CFRetain(object);
  for (auto& item : dictionary->mItems)
    if (item.first->mText == name->mText) {
      CFRelease(item.second);
      item.second = object;
      return;
    }
  // Only a new entry retains its key; a replacement keeps the key object already stored.
  CFRetain(name);
  dictionary->mItems.emplace_back(name, object);
}

void const* CFDictionaryGetValue(CFDictionaryRef dictionary, void const* key)
{
  CFStringRef name = AsString(key);
  if (!dictionary || !name || CFGetTypeID(dictionary) != kCFDictionaryTypeID)
    return nullptr;
  for (auto const& item : dictionary->mItems)
    if (item.first->mText == name->mText)
      return item.second;
  return nullptr;
}

CFTypeRef CFDictionaryValueOfKey(CFTypeRef object, char const* key)
{
  // Null fails the type test too, so lookups in nested dictionaries can be chained without
  // checking each step.
  if (CFGetTypeID(object) != kCFDictionaryTypeID || key == nullptr)
    return nullptr;
  for (auto const& item : static_cast<CFDictionaryRef>(object)->mItems)
    if (item.first->mText == key)
      return item.second;
  return nullptr;
}

char const* CFStringText(CFTypeRef object)
{
  return CFGetTypeID(object) == kCFStringTypeID ? static_cast<CFStringRef>(object)->mText.c_str() : nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
  return dictionary ? static_cast<CFIndex>(dictionary->mItems.size()) : 0;
}

// ---- Arrays ----

__CFArray::~__CFArray()
{
  if (mRetainsItems)
    for (void const* item : mItems)
      CFRelease(static_cast<CFTypeRef>(item));
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, CFArrayCallBacks const* callBacks)
{
  __CFArray* array = new __CFArray;
  // Must stay as set here: the destructor releases exactly when appending retained, and a change
  // in between would unbalance the counts.
  array->mRetainsItems = callBacks != nullptr;
  if (capacity > 0 && capacity < 1024)
    array->mItems.reserve(static_cast<size_t>(capacity));
  return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, void const* value)
{
  if (!array)
    return;
  if (array->mRetainsItems)
    CFRetain(static_cast<CFTypeRef>(value));
  array->mItems.push_back(value);
}

CFIndex CFArrayGetCount(CFArrayRef array)
{
  return array ? static_cast<CFIndex>(array->mItems.size()) : 0;
}

void const* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index)
{
  if (!array || index < 0 || index >= static_cast<CFIndex>(array->mItems.size()))
    return nullptr;
  return array->mItems[static_cast<size_t>(index)];
}

// ---- URLs ----

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean)
{
  if (!path || path->mText.empty() || style != kCFURLPOSIXPathStyle)
    return nullptr;
  __CFURL* url = new __CFURL;
  url->mPath = path->mText;
  return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxLength)
{
  if (!url || !buffer || maxLength <= 0 || static_cast<CFIndex>(url->mPath.size()) >= maxLength)
    return false;
  std::memcpy(buffer, url->mPath.c_str(), url->mPath.size() + 1);
  return true;
}
