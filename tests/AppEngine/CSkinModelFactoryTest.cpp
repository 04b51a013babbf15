/*
 * Builds skin models from XML and checks the order of the build phases, the linking of objects by
 * name and the objects and states the factory adds. Parsing creates the objects first; links are
 * queued as commands and run later, so an element may refer to one that follows it. With a script
 * engine set, further phases join the sequence. The tests look at the finished model, at the
 * logged lines and at the calls recorded by the fake engine.
 */
#include "Corvel/AppEngine/CSkinModelFactory.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"

namespace Corvel {
namespace AppEngine {
namespace CSkinModelFactoryTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

// A target that records what the connect commands hand it.
struct SConnectTarget
{
  // Keeps the bare pointer; the object still belongs to the model, so the lists are only usable
  // while that model exists.
  void Take(ICaptureParam* param) { mParams.push_back(param); }
  void TakeByRef(IConstCaptureParam& param) { mConstParams.push_back(&param); }
  void TakeNamed(char const* name, IConstCaptureParam&) { mNames.push_back(name); }
  std::vector<ICaptureParam*> mParams;
  std::vector<IConstCaptureParam*> mConstParams;
  std::vector<std::string> mNames;
};

// A connect command looks its object up by id and passes it to a method of the target. If the
// lookup fails it logs one error, returns false and does not call the target.
TEST(ConnectCommandsTest, LookupsReportUnknownAndWrongKinds)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='p'/><STRING id='meter'/></MODEL>"));
  // Drops the lines from building the model, so the counts below cover the commands alone.
  build.mLog.Clear();
  ISkinDynamicObjectsDictionary* const objects = &build.mModel.GetObjects();
  SConnectTarget target;
  // Four ways to fail: an id that does not exist, a string where a parameter is needed, a null id,
  // and a name that differs only in case. The null id is logged as an empty name.
  TConnectCommand<SConnectTarget, ICaptureParam> gain(objects, &target, &SConnectTarget::Take, "gain");
  TConnectCommand<SConnectTarget, ICaptureParam> meter(objects, &target, &SConnectTarget::Take, "meter");
  TConnectCommand<SConnectTarget, ICaptureParam> none(objects, &target, &SConnectTarget::Take, nullptr);
  TConnectCommand<SConnectTarget, ICaptureParam> upper(objects, &target, &SConnectTarget::Take, "P");
  EXPECT_FALSE(gain.Execute());
  EXPECT_FALSE(meter.Execute());
  EXPECT_FALSE(none.Execute());
  EXPECT_FALSE(upper.Execute()) << "identifiers match exactly";
  EXPECT_EQ((Texts{"gain: Unknown identifier (object does not exist).",
                   "meter: Unknown parameter identifier (wrong object type).",
                   ": Unknown identifier (object does not exist).", "P: Unknown identifier (object does not exist)."}),
            build.mLog.Errors());
  EXPECT_TRUE(target.mParams.empty());

