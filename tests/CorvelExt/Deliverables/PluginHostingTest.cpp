// Plug-in hosting end to end: the stereo deliverable in au-host snapshot with "Bands" at 1, driven by a step
// file (clicks on its slot buttons, menu choices, file dialogs and message boxes answered by the AppKit
// stand-in's scripts, MIDI through the host, renders and states). Each run has a temporary home (HOME names
// it): the global model's preferences live
// there, its ~/.vst3 holds the VST3 test module, and the component folders name the build's bundles. The
// VST 2 test plug-in comes from the build's VST folder, which the bar's folder button makes the VST plug-ins
// folder.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "DeliverableTestSupport.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"
#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace PluginHostingTestUnit {
namespace {

using namespace DeliverableTestSupport;

// Centres of controls in the stereo editor (from its top-left corner): band 1's slot buttons and the bar's
// VST plug-ins folder button.
char const* const kSlot1 = "740 265";
char const* const kSlot2 = "828 265";
char const* const kSlot3 = "740 290";
char const* const kFolderButton = "828 17";
// How often a restored plug-in's chunk is asked for before a save that follows the restore in au-host (the
// steps the undo history takes after the restore).
std::uint64_t const kGrowthsBeforeTheSave = 2;
// The "Gain" label of band 1 in the mono editor: it opens the control's MIDI menu.
char const* const kMonoBandGainLabel = "270 307";
// "B1 Gain" of the mono build: its input parameter index.
int const kMonoBandGain = 5;

// (Found by hand: the standard library's regular expressions recurse per character and overflow the stack
// on the long values of a state.)
std::string Attribute(std::string const& element, std::string const& name)
{
  std::string const key = " " + name + "=\"";
  size_t const begin = element.find(key);
  size_t const end = begin == std::string::npos ? begin : element.find('"', begin + key.size());
  if (end == std::string::npos)
    return "<no " + name + ">";
  return element.substr(begin + key.size(), end - begin - key.size());
}

// The attributes of an element as name="value" texts, sorted: two elements whose attributes differ only in
// order give the same list.
std::vector<std::string> AttributeSet(std::string const& element)
{
  std::vector<std::string> attributes;
  size_t at = element.find(' ');
  while (at != std::string::npos) {
    size_t const equals = element.find("=\"", at);
    size_t const end = equals == std::string::npos ? equals : element.find('"', equals + 2);
    if (end == std::string::npos)
      break;
    attributes.push_back(element.substr(at + 1, end + 1 - at - 1));
    at = element.find(' ', end);
  }
  std::sort(attributes.begin(), attributes.end());
  return attributes;
}

// The first element of text that starts with start (its tag up to '>').
std::string Element(std::string const& text, std::string const& start)
{
  size_t const begin = text.find(start);
  size_t const end = begin == std::string::npos ? begin : text.find('>', begin);
  return end == std::string::npos ? std::string() : text.substr(begin, end + 1 - begin);
}

std::vector<unsigned char> Base64(std::string const& text)
{
  std::vector<unsigned char> bytes;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    char const* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char const* const at = c != '\0' ? std::strchr(alphabet, c) : nullptr;
    if (at == nullptr)
      continue;
    value = (value << 6) | unsigned(at - alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>((value >> bits) & 0xFF));
    }
  }
  return bytes;
}

std::string Base64Text(std::vector<unsigned char> const& bytes)
{
  char const* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned const chunk = unsigned(bytes[i]) << 16 | (i + 1 < bytes.size() ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (i + 2 < bytes.size() ? unsigned(bytes[i + 2]) : 0u);
    text += alphabet[(chunk >> 18) & 63];
    text += alphabet[(chunk >> 12) & 63];
    text += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
  }
  return text;
}

// The text of the "QVA_PluginState" item of a state dictionary.
std::string PluginStateText(CFDictionaryRef state)
{
  CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(state, key));
  CFRelease(key);
  if (document == nullptr || CFGetTypeID(document) != CFDataGetTypeID())
    return std::string();
  return std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(document)), size_t(CFDataGetLength(document)));
}

// A saved state of the stereo deliverable: its plug-in state text and the stored values of its slots.
struct SSavedState
{
  std::string mText;
  std::string mError;

  explicit SSavedState(std::string const& path)
  {
    CFDictionaryRef const state = Platform::AUHost::LoadStateFile(path, mError);
    if (state == nullptr)
      return;
    mText = PluginStateText(state);
    CFRelease(state);
  }

  // The stored value of slot property k ("dsp.input_property<k>"), its element and content.
  std::string Slot(int k) const
  {
    std::string const open = "<obj" + std::to_string(k) + " ", close = "</obj" + std::to_string(k) + ">";
    size_t const begin = mText.find(open);
    size_t const end = mText.find(close, begin);
    return begin == std::string::npos || end == std::string::npos ? std::string() : mText.substr(begin, end - begin);
  }
  // The element of the slot's value (the one that names its type).
  std::string SlotValue(int k) const
  {
    std::string const slot = Slot(k);
    for (char const* type : {" type=\"vst\"", " type=\"vst3\"", " type=\"au\""}) {
      size_t const at = slot.find(type);
      if (at == std::string::npos)
        continue;
      size_t const begin = slot.rfind('<', at);
      return slot.substr(begin, slot.find('>', at) + 1 - begin);
    }
    return std::string();
  }
  // The plug-in state text of the Audio Unit in slot k: its chunk is a property list holding the unit's state.
  std::string HostedUnitText(int k) const
  {
    std::string const chunk = Attribute(Element(Slot(k), "<plugin"), "chunk");
    if (chunk.empty() || chunk[0] == '<')
      return std::string();
    std::vector<unsigned char> const bytes = Base64(chunk);
    CFDataRef const data = CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size()));
    CFPropertyListRef const list = CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr);
    CFRelease(data);
    if (list == nullptr)
      return std::string();
    std::string const text = CFGetTypeID(list) == CFDictionaryGetTypeID()
                                 ? PluginStateText(static_cast<CFDictionaryRef>(list))
                                 : std::string();
    CFRelease(list);
    return text;
  }
};

class PluginHostingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/plugin-hosting-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    mHome = mFolder + "/home";
    ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mHome + "/.vst3") + " && cp -R " +
                              ShellQuoted(std::string(CORVEL_TEST_VST3_FOLDER) + "/TestGain.vst3") + " " +
                              ShellQuoted(mHome + "/.vst3/"))
                                 .c_str()));
    // The silence that sets the formats (48 kHz, two channels) and leaves the analyser empty; the sine
    // that is measured.
    ASSERT_TRUE(WriteSine(mFolder + "/silence.wav", 2, 4800, 0.0));
    ASSERT_TRUE(WriteSine(mFolder + "/sine.wav", 2, 48000, 0.5));  // -6 dBFS, 1 s
  }
  void TearDown() override { std::system(("rm -rf " + ShellQuoted(mFolder)).c_str()); }

  // au-host in the temporary home. The deliverable keeps process-long registries (bundles, components,
  // event listeners) whose memory the leak checker reports once the bundle is unloaded at exit: the
  // hosted runs leave leak checking to the in-process tests.
  std::string Host(std::string const& arguments, int& status)
  {
    std::string const environment = mEnvironment + "HOME=" + ShellQuoted(mHome) + " CORVEL_AU_COMPONENTS_PATH=" +
                                    ShellQuoted(CORVEL_TEST_DELIVERABLES) +
                                    " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"";
    return RunCommand(environment + " timeout 300 " + ShellQuoted(CORVEL_TEST_AU_HOST) + " " + arguments, status);
  }

  // The stereo deliverable with "Bands" at 1 (after the state, when one is loaded) running the steps; the
  // output, which must end with status 0.
  std::string Session(std::string const& name, std::vector<std::string> const& steps, std::string const& state = "")
  {
    int status = -1;
    std::string const output = Run(name, steps, state, status);
    EXPECT_EQ(0, status) << name << ":\n" << output;
    for (char const* problem : {"alert ", "unused answer", "not chosen", "not answered", "unexpected window"})
      EXPECT_EQ(std::string::npos, output.find(problem)) << name << ": " << problem << "\n" << output;
    return output;
  }

  // Session without its checks: the output and the exit status.
  std::string Run(std::string const& name, std::vector<std::string> const& steps, std::string const& state, int& status)
  {
    std::ofstream file(mFolder + "/" + name + ".steps");
    for (std::string const& step : steps)
      file << step << "\n";
    file.close();
    return Host("snapshot --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) +
                    " --out " + ShellQuoted(mFolder + "/" + name + ".png") + " --play " +
                    ShellQuoted(mFolder + "/silence.wav") + " " + mSettings + " --steps " +
                    ShellQuoted(mFolder + "/" + name + ".steps") +
                    (state.empty() ? std::string() : " --load-state " + ShellQuoted(state)),
                status);
  }

  // The folder button makes the build's VST folder the VST plug-ins folder; "Load VST...", "Load VST3..."
  // and "Load AU..." load the VST 2 test plug-in, the VST3 test module's gain and the mono deliverable into
  // slots 1, 2 and 3; the newest window is the mono deliverable's editor.
  std::vector<std::string> LoadThreeSteps() const
  {
    return {
        "file " + std::string(CORVEL_TEST_VST_FOLDER),
        std::string("click ") + kFolderButton,
        "menu Load VST...",
        "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/Foo.vst",
        std::string("click ") + kSlot1,
        "pump 200",
        "menu Load VST3...",
        "file " + mHome + "/.vst3/TestGain.vst3",
        "choose Test Gain",
        std::string("click ") + kSlot2,
        "pump 200",
        "menu Load AU...",
        "file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono"),
        std::string("click ") + kSlot3,
        "pump 500",
        "window newest",
    };
  }

  // Learns CC 20 on the mono editor's "B1 Gain" and sends it at 0 and 127, saving the state after each.
  static std::vector<std::string> LearnSteps(std::string const& atZero, std::string const& atTop)
  {
    return {
        "menu MIDI Learn", std::string("click ") + kMonoBandGainLabel,
        "cc 1 20 64",      "pump 100",
        "cc 1 20 0",       "pump 100",
        "state " + atZero, "cc 1 20 127",
        "pump 100",        "state " + atTop,
        "window host",
    };
  }

  std::string Render(std::string const& out, std::string const& options = "")
  {
    int status = -1;
    std::string const output =
        Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --in " +
                 ShellQuoted(mFolder + "/sine.wav") + " --out " + ShellQuoted(out) + " " + options,
             status);
    EXPECT_EQ(0, status) << output;
    return output;
  }

  // The level of a rendered file minus that of the stereo deliverable alone at "Bands" 1, per channel.
  std::vector<double> LevelsBelowUnity(std::string const& path)
  {
    std::string const unity = mFolder + "/unity.wav";
    Render(unity, "--set \"Bands=1\"");
    int channels = 0, unityChannels = 0;
    std::vector<float> const samples = ReadFloatWav(path, channels);
    std::vector<float> const reference = ReadFloatWav(unity, unityChannels);
    std::vector<double> levels;
    for (int c = 0; c < channels && c < unityChannels; ++c)
      levels.push_back(SecondHalfLevel(samples, channels, c) - SecondHalfLevel(reference, unityChannels, c));
    return levels;
  }

  // Compares a picture with the checked-in one of that name, within 2 a channel.
  void ExpectPicture(std::string const& picture, char const* reference)
  {
    int status = -1;
    std::string const differences =
        RunCommand(std::string(CORVEL_TEST_IMAGE_COMPARE) + " --png " + ShellQuoted(picture) + " --compare " +
                       ShellQuoted(std::string(CORVEL_TEST_HOSTING_PICTURES) + "/" + reference) +
                       " --tolerance 2 --max-differing-percent 0",
                   status);
    EXPECT_EQ(0, status) << reference << ": " << differences;
  }

  // A state of the stereo deliverable with Chunky<k> of ~/.vst in slot k - 1, for k up to slots, each without
  // its chunk (so that each starts from its own): made from one saved with Chunky1 in slot 1, its chunk left
  // out, repeated for the others.
  void WriteChunkyState(int slots, std::string const& path)
  {
    std::string const folder = mHome + "/.vst";
    ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(folder)).c_str()));
    std::string const chunky = std::string(CORVEL_TEST_VST_FOLDER) + "/Chunky.vst/Contents/MacOS/Chunky.so";
    for (int k = 1; k <= slots; ++k)
      ASSERT_EQ(0, std::system(("cp " + ShellQuoted(chunky) + " " +
                                ShellQuoted(folder + "/Chunky" + std::to_string(k) + ".so"))
                                   .c_str()));
    mEnvironment = "TEST_VST_CHUNK_BYTES=16 ";
    Session("one", {"menu Load VST...", "file " + folder + "/Chunky1.so", std::string("click ") + kSlot1, "pump 100",
                    "state " + mFolder + "/one"});
    {
      std::string error;
      CFDictionaryRef const state = Platform::AUHost::LoadStateFile(mFolder + "/one", error);
      ASSERT_NE(nullptr, state) << error;
      std::string text = PluginStateText(state);
      size_t const begin = text.find("<obj0 "), end = text.find("</obj0>");
      ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << text.substr(0, 2000);
      std::string slot = text.substr(begin, end + 7 - begin);
      size_t const chunk = slot.find(" chunk=\"");
      ASSERT_NE(std::string::npos, chunk) << slot;
      slot.erase(chunk, slot.find('"', chunk + 8) + 1 - chunk);
      for (int k = slots - 1; k >= 0; --k) {
        std::string const open = "<obj" + std::to_string(k) + " ", close = "</obj" + std::to_string(k) + ">";
        size_t const at = text.find(open), to = text.find(close, at);
        ASSERT_TRUE(at != std::string::npos && to != std::string::npos) << k;
        std::string copy = slot;
        copy.replace(0, 6, open);
        copy.replace(copy.size() - 7, 7, close);
        size_t const named = copy.find("/Chunky1\"");
        ASSERT_NE(std::string::npos, named) << copy;
        copy.replace(named, 9, "/Chunky" + std::to_string(k + 1) + "\"");
        text.replace(at, to + close.size() - at, copy);
      }
      CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
      CFDataRef const data =
          CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.c_str()), CFIndex(text.size() + 1));
      CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(state), key, data);
      CFRelease(data);
      CFRelease(key);
      ASSERT_TRUE(Platform::AUHost::SaveStateFile(path, state, error)) << error;
      CFRelease(state);
    }
  }

  // Variables set for the host process, each "NAME=value " (the test plug-ins' settings).
  std::string mEnvironment;
  std::string mFolder, mHome;
  // The settings a session starts with.
  std::string mSettings = "--set \"Bands=1\"";
};

TEST_F(PluginHostingTest, ClicksMenusAndDialogsLoadThreePlugInsAndOpenTheDeliverablesEditor)
{
  std::vector<std::string> steps = LoadThreeSteps();
  steps.push_back("window host");
  steps.push_back("state " + mFolder + "/loaded");
  std::string const output = Session("load", steps);

  // Each click opened the empty slot's menu and each choice its dialog, in the folder it starts from.
  EXPECT_NE(std::string::npos, output.find("menu: Load VST... | Load VST3... | Load AU... | Paste (disabled) | --- | "
                                           "Track Undo (checked)\nchose: Load VST...\n"))
      << output;
  EXPECT_NE(std::string::npos, output.find("file dialog: \"Open VST Plug-In (64-bit)\" in " +
                                           std::string(CORVEL_TEST_VST_FOLDER) + "\n"))
      << "the folder button set the VST plug-ins folder\n" << output;
  EXPECT_NE(std::string::npos, output.find("choice: Test Gain | Test Single | Test Orphan\n")) << output;
  int width = 0, height = 0;
  ASSERT_TRUE(DefaultSkinSize(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono", width, height));
  EXPECT_NE(std::string::npos, output.find("window: \"B1 Slot 3: QV Tolvane Mixer 2 (Mono)\" " + std::to_string(width) +
                                           " x " + std::to_string(height) + "\n"))
      << output;

  SSavedState const saved(mFolder + "/loaded");
  ASSERT_FALSE(saved.mText.empty()) << saved.mError;
  struct SSlot
  {
    int mProperty;
    char const* mType;
    char const* mName;
  } const slots[] = {{0, "vst", "Test Effect"}, {1, "vst3", "Test Gain"}, {2, "au", "QV Tolvane Mixer 2 (Mono)"}};
  for (SSlot const& slot : slots) {
    std::string const value = saved.SlotValue(slot.mProperty);
    EXPECT_EQ(slot.mType, Attribute(value, "type")) << slot.mName << ": " << value;
    EXPECT_EQ(slot.mName, Attribute(value, "pluginName")) << value;
  }
  EXPECT_TRUE(saved.SlotValue(3).empty()) << "slot 4 stays empty: " << saved.SlotValue(3);
}

TEST_F(PluginHostingTest, MIDILearnTakesACCSentThroughTheHostAndItMovesTheParameterToItsEnds)
{
  std::vector<std::string> steps = LoadThreeSteps();
  for (std::string const& step : LearnSteps(mFolder + "/at0", mFolder + "/at127"))
    steps.push_back(step);
  std::string const output = Session("learn", steps);
  EXPECT_NE(std::string::npos, output.find("menu: MIDI Learn | MIDI Unlearn")) << output;

  std::string const assignment = "<setting" + std::to_string(kMonoBandGain) + " ";
  std::string const parameter = "p" + std::to_string(kMonoBandGain);
  struct SCase
  {
    char const* mState;
    char const* mEnd;  // the attribute of the assignment the value sits at
  } const cases[] = {{"at0", "min"}, {"at127", "max"}};
  for (SCase const& row : cases) {
    SSavedState const saved(mFolder + "/" + row.mState);
    std::string const mono = saved.HostedUnitText(2);
    ASSERT_FALSE(mono.empty()) << row.mState << ": " << saved.mError;
    size_t const at = mono.find(assignment);
    ASSERT_NE(std::string::npos, at) << mono;
    std::string const setting = mono.substr(at, mono.find('>', at) - at);
    EXPECT_EQ("1", Attribute(setting, "channel")) << setting;
    EXPECT_EQ("20", Attribute(setting, "number")) << setting;
    EXPECT_EQ("1", Attribute(setting, "midiEnabled")) << setting;
    EXPECT_LT(std::atof(Attribute(setting, "min").c_str()), std::atof(Attribute(setting, "max").c_str())) << setting;
    std::string const inputs = Element(mono, "<inputParams ");
    ASSERT_FALSE(inputs.empty()) << mono;
    double const value = std::atof(Attribute(inputs, parameter).c_str());
    double const end = std::atof(Attribute(setting, row.mEnd).c_str());
    EXPECT_DOUBLE_EQ(end, value) << row.mState << ": " << inputs;
  }
}

TEST_F(PluginHostingTest, TheTestGainsTakeNineDecibelsFromASine)
{
  std::vector<std::string> steps = LoadThreeSteps();
  steps.push_back("state " + mFolder + "/loaded");
  Session("load", steps);

  // The VST3 test gain's state is its gain as a float: -3 dB is set in the saved state, which a second
  // instance restores. The VST 2 test plug-in's gain is fixed at -6 dB (0.5).
  std::string error;
  CFDictionaryRef const saved = Platform::AUHost::LoadStateFile(mFolder + "/loaded", error);
  ASSERT_NE(nullptr, saved) << error;
  std::string text = PluginStateText(saved);
  float const gain = float(std::pow(10.0, -3.0 / 20.0));
  std::vector<unsigned char> bytes(sizeof gain);
  std::memcpy(bytes.data(), &gain, sizeof gain);
  size_t const vst3 = text.find("type=\"vst3\"");
  size_t const chunk = text.find(" chunk=\"AACAPw==\"", vst3);  // 1.0
  ASSERT_NE(std::string::npos, chunk) << text;
  text.replace(chunk, std::strlen(" chunk=\"AACAPw==\""), " chunk=\"" + Base64Text(bytes) + "\"");
  CFMutableDictionaryRef const edited = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (auto const& item : saved->mItems)
    CFDictionarySetValue(edited, item.first, item.second);
  CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  CFDataRef const document =
      CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.data()), static_cast<CFIndex>(text.size()));
  CFDictionarySetValue(edited, key, document);
  ASSERT_TRUE(Platform::AUHost::SaveStateFile(mFolder + "/gains", edited, error)) << error;
  CFRelease(document);
  CFRelease(key);
  CFRelease(edited);
  CFRelease(saved);

  Session("gains", {"render " + mFolder + "/sine.wav " + mFolder + "/gains.wav"}, mFolder + "/gains");
  std::vector<double> const levels = LevelsBelowUnity(mFolder + "/gains.wav");
  ASSERT_EQ(2u, levels.size());
  for (double level : levels)
    EXPECT_NEAR(-9.0, level, 0.05);
}

