/*
 * Tracks a position between 0 (side A) and 1 (side B) and a signed step per sample. The rate must
 * be set before the duration, because the step is computed only in SetDuration. Process hands both
 * to the stream routine while a fade runs and otherwise copies the settled side.
 */
#include "Corvel/Audio/DSP/CCrossFader.h"

#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

CCrossFader::CCrossFader() : mSampleRate(0.0), mFading(false), mPosition(0.0f), mIncrement(0.0f), mTarget(false) {}

CCrossFader::~CCrossFader() {}

void CCrossFader::Settle()
{
  mFading = false;
  mPosition = mTarget ? 1.0f : 0.0f;
}

void CCrossFader::SetSampleRate(double sampleRate)
{
  mSampleRate = sampleRate;
  Settle();
}

void CCrossFader::Reset()
{
  Settle();
}

void CCrossFader::SetDuration(double milliseconds)
{
  float step = 0.0f;
  if (mSampleRate > 0.0 && milliseconds > 0.0)
    step = static_cast<float>(1.0 / (0.001 * milliseconds * mSampleRate));
  mIncrement = mTarget ? step : -step;
}

void CCrossFader::SetState(bool target)
{
  if (target == mTarget)
    return;
  mTarget = target;
  // Flipping the sign keeps the step pointing towards the target.
  mIncrement = -mIncrement;
  if (mIncrement == 0.0f)
    Settle();
  else
    mFading = true;
}

void CCrossFader::Process(Containers::IConstVector<IAudioStream> const& a,
                          Containers::IConstVector<IAudioStream> const& b, Containers::IVector<IAudioStream>& output,
                          int count) noexcept
{
  if (mFading)
    mFading = CrossFadeStreams(a, b, output, count, mPosition, -1, mIncrement);
  else
    CopyStreams(mTarget ? b : a, output, count);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
