// Scripts reach only the files of the skin's script folders: the file type refuses other paths and a
// section includes only files inside its own folder.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "System/FifoTestSupport.h"
#include "System/WithoutOpenat2.h"

namespace ScriptFileConfinementTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;

// Runs script code against a temporary tree and checks which files the script file type and the
// include directive can reach. Most tests load these functions from a main.as in skin/scripts,
// whose folder then is the base for relative paths, and call tryOpen through the engine. It hands
// back the result of open, negative for a refusal, and writes "written" in every mode but "r", so
// a wrongly granted write shows up in the files afterwards. The later tests cover includes, reads
// and the limits on script files and their text.
char const kFileFunctions[] = "int tryOpen(const string &in path, const string &in mode)\n"
                              "{\n"
                              "  file f;\n"
                              "  int r = f.open(path, mode);\n"
                              "  if (r >= 0 && mode != \"r\") f.writeString(\"written\");\n"
                              "  return r;\n"
                              "}\n";

// Each test gets a fresh tree with one file inside the script folder and one just above it, so
// "../outside.txt" names a file that exists and a failed open cannot be put down to a missing one.
class ScriptFileConfinementTest : public CScriptFixture
{
protected:
  void SetUp() override
  {
    CScriptFixture::SetUp();
    ASSERT_FALSE(mTree.mRoot.empty());
    mTree.Write("skin/scripts/data.txt", "inside\n");
    mTree.Write("skin/outside.txt", "outside\n");
  }
  // Pastes path and mode unescaped into a script expression, so neither may hold a quote or a
  // backslash. The functions of kFileFunctions must have been built first.
  int TryOpen(std::string const& path, char const* mode)
  {
    const std::string call = "tryOpen(\"" + path + "\", \"" + mode + "\")";
    return EvalInt(call.c_str());
  }

  CTempTree mTree;
};

TEST_F(ScriptFileConfinementTest, OpensOnlyInsideTheScriptFolders)
{
  const std::string main = mTree.Write("skin/scripts/main.as", kFileFunctions);
  ASSERT_TRUE(mEngine.LoadScriptFile(main.c_str(), &mLog)) << mLog.All();
  ASSERT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();
  // Three kinds of link: a symbolic one that leaves the folder, a symbolic one that stays inside,
  // and a hard one that shares its contents with outside.txt, which no check of the path alone
  // could tell from a plain file.
  std::filesystem::create_symlink("/etc/hostname", mTree.Path("skin/scripts/link.txt"));
  std::filesystem::create_symlink("data.txt", mTree.Path("skin/scripts/near.txt"));
  std::filesystem::create_hard_link(mTree.Path("skin/outside.txt"), mTree.Path("skin/scripts/hard.txt"));

  struct SCase
  {
    std::string mPath;
    char const* mMode;
    bool mOpens;
  };
  // The folder "sub" is never made, yet "sub/../data.txt" must open: the path is normalised as
  // text before it is opened. An absolute path is fine as long as it leads into the script folder.
  const SCase cases[] = {
      {"/etc/hostname", "r", false},
      {"../x", "r", false},
      {"../outside.txt", "r", false},
      {mTree.Path("skin/outside.txt"), "r", false},
      {"link.txt", "r", false},
      {"../outside.txt", "w", false},
      {"../written.txt", "w", false},
      // A write goes through no link: neither a symbolic one that stays inside nor a hard one.
      {"near.txt", "w", false},
      {"near.txt", "a", false},
      {"hard.txt", "w", false},
      {"hard.txt", "a", false},
      {"near.txt", "r", true},
      {"data.txt", "r", true},
      {"sub/../data.txt", "r", true},
      {mTree.Path("skin/scripts/data.txt"), "r", true},
      {"new.txt", "w", true},
  };
  for (auto const& row : cases)
  {
    // Cleared for each row, so that the count below belongs to this open alone.
    mLog.Clear();
    const int r = TryOpen(row.mPath, row.mMode);
    // -999 is taken as a call that gave no result; without this check it would pass for a refusal.
    EXPECT_NE(r, -999) << row.mPath << "\n" << mLog.All();
    EXPECT_EQ(r >= 0, row.mOpens) << row.mPath << " " << row.mMode;
    if (!row.mOpens)
    {
      EXPECT_EQ(mLog.GetMessagesCount(1), 1) << row.mPath << "\n" << mLog.All();
    }
  }
  // A granted "w" through hard.txt would have replaced the line "outside", and a granted "a" would
  // have added a second line, so the file must hold that one line and no more.
  std::ifstream outside(mTree.Path("skin/outside.txt"));
  std::string line;
  std::getline(outside, line);
  EXPECT_EQ(line, "outside");
  EXPECT_FALSE(std::getline(outside, line));
  // Likewise a "w" through near.txt would have put "written" in place of this first line.
  std::ifstream data(mTree.Path("skin/scripts/data.txt"));
  std::getline(data, line);
  EXPECT_EQ(line, "inside");
  EXPECT_FALSE(std::filesystem::exists(mTree.Path("skin/written.txt")));
  EXPECT_TRUE(std::filesystem::exists(mTree.Path("skin/scripts/new.txt")));
  // Made readable and writable for its owner (0666 less the umask).
  struct stat made = {};
  EXPECT_EQ(::stat(mTree.Path("skin/scripts/new.txt").c_str(), &made), 0);
  // Only the owner's bits are compared, as the umask may clear the others: with 022 the mode is
  // 0644, and 0644 & 0600 is 0600.
  EXPECT_EQ(made.st_mode & 0600, 0600u);
}

