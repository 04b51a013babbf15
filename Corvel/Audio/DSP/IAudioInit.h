#pragma once
// The audio set-up record that the plug-in shell and the slot action hand to hosted plug-in slot values,
// and the interface through which a value receives it. A slot adjusts the record (IAudioInitConfig) before
// it initialises its plug-in, then picks the plug-in's configuration with the two bus counts.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace DSP {

struct AudioInitSettings
{
  double mSampleRate = 0.0;
  // Largest block in frames; 0: not given.
  int mMaxBlockSize = 0;
  // Connected input and output channels; -1: not given.
  int mInputs = -1;
  int mOutputs = -1;
  // Bus counts passed to FindIOConfiguration; 0: any number.
  int mInputBusses = 0;
  int mOutputBusses = 0;
  // The record's last word: carried along unchanged by everything that adjusts the record. Flags of the
  // host's rendering (kAudioInitOffline).
  uint32_t mLastWord = 0;
};

// Bit of the last word: the host renders offline (blocks come as fast as they are made, not in real time).
constexpr uint32_t kAudioInitOffline = 1u;

inline bool IsOffline(AudioInitSettings const& settings)
{
  return (settings.mLastWord & kAudioInitOffline) != 0;
}

// Equal when the sample rates compare equal and all six integers are equal.
inline bool operator==(AudioInitSettings const& a, AudioInitSettings const& b)
{
  return a.mSampleRate == b.mSampleRate && a.mMaxBlockSize == b.mMaxBlockSize && a.mInputs == b.mInputs &&
         a.mOutputs == b.mOutputs && a.mInputBusses == b.mInputBusses && a.mOutputBusses == b.mOutputBusses &&
         a.mLastWord == b.mLastWord;
}

inline bool operator!=(AudioInitSettings const& a, AudioInitSettings const& b)
{
  return !(a == b);
}

class IAudioInit
{
public:
  // "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}"
  static char const* const kInterfaceID;

  virtual void Init(AudioInitSettings const& settings) = 0;
  virtual ~IAudioInit() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
