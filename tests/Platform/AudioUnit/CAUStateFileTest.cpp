// The host's state files over the CoreFoundation stand-in's dictionary, data, number and string types:
// a round trip, every truncation refused, counts beyond the file refused, and the dictionary's ownership.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace {

using Platform::AUHost::DecodeStateDictionary;
using Platform::AUHost::EncodeStateDictionary;

// Encodes a small state dictionary to bytes, decodes it again and compares the two, then hands the
// decoder damaged copies of those bytes. A second test follows retain counts while dictionary
// entries are set, replaced and dropped. String and MakeState return objects the caller owns, so
// each test releases what it made, and the decoded dictionary is also the caller's to release.
CFStringRef String(char const* text)
{
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

CFMutableDictionaryRef MakeState()
{
  CFMutableDictionaryRef dictionary =
    CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const int64_t version = 0;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &version);
  CFStringRef name = String("Untitled");
  // The closing zero counts as data: sizeof gives 5, and the test later compares all 5 bytes.
  const UInt8 bytes[] = {'<', 'P', '/', '>', 0};
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  CFStringRef keys[] = {String("version"), String("name"), String("QVA_PluginState")};
  CFDictionarySetValue(dictionary, keys[0], number);
  CFDictionarySetValue(dictionary, keys[1], name);
  CFDictionarySetValue(dictionary, keys[2], data);
  // The dictionary keeps its own references, so dropping the creation references here leaves it as
  // the only owner of keys and values.
  for (CFStringRef key : keys)
    CFRelease(key);
  CFRelease(number);
  CFRelease(name);
  CFRelease(data);
  return dictionary;
}

TEST(AUStateFileTest, ADictionaryRoundTripsAndEveryTruncationIsRefused)
{
  CFMutableDictionaryRef state = MakeState();
  std::vector<UInt8> bytes;
  ASSERT_TRUE(EncodeStateDictionary(state, bytes));
  std::string error;
  CFDictionaryRef decoded = DecodeStateDictionary(bytes.data(), bytes.size(), error);
  ASSERT_NE(nullptr, decoded) << error;
  EXPECT_EQ(3, CFDictionaryGetCount(decoded));
  CFStringRef key = String("QVA_PluginState");
  // Borrowed from the decoded dictionary, so it must not be released and is valid only until
  // decoded is.
  auto const* data = static_cast<CFDataRef>(CFDictionaryGetValue(decoded, key));
  ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(data));
  EXPECT_EQ(5, CFDataGetLength(data));
  EXPECT_EQ(0, std::memcmp("<P/>", CFDataGetBytePtr(data), 5));
  // Encoding the decoded copy must give the very same bytes, so the order of entries may not
  // change on the way.
  std::vector<UInt8> again;
  ASSERT_TRUE(EncodeStateDictionary(decoded, again));
  EXPECT_EQ(bytes, again);
  CFRelease(decoded);

  for (size_t size = 0; size < bytes.size(); ++size) {
    CFDictionaryRef truncated = DecodeStateDictionary(bytes.data(), size, error);
    EXPECT_EQ(nullptr, truncated) << size;
    if (truncated)
      CFRelease(truncated);
  }
  std::vector<UInt8> extra = bytes;
  extra.push_back(0);
  EXPECT_EQ(nullptr, DecodeStateDictionary(extra.data(), extra.size(), error));
  std::vector<UInt8> huge = bytes;
  // All ones read the same in either byte order. The error must mention the count, so a refusal
  // for another reason does not pass.
  huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
  EXPECT_EQ(nullptr, DecodeStateDictionary(huge.data(), huge.size(), error));
  EXPECT_NE(std::string::npos, error.find("count")) << error;
  CFRelease(key);
  CFRelease(state);
}

TEST(AUStateFileTest, DictionariesRetainWhatTheyHoldAndReplaceEqualKeys)
{
  CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  CFStringRef key = String("k");
  // A separate object with equal text, so the replacement below works only if keys are compared by
  // content and not by address.
  CFStringRef sameKey = String("k");
  CFStringRef first = String("one");
  CFStringRef second = String("two");
  CFDictionarySetValue(dictionary, key, first);
  EXPECT_EQ(2, CFGetRetainCount(first));
  CFDictionarySetValue(dictionary, sameKey, second);
  EXPECT_EQ(1, CFDictionaryGetCount(dictionary));
  EXPECT_EQ(1, CFGetRetainCount(first)) << "the replaced value is released";
  EXPECT_EQ(second, CFDictionaryGetValue(dictionary, key));
  EXPECT_EQ(nullptr, CFDictionaryGetValue(dictionary, second)) << "no such key";
  EXPECT_EQ(nullptr, CFDictionaryGetValue(dictionary, nullptr));
  // A state holding a type the file cannot store is not encoded.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(array, first);
  EXPECT_EQ(2, CFGetRetainCount(first)) << "an array made with the type callbacks retains";
  CFStringRef nested = String("nested");
  CFDictionarySetValue(dictionary, nested, array);
  CFRelease(nested);
  std::vector<UInt8> bytes;
  EXPECT_FALSE(EncodeStateDictionary(dictionary, bytes));
  EXPECT_TRUE(bytes.empty());
  // The dictionary now holds the last reference to the array. Releasing the dictionary frees the
  // array, which in turn gives back its reference on first, from 2 to 1.
  CFRelease(array);
  CFRelease(dictionary);
  EXPECT_EQ(1, CFGetRetainCount(first));
  for (CFStringRef string : {key, sameKey, first, second})
    CFRelease(string);
}

} // namespace
