// A user skin named by a state drives the stereo deliverable through its script: the state's "GUI" item
// names "%USER_SKINS_PATH%/script.xml", a fixture whose 100 ms timer runs a script setting "Bands" to 1 and
// "B1 Gain" to -6 dB while the global model's "vst_plugins_path" preference holds its default (0 dB
// otherwise). au-host snapshot loads that skin from the user skins folder of a temporary home (HOME names an
// empty folder, so no stored preference), tells the host of the script's change once, saves the state the
// script left, and that state renders a 1 kHz sine 6.00 dB below unity.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"
#include "Platform/AudioUnit/Host/CAUStateFile.h"

namespace EditorScriptTestUnit {
namespace {

using namespace DeliverableTestSupport;

std::string Quote(std::string const& text)
{
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The level in dB of channel 1 of a 32-bit float WAV file over its second half; NaN when it cannot be read.
double Level(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t const format = bytes.find("fmt ");
  size_t const data = bytes.find("data");
  if (format == std::string::npos || data == std::string::npos || data + 8 > bytes.size())
    return NAN;
  uint16_t channels = 0, bits = 0;
  std::memcpy(&channels, bytes.data() + format + 10, 2);
  std::memcpy(&bits, bytes.data() + format + 22, 2);
  if (channels == 0 || bits != 32)
    return NAN;
  size_t const count = (bytes.size() - data - 8) / 4 / channels;
  double sum = 0.0;
  for (size_t i = count / 2; i < count; ++i) {
    float sample = 0.0f;
    std::memcpy(&sample, bytes.data() + data + 8 + i * 4 * channels, 4);
    sum += double(sample) * sample;
  }
  return 10.0 * std::log10(sum / double(count - count / 2));
}

class EditorScriptTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/editor-script-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    mHome = mFolder + "/home";
  }
  void TearDown() override { std::system(("rm -rf " + Quote(mFolder)).c_str()); }

  // Runs au-host with HOME naming the temporary home. Under the leak checker, dynamic TLS is not tracked:
  // its glibc heuristic misreads a block that happens to sit 16 bytes into a page of the checker's heap and
  // crashes the checker at exit.
  std::string Host(std::string const& arguments, int& status)
  {
    return RunCommand("HOME=" + Quote(mHome) + " LSAN_OPTIONS=\"${LSAN_OPTIONS:-}:intercept_tls_get_addr=0\" " +
                          Quote(CORVEL_TEST_AU_HOST) + " " + arguments,
                      status);
  }

  // Copies the skin file into the stereo build's user skins folder (Documents, the maker, the product family,
  // the build) as name, and writes to state a state saved by au-host itself whose "GUI" item names it.
  ::testing::AssertionResult WriteStateNamingUserSkin(std::string const& skin, std::string const& name,
                                                      std::string const& plugin, std::string const& state)
  {
    const std::string skins = mHome + "/Documents/Quorvane Audio/Quorvane's Tolvane Mixer 2/Stereo/Skins";
    if (std::system(("mkdir -p " + Quote(skins) + " && cp " + Quote(skin) + " " + Quote(skins + "/" + name)).c_str()) !=
        0)
      return ::testing::AssertionFailure() << "cannot copy " << skin;
    int status = -1;
    const std::string output = Host("snapshot " + plugin + " --out " + Quote(mFolder + "/default.png") +
                                        " --save-state " + Quote(mFolder + "/saved"),
                                    status);
    if (status != 0)
      return ::testing::AssertionFailure() << output;
    std::string text = StateDocument(mFolder + "/saved");
    const size_t begin = text.find("<GUI ");
    const size_t end = text.find('>', begin);
    if (end == std::string::npos)
      return ::testing::AssertionFailure() << "no GUI item: " << text;
    text.replace(begin, end + 1 - begin,
                 "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/" + name +
                     "\" changedSincePresetLoaded=\"0\">");
    return WriteStateDocument(mFolder + "/saved", state, text);
  }

