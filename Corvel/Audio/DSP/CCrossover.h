#pragma once
// CCrossover: the band splitter of the multiband template (TMultibandFromFilterBase). It splits one signal
// into up to N_max bands, taken off from the low end one split after the other, and adds the bands back so
// that unprocessed bands sum to an all-pass (a flat magnitude response):
//
//   in --[split 0]--+-- low  = L0^2 in ----------------------------------------> band 0 --+
//                   +-- high = (A0 - L0^2) in --[split 1]--+-- low ------------> band 1 --|--+
//                                                          +-- high --[split 2] ...       |  |
//   out = A(B-2)( ... A2( A1( band 0 ) + band 1 ) + band 2 ... ) + band B-1   <-----------+--+
//
// Split s is a Butterworth low-pass L_s of order N_s applied twice and an all-pass A_s with the same poles;
// its two sides add up to A_s applied to its input. Before band b is added, the sum of the bands below it
// passes through A_b (for b < B - 1), so every band reaches the output through the same all-passes and the
// total of unprocessed bands is A_0 A_1 ... A_(B-2) applied to the input.
//
// Parameters read from the owner's property set (k = the band filter's parameter count):
//
//   0                  band count B (truncated, limited to 1 .. N_max)
//   1 + b (k+5)        band b Bypass  (on above 0.5)
//   2 + b (k+5)        band b Mute
//   3 + b (k+5)        band b Solo
//   4 + b (k+5) ...    the k parameters of band b's filter
//   4 + k + s (k+5)    frequency of split s in Hz
//   5 + k + s (k+5)    order N_s of split s (rounded, limited to 1 .. the maximum order)
//
// Calling order in one block of the owner (the work streams hold a copy of the input):
//   UpdateCrossover (start values), ApplyBandParamChanges (start values)
//   for every band b < B: SplitBands (b < B - 1) or a copy; band b's filter with GetBandChanges (b);
//                         b = 0: copy to the output, else SumBand (b - 1)
//   ApplyBandParamChanges (end values), UpdateCrossover (end values)
//
// SplitBands (b) may take the output (the sum of bands 0 .. b - 1, final by then): with a fixed design it
// runs A_b on it beside the split's second low-pass pass, in the lanes a mono split leaves idle, and keeps
// the result for SumBand (b - 1) of the same block (ReserveRunAhead sizes the room at set-up).
//
// Inside a block with changes, a moving split frequency glides sample by sample (first and second
// per-sample differences) and the split is designed again every second sample. Coefficients change
// nowhere else.
//
// Everything is sized at construction for N_max bands, the maximum order and the channel count; nothing is
// allocated afterwards. All filter arithmetic and state is double precision (streams are float); tiny
// values are flushed to zero in double inside the cascades and again after the conversion to float.
// A split or summation all-pass with a fixed design runs the block kernels (Algorithm::ProcessSplitBlock,
// ProcessSumBlock), two channels side by side in vector lanes (Algorithm::ProcessSplitPairBlock,
// ProcessSumPairBlock: AVX where the processor has it) and a last odd channel alone; while it glides it runs
// the per-sample kernels.
// Runs on the audio thread inside the owner's processing; no locks.

#include <vector>

#include "Corvel/Audio/DSP/Algorithm/ButterworthFilterProc.h"
#include "Corvel/Audio/DSP/Algorithm/ButterworthSplitKernel.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IFilter;
class CFilterBypassManagerBase;
class CCrossFader;

class CCrossover
{
public:
  // Sized for maxBands bands (limited to 1 .. kMaxBands), orders up to maxOrder (1 .. kMaxOrder) and
  // channels crossover states (0 .. kMaxChannels). All states start at zero.
  CCrossover(int maxBands, int maxOrder, int channels);
  // Copies designs, orders, states, band states and frequencies; the copy has room for the maximum sizes
  // again. The band registrations are not copied: the new owner registers its own bands.
  CCrossover(CCrossover const& other);
  CCrossover& operator=(CCrossover const&) = delete;
  ~CCrossover();

