/*
 * Builds a ready-to-run mixer for the benchmarks: the build number picks the class and, through
 * ChannelsOf, the I/O configuration, then the settings are written by parameter name and applied
 * before the filter is handed to the caller, who owns it.
 */
#pragma once
// One build of the mixer (0 mono, 1 dual, 2 stereo) initialised for a benchmark: its I/O configuration of
// the build's channel count, defaults applied, then "Bands", every "Slope ..." and "Analysis" set.

#include <memory>
#include <string>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"

namespace TolvaneBuildBench {

inline int ChannelsOf(int build) { return build == 0 ? 1 : 2; }

inline std::unique_ptr<Corvel::Audio::DSP::IFilter> MakeBuild(int build, int maxBlock, double rate, int bands,
                                                             double order, bool analysis)
{
  using namespace Corvel::Audio::DSP;
  std::unique_ptr<IFilter> filter;
  // Keep build within 0 to 2: any other number makes the mono class here, while ChannelsOf counts
  // two channels for it.
  if (build == 1)
    filter.reset(new PluginsFilters::CDualTolvaneMixer());
  else if (build == 2)
    filter.reset(new PluginsFilters::CStereoTolvaneMixer());
  else
    filter.reset(new PluginsFilters::CTolvaneMixer());
  CFilterSetup setup;
  setup.mApplyDefaults = true;
  // Both benchmarks pass the block length they later process as mSampleCount.
  setup.mMaxBlockSize = maxBlock;
  IProcessInfo const& info = filter->GetProcessInfo();
  // The loop does not stop at a match, so the last configuration with the right input count wins;
  // without a match the index keeps its default.
  for (int i = 0; i < GetIOConfigurationsCount(info); ++i)
    if (GetIOConfiguration(info, i).GetInputInfos().GetCount() == ChannelsOf(build))
      setup.mIOConfigurationIndex = i;
  filter->Initialize(setup, rate);
  CFilterProperties values;
  // Read after Initialize, so parameters not named below keep the filter's own values.
  values.InitFromFilter(*filter);
  auto const& infos = filter->GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    // Six characters are compared, space included: "Slope 1" matches, a bare "Slope" does not.
    const std::string name = infos.GetItem(i).GetName();
    if (name == "Bands")
      values.GetParamsValues().SetValue(i, bands);
    else if (name.compare(0, 6, "Slope ") == 0)
      values.GetParamsValues().SetValue(i, order);
    else if (name == "Analysis")
      values.GetParamsValues().SetValue(i, analysis ? 1.0 : 0.0);
  }
  filter->ApplyChanges(values);
  values.ReleaseValues();
  filter->Reset();
  return filter;
}

} // namespace TolvaneBuildBench
