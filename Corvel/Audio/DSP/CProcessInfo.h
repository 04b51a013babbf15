#pragma once
// CProcessInfo: the concrete process info. Filters with one fixed layout build it from channel counts
// (named "Main", with "Input" and "Output" buses, no configurations); filters with alternatives build it
// from their configurations, and its own channel lists then span the widest of them. Built once, then
// only read.

#include "Corvel/Audio/DSP/CIOConfiguration.h"
#include "Corvel/Audio/DSP/IProcessInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CProcessInfo : public CIOConfiguration, public virtual IProcessInfo
{
public:
  typedef CoreUtilities::TDynamicCollection<CIOConfiguration, IIOConfiguration> CIOConfigurations;

  // No name, no channels, no buses, no configurations, default index -1.
  CProcessInfo();
  // One fixed layout, "Main": inputs and outputs with their "Input" and "Output" buses.
  CProcessInfo(int inputs, int outputs, CInputInfo const* inputInfos = nullptr,
               COutputInfo const* outputInfos = nullptr);
  // "Main" over copies of count configurations: as many "In" and "Out" entries as the widest configuration
  // has, no buses of its own, the default index as given.
  CProcessInfo(int configurationsCount, CIOConfiguration const* configurations, int defaultIndex);
  // Copies the configuration part, the configurations and the default index.
  explicit CProcessInfo(IProcessInfo const& other);
  CProcessInfo(CProcessInfo const& other);
  CProcessInfo& operator=(CProcessInfo const& other);
  CProcessInfo& operator=(IProcessInfo const& other);
  ~CProcessInfo() override;

  Containers::IConstVector<IIOConfiguration> const& GetIOConfigurations() const override { return mConfigurations; }
  int GetDefaultIOConfigurationIndex() const override { return mDefaultIndex; }

  // For builders (plug-in hosting): the configurations and the default index.
  CIOConfigurations& GetIOConfigurationsList() { return mConfigurations; }
  void SetDefaultIOConfigurationIndex(int index) { mDefaultIndex = index; }

  // Sets the own input and output counts to the largest over the configurations (0 without any), keeping
  // existing entries and adding "In"/"Out" entries.
  void ResizeChannelInfos();
  // Takes the own bus lists from the best-equipped configurations: per side, the one with the most buses,
  // then strictly more channels, the earlier one on a full tie. A side no configuration qualifies for (at
  // least one bus, or no buses and at least one channel) keeps its buses.
  void UpdateBusInfos();

private:
  void CopyConfigurationsFrom(IProcessInfo const& other);

  CIOConfigurations mConfigurations;
  int mDefaultIndex;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
