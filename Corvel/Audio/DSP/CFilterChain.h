#pragma once
// CFilterChain: an aggregate filter whose items run in series: the first on the chain's inputs, every
// later one in place on the chain's outputs. The top-level processors of the three builds are chains.
//
// Channel routing gives every item as many channels as it asks for, even when the chain has fewer inputs
// or outputs: the working channel count is the largest of the chain's inputs, its outputs and every item's
// inputs and outputs, and channels beyond the chain's own streams are extra work buffers. With nIn inputs,
// nOut outputs and m = min(nIn, nOut), channel k beyond a side's own streams is extra buffer k - m, so a
// channel number always names the same stream on both sides once they overlap:
//
//   first item:   inputs  = context inputs 0 .. nIn-1,   extra buffers for nIn .. working-1
//                 outputs = context outputs 0 .. nOut-1, extra buffers for nOut .. working-1
//   later items:  inputs = outputs (in place)
//
// After each item, channels it does not produce are passed through from its input view (or cleared).
// Each item gets its slice of the block's changes (ApplyItemVariations). Silent input: items run their own
// silent-input rule while all of them so far returned false; from the first item that produces sound on,
// the rest process normally. Tail and latency are the sums of the items' (a tail of -1 makes the sum -1).
//
// Extra buffers are sized at Initialize (maxBlockSize, 256 when unspecified) and grow only when a longer
// block arrives; routing views are resized within their capacity. A block allocates nothing.

#include "Corvel/Audio/DSP/CAggregateFilter.h"
#include "Corvel/Containers/TVectorMapper.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CFilterChain : public CAggregateFilter
{
public:
  // Extra buffer length when the set-up gives no block size.
  static constexpr int kDefaultBlockSize = 256;

  explicit CFilterChain(int itemCapacity = 0);
  // Copies the aggregate part (items rebuilt with clones of the sub-filters) and the working channel
  // count; buffers and routings are rebuilt by Initialize and by each block.
  CFilterChain(CFilterChain const& other);
  ~CFilterChain() override;

  IFilter* Clone() const override;
  void Initialize(CFilterSetup const& setup, double sampleRate) override;
  int GetTailLength() const override;
  int GetLatency() const override;
  void Process(CProcessContext const& context) noexcept override;
  bool ProcessSilentInput(CProcessContext const& context) noexcept override;

  // The smaller of the outputs of the item's current configuration and the active output count (0 for an
  // item without sub-filter).
  virtual int GetItemOutputChannels(int item) const;

  int GetWorkingChannelCount() const { return mWorkingChannels; }
  CFilterBypassManagerBase::CStreams const& GetExtraBuffers() const { return mExtraBuffers; }

private:
  typedef Containers::TVectorMapper<IAudioStream> CRouting;

  void PrepareExtraBuffers(int sampleCount) noexcept;
  // Entries 0 .. own-1 are channels of streams, the rest extra buffers (see the file comment).
  void Route(CRouting& routing, Containers::IVector<IAudioStream>* streams, int own) noexcept;
  int GetItemInputChannels(int item) const;
  // Runs item i in place on the routings (step 3 of the block), with pass-through.
  void RunItem(int item, CProcessContext const& context) noexcept;

  CFilterBypassManagerBase::CStreams mExtraBuffers;
  CRouting mInputRouting;
  CRouting mOutputRouting;
  int mWorkingChannels;
  int mInputs;
  int mOutputs;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