TEST_F(PluginHostingTest, ASecondInstanceRestoresTheSavedPlugInsValuesAndLearntCC)
{
  std::vector<std::string> steps = LoadThreeSteps();
  for (std::string const& step : LearnSteps(mFolder + "/at0", mFolder + "/at127"))
    steps.push_back(step);
  for (std::string const& step : std::vector<std::string>{
           "cc 1 20 64", "render " + mFolder + "/sine.wav " + mFolder + "/first.wav", "state " + mFolder + "/saved"})
    steps.push_back(step);
  Session("first", steps);
  Session("second",
          {"png " + mFolder + "/restored.png", "render " + mFolder + "/sine.wav " + mFolder + "/second.wav",
           "state " + mFolder + "/restored"},
          mFolder + "/saved");

  SSavedState const first(mFolder + "/saved"), second(mFolder + "/restored");
  ASSERT_FALSE(first.mText.empty()) << first.mError;
  ASSERT_FALSE(second.mText.empty()) << second.mError;
  // The same plug-ins, stored alike, with the same values.
  for (int k = 0; k < 3; ++k) {
    std::string const value = first.SlotValue(k), restored = second.SlotValue(k);
    EXPECT_FALSE(value.empty()) << "slot property " << k;
    for (char const* attribute : {"type", "pluginID", "pluginName", "path"})
      EXPECT_EQ(Attribute(value, attribute), Attribute(restored, attribute)) << k << " " << attribute;
  }
  // The VST 2 and VST3 plug-ins' own states; the Audio Unit's below, as its state text.
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(AttributeSet(Element(first.Slot(k), "<plugin")), AttributeSet(Element(second.Slot(k), "<plugin")))
        << "slot property " << k;
  std::string const mono = second.HostedUnitText(2);
  EXPECT_EQ(first.HostedUnitText(2), mono) << "the mono deliverable's values and its learnt CC";
  EXPECT_NE(std::string::npos, mono.find("<setting" + std::to_string(kMonoBandGain) + " channel=\"1\" version=\"3\" "
                                         "number=\"20\" midiEnabled=\"1\""))
      << mono;

  int channels = 0, restoredChannels = 0;
  std::vector<float> const rendered = ReadFloatWav(mFolder + "/first.wav", channels);
  std::vector<float> const restored = ReadFloatWav(mFolder + "/second.wav", restoredChannels);
  ASSERT_EQ(96000u, rendered.size());
  EXPECT_EQ(channels, restoredChannels);
  EXPECT_TRUE(rendered == restored) << "the restored instance renders the same samples";
  ExpectPicture(mFolder + "/restored.png", "restored.png");
}

// A VST 2 plug-in in ~/.vst (so a restore loads it again) whose chunk cannot be kept: larger than a saved
// state keeps, claiming 2^32 + 16 bytes, or in memory that cannot be read. Its state is saved without the
// chunk, with a line naming the slot; the state restores in au-host snapshot (and render, once), with the plug-in
// loaded again at its own settings and its saved parameters (a line again), and every other slot and value
// as saved. A chunk at the bound is saved whole and handed to the plug-in by a new au-host.
TEST_F(PluginHostingTest, ChunksOverTheSavedStatesBoundAreLeftOutAndOnesAtItAreReadBack)
{
  using Corvel::Audio::PluginHost::kMaxSavedPluginDataSize;
  std::string const bound = std::to_string(kMaxSavedPluginDataSize);
  std::string const plugin = mHome + "/.vst/Chunky.so";
  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mHome + "/.vst") + " && cp " +
                            ShellQuoted(std::string(CORVEL_TEST_VST_FOLDER) + "/Chunky.vst/Contents/MacOS/Chunky.so") +
                            " " + ShellQuoted(plugin))
                               .c_str()));
  // Chunky in slot 1, the VST3 test gain in slot 2 and the mono deliverable in slot 3, and band values.
  std::vector<std::string> const load = {
      "menu Load VST...",
      "file " + plugin,
      std::string("click ") + kSlot1,
      "pump 200",
      "menu Load VST3...",
      "file " + mHome + "/.vst3/TestGain.vst3",
      "choose Test Gain",
      std::string("click ") + kSlot2,
      "pump 200",
      "menu Load AU...",
      "file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono"),
      std::string("click ") + kSlot3,
      "pump 500",
  };
  std::string const slot = "B1 Audio Plug-in Slot 1: ";
  std::string const restoredLine =
      slot + "The plug-in \"Test Effect\" is restored without its chunk, which was left out when the state was saved";
  struct SCase
  {
    char const* mName;
    std::string mEnvironment;
    std::string mReason;
  } const cases[] = {
      {"oversized", "TEST_VST_CHUNK_BYTES=" + std::to_string(kMaxSavedPluginDataSize + 1),
       "33554433 bytes are more than a saved state keeps (33554432 bytes)"},
      {"lying", "TEST_VST_CHUNK_BYTES=16 TEST_VST_CHUNK_CLAIM=4294967312",
       "4294967312 bytes are more than a saved state keeps (33554432 bytes)"},
      {"unreadable", "TEST_VST_CHUNK_UNREADABLE=" + bound, bound + " bytes at its address cannot be read"},
  };
  for (SCase const& row : cases) {
    std::string const name = row.mName;
    std::string const savedLine = slot + "The state of the plug-in \"Test Effect\" is saved without its chunk: " +
                                  row.mReason + "; its parameters are saved.\n";
    mEnvironment = row.mEnvironment + " TEST_VST_CHUNK_SEED=1 ";
    mSettings = "--set \"Bands=1\" --set \"B1 Gain=-4.5\"";
    std::vector<std::string> steps = load;
    steps.push_back("state " + mFolder + "/" + name);
    std::string const output = Session(name, steps);
    EXPECT_NE(std::string::npos, output.find(savedLine)) << name << ":\n" << output;

    mSettings = "--set \"Bands=1\"";
    std::string const restored =
        Session(name + "-restored", {"state " + mFolder + "/" + name + "-restored"}, mFolder + "/" + name);
    EXPECT_NE(std::string::npos, restored.find(restoredLine)) << name << ":\n" << restored;
    EXPECT_NE(std::string::npos, restored.find(savedLine)) << name << ", the plug-in loaded again:\n" << restored;
    if (&row == cases) {
      int status = -1;
      std::string const rendered =
          Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) +
                   " --in " + ShellQuoted(mFolder + "/silence.wav") + " --out " +
                   ShellQuoted(mFolder + "/" + name + ".wav") + " --load-state " + ShellQuoted(mFolder + "/" + name),
               status);
      EXPECT_EQ(0, status) << name << ":\n" << rendered;
      EXPECT_NE(std::string::npos, rendered.find(restoredLine)) << name << ":\n" << rendered;
    }

    SSavedState const saved(mFolder + "/" + name), again(mFolder + "/" + name + "-restored");
    ASSERT_FALSE(saved.mText.empty()) << name << ": " << saved.mError;
    ASSERT_FALSE(again.mText.empty()) << name << ": " << again.mError;
    std::string const chunky = Element(saved.Slot(0), "<plugin");
    EXPECT_EQ("<no chunk>", Attribute(chunky, "chunk")) << name;
    EXPECT_EQ("0.5", Attribute(chunky, "p0")) << name << ": " << chunky;
    // Every value of the unit, and every slot, as saved.
    std::string const params = Element(saved.mText, "<inputParams");
    EXPECT_NE(std::string::npos, params.find("=\"-4.49999")) << name << ": " << params.substr(0, 400);
    EXPECT_EQ(AttributeSet(params), AttributeSet(Element(again.mText, "<inputParams"))) << name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FALSE(saved.SlotValue(k).empty()) << name << " " << k;
      EXPECT_EQ(AttributeSet(saved.SlotValue(k)), AttributeSet(again.SlotValue(k))) << name << " " << k;
    }
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(AttributeSet(Element(saved.Slot(k), "<plugin")), AttributeSet(Element(again.Slot(k), "<plugin")))
          << name << " " << k;
    EXPECT_FALSE(saved.HostedUnitText(2).empty()) << name;
    EXPECT_EQ(saved.HostedUnitText(2), again.HostedUnitText(2)) << name;
  }

  // At the bound: saved whole, and handed to the plug-in loaded again (its own chunk has another seed), so
  // that the state saved again holds the same chunk.
  mEnvironment = "TEST_VST_CHUNK_BYTES=" + bound + " TEST_VST_CHUNK_SEED=2 ";
  std::string const atOutput = Session("at", {"menu Load VST...", "file " + plugin, std::string("click ") + kSlot1,
                                              "pump 100", "state " + mFolder + "/at"});
  SSavedState const at(mFolder + "/at");
  ASSERT_FALSE(at.mText.empty()) << at.mError;
  std::string const chunk = Attribute(Element(at.Slot(0), "<plugin"), "chunk");
  EXPECT_EQ(Corvel::Audio::PluginHost::Base64TextSize(kMaxSavedPluginDataSize), chunk.size())
      << atOutput << at.Slot(0).substr(0, 2000);

  mEnvironment = "TEST_VST_CHUNK_BYTES=" + bound + " TEST_VST_CHUNK_SEED=3 ";
  int status = -1;
  std::string const rendered =
      Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --in " +
               ShellQuoted(mFolder + "/silence.wav") + " --out " + ShellQuoted(mFolder + "/again.wav") +
               " --load-state " + ShellQuoted(mFolder + "/at") + " --save-state " + ShellQuoted(mFolder + "/again"),
           status);
  ASSERT_EQ(0, status) << rendered;
  SSavedState const again(mFolder + "/again");
  ASSERT_FALSE(again.mText.empty()) << again.mError;
  EXPECT_TRUE(chunk == Attribute(Element(again.Slot(0), "<plugin"), "chunk")) << "the chunk read back";
}

