/*
 * Routes a processor's inputs and outputs to chosen host channels. Each side is either automatic,
 * shown by a negative count, where channel i simply serves index i, or explicit, with a forward
 * list from processor index to host channel and a reverse list derived from it. Setters and
 * deserialisation keep the reverse lists and the working fields in step with the forward lists.
 * ProcessMapped then builds stream views from them, runs the processor once and afterwards gives
 * each host output its final content.
 */
#include "Corvel/Audio/DSP/CProcessorIOMap.h"

#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Containers/TVectorAdapter.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Audio {
namespace DSP {

char const* const CProcessorIOMap::kInterfaceID = "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}";

namespace {

int Max0(int value)
{
  return value > 0 ? value : 0;
}

// Reads a stored channel list ("<prefix>Count", "<prefix>0", ...) into a temporary list, refusing a count
// or an entry beyond the channel bound before anything is sized by it.
class CChannelListReader : public virtual Serialization::IDeSerialize
{
public:
  CChannelListReader(CProcessorIOMap::CChannelList& list, char const* prefix) : mList(list), mPrefix(prefix), mSane(true)
  {
  }

  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    int count = 0;
    if (!stream.ReadInt(Serialization::CItemName(mPrefix, "Count"), count))
      return false;
    // Checked before SetSize, so a corrupt count cannot cause a huge allocation.
    if (count < 0 || count > CProcessorIOMap::kMaxChannels)
    {
      mSane = false;
      return false;
    }
    mList.SetSize(count, false);
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
      int channel = -1;
      if (!stream.ReadInt(Serialization::CItemName(mPrefix, i), channel))
      {
        // An entry that cannot be read becomes unmapped and the result false, yet the list stays
        // sane: the caller can still accept it from an incremental stream.
        result = false;
        channel = -1;
      }
      // Reading goes on after an entry out of bounds, but the caller then drops the whole list.
      if (channel >= CProcessorIOMap::kMaxChannels)
        mSane = false;
      mList[i] = channel;
    }
    return result;
  }

  bool IsSane() const { return mSane; }

private:
  CProcessorIOMap::CChannelList& mList;
  char const* mPrefix;
  bool mSane;
};

// 1 + the largest entry among the first count entries (0 when none is 0 or more).
int ReverseSize(CProcessorIOMap::CChannelList const& map, int count)
{
  int size = 0;
  for (int i = 0; i < count && i < map.GetSize(); ++i)
    if (map[i] + 1 > size)
      size = map[i] + 1;
  return size;
}

} // namespace

// Both sides start automatic, with empty lists.
CProcessorIOMap::CProcessorIOMap() : mInputsCount(-1), mOutputsCount(-1)
{
}

CProcessorIOMap::CProcessorIOMap(CProcessorIOMap const& other)
    : Serialization::ISerialize(), Serialization::IDeSerialize(), Serialization::ISerializable(),
      mInputsCount(other.mInputsCount), mOutputsCount(other.mOutputsCount), mInputsMap(other.mInputsMap),
      mOutputsMap(other.mOutputsMap), mInputMapper(other.mInputMapper), mOutputMapper(other.mOutputMapper),
      mDiscards(other.mDiscards), mInputUsers(other.mInputUsers), mOutputSources(other.mOutputSources)
{
}

CProcessorIOMap& CProcessorIOMap::operator=(CProcessorIOMap const& other)
{
  if (this != &other)
  {
    mInputsCount = other.mInputsCount;
    mOutputsCount = other.mOutputsCount;
    mInputsMap = other.mInputsMap;
    mOutputsMap = other.mOutputsMap;
    mInputMapper = other.mInputMapper;
    mOutputMapper = other.mOutputMapper;
    mDiscards = other.mDiscards;
    mInputUsers = other.mInputUsers;
    mOutputSources = other.mOutputSources;
  }
  return *this;
}

CProcessorIOMap::~CProcessorIOMap()
{
}

