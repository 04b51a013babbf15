/*
 * Registers objects with a skin model by name and checks which further names, such as "p.max",
 * appear beside them, which events fire, how values are saved and restored, and what is destroyed
 * at the end. A test adds objects, looks the results up by name through the fixture's helpers, and
 * counts events with small listeners. The last argument of the Add calls settles ownership: with 1
 * the model deletes the object, with 0 the test keeps it, and a stack object must leave the model
 * before it dies. Stub engines, timers, proxies and links record the calls the model makes on
 * them.
 */
#include "Corvel/AppEngine/CSkinModel.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/RegistryTestSupport.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/ModelState/CModelState.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel::Objects;
using Testing::CCountedParam;
using Testing::CCounter;

// A read-only parameter over a parameter object of its own.
class CConstParam : public CCaptureParam
{
};

class CSkinModelTest : public ::testing::Test
{
protected:
  // The model reports into mLog, so refused registrations can be checked by their exact message
  // text.
  CSkinModelTest() : mModel(nullptr, nullptr, &mLog) {}

  // Null has two meanings here: the name is not registered, or the object behind it does not offer
  // interface T. Tests for read-only names rely on the second meaning and use Has or a const
  // lookup to rule out the first.
  template <class T>
  T* Find(char const* name)
  {
    Runtime::IDynamicObject* const object = mModel.GetObjects().FindObject(name);
    return object != nullptr ? QueryInterface<T>(*object) : nullptr;
  }
  bool Has(char const* name) { return mModel.GetObjects().FindObject(name) != nullptr; }

  // Declared before mModel because members are destroyed in reverse order: the log has to outlive
  // the model that holds its address.
  CoreUtilities::CMemMessageLog mLog;
  CSkinModel mModel;
};

TEST_F(CSkinModelTest, FallbackObjects)
{
  // A model with nothing registered still returns references to placeholder objects, so callers
  // need no null check. The placeholder parameter has minimum and maximum both 0.0, which leaves
  // 0.0 as its value.
  ICaptureParam& param = mModel.GetNotFoundParam();
  EXPECT_STREQ("?", param.GetInfo().GetName());
  EXPECT_STREQ("Parameter not found", param.GetInfo().GetComment());
  EXPECT_STREQ("?", param.GetInfo().GetUnit());
  EXPECT_EQ(0.0, param.GetInfo().GetMin());
  EXPECT_EQ(0.0, param.GetInfo().GetMax());
  EXPECT_EQ(0.0, param.GetValue());
  EXPECT_STREQ("Curve not found", mModel.GetNotFoundCurve().GetInfo().GetComment());
  EXPECT_STREQ("Surface not found", mModel.GetNotFoundSurface().GetInfo().GetComment());
  EXPECT_STREQ("?", mModel.GetNotFoundString().GetValue());
  EXPECT_STREQ("Action not found", mModel.GetNotFoundAction().GetInfo().GetComment());
  EXPECT_STREQ("", mModel.GetName());
}

TEST_F(CSkinModelTest, EnableFiresOnChangesAndLoadStateTogglesAnEnabledModel)
{
  CCounter changes;
  mModel.GetEnableChangedEvent().AddListener(&changes);
  EXPECT_FALSE(mModel.IsEnabled());
  CModelState state;
  mModel.LoadState(state, true);
  EXPECT_EQ(0, changes.mCount) << "a disabled model loads without toggling";
  mModel.Enable(true);
  mModel.Enable(true);
  EXPECT_EQ(1, changes.mCount);
  // Loading into an enabled model switches it off and on again, which adds two events to the one
  // from the first Enable: 1 + 2 = 3. The repeated Enable(true) above added none because nothing
  // changed.
  mModel.LoadState(state, true);
  EXPECT_EQ(3, changes.mCount);
  EXPECT_TRUE(mModel.IsEnabled());
  // The counter is a local and dies before the fixture's model, so it is detached while both still
  // exist.
  mModel.GetEnableChangedEvent().RemoveAllListenersOf(&changes);
}

