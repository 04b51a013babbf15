// Font files registered for the process: fontconfig's application fonts, seen by the text layer.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/CoreText/CoreText.h"

#include "Corvel/Graphics/CFont.h"
#include "System/FifoTestSupport.h"

namespace Corvel {
namespace Graphics {
namespace FontFileRegistrationTestUnit {
namespace {

// The file of the installed font that fontconfig matches for family.
std::string InstalledFontFile(char const* family)
{
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char const*>(path);
  if (match != nullptr)
    FcPatternDestroy(match);
  return file;
}

// The family fontconfig reads from the file itself.
std::string QueriedFamily(std::string const& file)
{
  int count = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<FcChar8 const*>(file.c_str()), 0, nullptr, &count);
  std::string family;
  FcChar8* name = nullptr;
  if (face != nullptr && FcPatternGetString(face, FC_FAMILY, 0, &name) == FcResultMatch)
    family = reinterpret_cast<char const*>(name);
  if (face != nullptr)
    FcPatternDestroy(face);
  return family;
}

// The file a name of fontconfig's leads to, links (those of held descriptors too) resolved; the name itself
// when it leads nowhere.
std::string FileNamed(char const* name)
{
  char* const resolved = realpath(name, nullptr);
  std::string const file = resolved != nullptr ? resolved : name;
  std::free(resolved);
  return file;
}

// How many faces of the application set come from file.
int AppFacesOf(std::string const& file)
{
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  int faces = 0;
  for (int i = 0; set != nullptr && i < set->nfont; ++i)
  {
    FcChar8* path = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch &&
        file == FileNamed(reinterpret_cast<char const*>(path)))
      ++faces;
  }
  return faces;
}

// The file of the best match for family among the application fonts only; empty when none.
std::string AppMatchFile(std::string const& family)
{
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  if (set == nullptr || set->nfont == 0)
    return std::string();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontSetMatch(nullptr, &set, 1, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  FcChar8* matched = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
      FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch && family == reinterpret_cast<char const*>(matched))
    file = FileNamed(reinterpret_cast<char const*>(path));
  if (match != nullptr)
    FcPatternDestroy(match);
  return file;
}

bool CopyFile(std::string const& from, std::string const& to)
{
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return in.good() && out.good();
}

// Copies of two installed fonts, under names of their own in a folder of the test's own.
class FontFileRegistration : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = ::testing::TempDir() + "corvel_fonts_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    mFolder = FileNamed(pattern.c_str());
    mSans = mFolder + "/sans_copy.ttf";
    mSerif = mFolder + "/serif_copy.ttf";
    mNotAFont = mFolder + "/not_a_font.ttf";
    mFifo = mFolder + "/pipe.ttf";
    std::string const sans = InstalledFontFile("DejaVu Sans");
    std::string const serif = InstalledFontFile("DejaVu Serif");
    ASSERT_FALSE(sans.empty());
    ASSERT_FALSE(serif.empty());
    ASSERT_TRUE(CopyFile(sans, mSans));
    ASSERT_TRUE(CopyFile(serif, mSerif));
    std::ofstream(mNotAFont) << "This is plain text, not a font.\n";
    mSansFamily = QueriedFamily(mSans);
    mSerifFamily = QueriedFamily(mSerif);
    ASSERT_FALSE(mSansFamily.empty());
    ASSERT_FALSE(mSerifFamily.empty());
    ASSERT_NE(mSansFamily, mSerifFamily);
  }

  void TearDown() override
  {
    UnregisterFontFile(mSans.c_str());
    UnregisterFontFile(mSerif.c_str());
    for (std::string const* file : {&mSans, &mSerif, &mNotAFont, &mFifo})
      unlink(file->c_str());
    rmdir(mFolder.c_str());
  }

  std::string mFolder, mSans, mSerif, mNotAFont, mFifo, mSansFamily, mSerifFamily;
};

TEST_F(FontFileRegistration, RegisteredFileIsMatchedByItsFamilyUntilUnregistered)
{
  EXPECT_EQ(0, AppFacesOf(mSans));
  EXPECT_EQ("", AppMatchFile(mSansFamily));

  ASSERT_TRUE(RegisterFontFile(mSans.c_str()));
  EXPECT_EQ(1, AppFacesOf(mSans));
  EXPECT_EQ(mSans, AppMatchFile(mSansFamily));
  // Again: still registered, once.
  EXPECT_TRUE(RegisterFontFile(mSans.c_str()));
  EXPECT_EQ(1, AppFacesOf(mSans));

  // The text layer reads the changed configuration and lays text out in the family.
  CTFontRef font = CTFontCreateWithName(mSansFamily.c_str(), 12, nullptr);
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(mSansFamily, CTFontGetFamilyName(font));
  CGFloat const black[4] = {0, 0, 0, 1};
  CTLineRef line = CTLineCreateWithText("Tolvane", font, black, 0);
  ASSERT_NE(nullptr, line);
  EXPECT_GT(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr), 10.0);
  CTLineRelease(line);
  CTFontRelease(font);

  // Registered twice (two skins loading one file): the first unregistration keeps it.
  UnregisterFontFile(mSans.c_str());
  EXPECT_EQ(1, AppFacesOf(mSans));
  EXPECT_EQ(mSans, AppMatchFile(mSansFamily));
  UnregisterFontFile(mSans.c_str());
  EXPECT_EQ(0, AppFacesOf(mSans));
  EXPECT_EQ("", AppMatchFile(mSansFamily));
  UnregisterFontFile(mSans.c_str()); // not registered: nothing
  EXPECT_EQ(0, AppFacesOf(mSans));
}

