#pragma once
// Texts shared by the Tolvane Mixer's filters and product definitions, and the product information of the
// filters that every build shares.

#include "Corvel/Audio/DSP/IFilterProductInfo.h"

namespace PluginsFilters {

extern char const* const kTolvaneManufacturer;  // "Quorvane Audio"
extern char const* const kTolvaneCopyright;
// The product version the host sees ("2.54").
extern char const* const kTolvaneVersion;
// Product family of the package information ("Quorvane's Tolvane Mixer 2").
extern char const* const kTolvanePackageFamily;

// "Tolvane Mixer Core" 1.0, category 13: the multiband core's own information.
Corvel::Audio::DSP::IConstFilterProductInfo const& GetTolvaneMixerCoreProductInfo();

} // namespace PluginsFilters
