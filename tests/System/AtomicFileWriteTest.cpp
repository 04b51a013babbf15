/*
 * Writes real files in a temporary folder through WriteFileAtomically and
 * WriteFileAtomicallyBeneath, then checks both the content that can be read back and the names
 * left in the folder. Writes that must die run in a forked child, so the test process survives to
 * look at what they left. Two switches in Corvel::System::Private steer the writer: whether
 * unnamed temporary files are used, and a hook run just before the rename. The fixture turns the
 * first back on after a test; the hook has to be cleared by the test that sets it, or die with its
 * child.
 */
#include "Corvel/System/AtomicFileWrite.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TemporaryFolder.h"

using Corvel::System::WriteFileAtomically;
using Corvel::System::WriteFileAtomicallyBeneath;

namespace {

class AtomicFileWriteTest : public TemporaryFolderTest
{
protected:
  // A file that cannot be opened also reads as an empty string, so an expected "" does not by
  // itself prove that the file exists.
  std::string Read(std::string const& path)
  {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Counts only the direct entries of the test folder: a subfolder is one entry, whatever it
  // holds.
  int Entries() { return static_cast<int>(Names("").size()); }
  // The directory iterator gives names in no fixed order, so a caller that expects more than one
  // name sorts them before comparing.
  std::vector<std::string> Names(std::string const& folder)
  {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(PathOf(folder)))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // Runs even after a failed ASSERT has ended the test early, so a test that turned unnamed files
  // off cannot change how the next one writes.
  void TearDown() override
  {
    Corvel::System::Private::UseUnnamedTemporaryFiles(true);
    TemporaryFolderTest::TearDown();
  }
  // Runs a write of 1 MB to path in a child process that the file size limit kills half way (SIGXFSZ).
  void KilledWrite(std::string const& path)
  {
    // The signal setting and size limit below apply to the child alone. A failed ASSERT in this
    // helper returns only from the helper; the calling test goes on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      // An ignored SIGXFSZ is inherited, and the write would then fail with an error instead of
      // killing the process; the default action ends it.
      signal(SIGXFSZ, SIG_DFL);
      // The content is 1 << 20 = 1048576 bytes, 16 times the 65536 allowed, so no file can receive
      // all of it.
      struct rlimit limit = {64 * 1024, 64 * 1024};
      setrlimit(RLIMIT_FSIZE, &limit);
      std::string const content(1 << 20, 'k');
      WriteFileAtomically(path.c_str(), content.data(), content.size());
      // Reached only when the write was not killed; the normal exit then fails the WIFSIGNALED
      // check in the parent. _exit skips the exit handlers and stream buffers copied from the test
      // process.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the write was not killed: " << status;
  }
};

TEST_F(AtomicFileWriteTest, ReplacesTheContentAndKeepsThePermissions)
{
  const std::string path = PathOf("global.pref");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "first", 5));
  EXPECT_EQ("first", Read(path));
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "second!", 7));
  EXPECT_EQ("second!", Read(path));
  struct stat status;
  ASSERT_EQ(0, stat(path.c_str(), &status));
  EXPECT_EQ(0640u, status.st_mode & 0777u);
  EXPECT_EQ(1, Entries());
  // Null data is accepted when the size is 0, and empties the existing file.
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), nullptr, 0));
  EXPECT_EQ("", Read(path));
}

TEST_F(AtomicFileWriteTest, FailsWithoutLeavingAnythingBehind)
{
  EXPECT_FALSE(WriteFileAtomically(PathOf("missing/file").c_str(), "x", 1));
  EXPECT_FALSE(WriteFileAtomically("", "x", 1));
  EXPECT_FALSE(WriteFileAtomically(nullptr, "x", 1));
  MakeFolder("folder");
  EXPECT_FALSE(WriteFileAtomically(PathOf("folder").c_str(), "x", 1));
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder")));
  // The one entry is "folder" itself, so none of the four refused writes left a file here.
  EXPECT_EQ(1, Entries());
}

