// The parameter control elements through CVML in the skin snapshot: the ten elements on the parameters of
// the skin's model (tests/data/AppEngine/skins/paramcontrols) against checked-in references within 2 per
// channel, with key pixels checked by value; a knob drag, a click on the invisible button and a menu choice
// replayed in-process and through the command line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace ParamControlsSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

std::string Fixture(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/paramcontrols/" + name;
}

std::string PlainStatesFixture(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/plainstates/" + name;
}

// The picture matches the reference within 2 per channel. The skin draws no text (no box to leave out).
void ExpectMatches(SSnapshotImage const& image, char const* reference)
{
  SSnapshotImage expected;
  ASSERT_TRUE(ReadSnapshotPNG(Fixture(reference).c_str(), expected)) << reference;
  EXPECT_EQ(expected.mWidth, image.mWidth) << reference;
  EXPECT_EQ(expected.mHeight, image.mHeight) << reference;
  EXPECT_EQ(0, CountDifferingPixels(image, expected, 2)) << reference;
}

struct SPixel
{
  char const* mWhat;
  int mX;
  int mY;
  uint32_t mRGB;
};

void ExpectPixels(SSnapshotImage const& image, std::vector<SPixel> const& pixels)
{
  for (SPixel const& pixel : pixels)
    EXPECT_EQ(pixel.mRGB, image.RGB(pixel.mX, pixel.mY)) << pixel.mWhat << " at " << pixel.mX << "," << pixel.mY;
}

// Pixels that do not change with the events: the meters and the toggle switch on level 0.5, the slider's
// thumb and filled track, the linear meter.
std::vector<SPixel> const kLevelPixels = {
    {"meter frame 5, unlit row", 100, 48, 0x191919u},
    {"meter frame 5, lowest lit row of 6 x 6", 100, 49, 0x28C850u},
    {"meter frame 5, bottom row", 100, 84, 0x28C850u},
    {"disabled meter, its own strip at frame 5", 130, 49, 0x787878u},
    {"disabled meter, unlit row", 130, 48, 0x191919u},
    {"toggle switch released", 205, 55, 0x5A2878u},
    {"slider's filled track before the thumb", 54, 110, 0x2878C8u},
    {"thumb's left edge at 5 + 0.5 x 79", 55, 110, 0x969696u},
    {"thumb", 60, 110, 0xF0F0F0u},
    {"thumb's right edge", 65, 110, 0x969696u},
    {"slider's empty track after the thumb", 66, 110, 0x464650u},
    {"linear meter filled to half of 60", 149, 110, 0x2878C8u},
    {"linear meter empty from there", 150, 110, 0x464650u},
};

class ParamControlsSnapshot : public TemporaryFolderTest
{
protected:
  // The skin loaded with the model's parameters published.
  void Load(CSkinSnapshot& snapshot)
  {
    ASSERT_TRUE(snapshot.Load(Fixture("paramcontrols.xml").c_str(), 0, 0, {"gain", "steps", "mode", "level"}))
        << snapshot.GetReport();
  }
};

TEST_F(ParamControlsSnapshot, TheTenElementsOnTheModelsParameters)
{
  CSkinSnapshot snapshot;
  Load(snapshot);
  std::vector<SSnapshotTextBox> boxes;
  ASSERT_TRUE(snapshot.PaintTextBoxes(boxes));
  EXPECT_TRUE(boxes.empty());
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "paramcontrols.png");
  ExpectPixels(image, kLevelPixels);
  ExpectPixels(image, {
                          {"knob's frame border", 40, 35, 0x0A0A0Au},
                          {"knob frame 5 for gain -6", 41, 36, 0x8C3C82u},
                          {"parameter button frame 0 for Off", 165, 55, 0xC83C28u},
                          {"menu button's normal border", 230, 45, 0x3C280Au},
                          {"menu button", 240, 55, 0xC88C28u},
                      });
}

// The knob dragged 30 pixels up from 0.5 with the pixel range 60 reaches 1 (12 dB, frame 10); the invisible
// button steps 0 to 1; the third menu entry sets "Auto" (the parameter button's frame 2).
TEST_F(ParamControlsSnapshot, KnobDragInvisibleButtonAndMenuChoice)
{
  CSkinSnapshot snapshot;
  Load(snapshot);
  std::ifstream events(Fixture("events.txt"));
  ASSERT_TRUE(events.good());
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  EXPECT_EQ("", out.str());
  EXPECT_TRUE(snapshot.TakeAlerts().empty());
  EXPECT_EQ("gain 12 \"12.0\"", snapshot.Print("gain"));
  EXPECT_EQ("steps 1 \"1.0\"", snapshot.Print("steps"));
  EXPECT_EQ("mode 2 \"Auto\"", snapshot.Print("mode"));
  EXPECT_EQ("level 0.5 \"0.5\"", snapshot.Print("level"));

  std::vector<SSnapshotTextBox> boxes;
  ASSERT_TRUE(snapshot.PaintTextBoxes(boxes));
  EXPECT_TRUE(boxes.empty());
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  ExpectMatches(image, "paramcontrols_events.png");
  ExpectPixels(image, kLevelPixels);
  ExpectPixels(image, {
                          {"knob's normal border again", 40, 35, 0x0A0A0Au},
                          {"knob frame 10 for gain 12", 41, 36, 0xF03C28u},
                          {"parameter button frame 2 for Auto", 165, 55, 0x1EA050u},
                          {"menu button's hover border under the pointer", 230, 45, 0xF0C828u},
                          {"menu button", 240, 55, 0xC88C28u},
                      });
}