// A VST3 plug-in in ~/.vst3 whose state cannot be kept (larger than a saved state keeps, claimed by one write
// of a small buffer, written from memory that cannot be read), and an Audio Unit whose state is larger than
// that (the stereo deliverable holding the VST3 plug-in with a 25 MB state): that plug-in's state is left out
// alone, with one line naming its slot; the state restores in a new au-host with the plug-in loaded again at
// its own settings (a line again), and every other slot and value as saved.
TEST_F(PluginHostingTest, AVST3OrAudioUnitStateThatCannotBeKeptIsLeftOutAloneAndTheRestRestores)
{
  using Corvel::Audio::PluginHost::kMaxSavedPluginDataSize;
  std::string const bound = std::to_string(kMaxSavedPluginDataSize);
  std::string const chunky = mHome + "/.vst/Chunky.so";
  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mHome + "/.vst") + " && cp " +
                            ShellQuoted(std::string(CORVEL_TEST_VST_FOLDER) + "/Chunky.vst/Contents/MacOS/Chunky.so") +
                            " " + ShellQuoted(chunky))
                               .c_str()));
  // Chunky in slot 1, the VST3 test gain in slot 2, a deliverable in slot 3 (steps given per case).
  std::vector<std::string> const load = {
      "menu Load VST...",  "file " + chunky,      std::string("click ") + kSlot1, "pump 200",
      "menu Load VST3...", "file " + mHome + "/.vst3/TestGain.vst3", "choose Test Gain",
      std::string("click ") + kSlot2, "pump 200", "menu Load AU..."};
  std::vector<std::string> const mono = {"file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono"),
                                         std::string("click ") + kSlot3, "pump 500", "window host"};
  // The stereo deliverable, holding the VST3 test gain in its own slot 1.
  std::vector<std::string> const nested = {"file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"),
                                           std::string("click ") + kSlot3,
                                           "pump 500",
                                           "window newest",
                                           "menu Load VST3...",
                                           "file " + mHome + "/.vst3/TestGain.vst3",
                                           "choose Test Gain",
                                           std::string("click ") + kSlot1,
                                           "pump 200",
                                           "window host"};
  std::string const vst3 = "B1 Audio Plug-in Slot 2: The state of the plug-in \"Test Gain\" is saved without its "
                           "chunks: its component's ";
  std::string const unit = "B1 Audio Plug-in Slot 3: The state of the plug-in \"QV Tolvane Mixer 2 (Stereo)\" is "
                           "saved without its chunk: ";
  // The line saved begins with mSaved and ends with mReason.
  struct SCase
  {
    char const* mName;
    std::string mEnvironment;
    std::vector<std::string> const* mThird;
    int mLeftOut;
    std::string mSaved, mReason, mRestored;
  } const cases[] = {
      {"oversized", "TEST_VST3_STATE_BYTES=" + bound, &mono, 1, vst3,
       std::to_string(kMaxSavedPluginDataSize + 4) + " bytes are more than a saved state keeps (" + bound + " bytes).",
       "B1 Audio Plug-in Slot 2: The plug-in \"Test Gain\" is restored without its chunks"},
      {"lying", "TEST_VST3_STATE_CLAIM=1000000000", &mono, 1, vst3,
       "1000000004 bytes are more than a saved state keeps (" + bound + " bytes).",
       "B1 Audio Plug-in Slot 2: The plug-in \"Test Gain\" is restored without its chunks"},
      {"unreadable", "TEST_VST3_STATE_UNREADABLE=65536", &mono, 1, vst3, "65536 bytes at its address cannot be read.",
       "B1 Audio Plug-in Slot 2: The plug-in \"Test Gain\" is restored without its chunks"},
      // Slot 2's gain keeps its 25 MB state (under the bound) in both runs.
      {"unit", "TEST_VST3_STATE_BYTES=" + std::to_string(std::uint64_t(25) << 20), &nested, 2, unit,
       " bytes are more than a saved state keeps (" + bound + " bytes).",
       "B1 Audio Plug-in Slot 3: The plug-in \"QV Tolvane Mixer 2 (Stereo)\" is restored without its chunk"},
  };
  for (SCase const& row : cases) {
    std::string const name = row.mName;
    mEnvironment = row.mEnvironment + " ";
    mSettings = "--set \"Bands=1\" --set \"B1 Gain=-4.5\"";
    std::vector<std::string> steps = load;
    steps.insert(steps.end(), row.mThird->begin(), row.mThird->end());
    steps.push_back("state " + mFolder + "/" + name);
    std::string const output = Session(name, steps);
    size_t const begin = output.find(row.mSaved);
    std::string const line =
        begin == std::string::npos ? std::string() : output.substr(begin, output.find('\n', begin) - begin);
    EXPECT_TRUE(line.size() >= row.mReason.size() &&
                line.compare(line.size() - row.mReason.size(), row.mReason.size(), row.mReason) == 0)
        << name << ": " << line << "\n" << output;
    EXPECT_EQ(output.find("is saved without"), output.rfind("is saved without")) << name << ", one line:\n" << output;

    // Restored where the plug-in keeps its state again.
    if (row.mLeftOut == 1)
      mEnvironment.clear();
    mSettings = "--set \"Bands=1\"";
    std::string const restored =
        Session(name + "-restored", {"state " + mFolder + "/" + name + "-restored"}, mFolder + "/" + name);
    EXPECT_NE(std::string::npos, restored.find(row.mRestored)) << name << ":\n" << restored;
    EXPECT_EQ(std::string::npos, restored.find("refused")) << name << ":\n" << restored;

    SSavedState const saved(mFolder + "/" + name), again(mFolder + "/" + name + "-restored");
    ASSERT_FALSE(saved.mText.empty()) << name << ": " << saved.mError;
    ASSERT_FALSE(again.mText.empty()) << name << ": " << again.mError;
    EXPECT_EQ("<no chunk>", Attribute(Element(saved.Slot(row.mLeftOut), "<plugin"), "chunk")) << name;
    // Loaded again, at its own settings: its state is saved again.
    EXPECT_NE("<no chunk>", Attribute(Element(again.Slot(row.mLeftOut), "<plugin"), "chunk")) << name;
    std::string const params = Element(saved.mText, "<inputParams");
    EXPECT_NE(std::string::npos, params.find("=\"-4.49999")) << name << ": " << params.substr(0, 400);
    EXPECT_EQ(AttributeSet(params), AttributeSet(Element(again.mText, "<inputParams"))) << name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FALSE(saved.SlotValue(k).empty()) << name << " " << k;
      EXPECT_EQ(AttributeSet(saved.SlotValue(k)), AttributeSet(again.SlotValue(k))) << name << " " << k;
      if (k == row.mLeftOut)
        continue;
      if (k == 2) {
        EXPECT_FALSE(saved.HostedUnitText(2).empty()) << name;
        EXPECT_EQ(saved.HostedUnitText(2), again.HostedUnitText(2)) << name;
      } else {
        EXPECT_EQ(AttributeSet(Element(saved.Slot(k), "<plugin")), AttributeSet(Element(again.Slot(k), "<plugin")))
            << name << " " << k;
      }
    }
  }
}

