/*
 * Builds and copies the description of a set of audio inputs, outputs and buses. Construction from
 * counts fills the channel lists, then the bus lists, and last adds a bus to a side that has
 * channels but no bus. Copying from another configuration goes through CopyListsFrom, which
 * resizes each list to the source's length and overwrites its entries. Both assignment operators
 * end in the version that takes the interface, so one path does that copying.
 */
#include "Corvel/Audio/DSP/CIOConfiguration.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

char const* const kInputBusName = "Input";
char const* const kOutputBusName = "Output";

int NotNegative(int count) { return count > 0 ? count : 0; }

// Sets the list's size, keeping the first entries; entries beyond the old size become default records.
template <class C, class I>
void ResizeList(CoreUtilities::TDynamicCollection<C, I>& list, int count)
{
  // Read before SetSize so that the loop resets only added entries: growing from 3 to 5 resets
  // entries 3 and 4, shrinking resets none. A negative count empties the list.
  const int oldCount = list.GetCount();
  list.SetSize(NotNegative(count), true);
  for (int i = oldCount; i < list.GetCount(); ++i)
    list.GetElement(i) = C();
}

// Sizes the channel list to count entries, named and commented after the given array when there is one.
template <class C, class I>
void FillChannels(CoreUtilities::TDynamicCollection<C, I>& list, int count, C const* infos)
{
  ResizeList(list, count);
  if (infos != nullptr)
    for (int i = 0; i < list.GetCount(); ++i)
      list.GetElement(i).InitFrom(infos[i]);
}

// Sizes the bus list to count buses; copies and numbers the given array, or leaves default buses.
void FillBuses(CIOConfiguration::CBusInfos& list, int count, CBusInfo const* buses)
{
  ResizeList(list, count);
  if (buses == nullptr)
    return;
  int firstChannel = 0;
  for (int i = 0; i < list.GetCount(); ++i)
  {
    CBusInfo& bus = list.GetElement(i);
    // The cast picks the IBusInfo overload, which also copies the channel numbers; CObjectInfo's
    // CopyFrom is visible in the class as well.
    bus.CopyFrom(static_cast<IBusInfo const&>(buses[i]));
    // Replaces whatever first channel the given bus had: buses of 2, 1 and 4 channels start at 0,
    // 2 and 3.
    bus.SetFirstChannel(firstChannel);
    firstChannel += bus.GetChannelsCount();
  }
}

// Adds the automatic bus over all channels of a side: it must have channels and no bus yet.
void AddAutomaticBus(CIOConfiguration::CBusInfos& list, int channels, char const* name)
{
  if (channels <= 0 || list.GetCount() != 0)
    return;
  list.SetSize(1, true);
  list.GetElement(0) = CBusInfo(name, 0, channels);
}

template <class C, class I>
void CopyChannels(CoreUtilities::TDynamicCollection<C, I>& list, Containers::IConstVector<I> const& source)
{
  ResizeList(list, source.GetCount());
  for (int i = 0; i < list.GetCount(); ++i)
    list.GetElement(i).InitFrom(source.GetItem(i));
}

void CopyBuses(CIOConfiguration::CBusInfos& list, Containers::IConstVector<IBusInfo> const& source)
{
  ResizeList(list, source.GetCount());
  // The first channel is taken over as the source has it, without the numbering that FillBuses
  // does.
  for (int i = 0; i < list.GetCount(); ++i)
    list.GetElement(i) = CBusInfo(source.GetItem(i));
}

} // namespace

CBusInfo::CBusInfo(char const* name, int firstChannel, int channelsCount, char const* comment)
    : CObjectInfo(name, comment), mFirstChannel(firstChannel), mChannelsCount(channelsCount)
{
}

CBusInfo::CBusInfo(IBusInfo const& other)
    : CObjectInfo(other.GetName(), other.GetComment()),
      mFirstChannel(other.GetFirstChannel()),
      mChannelsCount(other.GetChannelsCount())
{
}

CBusInfo::CBusInfo(CBusInfo const& other) = default;