TEST_F(CSkinModelTest, DuplicateIsRefusedAndStillDestroyed)
{
  int destroyed = 0;
  EXPECT_TRUE(mModel.AddParam("p", new CCountedParam(&destroyed), nullptr, 1));
  // A refused object is still taken over when the ownership argument is 1. The caller must not
  // delete it after a false result, or it would be destroyed twice.
  EXPECT_FALSE(mModel.AddParam("p", new CCountedParam(&destroyed), nullptr, 1));
  EXPECT_EQ(std::vector<std::string>{"'p' : this object identifier already exists, use another identifier."},
            Testing::Texts(mLog));
  // The refused object is not destroyed on the spot; it waits for Clear, together with the
  // accepted one, which brings the count to 2.
  EXPECT_EQ(0, destroyed);
  mModel.Clear();
  EXPECT_EQ(2, destroyed);
  EXPECT_FALSE(Has("p"));
}

TEST_F(CSkinModelTest, ParameterComesWithItsDerivedNames)
{
  CCaptureParam* const p = new CCaptureParam();
  p->GetParamInfo().SetName("Gain");
  p->GetParamInfo().SetMax(10.0);
  ASSERT_TRUE(mModel.AddParam("p", p, nullptr, 1));
  for (char const* name : {"p", "p.info", "p.default", "p.min", "p.max", "p.unit", "p.name", "p.capturing",
                           "p.value_changed", "p.min.value_changed", "p.capturing.value_changed"})
    EXPECT_TRUE(Has(name)) << name;
  // Compares addresses: the lookup returns the registered object itself and not a wrapper around
  // it.
  EXPECT_EQ(p, Find<ICaptureParam>("p"));
  EXPECT_NE(nullptr, Find<IConstParamInfo>("p.info"));
  EXPECT_NE(nullptr, Find<Core::IEventProvider>("p.value_changed"));

  // Writable info: the sub-objects write into it and all follow its change event.
  ICaptureParam* const max = Find<ICaptureParam>("p.max");
  ASSERT_NE(nullptr, max);
  // The sub-object builds its own name from the parameter's name, so "Gain" becomes "Gain Max".
  EXPECT_STREQ("Gain Max", max->GetInfo().GetName());
  // Listeners are registered by address. Holding each counter through a pointer keeps that address
  // fixed when the vector grows and moves its elements.
  std::vector<std::unique_ptr<CCounter>> counters;
  for (char const* name : {"p.max", "p.min", "p.default", "p.unit", "p.name"})
  {
    counters.emplace_back(new CCounter());
    QueryInterface<Core::IValueChangedEventProvider>(*mModel.GetObjects().FindObject(name))
        ->GetValueChangedEvent()
        .AddListener(counters.back().get());
  }
  // Writing to "p.max" changes the maximum in the info of p. All five sub-objects listen to that
  // one info, so even "p.min" and "p.unit", whose own values stay the same, report one change.
  max->SetValue(20.0);
  EXPECT_EQ(20.0, p->GetInfo().GetMax());
  for (auto const& counter : counters)
    EXPECT_EQ(1, counter->mCount);
  max->SetValue(20.0);
  for (auto const& counter : counters)
    EXPECT_EQ(1, counter->mCount) << "the info fires only on a change";
  Find<ICaptureString>("p.name")->SetValue("Level");
  EXPECT_STREQ("Level", p->GetInfo().GetName());

  // Capturing follows the edit gesture.
  IConstCaptureParam* const capturing = Find<IConstCaptureParam>("p.capturing");
  CCounter capturingChanges;
  capturing->GetValueChangedEvent().AddListener(&capturingChanges);
  // Begin turns the value to 1.0 and end turns it back to 0.0, one event for each step, hence the
  // count of 2.
  p->BeginCapture();
  EXPECT_EQ(1.0, capturing->GetValue());
  p->EndCapture();
  EXPECT_EQ(0.0, capturing->GetValue());
  EXPECT_EQ(2, capturingChanges.mCount);
  EXPECT_EQ(nullptr, Find<ICaptureParam>("p.capturing")) << "read-only";
}