  // The plug-in's document in a state file; empty when there is none.
  static std::string StateDocument(std::string const& path)
  {
    std::string error;
    CFDictionaryRef saved = Platform::AUHost::LoadStateFile(path, error);
    if (saved == nullptr)
      return std::string();
    CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
    auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(saved, key));
    std::string text = document != nullptr ? std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(document)),
                                                          size_t(CFDataGetLength(document)))
                                           : std::string();
    CFRelease(key);
    CFRelease(saved);
    return text;
  }

  // Writes to path the state file from with its plug-in document replaced by text.
  static ::testing::AssertionResult WriteStateDocument(std::string const& from, std::string const& path,
                                                       std::string const& text)
  {
    std::string error;
    CFDictionaryRef saved = Platform::AUHost::LoadStateFile(from, error);
    if (saved == nullptr)
      return ::testing::AssertionFailure() << error;
    CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
    CFMutableDictionaryRef edited = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
    for (auto const& item : saved->mItems)
      CFDictionarySetValue(edited, item.first, item.second);
    CFDataRef const replaced =
      CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.data()), static_cast<CFIndex>(text.size()));
    CFDictionarySetValue(edited, key, replaced);
    const bool written = Platform::AUHost::SaveStateFile(path, edited, error);
    CFRelease(replaced);
    CFRelease(edited);
    CFRelease(key);
    CFRelease(saved);
    if (!written)
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }

  std::string mFolder, mHome;
};

