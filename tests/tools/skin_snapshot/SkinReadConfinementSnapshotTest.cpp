// Every file a skin names is read only from the skin's folders (and the product's, and for fonts the
// system's font folders): an INCLUDE, a literal CVML_WIDGET src, an IMAGE and a LOAD_FONT naming a file
// outside, by "..", by an absolute path or through a linked folder that leads outside, are refused with a
// line in the load report; a linked folder that stays inside is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"
#include "Support/TestData.h"

namespace SkinReadConfinementSnapshotTestUnit {
namespace {

using namespace Corvel::AppEngine;

char const* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SkinReadConfinement : public TemporaryFolderTest
{
};

TEST_F(SkinReadConfinement, FilesOutsideTheSkinsFoldersAreRefusedForEveryReader)
{
  namespace fs = std::filesystem;
  MakeFolder("skins/main/inner");
  MakeFolder("outside");
  std::string const png = CorvelTest::TestDataFolder() + "/AppEngine/skins/picture_background.png";
  for (char const* folder : {"outside", "skins/main/inner"})
  {
    std::string const base = PathOf(folder);
    std::ofstream(base + "/other.xml") << "<SKIN width='10' height='10'/>";
    std::ofstream(base + "/inc.xml") << "<DUMMY/>";
    fs::copy(png, base + "/pic.png");
    fs::copy(kFontFile, base + "/font.ttf");
  }
  MakeLink(PathOf("outside"), "skins/main/away");  // a linked folder leading outside
  MakeLink("inner", "skins/main/near");             // one that stays inside
  struct SReader
  {
    char const* mName;
    char const* mFile;
    std::string (*mElement)(std::string const& path);
  } const readers[] = {
      {"INCLUDE", "inc.xml", [](std::string const& path) { return "<INCLUDE file='" + path + "'/>"; }},
      {"CVML_WIDGET", "other.xml", [](std::string const& path) { return "<CVML_WIDGET src='" + path + "'/>"; }},
      {"IMAGE", "pic.png", [](std::string const& path) { return "<IMAGE image='" + path + "'/>"; }},
      {"LOAD_FONT", "font.ttf", [](std::string const& path) { return "<LOAD_FONT file='" + path + "'/>"; }},
  };
  struct SPlace
  {
    char const* mName;
    std::string mFolder;  // joined with the reader's file
    bool mRead;
  } const places[] = {
      {"../../outside", "../../outside/", false},
      {"absolute", PathOf("outside") + "/", false},
      {"linked folder leading outside", "away/", false},
      {"linked folder inside", "near/", true},
      {"inside", "inner/", true},
  };
  for (SReader const& reader : readers)
  {
    for (SPlace const& place : places)
    {
      std::string const path = place.mFolder + reader.mFile;
      std::ofstream(PathOf("skins/main/skin.xml"))
          << "<SKIN width='40' height='20'>" << reader.mElement(path) << "</SKIN>";
      CSkinSnapshot snapshot;
      snapshot.Load(PathOf("skins/main/skin.xml").c_str());
      std::string const report = snapshot.GetReport();
      bool const refused = report.find("lies outside the skin's folders; not read") != std::string::npos;
      EXPECT_EQ(!place.mRead, refused) << reader.mName << ", " << place.mName << ": " << report;
    }
  }
}

} // namespace
} // namespace SkinReadConfinementSnapshotTestUnit