TEST_F(CSkinModelTest, ReadOnlyInfoGivesPinnedRanges)
{
  CConstParam* const p = new CConstParam();
  p->GetParamInfo().SetMax(10.0);
  // Registration through the const variant yields sub-objects that can be read but not written,
  // unlike the ones AddParam creates from a writable info.
  ASSERT_TRUE(mModel.AddConstParam("p", p, nullptr, 1));
  IConstCaptureParam* const min = Find<IConstCaptureParam>("p.min");
  IConstCaptureParam* const max = Find<IConstCaptureParam>("p.max");
  ASSERT_NE(nullptr, min);
  ASSERT_NE(nullptr, max);
  EXPECT_EQ(nullptr, Find<ICaptureParam>("p.min"));
  EXPECT_EQ(0.0, min->GetValue());
  EXPECT_EQ(0.0, min->GetInfo().GetMin());
  EXPECT_EQ(0.0, min->GetInfo().GetMax());
  EXPECT_EQ(10.0, max->GetValue());
  // The range of a read-only sub-object shrinks to its single value: "p.max" reads 10.0 and
  // reports the range 10.0 to 10.0, "p.min" reads 0.0 within 0.0 to 0.0.
  EXPECT_EQ(10.0, max->GetInfo().GetMin());
  EXPECT_EQ(10.0, max->GetInfo().GetMax());
  // CConstParam derives from a writable parameter class, yet a lookup by name must not give out
  // the writable interface.
  EXPECT_EQ(nullptr, Find<ICaptureParam>("p"));
}

TEST_F(CSkinModelTest, StringLength)
{
  CCaptureString* const title = new CCaptureString();
  title->SetValue("abc");
  ASSERT_TRUE(mModel.AddString("title", title, nullptr, 1));
  IConstCaptureParam* const length = Find<IConstCaptureParam>("title.length");
  ASSERT_NE(nullptr, length);
  EXPECT_EQ(3.0, length->GetValue());
  CCounter changes;
  length->GetValueChangedEvent().AddListener(&changes);
  // The length follows the text through an event: "abc" counts 3.0, and emptying the text brings
  // it to 0.0 with one notification.
  title->SetValue("");
  EXPECT_EQ(0.0, length->GetValue());
  EXPECT_EQ(1, changes.mCount);
  EXPECT_TRUE(Has("title.capturing"));
  EXPECT_TRUE(Has("title.value_changed"));
}

// A filter of exact names (no prefixes recorded).
class CExactNames : public ISkinModelExposure
{
public:
  CExactNames(std::initializer_list<char const*> names) : mNames(names.begin(), names.end()) {}
  void AddName(char const* name) override { mNames.push_back(name); }
  bool HasName(char const* name) const override
  {
    // Compares whole names, so listing "p" admits "p" but not "p.min".
    return std::find(mNames.begin(), mNames.end(), std::string(name)) != mNames.end();
  }
  void CopyNamesTo(ISkinModelExposure&, char const*, char const*) const override {}

private:
  std::vector<std::string> mNames;
};

TEST_F(CSkinModelTest, FilterDecidesEachNameOnItsOwn)
{
  // Lists a base without its derived names, a derived name without its base, and a chain of three
  // names that leaves out its sibling "s.capturing".
  CExactNames filter{"p", "q.info", "s", "s.length", "s.length.value_changed"};
  EXPECT_TRUE(mModel.AddParam("p", new CCaptureParam(), &filter, 1));
  EXPECT_TRUE(Has("p"));
  EXPECT_FALSE(Has("p.min"));
  EXPECT_FALSE(Has("p.value_changed"));

  // Succeeds although "q" itself is filtered out. A name held back by the filter is not an error,
  // so the result alone does not tell whether the name can be found.
  EXPECT_TRUE(mModel.AddParam("q", new CCaptureParam(), &filter, 1));
  EXPECT_FALSE(Has("q"));
  EXPECT_TRUE(Has("q.info")) << "the informational name stands without its base";

  EXPECT_TRUE(mModel.AddString("s", new CCaptureString(), &filter, 1));
  EXPECT_TRUE(Has("s.length"));
  EXPECT_TRUE(Has("s.length.value_changed"));
  EXPECT_FALSE(Has("s.capturing"));
  // The filter is a local, so the model is emptied while it still exists.
  mModel.Clear();
}

