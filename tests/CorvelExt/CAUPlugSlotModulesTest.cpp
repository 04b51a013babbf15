// A restored state whose slots name plug-in modules that hang: their checks run together, before the slots
// load one by one, and each slot takes its verdict from the one check of its file.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/UserFolders.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "Support/AUPlugTestSupport.h"

namespace CAUPlugSlotModulesTestUnit {
namespace {

using AUPlugTest::CPlugHost;

// Each check of a module that hangs lasts this long.
constexpr double kTimeLimit = 2.0;

CFStringRef Key()
{
  static CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  return key;
}

std::string DocumentOf(CFDictionaryRef state)
{
  auto const* data = static_cast<CFDataRef>(CFDictionaryGetValue(state, Key()));
  return data != nullptr ? std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(data))) : std::string();
}

// The stored form of slot property k holding the VST 2 bundle at path, as the plug-in core writes it for a
// plug-in it could not load.
std::string SlotElement(int k, std::string const& path)
{
  Corvel::Audio::VSTHost::CVSTPluginPropertyValue value;
  value.SetPlugin(nullptr, path.c_str(), 0);
  Corvel::Serialization::CXmlDataObject document("Preset", 0);
  Corvel::Serialization::CTypeSerializer typed(&value);
  const std::string name = "obj" + std::to_string(k);
  EXPECT_TRUE(document.WriteObject(name.c_str(), typed));
  char* text = nullptr;
  EXPECT_TRUE(document.Print(text));
  const std::string printed = text != nullptr ? text : "";
  delete[] text;
  const size_t begin = printed.find("<" + name + " ");
  const size_t end = printed.find("</" + name + ">", begin);
  EXPECT_NE(std::string::npos, end) << printed;
  if (end == std::string::npos)
    return std::string();
  // Without a state of the plug-in (a value that never loaded holds an empty one).
  std::string element = printed.substr(begin, end + name.size() + 3 - begin);
  const size_t held = element.find(" savedState=\"1\"");
  const size_t empty = element.find("<plugin0/>");
  EXPECT_TRUE(held != std::string::npos && empty != std::string::npos) << element;
  if (held != std::string::npos && empty != std::string::npos) {
    element.erase(empty, 10);
    element.replace(held, 15, " savedState=\"0\"");
  }
  return element;
}

// state with its slot properties 0, 1, ... holding the bundles (the other slots as saved).
CFDictionaryRef WithSlots(CFDictionaryRef state, std::vector<std::string> const& bundles)
{
  std::string text = DocumentOf(state);
  const size_t slots = text.find("<inputCustomProperties");
  for (size_t k = 0; k < bundles.size(); ++k) {
    const std::string name = "obj" + std::to_string(k);
    const size_t begin = slots == std::string::npos ? slots : text.find("<" + name + " ", slots);
    EXPECT_NE(std::string::npos, begin) << text.substr(0, 2000);
    if (begin == std::string::npos)
      return nullptr;
    const size_t open = text.find('>', begin);
    const size_t end = text[open - 1] == '/' ? open + 1 : text.find("</" + name + ">", begin) + name.size() + 3;
    text.replace(begin, end - begin, SlotElement(int(k), bundles[k]));
  }
  CFMutableDictionaryRef copy = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (auto const& item : state->mItems)
    CFDictionarySetValue(copy, item.first, item.second);
  CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.c_str()), CFIndex(text.size() + 1));
  CFDictionarySetValue(copy, Key(), data);
  CFRelease(data);
  return copy;
}

TEST(AUPlugSlotModulesTest, SlotsOfModulesThatHangAreCheckedTogetherAndEachFileOnce)
{
  CPlugHost source;
  ASSERT_EQ(noErr, source.Open());
  // Seven copies of the plug-in that hangs when opened, none checked yet: six in the user's VST folder, one
  // outside every plug-in folder (a stored path never loads it, so it is never checked either).
  const std::string home = Corvel::System::GetUserHomeFolder();
  std::vector<std::string> bundles;
  for (int k = 1; k <= 7; ++k) {
    const std::string bundle = home + (k < 7 ? "/.vst" : "/elsewhere") + "/Hang" + std::to_string(k) + ".vst";
    bundles.push_back(bundle);
    ASSERT_EQ(0, std::system(("mkdir -p '" + bundle + "/Contents/MacOS' && cp '" CORVEL_TEST_VST_FOLDER
                              "/Faulty/Hanging.vst/Contents/MacOS/Hanging.so' '" + bundle + "/Contents/MacOS/Hang" +
                              std::to_string(k) + ".so'")
                                 .c_str()));
  }
  CFPropertyListRef saved = nullptr;
  UInt32 size = sizeof saved;
  ASSERT_EQ(noErr, AudioUnitGetProperty(source.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                        &saved, &size));
  auto const* state = static_cast<CFDictionaryRef>(saved);

  Platform::SetModuleCheckTimeLimit(kTimeLimit);
  // Each restore: its time and the checks it ran. A slot whose module hangs is refused; the state restores.
  struct SRestore
  {
    char const* mName;
    std::vector<std::string> mSlots;
    int mChecks;
    double mSeconds = 0.0;
  } restores[] = {
      {"one slot", {bundles[0]}, 1},
      {"four slots", {bundles[1], bundles[2], bundles[3], bundles[4]}, 4},
      {"a module in two slots", {bundles[5], bundles[5]}, 1},
      {"the four again", {bundles[1], bundles[2], bundles[3], bundles[4]}, 0},
      {"a slot outside the plug-in folders", {bundles[6]}, 0},
  };
  for (SRestore& restore : restores) {
    CFDictionaryRef const slots = WithSlots(state, restore.mSlots);
    ASSERT_NE(nullptr, slots) << restore.mName;
    CPlugHost target;
    ASSERT_EQ(noErr, target.Open());
    const int runs = Platform::GetModuleCheckRuns();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(noErr, AudioUnitSetProperty(target.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                          &slots, sizeof slots))
        << restore.mName;
    restore.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(restore.mChecks, Platform::GetModuleCheckRuns() - runs) << restore.mName << ": each file is checked once";
    CFRelease(slots);
    std::printf("%s: %.2f s\n", restore.mName, restore.mSeconds);
  }
  Platform::SetModuleCheckTimeLimit(0.0);
  CFRelease(saved);

  // One slot waits out the time limit; four together wait about as long, where one after another they would
  // wait four times as long.
  EXPECT_GE(restores[0].mSeconds, kTimeLimit);
  EXPECT_LT(restores[1].mSeconds, 2.0 * restores[0].mSeconds);
  EXPECT_LT(restores[3].mSeconds, 0.5 * restores[0].mSeconds) << "the verdicts are kept";
  EXPECT_LT(restores[4].mSeconds, 0.5 * restores[0].mSeconds) << "never checked";
}

} // namespace
} // namespace CAUPlugSlotModulesTestUnit