  TConnectByRefCommand<SConnectTarget, IConstCaptureParam> byRef(objects, &target, &SConnectTarget::TakeByRef, "p");
  // With a null alias the target receives the id itself, "p"; the next command passes "alias" in
  // its place.
  TConnectByRefWithIdCommand<SConnectTarget, IConstCaptureParam> withId(objects, &target, &SConnectTarget::TakeNamed,
                                                                        "p", nullptr);
  TConnectByRefWithIdCommand<SConnectTarget, IConstCaptureParam> named(objects, &target, &SConnectTarget::TakeNamed,
                                                                       "p", "alias");
  EXPECT_TRUE(byRef.Execute());
  EXPECT_TRUE(withId.Execute());
  EXPECT_TRUE(named.Execute());
  EXPECT_EQ(1u, target.mConstParams.size());
  EXPECT_EQ((Texts{"p", "alias"}), target.mNames);
  EXPECT_NE(nullptr, FindObject<Runtime::IDynamicObject>(*objects, "meter", true)) << "any object is dynamic";
  // Still the four errors from above, so the successful lookups logged nothing.
  EXPECT_EQ(4u, build.mLog.Errors().size());
}

// Checks that a failing command does not stop those queued behind it.
TEST(ConnectCommandsTest, QueueRunsEveryCommandOnceAndDeletesThem)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a'/><PARAM id='b'/></MODEL>"));
  build.mLog.Clear();
  SConnectTarget target;
  // Seven ids exist, four times a and three times b, while x, y and z do not. That gives the 7
  // calls and 3 errors expected below.
  char const* const ids[10] = {"a", "x", "b", "a", "y", "b", "a", "z", "b", "a"};
  for (char const* id : ids)
    build.mFactory->AddLinkCommand(
        new TConnectCommand<SConnectTarget, ICaptureParam>(&build.mModel.GetObjects(), &target,
                                                           &SConnectTarget::Take, id));
  EXPECT_EQ(10, build.mFactory->GetLinkCommandsCount());
  // False because three commands failed, although all ten were run.
  EXPECT_FALSE(build.mFactory->RunLinkCommands());
  EXPECT_EQ(7u, target.mParams.size());
  EXPECT_EQ(3u, build.mLog.Errors().size());
  EXPECT_EQ(0, build.mFactory->GetLinkCommandsCount());
  // Running an empty queue counts as success.
  EXPECT_TRUE(build.mFactory->RunLinkCommands()) << "nothing runs twice";
  EXPECT_EQ(7u, target.mParams.size());
}

// The largest double has 309 digits before the point; with the point and six zeros the text is 316
// characters long. Used as a maximum in a model, it must read back as exactly the same number.
TEST(SkinModelFactoryTest, LargestDoubleIsDefined)
{
  CModelBuild build;
  char const* const max = build.mFactory->GetDefines().GetValue("_PARAM_MAX_");
  ASSERT_NE(nullptr, max);
  std::string const text(max);
  EXPECT_EQ(316u, text.size());
  EXPECT_EQ(std::string::npos, text.substr(0, 309).find_first_not_of("0123456789"));
  EXPECT_EQ(".000000", text.substr(309));
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='big' max='$_PARAM_MAX_$'/></MODEL>"));
  EXPECT_EQ(1.7976931348623157e308, build.Find<IConstCaptureParam>("big")->GetInfo().GetMax());
}

// Even without any object the build passes through all its phases. The list fixes their order for
// a model without scripts.
TEST(SkinModelFactoryTest, EmptyModelLogsEveryPhaseInOrder)
{
  CModelBuild build;
  EXPECT_TRUE(build.Load("<MODEL/>"));
  EXPECT_EQ((Texts{"Pre-Linking objects (managing dynamic collections)...", "Pre-Compiling Collections...",
                   "Storing objects information...", "Setting up collections count...", "Linking objects...",
                   "Executing Post Build Commands", "Cleaning..."}),
            build.mLog.Infos());
  EXPECT_TRUE(build.mLog.Errors().empty());
  EXPECT_TRUE(build.mModel.IsEnabled());
}

// A model whose PARAM runs a script after each change, on the fake engine.
class ScriptedModelTest : public ::testing::Test
{
protected:
  // The engine is set before a test loads its model, since the build only includes the script
  // phases when there is one.
  ScriptedModelTest() { mBuild.mModel.SetScriptEngineFactory(&mEngines); }
  // Clears the model while the engine is still there. mEngines is declared before mBuild and so
  // outlives it, which matters because the model was given its address.
  ~ScriptedModelTest() override { mBuild.mModel.Clear(); }

  Testing::CFakeScriptEngineFactory mEngines;
  CModelBuild mBuild;
};

