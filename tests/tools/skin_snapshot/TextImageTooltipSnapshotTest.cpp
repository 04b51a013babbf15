// The panel of texts, a picture and tooltips (tests/data/AppEngine/skins/textimagetooltip): its picture against
// the reference outside the texts, each text's box within 2 px, key pixels of the tiled picture and the edit
// box with the note's text; the tooltips at the picture and at the gain label; the name typed into its
// fine-edit dialog, in-process and through the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace TextImageTooltipSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

std::string Skin(char const* name)
{
  return CorvelTest::TestDataFolder() + "/AppEngine/skins/textimagetooltip/" + name;
}

class CCount : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// Copies the reference's pixels into image over each text box and 2 px around it.
void MaskTextBoxes(SSnapshotImage& image, SSnapshotImage const& reference, std::vector<SSnapshotTextBox> const& boxes)
{
  for (SSnapshotTextBox const& box : boxes)
    for (int y = std::max(0, box.mY - 2); y < std::min(image.mHeight, box.mY + box.mHeight + 2); ++y)
      for (int x = std::max(0, box.mX - 2); x < std::min(image.mWidth, box.mX + box.mWidth + 2); ++x)
        image.mPixels[y * image.mWidth + x] = reference.mPixels[y * image.mWidth + x];
}

// The dark pixels (every channel at most 0x40) inside the edit box (50, 86) 100 x 20 between columns left and
// right: the note's black text on the box's white.
int CountNoteTextPixels(SSnapshotImage const& image, int left, int right)
{
  int count = 0;
  for (int y = 88; y < 104; ++y)
    for (int x = left; x < right; ++x)
    {
      uint32_t const rgb = image.RGB(x, y);
      if (((rgb >> 16) & 0xFF) <= 0x40 && ((rgb >> 8) & 0xFF) <= 0x40 && (rgb & 0xFF) <= 0x40)
        ++count;
    }
  return count;
}

// The edit box shows "Warm", left-aligned: dark pixels in its left half, none in its right half.
void ExpectNoteText(SSnapshotImage const& image)
{
  EXPECT_GE(CountNoteTextPixels(image, 52, 100), 20) << "the note's text in the edit box";
  EXPECT_EQ(0, CountNoteTextPixels(image, 100, 148));
}

// The texts of the panel with their boxes: the labels are centred in the 200 wide column, the title and the
// name 120 wide.
SSnapshotTextBox const kPanelTexts[] = {
    {"Quorvane Audio", 48, 29, 103, 15},
    {"Tolvane Mixer", 40, 48, 120, 15},
    {"Low", 40, 67, 120, 15},
    {"Gain", 85, 126, 30, 15},
};

class TextImageTooltipSnapshot : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(mSnapshot.Load(Skin("panel.xml").c_str())) << mSnapshot.GetReport(); }

  std::string Replay(char const* events)
  {
    std::istringstream in(events);
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(mSnapshot.ReplayEvents(in, out, error)) << events << error;
    return out.str();
  }

  // Each text is drawn where expected (within 2 px); the picture matches the reference within 2 per channel
  // outside the text boxes (and 2 px around them).
  void ExpectPicture(std::vector<SSnapshotTextBox> const& texts, char const* reference, SSnapshotImage& image)
  {
    std::vector<SSnapshotTextBox> boxes;
    ASSERT_TRUE(mSnapshot.PaintTextBoxes(boxes));
    ASSERT_EQ(texts.size(), boxes.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
      SSnapshotTextBox const& want = texts[i];
      SSnapshotTextBox const& got = boxes[i];
      EXPECT_EQ(want.mText, got.mText);
      EXPECT_NEAR(want.mX, got.mX, 2) << want.mText;
      EXPECT_NEAR(want.mY, got.mY, 2) << want.mText;
      EXPECT_NEAR(want.mWidth, got.mWidth, 2) << want.mText;
      EXPECT_NEAR(want.mHeight, got.mHeight, 2) << want.mText;
    }
    ASSERT_TRUE(mSnapshot.Paint(image));
    SSnapshotImage expected;
    ASSERT_TRUE(ReadSnapshotPNG(Skin(reference).c_str(), expected)) << reference;
    ASSERT_EQ(expected.mWidth, image.mWidth) << reference;
    ASSERT_EQ(expected.mHeight, image.mHeight) << reference;
    SSnapshotImage masked = image;
    MaskTextBoxes(masked, expected, boxes);
    EXPECT_EQ(0, CountDifferingPixels(masked, expected, 2)) << reference;
  }

  DataModel::Objects::ICaptureString* Name()
  {
    return FindModelObject<DataModel::Objects::ICaptureString>(
        mSnapshot.GetWidget().GetSkinData().GetModel().GetObjects(), "name", false);
  }

  static id KeyWindow() { return ObjCSend<id>(NSApp(), "keyWindow"); }

  CSkinSnapshot mSnapshot;
};