// Counts and forward lists decide equality. The reverse lists follow from them and may differ in
// length for the same routing, and the mappers are working storage.
bool CProcessorIOMap::operator==(CProcessorIOMap const& other) const
{
  if (mInputsCount != other.mInputsCount || mOutputsCount != other.mOutputsCount)
    return false;
  if (mInputsMap.GetSize() != other.mInputsMap.GetSize() || mOutputsMap.GetSize() != other.mOutputsMap.GetSize())
    return false;
  for (int i = 0; i < mInputsMap.GetSize(); ++i)
    if (mInputsMap[i] != other.mInputsMap[i])
      return false;
  for (int i = 0; i < mOutputsMap.GetSize(); ++i)
    if (mOutputsMap[i] != other.mOutputsMap[i])
      return false;
  return true;
}

void CProcessorIOMap::ResizeList(CChannelList& list, int count)
{
  // Existing entries survive a resize, and indices that are new start unmapped.
  const int oldSize = list.GetSize();
  list.SetSize(Max0(count), false);
  for (int i = oldSize; i < list.GetSize(); ++i)
    list[i] = -1;
}

// Inverts a forward list within the present length of reverse, so callers enlarge reverse first;
// channels beyond it are skipped. When several indices share a channel the highest one wins:
// entries 2, 2 leave reverse[2] = 1.
void CProcessorIOMap::RebuildReverse(CChannelList const& map, int count, CChannelList& reverse)
{
  for (int c = 0; c < reverse.GetSize(); ++c)
    reverse[c] = -1;
  for (int i = 0; i < count && i < map.GetSize(); ++i)
  {
    const int channel = map[i];
    if (channel >= 0 && channel < reverse.GetSize())
      reverse[channel] = i;
  }
}

// Sizes the per-index storage when counts change, so that ProcessMapped finds an entry for each
// explicit index. The outputs have one discard stream each, which keeps unrouted outputs from
// writing over one another.
void CProcessorIOMap::ResizeWorkingFields()
{
  mInputMapper.SetSize(Max0(mInputsCount), false);
  mOutputMapper.SetSize(Max0(mOutputsCount), false);
  mDiscards.SetSize(Max0(mOutputsCount), false);
}

void CProcessorIOMap::SetInputsCount(int count)
{
  if (count > kMaxChannels)
    count = kMaxChannels;
  if (count == mInputsCount)
    return;
  const bool wasAutomatic = mInputsCount < 0;
  mInputsCount = count;
  ResizeList(mInputsMap, count);
  ResizeWorkingFields();
  // Back to automatic: the forward list is empty by now, and the rebuild over 0 entries just sets
  // the reverse list to -1.
  if (count < 0)
  {
    RebuildReverse(mInputsMap, 0, mInputUsers);
    return;
  }
  // Leaving automatic mode starts from the identity, which keeps the routing as it was: a count of
  // 3 maps to channels 0, 1, 2. Between two explicit counts the old entries stay and added ones
  // are unmapped.
  if (wasAutomatic)
  {
    for (int i = 0; i < mInputsMap.GetSize(); ++i)
      mInputsMap[i] = i;
    mInputUsers.SetSize(mInputsMap.GetSize(), false);
    for (int c = 0; c < mInputUsers.GetSize(); ++c)
      mInputUsers[c] = c;
    return;
  }
  // No resize is needed: added inputs are unmapped, and removed ones merely vanish from the
  // reverse list.
  RebuildReverse(mInputsMap, mInputsCount, mInputUsers);
}

// Follows the same steps as SetInputsCount, with the output lists.
void CProcessorIOMap::SetOutputsCount(int count)
{
  if (count > kMaxChannels)
    count = kMaxChannels;
  if (count == mOutputsCount)
    return;
  const bool wasAutomatic = mOutputsCount < 0;
  mOutputsCount = count;
  ResizeList(mOutputsMap, count);
  ResizeWorkingFields();
  if (count < 0)
  {
    RebuildReverse(mOutputsMap, 0, mOutputSources);
    return;
  }
  if (wasAutomatic)
  {
    for (int i = 0; i < mOutputsMap.GetSize(); ++i)
      mOutputsMap[i] = i;
    mOutputSources.SetSize(mOutputsMap.GetSize(), false);
    for (int c = 0; c < mOutputSources.GetSize(); ++c)
      mOutputSources[c] = c;
    return;
  }
  RebuildReverse(mOutputsMap, mOutputsCount, mOutputSources);
}

