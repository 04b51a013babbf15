/*
 * Checks a timer that serves many clients from one registration on a base provider. Client periods
 * are rounded up to multiples of 10 ms, and the base runs at their greatest common divisor, so
 * adding or removing a client can re-register it. Each base tick then runs the clients whose
 * period has passed, in registration order, even when clients change the list during the tick. The
 * fixture counts enable-changed events, which also fire on a re-registration. Ticks come from a
 * fake provider by hand, so no real time passes.
 */
#include "Corvel/System/CTimerSerializer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::ICommand;
using Corvel::System::CTimerSerializer;
using namespace ThreadTestSupport;

class CTimerSerializerTest : public ::testing::Test
{
protected:
  CTimerSerializerTest() : mSerializer(&mBase), mEnableChanges(), mEnableListener([this] { ++mEnableChanges; })
  {
    // Attached in the body, when both the serializer and the listener have been built.
    mSerializer.GetEnableChangedEvent().AddListener(&mEnableListener);
  }
  // The listener is declared after the serializer and so destroyed first; it has to be detached
  // while it still exists.
  ~CTimerSerializerTest() override { mSerializer.GetEnableChangedEvent().RemoveAllListenersOf(&mEnableListener); }

  // The period the serializer runs with on the base provider; -1 when not registered there.
  int BasePeriod() const { return mBase.PeriodOf(const_cast<CTimerSerializer*>(&mSerializer)); }
  void Tick(int count)
  {
    for (int i = 0; i < count; ++i)
      mBase.Tick();
  }

  FakeTimerProvider mBase;
  CTimerSerializer mSerializer;
  int mEnableChanges;
  CountingCommand mEnableListener;
};

TEST_F(CTimerSerializerTest, PeriodsRoundUpToTenMilliseconds)
{
  struct Case
  {
    int period;
    int rounded;
  };
  // 25 goes up to 30 and 11 to 20, while multiples of ten stay as they are. Zero, 3 and negative
  // values end at the minimum of 10, so a period is never zero.
  const Case cases[] = {{25, 30}, {40, 40}, {10, 10}, {11, 20}, {100, 100}, {250, 250}, {0, 10}, {3, 10}, {-5, 10}};
  for (Case const& c : cases)
  {
    FakeTimerProvider base;
    CTimerSerializer serializer(&base);
    CountingCommand client;
    serializer.RegisterTimer(c.period, &client);
    EXPECT_EQ(c.rounded, base.PeriodOf(&serializer)) << "period " << c.period;
    // Takes the serializer off the base provider while the client and the provider still exist.
    serializer.Enable(false);
  }
}

TEST_F(CTimerSerializerTest, BasePeriodIsTheGreatestCommonDivisor)
{
  struct Case
  {
    char const* name;
    std::vector<int> periods;
    int base;
  };
  // The divisor is taken after rounding: 25 becomes 30, and 30 with 40 gives 10, where 25 with 40
  // would give 5. Likewise 0 becomes 10, and 10 with 50 gives 10.
  const Case cases[] = {
      {"25 and 40", {25, 40}, 10},
      {"100 and 250", {100, 250}, 50},
      {"30 and 90", {30, 90}, 30},
      {"0 and 50", {0, 50}, 10},
  };
  for (Case const& c : cases)
  {
    FakeTimerProvider base;
    CTimerSerializer serializer(&base);
    // Sized once and never grown, so the addresses registered below stay valid.
    std::vector<CountingCommand> clients(c.periods.size());
    for (size_t i = 0; i < c.periods.size(); ++i)
      serializer.RegisterTimer(c.periods[i], &clients[i]);
    EXPECT_EQ(c.base, base.PeriodOf(&serializer)) << c.name;
    serializer.Enable(false);
  }
}