// Compared with the empty model, three script phases are added: one before the objects'
// information is stored and two right after it.
TEST_F(ScriptedModelTest, ScriptPhasesTakeTheirPlacesAndTheCommandRunsAfterEachChange)
{
  EXPECT_TRUE(mBuild.Load("<MODEL><PARAM id='gain' max='10' exposed='true' on_value_changed_script='this.x()'/>"
                          "</MODEL>"));
  EXPECT_EQ((Texts{"Pre-Linking objects (managing dynamic collections)...", "Pre-Compiling Collections...",
                   "Pre-Compiling Script Model...", "Storing objects information...", "Building Script Model...",
                   "Compiling Scripts...", "Setting up collections count...", "Linking objects...",
                   "Executing Post Build Commands", "Cleaning..."}),
            mBuild.mLog.Infos());
  // The command is created first, before its object is declared and registered, and compiling
  // comes last.
  EXPECT_EQ((Texts{"CreateCommand", "DeclareObjects", "RegisterObjects", "CompileScripts"}), mEngines.mRecord.mCalls);
  ASSERT_EQ(1u, mEngines.mRecord.mCommands.size());
  EXPECT_EQ("gain", mEngines.mRecord.mCommands[0]->mThisName);
  EXPECT_EQ((Texts{"gain"}), mEngines.mRecord.mDeclared);
  EXPECT_EQ((Texts{"gain"}), mEngines.mRecord.mRegistered);
  ICaptureParam* const gain = mBuild.Find<ICaptureParam>("gain");
  ASSERT_NE(nullptr, gain);
  gain->SetValue(3.0);
  gain->SetValue(4.0);
  // Setting 4 again changes nothing, so the three calls give two runs.
  gain->SetValue(4.0);
  EXPECT_EQ(2, mEngines.mRecord.mCommands[0]->mRuns);
}

// The failure shows only in the result of Load. Linking still takes place, and no error is logged.
TEST_F(ScriptedModelTest, FailedCompilationFailsTheBuildButLinksAreMade)
{
  // Has to be set before Load, which is when the engine compiles.
  mEngines.mRecord.mCompileResult = false;
  // The animator stands before its parameter, so the connection can only be made once the whole
  // document is read.
  EXPECT_FALSE(mBuild.Load("<MODEL><PARAM_ANIMATOR id='anim' param_id='gain'/>"
                           "<PARAM id='gain' max='10' default='4' on_value_changed_script='x'/></MODEL>"));
  auto* const animator = dynamic_cast<CCaptureParamAnimation*>(mBuild.Find<ICaptureParam>("anim"));
  ASSERT_NE(nullptr, animator);
  // The animator has taken the range and the value of gain, 10 and 4.
  EXPECT_EQ(10.0, animator->GetInfo().GetMax()) << "connected to its target";
  EXPECT_EQ(4.0, animator->GetValue());
  EXPECT_TRUE(mBuild.mLog.Errors().empty());
}

// The parameter "alive" is added only when its name is among the referenced ones. Writing 0 to it
// disables the model and pauses its animators, and 1 starts them again.
TEST(SkinModelFactoryTest, AliveExistsOnlyWhenReferencedAndPausesTheModel)
{
  {
    CModelBuild build;
    // With false here the model is built from the names referenced so far, and there are none.
    ASSERT_TRUE(build.Load("<MODEL/>", false));
    EXPECT_EQ(nullptr, build.Find<ICaptureParam>("alive"));
  }
  CModelBuild build;
  // The names have to be recorded before Load, which decides from them what to create.
  build.mModel.GetReferencedNames().AddName("alive");
  build.mModel.GetReferencedNames().AddName("gain");
  build.mModel.GetReferencedNames().AddName("anim");
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='gain' max='10'/><PARAM_ANIMATOR id='anim' param_id='gain'/></MODEL>",
                         false));
  ICaptureParam* const alive = build.Find<ICaptureParam>("alive");
  ASSERT_NE(nullptr, alive);
  EXPECT_EQ(1.0, alive->GetValue());
  EXPECT_EQ(1.0, alive->GetInfo().GetDefault());
  EXPECT_EQ(kParamTypeBoolean, alive->GetInfo().GetType());
  // The two states of the boolean have texts of their own, here the one for 0.
  EXPECT_EQ("asleep", CModelBuild::Text(alive->GetInfo(), 0.0));
  EXPECT_EQ("alive", CModelBuild::Text(alive->GetInfo(), 1.0));

  auto* const anim = dynamic_cast<CCaptureParamAnimation*>(build.Find<ICaptureParam>("anim"));
  ASSERT_NE(nullptr, anim);
  EXPECT_FALSE(anim->GetMover().IsPaused());
  alive->SetValue(0.0);
  EXPECT_FALSE(build.mModel.IsEnabled());
  EXPECT_TRUE(anim->GetMover().IsPaused()) << "a sleeping model's animators are paused";
  alive->SetValue(1.0);
  EXPECT_TRUE(build.mModel.IsEnabled());
  EXPECT_FALSE(anim->GetMover().IsPaused());
}

