/*
 * Pins down how a MIDI event with room for four data bytes behaves as a value: defaults,
 * construction, clamped length and copying. A small second implementation of the read interface
 * serves as a copy source, and one table of lengths drives both copy construction and assignment.
 * The last test fixes the order of the interface's virtual functions, on which separately built
 * callers depend.
 */
#include "Corvel/Audio/MIDI/CMIDIEvent.h"

#include <gtest/gtest.h>

#include "Audio/VirtualSlot.h"

using Corvel::Audio::MIDI::CMIDIEvent;
using Corvel::Audio::MIDI::IConstMIDIEvent;
using Corvel::Audio::MIDI::IMIDIEvent;

namespace {

// An event of another implementation that holds exactly its valid bytes, nothing after them.
class CTightEvent : public virtual IConstMIDIEvent
{
public:
  // The bytes are borrowed: they must outlive the event and are not freed by it. The length is
  // passed on unchecked, which lets a test claim a negative one.
  CTightEvent(uint8_t const* bytes, int32_t length, double time) : mBytes(bytes), mLength(length), mTime(time) {}
  int32_t GetLength() const override { return mLength; }
  uint8_t const* GetData() const override { return mBytes; }
  double GetTime() const override { return mTime; }

private:
  uint8_t const* mBytes;
  int32_t mLength;
  double mTime;
};

TEST(CMIDIEventTest, DefaultEventIsThreeZeroBytesAtTimeZero)
{
  CMIDIEvent event;
  EXPECT_EQ(event.GetLength(), 3);
  // The fourth byte is read although the length is 3: all four bytes stay readable and zeroed
  // whatever the length.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(event.GetData()[i], 0) << "byte " << i;
  EXPECT_EQ(event.GetTime(), 0.0);
}

TEST(CMIDIEventTest, StatusChannelAndDataBytes)
{
  CMIDIEvent event(0x90 | 0x05, 60, 100, 12.0);
  EXPECT_EQ(event.GetData()[0] & 0xF0, 0x90);
  EXPECT_EQ(event.GetData()[0] & 0x0F, 5);
  EXPECT_EQ(event.GetData()[1], 60);
  EXPECT_EQ(event.GetData()[2], 100);
  EXPECT_EQ(event.GetTime(), 12.0);
  EXPECT_EQ(event.GetLength(), 3);
}

// Copying reads only as many bytes as the source holds; the bytes after them are zero.
TEST(CMIDIEventTest, CopyReadsOnlyTheSourcesValidBytes)
{
  struct SCase
  {
    char const* mName;
    int32_t mLength;
    int32_t mExpectedLength;
    uint8_t mExpected[4];
  };
  static const SCase kCases[] = {
      {"empty", 0, 0, {0, 0, 0, 0}},
      {"one byte", 1, 1, {0xC2, 0, 0, 0}},
      {"two bytes", 2, 2, {0xC2, 7, 0, 0}},
      {"three bytes", 3, 3, {0xC2, 7, 9, 0}},
      {"four bytes", 4, 4, {0xC2, 7, 9, 11}},
      {"negative length", -5, 0, {0, 0, 0, 0}},
  };
  // Guarded source: bytes past the valid ones are poisoned through a separate, exact-size allocation.
  const uint8_t all[4] = {0xC2, 7, 9, 11};
  for (SCase const& c : kCases)
  {
    const int32_t valid = c.mLength < 0 ? 0 : c.mLength;
    // At least one byte is allocated, so the source has a non-null pointer even when it has no
    // valid bytes.
    uint8_t* exact = new uint8_t[valid > 0 ? valid : 1];
    for (int32_t i = 0; i < valid; ++i)
      exact[i] = all[i];
    CTightEvent source(exact, c.mLength, 33.5);

    CMIDIEvent copy(source);
    EXPECT_EQ(copy.GetLength(), c.mExpectedLength) << c.mName;
    EXPECT_EQ(copy.GetTime(), 33.5) << c.mName;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(copy.GetData()[i], c.mExpected[i]) << c.mName << ", byte " << i;

    // The target starts with non-zero bytes and length 3, so leftovers would show: after assigning
    // the one-byte source, the old 1 and 2 must have become zero.
    CMIDIEvent assigned(0x80, 1, 2, 0.0);
    assigned = source;
    EXPECT_EQ(assigned.GetLength(), c.mExpectedLength) << c.mName << " (assigned)";
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(assigned.GetData()[i], c.mExpected[i]) << c.mName << " (assigned), byte " << i;
    delete[] exact;
  }
}

TEST(CMIDIEventTest, CopyOfTwoByteEventKeepsLengthTwo)
{
  CMIDIEvent source(0xD3, 64, 0, 5.0);
  // The constructor sets length 3, so a two-byte message needs its length shortened explicitly.
  source.SetLength(2);
  source.GetData()[3] = 77; // not a valid byte: not carried
  CMIDIEvent copy(source);
  EXPECT_EQ(copy.GetLength(), 2);
  EXPECT_EQ(copy.GetData()[0], 0xD3);
  EXPECT_EQ(copy.GetData()[1], 64);
  EXPECT_EQ(copy.GetData()[3], 0);
  EXPECT_EQ(copy.GetTime(), 5.0);
}

TEST(CMIDIEventTest, LengthStaysWithinTheFourBytes)
{
  CMIDIEvent event;
  // The length is clamped to 0..4, the size of the storage: 9 becomes 4 and -1 becomes 0.
  event.SetLength(9);
  EXPECT_EQ(event.GetLength(), 4);
  event.SetLength(-1);
  EXPECT_EQ(event.GetLength(), 0);
  event.SetTime(2.25);
  EXPECT_EQ(event.GetTime(), 2.25);
}

TEST(CMIDIEventTest, InterfaceOperationsInOrder)
{
  if (!CorvelTest::kVirtualSlotsKnown)
    GTEST_SKIP() << "virtual slots unknown on this ABI";
  EXPECT_EQ(CorvelTest::VirtualSlot(&IConstMIDIEvent::GetLength), 0);
  // The cast spells out the const signature, so the slot checked is that of the reading GetData.
  EXPECT_EQ(CorvelTest::VirtualSlot(static_cast<uint8_t const* (IConstMIDIEvent::*)() const>(&IConstMIDIEvent::GetData)), 1);
  EXPECT_EQ(CorvelTest::VirtualSlot(&IConstMIDIEvent::GetTime), 2);
}

} // namespace
