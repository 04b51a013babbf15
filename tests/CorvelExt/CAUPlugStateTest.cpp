// The adapter's properties, factory presets and host state over the mono build.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelExt/AUPlugin/CAUEditorRecord.h"
#include "Support/AUPlugTestSupport.h"

namespace {

using AUPlugTest::CPlugHost;
using CorvelExt::AUPlugin::CAUPlug;

// Reads each input parameter's value straight from the plug-in's adapters, in index order, so the
// numbers are the plug-in's own and not the normalised ones the host reads. Two such lists can be
// compared whole in one expectation, which the tests use to show that a state arrived or that
// nothing moved.
std::vector<double> ParameterValues(CPlugHost& host)
{
  std::vector<double> values;
  CAUPlug& plug = host.Plug();
  for (int i = 0; i < plug.GetInputParams().GetCount(); ++i)
    values.push_back(plug.GetInputParams().GetAdapter(i).GetValue());
  return values;
}

// Asks the unit for its class info and hands the dictionary to the caller, who releases it. The
// checks are EXPECT and not ASSERT because a fatal check ends its function with a plain return,
// which does not compile in a function that returns a value.
CFDictionaryRef SaveState(CPlugHost& host)
{
  CFPropertyListRef state = nullptr;
  UInt32 size = sizeof state;
  EXPECT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                        &size));
  EXPECT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(state));
  return static_cast<CFDictionaryRef>(state);
}

// The property's value is the reference itself, so the call passes the address of the local
// pointer and the size of a pointer, not the size of the dictionary. The argument has the general
// property list type, so a test can also hand in something that is no dictionary.
OSStatus RestoreState(CPlugHost& host, CFPropertyListRef state)
{
  return AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                              sizeof state);
}

// The key under which the plug-in's own document sits in the state, beside the entries of the base
// state. It is made on first use and kept for the rest of the run, so callers must not release it.
CFStringRef Key()
{
  static CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  return key;
}

// Moves a few parameters away from their defaults through the host.
void ChangeParameters(CPlugHost& host)
{
  // The values rise with the ID and stay inside the normalised range: ID 1 gets 0.35, 3 gets 0.45,
  // 7 gets 0.65 and 12 gets 0.9. ID 0 is left out because it is the bypass. A failed ASSERT leaves
  // only this helper; the calling test runs on.
  for (AudioUnitParameterID id : {1u, 3u, 7u, 12u})
    ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), id, kAudioUnitScope_Global, 0, 0.3f + 0.05f * float(id), 0));
}

TEST(AUPlugStateTest, StateSavedAndRestoredInANewInstanceGivesTheSameParameters)
{
  CPlugHost source;
  ASSERT_EQ(noErr, source.Open());
  ChangeParameters(source);
  CFDictionaryRef state = SaveState(source);
  auto const* data = static_cast<CFDataRef>(CFDictionaryGetValue(state, Key()));
  ASSERT_NE(nullptr, data);
  // A length of 1 would be the closing zero alone, with no document in front of it.
  ASSERT_GT(CFDataGetLength(data), 1);
  EXPECT_EQ(0, CFDataGetBytePtr(data)[CFDataGetLength(data) - 1]) << "the document ends with a zero byte";
  EXPECT_NE(nullptr, std::strstr(reinterpret_cast<char const*>(CFDataGetBytePtr(data)), "<Preset"));

  CPlugHost target;
  ASSERT_EQ(noErr, target.Open());
  // Without this the comparison after the restore would prove nothing: a new instance that already
  // had the source's values would pass even if it ignored the state.
  ASSERT_NE(ParameterValues(source), ParameterValues(target));
  ASSERT_EQ(noErr, RestoreState(target, state));
  EXPECT_EQ(ParameterValues(source), ParameterValues(target));
  for (AudioUnitParameterID id : {1u, 3u, 7u, 12u}) {
    // The host reads the restored values (normalised).
    AudioUnitParameterValue restored = 0.0f;
    ASSERT_EQ(noErr, AudioUnitGetParameter(target.Unit(), id, kAudioUnitScope_Global, 0, &restored));
    // The host's parameter ID is also the index of the input parameter. The adapter gives the
    // plain value, so it is normalised before it is compared with what the host read.
    auto& adapter = target.Plug().GetInputParams().GetAdapter(int(id));
    EXPECT_FLOAT_EQ(float(adapter.ToNormalized(adapter.GetValue())), restored) << id;
  }
  CFRelease(state);
}

