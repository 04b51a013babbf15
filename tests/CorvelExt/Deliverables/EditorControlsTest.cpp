// Each deliverable's default skin played with the pointer through au-host snapshot --steps (every click and
// drag enters the window and moves onto the control first): band 1's Bypass, Mute and Solo switches, a
// switch of the global row, band 1's Reset Max, band 1's gain knob dragged twice, the presets button and the
// menu button clicked twice each. The host receives each control's value events, each menu opens twice, and
// the controls are still drawn afterwards. The same again on a copy of the bundle whose skin has no state
// images (no "_hover", "_focus", "_pushed" or "_disabled" files): the plain images stand in. The About box
// from the menu button; a preset saved under a name with a dot.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeliverableTestSupport.h"

namespace EditorControlsTestUnit {
namespace {

using namespace DeliverableTestSupport;
namespace fs = std::filesystem;

struct SBuild
{
  char const* mName;
  int mWidth;  // the editor's width
  int mBypass, mMute, mSolo, mGain, mReset;  // band 1's control columns
  int mSwitch;                               // a switch of the global row, its column
  char const* mSwitchName;
  char const* mSwitchValue;  // its value event after the click
  char const* mGainName;
  char const* mSwitchPixel;  // its look afterwards
};

SBuild const kBuilds[] = {
    {"TolvaneMixerMono", 718, 0, 1, 2, 3, 4, 4, "Analysis", "0 \"Off\"", "B1 Gain", "44 50 56"},
    {"TolvaneMixerDual", 1082, 0, 1, 2, 3, 9, 1, "M/S", "1 \"On\"", "B1 Gain Ch1", "240 192 32"},
    {"TolvaneMixerStereo", 878, 0, 1, 2, 3, 6, 5, "Analysis", "0 \"Off\"", "B1 Gain", "44 50 56"},
};

// The layout of the default skins: control column k is centred at x = 66 + 68 k; the global row's controls
// at y = 207, band 1's at y = 271; the presets button at (20, 17), the menu button 20 pixels from the right.
int ColumnX(int column)
{
  return 66 + 68 * column;
}
constexpr int kGlobalY = 207;
constexpr int kBandY = 271;

size_t Count(std::string const& text, std::string const& what)
{
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

class EditorControlsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/editor-controls-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
  }
  void TearDown() override { std::error_code ignored; fs::remove_all(mFolder, ignored); }

  // A copy of the deliverable's bundle (its module and view bundle linked, its data copied) whose skin
  // folder keeps only the plain images.
  std::string BundleWithoutStateImages(char const* name)
  {
    const fs::path source = BundlePath(CORVEL_TEST_DELIVERABLES, name);
    const fs::path bundle = fs::path(mFolder) / "plain" / (std::string(name) + ".component");
    fs::create_directories(bundle / "Contents" / "Resources");
    fs::create_directory_symlink(source / "Contents" / "MacOS", bundle / "Contents" / "MacOS");
    fs::create_symlink(source / "Contents" / "Info.plist", bundle / "Contents" / "Info.plist");
    const std::string data = std::string(name) + " data";
    for (fs::directory_entry const& entry : fs::directory_iterator(source / "Contents" / "Resources")) {
      const fs::path target = bundle / "Contents" / "Resources" / entry.path().filename();
      if (entry.path().filename() == data)
        fs::copy(entry.path(), target, fs::copy_options::recursive);
      else
        fs::create_directory_symlink(entry.path(), target);
    }
    int removed = 0;
    for (fs::directory_entry const& entry : fs::directory_iterator(bundle / "Contents" / "Resources" / data / "Skins"))
      for (char const* suffix : {"_hover.png", "_focus.png", "_pushed.png", "_disabled.png"}) {
        const std::string file = entry.path().filename().string();
        if (file.size() > std::strlen(suffix) && file.compare(file.size() - std::strlen(suffix), std::string::npos,
                                                              suffix) == 0) {
          fs::remove(entry.path());
          ++removed;
        }
      }
    EXPECT_GT(removed, 0) << "the default skin ships state images";
    return bundle.string();
  }

