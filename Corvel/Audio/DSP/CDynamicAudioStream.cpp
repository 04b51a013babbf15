/*
 * Keeps a resizable block of samples together with a silence flag, and ties the two: a change of
 * the flag zeroes the samples, and asking for writable data drops the flag.
 */
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"

#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

void ZeroSamples(float* samples, int first, int last)
{
  if (samples != nullptr && last > first)
    std::memset(samples + first, 0, sizeof(float) * static_cast<size_t>(last - first));
}

} // namespace

CDynamicAudioStream::CDynamicAudioStream() : mBuffer(), mSilent(false) {}

CDynamicAudioStream::CDynamicAudioStream(CDynamicAudioStream const& other)
    : IAudioStream(), mBuffer(other.mBuffer), mSilent(other.mSilent)
{
}

CDynamicAudioStream& CDynamicAudioStream::operator=(CDynamicAudioStream const& other)
{
  if (this != &other)
  {
    const int size = other.mBuffer.GetSize();
    mBuffer.SetSize(size, true);
    if (size > 0)
      std::memcpy(mBuffer.GetData(), other.mBuffer.GetData(), sizeof(float) * static_cast<size_t>(size));
    mSilent = other.mSilent;
  }
  return *this;
}

CDynamicAudioStream::~CDynamicAudioStream() = default;

float* CDynamicAudioStream::GetData()
{
  // The caller may write through the pointer, so the stream can no longer claim to be silent.
  mSilent = false;
  return mBuffer.GetData();
}

void CDynamicAudioStream::SetSilent(bool silent)
{
  if (silent == mSilent)
    return;
  mSilent = silent;
  // Goes to mBuffer directly, because this class's own GetData would reset the flag just set.
  ZeroSamples(mBuffer.GetData(), 0, mBuffer.GetSize());
}

void CDynamicAudioStream::SetLength(int length)
{
  if (length < 0)
    length = 0;
  const int oldLength = mBuffer.GetSize();
  mBuffer.SetSize(length, false);
  // Growing from 64 to 128 zeroes samples 64 to 127; when shrinking, the range is empty.
  ZeroSamples(mBuffer.GetData(), oldLength, length);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
