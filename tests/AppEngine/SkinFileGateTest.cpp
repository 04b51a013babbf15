// A file a skin names is opened beneath the folder that allows it: the checked file is read, a link that
// stays inside is followed, and without the system's call for opening beneath a folder nothing is read.

#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/AppEngine/SkinFileGate.h"
#include "System/TemporaryFolder.h"
#include "System/WithoutOpenat2.h"

namespace Corvel {
namespace AppEngine {
namespace SkinFileGateTestUnit {
namespace {

class SkinReadGate : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    MakeFolder("skin/inner");
    MakeFolder("outside");
    MakeFolder("chosen");
    std::ofstream(PathOf("skin/inner/in.xml")) << "in";
    std::ofstream(PathOf("outside/out.xml")) << "out";
    std::ofstream(PathOf("chosen/picked.xml")) << "picked";
    std::ofstream(PathOf("chosen/beside.xml")) << "beside";
    MakeLink(PathOf("skin/inner/in.xml"), "skin/near.xml");
    MakeLink(PathOf("outside/out.xml"), "skin/away.xml");
    mGrants.GrantReading(PathOf("chosen/picked.xml"));
  }
  // What reading path gives: its text, or "refused" / "missing".
  std::string Read(std::string const& path, std::string* resolved = nullptr)
  {
    std::string text;
    std::string refusal;
    System::EReadResult const read =
        ReadSkinFile({PathOf("skin")}, &mGrants, path, 1024, text, refusal, false, resolved);
    if (!refusal.empty())
      return "refused";
    return read == System::kReadDone ? text : "missing";
  }
  CSkinFileGrants mGrants;
};

TEST_F(SkinReadGate, TheCheckedFileIsReadBeneathTheFolderThatAllowsIt)
{
  struct SCase
  {
    char const* mPath;
    char const* mShown;
    char const* mResolved;  // "" when nothing is read
  } const cases[] = {
      {"skin/inner/in.xml", "in", "skin/inner/in.xml"},
      {"skin/near.xml", "in", "skin/inner/in.xml"},  // a link that stays inside
      {"skin/away.xml", "refused", ""},
      {"skin/../outside/out.xml", "refused", ""},
      {"chosen/picked.xml", "picked", "chosen/picked.xml"},
      {"chosen/beside.xml", "refused", ""},
      {"skin/inner/none.xml", "missing", ""},
  };
  for (SCase const& c : cases)
  {
    std::string resolved;
    EXPECT_EQ(c.mShown, Read(PathOf(c.mPath), &resolved)) << c.mPath;
    EXPECT_EQ(c.mResolved[0] == '\0' ? "" : PathOf(c.mResolved), resolved) << c.mPath;
  }
}

// Without openat2 (answered ENOSYS, as on an older kernel) a file is refused with a line, never opened by path.
TEST_F(SkinReadGate, WithoutOpeningBeneathAFolderNothingIsRead)
{
  ASSERT_EQ("in", Read(PathOf("skin/inner/in.xml")));
  std::string refusal;
  int file = -2;
  bool const filtered = RunWithoutOpenat2(
      [&]() { file = OpenSkinFile({PathOf("skin")}, nullptr, PathOf("skin/inner/in.xml"), refusal); });
  if (!filtered)
    GTEST_SKIP() << "this system sets no system call filter";
  EXPECT_EQ(-1, file);
  EXPECT_NE(std::string::npos, refusal.find("cannot be opened beneath a folder on this system; not read")) << refusal;
  if (file >= 0)
    close(file);
}

} // namespace
} // namespace SkinFileGateTestUnit
} // namespace AppEngine
} // namespace Corvel