// A FIFO among the scripts' files is refused at once, for reading and for writing; regular files open in
// every mode.
TEST_F(ScriptFileConfinementTest, AFifoIsRefusedWithoutWaiting)
{
  const std::string main = mTree.Write("skin/scripts/main.as", kFileFunctions);
  ASSERT_TRUE(mEngine.LoadScriptFile(main.c_str(), &mLog)) << mLog.All();
  ASSERT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();
  // Opening a FIFO normally blocks until its other end is opened too, and nothing in the test's
  // scripts does that, so a plain open would hang here.
  CFifoWithWatchdog fifo(mTree.Path("skin/scripts/pipe.txt"));
  ASSERT_TRUE(fifo.Made());
  struct SCase
  {
    char const* mPath;
    char const* mMode;
    bool mOpens;
  };
  const SCase cases[] = {
      {"pipe.txt", "r", false}, {"pipe.txt", "w", false}, {"pipe.txt", "a", false},
      {"data.txt", "r", true},  {"data.txt", "a", true},  {"new.txt", "w", true},
  };
  for (auto const& row : cases)
  {
    mLog.Clear();
    int r = -999;
    r = TryOpen(row.mPath, row.mMode);
    EXPECT_FALSE(fifo.Waited()) << row.mPath << " " << row.mMode;
    EXPECT_EQ(r >= 0, row.mOpens) << row.mPath << " " << row.mMode << "\n" << mLog.All();
  }
  std::ifstream appended(mTree.Path("skin/scripts/data.txt"));
  const std::string text((std::istreambuf_iterator<char>(appended)), std::istreambuf_iterator<char>());
  // Only the "a" row writes to data.txt: the text that was there stays and "written" follows it
  // once.
  EXPECT_EQ(text, "inside\nwritten");
}