  static constexpr int kMaxBands = 64;
  static constexpr int kMaxOrder = 64;
  static constexpr int kMaxChannels = 64;

  // Registers band b's filter (its input counts place its parameters and windows), its bypass manager and
  // its output cross-fader (silent side = true); each may be null.
  void SetBand(int band, IFilter* filter, CFilterBypassManagerBase* bypassManager, CCrossFader* fader);
  // 2 pi / sampleRate (0 when the rate is not positive).
  void SetSampleRate(double sampleRate);
  // The channels the crossover filters (C_x), and the input and output channel counts (C_in, C_out) of the
  // current configuration; C_x and C_out are limited to the constructed channel count.
  void SetChannels(int filteredChannels, int inputChannels, int outputChannels);

  // Applies band states, band count, split frequencies and orders and designs every active split, when
  // some parameter of properties is marked changed. Returns whether it did.
  bool UpdateCrossover(IConstFilterProperties const& properties) noexcept;
  // Takes band s off the remainder of the previous split: band <- low side, rest <- high side (input and
  // rest may be the same streams). Channels C_x .. C_in - 1 are copied unchanged to both. changes may be
  // null; with changes the split's frequency glides through the block. Requires s < GetSplitCount().
  // sum (optional, s >= 1): the sum of bands 0 .. s - 1 that SumBand (s - 1) takes later in the same block
  // with the same frames and changes. When the design is fixed, it fits the run-ahead room and it has the
  // filtered channels, its all-pass A_s runs here beside the split (the results of SumBand stay the same).
  void SplitBands(int split, Containers::IConstVector<IAudioStream> const& input,
                  Containers::IVector<IAudioStream>& band, Containers::IVector<IAudioStream>& rest, int frames,
                  IConstFilterPropertiesVariations const* changes,
                  Containers::IConstVector<IAudioStream> const* sum = nullptr) noexcept;
  // Room for the summation all-passes run ahead by SplitBands, for blocks up to frames samples (set-up).
  void ReserveRunAhead(int frames);
  // Adds band s + 1 to the sum of bands 0 .. s: out <- band + A_(s+1)(sum), the all-pass skipped for the
  // last split (sum and out may be the same streams). A_(s+1) run ahead by SplitBands (s + 1) is used.
  void SumBand(int split, Containers::IConstVector<IAudioStream> const& sum,
               Containers::IConstVector<IAudioStream> const& band, Containers::IVector<IAudioStream>& out, int frames,
               IConstFilterPropertiesVariations const* changes) noexcept;
  // Zeroes every filter state of one channel (orders, counts and coefficients stay).
  void ResetCrossoverState(int channel) noexcept;
  // The changes as band b's filter sees them (its parameters and items only), or null without changes.
  // The view is one object, re-targeted by every call.
  IConstFilterPropertiesVariations const* GetBandChanges(int band,
                                                         IConstFilterPropertiesVariations const* changes) noexcept;
  // Hands every inactive band (B .. N_max - 1) its share of properties through its filter's ApplyChanges.
  void ApplyBandParamChanges(IConstFilterProperties const& properties);
  // Copies every band's output values (both groups) and output string pointers into the owner's lists,
  // band 0 first, and marks the curves dirty. Entries beyond a list's end are dropped. The owner refreshes
  // its response curves from the split designs before calling it.
  void GatherBandOutputs(Containers::IValueVector<double>& values, Containers::IValueVector<double>& values2,
                         Containers::IValueVector<char const*>& strings);

  // Designs split s for the angular frequency w (limited below Nyquist, see kMaxSplitAngle).
  void DesignSplit(int split, double w) noexcept;
  // Sets split s's filters and every channel's states of split s (and its summation state) to order N.
  void SetSplitOrder(int split, int order) noexcept;

