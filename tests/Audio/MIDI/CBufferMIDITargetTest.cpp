/*
 * Checks a MIDI event buffer of fixed capacity: single and batched sends, a count that can be
 * wound back, and the views that read or change what was collected. The tests build a target of a
 * few slots, fill it through SendEvent or SendEvents and look at the result through GetEvents.
 * Events are told apart by their note number, read back from data byte 1, and by their time.
 */
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"

#include <vector>

#include <gtest/gtest.h>

using Corvel::Audio::MIDI::CBufferMIDITarget;
using Corvel::Audio::MIDI::CMIDIEvent;
using Corvel::Audio::MIDI::IConstMIDIEvent;

namespace {

// A plain list of events offered to SendEvents.
class CEventList : public virtual Corvel::Containers::IConstVector<IConstMIDIEvent>
{
public:
  // The list keeps its own copy, so temporaries can be added. A reference from GetItem may dangle
  // after another Add, because the vector can reallocate.
  void Add(CMIDIEvent const& event) { mEvents.push_back(event); }
  int GetCount() const override { return static_cast<int>(mEvents.size()); }
  IConstMIDIEvent const& GetItem(int index) const override { return mEvents[static_cast<size_t>(index)]; }

private:
  std::vector<CMIDIEvent> mEvents;
};

// Status 0x90 is a note-on on the first MIDI channel; the velocity is fixed at 100.
CMIDIEvent Note(uint8_t note, double time) { return CMIDIEvent(0x90, note, 100, time); }

TEST(CBufferMIDITargetTest, FullBufferDropsFurtherEvents)
{
  CBufferMIDITarget target(2);
  EXPECT_TRUE(target.SendEvent(Note(60, 0.0)));
  EXPECT_TRUE(target.SendEvent(Note(61, 1.0)));
  EXPECT_FALSE(target.SendEvent(Note(62, 2.0)));
  ASSERT_EQ(target.GetEvents().GetCount(), 2);
  EXPECT_EQ(target.GetEvents().GetItem(0).GetData()[1], 60);
  EXPECT_EQ(target.GetEvents().GetItem(1).GetData()[1], 61);
  EXPECT_EQ(target.GetEvents().GetItem(1).GetTime(), 1.0);
}

TEST(CBufferMIDITargetTest, SendEventsKeepsWhatFits)
{
  CBufferMIDITarget target(2);
  ASSERT_TRUE(target.SendEvent(Note(50, 0.0)));
  CEventList three;
  three.Add(Note(60, 3.0));
  three.Add(Note(61, 1.0));
  three.Add(Note(62, 2.0));
  // One slot is left, so only the first event offered gets in. List order decides, not time: note
  // 60 is kept although its time, 3.0, is the latest.
  EXPECT_FALSE(target.SendEvents(three));
  ASSERT_EQ(target.GetCount(), 2);
  EXPECT_EQ(target.GetEvents().GetItem(0).GetData()[1], 50);
  EXPECT_EQ(target.GetEvents().GetItem(1).GetData()[1], 60);
  EXPECT_EQ(target.GetEvents().GetItem(1).GetTime(), 3.0);
}

TEST(CBufferMIDITargetTest, EventsKeepArrivalOrderAndTimes)
{
  CBufferMIDITarget target(8);
  CEventList events;
  events.Add(Note(60, 30.0));
  events.Add(Note(61, 10.0));
  EXPECT_TRUE(target.SendEvents(events));
  CEventList none;
  EXPECT_TRUE(target.SendEvents(none));
  ASSERT_EQ(target.GetCount(), 2);
  EXPECT_EQ(target.GetEvents().GetItem(0).GetTime(), 30.0);
  EXPECT_EQ(target.GetEvents().GetItem(1).GetTime(), 10.0);
}

TEST(CBufferMIDITargetTest, EmptiedBufferTakesItsFullCapacityAgainWithoutAllocating)
{
  CBufferMIDITarget target(3);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(target.SendEvent(Note(static_cast<uint8_t>(i), 0.0)));
  // The address of the first slot is kept to show that refilling reuses the same storage.
  IConstMIDIEvent const* first = &target.GetEvents().GetItem(0);
  target.SetCount(0);
  EXPECT_EQ(target.GetEvents().GetCount(), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(target.SendEvent(Note(static_cast<uint8_t>(10 + i), 0.0))) << "event " << i;
  EXPECT_FALSE(target.SendEvent(Note(99, 0.0)));
  EXPECT_EQ(target.GetCapacity(), 3);
  EXPECT_EQ(&target.GetEvents().GetItem(0), first) << "same storage";
  EXPECT_EQ(target.GetEvents().GetItem(2).GetData()[1], 12);
}

TEST(CBufferMIDITargetTest, CountStaysWithinCapacity)
{
  CBufferMIDITarget target(2);
  // The count is clamped to 0..capacity: 5 becomes 2 and -1 becomes 0.
  target.SetCount(5);
  EXPECT_EQ(target.GetCount(), 2);
  target.SetCount(-1);
  EXPECT_EQ(target.GetCount(), 0);
  CBufferMIDITarget none(0);
  EXPECT_FALSE(none.SendEvent(Note(1, 0.0)));
}

TEST(CBufferMIDITargetTest, WritableViewChangesCollectedEvents)
{
  CBufferMIDITarget target(2);
  ASSERT_TRUE(target.SendEvent(Note(60, 4.0)));
  // The change must reach the stored event itself, not a copy, as the read-only view shows
  // afterwards.
  target.GetWritableEvents().GetItem(0).SetTime(8.0);
  EXPECT_EQ(target.GetWritableEvents().GetCount(), 1);
  EXPECT_EQ(target.GetEvents().GetItem(0).GetTime(), 8.0);
}

} // namespace
