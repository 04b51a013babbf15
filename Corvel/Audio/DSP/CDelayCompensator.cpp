/*
 * Holds back each channel of a block by a whole number of samples, using one ring buffer per
 * channel. SetChannels keeps the rings and the delays equally long, and Setup sizes and clears the
 * rings; delays set afterwards are limited to what the rings hold. Process and Write both record
 * input, but Write leaves the outputs alone, so an owner can switch between them while the history
 * runs on. A context without inputs drains the rings through ProcessTail, which counts drained
 * samples in mTailCounter until the longest delay has passed; new input sets that counter back to
 * zero.
 */
#include "Corvel/Audio/DSP/CDelayCompensator.h"

#include <cstddef>
#include <cstring>

#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

int Limit(int value, int low, int high)
{
  return value < low ? low : (value > high ? high : value);
}

// The samples that both streams hold, at most count.
int CommonFrames(IAudioStream const& a, IAudioStream const& b, int count)
{
  if (a.GetLength() < count)
    count = a.GetLength();
  if (b.GetLength() < count)
    count = b.GetLength();
  return count > 0 ? count : 0;
}

} // namespace

CDelayCompensator::CDelayCompensator(int channels) : mMaxDelay(0), mTailCounter(0)
{
  SetChannels(channels);
}

CDelayCompensator::CDelayCompensator(CDelayCompensator const& other)
    : mBuffers(other.mBuffers), mDelays(other.mDelays), mMaxDelay(other.mMaxDelay), mTailCounter(other.mTailCounter)
{
}

CDelayCompensator& CDelayCompensator::operator=(CDelayCompensator const& other)
{
  if (this != &other)
  {
    mBuffers = other.mBuffers;
    mDelays = other.mDelays;
    mMaxDelay = other.mMaxDelay;
    mTailCounter = other.mTailCounter;
  }
  return *this;
}

CDelayCompensator::~CDelayCompensator()
{
}

void CDelayCompensator::SetChannels(int channels)
{
  channels = Limit(channels, 0, kMaxChannels);
  const std::size_t oldCount = mBuffers.size();
  // Channels that remain keep their ring and delay. The two vectors must stay equally long, since
  // SetDelay and Process index both with the same channel number.
  mBuffers.resize(static_cast<std::size_t>(channels));
  mDelays.resize(static_cast<std::size_t>(channels), 0);
  for (std::size_t c = oldCount; c < mBuffers.size(); ++c)
    mBuffers[c].SetCount(0);  // one sample
}

void CDelayCompensator::Setup(int maxDelay, int channels)
{
  if (channels >= 0)
    SetChannels(channels);
  mMaxDelay = Limit(maxDelay, 0, kMaxDelay);
  for (Core::TCircularBuffer<float>& buffer : mBuffers)
  {
    // A ring only grows here: one of 1024 samples keeps that size when maxDelay drops to 100, and
    // SetDelay can then still go up to 1024.
    if (buffer.mSize < Core::TCircularBuffer<float>::RoundSize(mMaxDelay))
      buffer.SetCount(mMaxDelay);
    // Cleared whether or not the ring grew, so nothing recorded before the set-up can come out
    // after it.
    for (int i = 0; i < buffer.mSize; ++i)
      buffer.mBuffer[i] = 0.0f;
    buffer.mPosition = 0;
  }
  for (int& delay : mDelays)
    delay = Limit(delay, 0, mMaxDelay);
  mTailCounter = 0;
}

void CDelayCompensator::Clear() noexcept
{
  // mTailCounter is left alone too, so a drain that has begun keeps its length and gives zeros for
  // the rest.
  for (Core::TCircularBuffer<float>& buffer : mBuffers)
    for (int i = 0; i < buffer.mSize; ++i)
      buffer.mBuffer[i] = 0.0f;
}

void CDelayCompensator::SetDelay(int delay) noexcept
{
  // The limit is the ring's real size, not mMaxDelay. A delay equal to the size works because
  // Process reads a slot before it overwrites it.
  for (std::size_t c = 0; c < mDelays.size(); ++c)
    mDelays[c] = Limit(delay, 0, mBuffers[c].mSize);
}

void CDelayCompensator::SetChannelDelay(int channel, int delay) noexcept
{
  if (channel < 0 || channel >= static_cast<int>(mDelays.size()))
    return;
  mDelays[static_cast<std::size_t>(channel)] = Limit(delay, 0, mBuffers[static_cast<std::size_t>(channel)].mSize);
}