int CProcessorIOMap::GetInputChannel(int input) const
{
  return input >= 0 && input < mInputsMap.GetSize() ? mInputsMap[input] : -1;
}

int CProcessorIOMap::GetOutputChannel(int output) const
{
  return output >= 0 && output < mOutputsMap.GetSize() ? mOutputsMap[output] : -1;
}

void CProcessorIOMap::SetInputChannel(int input, int channel)
{
  // In automatic mode the list is empty, so this test also ignores every call made before a count
  // is set. A channel of -1 is allowed and unmaps the input.
  if (input < 0 || input >= mInputsMap.GetSize() || channel < -1 || channel >= kMaxChannels)
    return;
  mInputsMap[input] = channel;
  // The reverse list has to reach the new channel before the rebuild, which would otherwise skip
  // it. It is rebuilt in full because the channel this input left may still be used by another
  // input.
  if (channel >= mInputUsers.GetSize())
    ResizeList(mInputUsers, channel + 1);
  RebuildReverse(mInputsMap, mInputsCount, mInputUsers);
}

void CProcessorIOMap::SetOutputChannel(int output, int channel)
{
  if (output < 0 || output >= mOutputsMap.GetSize() || channel < -1 || channel >= kMaxChannels)
    return;
  mOutputsMap[output] = channel;
  if (channel >= mOutputSources.GetSize())
    ResizeList(mOutputSources, channel + 1);
  RebuildReverse(mOutputsMap, mOutputsCount, mOutputSources);
}

// Where several outputs share the channel, this is the highest of them, as RebuildReverse leaves
// it.
int CProcessorIOMap::GetChannelOutput(int channel) const
{
  return channel >= 0 && channel < mOutputSources.GetSize() ? mOutputSources[channel] : -1;
}

int CProcessorIOMap::GetChannelInput(int channel) const
{
  return channel >= 0 && channel < mInputUsers.GetSize() ? mInputUsers[channel] : -1;
}

bool CProcessorIOMap::Serialize(Serialization::IWriteDataStream& stream) const
{
  stream.WriteInt("inputsCount", mInputsCount);
  bool result = stream.WriteInt("outputsCount", mOutputsCount);
  // The write stands to the left of &&, so it is carried out even if an earlier one failed. An
  // automatic side has no list to store; its negative count says enough.
  if (mInputsCount >= 0)
    result = stream.WriteObject("inputsMap", Serialization::TVectorSerializer<CChannelList>(&mInputsMap, "in")) &&
             result;
  if (mOutputsCount >= 0)
    result =
        stream.WriteObject("outputsMap", Serialization::TVectorSerializer<CChannelList>(&mOutputsMap, "out")) &&
        result;
  return result;
}