TEST_F(CTimerSerializerTest, ClientsRunWhenTheirPeriodHasPassed)
{
  std::string log;
  CountingCommand thirty([&] { log += "30 "; });
  CountingCommand forty([&] { log += "40 "; });
  mSerializer.RegisterTimer(25, &thirty);
  mSerializer.RegisterTimer(40, &forty);
  ASSERT_EQ(10, BasePeriod());

  std::vector<int> thirtyTicks;
  std::vector<int> fortyTicks;
  for (int tick = 1; tick <= 12; ++tick)
  {
    int thirtyBefore = thirty.Runs();
    int fortyBefore = forty.Runs();
    mBase.Tick();
    if (thirty.Runs() > thirtyBefore)
      thirtyTicks.push_back(tick);
    if (forty.Runs() > fortyBefore)
      fortyTicks.push_back(tick);
  }
  // At a base of 10 ms, the client rounded to 30 is due every third tick and the one of 40 every
  // fourth. Both are due at tick 12, where the first registered runs first.
  EXPECT_EQ((std::vector<int>{3, 6, 9, 12}), thirtyTicks);
  EXPECT_EQ((std::vector<int>{4, 8, 12}), fortyTicks);
  EXPECT_EQ("30 40 30 40 30 30 40 ", log) << "clients of one tick run in registration order";

  mSerializer.UnregisterTimer(&thirty, false);
  // Without the 30 ms client the divisor is 40 alone, so the base timer slows down at once.
  EXPECT_EQ(40, BasePeriod());
  mSerializer.UnregisterTimer(&forty, false);
}

TEST_F(CTimerSerializerTest, RemovingTheLastClientUnregistersFromTheBase)
{
  CountingCommand client;
  mSerializer.RegisterTimer(20, &client);
  EXPECT_EQ(20, BasePeriod());
  // Taken after registering, which fires events itself, so that only the removal is measured.
  int changes = mEnableChanges;
  mSerializer.UnregisterTimer(&client, false);
  EXPECT_EQ(-1, BasePeriod());
  EXPECT_TRUE(mSerializer.IsEnabled());
  EXPECT_EQ(changes, mEnableChanges) << "no event when the last client goes";

  mSerializer.RegisterTimer(30, &client);
  EXPECT_EQ(30, BasePeriod());
  mSerializer.UnregisterTimer(&client, false);
}

TEST_F(CTimerSerializerTest, BasePeriodChangeReRegistersAndFiresTwice)
{
  CountingCommand first;
  CountingCommand second;
  mSerializer.RegisterTimer(40, &first);
  // The first registration moves the base period from none to 40, and each such change fires two
  // events.
  EXPECT_EQ(2, mEnableChanges);
  mSerializer.RegisterTimer(80, &second);
  EXPECT_EQ(2, mEnableChanges) << "base period unchanged";
  // 30 brings the divisor down from 40 to 10, so the base is registered anew and two more events
  // make 4.
  mSerializer.RegisterTimer(30, &second);
  EXPECT_EQ(10, BasePeriod());
  EXPECT_EQ(4, mEnableChanges);
  mSerializer.Enable(false);
}

TEST_F(CTimerSerializerTest, RegisteringWhileDisabledRegistersNothingUntilEnabled)
{
  mSerializer.Enable(false);
  EXPECT_EQ(1, mEnableChanges);
  CountingCommand client;
  mSerializer.RegisterTimer(50, &client);
  EXPECT_EQ(-1, BasePeriod());
  // A registration made while disabled is only stored: no base period and no event until
  // Enable(true).
  EXPECT_EQ(1, mEnableChanges);
  mSerializer.Enable(true);
  EXPECT_EQ(50, BasePeriod());
  EXPECT_EQ(2, mEnableChanges);
  mSerializer.Enable(true);
  EXPECT_EQ(2, mEnableChanges) << "no change, no event";
  mSerializer.Enable(false);
  EXPECT_EQ(-1, BasePeriod());
}

