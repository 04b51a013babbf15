#pragma once
// The rules every user of the audio descriptions shares: what counts as a bus, how many channels a bus has,
// which configuration is the default, which configuration best matches a channel request, and how a request
// is clamped to what a filter offers. A side without buses counts as one bus over all its channels when it
// has channels; a process info without configurations counts as one configuration, itself.

#include "Corvel/Audio/DSP/IProcessInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

// A channel request: the configuration chosen (-1: none) and the channel counts asked for (negative: as
// many as the configuration has). The filter set-up record ends with these three fields.
struct CChannelRequest
{
  int mIOConfigurationIndex = -1;
  int mInputChannels = -1;
  int mOutputChannels = -1;
};

// The number of input buses; without buses 1 when the configuration has an input channel, else 0.
int GetInputBusesCount(IIOConfiguration const& configuration);
int GetOutputBusesCount(IIOConfiguration const& configuration);
// The channels of input bus bus; without that bus the inputs count for bus 0, else 0.
int GetInputBusChannels(IIOConfiguration const& configuration, int bus);
int GetOutputBusChannels(IIOConfiguration const& configuration, int bus);

// The largest inputs (outputs) count over the process info and its configurations.
int GetMaxInputChannels(IProcessInfo const& processInfo);
int GetMaxOutputChannels(IProcessInfo const& processInfo);
// The largest channel count of input bus bus over the process info and its configurations.
int GetMaxInputBusChannels(IProcessInfo const& processInfo, int bus);

// The number of configurations, at least 1.
int GetIOConfigurationsCount(IProcessInfo const& processInfo);
// Configuration index; the process info itself when it lists none or the index is outside its list.
IIOConfiguration const& GetIOConfiguration(IProcessInfo const& processInfo, int index);
// The configuration at the default index; the process info itself for an index of -1 (or one outside the
// list).
IIOConfiguration const& GetDefaultIOConfiguration(IProcessInfo const& processInfo);

// Index of the configuration that best matches the request, or -1. Negative channel requests mean the
// process info's own counts; a bus request of 0 (or less) means any bus count. An exact match wins at once;
// otherwise among the configurations with at least the requested channels the fewest surplus channels win,
// then bus counts that reach the request and lie closer to it; the earlier one on a full tie.
int FindIOConfiguration(IProcessInfo const& processInfo, int inputs, int outputs, int inputBuses, int outputBuses);

// Chooses a configuration for the request (bus counts ignored), stores its index (-1 included) and lowers
// the requested counts to what it offers (the process info itself when none was found).
void ClampChannelsToIOConfiguration(IProcessInfo const& processInfo, CChannelRequest& request);

} // namespace DSP
} // namespace Audio
} // namespace Corvel
