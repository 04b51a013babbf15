#pragma once
// The hooks every build's product definition provides, in the order the Audio Unit adapter calls them.
// Each build (TolvaneMixerMono, TolvaneMixerDual, TolvaneMixerStereo) defines them in its own library, so
// one deliverable links exactly one definition.

#include <cstdint>

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Audio/Plugin/CAudioPluginOptions.h"
#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"

namespace PluginsFilters {

// The maker's web address, under which the editor opens the skins and product pages.
constexpr char const* kTolvaneWebsite = "https://www.quorvane-audio.example";

// A new top-level filter of the build; the caller owns it.
Corvel::Audio::DSP::IFilter* CreateFilter();
// The build's static product information (what the host sees).
Corvel::Audio::DSP::IConstFilterProductInfo* GetProductInfo();
// The build's static package information (manufacturer, family, variant word).
Corvel::Audio::Plugin::IPackageInfo* GetPackageInfo();
// Output refresh rate, Hz: 50.
double GetOutputRefreshRate();
Corvel::Audio::Plugin::CAudioPluginOptions GetPluginOptions();
// The editor: a new skin editor; the caller owns it.
Corvel::Audio::Plugin::ICustomPluginGUI* CreatePluginGUI();
// Whether the adapter appends a 1-in/1-out configuration: false.
bool GetInputElementOption();
char const* GetCocoaViewFactoryName();
char const* GetCocoaViewBundleName();
// The deliverable's component codes (type, sub-type, manufacturer), four characters each, the first in the
// most significant byte. The bundle's Info.plist lists the same codes; a saved state carries them.
uint32_t GetComponentType();
uint32_t GetComponentSubType();
uint32_t GetComponentManufacturer();

// The options every build uses.
Corvel::Audio::Plugin::CAudioPluginOptions GetTolvanePluginOptions();

} // namespace PluginsFilters