// The knob dragged out upwards, in one jump or in small steps inside it first, then a click elsewhere: it
// shows its normal look again.
TEST_F(ParamControlsSnapshot, KnobDraggedOutLosesItsHoverLook)
{
  struct SCase
  {
    char const* mWhat;
    char const* mEvents;
  };
  SCase const cases[] = {
      {"one jump", "move 60 55\ndown 60 55\nmove 60 25\nup 60 25\nmove 205 110\nclick 205 110\n"},
      {"small steps", "move 60 55\ndown 60 55\nmove 60 36\nmove 60 25\nup 60 25\nmove 205 110\nclick 205 110\n"},
  };
  for (SCase const& c : cases)
  {
    CSkinSnapshot snapshot;
    Load(snapshot);
    std::istringstream events(c.mEvents);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << c.mWhat << ": " << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    EXPECT_EQ("gain 12 \"12.0\"", snapshot.Print("gain")) << c.mWhat;
    SSnapshotImage image;
    ASSERT_TRUE(snapshot.Paint(image)) << c.mWhat;
    EXPECT_EQ(0x0A0A0Au, image.RGB(40, 35)) << c.mWhat << ": the knob's normal border";
  }
}

TEST_F(ParamControlsSnapshot, CommandLinePrintsTheValuesAndWritesThePicture)
{
  std::string const png = PathOf("after.png");
  std::string const skin = Fixture("paramcontrols.xml");
  std::string const events = Fixture("events.txt");
  std::vector<char const*> const argv{"skin_snapshot", skin.c_str(), png.c_str(), "--events", events.c_str(),
                                      "--print", "gain", "steps", "mode"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), out, err)) << err.str();
  EXPECT_EQ("gain 12 \"12.0\"\nsteps 1 \"1.0\"\nmode 2 \"Auto\"\n", out.str());
  SSnapshotImage image;
  ASSERT_TRUE(ReadSnapshotPNG(png.c_str(), image));
  ExpectMatches(image, "paramcontrols_events.png");
}

// Controls whose images have no state variants (tests/data/AppEngine/skins/plainstates): the pointer moves
// onto each, presses, drags or clicks, and again; every press reaches the control, and the picture with the
// pointer still over it equals the picture of the same values set without the pointer: the plain image
// stands in for the hover, focus and pushed states.
TEST_F(ParamControlsSnapshot, ControlsWithoutStateImagesAreDrawnAndHitInEveryState)
{
  struct SCase
  {
    char const* mWhat;
    char const* mEvents;
    char const* mPrinted;  // the name printed and its line after the events
    char const* mExpected;
    char const* mSet;      // the same values without the pointer
    char const* mSetToo;
  };
  SCase const cases[] = {
      {"knob dragged up twice", "move 32 45\ndown 32 45\nmove 32 30\nup 32 30\nmove 32 45\ndown 32 45\nmove 32 30\nup 32 30",
       "gain", "gain 12 \"12.0\"", "gain=12", nullptr},
      {"parameter button clicked twice", "move 75 45\nclick 75 45\nmove 76 45\nclick 76 45", "mode",
       "mode 2 \"Auto\"", "mode=2", nullptr},
      {"toggle switch clicked, then held", "move 115 45\nclick 115 45\nmove 116 45\ndown 116 45", "level",
       "level 1 \"1.0\"", "level=1", nullptr},
      {"menu button chosen from twice", "move 160 45\nclick 160 45\nmenu 2\nmove 161 45\nclick 161 45\nmenu 1",
       "mode", "mode 1 \"On\"", "mode=1", nullptr},
      {"action button clicked, then held", "move 212 45\nclick 212 45\nmenu dismiss\nmove 213 45\ndown 213 45",
       "act.pushed", "act.pushed 1 \"down\"", nullptr, nullptr},
      {"joystick dragged twice", "move 271 45\ndown 271 45\nmove 281 35\nup 281 35\nmove 281 35\ndown 281 35\nmove 291 25\nup 291 25",
       "x", "x 0.8333333333 \"0.8\"", "x=0.8333333333", "y=0.8333333333"},
      {"slider dragged twice", "move 105 93\ndown 105 93\nmove 155 93\nup 155 93\nmove 155 93\ndown 155 93\nmove 205 93\nup 205 93",
       "level", "level 1 \"1.0\"", "level=1", nullptr},
  };
  std::string const skin = PlainStatesFixture("plainstates.xml");
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    std::string const events = PathOf("events.txt");
    std::ofstream(events) << c.mEvents << "\n";
    std::string const after = PathOf("after.png");
    std::vector<char const*> argv{"skin_snapshot", skin.c_str(), after.c_str(), "--events", events.c_str(),
                                  "--print", c.mPrinted};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), out, err)) << err.str();
    EXPECT_EQ(std::string(c.mExpected) + "\n", out.str());

    std::string const still = PathOf("still.png");
    std::vector<char const*> stillArgv{"skin_snapshot", skin.c_str(), still.c_str()};
    for (char const* value : {c.mSet, c.mSetToo})
      if (value != nullptr)
      {
        stillArgv.push_back("--set");
        stillArgv.push_back(value);
      }
    std::ostringstream stillOut;
    ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(stillArgv.size()), stillArgv.data(), stillOut, err)) << err.str();
    SSnapshotImage afterImage;
    SSnapshotImage stillImage;
    ASSERT_TRUE(ReadSnapshotPNG(after.c_str(), afterImage));
    ASSERT_TRUE(ReadSnapshotPNG(still.c_str(), stillImage));
    EXPECT_EQ(0, CountDifferingPixels(afterImage, stillImage, 2));
  }
}

} // namespace
} // namespace ParamControlsSnapshotTestUnit