TEST(AUPlugStateTest, ADictionaryWithoutTheKeyChangesNothingAndARefusedDocumentIsAnError)
{
  CPlugHost source, target;
  ASSERT_EQ(noErr, source.Open());
  ASSERT_EQ(noErr, target.Open());
  ChangeParameters(source);
  CFDictionaryRef saved = SaveState(source);
  // Taken before the first restore. Each case below has to leave the target at these values, which
  // is why they can all share one instance.
  const std::vector<double> before = ParameterValues(target);

  // The base state alone: answered 0, the plug-in's parameters as they were.
  CFMutableDictionaryRef withoutKey = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  // The other entries are copied one by one, so the missing document is the only difference from a
  // good state.
  for (auto const& item : saved->mItems)
    if (item.first->mText != "QVA_PluginState")
      CFDictionarySetValue(withoutKey, item.first, item.second);
  EXPECT_EQ(noErr, RestoreState(target, withoutKey));
  EXPECT_EQ(before, ParameterValues(target));
  AudioUnitParameterValue hostValue = 0.0f;
  // The plug-in could keep its values while the ones the host sees are reset, so parameter 3 is
  // also read through the host and compared with the normalised old value.
  ASSERT_EQ(noErr, AudioUnitGetParameter(target.Unit(), 3, kAudioUnitScope_Global, 0, &hostValue));
  EXPECT_FLOAT_EQ(float(target.Plug().GetInputParams().GetAdapter(3).ToNormalized(before[3])), hostValue);

  // Documents that do not parse or are not a state: an error status, nothing changed.
  for (std::string const& text : {std::string("<Preset><unclosed"), std::string("not xml at all"),
                                   std::string("<Other/>"), std::string()}) {
    // The other entries stay as in the good state, so a refusal has to come from the data under
    // the plug-in's key.
    CFMutableDictionaryRef damaged = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (auto const& item : saved->mItems)
      CFDictionarySetValue(damaged, item.first, item.second);
    // The length is that of the text alone, without the closing zero a saved document has. The
    // empty text gives data of length 0.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.data()), CFIndex(text.size()));
    CFDictionarySetValue(damaged, Key(), data);
    CFRelease(data);
    EXPECT_NE(noErr, RestoreState(target, damaged)) << text;
    EXPECT_EQ(before, ParameterValues(target)) << text;
    CFRelease(damaged);
  }
  // A value of the wrong type under the key, and a state that is no dictionary.
  CFMutableDictionaryRef wrongType = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  // Each key is stored as its own value, which puts a string where the plug-in's key should hold
  // data. The other keys hold strings as well.
  for (auto const& item : saved->mItems)
    CFDictionarySetValue(wrongType, item.first, item.first);
  EXPECT_NE(noErr, RestoreState(target, wrongType));
  // The key string stands in for the whole state: a valid property list object, but not a
  // dictionary.
  EXPECT_NE(noErr, RestoreState(target, Key()));
  EXPECT_EQ(before, ParameterValues(target));
  CFRelease(wrongType);
  CFRelease(withoutKey);
  CFRelease(saved);
}

