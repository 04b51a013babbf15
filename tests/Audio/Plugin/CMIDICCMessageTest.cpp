/*
 * Follows a MIDI CC message from its setters to the two objects that listen to it. A message has a
 * changed event, for when a field differs, and a received event, for when a message arrives at
 * all. The timer proxy gathers these events and passes them on at a tick, and the learner copies
 * channel and controller number into a setting. A log adds one letter per notification, so the
 * order of events is compared as a string, and a hand-driven timer replaces the clock.
 */
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/CMIDILearner.h"
#include "Corvel/Core/TCommand.h"

using Corvel::Audio::Plugin::CConstMIDICCMessageTimerProxy;
using Corvel::Audio::Plugin::CMIDICCMessage;
using Corvel::Audio::Plugin::CMIDICCSetting;
using Corvel::Audio::Plugin::CMIDILearner;
using Corvel::Core::ICommand;
using Corvel::Core::IEventProvider;

namespace {

// Records the order of notifications of the events it listens to.
class CEventLog
{
public:
  // Entry i and provider i of the two vectors belong together, and the destructor relies on that
  // to unregister. The events must outlive the log, so tests declare it after the object it
  // listens to.
  void Listen(IEventProvider& event, char const* name)
  {
    mEntries.push_back(new CEntry(this, name));
    mProviders.push_back(&event);
    event.AddListener(mEntries.back());
  }
  ~CEventLog()
  {
    for (size_t i = 0; i < mEntries.size(); ++i)
    {
      ICommand* command = mEntries[i];
      mProviders[i]->RemoveListener(command, true);
    }
  }
  std::string mLog;

private:
  class CEntry : public ICommand
  {
  public:
    CEntry(CEventLog* log, char const* name) : mLog(log), mName(name) {}
    void Execute() override { mLog->mLog += mName; }

  private:
    CEventLog* mLog;
    // Kept as a bare pointer, so the name must outlive the log; the tests pass string literals.
    char const* mName;
  };
  std::vector<ICommand*> mEntries;
  std::vector<IEventProvider*> mProviders;
};

// A timer provider driven by the test: Tick runs the registered commands.
class CManualTimer : public Corvel::System::ITimerProvider
{
public:
  // Holds one command at a time: a later registration replaces the earlier command and period.
  void RegisterTimer(int periodMs, ICommand* command) override
  {
    mCommand = command;
    mPeriod = periodMs;
  }
  void UnregisterTimer(ICommand* command, bool destroy) override
  {
    // Unregistering some other command leaves the current one running.
    if (command == mCommand)
      mCommand = nullptr;
    if (destroy)
      delete command;
  }
  void Tick()
  {
    if (mCommand != nullptr)
      mCommand->Execute();
  }
  ICommand* mCommand = nullptr;
  int mPeriod = 0;
};

// Setting channel 0 again gives only "r"; the new value 5 gives "c" and then "r", hence "rcr".
TEST(CMIDICCMessageTest, SettersFireChangedOnlyOnChangeAndReceivedAlways)
{
  CMIDICCMessage message;
  EXPECT_EQ(message.GetChannel(), 0);
  CEventLog log;
  log.Listen(message.GetChangedEvent(), "c");
  log.Listen(message.GetReceivedEvent(), "r");
  message.SetChannel(0);
  message.SetValue(5);
  EXPECT_EQ(log.mLog, "rcr");
}

// Three fields change in one call, yet changed fires once. Repeating the message adds only "r",
// unless the last argument forces the changed event.
TEST(CMIDICCMessageTest, SetFromEventFiresChangedOnceOrWhenForced)
{
  CMIDICCMessage message;
  CEventLog log;
  log.Listen(message.GetChangedEvent(), "c");
  log.Listen(message.GetReceivedEvent(), "r");
  message.SetFromEvent(CMIDICCMessage(3, 7, 100), false);
  EXPECT_EQ(log.mLog, "cr");
  EXPECT_EQ(message.GetChannel(), 3);
  EXPECT_EQ(message.GetControllerNumber(), 7);
  EXPECT_EQ(message.GetValue(), 100);
  message.SetFromEvent(CMIDICCMessage(3, 7, 100), false);
  EXPECT_EQ(log.mLog, "crr");
  message.SetFromEvent(CMIDICCMessage(3, 7, 100), true);
  EXPECT_EQ(log.mLog, "crrcr");
}

// Three messages before a tick become one "r" and one "c", with received first, the reverse of the
// message's own order. The proxy shows the last message, controller 11, and a tick with nothing
// new is silent.
TEST(CMIDICCMessageTest, TimerProxyGathersMessagesBetweenTicks)
{
  CMIDICCMessage source;
  CManualTimer timer;
  {
    CConstMIDICCMessageTimerProxy proxy(source, timer);
    EXPECT_EQ(timer.mPeriod, 50);
    CEventLog log;
    log.Listen(proxy.GetChangedEvent(), "c");
    log.Listen(proxy.GetReceivedEvent(), "r");
    source.SetFromEvent(CMIDICCMessage(1, 10, 1), false);
    source.SetFromEvent(CMIDICCMessage(1, 10, 2), false);
    source.SetFromEvent(CMIDICCMessage(1, 11, 2), false);
    EXPECT_EQ(log.mLog, "");
    timer.Tick();
    EXPECT_EQ(log.mLog, "rc");
    EXPECT_EQ(proxy.GetControllerNumber(), 11);
    timer.Tick();
    EXPECT_EQ(log.mLog, "rc");
    source.SetFromEvent(CMIDICCMessage(1, 11, 2), false);
    timer.Tick();
    EXPECT_EQ(log.mLog, "rcr");

    // A new refresh time registers the timer again with the new period, and ticks keep working.
    proxy.SetRefreshTime(20);
    EXPECT_EQ(proxy.GetRefreshTime(), 20);
    EXPECT_EQ(timer.mPeriod, 20);
    source.SetValue(9);
    timer.Tick();
    EXPECT_EQ(log.mLog, "rcrrc");
  }
  // The proxy's listeners are gone from the source and its tick from the timer.
  EXPECT_EQ(timer.mCommand, nullptr);
  // Would call into the destroyed proxy if its listeners were still registered.
  source.SetValue(10);
}

// Learning sets number and channel one after the other, so the target fires twice ("tt"), and its
// MIDI flag stays off.
TEST(CMIDICCMessageTest, LearnerFollowsChangedMessagesWhileEnabled)
{
  CMIDICCMessage message;
  CMIDICCSetting target;
  CMIDILearner learner(message, target, true);
  CEventLog log;
  log.Listen(target.GetChangedEvent(), "t");
  log.Listen(learner.GetEnableChangedEvent(), "e");

  message.SetFromEvent(CMIDICCMessage(4, 21, 64), false);
  EXPECT_EQ(target.GetNumber(), 21);
  EXPECT_EQ(target.GetChannel(), 4);
  EXPECT_FALSE(target.IsMidiEnabled());
  EXPECT_EQ(log.mLog, "tt");

  // The same controller with an unchanged value: nothing new.
  message.SetFromEvent(CMIDICCMessage(4, 21, 64), false);
  EXPECT_EQ(log.mLog, "tt");

  // The second call changes nothing, so a single "e" is logged, and the next message no longer
  // reaches the target.
  learner.Enable(false);
  learner.Enable(false);
  message.SetFromEvent(CMIDICCMessage(9, 1, 0), false);
  EXPECT_EQ(target.GetNumber(), 21);
  EXPECT_EQ(log.mLog, "tte");
}

} // namespace
