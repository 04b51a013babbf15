// Skin elements as a skin author meets them in the skin snapshot: a sub-skin reloaded at run time in the
// place of its content, with clicks landing there; collections side by side in document order; a skin opened by a
// relative path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Support/TestData.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace SkinElementsSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;

// The box covered by pixels of colour rgb; empty (width 0) when there are none.
struct SBox
{
  int mLeft = 0;
  int mTop = 0;
  int mWidth = 0;
  int mHeight = 0;
};

SBox BoxOf(SSnapshotImage const& image, uint32_t rgb)
{
  int left = image.mWidth, top = image.mHeight, right = -1, bottom = -1;
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      if (image.RGB(x, y) == rgb)
      {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  SBox box;
  if (right >= 0)
    box = SBox{left, top, right - left + 1, bottom - top + 1};
  return box;
}

std::string Text(SBox const& box)
{
  return std::to_string(box.mLeft) + "," + std::to_string(box.mTop) + " " + std::to_string(box.mWidth) + "x" +
         std::to_string(box.mHeight);
}

class SkinElementsSnapshot : public TemporaryFolderTest
{
protected:
  std::string Write(std::string const& name, std::string const& text)
  {
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  // Replays events (one a line) and pumps; fails the test on a line it cannot read.
  static void Replay(CSkinSnapshot& snapshot, std::string const& events)
  {
    std::istringstream in(events);
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(snapshot.ReplayEvents(in, out, error)) << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
  }
};

// A 60 x 30 sub-skin of colour colour whose whole area is an invisible button stepping main.steps.
std::string Panel(char const* colour)
{
  return std::string("<SKIN background_color='") + colour +
         "' width='60' height='30'><INVISIBLE_PARAM_BUTTON param_id='main.steps' width='60' height='30'/></SKIN>";
}

std::string Escaped(std::string const& text)
{
  std::string result;
  for (char c : text)
    result += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
  return result;
}

// The sub-skin "panel" (180 x 60 at (10, 31), its content centred at (70, 46)) reloaded from another text, another
// file, or a file chosen in a FILE_SELECT_MENU: the new content is drawn where the old one was, and a click there
// reaches it.
TEST_F(SkinElementsSnapshot, ReloadedSubSkinTakesTheOldContentsPlace)
{
  MakeFolder("panels");
  Write("panels/a.xml", Panel("#2A402A"));
  std::string const second = Write("panels/b.xml", Panel("#402A2A"));
  struct SCase
  {
    char const* mName;
    std::string mSource;  // the CVML_WIDGET's source attribute
    std::string mSetName;
    std::string mSetValue;
  } const cases[] = {
      {"innerCVML", "innerCVML=\"" + Escaped(Panel("#2A402A")) + "\"", "panel.innerCVML", Panel("#402A2A")},
      {"src", "src=\"" + PathOf("panels/a.xml") + "\"", "panel.src", second},
      {"file-select menu", "src=\"" + PathOf("panels/a.xml") + "\"", "panels.selected_file_index", "-"},
  };
  for (SCase const& c : cases)
  {
    std::string const skin = Write(
        "main.xml", "<SKIN width='200' height='100' background_color='#202020'>"
                    "<MODEL id='main'><PARAM id='steps' type='integer' min='0' max='9'/></MODEL>"
                    "<COLUMN margin='8' spacing='4'><WIDGET width='180' height='18'>"
                    "<FILE_SELECT_MENU id='panels' directories='" +
                        PathOf("panels") + "' file_types='*.xml' file_path_string_id='panel.src'/></WIDGET>"
                                           "<CVML_WIDGET id='panel' width='180' height='60' " +
                        c.mSource + "/></COLUMN></SKIN>");
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {c.mSetName, "panel.src", "steps"}))
        << c.mName << ": " << snapshot.GetReport();
    SSnapshotImage image;
    ASSERT_TRUE(snapshot.Paint(image)) << c.mName;
    EXPECT_EQ("70,46 60x30", Text(BoxOf(image, 0x2A402A))) << c.mName;

    std::string error;
    if (c.mSetValue == "-")
    {
      // The menu lists the folder in the order of the directory walk: the index of b.xml is 0 or 1.
      for (char const* index : {"0", "1"})
        if (snapshot.Print("panel.src").find("b.xml") == std::string::npos)
        {
          ASSERT_TRUE(snapshot.Set(c.mSetName.c_str(), index, error)) << c.mName << ": " << error;
          snapshot.Pump(CSkinSnapshot::kPumpMs);
        }
      EXPECT_NE(std::string::npos, snapshot.Print("panel.src").find("b.xml")) << c.mName;
    }
    else
    {
      ASSERT_TRUE(snapshot.Set(c.mSetName.c_str(), c.mSetValue.c_str(), error)) << c.mName << ": " << error;
      snapshot.Pump(CSkinSnapshot::kPumpMs);
    }
    ASSERT_TRUE(snapshot.Paint(image)) << c.mName;
    EXPECT_EQ(0, BoxOf(image, 0x2A402A).mWidth) << c.mName;
    EXPECT_EQ("70,46 60x30", Text(BoxOf(image, 0x402A2A))) << c.mName;

    // A click in the middle of the new place steps the parameter; one where the content was drawn
    // shifted by the container's offset does not.
    Replay(snapshot, "click 90 25\n");
    EXPECT_EQ("steps 0 \"0.0\"", snapshot.Print("steps")) << c.mName;
    Replay(snapshot, "move 98 60\nclick 98 60\n");
    EXPECT_EQ("steps 1 \"1.0\"", snapshot.Print("steps")) << c.mName;
  }
}

