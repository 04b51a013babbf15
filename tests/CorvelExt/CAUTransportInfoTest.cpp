// The block's transport information read from the host's callbacks and time stamp.

#include "CorvelExt/AUPlugin/CAUTransportInfo.h"

#include <gtest/gtest.h>

#include "Support/AUPlugTestSupport.h"

namespace {

using CorvelExt::AUPlugin::CAUTransportInfo;

// Reads transport values through a plug-in opened in a simulated host, whose answers, offered
// callbacks and call counters the tests reach through one shared record. A test puts its answers
// there, builds a reader from the plug-in and a time stamp, and compares what the getters return.
// A reader stands for one block and keeps what it has asked for, so a changed answer needs a new
// reader while the host stays open.
class AUTransportInfoTest : public ::testing::Test
{
protected:
  void Open()
  {
    ASSERT_EQ(noErr, mHost.Open());
    ASSERT_EQ(noErr, mHost.InstallHostCallbacks());
  }

  AUPlugTest::CPlugHost mHost;
  // Zeroed, so no part of the stamp counts as valid until a test sets mFlags.
  AudioTimeStamp mTimeStamp{};
};

TEST_F(AUTransportInfoTest, EachCallbackIsAskedOncePerBlock)
{
  mHost.Transport().tempo = 96.0;
  mHost.Transport().beat = 12.5;
  Open();
  CAUTransportInfo transport(mHost.Plug(), mTimeStamp);
  EXPECT_EQ(96.0, transport.GetTempo());
  EXPECT_EQ(12.5, transport.GetBeatPosition());
  EXPECT_EQ(96.0, transport.GetTempo());
  EXPECT_EQ(1, mHost.Transport().beatAndTempoCalls);
  EXPECT_EQ(0, mHost.Transport().musicalTimeCalls) << "asked only when one of its values is read";
  EXPECT_EQ(0, mHost.Transport().transportStateCalls);

  // The counter runs on across readers, so this reader's single read takes it from 1 to 2.
  CAUTransportInfo next(mHost.Plug(), mTimeStamp);
  next.GetBeatPosition();
  EXPECT_EQ(2, mHost.Transport().beatAndTempoCalls) << "nothing is kept across blocks";
}

TEST_F(AUTransportInfoTest, NumeratorRoundsHalfAwayFromZero)
{
  Open();
  struct Case
  {
    float numerator;
    int expected;
  };
  // Both halves are exact in float. Rounding by floor(x + 0.5) would pass 2.5 but turn -2.5 into
  // -2.
  for (Case c : {Case{2.5f, 3}, Case{-2.5f, -3}, Case{3.4f, 3}, Case{7.0f, 7}}) {
    mHost.Transport().numerator = c.numerator;
    mHost.Transport().denominator = 8;
    mHost.Transport().measureDownBeat = 16.0;
    CAUTransportInfo transport(mHost.Plug(), mTimeStamp);
    EXPECT_EQ(c.expected, transport.GetTimeSigNumerator()) << c.numerator;
    EXPECT_EQ(8, transport.GetTimeSigDenominator());
    EXPECT_EQ(16.0, transport.GetBarStartPosition());
  }
}

TEST_F(AUTransportInfoTest, TransportStateGivesPlayPositionAndCycle)
{
  mHost.Transport().playing = true;
  mHost.Transport().cycling = true;
  mHost.Transport().cycleStart = 4.0;
  mHost.Transport().cycleEnd = 8.0;
  // The half sample tells the two getters apart: the position rounds up to 88201, while the time
  // must still come from 88200.5.
  mHost.Transport().samplePosition = 88200.5;
  Open();
  CAUTransportInfo transport(mHost.Plug(), mTimeStamp);
  EXPECT_TRUE(transport.IsPlaying());
  EXPECT_TRUE(transport.IsCycling());
  EXPECT_FALSE(transport.IsRecording());
  EXPECT_EQ(88201, transport.GetSamplePosition());
  EXPECT_DOUBLE_EQ(88200.5 / 44100.0, transport.GetTimePosition()) << "the unrounded position over the rate";
  EXPECT_EQ(4.0, transport.GetCycleStart());
  EXPECT_EQ(8.0, transport.GetCycleEnd());
  // Seven getters were read above, all served by one call.
  EXPECT_EQ(1, mHost.Transport().transportStateCalls);
}

TEST_F(AUTransportInfoTest, MissingCallbacksGiveZeroAndFalse)
{
  mHost.Transport().offerTransportState = false;
  mHost.Transport().offerBeatAndTempo = false;
  // Set although the callback is withheld, so the false and 0 below can't be mistaken for the
  // host's real answers.
  mHost.Transport().playing = true;
  mHost.Transport().samplePosition = 1000.0;
  Open();
  CAUTransportInfo transport(mHost.Plug(), mTimeStamp);
  EXPECT_FALSE(transport.IsPlaying());
  EXPECT_EQ(0, transport.GetSamplePosition());
  EXPECT_EQ(0.0, transport.GetTimePosition());
  EXPECT_EQ(0.0, transport.GetTempo());
  EXPECT_EQ(0, mHost.Transport().transportStateCalls);
  EXPECT_EQ(4, transport.GetTimeSigNumerator()) << "the callbacks offered still answer";

  // A host that installed no callbacks at all.
  AUPlugTest::CPlugHost bare;
  ASSERT_EQ(noErr, bare.Open());
  CAUTransportInfo none(bare.Plug(), mTimeStamp);
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_EQ(0, none.GetTimeSigDenominator());
}

TEST_F(AUTransportInfoTest, FrameRateCodesFromTheSMPTEType)
{
  Open();
  // Indexed by the SMPTE type. Types may share a code: 6 and 8 give 10, 7 and 9 give 9, and 10, 12
  // and 13 give 0, as a stamp without SMPTE time does.
  const int codes[] = {1, 2, 6, 5, 3, 4, 10, 9, 10, 9, 0, 7, 0, 0};
  for (UInt32 type = 0; type < 14; ++type) {
    mTimeStamp.mFlags = kAudioTimeStampSMPTETimeValid;
    mTimeStamp.mSMPTETime.mType = type;
    CAUTransportInfo transport(mHost.Plug(), mTimeStamp);
    EXPECT_EQ(codes[type], transport.GetFrameRate()) << "type " << type;
  }
  mTimeStamp.mSMPTETime.mType = 1;
  mTimeStamp.mSMPTETime.mSubframes = 20;
  mTimeStamp.mSMPTETime.mSubframeDivisor = 80;
  EXPECT_EQ(0.25, CAUTransportInfo(mHost.Plug(), mTimeStamp).GetFrameFraction());
  // A zero divisor must yield 0.0 instead of a division by zero.
  mTimeStamp.mSMPTETime.mSubframeDivisor = 0;
  EXPECT_EQ(0.0, CAUTransportInfo(mHost.Plug(), mTimeStamp).GetFrameFraction());
  // Type 1 and 20/80 stay in the stamp and would read 2 and 0.25, so the zeros below show that the
  // flag decides.
  mTimeStamp.mFlags = kAudioTimeStampSampleTimeValid;
  mTimeStamp.mSMPTETime.mSubframeDivisor = 80;
  EXPECT_EQ(0, CAUTransportInfo(mHost.Plug(), mTimeStamp).GetFrameRate()) << "no SMPTE";
  EXPECT_EQ(0.0, CAUTransportInfo(mHost.Plug(), mTimeStamp).GetFrameFraction());
}

} // namespace