TEST_F(CSkinModelTest, DerivedNameCollisionFailsOnlyThatSubObject)
{
  CCaptureParam other;
  // Takes the name "p.min" with a lent object, so the sub-object that "p" creates later finds its
  // name occupied.
  ASSERT_TRUE(mModel.AddParam("p.min", &other, nullptr, 0));
  mLog.Clear();
  // False here means that some part failed, not that nothing was registered: the object that came
  // first keeps "p.min", while "p.max" is available as usual.
  EXPECT_FALSE(mModel.AddParam("p", new CCaptureParam(), nullptr, 1));
  EXPECT_EQ(std::vector<std::string>{"'p.min' : this object identifier already exists, use another identifier."},
            Testing::Texts(mLog));
  EXPECT_EQ(&other, Find<ICaptureParam>("p.min"));
  EXPECT_TRUE(Has("p.max"));
  // The model still refers to the stack object registered above, which dies before the fixture's
  // model does.
  mModel.Clear();
}

// RemoveObject takes the derived names with it: nothing is left that points into the removed object, so
// the caller may delete it before the model is cleared.
TEST_F(CSkinModelTest, RemoveObjectTakesItsDerivedNames)
{
  CCaptureParam* const p = new CCaptureParam();
  CCaptureString* const s = new CCaptureString();
  // Lent with 0, so the test may delete both objects itself further down.
  ASSERT_TRUE(mModel.AddParam("p", p, nullptr, 0));
  ASSERT_TRUE(mModel.AddString("s", s, nullptr, 0));
  CCounter listener;
  // Puts a listener on a name two levels below "p", so removal has to cope with an event that is
  // still being listened to.
  Find<Core::IEventProvider>("p.min.value_changed")->AddListener(&listener);
  ASSERT_TRUE(mModel.AddPersistentObject("p", nullptr, true));
  // p and s are lent and do not count here. What the model owns at this point are the helpers it
  // created for the derived names.
  int const ownedBefore = mModel.GetOwnedObjectsCount();

  mModel.RemoveObject("p");
  mModel.RemoveObject("s");
  for (char const* name : {"p", "p.info", "p.min", "p.min.value_changed", "p.capturing", "p.value_changed", "s",
                           "s.length", "s.value_changed"})
    EXPECT_FALSE(Has(name)) << name;
  // Removing an object also ends its registration as persistent; otherwise saving the state would
  // reach for an object that is gone.
  EXPECT_EQ(nullptr, mModel.GetPersistentObjects().FindObject("p"));
  EXPECT_LT(mModel.GetOwnedObjectsCount(), ownedBefore) << "the derived helpers were destroyed";

  // Deleting before Clear is the actual trial: a helper left in the model would now point to freed
  // memory.
  delete p;
  delete s;
  mModel.Clear();
}

// Owned objects are destroyed after what derives from them; a listener on a derived name survives.
TEST_F(CSkinModelTest, RegisterClearAndRefillManyObjects)
{
  // One listener serves 600 events a round: 200 indexes with three derived names each.
  CCounter listener;
  // The second round uses the same names again, so its registrations succeed only if Clear
  // released every one of them.
  for (int round = 0; round < 2; ++round)
  {
    for (int i = 0; i < 200; ++i)
    {
      std::string const n = std::to_string(i);
      CCaptureParam* const p = new CCaptureParam();
      ASSERT_TRUE(mModel.AddParam(("p" + n).c_str(), p, nullptr, 1));
      ASSERT_TRUE(mModel.AddConstParam(("c" + n).c_str(), new CConstParam(), nullptr, 1));
      ASSERT_TRUE(mModel.AddString(("s" + n).c_str(), new CCaptureString(), nullptr, 1));
      CAction* const action = new CAction();
      ASSERT_TRUE(mModel.AddAction(("a" + n).c_str(), action, nullptr, 1));
      Find<Core::IEventProvider>(("p" + n + ".max.value_changed").c_str())->AddListener(&listener);
      Find<Core::IEventProvider>(("s" + n + ".capturing.value_changed").c_str())->AddListener(&listener);
      Find<Core::IEventProvider>(("a" + n + ".running.value_changed").c_str())->AddListener(&listener);
      // Every third parameter becomes persistent. Of those, the even indexes (0, 6, 12 and so on)
      // are marked and the odd ones (3, 9 and so on) are not, so Clear meets both kinds mixed with
      // plain objects.
      if (i % 3 == 0)
        mModel.AddPersistentObject(("p" + n).c_str(), nullptr, i % 2 == 0);
    }
    mModel.Enable(true);
    // Of all the events the listener is attached to, this write may reach it through
    // "p1.max.value_changed" alone, hence exactly one call.
    Find<ICaptureParam>("p1.max")->SetValue(5.0);
    EXPECT_EQ(1, listener.mCount);
    // Set back so that the next round can expect 1 again.
    listener.mCount = 0;
    mModel.Clear();
    EXPECT_EQ(0, mModel.GetOwnedObjectsCount());
    EXPECT_FALSE(Has("p1"));
  }
}

