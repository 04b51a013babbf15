// SCRIPT sources of a skin: only regular files inside the skin's own folder tree are loaded, and nothing a
// source names widens the folders that scripts may open.

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace SkinScriptSourcesTestUnit {
namespace {

using namespace Corvel;
using AppEngine::Testing::CModelBuild;
using AngelScriptEngine::Testing::CTempTree;
using DataModel::Objects::ICaptureParam;

// Lays out two sibling skins in a temporary tree, loads a skin.xml in "mine" with a given SCRIPT
// element, and checks whether the source is accepted and whether scripts can then open a file of
// "other". SetUp must have filled the tree before LoadWith runs. LoadWith rewrites the same
// skin.xml on each call, so the rows of a test share the tree while each has its own model.
class SkinScriptSourcesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(mTree.mRoot.empty());
    mTree.Write("skins/mine/scripts/ok.as", "int fromFile() { return 4; }\n");
    mTree.Write("skins/other/empty.as", "");
    mTree.Write("skins/other/secret.txt", "secret\n");
    // Opening a fifo for reading normally blocks until a writer appears, so a loader that opened
    // it before checking its type would hang.
    ASSERT_EQ(::mkfifo(mTree.Path("skins/mine/fifo.as").c_str(), 0600), 0);
  }

  // Builds skins/mine/skin.xml holding the SCRIPT element; the parameter "go" then tries to open the other
  // skin's file and writes the result to "opened".
  bool LoadWith(std::string const& script, CModelBuild& build)
  {
    // The negative minimum leaves room for the negative result of a failed open, which the test
    // reads back from "opened".
    const std::string path = mTree.Write(
        "skins/mine/skin.xml",
        "<MODEL>" + script +
            "<PARAM id='opened' min='-10' max='10' exposed='true'/>"
            "<PARAM id='go' max='1' on_value_changed_script='file f; opened = f.open(\"" +
            mTree.Path("skins/other/secret.txt") + "\", \"r\");'/></MODEL>");
    return build.mFactory->ParseModelFile(path.c_str(), false);
  }

  CTempTree mTree;
};

TEST_F(SkinScriptSourcesTest, SourcesOutsideTheSkinOrNotRegularFilesAreRefused)
{
  struct SCase
  {
    char const* mSource;
    bool mPreprocess;
  };
  // At the root, ".." stays at the root, so the long chains reach it from any shallower folder.
  // "scripts/../../other" starts inside the skin and still ends outside it. empty.as has no text
  // that could fail to compile, so a refusal must come from its place.
  const SCase cases[] = {
      {"../../../../../../../../../../../../../../../../missing.as", false},
      {"../../../../../../../../../../../../../../../../missing.as", true},
      {"../../../../../../../../../../../../../../../../etc/passwd", true},
      {"../../../../../../../../../../../../../../../../etc/passwd", false},
      {"../other/empty.as", false},
      {"scripts/../../other/empty.as", true},
      {"fifo.as", false},
      {"fifo.as", true},
  };
  for (SCase const& row : cases)
  {
    CModelBuild build;
    const std::string script = std::string("<SCRIPT src='") + row.mSource + "'" +
                               (row.mPreprocess ? " preprocess='true'" : "") + "/>";
    EXPECT_FALSE(LoadWith(script, build)) << script;
    const auto errors = build.mLog.Errors();
    const std::string fifoRefusal = "not a regular file";
    bool reported = false;
    // Other errors may be logged too, so one matching entry is enough; either wording counts for
    // every row.
    for (std::string const& error : errors)
      reported = reported || error.find("lies outside the skin's folders; not read") != std::string::npos ||
                 error.find(fifoRefusal) != std::string::npos;
    EXPECT_TRUE(reported) << script;
    ICaptureParam* const go = build.Find<ICaptureParam>("go");
    ICaptureParam* const opened = build.Find<ICaptureParam>("opened");
    ASSERT_NE(go, nullptr) << script;
    ASSERT_NE(opened, nullptr) << script;
    // Must come before go changes, because a script that runs overwrites this marker with the
    // result of open.
    opened->SetValue(5.0);
    go->SetValue(1.0);
    // 5: the scripts did not run at all.
    EXPECT_TRUE(opened->GetValue() < 0.0 || opened->GetValue() == 5.0)
        << script << ": the other skin's folder opened to the scripts";
  }
}

TEST_F(SkinScriptSourcesTest, SourceInsideTheSkinLoads)
{
  for (bool preprocess : {false, true})
  {
    CModelBuild build;
    // SetUp makes no "sub" folder, so the path loads only if "sub/.." is reduced to scripts/ok.as
    // before the file is opened.
    const std::string script = std::string("<SCRIPT src='scripts/sub/../ok.as'") +
                               (preprocess ? " preprocess='true'" : "") +
                               "/><PARAM id='n' max='10' exposed='true'/>"
                               "<PARAM id='m' max='1' on_value_changed_script='n = fromFile();'/>";
    ASSERT_TRUE(LoadWith(script, build)) << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
    // Changing m runs fromFile() from the loaded source, and its 4 arrives in n.
    build.Find<ICaptureParam>("m")->SetValue(1.0);
    EXPECT_DOUBLE_EQ(build.Find<ICaptureParam>("n")->GetValue(), 4.0);
  }
}

} // namespace
} // namespace SkinScriptSourcesTestUnit
