// The script model: declaration of a dictionary's names as script types and globals, binding of proxies
// into blocks with the declared layout, and collection rebinding.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngineAngelScript/ScriptModelTestSupport.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"

namespace CASScriptModelTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngineAngelScript;
using namespace Corvel::DataModel::Objects;
using Corvel::AppEngineAngelScript::Testing::CFakeCollection;
using Corvel::AppEngineAngelScript::Testing::CScriptModelFixture;

class CASScriptModelTest : public CScriptModelFixture
{
protected:
  // A collection c whose items i are the strings c[i].v.
  CFakeCollection& AddCollection(char const* name, int count)
  {
    CFakeCollection& collection = Add<CFakeCollection, DataModel::IConstCollection>(name);
    std::string const prefix = name;
    collection.mResize = [this, prefix](int old, int count) {
      for (int i = count; i < old; ++i)
        mObjectsDictionary.RemoveObject((prefix + "[" + std::to_string(i) + "].v").c_str());
      for (int i = old; i < count; ++i)
        Add<CCaptureString, ICaptureString>((prefix + "[" + std::to_string(i) + "].v").c_str())
            .SetValue(("item" + std::to_string(i)).c_str());
    };
    collection.mResize(0, count);
    collection.mCount = count;
    return collection;
  }
};

