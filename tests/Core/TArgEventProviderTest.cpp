/*
 * Runs a provider with three listeners and reads the order of calls from one shared string. A
 * listener appends its letter and the argument, so "A7B7" means A ran before B, both with 7. The
 * fixture registers A, B and C in that order; a test then changes a listener's action or the
 * registrations and compares the log of one pass.
 */
#include "Corvel/Core/TArgEventProvider.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"

namespace TArgEventProviderTestUnit {
namespace {

using Corvel::Core::TArgCommand;
using Corvel::Core::TArgEventProvider;
using Corvel::Core::TIArgCommand;

struct Listener
{
  Listener(char name, std::string& log) : mName(name), mLog(log), mCommand(this, &Listener::OnEvent) {}
  void OnEvent(int argument)
  {
    mLog += mName;
    mLog += std::to_string(argument);
    if (mAction)
      mAction(argument);
  }
  TIArgCommand<int>* Command() { return &mCommand; }

  char mName;
  std::string& mLog;
  std::function<void(int)> mAction;
  TArgCommand<Listener, int> mCommand;
};

class TArgEventProviderTest : public ::testing::Test
{
protected:
  TArgEventProviderTest() : mA('A', mLog), mB('B', mLog), mC('C', mLog)
  {
    mProvider.AddListener(mA.Command());
    mProvider.AddListener(mB.Command());
    mProvider.AddListener(mC.Command());
  }
  std::string Notified(int argument)
  {
    mLog.clear();
    mProvider.Notify(argument);
    return mLog;
  }

  std::string mLog;
  TArgEventProvider<int> mProvider;
  Listener mA, mB, mC;
};

TEST_F(TArgEventProviderTest, NotifiesInOrderWithArgument)
{
  EXPECT_EQ("A7B7C7", Notified(7));
}

TEST_F(TArgEventProviderTest, NestedNotificationSkipsRunningListenerAndOuterPassGoesOn)
{
  // The check for 1 stops the recursion. B1 starts the inner pass, which logs A2, skips the still
  // running B and logs C2; then the outer pass ends with C1.
  mB.mAction = [this](int argument) {
    if (argument == 1)
      mProvider.Notify(2);
  };
  EXPECT_EQ("A1B1A2C2C1", Notified(1));
}

TEST_F(TArgEventProviderTest, RemoveListenerRemovesEveryEntry)
{
  mProvider.AddListener(mA.Command());
  EXPECT_EQ("A0B0C0A0", Notified(0));
  TIArgCommand<int>* a = mA.Command();
  // RemoveListener takes the pointer by reference and clears it when it destroys, hence the local
  // variable. With false the pointer stays as it was.
  mProvider.RemoveListener(a, false);
  EXPECT_EQ("B0C0", Notified(0));
  EXPECT_EQ(mA.Command(), a);
}

TEST_F(TArgEventProviderTest, RemovalDuringPass)
{
  // C is removed before its turn and B while it runs, so this pass ends at B3 and the next one
  // reaches A alone.
  mB.mAction = [this](int) {
    TIArgCommand<int>* c = mC.Command();
    mProvider.RemoveListener(c, false);
    TIArgCommand<int>* b = mB.Command();
    mProvider.RemoveAllListenersOf(b);
  };
  EXPECT_EQ("A3B3", Notified(3));
  EXPECT_EQ("A4", Notified(4));
}

struct CountedListener : TIArgCommand<int>
{
  explicit CountedListener(int& destroyed) : mDestroyed(destroyed) {}
  ~CountedListener() override { ++mDestroyed; }
  void Execute(int) override {}
  int& mDestroyed;
};

TEST_F(TArgEventProviderTest, RemoveListenerWithDestroy)
{
  int destroyed = 0;
  TIArgCommand<int>* listener = new CountedListener(destroyed);
  mProvider.AddListener(listener);
  mProvider.AddListener(listener);
  mProvider.RemoveListener(listener, true);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(nullptr, listener);
  EXPECT_EQ("A5B5C5", Notified(5));

  // This listener was not added, yet the destroy flag still deletes it and nulls the pointer.
  TIArgCommand<int>* stranger = new CountedListener(destroyed);
  mProvider.RemoveListener(stranger, true);
  EXPECT_EQ(2, destroyed);
  EXPECT_EQ(nullptr, stranger);
}

} // namespace
} // namespace TArgEventProviderTestUnit