TEST_F(AtomicFileWriteTest, FailuresLeaveTheirCauseInErrno)
{
  // Successful calls need not reset errno, so it is cleared before each write to keep an earlier
  // value from passing the check.
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(PathOf("missing/file").c_str(), "x", 1));
  EXPECT_EQ(ENOENT, errno);
  MakeFolder("folder");
  errno = 0;
  EXPECT_FALSE(WriteFileAtomically(PathOf("folder").c_str(), "x", 1));
  EXPECT_EQ(EISDIR, errno);
  EXPECT_EQ(1, Entries());
}

TEST_F(AtomicFileWriteTest, AKilledWriteLeavesNoFile)
{
  const std::string path = PathOf("My Mix.preset");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "old", 3));
  KilledWrite(path);
  // The same killed write leaves a second entry when unnamed files are off, as
  // WithoutUnnamedFilesLeftoversOlderThanAMinuteAreRemoved shows.
  EXPECT_EQ(std::vector<std::string>{"My Mix.preset"}, Names(""));
  EXPECT_EQ("old", Read(path));
}

// A kill between the complete file's second name and its rename over the old file leaves that name; the
// next write of the same file removes it, whatever its age, and a file of another shape stays.
TEST_F(AtomicFileWriteTest, AWriteKilledBeforeItsRenameLeavesWhatTheNextWriteRemoves)
{
  const std::string path = PathOf("My Mix.preset");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "old", 3));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // Set after the fork, so only the child has the hook and the parent's later write runs to its
    // end. SIGKILL cannot be caught, so no cleanup code runs in the child.
    Corvel::System::Private::SetBeforeRenameHook([] { raise(SIGKILL); });
    WriteFileAtomically(path.c_str(), "killed", 6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not killed: " << status;
  EXPECT_EQ("old", Read(path));
  // The two entries are the old file and the complete new one under its second name.
  ASSERT_EQ(2, Entries()) << "the kill came before the second name";
  std::ofstream(PathOf("My Mix.preset.other")) << "kept";
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "new", 3));
  EXPECT_EQ("new", Read(path));
  std::vector<std::string> names = Names("");
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"My Mix.preset", "My Mix.preset.other"}), names);
}

// Another write of the same file between a write's second name and its rename removes that name as a
// leftover: the first write is made again and still replaces the file, and nothing is left.
std::string gInnerPath;
// Set by the hook and read once the outer write has returned. It starts false, so a hook that
// never ran fails the test.
bool gInnerWritten = false;

TEST_F(AtomicFileWriteTest, AWriteWhoseSecondNameAnotherWriteRemovedIsMadeAgain)
{
  gInnerPath = PathOf("My Mix.preset");
  gInnerWritten = false;
  ASSERT_TRUE(WriteFileAtomically(gInnerPath.c_str(), "old", 3));
  Corvel::System::Private::SetBeforeRenameHook([] {
    // The hook removes itself first; otherwise the inner write would call it again and recurse
    // without end.
    Corvel::System::Private::SetBeforeRenameHook(nullptr);
    gInnerWritten = WriteFileAtomically(gInnerPath.c_str(), "inner", 5);
  });
  const bool written = WriteFileAtomically(gInnerPath.c_str(), "outer", 5);
  // Clears the hook even if the outer write failed before reaching it, since TearDown does not.
  Corvel::System::Private::SetBeforeRenameHook(nullptr);
  EXPECT_TRUE(gInnerWritten);
  EXPECT_TRUE(written);
  EXPECT_EQ("outer", Read(gInnerPath));
  EXPECT_EQ(std::vector<std::string>{"My Mix.preset"}, Names(""));
}

TEST_F(AtomicFileWriteTest, WithoutUnnamedFilesLeftoversOlderThanAMinuteAreRemoved)
{
  Corvel::System::Private::UseUnnamedTemporaryFiles(false);
  const std::string path = PathOf("My Mix.preset");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "old", 3));
  EXPECT_EQ(1, Entries());
  KilledWrite(path);
  ASSERT_EQ(2, Entries());
  // Two entries exist, so the name that differs from the target's is the killed write's file.
  std::string leftover;
  for (std::string const& name : Names(""))
    leftover = name != "My Mix.preset" ? name : leftover;
  std::ofstream(PathOf("My Mix.preset.Recent")) << "a write going on";
  MakeLink("/nonexistent", "My Mix.preset.Linked");
  // Two minutes old: the killed write's file and a file of another shape.
  struct timespec const old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  for (std::string const& name : {leftover, std::string("My Mix.preset.x")})
  {
    // Append mode creates the ".x" file and leaves the leftover's bytes alone. The times are set
    // after the close, because opening or writing later could refresh them.
    std::ofstream(PathOf(name), std::ios::app).close();
    ASSERT_EQ(0, utimensat(AT_FDCWD, PathOf(name).c_str(), old, 0)) << name;
  }
  // Five entries go in: the target, the leftover, Recent, Linked and x. Only the leftover may go;
  // being two minutes old is not enough, as x shows.
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "new", 3));
  EXPECT_EQ("new", Read(path));
  std::vector<std::string> names = Names("");
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"My Mix.preset", "My Mix.preset.Linked", "My Mix.preset.Recent", "My Mix.preset.x"}),
            names);
}

