/*
 * Answers channel and bus questions about a process info by treating it as a configuration in its
 * own right, beside those it lists. The bus queries rest on two file-local helpers that supply an
 * implied bus when none is described. FindIOConfiguration scores the listed configurations against
 * a request, and ClampChannelsToIOConfiguration writes the result back into the request record.
 * The functions keep no state; the references they return belong to the process info, so it must
 * outlive their use.
 */
#include "Corvel/Audio/DSP/IOConfigurations.h"

#include <cstdlib>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

int InputsOf(IIOConfiguration const& configuration) { return configuration.GetInputInfos().GetCount(); }
int OutputsOf(IIOConfiguration const& configuration) { return configuration.GetOutputInfos().GetCount(); }

int BusesCount(Containers::IConstVector<IBusInfo> const& buses, int channels)
{
  const int count = buses.GetCount();
  if (count > 0)
    return count;
  return channels > 0 ? 1 : 0;
}

// Once buses are described they replace the channel total: 4 inputs split into buses of 2 and 2
// give 2 for bus 0, 2 for bus 1 and 0 for bus 2. With no buses, bus 0 gives 4.
int BusChannels(Containers::IConstVector<IBusInfo> const& buses, int channels, int bus)
{
  if (bus >= 0 && bus < buses.GetCount())
    return buses.GetItem(bus).GetChannelsCount();
  return bus == 0 ? channels : 0;
}

} // namespace

int GetInputBusesCount(IIOConfiguration const& configuration)
{
  return BusesCount(configuration.GetInputBusInfos(), InputsOf(configuration));
}

int GetOutputBusesCount(IIOConfiguration const& configuration)
{
  return BusesCount(configuration.GetOutputBusInfos(), OutputsOf(configuration));
}

int GetInputBusChannels(IIOConfiguration const& configuration, int bus)
{
  return BusChannels(configuration.GetInputBusInfos(), InputsOf(configuration), bus);
}

int GetOutputBusChannels(IIOConfiguration const& configuration, int bus)
{
  return BusChannels(configuration.GetOutputBusInfos(), OutputsOf(configuration), bus);
}

int GetMaxInputChannels(IProcessInfo const& processInfo)
{
  // Starting from the process info's own count gives an answer even when the configuration list is
  // empty.
  int result = InputsOf(processInfo);
  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  for (int i = 0; i < configurations.GetCount(); ++i)
    if (InputsOf(configurations.GetItem(i)) > result)
      result = InputsOf(configurations.GetItem(i));
  return result;
}

int GetMaxOutputChannels(IProcessInfo const& processInfo)
{
  int result = OutputsOf(processInfo);
  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  for (int i = 0; i < configurations.GetCount(); ++i)
    if (OutputsOf(configurations.GetItem(i)) > result)
      result = OutputsOf(configurations.GetItem(i));
  return result;
}

int GetMaxInputBusChannels(IProcessInfo const& processInfo, int bus)
{
  int result = GetInputBusChannels(processInfo, bus);
  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  for (int i = 0; i < configurations.GetCount(); ++i)
  {
    IIOConfiguration const& configuration = configurations.GetItem(i);
    Containers::IConstVector<IBusInfo> const& buses = configuration.GetInputBusInfos();
    // Stays 0 for a configuration that lacks this bus, so it cannot raise the maximum.
    int channels = 0;
    if (bus == 0)
      channels = buses.GetCount() == 0 ? InputsOf(configuration) : buses.GetItem(0).GetChannelsCount();
    else if (bus > 0 && bus < buses.GetCount())
      channels = buses.GetItem(bus).GetChannelsCount();
    if (channels > result)
      result = channels;
  }
  return result;
}

int GetIOConfigurationsCount(IProcessInfo const& processInfo)
{
  const int count = processInfo.GetIOConfigurations().GetCount();
  // An empty list still gives 1, and GetIOConfiguration then returns the process info for index 0,
  // so a loop over the indices works in both cases.
  return count > 0 ? count : 1;
}

IIOConfiguration const& GetIOConfiguration(IProcessInfo const& processInfo, int index)
{
  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  if (index >= 0 && index < configurations.GetCount())
    return configurations.GetItem(index);
  return processInfo;
}