// The tiled picture (80, 110) 40 x 12 repeats the 4 x 3 tile: an orange row over teal and navy halves.
TEST_F(TextImageTooltipSnapshot, PanelMatchesItsReference)
{
  SSnapshotImage image;
  ExpectPicture(std::vector<SSnapshotTextBox>(std::begin(kPanelTexts), std::end(kPanelTexts)), "panel.png", image);
  struct SPixel
  {
    char const* mWhat;
    int mX;
    int mY;
    uint32_t mRGB;
  } const kPixels[] = {
      {"background", 5, 5, 0x202020},        {"tile top row", 80, 110, 0xE08020},
      {"tile teal half", 81, 111, 0x20A090}, {"tile navy half", 82, 112, 0x203070},
      {"second tile row", 84, 113, 0xE08020}, {"last tile", 119, 121, 0x203070},
      {"right of picture", 120, 116, 0x202020}, {"left of picture", 79, 116, 0x202020},
      {"below picture", 100, 122, 0x202020},  {"edit box edge", 50, 86, 0x8C8C8C},
      {"edit box inside", 100, 95, 0xFFFFFF},  {"edit box corner", 149, 105, 0x8C8C8C},
  };
  for (SPixel const& pixel : kPixels)
    EXPECT_EQ(pixel.mRGB, image.RGB(pixel.mX, pixel.mY)) << pixel.mWhat;
  ExpectNoteText(image);
  EXPECT_EQ("name Low \"Low\"", mSnapshot.Print("name"));
  EXPECT_EQ("note Warm \"Warm\"", mSnapshot.Print("note"));
}

// Neither the picture nor the label takes clicks: their tooltips are found all the same.
TEST_F(TextImageTooltipSnapshot, TooltipsOfThePictureAndTheGainLabel)
{
  EXPECT_EQ("tooltip 100 116: Band tile\n"
            "tooltip 100 133: -6.0 dB\n"
            "tooltip 100 36: \n",
            Replay("tooltip 100 116\ntooltip 100 133\ntooltip 100 36\n"));
}

// A click on the field opens its dialog as the key window; the keys go to it; Return writes the name in one
// gesture and closes the dialog, and the field shows the new name.
TEST_F(TextImageTooltipSnapshot, NameTypedInItsDialog)
{
  DataModel::Objects::ICaptureString* const name = Name();
  ASSERT_NE(nullptr, name);
  CCount begins, ends;
  name->GetBeginCaptureEvent().AddListener(&begins);
  name->GetEndCaptureEvent().AddListener(&ends);

  EXPECT_EQ("", Replay("click 100 74\n"));
  id const dialog = KeyWindow();
  EXPECT_NE(nullptr, dialog);
  EXPECT_NE(mSnapshot.GetWindow(), static_cast<void*>(dialog));
  EXPECT_EQ("", Replay("type Bass\nkey return\n"));
  name->GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
  name->GetEndCaptureEvent().RemoveAllListenersOf(&ends);

  EXPECT_EQ("name Bass \"Bass\"", mSnapshot.Print("name"));
  EXPECT_EQ(1, begins.mCount);
  EXPECT_EQ(1, ends.mCount);
  EXPECT_TRUE(KeyWindow() == nullptr || KeyWindow() == static_cast<id>(mSnapshot.GetWindow())) << "dialog closed";
  EXPECT_TRUE(mSnapshot.TakeAlerts().empty());

  std::vector<SSnapshotTextBox> texts(std::begin(kPanelTexts), std::end(kPanelTexts));
  texts[2].mText = "Bass";
  SSnapshotImage image;
  ExpectPicture(texts, "panel_named.png", image);
  EXPECT_EQ(0xE08020u, image.RGB(80, 110));
  ExpectNoteText(image);
}

// The same events from a file: the tooltips and the name printed, the PNG after them as the second reference.
class TextImageTooltipSnapshotCommandLine : public TemporaryFolderTest
{
};

TEST_F(TextImageTooltipSnapshotCommandLine, EventsFileWritesTheNamedPanel)
{
  std::string const events = PathOf("events.txt");
  std::ofstream(events) << "tooltip 100 116\nclick 100 74\ntype Bass\nkey return\ntooltip 100 133\n";
  std::string const skin = Skin("panel.xml");
  std::string const png = PathOf("named.png");
  std::string const boxesFile = PathOf("boxes.txt");
  std::vector<char const*> const arguments{"skin_snapshot", skin.c_str(),      png.c_str(), "--events", events.c_str(),
                                           "--boxes",       boxesFile.c_str(), "--print",   "name"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(arguments.size()), arguments.data(), out, err)) << err.str();
  EXPECT_EQ("tooltip 100 116: Band tile\ntooltip 100 133: -6.0 dB\nname Bass \"Bass\"\n", out.str());

  // "LEFT TOP WIDTH HEIGHT TEXT" a text.
  std::vector<SSnapshotTextBox> boxes;
  std::ifstream boxesIn(boxesFile);
  SSnapshotTextBox box;
  while (boxesIn >> box.mX >> box.mY >> box.mWidth >> box.mHeight && std::getline(boxesIn, box.mText))
    boxes.push_back(box);
  ASSERT_EQ(4u, boxes.size());
  EXPECT_EQ(" Bass", boxes[2].mText);
  EXPECT_NEAR(40, boxes[2].mX, 2);
  EXPECT_NEAR(67, boxes[2].mY, 2);

  SSnapshotImage written;
  SSnapshotImage expected;
  ASSERT_TRUE(ReadSnapshotPNG(png.c_str(), written));
  ASSERT_TRUE(ReadSnapshotPNG(Skin("panel_named.png").c_str(), expected));
  ASSERT_EQ(expected.mWidth, written.mWidth);
  ASSERT_EQ(expected.mHeight, written.mHeight);
  MaskTextBoxes(written, expected, boxes);
  EXPECT_EQ(0, CountDifferingPixels(written, expected, 2));
  EXPECT_EQ(0xE08020u, written.RGB(80, 110));
  EXPECT_EQ(0xFFFFFFu, written.RGB(100, 95));
  ExpectNoteText(written);
}

} // namespace
} // namespace TextImageTooltipSnapshotTestUnit
