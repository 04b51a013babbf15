#pragma once
// CCrossFader: a linear switch between two sets of streams, side A and side B. While a fade runs the output
// is A + (B - A) * position, position moving by a fixed step per sample towards the target side; once the
// target is reached the output is a plain copy of that side. There is no latency handling: both sides must
// be aligned in time. The multiband core switches its band outputs with it.
//
//   SetSampleRate / SetDuration (ms)  ->  SetState (target)  ->  Process every block

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CCrossFader
{
public:
  CCrossFader();
  virtual ~CCrossFader();

  // Stops any fade and settles on the target side.
  void SetSampleRate(double sampleRate);
  // Stops any fade and settles on the target side.
  void Reset();
  // The step per sample: 1 / (0.001 * ms * sampleRate); 0 (switching at once) while rate or time is not
  // positive. Signed towards the current target.
  void SetDuration(double milliseconds);
  // Starts a fade towards target (false: A, true: B) when it differs from the current one; a fade that is
  // running reverses from where it is. Without a step the switch is immediate.
  void SetState(bool target);
  // Writes count samples of every output channel (a narrower side repeats its last channel).
  void Process(Containers::IConstVector<IAudioStream> const& a, Containers::IConstVector<IAudioStream> const& b,
               Containers::IVector<IAudioStream>& output, int count) noexcept;

  double GetSampleRate() const { return mSampleRate; }
  bool IsFading() const { return mFading; }
  float GetPosition() const { return mPosition; }
  float GetIncrement() const { return mIncrement; }
  bool GetState() const { return mTarget; }

private:
  void Settle();

  double mSampleRate;
  bool mFading;
  float mPosition;
  float mIncrement;
  bool mTarget;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