// Without openat2 (answered ENOSYS, as on an older kernel) an include and a script's file are refused with a
// line, never opened by path.
TEST_F(ScriptFileConfinementTest, WithoutOpeningBeneathAFolderNothingIsIncludedOrOpened)
{
  mTree.Write("skin/scripts/inc.as", "int fromInc() { return 1; }\n");
  const std::string including = mTree.Write("skin/scripts/including.as", "#include \"inc.as\"\n");
  const std::string main = mTree.Write("skin/scripts/main.as", kFileFunctions);
  ASSERT_TRUE(mEngine.LoadScriptFile(main.c_str(), &mLog)) << mLog.All();
  ASSERT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();
  // The same open works before the call is filtered, so the refusals below come from the missing
  // openat2 and not from the setup.
  ASSERT_GE(TryOpen("data.txt", "r"), 0) << mLog.All();
  mLog.Clear();
  char const* const modes[] = {"r", "w", "a"};
  // Compiled up front, so that under the filter these scripts only have to run.
  std::vector<std::unique_ptr<IASScript>> opens;
  for (char const* mode : modes)
  {
    const std::string code = std::string("return tryOpen(\"data.txt\", \"") + mode + "\");";
    opens.emplace_back(mEngine.CreateEvalScript(code.c_str(), AngelScript::asTYPEID_INT32, &mLog));
    ASSERT_NE(opens.back(), nullptr) << mLog.All();
  }
  CRecordingLog includeLog;
  // Starts as true, so an engine that fails to initialise under the filter fails the test instead
  // of looking like a refused include.
  bool included = true;
  std::vector<int> opened;
  const bool filtered = RunWithoutOpenat2([&]() {
    CASEngine engine;
    if (engine.Init(nullptr))
      included = engine.LoadScriptFile(including.c_str(), &includeLog);
    for (auto const& open : opens)
    {
      int value = -999;
      open->Evaluate(&value, AngelScript::asTYPEID_INT32, &mLog);
      opened.push_back(value);
    }
  });
  if (!filtered)
    GTEST_SKIP() << "this system sets no system call filter";
  EXPECT_FALSE(included);
  EXPECT_NE(includeLog.All().find("Cannot include 'inc.as': files cannot be opened beneath a folder on this system"),
            std::string::npos)
      << includeLog.All();
  ASSERT_EQ(opened.size(), 3u);
  for (std::size_t i = 0; i < opened.size(); ++i)
    EXPECT_LT(opened[i], 0) << modes[i];
  // mLog was cleared before the filter and the include has a log of its own, so these are the
  // three opens, one message for each mode.
  EXPECT_EQ(mLog.GetMessagesCount(1), 3) << mLog.All();
  EXPECT_NE(mLog.All().find("Cannot open file 'data.txt': files cannot be opened beneath a folder on this system"),
            std::string::npos)
      << mLog.All();
}

TEST_F(ScriptFileConfinementTest, CodeWithoutAFolderOpensNothing)
{
  ASSERT_TRUE(Build(kFileFunctions, "inline"));
  // The first test opens this same absolute path from a file section; here the section name
  // "inline" gives no folder, so nothing counts as inside.
  EXPECT_LT(TryOpen(mTree.Path("skin/scripts/data.txt"), "r"), 0);
  EXPECT_LT(TryOpen("/etc/hostname", "r"), 0);
}

TEST_F(ScriptFileConfinementTest, SectionOfAPreprocessedFileGivesItsFolder)
{
  // main.as is not written to disk in this test: the section name alone, less its "#1", has to
  // give the folder.
  const std::string section = mTree.Path("skin/scripts/main.as") + "#1";
  ASSERT_TRUE(Build(kFileFunctions, section.c_str())) << mLog.All();
  EXPECT_GE(TryOpen("data.txt", "r"), 0) << mLog.All();
  EXPECT_LT(TryOpen("../outside.txt", "r"), 0);
}