  // The steps on the bundle; the checks of the events and of the picture. hoverPlate: the menu button's
  // plate under the pointer.
  void PlayControls(SBuild const& build, std::string const& bundle, char const* hoverPlate)
  {
    const std::string picture = mFolder + "/" + build.mName + ".png";
    const int menuX = build.mWidth - 20;
    std::vector<std::string> const steps = {
        "click " + std::to_string(ColumnX(build.mBypass)) + " " + std::to_string(kBandY),
        "click " + std::to_string(ColumnX(build.mMute)) + " " + std::to_string(kBandY),
        "click " + std::to_string(ColumnX(build.mSolo)) + " " + std::to_string(kBandY),
        "click " + std::to_string(ColumnX(build.mSwitch)) + " " + std::to_string(kGlobalY),
        "click " + std::to_string(ColumnX(build.mReset)) + " " + std::to_string(kBandY),
        "drag " + std::to_string(ColumnX(build.mGain)) + " " + std::to_string(kBandY) + " 0 -20",
        "drag " + std::to_string(ColumnX(build.mGain)) + " " + std::to_string(kBandY) + " 0 -20",
        "menu -", "click 20 17", "menu -", "click 20 17",
        "menu -", "click " + std::to_string(menuX) + " 17", "menu -", "click " + std::to_string(menuX) + " 17",
        "png " + picture,
    };
    const std::string stepFile = mFolder + "/" + build.mName + ".steps";
    {
      std::ofstream file(stepFile);
      for (std::string const& step : steps)
        file << step << "\n";
    }
    int status = -1;
    const std::string output =
        RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin " + ShellQuoted(bundle) + " --out " +
                       ShellQuoted(mFolder + "/end.png") + " --steps " + ShellQuoted(stepFile),
                   status);
    ASSERT_EQ(0, status) << output;
    EXPECT_EQ(std::string::npos, output.find("alert ")) << output;
    for (std::string const& event :
         {std::string("value \"B1 Bypass\" 1 \"On\""), std::string("value \"B1 Mute\" 1 \"On\""),
          std::string("value \"B1 Solo\" 1 \"On\""),
          std::string("value \"") + build.mSwitchName + "\" " + build.mSwitchValue,
          std::string("value \"B1 Reset Max\" 1 \"1\""), std::string("value \"B1 Reset Max\" 0 \"0\""),
          std::string("value \"") + build.mGainName + "\" 0.833333313 \"+40.0 dB\"",
          std::string("value \"") + build.mGainName + "\" 1 \"+60.0 dB\""})
      EXPECT_NE(std::string::npos, output.find(event + "\n")) << event << "\n" << output;
    EXPECT_EQ(2u, Count(output, std::string("begin gesture \"") + build.mGainName + "\"\n")) << output;
    EXPECT_EQ(2u, Count(output, "menu: (None) (disabled) | --- | MIDI Program Change >")) << output;
    EXPECT_EQ(2u, Count(output, "menu: Presets > | --- | Preset Skin >")) << output;

    // Lit switches, the global switch, the reset button, the knob's pointer at +60 dB and its ring, the
    // presets button's plate and the menu button's under the pointer.
    struct SPixel
    {
      char const* mWhat;
      int mX, mY;
      std::string mRGB;
    };
    std::vector<SPixel> const pixels = {
        {"B1 Bypass on", ColumnX(build.mBypass), kBandY, "240 192 32"},
        {"B1 Mute on", ColumnX(build.mMute), kBandY, "240 192 32"},
        {"B1 Solo on", ColumnX(build.mSolo), kBandY, "240 192 32"},
        {build.mSwitchName, ColumnX(build.mSwitch), kGlobalY, build.mSwitchPixel},
        {"B1 Reset Max", ColumnX(build.mReset), kBandY, "74 82 90"},
        {"gain knob's pointer", ColumnX(build.mGain) + 6, kBandY + 6, "240 192 32"},
        {"gain knob's ring", ColumnX(build.mGain) - 14, kBandY, "74 82 90"},
        {"presets button", 11, 17, "44 50 56"},
        {"menu button", build.mWidth - 29, 17, hoverPlate},
    };
    for (SPixel const& pixel : pixels) {
      const std::string compare = std::string(CORVEL_TEST_IMAGE_COMPARE) + " --png " + ShellQuoted(picture) +
                                  " --compare " + ShellQuoted(picture) + " --tolerance 6 --pixel " +
                                  std::to_string(pixel.mX) + " " + std::to_string(pixel.mY) + " " + pixel.mRGB;
      const std::string result = RunCommand(compare, status);
      EXPECT_EQ(0, status) << pixel.mWhat << ": " << result;
    }
  }