// A copy of a saved state with one number replaced, or with the plug-in document replaced.
CFMutableDictionaryRef Altered(CFDictionaryRef saved, char const* presetName, char const* numberKey, int64_t number,
                               std::string const* text)
{
  // Starts with all entries of the saved state and then overwrites some, since setting a key that
  // is present replaces its value. The caller releases the result.
  CFMutableDictionaryRef state = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (auto const& item : saved->mItems)
    CFDictionarySetValue(state, item.first, item.second);
  CFStringRef name = CFStringCreateWithCString(nullptr, "name", kCFStringEncodingUTF8);
  CFStringRef foreign = CFStringCreateWithCString(nullptr, presetName, kCFStringEncodingUTF8);
  // The name is replaced in each copy, whatever else changes, so a restore that got as far as the
  // preset betrays itself by the new name.
  CFDictionarySetValue(state, name, foreign);
  CFRelease(foreign);
  CFRelease(name);
  // A null key leaves the numbers as saved, and the number argument is then not used.
  if (numberKey) {
    CFStringRef key = CFStringCreateWithCString(nullptr, numberKey, kCFStringEncodingUTF8);
    CFNumberRef value = CFNumberCreate(nullptr, kCFNumberSInt64Type, &number);
    CFDictionarySetValue(state, key, value);
    CFRelease(value);
    CFRelease(key);
  }
  if (text) {
    // The extra byte takes in the closing zero of c_str(), as in a saved document, so a refusal is
    // due to the text and not to a missing end.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text->c_str()), CFIndex(text->size() + 1));
    CFDictionarySetValue(state, Key(), data);
    CFRelease(data);
  }
  return state;
}

// The target first gets a known preset name and known host values, then four states it must
// refuse, and last a good one. Each refusal is checked in three places, the plug-in's values, the
// current preset and the values the host reads, because a restore that gives up halfway could
// change one and leave the others.
TEST(AUPlugStateTest, AStateOfAnotherBuildOrARefusedDocumentChangesNothing)
{
  CPlugHost source, target;
  ASSERT_EQ(noErr, source.Open());
  ASSERT_EQ(noErr, target.Open());
  ChangeParameters(source);
  CFDictionaryRef saved = SaveState(source);
  auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(saved, Key()));
  ASSERT_NE(nullptr, document);
  // Read as a C string, which relies on the zero byte at the end of the saved document.
  std::string hugeCount = reinterpret_cast<char const*>(CFDataGetBytePtr(document));
  const size_t count = hugeCount.find("count=\"");
  ASSERT_NE(std::string::npos, count);
  // The offset of 7 steps over the characters of count=" so the digits land in front of the number
  // already there: a count of 5 would become 999999995. The markup stays well formed and only the
  // count is out of proportion to the items.
  hugeCount.insert(count + 7, "99999999");

  // The target's current preset and an off-grid host value of a stepped parameter ("Bands"), which a
  // re-write from the plug-in's values would move.
  CFMutableDictionaryRef own = Altered(saved, "Mine", nullptr, 0, nullptr);
  ASSERT_EQ(noErr, RestoreState(target, own));
  CFRelease(own);
  ASSERT_NE(nullptr, target.Plug().GetCurrentPreset().presetName);
  // Kept as a copy, because a later restore may replace the string object the preset points to.
  const std::string presetName = target.Plug().GetCurrentPreset().presetName->mText;
  ASSERT_EQ("Mine", presetName);
  // The restore above gave the target the source's values, so an unwanted load of the same
  // document would show in few places. Parameter 1 is one of them: 0.35 in the source, 0.51 here.
  // The preset name is the other.
  ASSERT_EQ(noErr, AudioUnitSetParameter(target.Unit(), 1, kAudioUnitScope_Global, 0, 0.51f, 0));
  const std::vector<double> before = ParameterValues(target);
  UInt32 parameterCount = target.Plug().Globals().GetElement(0)->GetNumberOfParameters();
  // These are later compared for exact equality and not with a float tolerance, because a value
  // nobody wrote must come back unchanged.
  std::vector<AudioUnitParameterValue> hostBefore(parameterCount);
  for (UInt32 id = 0; id < parameterCount; ++id)
    ASSERT_EQ(noErr, AudioUnitGetParameter(target.Unit(), id, kAudioUnitScope_Global, 0, &hostBefore[id]));

  const int64_t stereo = 0x54765374;  // 'TvSt'
  struct Case
  {
    char const* name;
    char const* key;
    int64_t number;
    std::string const* text;
  };
  // Each case changes one thing besides the name. The first three keep the good document, so the
  // number alone must cause the refusal; the last keeps the numbers, so the document must.
  for (Case const& c : {Case{"the stereo build's state", "subtype", stereo, nullptr},
                        Case{"another maker's state", "manufacturer", 0x41424344, nullptr},
                        Case{"an instrument's state", "type", 0x61756D75, nullptr},
                        Case{"a document the core refuses", nullptr, 0, &hugeCount}}) {
    CFMutableDictionaryRef state = Altered(saved, "A foreign preset", c.key, c.number, c.text);
    EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue, RestoreState(target, state)) << c.name;
    CFRelease(state);
    EXPECT_EQ(before, ParameterValues(target)) << c.name;
    ASSERT_NE(nullptr, target.Plug().GetCurrentPreset().presetName) << c.name;
    EXPECT_EQ(presetName, target.Plug().GetCurrentPreset().presetName->mText) << c.name;
    for (UInt32 id = 0; id < parameterCount; ++id) {
      AudioUnitParameterValue value = 0.0f;
      ASSERT_EQ(noErr, AudioUnitGetParameter(target.Unit(), id, kAudioUnitScope_Global, 0, &value));
      EXPECT_EQ(hostBefore[id], value) << c.name << ", parameter " << id;
    }
  }
  // The state of this build still loads.
  EXPECT_EQ(noErr, RestoreState(target, saved));
  // The refusals have left the target able to load, and parameter 1 is back from 0.51 to the
  // source's value.
  EXPECT_EQ(ParameterValues(source), ParameterValues(target));
  CFRelease(saved);
}

