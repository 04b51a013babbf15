// Skin models built with the script library linked: the engine comes from the installed factory.

#include <string>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace SkinModelScriptsTestUnit {
namespace {

using namespace Corvel;
using AppEngine::Testing::CModelBuild;

// Builds small skin models from XML text with a real script engine behind them, then drives them
// through parameter values, collection counts and script actions. The effects are read back from
// captured stdout, from other parameters or from the model's log. Inside a test the order is load,
// look objects up by id, change a value, check: the value change is what runs an
// on_value_changed_script. Tests that expect the load to fail still look objects up afterwards,
// because the parts of the model that did load stay in place.
TEST(SkinModelScriptsTest, ValueChangedScriptPrintsAfterEachChange)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='gain' max='10' on_value_changed_script='print(\"v\")'/></MODEL>"))
      << build.mLog.mEntries.size();
  EXPECT_TRUE(build.mLog.Errors().empty());
  // The engine must exist by now; without it the script could not run, and the output check below
  // would fail without showing why.
  ASSERT_NE(build.mModel.PeekScriptEngine(), nullptr);
  DataModel::Objects::ICaptureParam* const gain = build.Find<DataModel::Objects::ICaptureParam>("gain");
  ASSERT_NE(gain, nullptr);
  ::testing::internal::CaptureStdout();
  gain->SetValue(3.0);
  gain->SetValue(4.0);
  // This repeats the current value, so it is no change and must not run the script: three calls,
  // two prints, "vv".
  gain->SetValue(4.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "vv");
}