// Seven VST 2 plug-ins in ~/.vst, in slots 1 to 7, whose chunks are some 30 MB each (under the bound of
// one chunk; together past the bound of a state document). The state is written: without the largest chunk
// (slot 3's), with a line naming its slot, and with the six others whole. Restored by a new au-host (whose
// plug-ins start from other chunks), each of the six plug-ins gets its chunk back exactly. The state is
// made from one saved with Chunky1 in slot 1, its chunk left out, repeated for the six others.
TEST_F(PluginHostingTest, AStateWhoseChunksWouldPassItsBoundIsWrittenWithoutTheLargest)
{
  int const kSlots = 7, kLargest = 2;
  std::uint64_t const size = std::uint64_t(30) << 20;  // 768 * 40960 bytes
  WriteChunkyState(kSlots, mFolder + "/seven-in");
  if (HasFatalFailure())
    return;

  // Chunky<k> in slot k - 1: a chunk of its own seed; slot 3's 3 bytes larger.
  auto environment = [&](int seeds) {
    std::string text = "TEST_VST_CHUNK_BYTES=" + std::to_string(size) + " TEST_VST_CHUNK_BYTES_Chunky" +
                       std::to_string(kLargest + 1) + "=" + std::to_string(size + 3) + " ";
    for (int k = 1; k <= kSlots; ++k)
      text += "TEST_VST_CHUNK_SEED_Chunky" + std::to_string(k) + "=" + std::to_string(seeds + k) + " ";
    return text;
  };
  std::string const leftOut = "B1 Audio Plug-in Slot 3: The state of the plug-in \"Test Effect\" is saved without its "
                              "chunk: with its " +
                              std::to_string(size + 3) + " bytes the unit's state would pass the " +
                              std::to_string(Corvel::Audio::PluginHost::kMaxStateDocumentSize) +
                              " bytes a state may have; its parameters are saved.\n";
  mEnvironment = environment(0);
  std::string const output = Session("seven", {"state " + mFolder + "/seven"}, mFolder + "/seven-in");
  EXPECT_NE(std::string::npos, output.find(leftOut)) << output;
  EXPECT_EQ(output.find("is saved without its chunk"), output.rfind("is saved without its chunk"))
      << "one line, for the chunk left out:\n" << output;
  mEnvironment = environment(10);
  std::string const restored = Session("again", {"state " + mFolder + "/again"}, mFolder + "/seven");

  // Each state: slot 3 without a chunk, the others with their chunk as the first plug-ins made it.
  for (char const* name : {"seven", "again"}) {
    SSavedState const state(mFolder + "/" + name);
    ASSERT_FALSE(state.mText.empty()) << name << ": " << state.mError;
    EXPECT_LT(state.mText.size(), Corvel::Audio::PluginHost::kMaxStateDocumentSize) << name;
    for (int k = 0; k < kSlots; ++k) {
      std::string const plugin = Element(state.Slot(k), "<plugin");
      EXPECT_NE(std::string::npos, Attribute(state.SlotValue(k), "path").find("/Chunky" + std::to_string(k + 1)))
          << name << " " << k;
      if (k == kLargest) {
        EXPECT_EQ("<no chunk>", Attribute(plugin, "chunk")) << name;
        EXPECT_EQ("0.5", Attribute(plugin, "p0")) << name;
        continue;
      }
      // The chunk's bytes repeat every 256, their Base64 text every 1,024 characters (768 bytes).
      std::vector<unsigned char> period(768);
      for (size_t i = 0; i < period.size(); ++i)
        period[i] = static_cast<unsigned char>(i * 131 + size_t(k + 1));
      std::string const expected = Base64Text(period), chunk = Attribute(plugin, "chunk");
      bool exact = chunk.size() == size / 768 * expected.size();
      for (size_t at = 0; exact && at < chunk.size(); at += expected.size())
        exact = chunk.compare(at, expected.size(), expected) == 0;
      EXPECT_TRUE(exact) << name << ": slot " << k << "'s chunk (" << chunk.size() << " characters)";
    }
  }
  EXPECT_NE(std::string::npos, restored.find(leftOut)) << restored;
}

// A slot whose saved data its plug-in does not take: the VST 2 plug-in's data with another unique id, or
// under another plug-in's item; the Audio Unit's data with other component codes, or in the VST 2 format.
// The state restores in a new au-host: that plug-in is loaded at its own settings (its chunk the one it
// starts with, not bypassed) with one line naming the slot, and every other slot and value is as saved.
TEST_F(PluginHostingTest, ASlotsDataThatItsPlugInDoesNotTakeIsLeftOutAloneOnRestore)
{
  std::string const chunky = mHome + "/.vst/Chunky.so";
  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mHome + "/.vst") + " && cp " +
                            ShellQuoted(std::string(CORVEL_TEST_VST_FOLDER) + "/Chunky.vst/Contents/MacOS/Chunky.so") +
                            " " + ShellQuoted(chunky))
                               .c_str()));
  mEnvironment = "TEST_VST_CHUNK_BYTES=16 TEST_VST_CHUNK_SEED=1 ";
  mSettings = "--set \"Bands=1\" --set \"B1 Gain=-4.5\"";
  Session("saved", {"menu Load VST...", "file " + chunky, std::string("click ") + kSlot1, "pump 200", "menu Load AU...",
                    "file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono"), std::string("click ") + kSlot2,
                    "pump 500", "window host", "state " + mFolder + "/saved"});
  SSavedState const saved(mFolder + "/saved");
  ASSERT_FALSE(saved.mText.empty()) << saved.mError;
  std::string const vst = Element(saved.Slot(0), "<plugin"), au = Element(saved.Slot(1), "<plugin");
  ASSERT_NE("<no uniqueID>", Attribute(vst, "uniqueID")) << vst;
  ASSERT_NE("<no auId.subType>", Attribute(au, "auId.subType")) << au.substr(0, 400);
  std::string const vstItem = vst.substr(0, vst.find(' ')), auItem = au.substr(0, au.find(' '));
  // The element's text with one attribute's value replaced.
  auto with = [](std::string element, std::string const& name, std::string const& value) {
    size_t const at = element.find(" " + name + "=\"") + name.size() + 3;
    return element.replace(at, element.find('"', at) - at, value);
  };
  std::string const vstSlot = "B1 Audio Plug-in Slot 1: The plug-in \"Test Effect\"";
  std::string const auSlot = "B1 Audio Plug-in Slot 2: The plug-in \"QV Tolvane Mixer 2 (Mono)\"";
  struct SCase
  {
    char const* mName;
    std::string mFrom, mTo;  // the element replaced, and by what
    int mSlot;
    std::string mLine;
  } const cases[] = {
      {"another unique id", vst, with(with(vst, "uniqueID", "1"), "bypassed", "1"), 0, vstSlot},
      {"another plug-in's item", vst, "<plugin1" + vst.substr(vstItem.size()), 0, vstSlot},
      {"other component codes", au, with(with(au, "auId.subType", "1"), "bypassed", "1"), 1, auSlot},
      {"the VST 2 format", au, auItem + vst.substr(vstItem.size()), 1, auSlot},
  };
  for (SCase const& row : cases) {
    std::string const name = row.mName;
    {
      std::string error;
      CFDictionaryRef const state = Platform::AUHost::LoadStateFile(mFolder + "/saved", error);
      ASSERT_NE(nullptr, state) << error;
      std::string text = PluginStateText(state);
      size_t const at = text.find(row.mFrom);
      ASSERT_NE(std::string::npos, at) << name;
      text.replace(at, row.mFrom.size(), row.mTo);
      CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
      CFDataRef const data =
          CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.c_str()), CFIndex(text.size() + 1));
      CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(state), key, data);
      CFRelease(data);
      CFRelease(key);
      ASSERT_TRUE(Platform::AUHost::SaveStateFile(mFolder + "/" + name, state, error)) << error;
      CFRelease(state);
    }
    // Chunky starts with another chunk than the one saved.
    mEnvironment = "TEST_VST_CHUNK_BYTES=16 TEST_VST_CHUNK_SEED=2 ";
    mSettings = "--set \"Bands=1\"";
    std::string const restored =
        Session(name + "-restored", {"state " + mFolder + "/" + name + "-restored"}, mFolder + "/" + name);
    std::string const line = row.mLine + " is restored without its saved state, which it does not take (saved by "
                                         "another plug-in, or in another format): it starts from its own settings.\n";
    EXPECT_NE(std::string::npos, restored.find(line)) << name << ":\n" << restored;
    EXPECT_EQ(restored.find("is restored without"), restored.rfind("is restored without")) << name << ":\n"
                                                                                            << restored;
    EXPECT_EQ(std::string::npos, restored.find("refused")) << name << ":\n" << restored;

    SSavedState const again(mFolder + "/" + name + "-restored");
    ASSERT_FALSE(again.mText.empty()) << name << ": " << again.mError;
    std::string const params = Element(saved.mText, "<inputParams");
    EXPECT_NE(std::string::npos, params.find("=\"-4.49999")) << name << ": " << params.substr(0, 400);
    EXPECT_EQ(AttributeSet(params), AttributeSet(Element(again.mText, "<inputParams"))) << name;
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(AttributeSet(saved.SlotValue(k)), AttributeSet(again.SlotValue(k))) << name << " " << k;
    std::string const left = Element(again.Slot(row.mSlot), "<plugin");
    EXPECT_EQ("0", Attribute(left, "bypassed")) << name << ": " << left.substr(0, 400);
    if (row.mSlot == 0) {
      std::vector<unsigned char> start(16);
      for (size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<unsigned char>(i * 131 + 2);
      EXPECT_EQ(Base64Text(start), Attribute(left, "chunk")) << name << ": its own chunk";
      EXPECT_FALSE(saved.HostedUnitText(1).empty()) << name;
      EXPECT_EQ(saved.HostedUnitText(1), again.HostedUnitText(1)) << name;
    } else {
      EXPECT_EQ(Attribute(au, "auId.subType"), Attribute(left, "auId.subType")) << name;
      EXPECT_EQ(AttributeSet(vst), AttributeSet(Element(again.Slot(0), "<plugin"))) << name;
    }
  }
}

// Eight VST 2 plug-ins in ~/.vst whose chunks grow by 2 MB each time they are asked for (their state changes
// while it is saved), some 26 MB when the save measures them: the first write, without the largest chunk
// (slot 3's), does not fit, so the save writes again without the next one too. Each chunk left out gives one
// line, once; the state is written below its bound with the six others.
TEST_F(PluginHostingTest, ASaveMadeInTwoWritesReportsEachChunkLeftOutOnce)
{
  int const kSlots = 8;
  WriteChunkyState(kSlots, mFolder + "/eight-in");
  if (HasFatalFailure())
    return;
  std::uint64_t const size = (std::uint64_t(26) << 20) - kGrowthsBeforeTheSave * (std::uint64_t(2) << 20);
  mEnvironment = "TEST_VST_CHUNK_BYTES=" + std::to_string(size) + " TEST_VST_CHUNK_BYTES_Chunky3=" +
                 std::to_string(size + 3) + " TEST_VST_CHUNK_GROW=" + std::to_string(std::uint64_t(2) << 20) + " ";
  std::string const output = Session("growing", {"state " + mFolder + "/growing"}, mFolder + "/eight-in");
  std::vector<std::string> lines;
  for (size_t at = output.find("is saved without its chunk"); at != std::string::npos;
       at = output.find("is saved without its chunk", at + 1)) {
    size_t const begin = output.rfind('\n', at) + 1;
    lines.push_back(output.substr(begin, output.find('\n', at) - begin));
  }
  ASSERT_EQ(2u, lines.size()) << output;
  EXPECT_EQ(0u, lines[0].find("B1 Audio Plug-in Slot 3: ")) << lines[0];
  EXPECT_NE(lines[0].substr(0, 30), lines[1].substr(0, 30)) << lines[1];
  SSavedState const state(mFolder + "/growing");
  ASSERT_FALSE(state.mText.empty()) << state.mError;
  EXPECT_LT(state.mText.size(), Corvel::Audio::PluginHost::kMaxStateDocumentSize);
  int kept = 0;
  for (int k = 0; k < kSlots; ++k)
    kept += Attribute(Element(state.Slot(k), "<plugin"), "chunk") != "<no chunk>" ? 1 : 0;
  EXPECT_EQ(kSlots - 2, kept);
}

