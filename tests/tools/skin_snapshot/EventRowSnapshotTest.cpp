// Events replayed by the skin snapshot land on the pixel asked for: a mouse-coordinates pad of 101 x 51
// reads the pointer's column and row as the window system would give them, its edge pixels included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace EventRowSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

class EventRowSnapshot : public TemporaryFolderTest
{
};

TEST_F(EventRowSnapshot, AMoveLandsOnTheRowAndColumnAsked)
{
  std::ofstream(PathOf("pad.xml")) << "<SKIN width='101' height='51' background_color='#202830'>\n"
                                      "  <MODEL><PARAM id='x' min='0' max='1' default='0.5'/>"
                                      "<PARAM id='y' min='0' max='1' default='0.5'/></MODEL>\n"
                                      "  <XY_PARAM_PAD x_param_id='x' y_param_id='y' width='101' height='51'/>\n"
                                      "</SKIN>\n";
  const struct
  {
    char const* mMove;
    char const* mPrinted;
  } cases[] = {
      {"move 50 25", "x 0.5 \"0.5\"\ny 0.5 \"0.5\"\n"},
      {"move 20 10", "x 0.2 \"0.2\"\ny 0.8 \"0.8\"\n"},
      {"move 60 40", "x 0.6 \"0.6\"\ny 0.2 \"0.2\"\n"},
      // The pad's edge pixels are the ends of its range.
      {"move 0 0", "x 0 \"0.0\"\ny 1 \"1.0\"\n"},
      {"move 100 50", "x 1 \"1.0\"\ny 0 \"0.0\"\n"},
      {"move 0 50", "x 0 \"0.0\"\ny 0 \"0.0\"\n"},
  };
  for (auto const& c : cases)
  {
    std::ofstream(PathOf("events.txt")) << c.mMove << "\n";
    std::string const skin = PathOf("pad.xml"), picture = PathOf("out.png"), events = PathOf("events.txt");
    std::vector<char const*> argv{"skin_snapshot", skin.c_str(), picture.c_str(), "--events", events.c_str(),
                                  "--print", "x", "y"};
    std::ostringstream out, err;
    ASSERT_EQ(0, RunSkinSnapshot(static_cast<int>(argv.size()), argv.data(), out, err)) << err.str();
    EXPECT_EQ(c.mPrinted, out.str()) << c.mMove;
  }
}

} // namespace
} // namespace EventRowSnapshotTestUnit
