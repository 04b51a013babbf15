// Mutated host states restored into each deliverable: bit flips, truncations, huge counts, wrong types and
// deep nesting in the state document and the base data. Each is applied or refused with a status; a
// refused one leaves every parameter as it was. (Under AddressSanitizer: no crash, no leak.)

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace StateFuzzTestUnit {
namespace {

using Platform::AUHost::CAUBundle;
using Platform::AUHost::CAUHostInstance;

// The folder comes from the CORVEL_TEST_DELIVERABLES macro, which the build has to define as a
// string; "TolvaneMixerMono" becomes TolvaneMixerMono.component inside that folder.
std::string BundlePath(char const* name)
{
  return std::string(CORVEL_TEST_DELIVERABLES) + "/" + name + ".component";
}

// Reads ids 0 to count - 1, so it expects the unit to number its parameters without gaps. The
// values start at zero, so an id whose read writes nothing compares equal in two snapshots.
std::vector<AudioUnitParameterValue> Parameters(AudioUnit unit, UInt32 count)
{
  std::vector<AudioUnitParameterValue> values(count);
  for (UInt32 id = 0; id < count; ++id)
    AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &values[id]);
  return values;
}

// One mutation of the document text.
std::string Mutate(std::string text, std::mt19937& random)
{
  // Gives an index in 0 to n - 1, and 0 for n == 0, where the modulo would be undefined. That 0 is
  // no valid index into an empty text, hence the empty checks in the loops below.
  auto pick = [&](size_t n) { return n ? size_t(random() % n) : 0; };
  switch (random() % 7) {
  case 0:  // bit flips
    for (int i = 0, flips = 1 + int(random() % 8); i < flips && !text.empty(); ++i)
      text[pick(text.size())] ^= char(1 << (random() % 8));
    return text;
  case 1:  // truncation
    // The kept length is at most size - 1, so a non-empty text loses at least its last byte.
    return text.substr(0, pick(text.size()));
  case 2: {  // a huge count
    // The search string is 7 characters long, so the insertion lands just behind the opening quote
    // and the old digits stay: count="12" becomes count="9999999912" or count="-12". Only the
    // first count in the text is hit.
    const size_t at = text.find("count=\"");
    if (at != std::string::npos)
      text.insert(at + 7, random() % 2 ? "99999999" : "-");
    return text;
  }
  case 3: {  // a value of the wrong type
    // Searching from a random offset lets different attributes be hit. A value of "0.5" becomes
    // "abc0.5" or "1e9990.5"; with no attribute behind the offset the text stays unchanged.
    const size_t at = text.find("=\"", pick(text.size()));
    if (at != std::string::npos)
      text.insert(at + 2, random() % 2 ? "abc" : "1e999");
    return text;
  }
  case 4: {  // deep nesting inside the root
    // Without a "<Preset" the inner find gives npos, and a search from npos finds nothing either,
    // so the one check below covers both failures.
    const size_t at = text.find('>', text.find("<Preset"));
    if (at == std::string::npos)
      return text;
    // Between 100 and 5099 levels. Opening and closing tags balance, so the depth is what gets
    // tested rather than a missing end tag.
    const int depth = 100 + int(random() % 5000);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<inputParams>";
      close += "</inputParams>";
    }
    text.insert(at + 1, open + close);
    return text;
  }
  case 5: {  // a duplicated or removed slice
    // The length is drawn from what remains behind from, so the slice stays inside the text; it
    // can be empty.
    const size_t from = pick(text.size()), length = pick(text.size() - from);
    if (random() % 2)
      text.insert(pick(text.size()), text.substr(from, length));
    else
      text.erase(from, length);
    return text;
  }
  default:  // random bytes
    for (int i = 0, n = 1 + int(random() % 16); i < n && !text.empty(); ++i)
      text[pick(text.size())] = char(random());
    return text;
  }
}

class StateFuzzTest : public ::testing::TestWithParam<char const*>
{
};