TEST_F(CSkinModelTest, PersistentObjectsReportChanges)
{
  CCaptureParam* const p = new CCaptureParam();
  p->GetParamInfo().SetMax(1.0);
  CCaptureParam* const q = new CCaptureParam();
  q->GetParamInfo().SetMax(1.0);
  mModel.AddParam("p", p, nullptr, 1);
  mModel.AddParam("q", q, nullptr, 1);
  // The last argument marks the object. A change of a marked object fires both the state event and
  // the marked state event, a change of an unmarked one just the state event.
  EXPECT_TRUE(mModel.AddPersistentObject("p", nullptr, true));
  EXPECT_FALSE(mModel.AddPersistentObject("p", nullptr, true));
  EXPECT_TRUE(mModel.AddPersistentObject("q", nullptr, false));
  // A name has to be registered before it can be made persistent.
  EXPECT_FALSE(mModel.AddPersistentObject("missing", nullptr, false));
  CCounter state;
  CCounter marked;
  mModel.GetStateChangedEvent().AddListener(&state);
  mModel.GetMarkedStateChangedEvent().AddListener(&marked);
  p->SetValue(0.5);
  q->SetValue(0.5);
  // p and q each report one change, which makes 2; only p is marked, which leaves 1 for the other
  // counter.
  EXPECT_EQ(2, state.mCount);
  EXPECT_EQ(1, marked.mCount) << "the second listener was not added twice";
  EXPECT_TRUE(mModel.ExposeObject("p", nullptr));
  // Exposing the same name again succeeds, unlike adding a persistent object twice.
  EXPECT_TRUE(mModel.ExposeObject("p", nullptr));
  EXPECT_FALSE(mModel.ExposeObject("missing", nullptr));

  mModel.RemoveObject("q");
  p->SetValue(0.25);
  EXPECT_EQ(3, state.mCount);
  // Takes the model's listeners off the persistent objects but does not destroy p, which can still
  // be written to afterwards.
  mModel.ReleaseObjects();
  p->SetValue(0.75);
  EXPECT_EQ(3, state.mCount) << "released: no more listeners";
}

TEST_F(CSkinModelTest, StateRoundTripAndDamagedStateKeepsValues)
{
  CCaptureParam* const p = new CCaptureParam();
  p->GetParamInfo().SetMax(1.0);
  // Set after the maximum, so that 0.7 lies within the range.
  p->SetValue(0.7);
  mModel.AddParam("p", p, nullptr, 1);
  mModel.AddPersistentObject("p", nullptr, false);

  Serialization::CXmlDataObject document("Model");
  ASSERT_TRUE(mModel.Serialize(document));
  // Moves the value away from the saved 0.7, so that the load has something to restore.
  p->SetValue(0.1);
  EXPECT_TRUE(mModel.DeSerialize(document));
  EXPECT_EQ(0.7, p->GetValue());

  // A "state" item that cannot be read is refused with an error; the values stay.
  Serialization::CXmlDataObject damaged("Model");
  char const text[] = "<Model><state version=\"4\"/></Model>";
  // The length leaves out the terminating null character of the array.
  ASSERT_TRUE(damaged.Parse(text, sizeof(text) - 1));
  EXPECT_FALSE(mModel.DeSerialize(damaged));
  EXPECT_EQ(0.7, p->GetValue());
  EXPECT_FALSE(Testing::Texts(mLog).empty());

  // An incremental stream without it leaves every value.
  Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  mModel.DeSerialize(incremental);
  EXPECT_EQ(0.7, p->GetValue());

  // No "state" item at all applies an empty state.
  Serialization::CXmlDataObject empty("Model");
  // Returns false like the damaged document but acts differently: with no item to read, p falls
  // from 0.7 to 0.0, whereas an unreadable item left it untouched.
  EXPECT_FALSE(mModel.DeSerialize(empty));
  EXPECT_EQ(0.0, p->GetValue());
}