// The texts drawn, left to right.
std::string TextsInOrder(CSkinSnapshot& snapshot)
{
  std::vector<SSnapshotTextBox> boxes;
  EXPECT_TRUE(snapshot.PaintTextBoxes(boxes));
  std::sort(boxes.begin(), boxes.end(),
            [](SSnapshotTextBox const& a, SSnapshotTextBox const& b) { return a.mX < b.mX; });
  std::string text;
  for (SSnapshotTextBox const& box : boxes)
    text += (text.empty() ? "" : " ") + box.mText;
  return text;
}

// Collections side by side in a row, and a text after them: the items follow the document order, at load
// and when the first collection grows.
TEST_F(SkinElementsSnapshot, CollectionsSideBySideKeepTheDocumentOrder)
{
  std::string const item = "<TEXT value='$item_id$' width='40' text_color='#FFFFFF'/>";
  struct SCase
  {
    char const* mName;
    std::string mSecond;
    char const* mLoaded;
    char const* mGrown;
  } const cases[] = {
      {"two collections", "<COLLECTION id='b' count='2'>" + item + "</COLLECTION>", "a[0] a[1] b[0] b[1] Z",
       "a[0] a[1] a[2] b[0] b[1] Z"},
      {"a collection and a FOREACH over it", "<FOREACH id='b' collection_id='a'>" + item + "</FOREACH>",
       "a[0] a[1] b[0] b[1] Z", "a[0] a[1] a[2] b[0] b[1] b[2] Z"},
  };
  for (SCase const& c : cases)
  {
    std::string const skin =
        Write("collections.xml", "<SKIN width='400' height='30' background_color='#000000'><ROW>"
                                 "<COLLECTION id='a' count='2'>" +
                                     item + "</COLLECTION>" + c.mSecond +
                                     "<TEXT value='Z' width='40' text_color='#FFFFFF'/></ROW></SKIN>");
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {"a.count"})) << c.mName << ": " << snapshot.GetReport();
    EXPECT_EQ(c.mLoaded, TextsInOrder(snapshot)) << c.mName;
    std::string error;
    ASSERT_TRUE(snapshot.Set("a.count", "3", error)) << c.mName << ": " << error;
    snapshot.Pump(CSkinSnapshot::kPumpMs);
    EXPECT_EQ(c.mGrown, TextsInOrder(snapshot)) << c.mName;
  }
}