bool CDelayCompensator::Process(CProcessContext const& context) noexcept
{
  if (context.mOutputs == nullptr)
    return false;
  if (context.mInputs == nullptr)
    return ProcessTail(context);
  mTailCounter = 0;
  Containers::IVector<IAudioStream>& inputs = *context.mInputs;
  Containers::IVector<IAudioStream>& outputs = *context.mOutputs;
  int channels = GetChannelsCount();
  if (inputs.GetCount() < channels)
    channels = inputs.GetCount();
  if (outputs.GetCount() < channels)
    channels = outputs.GetCount();
  for (int c = 0; c < channels; ++c)
  {
    IAudioStream const& input = inputs.GetItem(c);
    IAudioStream& output = outputs.GetItem(c);
    Core::TCircularBuffer<float>& ring = mBuffers[c];
    const int frames = CommonFrames(input, output, context.mSampleCount);
    float const* in = input.GetConstData();
    if (in == nullptr || ring.mBuffer == nullptr)
    {
      ClearStreamSamples(output, frames);
      continue;
    }
    const int inStride = input.GetStride();
    const int mask = ring.mMask;
    float* data = ring.mBuffer;
    int position = ring.mPosition;
    const int delay = mDelays[c];
    float* out = delay > 0 ? output.GetData() : nullptr;
    if (out != nullptr)
    {
      const int outStride = output.GetStride();
      for (int i = 0; i < frames; ++i)
      {
        // With mask 7, position 2 and delay 3 this reads slot 0, and the new sample then goes to
        // slot 3. With delay 8 the index is -5 & 7 = 3, the very slot about to be overwritten, so
        // the read must come first.
        const float delayedSample = data[(position + 1 - delay) & mask];
        position = (position + 1) & mask;
        // The input sample is taken before the output sample is stored, which lets both streams
        // share memory.
        data[position] = *in;
        *out = delayedSample;
        in += inStride;
        out += outStride;
      }
    }
    else
    {
      // Recorded even when the output has no memory, so the ring stays in step with the input.
      for (int i = 0; i < frames; ++i)
      {
        position = (position + 1) & mask;
        data[position] = *in;
        in += inStride;
      }
      // For delay 0 the output's data was not requested above, so the block is passed on here.
      if (delay == 0)
        CopyStream(input, output, frames);
    }
    ring.mPosition = position;
  }
  // Outputs that have a ring but no input are flagged silent. With 4 rings, 2 inputs and 6 outputs
  // these are outputs 2 and 3, while 4 and 5 are not touched.
  int silent = outputs.GetCount();
  if (GetChannelsCount() < silent)
    silent = GetChannelsCount();
  for (int c = channels; c < silent; ++c)
    outputs.GetItem(c).SetSilent(true);
  return true;
}

bool CDelayCompensator::ProcessTail(CProcessContext const& context) noexcept
{
  if (context.mOutputs == nullptr)
    return false;
  Containers::IVector<IAudioStream>& outputs = *context.mOutputs;
  int channels = GetChannelsCount();
  if (outputs.GetCount() < channels)
    channels = outputs.GetCount();
  if (channels < 1)
    return false;
  for (int c = 0; c < channels; ++c)
  {
    IAudioStream& output = outputs.GetItem(c);
    int frames = context.mSampleCount;
    if (output.GetLength() < frames)
      frames = output.GetLength();
    Core::TCircularBuffer<float>& ring = mBuffers[c];
    const int delay = mDelays[c];
    float* out = delay > 0 && ring.mBuffer != nullptr ? output.GetData() : nullptr;
    if (out == nullptr)
    {
      ClearStreamSamples(output, frames);
      continue;
    }
    const int outStride = output.GetStride();
    const int mask = ring.mMask;
    float* data = ring.mBuffer;
    int position = ring.mPosition;
    for (int i = 0; i < frames; ++i)
    {
      const float delayedSample = data[(position + 1 - delay) & mask];
      position = (position + 1) & mask;
      // Silence goes in behind the samples read, so once the delay has run through, the channel
      // gives zeros and not the old input again.
      data[position] = 0.0f;
      *out = delayedSample;
      out += outStride;
    }
    ring.mPosition = position;
  }
  // The test uses the count from before this block: with a longest delay of 100 and blocks of 64,
  // the calls see 0, 64 and 128 and return true, true and false.
  bool pending = false;
  for (int delay : mDelays)
    pending = pending || mTailCounter < delay;
  if (!pending)
    return false;
  // Reached only while samples are pending, so the counter stops growing during a long silence.
  mTailCounter += context.mSampleCount > 0 ? context.mSampleCount : 0;
  return true;
}

void CDelayCompensator::Write(CProcessContext const& context) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr)
    return;
  mTailCounter = 0;
  Containers::IVector<IAudioStream>& inputs = *context.mInputs;
  int channels = GetChannelsCount();
  if (inputs.GetCount() < channels)
    channels = inputs.GetCount();
  if (context.mOutputs->GetCount() < channels)
    channels = context.mOutputs->GetCount();
  for (int c = 0; c < channels; ++c)
  {
    IAudioStream const& input = inputs.GetItem(c);
    Core::TCircularBuffer<float>& ring = mBuffers[c];
    float const* in = input.GetConstData();
    if (in == nullptr || ring.mBuffer == nullptr)
      continue;
    int frames = context.mSampleCount;
    if (input.GetLength() < frames)
      frames = input.GetLength();
    const int inStride = input.GetStride();
    const int mask = ring.mMask;
    int position = ring.mPosition;
    // A block longer than the ring would wrap more than once, which two copies cannot express.
    if (inStride == 1 && frames > 0 && frames <= mask + 1)
    {
      // Contiguous input: the same writes as two copies, up to the ring's end and from its start.
      const int first = (position + 1) & mask;
      // In a ring of 8 with position 5, a block of 5 starts at slot 6: head is 2 for slots 6 and
      // 7, the other 3 go to slots 0 to 2, and the new position is (5 + 5) & 7 = 2.
      const int head = frames < mask + 1 - first ? frames : mask + 1 - first;
      std::memcpy(ring.mBuffer + first, in, static_cast<std::size_t>(head) * sizeof(float));
      std::memcpy(ring.mBuffer, in + head, static_cast<std::size_t>(frames - head) * sizeof(float));
      ring.mPosition = (position + frames) & mask;
      continue;
    }
    // Handles strided input and blocks longer than the ring, where later samples overwrite earlier
    // ones and the newest mask + 1 remain.
    for (int i = 0; i < frames; ++i)
    {
      position = (position + 1) & mask;
      ring.mBuffer[position] = *in;
      in += inStride;
    }
    ring.mPosition = position;
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
