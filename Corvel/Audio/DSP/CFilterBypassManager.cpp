/*
 * Switches a filter on and off without clicks by fading between its output and a dry copy of the
 * input, delayed by the filter's latency. Initialize comes first, since SetRampTime needs its
 * sample rate and latency; SetBypassed then starts a fade that the processing calls carry on block
 * by block. Switching on fades the filter's input in while the dry signal is heard, then fades its
 * output in; switching off runs the two fades in the opposite order. The sign of mIncrement gives
 * the direction: positive towards the filter, negative towards the dry path. A filter that handles
 * bypass itself gets the context unchanged.
 */
#include "Corvel/Audio/DSP/CFilterBypassManager.h"

#include <cstring>

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

// Takes and discards every MIDI event: the filter's MIDI output while it is bypassed.
class CDummyMidiTarget : public virtual MIDI::IMIDITarget
{
public:
  // Reports success, so the filter sees its events as accepted.
  bool SendEvent(MIDI::IConstMIDIEvent const&) override { return true; }
  bool SendEvents(Containers::IConstVector<MIDI::IConstMIDIEvent> const&) override { return true; }
};

// The MIDI input a bypassed filter sees.
class CNoMidiEvents : public virtual Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
  int GetCount() const override { return 0; }
  MIDI::IConstMIDIEvent const& GetItem(int) const override { return mEvent; }

private:
  struct CNoEvent : public virtual MIDI::IConstMIDIEvent
  {
    int32_t GetLength() const override { return 0; }
    uint8_t const* GetData() const override { return nullptr; }
    double GetTime() const override { return 0.0; }
  };
  // GetItem has to return a reference even though the count is 0, so one empty event is kept for
  // it.
  CNoEvent mEvent;
};

// The MIDI routing around a filter that is not active: the incoming events go straight to the output,
// and the filter sees none and sends to a dummy target. Must outlive the filter context it routes.
class CBypassedMidi
{
public:
  void Route(CProcessContext const& context, bool active, CProcessContext& filterContext)
  {
    // active is the state being switched to, so the MIDI routing changes with the first block
    // after the switch and does not wait for the audio fades.
    if (context.mMIDIOut == nullptr || active)
      return;
    if (context.mMIDIIn != nullptr && context.mMIDIIn->GetCount() > 0)
      context.mMIDIOut->SendEvents(*context.mMIDIIn);
    filterContext.mMIDIIn = &mNoEvents;
    filterContext.mMIDIOut = &mDummyTarget;
  }

private:
  CDummyMidiTarget mDummyTarget;
  CNoMidiEvents mNoEvents;
};

int Max(int a, int b) { return a > b ? a : b; }

// The dry path of a filter without inputs (and so without delay lines) is silence, so that fades and
// bypass write silence rather than leave what the outputs held.
Containers::IVector<IAudioStream>& DryPath(Containers::IVector<IAudioStream>& pushed, CEmptyStreams& silence)
{
  return pushed.GetCount() > 0 ? pushed : silence;
}
int Min(int a, int b) { return a < b ? a : b; }

} // namespace

CFilterBypassManagerBase::CFilterBypassManagerBase(CStreams* workBuffers)
    : mWorkBuffers(workBuffers), mSampleRate(0.0), mState(kStateSettled), mPosition(0.0f), mIncrement(0.0f),
      mActive(true), mFilter(nullptr), mLatency(0), mInputCount(0), mOutputCount(0)
{
}

// The copy works in its own scratch buffers but points to the same filter as the source until
// Initialize gives it another.
CFilterBypassManagerBase::CFilterBypassManagerBase(CFilterBypassManagerBase const& other, CStreams* workBuffers)
    : mWorkBuffers(workBuffers), mSampleRate(other.mSampleRate), mState(other.mState), mPosition(other.mPosition),
      mIncrement(other.mIncrement), mActive(other.mActive), mFilter(other.mFilter), mDelayLines(other.mDelayLines),
      mLatency(other.mLatency), mMaxBlockSize(other.mMaxBlockSize), mInputCount(other.mInputCount),
      mOutputCount(other.mOutputCount)
{
}

CFilterBypassManagerBase::~CFilterBypassManagerBase() {}