TEST(AUPlugStateTest, PropertyErrorsAndAnswers)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  // One bypass, 51 inputs and 24 outputs make 76 parameters with the IDs 0 to 75, so the count
  // itself is the first ID that must be refused.
  const UInt32 count = 1 + 51 + 24;
  UInt32 size = 0;
  Boolean writable = false;
  // The info call takes the parameter ID as the element. The value calls below carry it inside the
  // request and pass element 0.
  for (AudioUnitPropertyID id : {kAudioUnitProperty_ParameterStringFromValue, kAudioUnitProperty_ParameterValueFromString})
    EXPECT_EQ(kAudioUnitErr_InvalidElement,
              AudioUnitGetPropertyInfo(host.Unit(), id, kAudioUnitScope_Global, count, &size, &writable));

  AudioUnitParameterStringFromValue toText{count, nullptr, nullptr};
  size = sizeof toText;
  EXPECT_EQ(kAudioUnitErr_InvalidElement, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterStringFromValue,
                                                                kAudioUnitScope_Global, 0, &toText, &size));
  CFStringRef text = CFStringCreateWithCString(nullptr, "On", kCFStringEncodingUTF8);
  AudioUnitParameterValueFromString fromText{count, text, 0.0f};
  size = sizeof fromText;
  EXPECT_EQ(kAudioUnitErr_InvalidElement, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterValueFromString,
                                                                kAudioUnitScope_Global, 0, &fromText, &size));
  fromText.inParamID = 0;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterValueFromString,
                                        kAudioUnitScope_Global, 0, &fromText, &size));
  EXPECT_EQ(1.0f, fromText.outValue) << "\"On\" of \"Bypass\"";
  CFRelease(text);
  text = CFStringCreateWithCString(nullptr, "##", kCFStringEncodingUTF8);
  fromText.inString = text;
  // ID 1 exists, so this refusal is about the text, and its status differs from the one for an
  // unknown ID.
  fromText.inParamID = 1;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterValueFromString, kAudioUnitScope_Global, 0,
                                 &fromText, &size));
  CFRelease(text);

  // Eight bytes cover only one of the struct's two pointers on a 64-bit build. The full struct is
  // accepted even though both pointers are null.
  AUMIDIOutputCallbackStruct callback{nullptr, nullptr};
  EXPECT_EQ(kAudioUnitErr_InvalidParameter, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_MIDIOutputCallback,
                                                                 kAudioUnitScope_Global, 0, &callback, 8));
  EXPECT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0,
                                        &callback, sizeof callback));

  // The offline-render flag a host sets: read back, four bytes only.
  UInt32 offline = 7;
  size = sizeof offline;
  // The variable holds 7 before this read and 0 before the later one, so the expected 0 and 1 can
  // only have been written by the unit.
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0,
                                        &offline, &size));
  EXPECT_EQ(0u, offline);
  offline = 1;
  EXPECT_EQ(kAudioUnitErr_InvalidParameter, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_OfflineRender,
                                                                 kAudioUnitScope_Global, 0, &offline, 2));
  EXPECT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0,
                                        &offline, sizeof offline));
  offline = 0;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0,
                                        &offline, &size));
  EXPECT_EQ(1u, offline);

  CFArrayRef names = nullptr;
  size = sizeof names;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_MIDIOutputCallbackInfo, kAudioUnitScope_Global,
                                        0, &names, &size));
  ASSERT_EQ(1, CFArrayGetCount(names));
  EXPECT_EQ("MIDI Out", static_cast<CFStringRef>(CFArrayGetValueAtIndex(names, 0))->mText);
  CFRelease(names);

  AUPreset preset{1000, nullptr};
  EXPECT_EQ(kAudioUnitErr_InvalidProperty, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_PresentPreset,
                                                                kAudioUnitScope_Global, 0, &preset, sizeof preset));
  EXPECT_EQ(noErr, host.Plug().GetPresets(nullptr)) << "nothing requested, nothing built";

  // The view bundle: beside the module, under Resources; without the folder the property is not found.
  AudioUnitCocoaViewInfo view{};
  size = sizeof view;
  // The rmdir that follows clears an empty bundle folder left by an earlier run that stopped
  // early; otherwise the two not-found checks would fail.
  const std::string bundle = CAUPlug::GetCocoaViewBundlePath();
  ::rmdir(bundle.c_str());
  EXPECT_EQ(fnfErr, AudioUnitGetPropertyInfo(host.Unit(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0,
                                             &size, &writable));
  EXPECT_EQ(fnfErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &view,
                                         &size));
  const std::string resources = bundle.substr(0, bundle.find_last_of('/'));
  // True only if this call made the folder. If it was there already, mkdir fails and the cleanup
  // leaves it alone.
  const bool madeResources = ::mkdir(resources.c_str(), 0755) == 0;
  ASSERT_EQ(0, ::mkdir(bundle.c_str(), 0755)) << bundle;
  size = sizeof view;
  EXPECT_EQ(noErr, AudioUnitGetPropertyInfo(host.Unit(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0,
                                            &size, &writable));
  EXPECT_EQ(sizeof view, size);
  // The status is kept and checked only after the folders are removed, since an ASSERT at this
  // point would return and leave them on disk.
  const OSStatus status = AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0,
                                               &view, &size);
  ::rmdir(bundle.c_str());
  if (madeResources)
    ::rmdir(resources.c_str());
  ASSERT_EQ(noErr, status);
  const std::string path = view.mCocoaAUViewBundleLocation->mPath;
  EXPECT_NE(std::string::npos, path.find("/../Resources/QVTolvaneMixer2MonoCocoaUI.bundle")) << path;
  EXPECT_EQ("QVTolvaneMixer2MonoCocoaUI_ViewFactory", view.mCocoaAUViewClass[0]->mText);
  // The caller owns both the location and the class name that the property handed out.
  CFRelease(view.mCocoaAUViewBundleLocation);
  CFRelease(view.mCocoaAUViewClass[0]);
}