TEST_F(PluginHostingTest, AMissingPlugInKeepsItsStoredValueAndRelocatesFromItsNewPlace)
{
  Session("load", {"file " + std::string(CORVEL_TEST_VST_FOLDER), std::string("click ") + kFolderButton,
                   "menu Load VST...", "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/Foo.vst",
                   std::string("click ") + kSlot1, "state " + mFolder + "/loaded"});
  // The VST plug-ins folder now names an empty folder; the bundle moves elsewhere.
  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mFolder + "/empty") + " " + ShellQuoted(mFolder + "/moved") +
                            " && cp -R " + ShellQuoted(std::string(CORVEL_TEST_VST_FOLDER) + "/Foo.vst") + " " +
                            ShellQuoted(mFolder + "/moved/"))
                               .c_str()));
  Session("folder", {"file " + mFolder + "/empty", std::string("click ") + kFolderButton});
  std::string const output =
      Session("missing", {"png " + mFolder + "/missing-slot.png", "state " + mFolder + "/missing", "menu Relocate...",
                          "file " + mFolder + "/moved/Foo.vst", std::string("click ") + kSlot1, "pump 200",
                          "state " + mFolder + "/relocated"},
              mFolder + "/loaded");

  ExpectPicture(mFolder + "/missing-slot.png", "missing.png");
  EXPECT_NE(std::string::npos, output.find("file dialog: \"Locate Test Effect (64-bit)\" in " + mFolder + "/empty\n"))
      << output;
  EXPECT_NE(std::string::npos, output.find("menu: More Info | Relocate... | Bypass (disabled) | ---")) << output;
  SSavedState const loaded(mFolder + "/loaded"), missing(mFolder + "/missing"), relocated(mFolder + "/relocated");
  ASSERT_FALSE(missing.mText.empty()) << missing.mError;
  // The missing plug-in's stored value comes back unchanged.
  EXPECT_FALSE(loaded.SlotValue(0).empty());
  EXPECT_EQ(AttributeSet(loaded.SlotValue(0)), AttributeSet(missing.SlotValue(0)));
  EXPECT_EQ(AttributeSet(Element(loaded.Slot(0), "<plugin")), AttributeSet(Element(missing.Slot(0), "<plugin")));
  std::string const value = relocated.SlotValue(0);
  EXPECT_EQ("Test Effect", Attribute(value, "pluginName")) << value;
  EXPECT_NE(std::string::npos, Attribute(value, "path").find(mFolder + "/moved/Foo")) << value;
  EXPECT_NE(std::string::npos, relocated.Slot(0).find("<plugin" + Attribute(value, "pluginID") + " "))
      << "loaded again, with its plug-in's values: " << relocated.Slot(0);
}

TEST_F(PluginHostingTest, LoadingTheStereoDeliverableIntoItsOwnSlotCompletesAndRenders)
{
  std::string const output =
      Session("self", {"menu Load AU...", "file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"),
                       std::string("click ") + kSlot1, "pump 200", "window host",
                       "render " + mFolder + "/sine.wav " + mFolder + "/self.wav", "state " + mFolder + "/self"});
  std::string const click = std::string("click ") + kSlot1 + ": ";
  size_t const took = output.find(click);
  ASSERT_NE(std::string::npos, took) << output;
  EXPECT_LT(std::atof(output.c_str() + took + click.size()), 10.0) << "the watchdog";
  EXPECT_EQ("QV Tolvane Mixer 2 (Stereo)", Attribute(SSavedState(mFolder + "/self").SlotValue(0), "pluginName"));
  // The inner instance at its defaults keeps the level.
  for (double level : LevelsBelowUnity(mFolder + "/self.wav"))
    EXPECT_NEAR(0.0, level, 0.1);
}

TEST_F(PluginHostingTest, ADebianVSTPlugInProcessesInABandSlotAndSurvivesSaveAndRestore)
{
  // The stereo compressor of lsp-plugins-vst: at its defaults it lowers a -6 dBFS sine by about 2.5 dB.
  std::string const plugin = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";
  ASSERT_EQ(0, ::access(plugin.c_str(), R_OK)) << plugin << " is missing: tools/setup.sh installs lsp-plugins-vst";
  std::string const output =
      Session("lsp", {"menu Load VST...", "file " + plugin, std::string("click ") + kSlot1, "pump 300",
                      "render " + mFolder + "/sine.wav " + mFolder + "/lsp.wav", "state " + mFolder + "/lsp",
                      "menu Bypass", std::string("click ") + kSlot1, "pump 100",
                      "render " + mFolder + "/sine.wav " + mFolder + "/bypassed.wav"});
  EXPECT_NE(std::string::npos, output.find("file dialog: \"Open VST Plug-In (64-bit)\" in /usr/lib/vst\n")) << output;
  Session("restored", {"render " + mFolder + "/sine.wav " + mFolder + "/restored.wav", "state " + mFolder + "/restored"},
          mFolder + "/lsp");

  SSavedState const saved(mFolder + "/lsp"), restored(mFolder + "/restored");
  std::string const value = saved.SlotValue(0);
  EXPECT_EQ("vst", Attribute(value, "type")) << value;
  EXPECT_NE(std::string::npos, Attribute(value, "path").find("compressor-stereo")) << value;
  EXPECT_EQ(saved.Slot(0), restored.Slot(0));
  std::vector<double> const levels = LevelsBelowUnity(mFolder + "/lsp.wav");
  std::vector<double> const bypassed = LevelsBelowUnity(mFolder + "/bypassed.wav");
  ASSERT_EQ(2u, levels.size());
  ASSERT_EQ(2u, bypassed.size());
  for (int c = 0; c < 2; ++c) {
    EXPECT_NEAR(-2.5, levels[size_t(c)], 0.5) << "compressed";
    EXPECT_NEAR(0.0, bypassed[size_t(c)], 0.01) << "bypassed";
  }
  int channels = 0, restoredChannels = 0;
  std::vector<float> const first = ReadFloatWav(mFolder + "/lsp.wav", channels);
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(first == ReadFloatWav(mFolder + "/restored.wav", restoredChannels))
      << "the restored plug-in renders the same samples";
}

// A VST 2 plug-in that tells its latency only once it processes (the test plug-in delaying by L at unity
// gain) in band 1's first slot with "Bands" at 2: once its latency is known (after a first render; the
// host's reset before the next render gives the unit the moment to make room, as the idle refresh does
// while a host plays), band 2 is delayed as much as band 1 and so is the plug-in bypassed: the output is the
// deliverable's own output without the plug-in, L samples late. The unit reports the latency.
TEST_F(PluginHostingTest, ALatencyToldOnlyWhileProcessingAlignsTheBandsAndTheBypass)
{
  const int kFrames = 48000;
  std::vector<float> impulses(size_t(2 * kFrames), 0.0f);
  for (int at : {1000, 3001})
    impulses[size_t(2 * at)] = impulses[size_t(2 * at + 1)] = 0.5f;
  ASSERT_TRUE(WriteFloatWav(mFolder + "/impulses.wav", 2, impulses));
  int status = -1;
  std::string const reference =
      Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) +
               " --in " + ShellQuoted(mFolder + "/impulses.wav") + " --out " + ShellQuoted(mFolder + "/reference.wav") +
               " --set \"Bands=2\"",
           status);
  ASSERT_EQ(0, status) << reference;
  int channels = 0;
  std::vector<float> const unshifted = ReadFloatWav(mFolder + "/reference.wav", channels);
  ASSERT_EQ(size_t(2 * kFrames), unshifted.size());

  mSettings = "--set \"Bands=2\"";
  for (int latency : {20000, 40000}) {
    std::string const name = "Late" + std::to_string(latency);
    std::string const prefix = mFolder + "/" + name;
    Session(name, {"file " + std::string(CORVEL_TEST_VST_FOLDER), std::string("click ") + kFolderButton,
                   "menu Load VST...", "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/" + name + ".vst",
                   std::string("click ") + kSlot1, "pump 200",
                   "render " + mFolder + "/impulses.wav " + prefix + "-first.wav",
                   "render " + mFolder + "/impulses.wav " + prefix + "-wet.wav", "state " + prefix + "-state",
                   "menu Bypass", std::string("click ") + kSlot1, "pump 100",
                   "render " + mFolder + "/impulses.wav " + prefix + "-bypassed.wav"});
    // The state loaded by a render: the plug-in tells its latency once it processes; the render makes room for
    // it between blocks, so the second impulse (frame 3001) and all after it are aligned.
    std::string const restored =
        Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --in " +
                 ShellQuoted(mFolder + "/impulses.wav") + " --out " + ShellQuoted(prefix + "-restored.wav") +
                 " --load-state " + ShellQuoted(prefix + "-state"),
             status);
    EXPECT_EQ(0, status) << restored;
    EXPECT_NE(std::string::npos, restored.find("latency: " + std::to_string(latency) + " samples")) << restored;
    for (char const* take : {"-wet.wav", "-bypassed.wav", "-restored.wav"}) {
      std::vector<float> const samples = ReadFloatWav(prefix + take, channels);
      ASSERT_EQ(unshifted.size(), samples.size()) << name << take;
      size_t differing = 0, first = samples.size();
      double largest = 0.0;
      const size_t from = std::string(take) == "-restored.wav" ? size_t(2 * (latency + 2048)) : 0;
      for (size_t i = from; i < samples.size(); ++i) {
        const size_t shift = size_t(2 * latency);
        const double expected = i >= shift ? unshifted[i - shift] : 0.0;
        const double difference = std::fabs(samples[i] - expected);
        differing += difference > 1e-6 ? 1 : 0;
        first = difference > 1e-6 && first == samples.size() ? i / 2 : first;
        largest = std::max(largest, difference);
      }
      EXPECT_EQ(0u, differing) << name << take << ": largest difference " << largest << ", first at frame " << first;
    }
  }
}

