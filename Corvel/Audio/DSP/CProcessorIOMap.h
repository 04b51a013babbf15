#pragma once
// CProcessorIOMap: which host channels of a block reach a hosted processor (a plug-in in a mixer channel's
// slot) and where its outputs go. Each side is automatic (count -1: the first channels, as many as fit) or
// an explicit list naming a host channel for every processor input or output (-1: unmapped; an unmapped
// input reads silence, an unmapped output is discarded). Host channels that no processor output feeds keep
// their input, so a plug-in can work on some channels while the others pass through.
//
// Working fields follow every change (never stored): a stream mapper per side (entry i = the stream that
// processor input or output i gets), one silent discard stream per mapped output, and the reverse maps
// (per host channel, the processor input that reads it, the processor output that feeds it; -1: none; the
// higher index wins).
//
// Running a block (ProcessMapped) with in-place host buffers: a processor output is given a scratch stream
// instead of its host channel while another processor input still reads that channel; without a scratch
// stream for it the output is discarded and the channel keeps its input, so an unread input is never
// overwritten. Afterwards every host output is settled: the processor output that feeds it is copied in,
// or, when none does, the host input of the same number (silence without one).
//
// Stored form: ints "inputsCount" and "outputsCount", then, for an explicit side, the list "inputsMap"
// (items "inCount", "in0", "in1", ...) or "outputsMap" ("out..."). Counts and channels are bounded by
// kMaxChannels; a stored map beyond that is refused and the map keeps what it had.
//
// No lock: the map must not change while ProcessMapped runs (audio thread). ProcessMapped allocates
// nothing; the working fields are sized when the map changes.

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Containers/TVectorMapper.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
class IAudioProcessor;
} // namespace Plugin

namespace DSP {

class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
  // "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}": the identifier under which slot values hand out their map.
  static char const* const kInterfaceID;
  // The largest processor channel count and host channel index + 1 a map takes.
  static constexpr int kMaxChannels = 256;

  typedef Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> CChannelList;

  // Automatic on both sides.
  CProcessorIOMap();
  CProcessorIOMap(CProcessorIOMap const& other);
  CProcessorIOMap& operator=(CProcessorIOMap const& other);
  ~CProcessorIOMap() override;

  // Both counts equal and both lists equal in size and entries.
  bool operator==(CProcessorIOMap const& other) const;
  bool operator!=(CProcessorIOMap const& other) const { return !(*this == other); }

  // Writes "inputsCount", "outputsCount" and the lists of the explicit sides; the result is the AND of the
  // "outputsCount" and list writes.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Reads what it finds (a missing count keeps the present one); the reverse maps are sized from the
  // entries read. A count or channel beyond kMaxChannels refuses the whole map (false, nothing changed).
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // True when a count is not exactly -1.
  bool IsCustom() const { return mInputsCount != -1 || mOutputsCount != -1; }
  int GetInputsCount() const { return mInputsCount; }
  int GetOutputsCount() const { return mOutputsCount; }
  // A count of 0 or more makes the side explicit (starting as the identity when it was automatic, new
  // entries -1 otherwise); a negative count makes it automatic and forgets its list. Counts above
  // kMaxChannels are limited to it.
  void SetInputsCount(int count);
  void SetOutputsCount(int count);
  // Entry i, or -1 when the side is automatic or i is outside the list.
  int GetInputChannel(int input) const;
  int GetOutputChannel(int output) const;
  // Sets entry i to channel (-1: unmapped); ignored when i is outside the list or channel is not in
  // -1 .. kMaxChannels - 1.
  void SetInputChannel(int input, int channel);
  void SetOutputChannel(int output, int channel);
  // The processor output that feeds host channel k, or -1.
  int GetChannelOutput(int channel) const;
  // The processor input that reads host channel k, or -1.
  int GetChannelInput(int channel) const;

  // Runs one block through processor with the channels routed by the map. inputs and outputs limit the
  // automatic sides (negative: the processor's counts); scratch may be null.
  void ProcessMapped(Plugin::IAudioProcessor& processor, CProcessContext const& context,
                     Containers::IVector<IAudioStream>* scratch, int inputs, int outputs) noexcept;

private:
  typedef Containers::TVectorMapper<IAudioStream> CStreamMapper;
  typedef CoreUtilities::TDynamicCollection<CEmptyStream, IAudioStream> CDiscardStreams;

  static void ResizeList(CChannelList& list, int count);
  static void RebuildReverse(CChannelList const& map, int count, CChannelList& reverse);
  void ResizeWorkingFields();
  // Returns whether host channel c is read by a processor input other than output's own number.
  bool IsReadByOtherInput(int channel, int output, int automaticInputs) const;

  int mInputsCount;
  int mOutputsCount;
  CChannelList mInputsMap;
  CChannelList mOutputsMap;
  CStreamMapper mInputMapper;
  CStreamMapper mOutputMapper;
  CDiscardStreams mDiscards;
  CChannelList mInputUsers;
  CChannelList mOutputSources;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