TEST(AUPlugStateTest, FactoryPresetsAreListedAndApplied)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  CFArrayRef presets = nullptr;
  UInt32 size = sizeof presets;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                                        &presets, &size));
  const CFIndex count = CFArrayGetCount(presets);
  auto const& core = host.Plug().GetCore().GetFactoryPresets();
  ASSERT_EQ(core.GetCount(), count);
  // A preset's number is its index in the core's list, so order and names must both agree.
  for (CFIndex i = 0; i < count; ++i) {
    auto const* preset = static_cast<AUPreset const*>(CFArrayGetValueAtIndex(presets, i));
    EXPECT_EQ(SInt32(i), preset->presetNumber);
    EXPECT_EQ(std::string(core.GetItem(int(i)).GetName()), preset->presetName->mText);
  }
  CFRelease(presets);
  // With no presets there is nothing to choose, and the index count - 1 below would be -1.
  if (count == 0)
    return;
  // The number alone makes the choice; the name stays null. With more than one preset the last one
  // has a number other than 0, the value the record read back starts with.
  AUPreset chosen{SInt32(count - 1), nullptr};
  ASSERT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                        &chosen, sizeof chosen));
  AUPreset current{};
  size = sizeof current;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                        &current, &size));
  EXPECT_EQ(chosen.presetNumber, current.presetNumber);
  ASSERT_NE(nullptr, current.presetName);
  EXPECT_EQ(std::string(core.GetItem(int(count - 1)).GetName()), current.presetName->mText);
  CFRelease(current.presetName);
}