void CFilterBypassManagerBase::Initialize(double sampleRate, IFilter* filter, int maxBlockSize)
{
  mFilter = filter;
  // A newly attached filter has to learn the bypass state that was set before it came.
  if (mFilter != nullptr)
    mFilter->SetBypass(!mActive);
  mSampleRate = sampleRate;
  mMaxBlockSize = maxBlockSize > 0 ? maxBlockSize : 0;
  mLatency = 0;
  mInputCount = 0;
  mOutputCount = 0;
  if (mFilter != nullptr)
  {
    // Must come before the delay lines are sized, as their length includes the latency.
    RefreshLatency();
    IIOConfiguration const& configuration = mFilter->GetCurrentIOConfiguration();
    mInputCount = configuration.GetInputInfos().GetCount();
    mOutputCount = configuration.GetOutputInfos().GetCount();
  }
  // The larger count is needed because the input fade puts the faded inputs in these buffers and
  // lets the filter write its outputs over them.
  mWorkBuffers->SetSize(Max(mInputCount, mOutputCount), false);
  mDelayLines.SetSize(mInputCount, true);
  if (maxBlockSize < 1)
  {
    for (int i = 0; i < mDelayLines.GetCount(); ++i)
      mDelayLines.GetElement(i).SetLength(mLatency);
  }
  else
  {
    for (int i = 0; i < mWorkBuffers->GetCount(); ++i)
      mWorkBuffers->GetElement(i).SetLength(maxBlockSize);
    // Each line holds the history followed by one block: latency 512 and blocks of 256 need 768
    // samples.
    for (int i = 0; i < mDelayLines.GetCount(); ++i)
      mDelayLines.GetElement(i).SetLength(mLatency + maxBlockSize);
  }
  ClearStreams(mDelayLines);
  mState = kStateSettled;
  mPosition = mActive ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::SetRampTime(double milliseconds)
{
  if (mSampleRate <= 0.0 || milliseconds <= 0.0)
  {
    // An increment of zero means switching without a fade; -0.0f compares equal to 0.0f, so
    // SetBypassed treats both alike.
    mIncrement = mActive ? 0.0f : -0.0f;
    mState = kStateSettled;
    return;
  }
  // 0.001 is taken in single precision, as the stored fade times always were.
  const double samples = static_cast<double>(0.001f) * milliseconds * mSampleRate;
  float step = static_cast<float>(1.0 / samples);
  // A ramp lasts at least as long as the latency: 10 ms at 48 kHz is about 480 samples, but a
  // latency of 1024 stretches it to 1024. When switching on, the filter's delayed output has then
  // reached the faded-in input before the output fade starts.
  if (mLatency >= 1)
  {
    const float latencyStep = static_cast<float>(1.0 / static_cast<double>(mLatency));
    if (latencyStep < step)
      step = latencyStep;
  }
  // State and position stay, so a running fade goes on from where it is with the new step.
  mIncrement = mActive ? step : -step;
}

void CFilterBypassManagerBase::ResetRamp() noexcept
{
  // Jumps to the end of a running fade; mIncrement stays ready for the next switch.
  mState = kStateSettled;
  mPosition = mActive ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::ReserveDryPath()
{
  if (mFilter == nullptr || mFilter->HandlesBypass())
    return;
  RefreshLatency();
  // After the latency has grown, this gives PushDryPath room for blocks of up to mMaxBlockSize
  // without allocating.
  const int room = mLatency + mMaxBlockSize;
  for (int i = 0; i < mDelayLines.GetCount(); ++i)
  {
    CDynamicAudioStream& line = mDelayLines.GetElement(i);
    if (line.GetCapacity() >= room)
      continue;
    // The capacity grows; the length and the history stay.
    const int held = line.GetLength();
    line.SetLength(room);
    line.SetLength(held);
  }
}

void CFilterBypassManagerBase::ClearDryPath() noexcept
{
  ClearStreams(mDelayLines);
}

void CFilterBypassManagerBase::SetBypassed(bool bypassed) noexcept
{
  if (mFilter != nullptr)
    mFilter->SetBypass(bypassed);
  if (!bypassed == mActive)
    return;
  mActive = !bypassed;
  // Negated even while a fade is running: that fade then turns round from its present position,
  // and no new one is started below.
  mIncrement = -mIncrement;
  if (mIncrement == 0.0f || mState != kStateSettled)
    return;
  // Switching on starts with the input at silence, switching off with the output fully on the
  // filter.
  if (mActive)
  {
    mState = kStateInputFade;
    mPosition = 0.0f;
  }
  else
  {
    mState = kStateOutputFade;
    mPosition = 1.0f;
  }
}

void CFilterBypassManagerBase::RefreshLatency() noexcept
{
  const int latency = mFilter->GetLatency();
  // Read again for every block, because a filter may change its latency while running.
  mLatency = latency > 0 ? (latency < kMaxLatency ? latency : kMaxLatency) : 0;
}

void CFilterBypassManagerBase::EndInputFade() noexcept
{
  // When rising, the filter now has its full input and its output can be faded in from the dry
  // signal. When falling, its input has reached silence and the switch is complete.
  if (mIncrement >= 0.0f)
  {
    mState = kStateOutputFade;
    mPosition = 0.0f;
  }
  else
  {
    mState = kStateSettled;
  }
}

void CFilterBypassManagerBase::PrepareWorkBuffers(int count, int sampleCount) noexcept
{
  mWorkBuffers->SetSize(count, false);
  for (int i = 0; i < count; ++i)
    mWorkBuffers->GetElement(i).SetLength(sampleCount);
}

// Builds the dry signal in each delay line as latency samples of history followed by the new
// block. Readers start at index 0, so the block they take is the input from latency samples ago.
// Without latency the input itself is the dry path and the lines are not touched.
Containers::IVector<IAudioStream>& CFilterBypassManagerBase::PushDryPath(Containers::IVector<IAudioStream>& input,
                                                                         int sampleCount) noexcept
{
  if (mLatency < 1)
    return input;
  const int latency = mLatency;
  const int length = latency + sampleCount;
  for (int i = 0; i < mDelayLines.GetCount(); ++i)
  {
    CDynamicAudioStream& line = mDelayLines.GetElement(i);
    const int held = line.GetLength();
    // The newest min(held, latency) samples become the history, ending right before the new input; older
    // history that the line never held (the latency grew) reads as silence.
    const int kept = Min(held, latency);
    // Growth comes before the pointer is taken, since it may move the buffer. Shrinking waits
    // until the history has been moved, as that is read from the old end of the line.
    if (length > held)
      line.SetLength(length);
    float* samples = line.GetData();
    // With latency 4 and 12 samples held, samples 8 to 11 move to 0 to 3. If only 6 are held and
    // the latency is now 10, they move to 4 to 9 and the first 4 become zeros. The ranges can
    // overlap, hence memmove.
    if (kept > 0 && held != latency)
      std::memmove(samples + (latency - kept), samples + (held - kept), sizeof(float) * static_cast<size_t>(kept));
    if (latency > kept)
      std::memset(samples, 0, sizeof(float) * static_cast<size_t>(latency - kept));
    if (length < held)
      line.SetLength(length);

    float* destination = samples + latency;
    IAudioStream const* source = i < input.GetCount() ? &input.GetItem(i) : nullptr;
    float const* from = source != nullptr ? source->GetConstData() : nullptr;
    // A missing or silent input still takes up its place in time, so zeros are written for it.
    if (from == nullptr || source->IsSilent())
    {
      std::memset(destination, 0, sizeof(float) * static_cast<size_t>(sampleCount));
    }
    else
    {
      const int stride = source->GetStride();
      if (stride == 1)
        std::memcpy(destination, from, sizeof(float) * static_cast<size_t>(sampleCount));
      else
        for (int k = 0; k < sampleCount; ++k, from += stride)
          destination[k] = *from;
    }
  }
  return mDelayLines;
}

void CFilterBypassManagerBase::Process(CProcessContext const& context) noexcept
{
  if (mFilter == nullptr)
    return;
  if (mFilter->HandlesBypass())
  {
    mFilter->Process(context);
    return;
  }
  RefreshLatency();
  const int sampleCount = context.mSampleCount > 0 ? context.mSampleCount : 0;

  CProcessContext filterContext = context;
  CBypassedMidi bypassedMidi;
  bypassedMidi.Route(context, mActive, filterContext);

  CEmptyStreams silence(Max(mInputCount, 1), sampleCount);
  Containers::IVector<IAudioStream>& input =
      context.mInputs != nullptr && context.mInputs->GetCount() > 0 ? *context.mInputs : silence;
  // Done in every state, so the history is ready when a bypass begins, and before the filter runs,
  // since the filter may write over its input.
  Containers::IVector<IAudioStream>& dry = DryPath(PushDryPath(input, sampleCount), silence);
  if (context.mOutputs == nullptr)
  {
    mFilter->Process(filterContext);
    return;
  }
  Containers::IVector<IAudioStream>& outputs = *context.mOutputs;

  switch (mState)
  {
  case kStateOutputFade:
  {
    PrepareWorkBuffers(mOutputCount, sampleCount);
    // The filter writes to scratch buffers because the dry path may be the input itself, which may
    // share memory with the outputs.
    filterContext.mOutputs = mWorkBuffers;
    mFilter->Process(filterContext);
    if (!CrossFadeStreams(dry, *mWorkBuffers, outputs, sampleCount, mPosition, -1, mIncrement))
    {
      // At the top of the ramp the filter alone is heard and the switch is done. At the bottom
      // only the dry signal is heard, and the filter's input can now fade out from 1.
      if (mIncrement >= 0.0f)
      {
        mState = kStateSettled;
      }
      else
      {
        mState = kStateInputFade;
        mPosition = 1.0f;
      }
    }
    break;
  }
  case kStateInputFade:
  {
    PrepareWorkBuffers(Max(mInputCount, mOutputCount), sampleCount);
    const bool fading = CrossFadeStreams(silence, input, *mWorkBuffers, sampleCount, mPosition, -1, mIncrement);
    // The filter runs in place on the faded input. What it produces is not heard, as the outputs
    // get the dry signal until this fade ends.
    filterContext.mInputs = mWorkBuffers;
    filterContext.mOutputs = mWorkBuffers;
    mFilter->Process(filterContext);
    CopyStreams(dry, outputs, sampleCount);
    if (!fading)
      EndInputFade();
    break;
  }
  default:
    if (mActive)
    {
      mFilter->Process(filterContext);
    }
    else
    {
      PrepareWorkBuffers(mOutputCount, sampleCount);
      // While bypassed the filter keeps running on silence, with its output discarded, and the
      // listener gets the dry signal.
      filterContext.mInputs = nullptr;
      filterContext.mOutputs = mWorkBuffers;
      mFilter->ProcessSilentInput(filterContext);
      CopyStreams(dry, outputs, sampleCount);
    }
    break;
  }
}

// Follows the same states as Process with silence as the input, and returns the filter's own
// result.
bool CFilterBypassManagerBase::ProcessSilentInput(CProcessContext const& context) noexcept
{
  if (mFilter == nullptr)
    return false;
  if (mFilter->HandlesBypass())
    return mFilter->ProcessSilentInput(context);
  RefreshLatency();
  const int sampleCount = context.mSampleCount > 0 ? context.mSampleCount : 0;

  CProcessContext filterContext = context;
  CBypassedMidi bypassedMidi;
  bypassedMidi.Route(context, mActive, filterContext);

  CEmptyStreams silence(Max(mInputCount, 1), sampleCount);
  // The history still holds earlier input, so the dry path goes on sounding for up to the latency
  // before it turns silent.
  Containers::IVector<IAudioStream>& dry = DryPath(PushDryPath(silence, sampleCount), silence);
  if (context.mOutputs == nullptr)
    return mFilter->ProcessSilentInput(filterContext);
  Containers::IVector<IAudioStream>& outputs = *context.mOutputs;

  bool result = false;
  if (mState == kStateOutputFade)
  {
    PrepareWorkBuffers(mOutputCount, sampleCount);
    filterContext.mOutputs = mWorkBuffers;
    result = mFilter->ProcessSilentInput(filterContext);
    if (!CrossFadeStreams(dry, *mWorkBuffers, outputs, sampleCount, mPosition, -1, mIncrement))
      mState = kStateSettled;
  }
  else if (mState == kStateInputFade)
  {
    // The input fade runs its course on silence as in Process, so that a filter switched while the input
    // is silent reaches the same state as one switched during sound (and as the filters switched with it).
    PrepareWorkBuffers(Max(mInputCount, mOutputCount), sampleCount);
    // Both sources are silent, so the call serves to move mPosition on and to tell when the ramp
    // ends.
    const bool fading = CrossFadeStreams(silence, silence, *mWorkBuffers, sampleCount, mPosition, -1, mIncrement);
    filterContext.mOutputs = mWorkBuffers;
    result = mFilter->ProcessSilentInput(filterContext);
    CopyStreams(dry, outputs, sampleCount);
    if (!fading)
      EndInputFade();
  }
  else if (mActive)
  {
    result = mFilter->ProcessSilentInput(filterContext);
  }
  else
  {
    PrepareWorkBuffers(mOutputCount, sampleCount);
    filterContext.mOutputs = mWorkBuffers;
    result = mFilter->ProcessSilentInput(filterContext);
    CopyStreams(dry, outputs, sampleCount);
  }
  return result;
}

// The base constructor only stores the pointer; the buffers are first used by Initialize or a
// processing call.
CFilterBypassManager::CFilterBypassManager() : CBypassWorkBuffersHolder(), CFilterBypassManagerBase(&mOwnedWorkBuffers)
{
}

// The contents of the scratch buffers are not copied, since processing sets their size again
// before each use.
CFilterBypassManager::CFilterBypassManager(CFilterBypassManager const& other)
    : CBypassWorkBuffersHolder(), CFilterBypassManagerBase(other, &mOwnedWorkBuffers)
{
}

CFilterBypassManager::~CFilterBypassManager() {}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
