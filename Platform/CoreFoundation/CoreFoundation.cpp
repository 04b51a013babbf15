#include "Platform/CoreFoundation/CoreFoundation.h"

#include <cstring>

CFTypeRef CFRetain(CFTypeRef object)
{
  if (object)
    object->mRetainCount.fetch_add(1, std::memory_order_relaxed);
  return object;
}

void CFRelease(CFTypeRef object)
{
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
  buffer[0] = 0;
  if (!string || encoding != kCFStringEncodingUTF8 || static_cast<CFIndex>(string->mText.size()) >= bufferSize)
    return false;
  std::memcpy(buffer, string->mText.c_str(), string->mText.size() + 1);
  return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding)
{
  return length * 4;
}