  std::string mFolder;
};

TEST_F(EditorControlsTest, EveryControlTypeAnswersThePointerAndStaysDrawn)
{
  for (SBuild const& build : kBuilds) {
    SCOPED_TRACE(build.mName);
    PlayControls(build, BundlePath(CORVEL_TEST_DELIVERABLES, build.mName), "58 66 74");
  }
}

TEST_F(EditorControlsTest, TheSkinWithoutStateImagesAnswersAndStaysDrawnToo)
{
  for (SBuild const& build : kBuilds) {
    SCOPED_TRACE(build.mName);
    PlayControls(build, BundleWithoutStateImages(build.mName), "44 50 56");
  }
}

// "About" from the menu button: the information box names the copyright once (the three builds share the
// product's texts; the stereo build shows them).
TEST_F(EditorControlsTest, TheAboutBoxNamesTheCopyrightOnce)
{
  {
    SBuild const& build = kBuilds[2];
    const std::string stepFile = mFolder + "/about.steps";
    std::ofstream(stepFile) << "menu About\nclick " << build.mWidth - 20 << " 17\n";
    int status = -1;
    const std::string output = RunCommand(std::string(CORVEL_TEST_AU_HOST) + " snapshot --plugin " +
                                              ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, build.mName)) +
                                              " --out " + ShellQuoted(mFolder + "/about.png") + " --steps " +
                                              ShellQuoted(stepFile),
                                          status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("alert About " + std::string(build.mName) + ": ")) << output;
    EXPECT_NE(std::string::npos, output.find("\nCopyright (c) Quorvane Audio. All rights reserved.\n")) << output;
    EXPECT_EQ(std::string::npos, output.find("Copyright Copyright")) << output;
  }
}

// "Save As..." from the presets button with a name that has a dot: the preset is written with its type and
// the presets menu then lists it (in a temporary home).
TEST_F(EditorControlsTest, ADottedPresetNameKeepsItsTypeAndIsListed)
{
  SBuild const& build = kBuilds[2];
  const std::string home = mFolder + "/home";
  const std::string presets = home + "/Documents/Quorvane Audio/Quorvane's Tolvane Mixer 2/Stereo/Presets";
  const std::string stepFile = mFolder + "/save.steps";
  std::ofstream(stepFile) << "menu Save As...\nfile " << presets << "/Mix v1.2\nclick 20 17\npump 100\n"
                          << "menu -\nclick 20 17\n";
  int status = -1;
  const std::string output =
      RunCommand("HOME=" + ShellQuoted(home) + " " + CORVEL_TEST_AU_HOST + " snapshot --plugin " +
                     ShellQuoted(BundlePath(CORVEL_TEST_DELIVERABLES, build.mName)) + " --out " +
                     ShellQuoted(mFolder + "/saved.png") + " --steps " + ShellQuoted(stepFile),
                 status);
  EXPECT_EQ(0, status) << output;
  EXPECT_TRUE(fs::is_regular_file(presets + "/Mix v1.2.preset")) << output;
  EXPECT_FALSE(fs::exists(presets + "/Mix v1.2")) << output;
  EXPECT_NE(std::string::npos, output.find("\nmenu: Mix v1.2 | ---")) << output;
}

} // namespace
} // namespace EditorControlsTestUnit
