/*
 * Runs sub-filters in series on one block, giving them a common set of channels even where the
 * chain itself has fewer. Initialize finds the widest item and sizes two routing views and the
 * extra buffers. Process and ProcessSilentInput point the views at the caller's streams anew for
 * the block, and RunItem narrows them to one item's channels, runs it and widens them again.
 * Views, extra buffers and the variations buffer are shared by the items, so these must run
 * strictly one after another.
 */
#include "Corvel/Audio/DSP/CFilterChain.h"

#include <algorithm>
#include <limits>

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

CFilterChain::CFilterChain(int itemCapacity)
    : CAggregateFilter(itemCapacity), mWorkingChannels(0), mInputs(0), mOutputs(0)
{
}

CFilterChain::CFilterChain(CFilterChain const& other)
    : IFilter(), CAggregateFilter(other), mWorkingChannels(other.mWorkingChannels), mInputs(other.mInputs),
      mOutputs(other.mOutputs)
{
  // Empty buffers and routings of the right counts, so a block before the next Initialize stays in bounds.
  mExtraBuffers.SetSize(other.mExtraBuffers.GetCount(), true);
  mInputRouting.SetSize(mWorkingChannels, true);
  mOutputRouting.SetSize(mWorkingChannels, true);
}

CFilterChain::~CFilterChain() {}

IFilter* CFilterChain::Clone() const
{
  return new CFilterChain(*this);
}

void CFilterChain::Initialize(CFilterSetup const& setup, double sampleRate)
{
  CAggregateFilter::Initialize(setup, sampleRate);
  IIOConfiguration const& configuration = GetCurrentIOConfiguration();
  mInputs = configuration.GetInputInfos().GetCount();
  mOutputs = configuration.GetOutputInfos().GetCount();
  int width = 0;
  for (int i = 0; i < GetItemsCount(); ++i)
  {
    IFilter* filter = GetFilter(i);
    if (filter == nullptr)
      continue;
    IIOConfiguration const& itemConfiguration = filter->GetCurrentIOConfiguration();
    width = std::max(width, std::max(itemConfiguration.GetInputInfos().GetCount(),
                                     itemConfiguration.GetOutputInfos().GetCount()));
  }
  mWorkingChannels = std::max(std::max(mInputs, mOutputs), width);
  mInputRouting.SetSize(mWorkingChannels, true);
  mOutputRouting.SetSize(mWorkingChannels, true);
  // Example: 1 input, 2 outputs and an item with 4 inputs give 4 working channels and 4 - 1 = 3
  // extra buffers. Inputs 1 to 3 then use buffers 0 to 2, and outputs 2 and 3 use buffers 1 and 2,
  // so channel 3 is buffer 2 on both sides.
  mExtraBuffers.SetSize(std::max(0, mWorkingChannels - std::min(mInputs, mOutputs)), true);
  const int length = setup.mMaxBlockSize < 0 ? kDefaultBlockSize : setup.mMaxBlockSize;
  for (int i = 0; i < mExtraBuffers.GetCount(); ++i)
  {
    CDynamicAudioStream& buffer = mExtraBuffers.GetElement(i);
    // A buffer with clearly more room than the new length is swapped for a fresh stream first, so
    // a smaller set-up does not go on using the larger storage.
    if (length < buffer.GetCapacity() - 1)
      buffer = CDynamicAudioStream();
    buffer.SetLength(length);
  }
}

int CFilterChain::GetTailLength() const
{
  // Summed in 64 bits so that long tails cannot wrap: two of 1,500,000,000 give 3,000,000,000,
  // which is returned as the largest int, 2,147,483,647.
  int64_t tail = 0;
  for (int i = 0; i < GetItemsCount(); ++i)
  {
    IFilter const* filter = GetFilter(i);
    if (filter == nullptr)
      continue;
    const int itemTail = filter->GetTailLength();
    if (itemTail < 0)
      return -1;
    tail += itemTail;
  }
  return tail > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(tail);
}

int CFilterChain::GetLatency() const
{
  int64_t latency = 0;
  for (int i = 0; i < GetItemsCount(); ++i)
    if (IFilter const* filter = GetFilter(i))
    {
      const int itemLatency = filter->GetLatency();
      latency += itemLatency > 0 ? itemLatency : 0;
    }
  return latency > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(latency);
}

int CFilterChain::GetItemOutputChannels(int item) const
{
  IFilter const* filter = GetFilter(item);
  if (filter == nullptr)
    return 0;
  return std::min(filter->GetCurrentIOConfiguration().GetOutputInfos().GetCount(), mActiveOutputs);
}

int CFilterChain::GetItemInputChannels(int item) const
{
  IFilter const* filter = GetFilter(item);
  return filter != nullptr ? filter->GetCurrentIOConfiguration().GetInputInfos().GetCount() : 0;
}

void CFilterChain::PrepareExtraBuffers(int sampleCount) noexcept
{
  for (int i = 0; i < mExtraBuffers.GetCount(); ++i)
  {
    CDynamicAudioStream& buffer = mExtraBuffers.GetElement(i);
    buffer.SetLength(sampleCount);
    // Cleared for each block, so the first item reads silence on channels the chain has no input
    // for, not the previous block's samples.
    ClearStreamSamples(buffer, sampleCount);
  }
}

void CFilterChain::Route(CRouting& routing, Containers::IVector<IAudioStream>* streams, int own) noexcept
{
  // own is mInputs or mOutputs, never below shared, so k - shared starts at 0 or above and stays
  // below the extra buffer count, mWorkingChannels - shared.
  const int shared = std::min(mInputs, mOutputs);
  routing.SetSize(mWorkingChannels, false);
  for (int k = 0; k < mWorkingChannels; ++k)
  {
    if (k < own)
      routing.SetEntry(k, streams, k);
    else
      routing.SetEntry(k, &mExtraBuffers, k - shared);
  }
}