TEST_F(ScriptFileConfinementTest, IncludesStayInTheIncludingFolder)
{
  mTree.Write("x.as", "int fromX() { return 7; }\n");
  mTree.Write("a/b/inc/helper.as", "int helper() { return 3; }\n");
  // From a/b the path "../../x.as" leads to the x.as at the root of the tree, which exists, so
  // only the confinement can refuse it.
  const std::string outside = mTree.Write("a/b/outside.as", "#include \"../../x.as\"\nint f() { return fromX(); }\n");
  const std::string inside = mTree.Write("a/b/inside.as", "#include \"inc/helper.as\"\nint g() { return helper(); }\n");

  EXPECT_FALSE(mEngine.LoadScriptFile(outside.c_str(), &mLog));
  const auto errors = mLog.Errors();
  ASSERT_EQ(errors.size(), 1u) << mLog.All();
  EXPECT_EQ(errors[0].rfind("Error: Cannot include '../../x.as'", 0), 0u) << errors[0];
  // The error also names the including file, so the reader can find the directive.
  EXPECT_NE(errors[0].find(outside), std::string::npos) << errors[0];
  // The including section stays without the included one, so the build fails too.
  EXPECT_FALSE(mEngine.BuildScripts(&mLog));
  EXPECT_NE(mLog.All().find("No matching symbol 'fromX'"), std::string::npos) << mLog.All();

  // A new engine, because mEngine still holds the section whose include was refused.
  CRecordingLog log;
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  EXPECT_TRUE(engine.LoadScriptFile(inside.c_str(), &log)) << log.All();
  EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
  std::unique_ptr<IASScript> script(engine.CreateEvalScript("return g();", AngelScript::asTYPEID_INT32, &log));
  ASSERT_NE(script, nullptr) << log.All();
  int value = 0;
  EXPECT_TRUE(script->Evaluate(&value, AngelScript::asTYPEID_INT32, &log));
  EXPECT_EQ(value, 3);
}

TEST_F(ScriptFileConfinementTest, CodeWithoutAFolderIncludesNothing)
{
  mTree.Write("inc.as", "int fromInc() { return 1; }\n");
  // The included file exists and is named by its full path, so the refusal comes from the
  // including section having no folder.
  const std::string include = "#include \"" + mTree.Path("inc.as") + "\"\n";
  EXPECT_FALSE(mEngine.LoadScriptCode("inline", include.c_str(), &mLog));
  EXPECT_EQ(mLog.Errors().size(), 1u) << mLog.All();
}

// Lines keep their line feed, a long one included; reads past the end give what is left.
TEST_F(ScriptFileConfinementTest, ReadsLinesAndLengths)
{
  mTree.Write("skin/scripts/lines.txt", "one\ntwo\n" + std::string(300000, 'a') + "\nlast");
  const std::string main = mTree.Write("skin/scripts/main.as",
                                       "string readAll()\n"
                                       "{\n"
                                       "  file f;\n"
                                       "  if (f.open(\"lines.txt\", \"r\") < 0) return \"closed\";\n"
                                       "  string text = f.readString(2) + \"|\";\n"
                                       "  text += f.readLine() + \"|\" + f.readLine() + \"|\";\n"
                                       "  string long = f.readLine();\n"
                                       "  text += \"\" + long.length() + long.substr(299998) + \"|\";\n"
                                       "  text += f.readLine() + \"|\";\n"
                                       "  text += f.isEndOfFile() ? \"eof|\" : \"more|\";\n"
                                       "  return text + f.readLine() + \"|\" + f.readString(10);\n"
                                       "}\n");
  ASSERT_TRUE(mEngine.LoadScriptFile(main.c_str(), &mLog)) << mLog.All();
  ASSERT_TRUE(mEngine.BuildScripts(&mLog)) << mLog.All();
  ASSERT_TRUE(Run("print(readAll());")) << mLog.All();
  ASSERT_EQ(mLog.Infos().size(), 1u) << mLog.All();
  // readString(2) takes "on" and the next readLine the rest of that line, "e" and its line feed.
  // The long line counts 300000 letters plus the line feed, 300001, and substr(299998) leaves "aa"
  // and the line feed. "last" has no line feed and reaches the end, after which both reads give
  // nothing.
  EXPECT_EQ(mLog.Infos()[0], "on|e\n|two\n|300001aa\n|last|eof||");
}