TEST_F(CSkinModelTest, ModelStateLookupsFindTheRegisteredKinds)
{
  CAction* const action = new CAction();
  ASSERT_TRUE(mModel.AddAction("a", action, nullptr, 1));
  ASSERT_TRUE(mModel.AddParam("p", new CCaptureParam(), nullptr, 1));
  EXPECT_TRUE(Has("a.running"));
  EXPECT_TRUE(Has("a.name"));
  EXPECT_EQ(action, FindModelObject<IConstAction>(mModel.GetObjects(), "a", true));
  EXPECT_NE(nullptr, FindModelObject<ICaptureParam>(mModel.GetObjects(), "p", true));
  // A wrong kind and a missing name both give null; the log tells them apart, with one message for
  // each. The two successful lookups add none.
  EXPECT_EQ(nullptr, FindModelObject<IConstAction>(mModel.GetObjects(), "p", true));
  EXPECT_EQ(nullptr, FindModelObject<IConstAction>(mModel.GetObjects(), "b", true));
  EXPECT_EQ((std::vector<std::string>{"p: Unknown action identifier (wrong object type).",
                                      "b: Unknown identifier (object does not exist)."}),
            Testing::Texts(mLog));
}

class CScriptEngine : public IAppScriptEngine
{
public:
  // The counter lives outside the engine, so it can be read whatever has become of the engine.
  explicit CScriptEngine(int* disconnects) : mDisconnects(disconnects) {}
  void Disconnect() override { ++*mDisconnects; }
  bool LoadScriptFile(char const*, Core::IMessageLog*) override { return false; }
  bool LoadScriptCode(char const*, char const*, Core::IMessageLog*) override { return false; }
  bool EnableExtension(char const*) override { return false; }
  Core::ICommand* CreateCommand(char const*, char const*, char const*, int) override { return nullptr; }
  bool CompileScripts(Core::IMessageLog*) override { return true; }
  bool DeclareObjects(IConstSkinDynamicObjectsDictionary const&) override { return true; }
  bool RegisterObjects(IConstSkinDynamicObjectsDictionary const&) override { return true; }

private:
  int* mDisconnects;
};

// Counts the engines it makes. They all share its disconnect counter, so the factory must outlive
// each of them.
class CScriptEngineFactory : public IAppScriptEngineFactory
{
public:
  IAppScriptEngine* Create() override
  {
    ++mCreated;
    return new CScriptEngine(&mDisconnects);
  }
  int mCreated = 0;
  int mDisconnects = 0;
};

TEST_F(CSkinModelTest, ScriptEngineIsCreatedOnDemandAndRenewedAfterClear)
{
  EXPECT_EQ(nullptr, mModel.GetScriptEngine());
  CScriptEngineFactory factory;
  mModel.SetScriptEngineFactory(&factory);
  // Peeking reports what exists and creates nothing; the Get call below creates the engine, and
  // later calls return the same one.
  EXPECT_EQ(nullptr, mModel.PeekScriptEngine());
  IAppScriptEngine* const engine = mModel.GetScriptEngine();
  EXPECT_NE(nullptr, engine);
  EXPECT_EQ(engine, mModel.GetScriptEngine());
  mModel.SetName("skin");
  // Disconnects and drops the engine but keeps the name and the factory, so the next request
  // builds a second engine.
  mModel.Clear();
  EXPECT_EQ(1, factory.mDisconnects);
  EXPECT_STREQ("skin", mModel.GetName());
  EXPECT_NE(nullptr, mModel.GetScriptEngine());
  EXPECT_EQ(2, factory.mCreated);
  // Lets go of the second engine while the local factory, whose counter it points to, still
  // exists.
  mModel.Clear();
}

// A timer source that stays silent: it keeps no command and fires none, so a proxy is updated only
// by a direct call.
class CTimers : public System::ITimerProvider
{
public:
  void RegisterTimer(int, Core::ICommand*) override {}
  // With destroy set, the command passes to the provider, which has to delete it.
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    if (destroy)
      delete command;
  }
};