TEST(AUPlugStateTest, TheEditorPropertyHandsAVersionedRecord)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  UInt32 size = 0;
  // Starts as true, so the false expected below has to come from the call.
  Boolean writable = true;
  ASSERT_EQ(noErr, AudioUnitGetPropertyInfo(host.Unit(), 64000, kAudioUnitScope_Global, 0, &size, &writable));
  ASSERT_EQ(sizeof(CorvelExt::AUPlugin::CAUEditorRecord), size);
  EXPECT_FALSE(writable);
  CorvelExt::AUPlugin::CAUEditorRecord record{};
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), 64000, kAudioUnitScope_Global, 0, &record, &size));
  EXPECT_EQ(CorvelExt::AUPlugin::kAUEditorRecordMagic, record.mMagic);
  EXPECT_EQ(host.Plug().GetCore().GetPluginGUI(), CorvelExt::AUPlugin::EditorFromRecord(&record, size));

  // The view side refuses what is not a record of this version.
  auto* fake = reinterpret_cast<Corvel::Audio::Plugin::IPluginGUI*>(&record);
  // The editor pointer is not null, so a null answer can only come from the checks. Here the
  // version is 1 and the magic is wrong; the next record has the right magic and version 2.
  CorvelExt::AUPlugin::CAUEditorRecord wrong{0x12345678u, 1, fake};
  EXPECT_EQ(nullptr, CorvelExt::AUPlugin::EditorFromRecord(&wrong, sizeof wrong));
  wrong = {CorvelExt::AUPlugin::kAUEditorRecordMagic, 2, fake};
  EXPECT_EQ(nullptr, CorvelExt::AUPlugin::EditorFromRecord(&wrong, sizeof wrong));
  // The size passed is that of one pointer, less than a whole record, so the size has to be
  // checked before the fields are relied on.
  EXPECT_EQ(nullptr, CorvelExt::AUPlugin::EditorFromRecord(&fake, sizeof fake)) << "a bare pointer";
  UInt32 declared = 0;
  EXPECT_EQ(noErr, AudioUnitGetPropertyInfo(host.Unit(), 1000, kAudioUnitScope_Global, 0, &declared, &writable));
  EXPECT_EQ(4u, declared);
}

} // namespace