bool CProcessorIOMap::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // Everything is read into a copy first: a map beyond the bounds leaves this one as it was.
  int inputsCount = mInputsCount;
  // The current count is the starting value, so a stream without this entry leaves it unchanged.
  stream.ReadInt("inputsCount", inputsCount);
  int outputsCount = mOutputsCount;
  const bool outputsCountRead = stream.ReadInt("outputsCount", outputsCount);
  if (inputsCount > kMaxChannels || outputsCount > kMaxChannels)
    return false;

  CChannelList inputsMap(mInputsMap);
  CChannelList outputsMap(mOutputsMap);
  bool listsRead = true;
  if (inputsCount < 0)
  {
    inputsMap.SetSize(0, false);
  }
  else
  {
    CChannelListReader reader(inputsMap, "in");
    // A list shorter or longer than the count is accepted here, which is why loops over the maps
    // test the list size as well as the count.
    listsRead = stream.ReadObject("inputsMap", reader) && listsRead;
    if (!reader.IsSane())
      return false;
  }
  if (outputsCount < 0)
  {
    outputsMap.SetSize(0, false);
  }
  else
  {
    CChannelListReader reader(outputsMap, "out");
    listsRead = stream.ReadObject("outputsMap", reader) && listsRead;
    if (!reader.IsSane())
      return false;
  }

  // Nothing can be refused from here on, so the members are replaced together and the derived
  // lists are sized and rebuilt from the new maps.
  mInputsCount = inputsCount;
  mOutputsCount = outputsCount;
  mInputsMap = inputsMap;
  mOutputsMap = outputsMap;
  ResizeWorkingFields();
  mInputUsers.SetSize(ReverseSize(mInputsMap, Max0(mInputsCount)), false);
  RebuildReverse(mInputsMap, mInputsCount, mInputUsers);
  mOutputSources.SetSize(ReverseSize(mOutputsMap, Max0(mOutputsCount)), false);
  RebuildReverse(mOutputsMap, mOutputsCount, mOutputSources);

  // The new values are already in place here, so false at this point reports an incomplete stream
  // and does not mean that the map is unchanged.
  if (outputsCountRead && listsRead)
    return true;
  return stream.IsIncremental();
}

// Tells whether writing this output to the channel could destroy samples that an input of another
// index reads. The input with the output's own index is exempt, which permits plain in-place
// processing. With inputs on 0, 1 and outputs on 1, 0, output 0 goes to channel 1, which input 1
// reads, so the answer is true.
bool CProcessorIOMap::IsReadByOtherInput(int channel, int output, int automaticInputs) const
{
  if (mInputsCount < 0)
    return channel < automaticInputs && channel != output;
  for (int j = 0; j < mInputsCount && j < mInputsMap.GetSize(); ++j)
    if (j != output && mInputsMap[j] == channel)
      return true;
  return false;
}

