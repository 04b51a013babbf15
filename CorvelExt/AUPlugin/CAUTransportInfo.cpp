/*
 * Answers transport questions (tempo, meter, play state, positions, cycle range, SMPTE frame) by
 * asking the host through the Audio Unit or reading the block's time stamp. The host's answers
 * come in three groups, and a getter first runs its group's fetch, then returns the stored member.
 * Getters can therefore be called in any order, and those sharing a group share one host call. The
 * two frame getters make no host call and depend only on the time stamp.
 */
#include "CorvelExt/AUPlugin/CAUTransportInfo.h"

#include <cmath>

namespace CorvelExt {
namespace AUPlugin {

namespace {

// Frame-rate codes by SMPTE type 0..11.
constexpr int kFrameRateCodes[] = {1, 2, 6, 5, 3, 4, 10, 9, 10, 9, 0, 7};

} // namespace

CAUTransportInfo::CAUTransportInfo(AUBase& audioUnit, AudioTimeStamp const& timeStamp)
  : mAudioUnit(audioUnit), mTimeStamp(timeStamp)
{
}

void CAUTransportInfo::FetchBeatAndTempo()
{
  if (mBeatAndTempoFetched)
    return;
  // Set before the call, so a host that fails is not asked again by the next getter. On failure
  // the members keep the values they already had.
  mBeatAndTempoFetched = true;
  Float64 beat = 0.0, tempo = 0.0;
  mBeatAndTempoValid = mAudioUnit.CallHostBeatAndTempo(&beat, &tempo) == noErr;
  if (mBeatAndTempoValid) {
    mCurrentBeat = beat;
    mTempo = tempo;
  }
}

void CAUTransportInfo::FetchMusicalTime()
{
  if (mMusicalTimeFetched)
    return;
  mMusicalTimeFetched = true;
  UInt32 deltaToNextBeat = 0, denominator = 0;
  Float32 numerator = 0.0f;
  Float64 downBeat = 0.0;
  mMusicalTimeValid =
    mAudioUnit.CallHostMusicalTimeLocation(&deltaToNextBeat, &numerator, &denominator, &downBeat) == noErr;
  if (mMusicalTimeValid) {
    // std::lround rounds half away from zero; a value beyond int gives 0.
    mNumerator = std::isfinite(numerator) && std::fabs(numerator) < 2.0e9f ? static_cast<int>(std::lround(numerator))
                                                                           : 0;
    mDenominator = static_cast<int>(denominator);
    mBarStartBeat = downBeat;
  }
}

void CAUTransportInfo::FetchTransportState()
{
  if (mTransportStateFetched)
    return;
  mTransportStateFetched = true;
  Boolean playing = false, changed = false, cycling = false;
  Float64 sample = 0.0, cycleStart = 0.0, cycleEnd = 0.0;
  mTransportStateValid =
    mAudioUnit.CallHostTransportState(&playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd) == noErr;
  if (mTransportStateValid) {
    mPlaying = playing != 0;
    mCycling = cycling != 0;
    mCycleStart = cycleStart;
    mCycleEnd = cycleEnd;
    // The limit lies just under the int64_t maximum of about 9.22e18, since llround has no defined
    // result beyond it. NaN and infinity also give 0.
    mSamplePosition = std::isfinite(sample) && std::fabs(sample) < 9.0e18 ? static_cast<int64_t>(std::llround(sample))
                                                                          : 0;
    const double rate = mAudioUnit.GetSampleRate();
    // Seconds, taken from the unrounded sample: 96000 at a rate of 48000 gives 2.0. A zero rate
    // gives 0 instead of a division by zero.
    mTimePosition = rate != 0.0 ? sample / rate : 0.0;
  }
}

double CAUTransportInfo::GetTempo()
{
  FetchBeatAndTempo();
  return mTempo;
}

int CAUTransportInfo::GetTimeSigNumerator()
{
  FetchMusicalTime();
  return mNumerator;
}

int CAUTransportInfo::GetTimeSigDenominator()
{
  FetchMusicalTime();
  return mDenominator;
}

bool CAUTransportInfo::IsPlaying()
{
  FetchTransportState();
  return mPlaying;
}

bool CAUTransportInfo::IsCycling()
{
  FetchTransportState();
  return mCycling;
}

int64_t CAUTransportInfo::GetSamplePosition()
{
  FetchTransportState();
  return mSamplePosition;
}

double CAUTransportInfo::GetTimePosition()
{
  FetchTransportState();
  return mTimePosition;
}

double CAUTransportInfo::GetBeatPosition()
{
  FetchBeatAndTempo();
  return mCurrentBeat;
}

double CAUTransportInfo::GetBarStartPosition()
{
  FetchMusicalTime();
  return mBarStartBeat;
}

double CAUTransportInfo::GetCycleStart()
{
  FetchTransportState();
  return mCycleStart;
}

double CAUTransportInfo::GetCycleEnd()
{
  FetchTransportState();
  return mCycleEnd;
}

int CAUTransportInfo::GetFrameRate()
{
  if (!(mTimeStamp.mFlags & kAudioTimeStampSMPTETimeValid))
    return 0;
  const UInt32 type = mTimeStamp.mSMPTETime.mType;
  // The type comes from the host, so it is checked against the table's 12 entries: type 2 gives 6,
  // type 12 gives 0.
  return type < sizeof kFrameRateCodes / sizeof kFrameRateCodes[0] ? kFrameRateCodes[type] : 0;
}

double CAUTransportInfo::GetFrameFraction()
{
  if (!(mTimeStamp.mFlags & kAudioTimeStampSMPTETimeValid) || mTimeStamp.mSMPTETime.mSubframeDivisor == 0)
    return 0.0;
  // The cast comes first to avoid integer division: 20 subframes with a divisor of 80 give 0.25,
  // not 0.
  return static_cast<double>(mTimeStamp.mSMPTETime.mSubframes) / mTimeStamp.mSMPTETime.mSubframeDivisor;
}

} // namespace AUPlugin
} // namespace CorvelExt