TEST_F(CSkinModelTest, TimerProxiesAreRefreshedOnEnableAndDrivenTogether)
{
  CTimers timers;
  CCaptureParam source;
  source.GetParamInfo().SetMax(1.0);
  CCaptureParamTimerProxy* const proxy = new CCaptureParamTimerProxy(&source, &timers);
  ASSERT_TRUE(mModel.AddParamTimerProxy("t", proxy, nullptr, 1));
  EXPECT_NE(nullptr, Find<Core::IRefreshTime>("t"));
  EXPECT_NE(nullptr, Find<ICaptureParam>("t"));
  EXPECT_TRUE(Has("t.max"));
  // The proxy works on a copy, so it does not see this value until something refreshes it. With
  // silent timers, that can only be Enable.
  source.SetValue(0.5);
  mModel.Enable(true);
  EXPECT_EQ(0.5, proxy->GetValue()) << "enabling refreshes the proxies";
  mModel.SetProxiesRunning(false);
  source.SetValue(0.75);
  // A direct update is ignored as well while the proxies are stopped, so the copy stays at 0.5
  // although the source has moved to 0.75.
  proxy->UpdateValue();
  EXPECT_EQ(0.5, proxy->GetValue()) << "a stopped proxy keeps its copy";
  mModel.SetProxiesRunning(true);
  // Destroys the owned proxy before the local source and timers it points to.
  mModel.Clear();
}

// Counts update calls and then does the normal update, so the proxy behaves as usual.
class CCountingProxy : public CCaptureParamTimerProxy
{
public:
  using CCaptureParamTimerProxy::CCaptureParamTimerProxy;
  void UpdateValue() override
  {
    ++mUpdates;
    CCaptureParamTimerProxy::UpdateValue();
  }
  int mUpdates = 0;
};

class CCountingWrapper : public CCaptureParamAnimation
{
public:
  CCountingWrapper() : CCaptureParamAnimation(nullptr, nullptr) {}
  void Disconnect() override
  {
    ++mDisconnects;
    CCaptureParamAnimation::Disconnect();
  }
  int mDisconnects = 0;
};

// A lent object removed from the model is no longer refreshed or disconnected by it: its owner may have
// deleted it by then.
TEST_F(CSkinModelTest, RemovedLentProxiesAndWrappersAreLeftAlone)
{
  CTimers timers;
  CCaptureParam source;
  CCountingProxy proxy(&source, &timers);
  CCountingWrapper wrapper;
  ASSERT_TRUE(mModel.AddParamTimerProxy("t", &proxy, nullptr, 0));
  ASSERT_TRUE(mModel.AddParamWrapper("w", &wrapper, nullptr, 0));
  mModel.RemoveObject("t");
  mModel.RemoveObject("w");
  // Enabling refreshes the proxies a model holds, and releasing lets go of its objects; after the
  // removals neither call may reach these two.
  mModel.Enable(true);
  mModel.ReleaseObjects();
  EXPECT_EQ(0, proxy.mUpdates);
  EXPECT_EQ(0, wrapper.mDisconnects);
  mModel.Clear();
}

class CLink : public DataModel::IDisconnectAndPause
{
public:
  // Takes an outside counter because a destroyed link cannot be asked. A link on the stack needs
  // none and passes null.
  explicit CLink(int* destroyed = nullptr) : mDestroyed(destroyed) {}
  ~CLink() override
  {
    if (mDestroyed != nullptr)
      ++*mDestroyed;
  }
  void Pause(bool pause) override { mPaused = pause; }
  void Disconnect() override { mDisconnected = true; }
  bool mPaused = false;
  bool mDisconnected = false;
  int* mDestroyed;
};

TEST_F(CSkinModelTest, LinksArePausedWhileDisabledAndOwnedOnesDeleted)
{
  int destroyed = 0;
  CLink lent;
  CLink* const owned = new CLink(&destroyed);
  // The model is still disabled, so the link is paused as soon as it is added.
  mModel.AddLink(&lent, 0);
  mModel.AddLink(owned, 1);
  EXPECT_TRUE(lent.mPaused);
  mModel.Enable(true);
  EXPECT_FALSE(lent.mPaused);
  EXPECT_FALSE(owned->mPaused);
  // Disconnects the links and deletes the owned one. The lent link can still be read afterwards,
  // but owned must not be touched from here on.
  mModel.Clear();
  EXPECT_TRUE(lent.mDisconnected);
  EXPECT_EQ(1, destroyed);
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