TEST_F(CASScriptModelTest, WorkedExampleDeclaresTypesGlobalsAndOffsets)
{
  CCaptureParam& input = Add<CCaptureParam, ICaptureParam>("dsp.input1");
  input.GetParamInfo().SetMax(1.0);
  CCaptureParam& output = Add<CCaptureParam, IConstCaptureParam>("dsp.output1");
  output.GetParamInfo().SetMax(1.0);
  output.SetValue(0.25);
  CCaptureParam& master = Add<CCaptureParam, ICaptureParam>("master");
  master.GetParamInfo().SetMax(10.0);
  Add<CFakeCollection, DataModel::IConstCollection>("presets").mCount = 2;
  CCaptureString& name0 = Add<CCaptureString, ICaptureString>("presets[0].name");
  CCaptureString& name1 = Add<CCaptureString, ICaptureString>("presets[1].name");
  DeclareAndRegister();

  EXPECT_EQ(Global("dsp"), "Cv::_Object_Class1 dsp");
  EXPECT_EQ(Global("master"), "Cv::Param master");
  EXPECT_EQ(Global("presets"), "Cv::_Collection_Class3 presets");
  EXPECT_NE(Type("_Object_Class2"), nullptr);
  const std::vector<std::string> methods = Methods("_Collection_Class3");
  EXPECT_NE(std::find(methods.begin(), methods.end(), "Cv::_Object_Class2& opIndex(uint)"), methods.end());
  EXPECT_NE(std::find(methods.begin(), methods.end(), "const Cv::_Object_Class2& opIndex(uint) const"), methods.end());
  // Offsets as the engine holds them: members follow the group's own proxy.
  EXPECT_EQ(Offset("_Object_Class1", "input1"), static_cast<int>(GetProxySize(kProxyObject)));
  EXPECT_EQ(Offset("_Object_Class1", "output1"),
            static_cast<int>(GetProxySize(kProxyObject) + GetProxySize(kProxyParam)));
  EXPECT_EQ(Offset("_Object_Class2", "name"), static_cast<int>(GetProxySize(kProxyObject)));
  EXPECT_EQ(mEngine.GetElementSizes().at("presets"), GetProxySize(kProxyObject) + GetProxySize(kProxyString));
  EXPECT_EQ(mEngine.GetDeclaredSize(), GetProxySize(kProxyObject) + GetProxySize(kProxyParam) +
                                           GetProxySize(kProxyConstParam) + GetProxySize(kProxyParam) +
                                           GetProxySize(kProxyCollection));

  ASSERT_TRUE(Build("double seen = 0;"));
  EXPECT_EQ(Run("dsp.input1 = 0.5; seen = dsp.output1; presets[1].name = \"B\"; master += 1;"), "");
  EXPECT_DOUBLE_EQ(input.GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(master.GetValue(), 1.0);
  EXPECT_STREQ(name1.GetValue(), "B");
  EXPECT_STREQ(name0.GetValue(), "");
  EXPECT_EQ(Run("double d = dsp.output1; if (d != 0.25) dsp.input1 = 0;"), "");
  EXPECT_DOUBLE_EQ(input.GetValue(), 0.5);
  // Read-only members take no writes.
  EXPECT_EQ(Run("dsp.output1 = 1;").rfind("compile", 0), 0u);
}

TEST_F(CASScriptModelTest, NamesBecomeMembers)
{
  Add<CCaptureParam, ICaptureParam>("a.default").GetParamInfo().SetMax(10.0);
  Add<CCaptureParam, ICaptureParam>("x..y").GetParamInfo().SetMax(10.0);
  Add<CCaptureParam, ICaptureParam>("g.b.c").GetParamInfo().SetMax(10.0);
  Add<CCaptureParam, ICaptureParam>("bad[1.v").GetParamInfo().SetMax(10.0);
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;"));
  EXPECT_EQ(Run("a.defaultValue = 2; x.y = 3; g.b.c = 4;"), "");
  // In key order: a, then g.b and g, then x.
  EXPECT_EQ(mEngine.GetTypeCounter(), 4);
  EXPECT_NE(Type("_Object_Class1"), nullptr);
  EXPECT_EQ(Global("g"), "Cv::_Object_Class3 g");
  // The malformed name leaves a plain group.
  EXPECT_EQ(Global("bad"), "Cv::Object bad");
  EXPECT_EQ(Run("a.default = 1;").rfind("compile", 0), 0u);
}

// Names that are not one script identifier are left out before any declaration is built from them; the
// other names stay reachable, an event with members among them (its type registers no second funcdef).
TEST_F(CASScriptModelTest, NamesThatAreNotIdentifiersAreLeftOut)
{
  char const* const names[] = {"c[10]x.v", "c[10] .v", "c[10]].v", "c.x y", "c.int", "c.9a", "c.a-b",
                               "c.v(", "c.\xc3\xa9t\xc3\xa9", "for", "m[1] x", "e.a b", "e.void"};
  Add<CFakeCollection, DataModel::IConstCollection>("c").mCount = 1;
  Add<CCaptureString, ICaptureString>("c[0].v");
  Add<Core::CEventProvider, Core::IEventProvider>("e");
  Add<CCaptureParam, ICaptureParam>("e.ok").GetParamInfo().SetMax(10.0);
  Add<CCaptureParam, ICaptureParam>("ok").GetParamInfo().SetMax(10.0);
  for (char const* name : names)
    Add<CCaptureParam, ICaptureParam>(name).GetParamInfo().SetMax(10.0);
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;")) << mLog.mEntries.size();
  EXPECT_EQ(Run("ok = 1; e.ok = 2; c[0].v = \"x\";"), "");
  EXPECT_EQ(Run("c.x = 1;").rfind("compile", 0), 0u);
}

TEST_F(CASScriptModelTest, SparseAndByteOrderedElements)
{
  Add<CFakeCollection, DataModel::IConstCollection>("c");
  Add<CCaptureString, ICaptureString>("c[0].v");
  Add<CCaptureString, ICaptureString>("c[5].v");
  Add<CFakeCollection, DataModel::IConstCollection>("d");
  Add<CCaptureString, ICaptureString>("d[2].v");
  Add<CCaptureParam, ICaptureParam>("d[10].v").GetParamInfo().SetMax(10.0);
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;"));
  EXPECT_EQ(Run("c[5].v = \"x\"; c[0].v = \"y\";"), "");
  EXPECT_TRUE(Raised(Run("c[3].v = \"x\";"), "Uninitialized element at Index"));
  EXPECT_TRUE(Raised(Run("c[6].v = \"x\";"), "Index out of bounds"));
  // d's element type comes from d[10]: v is a parameter; d[2].v is a string and stays detached.
  EXPECT_EQ(Run("d[10].v = 3;"), "");
  EXPECT_TRUE(Raised(Run("d[2].v = 3;"), "Dead object access"));
}

// An index no collection can reach makes no elements (it would ask for two thousand million blocks).
TEST_F(CASScriptModelTest, HugeIndexIsIgnored)
{
  Add<CFakeCollection, DataModel::IConstCollection>("c");
  Add<CCaptureString, ICaptureString>("c[0].v");
  Add<CCaptureString, ICaptureString>("c[2000000000].v");
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;"));
  EXPECT_EQ(Run("c[0].v = \"x\";"), "");
  EXPECT_TRUE(Raised(Run("c[1].v = \"x\";"), "Uninitialized element at Index"));
  EXPECT_TRUE(Raised(Run("c[2].v = \"x\";"), "Index out of bounds"));
}

TEST_F(CASScriptModelTest, RegisterWithoutDeclareBindsNothing)
{
  Add<CCaptureParam, ICaptureParam>("master");
  ASSERT_TRUE(mEngine.RegisterObjects(mObjectsDictionary));
  ASSERT_NE(mEngine.GetProxyBlock(), nullptr);
  EXPECT_EQ(mEngine.GetProxyBlock()->GetSize(), 0u);
  EXPECT_TRUE(mEngine.GetProxyBlock()->GetProxies().empty());
  EXPECT_EQ(Global("master"), "");
}

// Objects added after the declaration are not constructed: neither at the top level nor as members the
// element type does not have.
TEST_F(CASScriptModelTest, BindingKeepsToTheDeclaredLayout)
{
  AppEngine::CDynamicObjectsDictionary declared;
  CCaptureParam& ax = Add<CCaptureParam, ICaptureParam>("a.x");
  ax.GetParamInfo().SetMax(10.0);
  CFakeCollection& c = Add<CFakeCollection, DataModel::IConstCollection>("c");
  c.mCount = 2;
  Add<CCaptureString, ICaptureString>("c[0].v");
  ASSERT_TRUE(mEngine.DeclareObjects(mObjectsDictionary));
  // Shaped unlike the declaration: c[1] has v and w, a has y, z is new.
  Add<CCaptureString, ICaptureString>("c[1].v").SetValue("one");
  Add<CCaptureString, ICaptureString>("c[1].w");
  Add<CCaptureString, ICaptureString>("c[1].w2");
  Add<CCaptureParam, ICaptureParam>("a.y");
  Add<CCaptureParam, ICaptureParam>("a.z");
  Add<CCaptureParam, ICaptureParam>("z");
  ASSERT_TRUE(mEngine.RegisterObjects(mObjectsDictionary));
  EXPECT_EQ(mEngine.GetProxyBlock()->GetSize(), mEngine.GetDeclaredSize());
  ASSERT_TRUE(Build("string s;"));
  EXPECT_EQ(Run("a.x = 2; s = c[1].v; c[0].v = s;"), "");
  EXPECT_DOUBLE_EQ(ax.GetValue(), 2.0);
  EXPECT_EQ(Global("z"), "");
  EXPECT_EQ(Run("c[1].w = \"x\";").rfind("compile", 0), 0u);
}

// The globals of a first RegisterObjects point into its block; a second call keeps that block alive.
TEST_F(CASScriptModelTest, SecondRegisterKeepsTheFirstBlockDetached)
{
  CCaptureParam& input = Add<CCaptureParam, ICaptureParam>("dsp.input1");
  input.GetParamInfo().SetMax(1.0);
  DeclareAndRegister();
  ASSERT_TRUE(mEngine.RegisterObjects(mObjectsDictionary));
  ASSERT_TRUE(Build("int unused;"));
  EXPECT_TRUE(Raised(Run("dsp.input1 = 0.5;"), "Dead object access"));
  EXPECT_DOUBLE_EQ(input.GetValue(), 0.0);
}

TEST_F(CASScriptModelTest, ShrinkKillsHandlesAndGrowRebinds)
{
  CFakeCollection& c = AddCollection("c", 3);
  DeclareAndRegister();
  ASSERT_TRUE(Build("Cv::String@ h0; Cv::String@ h1; Cv::String@ h2;"));
  ASSERT_EQ(Run("@h0 = c[0].v; @h1 = c[1].v; @h2 = c[2].v;"), "");
  c.SetCount(1);
  EXPECT_TRUE(Raised(Run("h1 = \"x\";"), "Dead object access"));
  EXPECT_TRUE(Raised(Run("string s = h2;"), "Dead object access"));
  EXPECT_TRUE(Raised(Run("c[2].v = \"x\";"), "Index out of bounds"));
  EXPECT_EQ(Run("h0 = \"zero\";"), "");
  c.SetCount(3);
  EXPECT_EQ(Run("h0 += \"!\"; c[2].v = \"two\"; c[1].v = c[2].v;"), "");
  EXPECT_STREQ(mObjectsDictionary.FindObject("c[0].v") != nullptr ? "ok" : "gone", "ok");
  auto text = [this](char const* name) {
    return std::string(AppEngine::QueryInterface<ICaptureString>(*mObjectsDictionary.FindObject(name))->GetValue());
  };
  EXPECT_EQ(text("c[0].v"), "zero!");
  EXPECT_EQ(text("c[1].v"), "two");
  // The same count again changes nothing.
  c.SetCount(3);
  EXPECT_EQ(Run("h0 = c[1].v;"), "");
  EXPECT_EQ(text("c[0].v"), "two");
  ASSERT_EQ(Run("@h0 = null; @h1 = null; @h2 = null;"), "");
}

// A size change inside another one binds the new elements only when the outer one ends.
TEST_F(CASScriptModelTest, NestedSizeChangesRebindOnce)
{
  CFakeCollection& c = AddCollection("c", 1);
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;"));
  mEngine.BeginCollectionUpdate();
  c.SetCount(2);
  EXPECT_TRUE(Raised(Run("c[1].v = \"x\";"), "Index out of bounds"));
  mEngine.EndCollectionUpdate();
  EXPECT_EQ(Run("c[1].v = \"x\";"), "");
}

TEST_F(CASScriptModelTest, DisconnectDetachesAndScriptsStayAway)
{
  CFakeCollection& c = AddCollection("c", 2);
  DeclareAndRegister();
  mEngine.Disconnect();
  EXPECT_EQ(mEngine.GetProxyBlock(), nullptr);
  EXPECT_EQ(mEngine.GetDeclaredSize(), 0u);
  // The proxies no longer listen.
  c.SetCount(0);
  c.SetCount(4);
}

// A model text grown by a script counts against the run's memory budget, the model's copy of it too: doubling
// it is refused there, and the run's peak memory stays bounded (as 400 MB bounds it for the budget of 256 MB).
// The time budget is left out of the way; a small memory budget keeps the test short.
TEST_F(CASScriptModelTest, GrowingAModelTextStopsAtTheMemoryBudget)
{
  Add<CCaptureString, ICaptureString>("text");
  DeclareAndRegister();
  ASSERT_TRUE(Build("int unused;"));
  mEngine.GetEngine().SetTimeBudgets(60.0, 60.0);
  const std::size_t budget = std::size_t(32) << 20;
  mEngine.GetEngine().SetMemoryBudget(budget);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers keep up to 256 MB of freed blocks in quarantine.
  const long kPeakBytes = static_cast<long>(budget / 256 * 400) + (256L << 20);
#else
  const long kPeakBytes = static_cast<long>(budget / 256 * 400);
#endif
  const char* const snippets[] = {
      "text = \"x\"; for (int i = 0; i < 31; i++) text += text;",
      "text = \"x\"; for (int i = 0; i < 31; i++) { string s = text; text += s; }",
      "text = \"x\"; for (int i = 0; i < 31; i++) text = text + text;",
      "text = \"x\"; for (int i = 0; i < 31; i++) { string s = text + text; text = s; }",
  };
  for (char const* snippet : snippets)
  {
    const AngelScriptEngine::Testing::SChildRun run =
        AngelScriptEngine::Testing::RunScriptInChild([this, snippet](AngelScriptEngine::Testing::CRecordingLog& log) {
          return mEngine.GetEngine().CreateScript(snippet, &log, nullptr, 0);
        });
    EXPECT_GE(run.mSeconds, 0.0) << snippet;
    EXPECT_GE(run.mGrowth, 0) << snippet;
    EXPECT_LT(run.mGrowth, kPeakBytes) << snippet;
    EXPECT_TRUE(run.mStopped) << snippet;
  }
}

} // namespace
} // namespace CASScriptModelTestUnit