  int GetMaxBands() const { return mMaxBands; }
  int GetMaxOrder() const { return mMaxOrder; }
  int GetChannelsCount() const { return static_cast<int>(mChannels.size()); }
  int GetBandCount() const { return mBandCount; }
  int GetSplitCount() const { return mSplitCount; }
  // k: band 0's filter's parameter count (0 without a registered filter).
  int GetBandParamsCount() const;
  double GetRadiansFactor() const { return mRadiansFactor; }
  bool IsBandBypassed(int band) const { return band >= 0 && band < mMaxBands && mBandBypassed[band]; }
  bool IsBandSilenced(int band) const { return band >= 0 && band < mMaxBands && mBandSilenced[band]; }
  // The current angular frequency of split s (radians per sample, before limiting).
  double GetSplitAngle(int split) const { return mAngles[0][split]; }
  Algorithm::TButterworthSplit<double> const& GetSplit(int split) const { return mSplits[split].mFilters; }
  bool AreCurvesDirty() const { return mCurvesDirty; }
  void ClearCurvesDirty() { mCurvesDirty = false; }

private:
  struct CSplit
  {
    Algorithm::TButterworthSplit<double> mFilters;
    Algorithm::CButterworthSplitKernel mKernel;
  };
  struct CChannelState
  {
    std::vector<Algorithm::CButterworthSplitState> mSplits;
    // Element s - 1 belongs to split s.
    std::vector<Algorithm::TBiquadCascadeState<double>> mSums;
  };
  struct CBand
  {
    IFilter* mFilter = nullptr;
    CFilterBypassManagerBase* mBypassManager = nullptr;
    CCrossFader* mFader = nullptr;
  };
  // One stream walked sample by sample through its data pointer and stride.
  struct CCursor
  {
    float const* mRead = nullptr;
    float* mWrite = nullptr;
    int mStride = 0;
  };

  void Reserve();
  // Prepares the glide of split r for a block; returns the number of variation orders in use (m).
  int StartGlide(int split, IConstFilterPropertiesVariations const* changes) noexcept;
  // Advances the glide after sample index i.
  void StepGlide(int split, int orders, int index) noexcept;
  // Whether SplitBands (split) can run the summation all-pass of split on sum ahead.
  bool RunAhead(int split, Containers::IConstVector<IAudioStream> const* sum, int channels, int frames) const noexcept;
  // SplitBands of one channel with a fixed design over the prepared cursors (sum: run the summation ahead).
  void SplitChannel(int split, int channel, Containers::IConstVector<IAudioStream> const* sum, int frames) noexcept;
  // SplitBands over the prepared cursors while split s glides (orders >= 2).
  void SplitGliding(int split, int orders, int channels, int frames) noexcept;
  void SetBandWindows(CFilterPropertiesAdapter& adapter, int band) const noexcept;
  int GetBandInputsCount(int band, int kind) const;

  int mMaxBands;
  int mMaxOrder;
  int mBandCount;
  int mSplitCount;
  int mFilteredChannels;
  int mInputChannels;
  int mOutputChannels;
  double mRadiansFactor;
  bool mCurvesDirty;
  std::vector<CSplit> mSplits;
  std::vector<CChannelState> mChannels;
  // Split angle, its first and its second per-sample difference, per split.
  std::vector<double> mAngles[3];
  std::vector<bool> mBandBypassed;
  std::vector<bool> mBandSilenced;
  std::vector<CBand> mBands;
  CFilterPropertiesVariationsAdapter mBandChanges;
  CFilterPropertiesAdapter mBandProperties;
  // Per channel cursors of the three stream collections a split or a sum walks.
  std::vector<CCursor> mCursors[3];
  // Summation all-pass outputs run ahead, mRunAheadFrames per channel; mRunAheadSplit: the split whose
  // all-pass they hold for the current block (-1: none), over mRunAheadCount frames of mRunAheadChannels.
  std::vector<double> mRunAhead;
  int mRunAheadFrames = 0;
  int mRunAheadSplit = -1;
  int mRunAheadCount = 0;
  int mRunAheadChannels = 0;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
