/*
 * Checks that parameter events reach a listener's callback on its run loop, filtered by the event
 * types it added, and stop once it is disposed. Tests build events on a fake instance record,
 * register them, send them with AUEventListenerNotify and then run the loop, with Record noting
 * what arrived. The fixture's tests use a manual clock and run single passes on their own thread.
 * The last test uses a worker thread with its own run loop and needs no fixture.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioUnit/Host/AUEventListener.h"

namespace AUEventListenerTestUnit {
namespace {

// The vectors have no lock. Across threads mThread acts as the signal that an event was recorded.
struct Received
{
  std::vector<UInt32> mTypes;
  std::vector<void*> mObjects;
  std::atomic<std::thread::id> mThread{};
};

void Record(void* refCon, void* object, AudioUnitEvent const* event, UInt64, AudioUnitParameterValue)
{
  auto* received = static_cast<Received*>(refCon);
  received->mTypes.push_back(event->mEventType);
  received->mObjects.push_back(object);
  // Stored last, so a thread that sees the ID here also sees the entries pushed above.
  received->mThread.store(std::this_thread::get_id());
}

// An instance record as the host side opens it, without a component behind it.
struct FakeInstance
{
  FakeInstance() { mRecord.hostServices = AUEventListenerHostServices(); }
  AudioUnitEvent Event(UInt32 type, AudioUnitParameterID id)
  {
    AudioUnitEvent event{};
    event.mEventType = type;
    // The event points into this object's record, so the FakeInstance must outlive the events made
    // from it and must not be moved meanwhile.
    event.mArgument.mParameter = AudioUnitParameter{&mRecord, id, kAudioUnitScope_Global, 0};
    return event;
  }
  ComponentInstanceRecord mRecord{};
};

class AUEventListenerTest : public ::testing::Test
{
protected:
  // With the clock held at 100.0, timers come due only when a test advances it, so the interval
  // checks don't depend on the machine's speed.
  void SetUp() override { Platform::CoreFoundation::SetManualClock(true, 100.0); }
  void TearDown() override
  {
    // Passes are repeated until one handles nothing, so that no leftover work reaches the next
    // test. This is done before the clock is switched back.
    while (Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode) > 0) {
    }
    Platform::CoreFoundation::SetManualClock(false);
  }
};

TEST_F(AUEventListenerTest, TheMainEventLoopIsTheMainRunLoop)
{
  EXPECT_EQ(CFRunLoopGetMain(), GetCFRunLoopFromEventLoop(GetMainEventLoop()));
  EXPECT_EQ(nullptr, GetCFRunLoopFromEventLoop(nullptr));
}

TEST_F(AUEventListenerTest, OnlyTheEventTypesAddedArriveWithTheirObject)
{
  FakeInstance unit;
  Received received;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(noErr, AUEventListenerCreate(&Record, &received, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.05f,
                                         0.05f, &listener));
  int object = 0;
  AudioUnitEvent begin = unit.Event(kAudioUnitEvent_BeginParameterChangeGesture, 3);
  ASSERT_EQ(noErr, AUEventListenerAddEventType(listener, &object, &begin));
  // Two near misses: the same event type on another parameter, and the same parameter with another
  // type. Neither was added, so only the two begin gestures may arrive.
  AudioUnitEvent other = unit.Event(kAudioUnitEvent_BeginParameterChangeGesture, 4);
  AudioUnitEvent value = unit.Event(kAudioUnitEvent_ParameterValueChange, 3);
  AUEventListenerNotify(nullptr, nullptr, &other);
  AUEventListenerNotify(nullptr, nullptr, &value);
  AUEventListenerNotify(nullptr, nullptr, &begin);
  AUEventListenerNotify(nullptr, nullptr, &begin);  // gestures are never coalesced
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ((std::vector<UInt32>{1, 1}), received.mTypes);
  EXPECT_EQ(&object, received.mObjects[0]);
  EXPECT_EQ(noErr, AUListenerDispose(listener));
  // Disposing the same reference again is reported as an error, not accepted silently.
  EXPECT_EQ(paramErr, AUListenerDispose(listener));
}

TEST_F(AUEventListenerTest, DisposingDropsWhatWasNotDelivered)
{
  FakeInstance unit;
  Received received;
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(noErr, AUEventListenerCreate(&Record, &received, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode, 0.05f,
                                         0.05f, &listener));
  AudioUnitEvent value = unit.Event(kAudioUnitEvent_ParameterValueChange, 0);
  AUEventListenerAddEventType(listener, nullptr, &value);
  AUEventListenerNotify(nullptr, nullptr, &value);
  // The first value is delivered in this pass. The second falls within the 0.05 s interval because
  // the clock stands still, so the next pass leaves it pending and the count stays at 1.
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  AUEventListenerNotify(nullptr, nullptr, &value);  // waits for the interval's timer
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  ASSERT_EQ(1u, received.mTypes.size());
  AUListenerDispose(listener);
  // One second is far past the interval, so the pending value would be delivered now if disposal
  // had not dropped it.
  Platform::CoreFoundation::AdvanceManualClock(1.0);
  Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  EXPECT_EQ(1u, received.mTypes.size());
}

TEST(AUEventListenerThreadTest, EventsArriveOnTheListenersRunLoop)
{
  FakeInstance unit;
  Received received;
  std::atomic<CFRunLoopRef> loop{nullptr};
  std::atomic<bool> stop{false};
  // The worker publishes its run loop and then runs it in slices of at most 10 ms, so it notices
  // the stop flag soon.
  std::thread worker([&] {
    loop.store(CFRunLoopGetCurrent());
    while (!stop.load())
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
  });
  // The listener needs the worker's loop at creation, so the test waits until the pointer is set.
  while (!loop.load())
    std::this_thread::yield();
  AUEventListenerRef listener = nullptr;
  ASSERT_EQ(noErr, AUEventListenerCreate(&Record, &received, loop.load(), kCFRunLoopDefaultMode, 0.05f, 0.05f,
                                         &listener));
  AudioUnitEvent end = unit.Event(kAudioUnitEvent_EndParameterChangeGesture, 1);
  AUEventListenerAddEventType(listener, nullptr, &end);
  AUEventListenerNotify(nullptr, nullptr, &end);
  // The limit turns a lost event into a failed comparison instead of a test that hangs. A default
  // thread ID means nothing has arrived yet.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (received.mThread.load() == std::thread::id() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  AUListenerDispose(listener);
  // The ID must be read before join, which resets it to the default ID. That value would equal an
  // mThread that was never set, and the check would pass without any event.
  const std::thread::id workerID = worker.get_id();
  stop.store(true);
  worker.join();
  EXPECT_EQ(workerID, received.mThread.load());
}

} // namespace
} // namespace AUEventListenerTestUnit
