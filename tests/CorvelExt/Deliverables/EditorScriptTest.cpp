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

  std::string mFolder, mHome;
};

TEST_F(EditorScriptTest, AUserSkinNamedByTheStateRunsItsScriptOnTheStereoDeliverable)
{
  ASSERT_EQ(0, std::system(("mkdir -p " + Quote(mHome)).c_str()));
  int status = -1;

  // The plug-in's user skins folder: Documents, the maker, the product family, the build.
  const std::string skins = mHome + "/Documents/Quorvane Audio/Quorvane's Tolvane Mixer 2/Stereo/Skins";
  ASSERT_EQ(0, std::system(("mkdir -p " + Quote(skins) + " && cp " + Quote(CORVEL_TEST_EDITOR_SCRIPT_SKIN) + " " +
                            Quote(skins + "/script.xml"))
                               .c_str()));
  const std::string plugin =
      "--plugin " + Quote(BundlePath(CORVEL_TEST_DELIVERABLES, "TolvaneMixerStereo"));

  // A state saved by au-host itself, its "GUI" item then naming the user skin.
  std::string output = Host("snapshot " + plugin + " --out " + Quote(mFolder + "/default.png") + " --save-state " +
                                Quote(mFolder + "/saved"),
                            status);
  ASSERT_EQ(0, status) << output;
  std::string error;
  CFDictionaryRef saved = Platform::AUHost::LoadStateFile(mFolder + "/saved", error);
  ASSERT_NE(nullptr, saved) << error;
  CFStringRef const key = CFStringCreateWithCString(nullptr, "QVA_PluginState", kCFStringEncodingUTF8);
  auto const* document = static_cast<CFDataRef>(CFDictionaryGetValue(saved, key));
  ASSERT_NE(nullptr, document);
  std::string text(reinterpret_cast<char const*>(CFDataGetBytePtr(document)), size_t(CFDataGetLength(document)));
  const size_t begin = text.find("<GUI ");
  const size_t end = text.find('>', begin);
  ASSERT_NE(std::string::npos, end) << text;
  text.replace(begin, end + 1 - begin,
               "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/script.xml\" "
               "changedSincePresetLoaded=\"0\">");
  CFMutableDictionaryRef edited = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  for (auto const& item : saved->mItems)
    CFDictionarySetValue(edited, item.first, item.second);
  CFDataRef const replaced =
      CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.data()), static_cast<CFIndex>(text.size()));
  CFDictionarySetValue(edited, key, replaced);
  ASSERT_TRUE(Platform::AUHost::SaveStateFile(mFolder + "/gui", edited, error)) << error;
  CFRelease(replaced);
  CFRelease(edited);
  CFRelease(key);
  CFRelease(saved);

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

} // namespace
} // namespace EditorScriptTestUnit