// A valid state is saved once from one instance, then a mutated copy of it is restored into a
// second instance each round.
TEST_P(StateFuzzTest, MutatedStatesAreAppliedOrRefusedWithoutChange)
{
  CAUBundle bundle;
  std::string error;
  ASSERT_TRUE(bundle.Load(BundlePath(GetParam()), error)) << error;
  CAUHostInstance source(bundle), target(bundle);
  ASSERT_EQ(noErr, source.Open());
  ASSERT_EQ(noErr, target.Open());
  // Ids 1, 5, 9 up to 29 get distinct values, from 0.22 for id 1 to 0.78 for id 29, so the saved
  // state isn't just the defaults.
  for (AudioUnitParameterID id = 1; id < 30; id += 4)
    AudioUnitSetParameter(source.Unit(), id, kAudioUnitScope_Global, 0, 0.2f + 0.02f * float(id), 0);
  CFPropertyListRef saved = nullptr;
  UInt32 size = sizeof saved;
  ASSERT_EQ(noErr,
            AudioUnitGetProperty(source.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size));
  auto const* dictionary = static_cast<CFDictionaryRef>(saved);
  CFStringRef key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  CFStringRef dataKey = CFStringCreateWithCString(nullptr, "data", kCFStringEncodingUTF8);
  // Both data pointers are borrowed from the saved dictionary, which therefore has to stay alive
  // until the rounds are over.
  auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, key));
  auto const* base = static_cast<CFDataRef>(CFDictionaryGetValue(dictionary, dataKey));
  ASSERT_NE(nullptr, document);
  ASSERT_NE(nullptr, base);
  const std::string text(reinterpret_cast<char const*>(CFDataGetBytePtr(document)),
                         size_t(CFDataGetLength(document)));
  UInt32 listSize = 0;
  Boolean writable = false;
  AudioUnitGetPropertyInfo(target.Unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &listSize,
                           &writable);
  const UInt32 count = listSize / sizeof(AudioUnitParameterID);

  // A setting that atoi reads as 0 runs no rounds, and the two counts at the end then fail.
  const int rounds = std::getenv("AUPLUGIN_STATE_FUZZ_ROUNDS") ? std::atoi(std::getenv("AUPLUGIN_STATE_FUZZ_ROUNDS"))
                                                               : 10000;
  // The fixed seed repeats the same mutations on every run, so the round number in a failure
  // message is enough to find the case again.
  std::mt19937 random(20261217u);
  int applied = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    // Every round starts from the unmodified entries, so mutations don't pile up across rounds.
    for (auto const& item : dictionary->mItems)
      CFDictionarySetValue(state, item.first, item.second);
    const std::string mutated = Mutate(text, random);
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(mutated.data()), CFIndex(mutated.size()));
    CFDictionarySetValue(state, key, data);
    CFRelease(data);
    if (round % 10 == 0) {  // the base data too
      std::string bytes(reinterpret_cast<char const*>(CFDataGetBytePtr(base)), size_t(CFDataGetLength(base)));
      bytes = Mutate(bytes, random);
      CFDataRef mutatedBase = CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(bytes.data()), CFIndex(bytes.size()));
      CFDictionarySetValue(state, dataKey, mutatedBase);
      CFRelease(mutatedBase);
    }
    // Taken anew each round, because states applied earlier have already changed the target.
    const std::vector<AudioUnitParameterValue> before = Parameters(target.Unit(), count);
    CFPropertyListRef list = state;
    const OSStatus status =
      AudioUnitSetProperty(target.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &list, sizeof list);
    CFRelease(state);
    if (status == noErr) {
      ++applied;
      continue;
    }
    ++refused;
    // The comparison is exact, and a not-a-number parameter fails it too, since it never equals
    // itself.
    ASSERT_EQ(before, Parameters(target.Unit(), count)) << "round " << round << " refused with " << status;
  }
  // Guards against an empty result: with all states refused, or all accepted, one of the two paths
  // would have gone unchecked.
  EXPECT_GT(applied, 0);
  EXPECT_GT(refused, 0);
  CFRelease(key);
  CFRelease(dataKey);
  CFRelease(saved);
}

INSTANTIATE_TEST_SUITE_P(Builds, StateFuzzTest,
                         ::testing::Values("TolvaneMixerMono", "TolvaneMixerDual", "TolvaneMixerStereo"));

} // namespace
} // namespace StateFuzzTestUnit
