/*
 * Describes the channel layouts a processor offers, as a configuration of its own plus a list of
 * alternatives. The alternatives are copied in first, and the own channel and bus lists are then
 * derived from them on request. Neither derivation runs by itself when the list is edited through
 * its accessor, so a builder calls ResizeChannelInfos and UpdateBusInfos after its last change.
 * Copying from another process info takes over its lists as they are, without deriving them again.
 */
#include "Corvel/Audio/DSP/CProcessInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

char const* const kMainName = "Main";

// Index of the configuration whose buses on one side the process info takes, or -1 (UpdateBusInfos).
template <class ChannelsGetter, class BusesGetter>
int ChooseBusSource(CProcessInfo::CIOConfigurations const& configurations, ChannelsGetter channelsOf,
                    BusesGetter busesOf)
{
  // Both bests start at 0 and must be exceeded, so a configuration with neither buses nor channels
  // is never chosen. Two buses with 2 channels beat one bus with 6, since channels count only
  // between equal bus numbers.
  int chosen = -1;
  int bestBuses = 0;
  int bestChannels = 0;
  for (int i = 0; i < configurations.GetCount(); ++i)
  {
    IIOConfiguration const& configuration = configurations.GetItem(i);
    const int buses = busesOf(configuration).GetCount();
    const int channels = channelsOf(configuration).GetCount();
    if (buses > bestBuses || (buses == bestBuses && channels > bestChannels))
    {
      chosen = i;
      bestBuses = buses;
      bestChannels = channels;
    }
  }
  return chosen;
}

void CopyBusList(CIOConfiguration::CBusInfos& list, Containers::IConstVector<IBusInfo> const& source)
{
  list.SetSize(source.GetCount(), true);
  for (int i = 0; i < list.GetCount(); ++i)
    list.GetElement(i) = CBusInfo(source.GetItem(i));
}

} // namespace

CProcessInfo::CProcessInfo() : mDefaultIndex(-1) {}

CProcessInfo::CProcessInfo(int inputs, int outputs, CInputInfo const* inputInfos, COutputInfo const* outputInfos)
    : CIOConfiguration(inputs, outputs, kMainName, inputInfos, outputInfos), mDefaultIndex(-1)
{
}

CProcessInfo::CProcessInfo(int configurationsCount, CIOConfiguration const* configurations, int defaultIndex)
    : CIOConfiguration(0, 0, kMainName), mDefaultIndex(defaultIndex)
{
  if (configurations != nullptr && configurationsCount > 0)
  {
    mConfigurations.SetSize(configurationsCount, true);
    for (int i = 0; i < configurationsCount; ++i)
      mConfigurations.GetElement(i) = configurations[i];
  }
  // The base was built with no channels, so the own lists get their size here, after the
  // configurations are in place.
  ResizeChannelInfos();
}

CProcessInfo::CProcessInfo(IProcessInfo const& other)
    : CIOConfiguration(other), mDefaultIndex(other.GetDefaultIOConfigurationIndex())
{
  CopyConfigurationsFrom(other);
}

CProcessInfo::CProcessInfo(CProcessInfo const& other) = default;

CProcessInfo& CProcessInfo::operator=(CProcessInfo const& other)
{
  // The cast selects the overload for the interface; without it this operator would call itself
  // without end.
  return *this = static_cast<IProcessInfo const&>(other);
}

CProcessInfo& CProcessInfo::operator=(IProcessInfo const& other)
{
  if (&other == this)
    return *this;
  // The base assignment covers name, channels and buses of the own configuration; the alternatives
  // and the default index are not part of it and follow separately.
  CIOConfiguration::operator=(static_cast<IIOConfiguration const&>(other));
  CopyConfigurationsFrom(other);
  mDefaultIndex = other.GetDefaultIOConfigurationIndex();
  return *this;
}

void CProcessInfo::CopyConfigurationsFrom(IProcessInfo const& other)
{
  Containers::IConstVector<IIOConfiguration> const& configurations = other.GetIOConfigurations();
  mConfigurations.SetSize(configurations.GetCount(), true);
  for (int i = 0; i < mConfigurations.GetCount(); ++i)
    mConfigurations.GetElement(i) = configurations.GetItem(i);
}

CProcessInfo::~CProcessInfo() = default;

// Inputs and outputs are maximised independently. Alternatives of 1 in, 6 out and 2 in, 2 out give
// 2 inputs and 6 outputs, a combination that none of them has to offer.
void CProcessInfo::ResizeChannelInfos()
{
  int inputs = 0;
  int outputs = 0;
  for (int i = 0; i < mConfigurations.GetCount(); ++i)
  {
    IIOConfiguration const& configuration = mConfigurations.GetItem(i);
    if (configuration.GetInputInfos().GetCount() > inputs)
      inputs = configuration.GetInputInfos().GetCount();
    if (configuration.GetOutputInfos().GetCount() > outputs)
      outputs = configuration.GetOutputInfos().GetCount();
  }
  SetInputsCount(inputs);
  SetOutputsCount(outputs);
}

void CProcessInfo::UpdateBusInfos()
{
  // A fixed layout has no alternatives to choose from and keeps the buses it was built with.
  if (mConfigurations.GetCount() == 0)
    return;
  // The two sides are searched separately, so input buses and output buses can come from different
  // configurations.
  const int inputSource = ChooseBusSource(
      mConfigurations, [](IIOConfiguration const& c) -> Containers::IConstCount const& { return c.GetInputInfos(); },
      [](IIOConfiguration const& c) -> Containers::IConstCount const& { return c.GetInputBusInfos(); });
  const int outputSource = ChooseBusSource(
      mConfigurations, [](IIOConfiguration const& c) -> Containers::IConstCount const& { return c.GetOutputInfos(); },
      [](IIOConfiguration const& c) -> Containers::IConstCount const& { return c.GetOutputBusInfos(); });
  if (inputSource >= 0)
    CopyBusList(GetInputBusesList(), mConfigurations.GetItem(inputSource).GetInputBusInfos());
  if (outputSource >= 0)
    CopyBusList(GetOutputBusesList(), mConfigurations.GetItem(outputSource).GetOutputBusInfos());
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