// The stereo deliverable hosted as an Audio Unit in band 1's first slot (with "Bands" at 2), holding itself
// (at its own 4 bands) the plug-in that tells a latency of 40000 samples, beyond the room its lines hold, only
// once it processes. Rendered offline, the inner unit renders offline too: it makes room for that latency
// between blocks as the outer one does, so the output is the render without the plug-in, 40000 samples late,
// from the first of six impulses (the first in the third block) on.
TEST_F(PluginHostingTest, ANestedUnitsLateLatencyIsExactFromTheFirstImpulseWhenRenderedOffline)
{
  const int kFrames = 96000, kLatency = 40000;
  const int kFirst = 1100;  // in the third block of 512 frames
  std::vector<float> impulses(size_t(2 * kFrames), 0.0f);
  for (int k = 0; k < 6; ++k)
    impulses[size_t(2 * (kFirst + 6000 * k))] = impulses[size_t(2 * (kFirst + 6000 * k) + 1)] = 0.5f;
  ASSERT_TRUE(WriteFloatWav(mFolder + "/impulses.wav", 2, impulses));
  mSettings = "--set \"Bands=2\"";
  std::vector<std::string> const inner = {"menu Load AU...",
                                          "file " + BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"),
                                          std::string("click ") + kSlot1, "pump 200", "window newest"};
  Session("plain", {inner[0], inner[1], inner[2], inner[3], "window host", "state " + mFolder + "/plain"});
  Session("nested", {inner[0], inner[1], inner[2], inner[3], inner[4], "file " + std::string(CORVEL_TEST_VST_FOLDER),
                     std::string("click ") + kFolderButton, "menu Load VST...",
                     "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/Late40000.vst", std::string("click ") + kSlot1,
                     "pump 200", "window host", "state " + mFolder + "/nested"});
  ASSERT_NE(std::string::npos, SSavedState(mFolder + "/nested").HostedUnitText(0).find("Late40000"))
      << "the inner unit holds the plug-in";
  int status = -1, channels = 0;
  std::vector<std::vector<float>> renders;
  for (char const* name : {"plain", "nested"}) {
    std::string const output =
        Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --in " +
                 ShellQuoted(mFolder + "/impulses.wav") + " --out " + ShellQuoted(mFolder + "/" + name + ".wav") +
                 " --load-state " + ShellQuoted(mFolder + "/" + name),
             status);
    ASSERT_EQ(0, status) << output;
    renders.push_back(ReadFloatWav(mFolder + "/" + name + ".wav", channels));
    ASSERT_EQ(impulses.size(), renders.back().size()) << name;
  }
  float peak = 0.0f;
  for (float sample : renders[0])
    peak = std::max(peak, std::fabs(sample));
  EXPECT_GT(peak, 0.4f) << "the impulses pass";
  std::vector<int> misaligned;
  for (int k = 0; k < 6; ++k) {
    const size_t begin = size_t(2 * (kFirst + 6000 * k)), end = begin + size_t(2 * 6000);
    double largest = 0.0;
    for (size_t i = begin; i < end; ++i)
      largest = std::max(largest, std::fabs(double(renders[1][i + size_t(2 * kLatency)] - renders[0][i])));
    if (largest > 1e-6)
      misaligned.push_back(k + 1);
  }
  EXPECT_TRUE(misaligned.empty()) << "impulses misaligned: " << ::testing::PrintToString(misaligned);
  double early = 0.0;
  for (size_t i = 0; i < size_t(2 * kLatency); ++i)
    early = std::max(early, double(std::fabs(renders[1][i])));
  EXPECT_EQ(0.0, early) << "nothing before the latency";
}

// Debian's other VST 2 layouts: Dragonfly's plain files in /usr/lib/lxvst, DPF's "ProM.vst/ProM.so" in
// /usr/lib/vst. Picked through "Load VST...", each is loaded again by a new au-host from the saved state
// (its slot menu is a loaded plug-in's, not a missing one's).
TEST_F(PluginHostingTest, DebianPlugInsLoadFromTheirFoldersAndLayoutsAndRestoreInANewProcess)
{
  struct SCase
  {
    char const* mName;
    char const* mPath;
    char const* mStoredPath;
  } const cases[] = {
      {"dragonfly", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "/usr/lib/lxvst/DragonflyRoomReverb-vst"},
      {"prom", "/usr/lib/vst/ProM.vst", "ProM"},
  };
  for (SCase const& row : cases) {
    ASSERT_EQ(0, ::access(row.mPath, R_OK)) << row.mPath << " is missing: tools/setup.sh installs it";
    std::string const name = row.mName;
    Session(name, {"menu Load VST...", "file " + std::string(row.mPath), std::string("click ") + kSlot1, "pump 300",
                   "state " + mFolder + "/" + name});
    SSavedState const saved(mFolder + "/" + name);
    std::string const value = saved.SlotValue(0);
    EXPECT_EQ(row.mStoredPath, Attribute(value, "path")) << value;
    std::string const output =
        Session(name + "-restored", {"menu Bypass", std::string("click ") + kSlot1, "pump 100"}, mFolder + "/" + name);
    EXPECT_EQ(std::string::npos, output.find("More Info")) << name << ": the plug-in is missing\n" << output;
    EXPECT_NE(std::string::npos, output.find("menu: ")) << output;
  }
}

// Plug-in files that fault or hang when opened, or a half-copied file in ~/.vst named by a saved state:
// the host goes on, "Load VST..." says it could not load the plug-in, and the saved slot stays missing with
// its stored value.
TEST_F(PluginHostingTest, FaultyPlugInFilesAreRefusedAndASavedSlotNamingOneStaysMissing)
{
  int status = -1;
  std::string output = Run("crashing",
                           {"menu Load VST...", "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/Faulty/Crashing.vst",
                            "alert 0", std::string("click ") + kSlot1, "pump 100"},
                           "", status);
  EXPECT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("Could not load \"Crashing\"")) << output;

  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(mHome + "/.vst") + " && cp " +
                            ShellQuoted(std::string(CORVEL_TEST_VST_FOLDER) + "/Linux/Plain.so") + " " +
                            ShellQuoted(mHome + "/.vst/Half.so"))
                               .c_str()));
  Session("half", {"menu Load VST...", "file " + mHome + "/.vst/Half.so", std::string("click ") + kSlot1, "pump 200",
                   "state " + mFolder + "/half"});
  // The plug-in file is replaced by the first 3,000 bytes of one of Debian's.
  char const* const debian = "/usr/lib/vst/lsp-plugins/compressor-mono.so";
  ASSERT_EQ(0, std::system(("head -c 3000 " + ShellQuoted(debian) + " > " + ShellQuoted(mHome + "/.vst/Half.so")).c_str()));
  output = Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --in " +
                    ShellQuoted(mFolder + "/sine.wav") + " --out " + ShellQuoted(mFolder + "/half.wav") +
                    " --load-state " + ShellQuoted(mFolder + "/half"),
                status);
  EXPECT_EQ(0, status) << output;
  output = Session("reopened",
                   {"state " + mFolder + "/reopened", "menu Relocate...", "file -", std::string("click ") + kSlot1},
                   mFolder + "/half");
  EXPECT_NE(std::string::npos, output.find("menu: More Info | Relocate...")) << output;
  SSavedState const saved(mFolder + "/half"), reopened(mFolder + "/reopened");
  EXPECT_FALSE(saved.SlotValue(0).empty());
  EXPECT_EQ(AttributeSet(saved.SlotValue(0)), AttributeSet(reopened.SlotValue(0)));
  EXPECT_EQ(AttributeSet(Element(saved.Slot(0), "<plugin")), AttributeSet(Element(reopened.Slot(0), "<plugin")));
}

// Copies of a Debian plug-in damaged where only the dynamic loader looks (program-header types swapped; bit
// flips that move where it reads relocations): "Load VST..." says it could not load the plug-in and why, and
// a saved state naming one restores without it; au-host goes on both times.
TEST_F(PluginHostingTest, CopiesDamagedForTheLoaderAreRefusedWhenPickedAndWhenRestored)
{
  ASSERT_EQ(0, ::access(CorvelTest::kDamagedModuleSource, R_OK)) << "tools/setup.sh installs lsp-plugins-vst";
  std::string const original = CorvelTest::ReadModuleBytes(CorvelTest::kDamagedModuleSource);
  ASSERT_EQ(0, mkdir((mHome + "/.vst").c_str(), 0700));
  std::string const plugin = mHome + "/.vst/Compressor.so";
  CorvelTest::WriteModuleBytes(plugin, original);
  Session("saved", {"menu Load VST...", "file " + plugin, std::string("click ") + kSlot1, "pump 300",
                    "state " + mFolder + "/saved"});
  struct SCase
  {
    char const* mName;
    std::string mBytes;
  } const cases[] = {
      {"swapped", CorvelTest::SwappedDynamicAndLoad(original)},
      {"flipped", CorvelTest::FlippedBits(original, CorvelTest::kLoaderDamageSeed, 8)},
  };
  for (SCase const& row : cases) {
    ASSERT_FALSE(row.mBytes.empty()) << row.mName;
    CorvelTest::WriteModuleBytes(plugin, row.mBytes);
    int status = -1;
    std::string output = Run(row.mName, {"menu Load VST...", "file " + plugin, "alert 0",
                                         std::string("click ") + kSlot1, "pump 100"},
                             "", status);
    EXPECT_EQ(0, status) << row.mName << ":\n" << output;
    EXPECT_NE(std::string::npos, output.find("Could not load \"Compressor\"")) << row.mName << ":\n" << output;
    EXPECT_NE(std::string::npos, output.find("the module is damaged or truncated (")) << row.mName << ":\n" << output;
    output = Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) +
                      " --in " + ShellQuoted(mFolder + "/sine.wav") + " --out " + ShellQuoted(mFolder + "/restored.wav") +
                      " --load-state " + ShellQuoted(mFolder + "/saved"),
                  status);
    EXPECT_EQ(0, status) << row.mName << " restored:\n" << output;
    EXPECT_NE(std::string::npos, output.find("the module is damaged or truncated (")) << row.mName << ":\n" << output;
  }
}