void CFilterChain::RunItem(int item, CProcessContext const& context) noexcept
{
  const int sampleCount = context.mSampleCount;
  if (mWorkingChannels == 0)
  {
    CProcessContext itemContext = context;
    itemContext.mInputs = context.mOutputs;
    ProcessItem(item, itemContext);
    return;
  }
  // The item sees only as many streams as its configuration declares. The views are widened again
  // after the call, and the pass-through below relies on the entries past the narrowed size having
  // kept their streams.
  mInputRouting.SetSize(GetItemInputChannels(item), false);
  mOutputRouting.SetSize(GetFilter(item) != nullptr
                             ? GetFilter(item)->GetCurrentIOConfiguration().GetOutputInfos().GetCount()
                             : 0,
                         false);
  CProcessContext itemContext = context;
  itemContext.mInputs = &mInputRouting;
  itemContext.mOutputs = &mOutputRouting;
  ProcessItem(item, itemContext);
  mInputRouting.SetSize(mWorkingChannels, false);
  mOutputRouting.SetSize(mWorkingChannels, false);

  // Channels the item does not produce keep what came in.
  for (int k = GetItemOutputChannels(item); k < mWorkingChannels; ++k)
  {
    // For the first item this carries input channel k to output channel k. With 2 inputs, 1 output
    // and a mono item, input 1 lands in extra buffer 0, where later items find it as channel 1.
    // For later items both views name the same stream.
    if (k < mInputRouting.GetCount())
      CopyStream(mInputRouting.GetItem(k), mOutputRouting.GetItem(k), sampleCount);
    else
      ClearStreamSamples(mOutputRouting.GetItem(k), sampleCount);
  }
}

void CFilterChain::Process(CProcessContext const& context) noexcept
{
  const int sampleCount = context.mSampleCount > 0 ? context.mSampleCount : 0;
  PrepareExtraBuffers(sampleCount);
  CEmptyStreams silence(std::max(mInputs, 1), sampleCount);
  if (mWorkingChannels != 0)
  {
    Route(mInputRouting, context.mInputs != nullptr ? context.mInputs : &silence, mInputs);
    Route(mOutputRouting, context.mOutputs, mOutputs);
  }
  CFilterPropertiesVariations& variations = GetVariationsBuffer();
  for (int i = 0; i < GetItemsCount(); ++i)
  {
    CProcessContext itemContext = context;
    itemContext.mSampleCount = sampleCount;
    itemContext.mChanges = nullptr;
    if (context.mChanges != nullptr)
    {
      ApplyItemVariations(GetItem(i), *context.mChanges, variations, IsBypassed());
      itemContext.mChanges = &variations;
    }
    // From the second item on the chain works in place, so the input view switches to the outputs
    // once and stays there.
    if (i == 1 && mWorkingChannels != 0)
      Route(mInputRouting, context.mOutputs, mOutputs);
    RunItem(i, itemContext);
  }
  if (context.mChanges != nullptr)
    variations.ReleaseValues();
}

bool CFilterChain::ProcessSilentInput(CProcessContext const& context) noexcept
{
  const int sampleCount = context.mSampleCount > 0 ? context.mSampleCount : 0;
  PrepareExtraBuffers(sampleCount);
  if (mWorkingChannels != 0)
  {
    Route(mInputRouting, context.mOutputs, mOutputs);
    Route(mOutputRouting, context.mOutputs, mOutputs);
  }
  CFilterPropertiesVariations& variations = GetVariationsBuffer();
  bool result = false;
  int i = 0;
  const int count = GetItemsCount();
  // Ends right after the first item that returns true. If item 0 gives false and item 1 gives
  // true, the loop stops with i at 2, and the items from 2 on go through RunItem below.
  for (; i < count && !result; ++i)
  {
    CProcessContext itemContext = context;
    itemContext.mSampleCount = sampleCount;
    itemContext.mChanges = nullptr;
    if (context.mChanges != nullptr)
    {
      ApplyItemVariations(GetItem(i), *context.mChanges, variations, IsBypassed());
      itemContext.mChanges = &variations;
    }
    if (mWorkingChannels != 0)
    {
      mOutputRouting.SetSize(GetFilter(i) != nullptr
                                 ? GetFilter(i)->GetCurrentIOConfiguration().GetOutputInfos().GetCount()
                                 : 0,
                             false);
      itemContext.mOutputs = &mOutputRouting;
    }
    result = ProcessItemSilentInput(i, itemContext);
    if (mWorkingChannels != 0)
    {
      mOutputRouting.SetSize(mWorkingChannels, false);
      // Only the first item clears what it does not produce: the outputs may hold anything before
      // it, while later items must keep what earlier ones left there.
      if (i == 0)
        for (int k = GetItemOutputChannels(0); k < mWorkingChannels; ++k)
          ClearStreamSamples(mOutputRouting.GetItem(k), sampleCount);
    }
  }
  for (; i < count; ++i)
  {
    CProcessContext itemContext = context;
    itemContext.mSampleCount = sampleCount;
    itemContext.mChanges = nullptr;
    if (context.mChanges != nullptr)
    {
      ApplyItemVariations(GetItem(i), *context.mChanges, variations, IsBypassed());
      itemContext.mChanges = &variations;
    }
    RunItem(i, itemContext);
  }
  if (context.mChanges != nullptr)
  {
    variations.GetStartSet().ClearDirtyFlags();
    variations.GetEndSet().ClearDirtyFlags();
    variations.ReleaseValues();
  }
  // False means that each item returned false, which includes a chain without items.
  return result;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