TEST_F(FontFileRegistration, UnregisteringOneFileKeepsTheOthers)
{
  // A line laid out before the fonts change stays usable through the changes.
  CTFontRef font = CTFontCreateWithName(mSerifFamily.c_str(), 12, nullptr);
  ASSERT_NE(nullptr, font);
  CGFloat const black[4] = {0, 0, 0, 1};
  CTLineRef line = CTLineCreateWithText("Quorvane", font, black, 0);
  ASSERT_NE(nullptr, line);
  double const width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);

  ASSERT_TRUE(RegisterFontFile(mSans.c_str()));
  ASSERT_TRUE(RegisterFontFile(mSerif.c_str()));
  EXPECT_EQ(mSerif, AppMatchFile(mSerifFamily));

  UnregisterFontFile(mSans.c_str());
  EXPECT_EQ(0, AppFacesOf(mSans));
  EXPECT_EQ(1, AppFacesOf(mSerif));
  EXPECT_EQ(mSerif, AppMatchFile(mSerifFamily));

  // Registered again after its removal.
  ASSERT_TRUE(RegisterFontFile(mSans.c_str()));
  EXPECT_EQ(1, AppFacesOf(mSans));
  EXPECT_EQ(1, AppFacesOf(mSerif));

  UnregisterFontFile(mSerif.c_str());
  UnregisterFontFile(mSans.c_str());
  EXPECT_EQ(0, AppFacesOf(mSans));
  EXPECT_EQ(0, AppFacesOf(mSerif));

  EXPECT_DOUBLE_EQ(width, CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr));
  EXPECT_GT(CTLineGetGlyphCount(line), 0u);
  CTLineRelease(line);
  CTFontRelease(font);
}

TEST_F(FontFileRegistration, WhatHoldsNoFontIsRefused)
{
  struct SCase
  {
    char const* name;
    std::string path;
  };
  SCase const cases[] = {
      {"text file", mNotAFont},
      {"folder holding a font", mFolder},
      {"missing file", mFolder + "/missing.ttf"},
      {"empty path", ""},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RegisterFontFile(c.path.c_str()));
    EXPECT_EQ(0, AppFacesOf(c.path));
    EXPECT_EQ(0, AppFacesOf(mSans)); // a folder is not scanned for fonts
    UnregisterFontFile(c.path.c_str());
  }
  EXPECT_FALSE(RegisterFontFile(nullptr));
  UnregisterFontFile(nullptr);
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  EXPECT_TRUE(set == nullptr || set->nfont == 0);
}

// A FIFO is refused at once; one put in place of a registered file afterwards is never opened: the text layer
// reads the file that was checked, in its family.
TEST_F(FontFileRegistration, AFifoIsNeverOpened)
{
  {
    CFifoWithWatchdog fifo(mFifo);
    ASSERT_TRUE(fifo.Made());
    bool registered = true;
    registered = RegisterFontFile(mFifo.c_str());
    EXPECT_FALSE(registered);
    EXPECT_FALSE(fifo.Waited());
  }
  unlink(mFifo.c_str());

  ASSERT_TRUE(RegisterFontFile(mSans.c_str()));
  CFifoWithWatchdog fifo(mFifo);
  ASSERT_TRUE(fifo.Made());
  std::string const link = mFolder + "/link";
  ASSERT_EQ(0, ::link(mFifo.c_str(), link.c_str()));
  ASSERT_EQ(0, std::rename(link.c_str(), mSans.c_str()));

  // The libraries open the application fonts by the names fontconfig holds, as this query does.
  FcFontSet* const set = FcConfigGetFonts(nullptr, FcSetApplication);
  ASSERT_TRUE(set != nullptr && set->nfont > 0);
  for (int i = 0; i < set->nfont; ++i)
  {
    FcChar8* name = nullptr;
    ASSERT_EQ(FcResultMatch, FcPatternGetString(set->fonts[i], FC_FILE, 0, &name));
    std::string family;
    family = QueriedFamily(reinterpret_cast<char const*>(name));
    EXPECT_EQ(mSansFamily, family) << name;
  }

  CTFontRef font = nullptr;
  CTLineRef line = nullptr;
  CGFloat const black[4] = {0, 0, 0, 1};
  font = CTFontCreateWithName(mSansFamily.c_str(), 12, nullptr);
  line = font != nullptr ? CTLineCreateWithText("Tolvane", font, black, 0) : nullptr;
  EXPECT_FALSE(fifo.Waited());
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(mSansFamily, CTFontGetFamilyName(font));
  ASSERT_NE(nullptr, line);
  EXPECT_GT(CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr), 10.0);
  CTLineRelease(line);
  CTFontRelease(font);
}

} // namespace
} // namespace FontFileRegistrationTestUnit
} // namespace Graphics
} // namespace Corvel