TEST_F(AtomicFileWriteTest, NoWriteGoesThroughASymbolicOrHardLink)
{
  MakeFolder("skin");
  std::ofstream(PathOf("outside.txt")) << "kept";
  for (bool unnamed : {true, false})
  {
    Corvel::System::Private::UseUnnamedTemporaryFiles(unnamed);
    for (bool hard : {false, true})
    {
      // Clears the previous round's result, since making a link fails when the name is taken. In
      // the first round there is nothing to remove, which is no error.
      std::filesystem::remove(PathOf("skin/object.xml"));
      if (hard)
        std::filesystem::create_hard_link(PathOf("outside.txt"), PathOf("skin/object.xml"));
      else
        MakeLink(PathOf("outside.txt"), "skin/object.xml");
      const int folder = open(PathOf("skin").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(folder, 0);
      EXPECT_TRUE(WriteFileAtomicallyBeneath(folder, "object.xml", "written", 7));
      close(folder);
      EXPECT_EQ("kept", Read(PathOf("outside.txt"))) << "hard " << hard << " unnamed " << unnamed;
      EXPECT_EQ("written", Read(PathOf("skin/object.xml")));
      EXPECT_FALSE(std::filesystem::is_symlink(PathOf("skin/object.xml")));
      // In the hard link rounds the count was 2 before the write. Falling back to 1 shows that the
      // name in skin now belongs to a new file, not to the outside one.
      EXPECT_EQ(1u, std::filesystem::hard_link_count(PathOf("outside.txt")));
      EXPECT_EQ(std::vector<std::string>{"object.xml"}, Names("skin"));
    }
  }
}

TEST_F(AtomicFileWriteTest, BeneathAFolderNothingOutsideItIsWritten)
{
  MakeFolder("skin/inside");
  MakeFolder("outside");
  MakeLink(PathOf("outside"), "skin/away");
  // A link is not refused as such: this one resolves within skin, so near/c.xml is written as
  // skin/inside/c.xml, while away leads out and is refused.
  MakeLink("inside", "skin/near");
  MakeLink("/proc/self/cwd", "skin/magic");
  struct Row
  {
    char const* path;
    bool written;
    char const* where;  // the file that holds the text when written
  } const rows[] = {
      {"a.xml", true, "skin/a.xml"},
      {"inside/b.xml", true, "skin/inside/b.xml"},
      {"near/c.xml", true, "skin/inside/c.xml"},
      {"../outside/d.xml", false, ""},
      {"inside/../../outside/e.xml", false, ""},
      {"away/f.xml", false, ""},
      {"magic/g.xml", false, ""},
      {"/tmp/h.xml", false, ""},
      {"missing/i.xml", false, ""},
  };
  const int folder = open(PathOf("skin").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (Row const& row : rows)
  {
    // Cleared for each row, so a refused row must set its own cause. Which cause is left open; it
    // only has to be nonzero.
    errno = 0;
    EXPECT_EQ(row.written, WriteFileAtomicallyBeneath(folder, row.path, "x", 1)) << row.path;
    if (row.written)
      EXPECT_EQ("x", Read(PathOf(row.where))) << row.path;
    else
      EXPECT_NE(0, errno) << row.path;
  }
  close(folder);
  EXPECT_TRUE(Names("outside").empty());
  // Needs a machine where no such file exists beforehand, as the check cannot tell who made it.
  EXPECT_FALSE(std::filesystem::exists("/tmp/h.xml"));
}

} // namespace