void CProcessorIOMap::ProcessMapped(Plugin::IAudioProcessor& processor, CProcessContext const& context,
                                    Containers::IVector<IAudioStream>* scratch, int inputs, int outputs) noexcept
{
  typedef Containers::TVectorAdapter<IAudioStream> CWindow;
  const int frames = context.mSampleCount;

  // 1. Silence for unmapped inputs; the discard streams.
  CEmptyStreams silence(1, frames);
  // Prepared anew for each block, since the frame count can change and the last block may have
  // left samples marked in them.
  for (int i = 0; i < mDiscards.GetCount(); ++i)
  {
    mDiscards.GetElement(i).SetSilent(true);
    mDiscards.GetElement(i).SetLength(frames);
  }

  // 2. The automatic counts.
  IIOConfiguration const& configuration = processor.GetIOConfiguration();
  const int processorInputs = configuration.GetInputInfos().GetCount();
  const int processorOutputs = configuration.GetOutputInfos().GetCount();
  const int hostInputs = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
  const int hostOutputs = context.mOutputs != nullptr ? context.mOutputs->GetCount() : 0;
  // A negative argument asks for the processor's own count; the result is then limited by what the
  // host and the processor have. With -1, a processor of 2 inputs and a host of 1, one input is
  // passed on.
  int automaticInputs = inputs < 0 ? processorInputs : inputs;
  if (context.mInputs != nullptr && hostInputs < automaticInputs)
    automaticInputs = hostInputs;
  if (processorInputs < automaticInputs)
    automaticInputs = processorInputs;
  automaticInputs = Max0(automaticInputs);
  int automaticOutputs = outputs < 0 ? processorOutputs : outputs;
  if (context.mOutputs != nullptr && hostOutputs < automaticOutputs)
    automaticOutputs = hostOutputs;
  if (processorOutputs < automaticOutputs)
    automaticOutputs = processorOutputs;
  automaticOutputs = Max0(automaticOutputs);

  // 3. The processor's context.
  CProcessContext processorContext = context;
  // Both windows live at function scope because processorContext may point to them during Process.
  CWindow inputWindow(context.mInputs, 0, automaticInputs);
  CWindow outputWindow(context.mOutputs, 0, automaticOutputs);
  if (context.mInputs == nullptr)
  {
    processorContext.mInputs = nullptr;
  }
  else if (mInputsCount < 0)
  {
    processorContext.mInputs = &inputWindow;
  }
  else
  {
    for (int i = 0; i < mInputsCount; ++i)
    {
      // An input that is unmapped, or mapped past the host's channels, reads the one silent stream
      // shared by all such inputs.
      const int channel = i < mInputsMap.GetSize() ? mInputsMap[i] : -1;
      if (channel >= 0 && channel < hostInputs)
        mInputMapper.SetEntry(i, context.mInputs, channel);
      else
        mInputMapper.SetEntry(i, &silence, 0);
    }
    processorContext.mInputs = &mInputMapper;
  }
  if (context.mOutputs == nullptr)
  {
    processorContext.mOutputs = nullptr;
  }
  else if (mOutputsCount < 0)
  {
    processorContext.mOutputs = &outputWindow;
  }
  else
  {
    for (int i = 0; i < mOutputsCount; ++i)
    {
      const int channel = i < mOutputsMap.GetSize() ? mOutputsMap[i] : -1;
      if (channel < 0 || channel >= hostOutputs)
      {
        mOutputMapper.SetEntry(i, &mDiscards, i);
        continue;
      }
      IAudioStream& hostOutput = context.mOutputs->GetItem(channel);
      // All three conditions must hold before the output is diverted: the host has an input on
      // this channel, an input of another index reads it, and the two streams really share memory.
      // Separate host buffers are written directly.
      const bool sharesAnUnreadInput = context.mInputs != nullptr && channel < hostInputs &&
                                       IsReadByOtherInput(channel, i, automaticInputs) &&
                                       StreamsOverlap(context.mInputs->GetItem(channel), hostOutput);
      if (!sharesAnUnreadInput)
      {
        mOutputMapper.SetEntry(i, context.mOutputs, channel);
      }
      else if (scratch != nullptr && channel < scratch->GetCount() && scratch->GetItem(channel).GetLength() >= frames)
      {
        mOutputMapper.SetEntry(i, scratch, channel);
      }
      else
      {
        // No room to hold this output apart from the input it would overwrite: it is discarded and the
        // channel keeps its input.
        mOutputMapper.SetEntry(i, &mDiscards, i);
      }
    }
    processorContext.mOutputs = &mOutputMapper;
  }

  // 4. The block.
  processor.Process(processorContext);

  // 5. Settle every host output.
  if (context.mOutputs == nullptr)
    return;
  // Runs after Process, when the inputs have been read and diverted results can go to their host
  // channels.
  for (int k = 0; k < hostOutputs; ++k)
  {
    IAudioStream& hostOutput = context.mOutputs->GetItem(k);
    int source = -1;
    int bound = 0;
    if (mOutputsCount >= 0)
    {
      source = k < mOutputSources.GetSize() ? mOutputSources[k] : -1;
      bound = mOutputsCount;
      // A discarded output counts as no source, so its channel is handled like one that nothing is
      // mapped to.
      if (source >= 0 && source < bound && mOutputMapper.GetMap()[source].mSource == &mDiscards)
        source = -1;
    }
    else
    {
      // In automatic mode the processor wrote straight to the first automaticOutputs channels.
      // With 2 of them and 4 host outputs, channels 2 and 3 fall to the branch below.
      source = k;
      bound = automaticOutputs;
    }
    if (source < 0 || source >= bound)
    {
      // A channel without a source passes on the host input of the same index, or is cleared when
      // there is none.
      if (context.mInputs != nullptr && k < hostInputs)
        CopyStream(context.mInputs->GetItem(k), hostOutput, frames);
      else
        ClearStreamSamples(hostOutput, frames);
    }
    else if (mOutputsCount >= 0)
    {
      // Brings a result held in scratch to the host; for an output written directly, the mapper
      // entry already refers to this host stream.
      CopyStream(mOutputMapper.GetItem(source), hostOutput, frames);
    }
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
