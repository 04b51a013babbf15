/*
 * Checks how the skin parser turns image attributes into file paths, using real files in a
 * temporary folder. One test calls the look-up methods directly on a set of attributes. The other
 * parses a document that includes a second one and does the look-up from an element handler, while
 * the parse is still running. Parts builds the name lists, and Take turns each returned path into
 * a string that can be compared.
 */
#include "Corvel/AppEngine/CSkinParser.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/TCommand.h"
#include "SkinParserTestSupport.h"

namespace Corvel {
namespace AppEngine {
namespace {

using Testing::CTempFolder;

// Takes ownership of a path allocated with new[] and frees it once the text is copied into the
// result. Null becomes "(null)", so a look-up without a result compares as text.
std::string Take(char* path)
{
  std::unique_ptr<char[]> owned(path);
  return path != nullptr ? path : "(null)";
}

CSkinParser::CNamePartList Parts(std::initializer_list<char const*> parts)
{
  CSkinParser::CNamePartList list;
  list.SetSize(static_cast<int>(parts.size()), false);
  int i = 0;
  for (char const* part : parts)
    list[i++] = part;
  return list;
}

class SkinParserResourcesTest : public ::testing::Test
{
protected:
  CSkinParser mParser{nullptr};
  CTempFolder mFolder;
  Containers::CNamedAttributes mAttributes;
};

TEST_F(SkinParserResourcesTest, StateImagesByNamingConvention)
{
  const std::string image = mFolder.Write("knob.png", "png");
  const std::string hover = mFolder.Write("knob_hover.png", "png");
  const std::string mouseMask = mFolder.Write("knob_mask.png", "png");
  mAttributes.SetValue("image", image.c_str());

  EXPECT_EQ(hover, Take(mParser.FindFileInList(mAttributes, Parts({"image", "_hover"}))));
  // No knob_pushed.png exists, so the look-up falls back to the plain image.
  EXPECT_EQ(image, Take(mParser.FindFileInList(mAttributes, Parts({"image", "_pushed"}))));
  // Neither knob_mouse.png nor knob_mouse_mask.png exists: the derived name may leave out "_mouse"
  // and still match knob_mask.png.
  EXPECT_EQ(mouseMask, Take(mParser.FindDerivedFileInList(mAttributes, Parts({"image"}), Parts({"_mouse", "_mask"}))));
  EXPECT_EQ("(null)", Take(mParser.FindFileInList(mAttributes, Parts({}))));

  // An attribute named by the joined parts wins, also without a file.
  mAttributes.SetValue("image_hover", "/nowhere/other.png");
  EXPECT_EQ("/nowhere/other.png", Take(mParser.FindFileInList(mAttributes, Parts({"image", "_hover"}))));
  // The suffixed path comes back although knob_x.png was never written.
  EXPECT_EQ(mFolder.GetPath() + "knob_x.png", Take(mParser.GetAttributeFilePath(mAttributes, "image", "_x", "_x")));
  EXPECT_EQ("(null)", Take(mParser.GetAttributeFilePath(mAttributes, "cursor", nullptr, nullptr)));
}

// An image named inside an included file resolves against the top file's folder.
struct CImageProbe
{
  CSkinParser* mParser = nullptr;
  std::string mFound;
  bool OnStart(Containers::IConstNamedAttributes const& attributes)
  {
    CSkinParser::CNamePartList parts = Parts({"image", "_hover"});
    mFound = Take(mParser->FindFileInList(attributes, parts));
    return true;
  }
};

TEST_F(SkinParserResourcesTest, RelativePathsInIncludesUseTheTopFolder)
{
  ::mkdir((mFolder.GetPath() + "sub").c_str(), 0700);
  const std::string image = mFolder.Write("img.png", "png");
  // CTempFolder removes only its files and its own folder, so the test removes sub itself, after
  // the file in it.
  const std::string include = mFolder.Write("sub/inc.xml", "<IMG image=\"img.png\"/>");
  const std::string top = mFolder.Write("top.xml", "<R><INCLUDE file=\"sub/inc.xml\"/></R>");
  CImageProbe probe;
  probe.mParser = &mParser;
  mParser.RegisterElementStartHandler(
      "IMG", new Core::TArgReturnCommand<CImageProbe, bool, Containers::IConstNamedAttributes const&>(
                 &probe, &CImageProbe::OnStart));
  EXPECT_TRUE(mParser.ParseFile(top.c_str()));
  EXPECT_EQ(image, probe.mFound);
  ::unlink(include.c_str());
  ::unlink(image.c_str());
  ::unlink(top.c_str());
  ::rmdir((mFolder.GetPath() + "sub").c_str());
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