IIOConfiguration const& GetDefaultIOConfiguration(IProcessInfo const& processInfo)
{
  const int index = processInfo.GetDefaultIOConfigurationIndex();
  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  if (index >= 0 && index < configurations.GetCount())
    return configurations.GetItem(index);
  return processInfo;
}

int FindIOConfiguration(IProcessInfo const& processInfo, int inputs, int outputs, int inputBuses, int outputBuses)
{
  const int ownInputs = InputsOf(processInfo);
  const int ownOutputs = OutputsOf(processInfo);
  if (inputs < 0)
    inputs = ownInputs;
  if (outputs < 0)
    outputs = ownOutputs;
  if (inputBuses < 0)
    inputBuses = 0;
  if (outputBuses < 0)
    outputBuses = 0;

  Containers::IConstVector<IIOConfiguration> const& configurations = processInfo.GetIOConfigurations();
  const int count = configurations.GetCount();
  // Without a list there is no index to return, even if the process info's own counts match the
  // request.
  if (count == 0)
    return -1;

  // The starting scores also limit the surplus. Own counts 2/2 and a request of 1/1 start at 3 + 3
  // = 6, so a 5/5 configuration, with surplus 8, is not chosen.
  int bestIndex = -1;
  int bestInputs = ownInputs + inputs;
  int bestOutputs = ownOutputs + outputs;
  int bestInputBuses = GetInputBusesCount(processInfo) + inputBuses;
  int bestOutputBuses = GetOutputBusesCount(processInfo) + outputBuses;
  for (int i = 0; i < count; ++i)
  {
    IIOConfiguration const& configuration = configurations.GetItem(i);
    const int dIn = InputsOf(configuration) - inputs;
    const int dOut = OutputsOf(configuration) - outputs;
    // A bus request of 0 gives difference 0 for every configuration, so buses neither block an
    // exact match nor separate candidates.
    const int dInBus = inputBuses == 0 ? 0 : GetInputBusesCount(configuration) - inputBuses;
    const int dOutBus = outputBuses == 0 ? 0 : GetOutputBusesCount(configuration) - outputBuses;
    if (dIn == 0 && dOut == 0 && dInBus == 0 && dOutBus == 0)
      return i;
    // Too few channels on either side rules a configuration out; a surplus on the other side
    // cannot make up for it.
    if (dIn < 0 || dOut < 0)
      continue;

    const int distance = std::abs(dIn) + std::abs(dOut);
    const int bestDistance = std::abs(bestInputs) + std::abs(bestOutputs);
    bool better = distance < bestDistance;
    // Buses matter only when the channel surplus is equal. A candidate short of buses cannot
    // replace one that has enough: with 2 requested, 1 bus (-1) does not displace 4 buses (+2),
    // although it is nearer. The strict comparison keeps the earlier configuration on a tie.
    if (!better && distance == bestDistance)
      better = (dInBus >= 0 || bestInputBuses < 0) && (dOutBus >= 0 || bestOutputBuses < 0) &&
               std::abs(dInBus) + std::abs(dOutBus) < std::abs(bestInputBuses) + std::abs(bestOutputBuses);
    if (better)
    {
      bestIndex = i;
      bestInputs = dIn;
      bestOutputs = dOut;
      bestInputBuses = dInBus;
      bestOutputBuses = dOutBus;
    }
  }
  return bestIndex;
}

void ClampChannelsToIOConfiguration(IProcessInfo const& processInfo, CChannelRequest& request)
{
  const int index = FindIOConfiguration(processInfo, request.mInputChannels, request.mOutputChannels, 0, 0);
  IIOConfiguration const& configuration = index >= 0 ? GetIOConfiguration(processInfo, index)
                                                     : static_cast<IIOConfiguration const&>(processInfo);
  const int inputs = InputsOf(configuration);
  const int outputs = OutputsOf(configuration);
  // A configuration that was found already has the requested channels, so lowering happens in the
  // fallback: a request of 6/6 against own counts 2/2 and a single 4/4 configuration finds none
  // and becomes 2/2 with index -1. Negative counts pass through unchanged and keep their meaning.
  if (request.mInputChannels > inputs)
    request.mInputChannels = inputs;
  if (request.mOutputChannels > outputs)
    request.mOutputChannels = outputs;
  request.mIOConfigurationIndex = index;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