TEST(SkinModelScriptsTest, ScriptThatDoesNotCompileFailsTheBuild)
{
  CModelBuild build;
  // Here v is a bare name that nothing in the model declares, unlike the quoted "v" of the test
  // above, so the script cannot compile.
  EXPECT_FALSE(build.Load("<MODEL><PARAM id='gain' max='10' on_value_changed_script='print(v)'/></MODEL>"));
  const auto errors = build.mLog.Errors();
  ASSERT_FALSE(errors.empty());
  // A search that starts at position 0 and runs backwards can only match at index 0, which makes
  // this a prefix test.
  EXPECT_EQ(errors[0].rfind("Error: ", 0), 0u) << errors[0];
  DataModel::Objects::ICaptureParam* const gain = build.Find<DataModel::Objects::ICaptureParam>("gain");
  ASSERT_NE(gain, nullptr);
  ::testing::internal::CaptureStdout();
  // The parameter survives the failed load, but its script must not run, so the captured output
  // stays empty.
  gain->SetValue(3.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The model's exposed objects are globals of its scripts.
TEST(SkinModelScriptsTest, ScriptsReachTheModelsObjects)
{
  CModelBuild build;

  ASSERT_TRUE(build.Load("<MODEL><PARAM id='dsp.gain' max='10' exposed='true'/>"
                         "<PARAM id='other' max='10' exposed='true' on_value_changed_script='dsp.gain = other * 2;'/>"
                         "</MODEL>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
  DataModel::Objects::ICaptureParam* const gain = build.Find<DataModel::Objects::ICaptureParam>("dsp.gain");
  DataModel::Objects::ICaptureParam* const other = build.Find<DataModel::Objects::ICaptureParam>("other");
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(other, nullptr);
  // The script reads other as 2 and writes 2 * 2 = 4 to dsp.gain; the dot in that id becomes
  // member access in the script.
  other->SetValue(2.0);
  EXPECT_DOUBLE_EQ(gain->GetValue(), 4.0);
}

// A skin collection that grows after the build: scripts reach the new items once it has grown, and lose
// the removed ones.
TEST(SkinModelScriptsTest, CollectionItemsFollowTheCount)
{
  CModelBuild build;
  // Each item gets its own id in place of $item_id$, so the items are mix[0].gain and mix[1].gain
  // at load. The script of go picks an item by go's value minus one.
  ASSERT_TRUE(build.Load("<MODEL><COLLECTION id='mix' count='2' exposed='true'>"
                         "<PARAM id='$item_id$.gain' max='10' exposed='true'/></COLLECTION>"
                         "<PARAM id='which' max='10'/>"
                         "<PARAM id='go' max='10' exposed='true' on_value_changed_script='mix[uint(go) - 1].gain = 7;'/>"
                         "</MODEL>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
  DataModel::ICollection* const mix = build.Find<DataModel::ICollection>("mix");
  DataModel::Objects::ICaptureParam* const go = build.Find<DataModel::Objects::ICaptureParam>("go");
  ASSERT_NE(mix, nullptr);
  ASSERT_NE(go, nullptr);
  // The script was compiled while mix had two items; index 3 exists only from here on.
  mix->SetCount(4);
  ASSERT_EQ(mix->GetCount(), 4);
  // uint(4.0) - 1 = 3, so the script writes to the last of the four items.
  go->SetValue(4.0);
  DataModel::Objects::ICaptureParam* const gain3 = build.Find<DataModel::Objects::ICaptureParam>("mix[3].gain");
  ASSERT_NE(gain3, nullptr);
  EXPECT_DOUBLE_EQ(gain3->GetValue(), 7.0);
  mix->SetCount(1);
  ::testing::internal::CaptureStdout();
  // Index 2 went away with the shrink to one item. Whatever the failing access prints is captured
  // and dropped, as only the model's state afterwards matters here.
  go->SetValue(3.0);
  ::testing::internal::GetCapturedStdout();
  // Index 0 outlived the shrink. Reaching 7 there also shows that the failed access just before
  // did not disable the script.
  go->SetValue(1.0);
  DataModel::Objects::ICaptureParam* const gain0 = build.Find<DataModel::Objects::ICaptureParam>("mix[0].gain");
  ASSERT_NE(gain0, nullptr);
  EXPECT_DOUBLE_EQ(gain0->GetValue(), 7.0);
}

// An empty collection declares its element type from its template item: scripts compile against it.
TEST(SkinModelScriptsTest, EmptyCollectionDeclaresItsTemplateItem)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><COLLECTION id='mix' count='0' exposed='true'>"
                         "<PARAM id='$item_id$.gain' max='10' exposed='true'/></COLLECTION>"
                         "<PARAM id='go' max='10' on_value_changed_script='mix[0].gain = 7;'/>"
                         "</MODEL>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
  // The template item serves the type declaration only and must not be findable as an object of
  // the model.
  EXPECT_EQ(build.Find<Runtime::IDynamicObject>("mix[]"), nullptr);
  DataModel::ICollection* const mix = build.Find<DataModel::ICollection>("mix");
  ASSERT_NE(mix, nullptr);
  mix->SetCount(1);
  // The script compiled while mix was empty, but it may run only after the count is 1, since it
  // writes to index 0.
  build.Find<DataModel::Objects::ICaptureParam>("go")->SetValue(1.0);
  EXPECT_DOUBLE_EQ(build.Find<DataModel::Objects::ICaptureParam>("mix[0].gain")->GetValue(), 7.0);
}

// Strings built from the model's values and texts reach print whole, under the sanitizers too.
TEST(SkinModelScriptsTest, ScriptActionPrintsBuiltStrings)
{
  CModelBuild build;
  // The doubled backslash leaves \n as two characters in the XML, and the script compiler turns
  // them into a line break. The action "local" declares its own a, which hides the model's a
  // inside that script.
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a' max='10' default='1.5' exposed='true'/>"
                         "<STRING id='t' default='x' exposed='true'/>"
                         "<ACTION type='Script' id='show' script='print(\"a=\" + a + \" b=\" + a + \"\\n\");"
                         " print(t + \" \" + a); print(\"t=\" + t);'/>"
                         "<ACTION type='Script' id='local' script='int i = 1; double a = 1.5; "
                         "print(\"a=\" + a + \" b=\" + a + \"\\n\"); print(t + \"=\" + i);'/></MODEL>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
  build.Find<DataModel::Objects::ICaptureParam>("a")->SetValue(1.5);
  DataModel::Objects::IConstAction* const show = build.Find<DataModel::Objects::IConstAction>("show");
  ASSERT_NE(show, nullptr);
  ::testing::internal::CaptureStdout();
  show->Execute();
  build.Find<DataModel::Objects::IConstAction>("local")->Execute();
  // print adds no separator: show gives the first line, then "x 1.5" and "t=x"; local follows
  // directly with its own line and "x=1".
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a=1.5 b=1.5\nx 1.5t=xa=1.5 b=1.5\nx=1");
}

// A script that never ends is stopped at its time budget, reported in the model's log and disabled; the
// model stays usable.
TEST(SkinModelScriptsTest, EndlessScriptsAreStoppedAndDisabled)
{
  CModelBuild build;
  // One script loops forever; the other asks for 250,000,000 doubles, 2,000,000,000 bytes at 8
  // each, in a single statement. The angle brackets are entities because a raw < is not allowed in
  // an XML attribute value.
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='spin' max='10' on_value_changed_script='for (;;) {}'/>"
                         "<PARAM id='big' max='10' on_value_changed_script='array&lt;double&gt; a(250000000);'/>"
                         "<PARAM id='n' max='10' exposed='true'/>"
                         "<PARAM id='ok' max='10' on_value_changed_script='n = 3;'/>"
                         "</MODEL>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors()[0]);
  for (char const* name : {"spin", "big"})
  {
    DataModel::Objects::ICaptureParam* const param = build.Find<DataModel::Objects::ICaptureParam>(name);
    ASSERT_NE(param, nullptr) << name;
    // Emptied before each change, so that the errors counted belong to that change alone.
    build.mLog.Clear();
    param->SetValue(1.0);
    int stops = 0;
    for (std::string const& error : build.mLog.Errors())
      stops += error.rfind("Error: Script stopped: ", 0) == 0 ? 1 : 0;
    // Exactly one report is required: a stop that is logged twice fails here just as a missing one
    // does.
    EXPECT_EQ(stops, 1) << name;
    build.mLog.Clear();
    // The value has to differ from 1.0, or no change would occur and the silence would prove
    // nothing about the script being disabled.
    param->SetValue(2.0);
    EXPECT_TRUE(build.mLog.Errors().empty()) << name << ": the stopped script runs again";
  }
  // Disabling works per script: this one, in the same model, must still run after two others were
  // stopped.
  build.Find<DataModel::Objects::ICaptureParam>("ok")->SetValue(1.0);
  EXPECT_DOUBLE_EQ(build.Find<DataModel::Objects::ICaptureParam>("n")->GetValue(), 3.0);
}

// A skin whose script text makes the script compiler fail its own checks (it would abort the host): the text
// is refused with a load error, the rest of the skin loads and its other scripts run.
TEST(SkinModelScriptsTest, ScriptTextTheCompilerFailsOnIsRefused)
{
  struct SCase
  {
    char const* mName;
    char const* mScript;
    char const* mCommand;
  };
  // The first row puts the failing expression in the parameter's own command; the second puts it
  // in a source file and keeps the command valid.
  const SCase cases[] = {
      {"command", "", "bool b = 1 | true;"},
      {"script source", "<SCRIPT src='bad.as'/>", "print(\"x\");"},
  };
  for (SCase const& row : cases)
  {
    AngelScriptEngine::Testing::CTempTree tree;
    // Written for both rows, but only the second row's SCRIPT element refers to it.
    tree.Write("bad.as", "const int8 k = 1;\nvoid f() { int b = 2 ^ false; }\n");
    const std::string path = tree.Write(
        "skin.xml", std::string("<MODEL>") + row.mScript + "<PARAM id='bad' max='10' on_value_changed_script='" +
                        row.mCommand + "'/><PARAM id='good' max='10' on_value_changed_script='print(\"v\")'/></MODEL>");
    CModelBuild build;
    // Parsed from a file on disk, so that the relative src has a folder to be resolved against.
    EXPECT_FALSE(build.mFactory->ParseModelFile(path.c_str(), false)) << row.mName;
    int refusals = 0;
    for (std::string const& error : build.mLog.Errors())
      refusals += error.rfind("Error: Script refused: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(refusals, 1) << row.mName;
    DataModel::Objects::ICaptureParam* const good = build.Find<DataModel::Objects::ICaptureParam>("good");
    ASSERT_NE(good, nullptr) << row.mName;
    ::testing::internal::CaptureStdout();
    good->SetValue(3.0);
    // An empty mScript marks the command row, where only the bad command is refused and good still
    // prints. With a refused source file good is created as well, but its script prints nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.mScript[0] == '\0' ? "v" : "") << row.mName;
  }
}

} // namespace
} // namespace SkinModelScriptsTestUnit