TEST_F(CTimerSerializerTest, ClientsMayRemoveThemselvesOrTheNextClientDuringATick)
{
  std::string log;
  CountingCommand a([&] { log += "A"; });
  CountingCommand b;
  CountingCommand c([&] { log += "C"; });
  CountingCommand d([&] { log += "D"; });
  // Set after construction because the action refers to b and c themselves.
  b.mAction = [&] {
    log += "B";
    // b removes itself and the client due next, in the middle of the pass. c must not run any more
    // and d must not be skipped, hence ABD and then AD.
    mSerializer.UnregisterTimer(&b, false);
    mSerializer.UnregisterTimer(&c, false);
  };
  mSerializer.RegisterTimer(10, &a);
  mSerializer.RegisterTimer(10, &b);
  mSerializer.RegisterTimer(10, &c);
  mSerializer.RegisterTimer(10, &d);
  Tick(1);
  EXPECT_EQ("ABD", log);
  Tick(1);
  EXPECT_EQ("ABDAD", log);
  mSerializer.Enable(false);
}

TEST_F(CTimerSerializerTest, ClientsRegisteredDuringATickRunInIt)
{
  std::string log;
  CountingCommand added([&] { log += "N"; });
  CountingCommand last;
  last.mAction = [&] {
    log += "L";
    // The run count is already raised when the action starts, so this holds in the first run only;
    // otherwise every tick would add another registration.
    if (last.Runs() == 1)
      mSerializer.RegisterTimer(10, &added);
  };
  mSerializer.RegisterTimer(10, &last);
  Tick(1);
  EXPECT_EQ("LN", log);
  Tick(1);
  EXPECT_EQ("LNLN", log);
  mSerializer.Enable(false);
}

TEST_F(CTimerSerializerTest, SameCommandTwiceRunsTwice)
{
  CountingCommand client;
  mSerializer.RegisterTimer(10, &client);
  mSerializer.RegisterTimer(10, &client);
  Tick(1);
  EXPECT_EQ(2, client.Runs());
  // Removes one of the two registrations, so the next tick adds one run: 2 + 1 = 3.
  mSerializer.UnregisterTimer(&client, false);
  Tick(1);
  EXPECT_EQ(3, client.Runs());
  mSerializer.UnregisterTimer(&client, false);
  EXPECT_EQ(-1, BasePeriod());
}

TEST_F(CTimerSerializerTest, UnregisterWithDestroy)
{
  std::atomic<int> destroyed{0};
  CountingCommand* registered = new CountingCommand(&destroyed);
  mSerializer.RegisterTimer(10, registered);
  mSerializer.UnregisterTimer(registered, true);
  EXPECT_EQ(1, destroyed.load());
  // The destroy flag applies even to a command that was never registered.
  mSerializer.UnregisterTimer(new CountingCommand(&destroyed), true);
  EXPECT_EQ(2, destroyed.load());
  // Null is accepted with the flag set; returning normally is the whole check.
  mSerializer.UnregisterTimer(nullptr, true);
}

TEST_F(CTimerSerializerTest, ResetClientsRestartsEveryPeriod)
{
  CountingCommand client;
  mSerializer.RegisterTimer(30, &client);
  CountingCommand fast;
  // The second client brings the base period to 10, so the 30 ms client needs three ticks and can
  // be reset partway.
  mSerializer.RegisterTimer(10, &fast);
  Tick(2);
  mSerializer.ResetClients();
  // Four ticks have passed in all, but only two since the reset, so the 30 ms client is not due
  // until the next one.
  Tick(2);
  EXPECT_EQ(0, client.Runs());
  Tick(1);
  EXPECT_EQ(1, client.Runs());
  mSerializer.Enable(false);
}

TEST_F(CTimerSerializerTest, SetTimerProviderMovesTheBaseTimer)
{
  CountingCommand client;
  mSerializer.RegisterTimer(20, &client);
  FakeTimerProvider other;
  mSerializer.SetTimerProvider(&other);
  EXPECT_EQ(-1, BasePeriod());
  EXPECT_EQ(20, other.PeriodOf(&mSerializer));
  // The other provider is a local that goes before the fixture's serializer, so the serializer has
  // to leave it here.
  mSerializer.Enable(false);
  EXPECT_EQ(-1, other.PeriodOf(&mSerializer));
}

} // namespace
