/*
 * Supplies the audio, MIDI and timing inputs a test hands to a processor. FillRamp and FillValue
 * size a stream collection and overwrite its samples, one pattern naming the channel and frame,
 * the other constant. The transport answers from public fields that a test can change between
 * blocks, while a few of its answers are fixed.
 */
#pragma once
// Streams, events and transport for driving a CAUAudioProcessor in tests.

#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"

namespace CorvelTest {
namespace AUHostTest {

typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CDynamicAudioStream,
                                                  Corvel::Audio::DSP::IAudioStream>
  CStreams;
// Shares the IAudioStream interface with CStreams but not its element class; the fill functions
// take CStreams alone.
typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CAudioStream, Corvel::Audio::DSP::IAudioStream>
  CStridedStreams;
typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::MIDI::CMIDIEvent,
                                                  Corvel::Audio::MIDI::IConstMIDIEvent,
                                                  Corvel::Containers::IConstVector<Corvel::Audio::MIDI::IConstMIDIEvent>>
  CEvents;

// By default the beat, 3.25, lies a quarter past the bar start at 3.0 and before the cycle start
// at 4.0.
class CTestTransport : public Corvel::Audio::DSP::ITransportInfo
{
public:
  double GetTempo() override { return mTempo; }
  int GetTimeSigNumerator() override { return mNumerator; }
  int GetTimeSigDenominator() override { return mDenominator; }
  bool IsPlaying() override { return mPlaying; }
  bool IsCycling() override { return mCycling; }
  bool IsRecording() override { return false; }
  int64_t GetSamplePosition() override { return mSamplePosition; }
  // Stays 0 whatever mSamplePosition holds, so the two positions are not derived from each other.
  double GetTimePosition() override { return 0.0; }
  double GetBeatPosition() override { return mBeat; }
  double GetBarStartPosition() override { return mDownBeat; }
  double GetCycleStart() override { return 4.0; }
  double GetCycleEnd() override { return 8.0; }
  int GetFrameRate() override { return 0; }
  double GetFrameFraction() override { return 0.0; }

  double mTempo = 120.0;
  int mNumerator = 3;
  int mDenominator = 8;
  bool mPlaying = false;
  bool mCycling = false;
  int64_t mSamplePosition = 1000;
  double mBeat = 3.25;
  double mDownBeat = 3.0;
};

// Contiguous streams: channel c of input holds c * 1000 + i + 1 at frame i.
inline void FillRamp(CStreams& streams, int channels, int frames)
{
  streams.SetSize(channels, false);
  for (int c = 0; c < channels; ++c) {
    streams.GetElement(c).SetLength(frames);
    // Starting at 1 keeps silence distinct from the ramp. Channel 1 begins at 1001, which channel
    // 0 reaches at frame 1000, so values identify a channel only up to 1000 frames.
    for (int i = 0; i < frames; ++i)
      streams.GetElement(c).GetData()[i] = static_cast<float>(c * 1000 + i + 1);
  }
}

inline void FillValue(CStreams& streams, int channels, int frames, float value)
{
  streams.SetSize(channels, false);
  for (int c = 0; c < channels; ++c) {
    streams.GetElement(c).SetLength(frames);
    for (int i = 0; i < frames; ++i)
      streams.GetElement(c).GetData()[i] = value;
  }
}

} // namespace AUHostTest
} // namespace CorvelTest