// The attribute with an object's id in front wins over the general one: p gets 40 and q the
// model's 100.
TEST(SkinModelFactoryTest, ModelRefreshTimesApplyToObjectsAlreadyInTheModel)
{
  CModelBuild build;
  CCurveFromParamOverTime* const p = new CCurveFromParamOverTime(nullptr, nullptr);
  CCurveFromParamOverTime* const q = new CCurveFromParamOverTime(nullptr, nullptr);
  // Added before Load, because the times reach only the objects that are in the model when its
  // element is read.
  ASSERT_TRUE(build.mModel.AddConstCurveWrapper("p", p, nullptr, 1));
  ASSERT_TRUE(build.mModel.AddConstCurveWrapper("q", q, nullptr, 1));
  ASSERT_TRUE(build.Load("<MODEL refresh_time_ms='100' p_refresh_time='40'>"
                         "<CURVE_FROM_PARAM_OVER_TIME id='own' param_id='x'/><PARAM id='x'/></MODEL>"));
  EXPECT_EQ(40, p->GetRefreshTime());
  EXPECT_EQ(100, q->GetRefreshTime());
  // 50 is neither of the two times in the model element, so the curve declared in the document
  // took no notice of them.
  EXPECT_EQ(50, dynamic_cast<Core::IRefreshTime*>(build.Find<IConstCaptureCurve>("own"))->GetRefreshTime())
      << "objects of the document keep their own periods";
}

// The second string is dropped and the first keeps its value "one". The clash is logged but does
// not fail the build.
TEST(SkinModelFactoryTest, DuplicateStringIsReportedAndSucceeds)
{
  CModelBuild build;
  EXPECT_TRUE(build.Load("<MODEL><STRING id='s' default='one'/><STRING id='s' default='two'/></MODEL>"));
  EXPECT_EQ((Texts{"'s' : this object identifier already exists, use another identifier."}), build.mLog.Errors());
  EXPECT_STREQ("one", build.Find<IConstCaptureString>("s")->GetValue());
}

// Storing a.b also stores a, although a itself is not marked persistent.
TEST(SkinModelFactoryTest, PersistentDottedNameStoresItsPrefixToo)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a'/><PARAM id='a.b' persistent='true'/><PARAM id='c' persistent='True'/>"
                         "</MODEL>"));
  IConstSkinDynamicObjectsDictionary const& stored = build.mModel.GetPersistentObjects();
  EXPECT_NE(nullptr, stored.FindObject("a.b"));
  EXPECT_NE(nullptr, stored.FindObject("a"));
  EXPECT_EQ(nullptr, stored.FindObject("c")) << "only exactly \"true\" counts";
}

// Builds the log, the timers, the parser and the model by hand, so that a file can be parsed
// instead of a text.
TEST(SkinModelFactoryTest, ModelFileIsReadWithEveryObject)
{
  std::string const path = Testing::ModelFixture("values.model.xml");
  if (path.empty())
    GTEST_SKIP() << "CORVEL_TEST_DATA is not set";
  Testing::CRecordingLog log;
  Testing::CManualTimers timers;
  CSkinParser parser(&log);
  CSkinModel model(&timers, nullptr, &log);
  {
    // The factory is gone before the checks, which shows that the built objects belong to the
    // model.
    CSkinModelFactory factory(&log, &parser, &model, nullptr);
    EXPECT_TRUE(factory.ParseModelFile(path.c_str(), false));
  }
  EXPECT_TRUE(log.Errors().empty());
  // Only the first line is compared.
  EXPECT_EQ("Parsing the model...", log.Infos().front());
  EXPECT_NE(nullptr, FindModelObject<IConstCaptureParam>(model.GetObjects(), "gain", false));
  EXPECT_NE(nullptr, FindModelObject<IConstCaptureString>(model.GetObjects(), "title", false));
  // Emptied while the log and the timers it was given still exist.
  model.Clear();
}

} // namespace
} // namespace CSkinModelFactoryTestUnit
} // namespace AppEngine
} // namespace Corvel