TEST_F(EditorScriptTest, AUserSkinNamedByTheStateRunsItsScriptOnTheStereoDeliverable)
{
  const std::string plugin = "--plugin " + Quote(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"));
  int status = -1;
  ASSERT_TRUE(WriteStateNamingUserSkin(CORVEL_TEST_EDITOR_SCRIPT_SKIN, "script.xml", plugin, mFolder + "/gui"));
  std::string output;

  // The fixture skin shows (its size and background), with no message box.
  output = Host("snapshot " + plugin + " --out " + Quote(mFolder + "/script.png") + " --load-state " +
                    Quote(mFolder + "/gui") + " --save-state " + Quote(mFolder + "/after"),
                status);
  ASSERT_EQ(0, status) << output;
  EXPECT_EQ(std::string::npos, output.find("alert ")) << output;
  EXPECT_NE(std::string::npos, output.find("editor size: 240 x 60\n")) << output;
  const std::string compare = std::string(CORVEL_TEST_IMAGE_COMPARE) + " --png " + Quote(mFolder + "/script.png") +
                              " --compare " + Quote(mFolder + "/script.png") + " --pixel 2 2 48 64 90";
  const std::string differences = RunCommand(compare, status);
  EXPECT_EQ(0, status) << differences;

  // The script's changes reach the host: one value event each ("B1 Gain" at -6 dB), as a host's automation
  // and undo need, without a gesture around it.
  size_t gainEvents = 0;
  for (size_t at = output.find("value \"B1 Gain\" "); at != std::string::npos;
       at = output.find("value \"B1 Gain\" ", at + 1))
    ++gainEvents;
  EXPECT_EQ(1u, gainEvents) << output;
  EXPECT_NE(std::string::npos, output.find("\"-6.0 dB\"\n")) << output;

  // The script's values are the plug-in's: the saved state renders band 1 alone 6.00 dB down, and still
  // names the user skin.
  std::ifstream after(mFolder + "/after", std::ios::binary);
  const std::string afterText((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, afterText.find("skinFile=\"%USER_SKINS_PATH%/script.xml\"")) << afterText;
  WriteSine(mFolder + "/sine.wav", 2, 48000, 0.5);  // -6 dBFS, 1 s
  output = Host("render " + plugin + " --in " + Quote(mFolder + "/sine.wav") + " --out " +
                    Quote(mFolder + "/script.wav") + " --load-state " + Quote(mFolder + "/after"),
                status);
  ASSERT_EQ(0, status) << output;
  output = Host("render " + plugin + " --in " + Quote(mFolder + "/sine.wav") + " --out " +
                    Quote(mFolder + "/unity.wav") + " --set \"Bands=1\"",
                status);
  ASSERT_EQ(0, status) << output;
  EXPECT_NEAR(-6.0, Level(mFolder + "/script.wav") - Level(mFolder + "/unity.wav"), 0.01);
}

// The text of item "p<index>" of the "inputParams" object of a plug-in document; "(none)" without one.
std::string StoredParam(std::string const& document, int index)
{
  const size_t params = document.find("<inputParams ");
  const std::string item = " p" + std::to_string(index) + "=\"";
  const size_t at = params == std::string::npos ? params : document.find(item, params);
  if (at == std::string::npos || at > document.find('>', params))
    return "(none)";
  const size_t first = at + item.size();
  return document.substr(first, document.find('"', first) - first);
}

// A skin's link and script write values outside the parameters' ranges and between their steps: what the
// plug-in stores is what the host is told, inside the range and on the steps, in the state it saves and in
// that state read back. A state holding such values (as saved before) is read back the same way.
TEST_F(EditorScriptTest, ValuesASkinWritesOutsideTheRangesAreStoredAsTheHostIsToldThem)
{
  const std::string plugin = "--plugin " + Quote(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"));
  std::string skin = CORVEL_TEST_EDITOR_SCRIPT_SKIN;
  skin = skin.substr(0, skin.rfind('/')) + "/limits.xml";
  ASSERT_TRUE(WriteStateNamingUserSkin(skin, "limits.xml", plugin, mFolder + "/gui"));
  int status = -1;
  std::string output = Host("snapshot " + plugin + " --out " + Quote(mFolder + "/limits.png") + " --load-state " +
                                Quote(mFolder + "/gui") + " --save-state " + Quote(mFolder + "/after"),
                            status);
  ASSERT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find("editor size: 240 x 60\n")) << output;

  struct Case
  {
    int index;
    char const* name;
    char const* written;
    char const* stored;
    char const* told;
  } const cases[] = {
    {9, "Freq 1-2", "-5", "20", "\"20 Hz\"\n"},        // the link
    {5, "B1 Gain", "1000", "60", "\"+60.0 dB\"\n"},    // the script
    {7, "B1 Pan", "-250", "-100", "\"-100.0 %\"\n"},
    {1, "Bands", "5.6", "6", "\"6\"\n"},
    {10, "Slope 1-2", "2.6", "3", nullptr},
    {3, "B1 Mute", "0.7", "1", "\"On\"\n"},
  };
  const std::string after = StateDocument(mFolder + "/after");
  std::string raw = after;
  for (Case const& c : cases) {
    const size_t line = output.find("value \"" + std::string(c.name) + "\" ");
    ASSERT_NE(std::string::npos, line) << c.name << "\n" << output;
    if (c.told != nullptr) {
      EXPECT_EQ(output.find('\n', line) + 1, output.find(c.told, line) + std::strlen(c.told)) << output;
    }
    EXPECT_EQ(c.stored, StoredParam(after, c.index)) << c.name;
    const std::string item = " p" + std::to_string(c.index) + "=\"" + c.stored + "\"";
    const size_t at = raw.find(item, raw.find("<inputParams "));
    if (at != std::string::npos)
      raw.replace(at, item.size(), " p" + std::to_string(c.index) + "=\"" + c.written + "\"");
  }

  // Read back by the unit: the saved state, and one holding the values as written.
  ASSERT_TRUE(WriteStateDocument(mFolder + "/after", mFolder + "/raw", raw));
  WriteSine(mFolder + "/sine.wav", 2, 4800, 0.1);
  for (char const* state : {"after", "raw"}) {
    output = Host("render " + plugin + " --in " + Quote(mFolder + "/sine.wav") + " --out " +
                      Quote(mFolder + "/out.wav") + " --load-state " + Quote(mFolder + "/" + state) +
                      " --save-state " + Quote(mFolder + "/again"),
                  status);
    ASSERT_EQ(0, status) << output;
    const std::string again = StateDocument(mFolder + "/again");
    for (Case const& c : cases)
      EXPECT_EQ(c.stored, StoredParam(again, c.index)) << state << ": " << c.name;
  }
}

} // namespace
} // namespace EditorScriptTestUnit
