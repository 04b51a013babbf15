/*
 * Checks the actions, triggers and timers that a model can declare, and the rules that decide when
 * they run. The ActionModelTest cases load XML into mBuild, run an action or advance its timers,
 * and read the outcome from parameter values and the error log. The TriggerTest cases wire one
 * trigger by hand: mEvent fires it, mAction calls Count, and mMonitor shows whether the edit
 * gesture bracket was closed. The OpenUrlTest cases replace the open function with a recorder that
 * appends to the global gOpened, which is therefore cleared before each check that counts on it.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppEngine/CustomActionTestSupport.h"
#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/ModelActionObjects.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TFunctionsOperation.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {
namespace ActionElementsTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

// Whole lists are compared, so an extra message fails a test just as a missing one does. A braced
// list with commas needs its own parentheses inside a test macro, or the preprocessor splits it
// into several arguments.
typedef std::vector<std::string> Texts;

// A model build with the "Count" and "Label" action types registered.
class ActionModelTest : public ::testing::Test
{
protected:
  ActionModelTest()
  {
    // Both types must be registered before a test loads its model, because a type name the factory
    // does not know is an error.
    mBuild.mFactory->RegisterCustomActionType("Count", new Testing::CCountActionFactory, 1);
    mBuild.mFactory->RegisterCustomActionType("Label", new Testing::CLabelActionFactory, 1);
  }
  // The result of Find is used unchecked, so id must name a parameter of the model already loaded.
  double Value(char const* id) { return mBuild.Find<IConstCaptureParam>(id)->GetValue(); }
  void Run(char const* id) { mBuild.Find<IConstAction>(id)->Execute(); }

  CModelBuild mBuild;
};

TEST_F(ActionModelTest, CountActionResolvesItsParameterAtLinkTime)
{
  // The action stands before the parameter it names, so 'c' cannot be found while the action's
  // element is being read; only linking after the whole model is read can resolve it.
  ASSERT_TRUE(mBuild.Load("<MODEL><ACTION type='Count' id='inc' param_id='c'/><PARAM id='c' max='100'/></MODEL>"));
  Run("inc");
  Run("inc");
  EXPECT_EQ(2.0, Value("c"));
  EXPECT_TRUE(mBuild.mLog.Errors().empty());
}

TEST_F(ActionModelTest, WrongKindIsReportedOnceAtLinkTimeAndNeverInThePreParsePass)
{
  // p1 is a numeric parameter, while string_id needs a writable string.
  const char* const text = "<MODEL><ACTION type='Label' id='l' string_id='p1'/><PARAM id='p1'/></MODEL>";
  // This pass only records that p1 is referenced. The kind is checked by the full load below, so
  // the log must still be empty here.
  ASSERT_TRUE(mBuild.PreParseModelFile(text));
  EXPECT_TRUE(mBuild.mLog.Errors().empty());
  EXPECT_TRUE(mBuild.mModel.GetReferencedNames().HasName("p1")) << "recorded by the pre-parse connection";
  EXPECT_FALSE(mBuild.LoadModelFile(text, true));
  EXPECT_EQ((Texts{"p1: Unknown writable string identifier (wrong object type).", "Fatal error: model parsing failed"}),
            mBuild.mLog.Errors());
}

// One row: a label for failure output, the element placed inside MODEL, and the single error it
// must log.
struct SActionTypeCase
{
  char const* mName;
  char const* mElement;
  char const* mError;
};

TEST_F(ActionModelTest, ActionTypesThatCannotBeBuiltAreReported)
{
  // Type names are case-sensitive: 'Script' asks for the script engine, while 'script' is looked
  // up as a custom type. A missing type leaves the part before the colon empty. The texts are
  // compared letter by letter, so a reworded message needs its row changed too.
  const SActionTypeCase cases[] = {
      {"lower-case script is a custom type", "<ACTION type='script' id='a'/>", "script: unkown action type"},
      {"no type", "<ACTION id='a'/>", ": unkown action type"},
      {"Script without engine", "<ACTION type='Script' id='a' script='x'/>",
       "no script engine available, cannot use script actions."},
      {"custom type without id", "<ACTION type='Count'/>", "Cannot create action of type Count: id field is empty."},
      {"timer without id", "<TIMER/>", "Cannot create timer, id field is empty."},
      {"trigger without action", "<ACTION_TRIGGER event_id='e'/>",
       "Cannot create action trigger: empty 'action_id' and 'script' attributes."},
      {"trigger without event", "<ACTION_TRIGGER action_id='a'/>",
       "Cannot create action trigger: 'event_id' field is empty."},
      {"other function", "<FUNCTION_INVOKE_ACTION id='f' function='Run' arg_url='x'/>", "Run: unkown function"},
  };
  for (SActionTypeCase const& row : cases)
  {
    // A new build for each row keeps the errors of one row out of the next. Count is registered
    // again so that its row fails for the empty id and not for an unknown type.
    CModelBuild build;
    build.mFactory->RegisterCustomActionType("Count", new Testing::CCountActionFactory, 1);
    EXPECT_FALSE(build.Load((std::string("<MODEL>") + row.mElement + "</MODEL>").c_str())) << row.mName;
    EXPECT_EQ((Texts{row.mError}), build.mLog.Errors()) << row.mName;
  }
}

// An edit gesture counter standing for the skin's user interface.
class CMonitor : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBegin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEnd; }
  // A count instead of a flag, because brackets nest: with an outer gesture at 1, a trigger's own
  // bracket makes it 2.
  bool IsCaptured() const override { return mCount > 0; }
  void BeginCapture() override { ++mCount; }
  void EndCapture() override
  {
    // The count stops at 0, where one close too many would go unnoticed. Tests that check the
    // balance therefore start at 1, so that such a close shows as 0.
    if (mCount > 0)
      --mCount;
  }
  int mCount = 0;
  Core::CEventProvider mBegin;
  Core::CEventProvider mEnd;
};

// A trigger on an event and a counting action, outside any model.
class TriggerTest : public ::testing::Test
{
protected:
  TriggerTest() : mAction(new Core::TCommand<TriggerTest>(this, &TriggerTest::Count), 1) {}
  void Count() { ++mRuns; }
  // The trigger refers to the fixture's action, event and monitor, so it must be destroyed before
  // them; a local of the test body is. A null invoker leaves the trigger no queue to post to.
  std::unique_ptr<CActionTrigger> Make(System::IThreadInvoker* invoker, bool asynchronous)
  {
    std::unique_ptr<CActionTrigger> trigger(new CActionTrigger(invoker, &mMonitor));
    trigger->SetAction(&mAction);
    trigger->SetEvent(&mEvent);
    trigger->SetAsynchronous(asynchronous);
    return trigger;
  }
  std::shared_ptr<CActionTrigger::Condition> Condition(char const* formula)
  {
    return std::make_shared<CActionTrigger::Condition>(Math::ParseParametrizedConstantFormula(formula));
  }

  int mRuns = 0;
  CAction mAction;
  Core::CEventProvider mEvent;
  CMonitor mMonitor;
  Testing::CQueueInvoker mInvoker;
};

TEST_F(TriggerTest, TenEventsWhilePausedRunOnceOnResume)
{
  auto trigger = Make(nullptr, false);
  trigger->Pause(true);
  for (int i = 0; i < 10; ++i)
    mEvent.Notify();
  EXPECT_EQ(0, mRuns);
  // Events during a pause leave one owed run, not a queue, so ten of them give 1. The run happens
  // inside this call, which is why the count can be read straight after it.
  trigger->Pause(false);
  EXPECT_EQ(1, mRuns);
}

struct SConditionCase
{
  char const* mFormula;
  int mRuns;
};

TEST_F(TriggerTest, ConditionGatesTheActionAndTheBracketAlwaysCloses)
{
  // 0.5 passes, so the value is not cut to an integer first, which would make it 0. 0/0 has no
  // numeric value and must hold the action back just as 0 does.
  const SConditionCase cases[] = {{"0", 0}, {"0/0", 0}, {"0.5", 1}};
  for (SConditionCase const& row : cases)
  {
    mRuns = 0;
    auto trigger = Make(nullptr, false);
    trigger->SetCondition(Condition(row.mFormula));
    mMonitor.mCount = 1;
    mEvent.Notify();
    EXPECT_EQ(row.mRuns, mRuns) << row.mFormula;
    EXPECT_EQ(1, mMonitor.mCount) << row.mFormula << ": the bracket opened for the event is closed";
    // The trigger's own tally must agree with the monitor, also in the rows where the condition
    // stops the action.
    EXPECT_EQ(0, trigger->GetOpenBrackets()) << row.mFormula;
  }
}

TEST_F(TriggerTest, AsynchronousRunsAtOnceWithoutInvokerAndAfterTheCallWithOne)
{
  auto direct = Make(nullptr, true);
  mEvent.Notify();
  EXPECT_EQ(1, mRuns);
  // Both triggers would listen to mEvent. Were this one kept, the next Notify would run it at once
  // and mRuns would be 2 before the queue is emptied.
  direct.reset();

  auto posted = Make(&mInvoker, true);
  mMonitor.mCount = 1;
  mEvent.Notify();
  EXPECT_EQ(1, mRuns) << "posted, not run inside the firing call";
  EXPECT_EQ(2, mMonitor.mCount) << "the gesture is held open across the hop";
  EXPECT_EQ(1, mInvoker.RunAll());
  EXPECT_EQ(2, mRuns);
  EXPECT_EQ(1, mMonitor.mCount);
}

TEST_F(TriggerTest, QueuedRunOfADeletedTriggerDoesNothing)
{
  auto trigger = Make(&mInvoker, true);
  mEvent.Notify();
  // The queued entry outlives the trigger. RunAll still counts it as 1, but it has to notice that
  // its trigger is gone.
  trigger.reset();
  EXPECT_EQ(1, mInvoker.RunAll());
  EXPECT_EQ(0, mRuns);
}

TEST_F(TriggerTest, QueuedRunThatFindsTheTriggerPausedClosesItsBracket)
{
  auto trigger = Make(&mInvoker, true);
  mMonitor.mCount = 1;
  mEvent.Notify();
  // The pause comes after the run was posted. The queued call then closes the bracket, taking the
  // count from 2 back to 1, and leaves the run pending instead of losing it.
  trigger->Pause(true);
  mInvoker.RunAll();
  EXPECT_EQ(0, mRuns);
  EXPECT_EQ(1, mMonitor.mCount);
  EXPECT_TRUE(trigger->IsPending());
}

TEST_F(ActionModelTest, EventIdsBuildOneTriggerEach)
{
  // event_ids takes a list separated by semicolons and wins over event_id: 'ignored' names nothing
  // in the model, yet no error is logged. One change of each of a, b and d gives 3 runs.
  ASSERT_TRUE(mBuild.Load("<MODEL><PARAM id='c' max='100'/><PARAM id='a' max='9'/><PARAM id='b' max='9'/><PARAM id='d' max='9'/>"
                          "<ACTION type='Count' id='inc' param_id='c'/>"
                          "<ACTION_TRIGGER action_id='inc' event_ids='a.value_changed;b.value_changed;d.value_changed'"
                          " event_id='ignored'/></MODEL>"));
  for (char const* id : {"a", "b", "d"})
    mBuild.Find<ICaptureParam>(id)->SetValue(1.0);
  EXPECT_EQ(3.0, Value("c"));
  EXPECT_TRUE(mBuild.mLog.Errors().empty());
}

TEST_F(ActionModelTest, TimerFiresEveryPeriod)
{
  ASSERT_TRUE(mBuild.Load("<MODEL><TIMER id='t' refresh_time_ms='100'/><TIMER id='z'/>"
                          "<PARAM id='c' max='1000'/><ACTION type='Count' id='inc' param_id='c'/>"
                          "<ACTION_TRIGGER action_id='inc' event_id='t.elapsed'/></MODEL>"));
  ASSERT_EQ(2, mBuild.mTimers.GetTimersCount());
  EXPECT_EQ(100.0, Value("t.refresh_time_ms"));
  EXPECT_EQ(0.0, Value("z.refresh_time_ms")) << "registered with period 0";
  // Time is moved by hand, so nothing waits: 1000 ms at a period of 100 ms is 10 ticks, each
  // adding 1 to c.
  mBuild.mTimers.Advance(1000);
  EXPECT_EQ(10.0, Value("c"));
}

TEST_F(ActionModelTest, TimerFixtureCountsTenTicksInASecond)
{
  std::string const path = Testing::ModelFixture("timer.model.xml");
  if (path.empty())
    GTEST_SKIP() << "CORVEL_TEST_DATA is not set";
  ASSERT_TRUE(mBuild.mFactory->ParseModelFile(path.c_str(), true));
  mBuild.mTimers.Advance(1000);
  EXPECT_EQ(10.0, Value("c"));
}

TEST_F(ActionModelTest, DisabledTimerPublishesItsEventAndFiresOnceEnabled)
{
  // The trigger has to find t.elapsed while the timer is still disabled, or the load would fail.
  ASSERT_TRUE(mBuild.Load("<MODEL><TIMER id='t' refresh_time_ms='100' enabled='false'/>"
                          "<PARAM id='c' max='1000'/><ACTION type='Count' id='inc' param_id='c'/>"
                          "<ACTION_TRIGGER action_id='inc' event_id='t.elapsed'/></MODEL>"));
  mBuild.mTimers.Advance(500);
  EXPECT_EQ(0.0, Value("c"));
  mBuild.Find<ICaptureParam>("t.enabled")->SetValue(1.0);
  mBuild.mTimers.Advance(500);
  // Only the 500 ms after enabling count, 500 / 100 = 5; the 500 ms spent disabled are not made up
  // for.
  EXPECT_EQ(5.0, Value("c"));
}

TEST(FunctionsOperationTest, DivisionOverNoneAndOverConstants)
{
  Math::TFunctionsOperation<&Math::FunctionsLibrary::Division> none;
  EXPECT_EQ(0.0, none.Evaluate(1.0));
  Math::TFunctionsOperation<&Math::FunctionsLibrary::Division> some(3);
  Math::CConstantFunction eight(8.0), two(2.0), otherTwo(2.0);
  some.SetFunction(0, &eight);
  some.SetFunction(1, &two);
  some.SetFunction(2, &otherTwo);
  // Division runs from left to right: (8 / 2) / 2 = 2, where grouping from the right would give 8
  // / (2 / 2) = 8.
  EXPECT_EQ(2.0, some.Evaluate(0.0));
}

// The open service of the tests: records what it was asked to open.
std::vector<std::string> gOpened;
// A plain function can carry no state of its own, hence the global list. Returning true reports
// the open as successful.
bool RecordOpen(char const* target)
{
  gOpened.push_back(target);
  return true;
}

class OpenUrlTest : public ::testing::Test
{
protected:
  OpenUrlTest()
  {
    gOpened.clear();
    // The setting is shared by all commands and outlives the fixture, so the previous function is
    // kept for the destructor to put back.
    mPrevious = COpenUrlFunctionWrapperCommand::SetOpenFunction(&RecordOpen);
    // mkdtemp writes the final name into its argument, so this must be a writable array and not a
    // string literal.
    char folder[] = "/tmp/open_url_XXXXXX";
    mFolder = ::mkdtemp(folder);
  }
  // The files go first, since rmdir removes only an empty folder.
  ~OpenUrlTest() override
  {
    COpenUrlFunctionWrapperCommand::SetOpenFunction(mPrevious);
    for (auto const& file : mFiles)
      ::unlink(file.c_str());
    ::rmdir(mFolder.c_str());
  }
  // The mode is set after creation so that it is exact, whatever the umask took away. The path is
  // remembered for the destructor to delete.
  std::string File(char const* name, mode_t mode)
  {
    std::string const path = mFolder + "/" + name;
    std::FILE* const file = std::fopen(path.c_str(), "w");
    std::fputs("x", file);
    std::fclose(file);
    ::chmod(path.c_str(), mode);
    mFiles.push_back(path);
    return path;
  }

  COpenUrlFunctionWrapperCommand::OpenFunction mPrevious;
  std::string mFolder;
  std::vector<std::string> mFiles;
};

struct SOpenCase
{
  std::string mTarget;
  bool mOpened;
};

TEST_F(OpenUrlTest, OnlyWebAndMailUrlsAndPlainFilesAndFoldersAreOpened)
{
  const SOpenCase cases[] = {
      {"https://quorvane.example/help", true},
      {"HTTP://quorvane.example", true},
      {"mailto:support@quorvane.example", true},
      {File("manual.pdf", 0644), true},
      {mFolder, true},
      {File("tool.sh", 0755), false},
      {File("launcher.desktop", 0644), false},
      {"file:///bin/sh", false},
      {"javascript:alert(1)", false},
      {"/bin/sh", false},
      {"/etc/passwd", false},  // outside the skin's folders
      {mFolder + "/missing.pdf", false},
      {"", false},
      {"https://", false},
  };
  for (SOpenCase const& row : cases)
  {
    gOpened.clear();
    // Declared before the command that connects to it, so it is destroyed after it.
    CConstCaptureString text(row.mTarget.c_str());
    COpenUrlFunctionWrapperCommand command;
    command.SetSkinFolders({mFolder});
    command.Connect(&text);
    command.Execute();
    EXPECT_EQ(Texts{}, gOpened) << row.mTarget << ": only the user's input opens";
    // The scope stands for one click and lasts to the end of the row. The first Execute uses the
    // click up, so the second opens nothing and the list holds one entry at most.
    System::CUserGestureScope click;
    command.Execute();
    command.Execute();
    EXPECT_EQ(row.mOpened ? Texts{row.mTarget} : Texts{}, gOpened) << row.mTarget << ": once a click";
  }
}

TEST_F(OpenUrlTest, OpenUrlActionOpensTheStringItIsGivenOrALiteral)
{
  CModelBuild build;
  // A bare arg_url is the id of a string object; single quotes inside the attribute make it a
  // literal.
  ASSERT_TRUE(build.Load("<MODEL><STRING id='u' default='https://quorvane.example'/>"
                         "<FUNCTION_INVOKE_ACTION id='open' function='OpenUrl' arg_url='u'/>"
                         "<FUNCTION_INVOKE_ACTION id='bad' function='OpenUrl' arg_url=\"'/bin/sh'\"/></MODEL>"));
  for (char const* id : {"open", "bad"})
  {
    // Each action gets its own click, so 'bad' is refused because of its target and not because
    // 'open' already used the click.
    System::CUserGestureScope click;
    build.Find<IConstAction>(id)->Execute();
  }
  EXPECT_EQ((Texts{"https://quorvane.example"}), gOpened);
}

} // namespace
} // namespace ActionElementsTestUnit
} // namespace AppEngine
} // namespace Corvel
