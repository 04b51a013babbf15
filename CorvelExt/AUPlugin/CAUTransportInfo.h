#pragma once
// CAUTransportInfo: the block's transport information over the host callbacks that the Audio Unit base
// layer keeps (beat and tempo, musical time, transport state) and the block's time stamp. Each callback is
// asked at most once, the first time one of its values is read; a missing or failing callback gives 0 / false
// for its values for the rest of the block. Lives on the render thread for one block.

#include <cstdint>

#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Platform/AudioUnit/AUBase.h"

namespace CorvelExt {
namespace AUPlugin {

class CAUTransportInfo : public Corvel::Audio::DSP::ITransportInfo
{
public:
  // Reads the host callbacks and the sample rate of audioUnit; timeStamp is the block's.
  CAUTransportInfo(AUBase& audioUnit, AudioTimeStamp const& timeStamp);

  double GetTempo() override;
  int GetTimeSigNumerator() override;
  int GetTimeSigDenominator() override;
  bool IsPlaying() override;
  bool IsCycling() override;
  // Not reported by Audio Unit hosts: always false.
  bool IsRecording() override { return false; }
  int64_t GetSamplePosition() override;
  double GetTimePosition() override;
  double GetBeatPosition() override;
  double GetBarStartPosition() override;
  double GetCycleStart() override;
  double GetCycleEnd() override;
  // The SMPTE type of the time stamp as a frame-rate code; 0 without SMPTE.
  int GetFrameRate() override;
  // Subframes over the subframe divisor; 0 without SMPTE or divisor.
  double GetFrameFraction() override;

private:
  void FetchBeatAndTempo();
  void FetchMusicalTime();
  void FetchTransportState();

  AUBase& mAudioUnit;
  AudioTimeStamp const& mTimeStamp;
  bool mBeatAndTempoFetched = false;
  bool mBeatAndTempoValid = false;
  bool mMusicalTimeFetched = false;
  bool mMusicalTimeValid = false;
  bool mTransportStateFetched = false;
  bool mTransportStateValid = false;
  double mCurrentBeat = 0.0;
  double mTempo = 0.0;
  int mNumerator = 0;
  int mDenominator = 0;
  int64_t mSamplePosition = 0;
  double mTimePosition = 0.0;
  double mBarStartBeat = 0.0;
  bool mPlaying = false;
  bool mCycling = false;
  double mCycleStart = 0.0;
  double mCycleEnd = 0.0;
};

} // namespace AUPlugin
} // namespace CorvelExt