CBusInfo& CBusInfo::operator=(CBusInfo const& other)
{
  CopyFrom(static_cast<IBusInfo const&>(other));
  return *this;
}

CBusInfo::~CBusInfo() = default;

void CBusInfo::SetFirstChannel(int firstChannel)
{
  if (firstChannel == mFirstChannel)
    return;
  // Stored before notifying, so that a listener already reads the new value.
  mFirstChannel = firstChannel;
  NotifyChanged();
}

void CBusInfo::SetChannelsCount(int channelsCount)
{
  if (channelsCount == mChannelsCount)
    return;
  mChannelsCount = channelsCount;
  NotifyChanged();
}

void CBusInfo::CopyFrom(IBusInfo const& other)
{
  if (&other == this)
    return;
  // Both numbers are read before the first notification, so a listener that changes other cannot
  // alter what is copied. A listener called for the name and comment still sees this bus's old
  // channel numbers.
  const int firstChannel = other.GetFirstChannel();
  const int channelsCount = other.GetChannelsCount();
  CObjectInfo::CopyFrom(other);
  SetFirstChannel(firstChannel);
  SetChannelsCount(channelsCount);
}

CIOConfiguration::CIOConfiguration() = default;

CIOConfiguration::CIOConfiguration(int inputs, int outputs, char const* name, CInputInfo const* inputInfos,
                                   COutputInfo const* outputInfos)
    : CIOConfiguration(inputs, outputs, name, inputInfos, outputInfos, 0, 0, nullptr, nullptr)
{
}

CIOConfiguration::CIOConfiguration(int inputs, int outputs, char const* name, CInputInfo const* inputInfos,
                                   COutputInfo const* outputInfos, int inputBusesCount, int outputBusesCount,
                                   CBusInfo const* inputBuses, CBusInfo const* outputBuses)
    : CObjectInfo(name, nullptr)
{
  FillChannels(mInputInfos, inputs, inputInfos);
  FillChannels(mOutputInfos, outputs, outputInfos);
  FillBuses(mInputBuses, inputBusesCount, inputBuses);
  FillBuses(mOutputBuses, outputBusesCount, outputBuses);
  // Comes last because it looks at the final channel and bus counts. With 2 inputs, 0 outputs and
  // no buses given, the input side gets one bus of 2 channels starting at 0 and the output side
  // gets none.
  AddAutomaticBus(mInputBuses, mInputInfos.GetCount(), kInputBusName);
  AddAutomaticBus(mOutputBuses, mOutputInfos.GetCount(), kOutputBusName);
}

CIOConfiguration::CIOConfiguration(IIOConfiguration const& other)
{
  CopyListsFrom(other);
  InitFrom(other);
}

CIOConfiguration::CIOConfiguration(CIOConfiguration const& other) = default;

CIOConfiguration& CIOConfiguration::operator=(CIOConfiguration const& other)
{
  // The cast selects the interface overload; without it this operator would call itself without
  // end.
  return *this = static_cast<IIOConfiguration const&>(other);
}

CIOConfiguration& CIOConfiguration::operator=(IIOConfiguration const& other)
{
  if (&other != this)
  {
    CopyListsFrom(other);
    // Done after the lists, so that a listener notified here finds the new channels and buses in
    // place.
    CObjectInfo::CopyFrom(other);
  }
  return *this;
}

CIOConfiguration::~CIOConfiguration() = default;

// Only the channel list changes. A configuration built with 2 inputs and then set to 4 keeps its
// automatic bus of 2 channels until the bus list itself is changed.
void CIOConfiguration::SetInputsCount(int count) { ResizeList(mInputInfos, count); }

void CIOConfiguration::SetOutputsCount(int count) { ResizeList(mOutputInfos, count); }

void CIOConfiguration::CopyListsFrom(IIOConfiguration const& other)
{
  CopyChannels(mInputInfos, other.GetInputInfos());
  CopyChannels(mOutputInfos, other.GetOutputInfos());
  CopyBuses(mInputBuses, other.GetInputBusInfos());
  CopyBuses(mOutputBuses, other.GetOutputBusInfos());
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
