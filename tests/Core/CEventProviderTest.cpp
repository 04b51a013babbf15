/*
 * Registers listeners with an event provider, notifies them and compares the order of the calls
 * with an expected string. Each Listener appends its letter to a shared log and may then call back
 * into the provider, which is how the tests change the list or start another pass while one is
 * running. The remaining tests cover duplicate registrations, a disabled provider, and who deletes
 * a command.
 */
#include "Corvel/Core/CEventProvider.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"

namespace {

using Corvel::Core::CEventProvider;
using Corvel::Core::ICommand;
using Corvel::Core::TCommand;

// A named listener that writes its name into a shared log and then runs an optional action.
struct Listener
{
  // The command is built from this object's address, so a Listener has to stay where it was
  // constructed while it is registered.
  Listener(char name, std::string& log) : mName(name), mLog(log), mCommand(this, &Listener::OnEvent) {}
  void OnEvent()
  {
    // Logging before the action puts a listener's own letter ahead of the letters from a pass that
    // its action starts.
    mLog += mName;
    if (mAction)
      mAction();
  }
  ICommand* Command() { return &mCommand; }

  char mName;
  std::string& mLog;
  std::function<void()> mAction;
  TCommand<Listener> mCommand;
};

class CEventProviderTest : public ::testing::Test
{
protected:
  CEventProviderTest() : mA('A', mLog), mB('B', mLog), mC('C', mLog), mD('D', mLog) {}

  void AddABC()
  {
    mProvider.AddListener(mA.Command());
    mProvider.AddListener(mB.Command());
    mProvider.AddListener(mC.Command());
  }
  Listener& ByName(char name) { return name == 'A' ? mA : name == 'B' ? mB : name == 'C' ? mC : mD; }
  std::string Notified()
  {
    // Clearing first makes the result show one pass only.
    mLog.clear();
    mProvider.Notify();
    return mLog;
  }