// A component whose name in its Info.plist is not UTF-8 (stray bytes; an overlong form): the command-line
// host and "Load AU..." read the Info.plist the same way and refuse the bundle with the same reason.
TEST_F(PluginHostingTest, AComponentNameThatIsNotUTF8IsRefusedWithTheSameReasonEverywhere)
{
  struct SCase
  {
    char const* mName;
    char const* mBytes;
  } const cases[] = {{"U1", "Bad\xff\xfe"}, {"U2", "Over\xc0\xaflong"}};
  std::string const source = BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono");
  std::ifstream stream(source + "/Contents/Info.plist", std::ios::binary);
  std::string const plist((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::string const name = "Quorvane Audio: QV Tolvane Mixer 2 (Mono)";
  ASSERT_NE(std::string::npos, plist.find(name));
  for (SCase const& row : cases) {
    std::string const bundle = mFolder + "/" + row.mName + ".component";
    ASSERT_EQ(0, std::system(("cp -R " + ShellQuoted(source) + " " + ShellQuoted(bundle) + " && mv " +
                              ShellQuoted(bundle + "/Contents/MacOS/TolvaneMixerMono.so") + " " +
                              ShellQuoted(bundle + "/Contents/MacOS/" + row.mName + ".so"))
                                 .c_str()));
    std::string damaged = plist;
    damaged.replace(damaged.find(name), name.size(), row.mBytes);
    std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary) << damaged;
    std::string const reason = bundle + "/Contents/Info.plist is not a usable property list (";

    int status = -1;
    std::string output = Host("info " + ShellQuoted(bundle), status);
    EXPECT_EQ(2, status) << row.mName << ":\n" << output;
    size_t const at = output.find(reason);
    ASSERT_NE(std::string::npos, at) << row.mName << ":\n" << output;
    std::string const line = output.substr(at, output.find('\n', at) - at);
    output = Run(row.mName, {"menu Load AU...", "file " + bundle, "alert 0", std::string("click ") + kSlot1, "pump 100"},
                 "", status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("Could not load \"" + std::string(row.mName) + "\"")) << output;
    EXPECT_NE(std::string::npos, output.find(line)) << row.mName << ": not refused as au-host info refuses it (" << line
                                                     << ")\n" << output;
  }
}

// A copy of the mono deliverable in the component folder of the home (codes of its own), damaged once it was
// saved in slot 1: its module where only the loader looks, or its Info.plist cut short. "Load AU..." gives
// the reason in its box, and a restore of the saved state gives it in the restore's report for the slot.
TEST_F(PluginHostingTest, ARefusedAudioUnitSaysWhyInTheLoadBoxAndInTheRestoreReport)
{
  std::string const folder = mHome + "/Library/Audio/Plug-ins/Components";
  std::string const bundle = folder + "/TolvaneMixerMono.component";
  std::string const module = bundle + "/Contents/MacOS/TolvaneMixerMono.so";
  std::string const plistPath = bundle + "/Contents/Info.plist";
  ASSERT_EQ(0, std::system(("mkdir -p " + ShellQuoted(folder) + " && cp -R " +
                            ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerMono")) + " " +
                            ShellQuoted(bundle))
                               .c_str()));
  std::string plist = CorvelTest::ReadModuleBytes(plistPath);
  for (auto const& change : {std::make_pair(std::string("<string>TvMo</string>"), std::string("<string>TvDm</string>")),
                             std::make_pair(std::string("QV Tolvane Mixer 2 (Mono)"), std::string("Damaged Copy"))}) {
    ASSERT_NE(std::string::npos, plist.find(change.first)) << change.first;
    plist.replace(plist.find(change.first), change.first.size(), change.second);
  }
  CorvelTest::WriteModuleBytes(plistPath, plist);
  std::string const original = CorvelTest::ReadModuleBytes(module);
  Session("saved", {"menu Load AU...", "file " + bundle, std::string("click ") + kSlot1, "pump 200", "window host",
                    "state " + mFolder + "/saved"});
  ASSERT_NE(std::string::npos, SSavedState(mFolder + "/saved").SlotValue(0).find("Damaged Copy"));

  struct SCase
  {
    char const* mName;
    std::string mModule;
    std::string mPlist;
    std::string mLoadName;  // as the box names the unit
    std::string mReason;
  } const cases[] = {
      {"module", CorvelTest::SwappedDynamicAndLoad(original), plist, "Damaged Copy", "is damaged or truncated ("},
      {"plist", original, plist.substr(0, plist.size() / 2), "TolvaneMixerMono",
       plistPath + " is not a usable property list ("},
  };
  for (SCase const& row : cases) {
    ASSERT_FALSE(row.mModule.empty()) << row.mName;
    CorvelTest::WriteModuleBytes(module, row.mModule);
    CorvelTest::WriteModuleBytes(plistPath, row.mPlist);
    int status = -1;
    std::string output =
        Run(row.mName, {"menu Load AU...", "file " + bundle, "alert 0", std::string("click ") + kSlot1, "pump 100"}, "",
            status);
    EXPECT_EQ(0, status) << row.mName << ":\n" << output;
    size_t const box = output.find("alert Error Loading the Plug-In: Could not load \"" + row.mLoadName + "\": ");
    EXPECT_NE(std::string::npos, box) << row.mName << ": no reason in the box\n" << output;
    if (box != std::string::npos)
      EXPECT_NE(std::string::npos, output.substr(box, output.find('\n', box) - box).find(row.mReason))
          << row.mName << ":\n" << output;

    output = Host("render --plugin " + ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) +
                      " --in " + ShellQuoted(mFolder + "/sine.wav") + " --out " + ShellQuoted(mFolder + "/restored.wav") +
                      " --load-state " + ShellQuoted(mFolder + "/saved"),
                  status);
    EXPECT_EQ(0, status) << row.mName << " restored:\n" << output;
    size_t const line = output.find("B1 Audio Plug-in Slot 1: Could not load the Audio Unit \"Damaged Copy\": ");
    EXPECT_NE(std::string::npos, line) << row.mName << ": nothing in the restore's report\n" << output;
    if (line != std::string::npos)
      EXPECT_NE(std::string::npos, output.substr(line, output.find('\n', line) - line).find(row.mReason))
          << row.mName << ":\n" << output;
  }
}

// A step file au-host cannot follow ends the run with status 2 and names the line, before any step is taken.
TEST(PluginHostingSteps, ABadStepEndsTheRunWithAUsageError)
{
  char pattern[] = "/tmp/plugin-hosting-steps-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  std::string const folder = pattern;
  struct SCase
  {
    char const* mStep;
  } const cases[] = {{"frobnicate"}, {"click 10"}, {"click 10 10 middle"}, {"cc 1 128 0"}, {"cc 0 20 0"},
                     {"pump -5"}, {"window left"}, {"menu"}};
  for (SCase const& row : cases) {
    std::ofstream(folder + "/bad.steps") << "# a comment\npump 10\n" << row.mStep << "\npump 10\n";
    int status = -1;
    std::string const output = RunCommand(
        std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin " +
            ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo")) + " --out " +
            ShellQuoted(folder + "/bad.png") + " --steps " + ShellQuoted(folder + "/bad.steps"),
        status);
    EXPECT_EQ(2, status) << row.mStep << "\n" << output;
    EXPECT_NE(std::string::npos, output.find("bad.steps:3: bad step: " + std::string(row.mStep))) << output;
    EXPECT_EQ(std::string::npos, output.find("> pump 10")) << output;
  }
  std::system(("rm -rf " + ShellQuoted(folder)).c_str());
}

// Session steps that once went wrong: "window newest" after an error box was answered (the box's window,
// freed, was still listed: a heap-use-after-free under the sanitizers), and a render step of a file at
// another rate than the session's 48 kHz (played at the wrong speed without a word): refused with a message.
TEST_F(PluginHostingTest, SessionStepsAfterAnErrorBoxAndRendersAtAnotherRate)
{
  int status = -1;
  std::string const output =
      Run("error-box", {"menu Load VST...", "file " + std::string(CORVEL_TEST_VST_FOLDER) + "/Faulty/Crashing.vst",
                        "alert 0", std::string("click ") + kSlot1, "pump 100", "window newest", "pump 10",
                        "window host"},
          "", status);
  EXPECT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("Could not load \"Crashing\"")) << output;
  EXPECT_NE(std::string::npos, output.find("> window newest\nwindow: none\n")) << output;

  for (uint32_t rate : {44100u, 96000u}) {
    std::string const name = "rate" + std::to_string(rate);
    ASSERT_TRUE(WriteFloatWav(mFolder + "/" + name + ".wav", 2, std::vector<float>(2 * 4800, 0.25f), rate));
    std::string const refused =
        Run(name, {"render " + mFolder + "/" + name + ".wav " + mFolder + "/" + name + "-out.wav"}, "", status);
    EXPECT_EQ(2, status) << refused;
    EXPECT_NE(std::string::npos, refused.find(name + ".wav is at " + std::to_string(rate) +
                                              " Hz and the session runs at 48000 Hz: it is not rendered"))
        << refused;
    EXPECT_NE(0, ::access((mFolder + "/" + name + "-out.wav").c_str(), F_OK)) << name;
  }
}

} // namespace
} // namespace PluginHostingTestUnit
