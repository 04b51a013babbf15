// The product definition of the dual build (deliverable TolvaneMixerDual).

#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CPackageInfo.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

namespace PluginsFilters {

namespace {

// Built at load, before any hook runs; the package information is destroyed first.
Corvel::Audio::DSP::CFilterProductInfo gProductInfo(kTolvaneManufacturer, "TolvaneMixerDual", kTolvaneVersion,
                                                    kTolvaneCopyright, "", 14, "QV Tolvane Mixer 2 (Dual)");
Corvel::Audio::Plugin::CPackageInfo gPackageInfo(kTolvaneManufacturer, kTolvanePackageFamily, "Dual");

} // namespace

Corvel::Audio::DSP::IFilter* CreateFilter()
{
  return new CDualTolvaneMixer();
}

Corvel::Audio::DSP::IConstFilterProductInfo* GetProductInfo()
{
  return &gProductInfo;
}

Corvel::Audio::Plugin::IPackageInfo* GetPackageInfo()
{
  return &gPackageInfo;
}

double GetOutputRefreshRate()
{
  return 50.0;
}

Corvel::Audio::Plugin::CAudioPluginOptions GetPluginOptions()
{
  return GetTolvanePluginOptions();
}

bool GetInputElementOption()
{
  return false;
}

char const* GetCocoaViewFactoryName()
{
  return "QVTolvaneMixer2DualCocoaUI_ViewFactory";
}

char const* GetCocoaViewBundleName()
{
  return "QVTolvaneMixer2DualCocoaUI.bundle";
}

} // namespace PluginsFilters