// Script files and their includes are regular files within the size bound, named by normalised paths.
TEST_F(ScriptFileConfinementTest, ScriptFilesAreBoundedRegularFiles)
{
  // The FIFO has no writer, so a loader that opened it in the ordinary blocking way would never
  // return.
  ASSERT_EQ(::mkfifo(mTree.Path("skin/scripts/fifo.as").c_str(), 0600), 0);
  {
    std::ofstream large(mTree.Path("skin/scripts/large.as"));
  }
  // One byte past the bound, the smallest size to be refused. The block above has closed the
  // stream, so the file exists by now.
  std::filesystem::resize_file(mTree.Path("skin/scripts/large.as"), CASEngine::kMaxScriptFileBytes + 1);
  const std::string includesFifo = mTree.Write("skin/scripts/inc.as", "#include \"fifo.as\"\n");
  struct SCase
  {
    std::string mPath;
    char const* mReason;
  };
  const SCase cases[] = {
      {mTree.Path("skin/scripts/fifo.as"), "not a regular file"},
      {mTree.Path("skin/scripts/large.as"), "too large"},
      {mTree.Path("skin/scripts"), "not a regular file"},
      {includesFifo, "not a regular file"},
      {mTree.Path("skin/scripts/../../../../../../../../../../../../../../../../missing.as"), "cannot be opened"},
  };
  for (auto const& row : cases)
  {
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    EXPECT_FALSE(engine.LoadScriptFile(row.mPath.c_str(), &log)) << row.mPath;
    EXPECT_NE(log.All().find(row.mReason), std::string::npos) << row.mPath << "\n" << log.All();
    // A refused file must not leave its folder among the script folders, or scripts could open
    // files there.
    EXPECT_TRUE(engine.GetScriptFolders().empty()) << row.mPath;
  }
}

// The script text of a module is bounded in all: twenty includes naming one file through links inside the tree
// stop at the include that would pass the bound (here 4 MB for a file of a little over 1 MB), with one line.
TEST_F(ScriptFileConfinementTest, IncludedTextIsBoundedInAll)
{
  std::string comment(1u << 20, 'x');
  // The text is a single comment line, so including it many times declares nothing twice.
  comment = "// " + comment + "\n";
  mTree.Write("skin/scripts/big.as", comment + "// end\n");
  std::string main;
  for (int i = 0; i < 20; ++i)
  {
    const std::string link = "l" + std::to_string(i) + ".as";
    // Each link has its own name, so the includes differ by path although they all lead to the
    // same file.
    std::filesystem::create_symlink("big.as", mTree.Path("skin/scripts/" + link));
    main += "#include \"" + link + "\"\n";
  }
  main += "int answer() { return 7; }\n";
  const std::string path = mTree.Write("skin/scripts/main.as", main);
  CRecordingLog log;
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  engine.SetScriptTextBudget(std::size_t(4) << 20);
  // Processor time of this thread, so that other load on the machine does not count.
  const double started = CorvelTest::ThreadCPUSeconds();
  EXPECT_FALSE(engine.LoadScriptFile(path.c_str(), &log));
  EXPECT_LT(CorvelTest::ThreadCPUSeconds() - started, 3.0);
  ASSERT_EQ(log.Errors().size(), 1u) << log.All();
  // big.as has 1048587 bytes. Three of them make 3145761, and a fourth would make 4194348, past
  // the bound of 4194304, so the include of l3.as is the first refused and the other sixteen add
  // no errors.
  EXPECT_NE(log.Errors()[0].find("l3.as': the skin's script text would pass 4 MB in all"), std::string::npos)
      << log.All();
  // The bound counts code sections too; the default is 64 MB.
  EXPECT_TRUE(engine.LoadScriptCode("small", "int small() { return 1; }", &log)) << log.All();
  // The three accepted includes still count after the failed load: 3145761 plus the 1048580 bytes
  // of comment is 4194341, past the bound, while the short section before it still fitted.
  EXPECT_FALSE(engine.LoadScriptCode("more", comment.c_str(), &log));
  EXPECT_EQ(CASEngine::kMaxScriptTextBytes, std::size_t(64) << 20);
}

} // namespace
} // namespace ScriptFileConfinementTestUnit