// A skin opened by a path relative to the current folder: "$_DIR_$" names its folder (the image shows), a
// sub-skin source relative to it is accepted, and a source outside the skin folders is refused with a report.
TEST_F(SkinElementsSnapshot, SkinOpenedByARelativePath)
{
  MakeFolder("sub");
  MakeFolder("elsewhere");
  std::filesystem::copy(CorvelTest::TestDataFolder() +
                            "/AppEngine/skins/paramcontrols/thumb.png",
                        PathOf("sub/thumb.png"));
  Write("sub/small.xml", "<SKIN background_color='#2A402A' width='30' height='20'/>");
  Write("sub/small2.xml", "<SKIN background_color='#402A2A' width='30' height='20'/>");
  Write("elsewhere/small3.xml", "<SKIN background_color='#2A2A40' width='30' height='20'/>");
  Write("sub/rt.xml", "<SKIN width='100' height='40' background_color='#000000'><ROW spacing='10'>"
                      "<IMAGE image='$_DIR_$thumb.png'/><CVML_WIDGET id='sub' src='small.xml'/></ROW></SKIN>");
  std::string const relative = std::filesystem::relative(PathOf("sub/rt.xml")).string();
  ASSERT_FALSE(std::filesystem::path(relative).is_absolute());

  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(relative.c_str(), 0, 0, {"sub.src"})) << snapshot.GetReport();
  EXPECT_EQ("", snapshot.GetReport());
  SSnapshotImage image;
  ASSERT_TRUE(snapshot.Paint(image));
  EXPECT_GT(BoxOf(image, 0xF0F0F0).mWidth, 0) << "the image found through $_DIR_$";
  EXPECT_GT(BoxOf(image, 0x2A402A).mWidth, 0);

  std::string error;
  ASSERT_TRUE(snapshot.Set("sub.src", "small2.xml", error)) << error;
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  EXPECT_EQ("sub.src small2.xml \"small2.xml\"", snapshot.Print("sub.src"));
  ASSERT_TRUE(snapshot.Paint(image));
  EXPECT_GT(BoxOf(image, 0x402A2A).mWidth, 0) << "the source relative to the skin's folder loaded";
  EXPECT_TRUE(snapshot.TakeAlerts().empty());

  ASSERT_TRUE(snapshot.Set("sub.src", PathOf("elsewhere/small3.xml").c_str(), error)) << error;
  snapshot.Pump(CSkinSnapshot::kPumpMs);
  ASSERT_TRUE(snapshot.Paint(image));
  EXPECT_EQ(0, BoxOf(image, 0x2A2A40).mWidth);
  EXPECT_GT(BoxOf(image, 0x402A2A).mWidth, 0) << "a refused source keeps the content";
  std::vector<std::string> const alerts = snapshot.TakeAlerts();
  ASSERT_EQ(1u, alerts.size());
  EXPECT_NE(std::string::npos, alerts[0].find("Sub-skin source refused (outside the skin folders)")) << alerts[0];
}

// A tiled IMAGE without a size across its line follows the layout: a column's width, a row's height.
TEST_F(SkinElementsSnapshot, TiledImageTakesTheWidthOfItsColumn)
{
  std::filesystem::copy(CorvelTest::TestDataFolder() +
                            "/AppEngine/skins/paramcontrols/thumb.png",
                        PathOf("thumb.png"));
  struct SCase
  {
    char const* mName;
    char const* mLine;
    char const* mBox;
  } const cases[] = {
      {"column", "<COLUMN width='80' height='50'><IMAGE image='thumb.png' repeat='true' height='20'/></COLUMN>",
       "10,20 80x20"},
      {"row", "<ROW width='80' height='50'><IMAGE image='thumb.png' repeat='true' width='22'/></ROW>",
       "39,5 22x50"},
  };
  for (SCase const& c : cases)
  {
    std::string const skin = Write("tiled.xml", std::string("<SKIN width='100' height='60' background_color='#000000'>") +
                                                    c.mLine + "</SKIN>");
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(skin.c_str())) << c.mName << ": " << snapshot.GetReport();
    SSnapshotImage image;
    ASSERT_TRUE(snapshot.Paint(image)) << c.mName;
    SBox const light = BoxOf(image, 0xF0F0F0);
    SBox const border = BoxOf(image, 0x969696);
    SBox const box{std::min(light.mLeft, border.mLeft), std::min(light.mTop, border.mTop),
                   std::max(light.mLeft + light.mWidth, border.mLeft + border.mWidth) -
                       std::min(light.mLeft, border.mLeft),
                   std::max(light.mTop + light.mHeight, border.mTop + border.mHeight) - std::min(light.mTop, border.mTop)};
    EXPECT_EQ(c.mBox, Text(box)) << c.mName;
  }
}

} // namespace
} // namespace SkinElementsSnapshotTestUnit