  // Declared before the listeners, so the log outlives the references they hold to it.
  std::string mLog;
  CEventProvider mProvider;
  Listener mA, mB, mC, mD;
};

TEST_F(CEventProviderTest, NotifiesInOrderAdded)
{
  AddABC();
  EXPECT_EQ("ABC", Notified());
  EXPECT_EQ("ABC", Notified());
}

TEST_F(CEventProviderTest, NestedNotificationSkipsRunningListenerAndEndsOuterPass)
{
  struct Case
  {
    char renotifier;
    char const* expected;
  };
  // With B notifying again, the outer pass logs A and B, the nested pass logs A, skips the running
  // B and logs C, and the outer pass then ends without calling C again: "ABAC". Skipping the
  // running listener also stops its action from recursing without end.
  const Case cases[] = {
      {'A', "ABC"},
      {'B', "ABAC"},
      {'C', "ABCAB"},
  };
  for (Case const& c : cases)
  {
    CEventProvider provider;
    std::string log;
    Listener a('A', log), b('B', log), cl('C', log);
    provider.AddListener(a.Command());
    provider.AddListener(b.Command());
    provider.AddListener(cl.Command());
    Listener& renotifier = c.renotifier == 'A' ? a : c.renotifier == 'B' ? b : cl;
    renotifier.mAction = [&provider] { provider.Notify(); };
    provider.Notify();
    EXPECT_EQ(c.expected, log) << "listener " << c.renotifier << " notifies again";
  }
}

TEST_F(CEventProviderTest, ListenerRemovingEntriesDuringPass)
{
  struct Case
  {
    char const* name;
    char remover;
    char removed;
    char const* firstPass;
    char const* secondPass;
  };
  // The remover's action stays set, so in the second pass it may ask to remove an entry that is
  // already gone, which must change nothing. Removing the running entry or an earlier one must not
  // make the pass miss C.
  const Case cases[] = {
      {"B removes C", 'B', 'C', "AB", "AB"},
      {"B removes itself", 'B', 'B', "ABC", "AC"},
      {"B removes A", 'B', 'A', "ABC", "BC"},
      {"C removes itself", 'C', 'C', "ABC", "AB"},
      {"A removes B", 'A', 'B', "AC", "AC"},
  };
  for (Case const& c : cases)
  {
    CEventProvider provider;
    std::string log;
    Listener a('A', log), b('B', log), cl('C', log);
    Listener* all[] = {&a, &b, &cl};
    for (Listener* listener : all)
      provider.AddListener(listener->Command());
    // The letters index the array: 'C' - 'A' is 2, which selects cl.
    ICommand* removed = all[c.removed - 'A']->Command();
    // RemoveListener takes the pointer by reference and can set it to null, so the lambda must be
    // mutable to pass its captured copy.
    all[c.remover - 'A']->mAction = [&provider, removed]() mutable { provider.RemoveListener(removed, false); };
    provider.Notify();
    EXPECT_EQ(c.firstPass, log) << c.name;
    log.clear();
    provider.Notify();
    EXPECT_EQ(c.secondPass, log) << c.name;
  }
}

TEST_F(CEventProviderTest, NestedPassRemovingTheOuterCurrentEntry)
{
  AddABC();
  // B notifies again; inside that pass A removes B, the entry the outer pass is running.
  mB.mAction = [this] { mProvider.Notify(); };
  mA.mAction = [this] {
    // The log is "A" on the outer call, so nothing is removed then. On the nested call it is
    // "ABA", and B is removed while its own action is still running.
    if (mLog.size() > 1)
    {
      ICommand* b = mB.Command();
      mProvider.RemoveListener(b, false);
    }
  };
  EXPECT_EQ("ABAC", Notified());
  mA.mAction = nullptr;
  EXPECT_EQ("AC", Notified());
}

TEST_F(CEventProviderTest, ListenerAddedDuringPassRunsInThatPassUnlessAddedByLastEntry)
{
  AddABC();
  mA.mAction = [this] {
    mProvider.AddListener(mD.Command());
    mA.mAction = nullptr;
  };
  EXPECT_EQ("ABCD", Notified());

  // Here A is the only entry and so also the last one. D, added while A runs, has to wait for the
  // next pass, unlike above, where B and C were still to come.
  CEventProvider provider;
  std::string log;
  Listener a('A', log), d('D', log);
  provider.AddListener(a.Command());
  a.mAction = [&] {
    provider.AddListener(d.Command());
    a.mAction = nullptr;
  };
  provider.Notify();
  EXPECT_EQ("A", log);
  log.clear();
  provider.Notify();
  EXPECT_EQ("AD", log);
}

TEST_F(CEventProviderTest, SameListenerTwice)
{
  mProvider.AddListener(mA.Command());
  mProvider.AddListener(mA.Command());
  EXPECT_EQ("AA", Notified());

  ICommand* a = mA.Command();
  // One call takes away one registration of the two. Without destroy, the caller's pointer keeps
  // its value.
  mProvider.RemoveListener(a, false);
  EXPECT_EQ(mA.Command(), a);
  EXPECT_EQ("A", Notified());

  mProvider.AddListener(mA.Command());
  mProvider.AddListener(mB.Command());
  mProvider.RemoveAllListenersOf(mA.Command());
  EXPECT_EQ("B", Notified());
}

TEST_F(CEventProviderTest, DisabledProviderCountsAndForgetsNotifications)
{
  AddABC();
  mProvider.SetEnabled(false);
  EXPECT_EQ("", Notified());
  EXPECT_EQ("", Notified());
  EXPECT_EQ("", Notified());
  EXPECT_EQ(3, mProvider.GetPendingCount());

  mLog.clear();
  // Enabling resets the count of 3 to zero and does not replay the missed notifications.
  mProvider.SetEnabled(true);
  EXPECT_EQ("", mLog);
  EXPECT_EQ(0, mProvider.GetPendingCount());
  EXPECT_EQ("ABC", Notified());
}

// Counts destructions in an integer outside the object, so the count can be read after the object
// is deleted.
struct CountedCommand : ICommand
{
  explicit CountedCommand(int& destroyed) : mDestroyed(destroyed) {}
  ~CountedCommand() override { ++mDestroyed; }
  void Execute() override {}
  int& mDestroyed;
};

TEST_F(CEventProviderTest, RemoveListenerWithDestroy)
{
  int destroyed = 0;
  ICommand* registered = new CountedCommand(destroyed);
  mProvider.AddListener(registered);
  mProvider.RemoveListener(registered, true);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(nullptr, registered);

  // A command that was never registered is deleted and its pointer nulled just the same, so
  // passing true gives up ownership in either case.
  ICommand* stranger = new CountedCommand(destroyed);
  mProvider.RemoveListener(stranger, true);
  EXPECT_EQ(2, destroyed);
  EXPECT_EQ(nullptr, stranger);

  ICommand* none = nullptr;
  mProvider.RemoveListener(none, true);
  EXPECT_EQ(2, destroyed);
}

TEST_F(CEventProviderTest, DestructionLeavesListenersAlone)
{
  int destroyed = 0;
  // The listener lives on the stack, so a provider that deleted its entries would break here;
  // ownership stays with the caller.
  CountedCommand listener(destroyed);
  {
    CEventProvider provider;
    provider.AddListener(&listener);
  }
  EXPECT_EQ(0, destroyed);
}

// A provider whose AddListener counts, to see AddListenerForward use the override.
class CountingProvider : public CEventProvider
{
public:
  void AddListener(ICommand* listener) override
  {
    ++mAdded;
    CEventProvider::AddListener(listener);
  }
  int mAdded = 0;
};

TEST_F(CEventProviderTest, AddListenerForwardGoesThroughOverride)
{
  CountingProvider provider;
  Corvel::Core::IEventProvider& asInterface = provider;
  asInterface.AddListenerForward(mA.Command());
  EXPECT_EQ(1, provider.mAdded);
  mLog.clear();
  provider.Notify();
  EXPECT_EQ("A", mLog);
}

} // namespace
