#pragma once
// The product definition every build gives: its identity statics and the hooks of
// TolvaneProductDefinition.h. A build's definition file expands TOLVANE_BUILD_DEFINITION once, inside
// namespace PluginsFilters, so its own library holds the hooks and statics of that build alone.

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CPackageInfo.h"
#include "Corvel/Audio/Plugin/GUI/PluginModelServices.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace PluginsFilters {

// A four-character code, its first character in the most significant byte.
constexpr uint32_t TolvaneFourCharCode(char const (&code)[5])
{
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

// Every build is a music effect ('aumf') of the maker 'Qvra'; the sub-type tells the builds apart.
constexpr uint32_t kTolvaneComponentType = TolvaneFourCharCode("aumf");
constexpr uint32_t kTolvaneComponentManufacturer = TolvaneFourCharCode("Qvra");

} // namespace PluginsFilters

// Mixer: the build's top-level filter class. The texts: product name, display name, package variant word,
// Cocoa view factory and bundle names, and the component sub-type (four characters). The statics are built at load, before any hook runs; the package
// information is destroyed first. CreatePluginGUI, called before the plug-in core is set up, also gives the
// plug-in model the skin engine's services, so that the data folder's model files (the global model with
// its preferences) are loaded.
#define TOLVANE_BUILD_DEFINITION(Mixer, name, displayName, variant, viewFactoryName, viewBundleName, subType)     \
  namespace {                                                                                                     \
  Corvel::Audio::DSP::CFilterProductInfo gProductInfo(kTolvaneManufacturer, name, kTolvaneVersion,               \
                                                      kTolvaneCopyright, "", 14, displayName);                   \
  Corvel::Audio::Plugin::CPackageInfo gPackageInfo(kTolvaneManufacturer, kTolvanePackageFamily, variant);       \
  }                                                                                                               \
  Corvel::Audio::DSP::IFilter* CreateFilter() { return new Mixer(); }                                            \
  Corvel::Audio::DSP::IConstFilterProductInfo* GetProductInfo() { return &gProductInfo; }                        \
  Corvel::Audio::Plugin::IPackageInfo* GetPackageInfo() { return &gPackageInfo; }                                \
  double GetOutputRefreshRate() { return 50.0; }                                                                 \
  Corvel::Audio::Plugin::CAudioPluginOptions GetPluginOptions() { return GetTolvanePluginOptions(); }            \
  Corvel::Audio::Plugin::ICustomPluginGUI* CreatePluginGUI()                                                    \
  {                                                                                                               \
    Corvel::Audio::Plugin::InstallPluginModelServices();                                                         \
    return Corvel::Audio::Plugin::CreatePluginGUI(kTolvaneWebsite);                                               \
  }                                                                                                               \
  bool GetInputElementOption() { return false; }                                                                 \
  char const* GetCocoaViewFactoryName() { return viewFactoryName; }                                              \
  char const* GetCocoaViewBundleName() { return viewBundleName; }                                                \
  uint32_t GetComponentType() { return kTolvaneComponentType; }                                                  \
  uint32_t GetComponentSubType() { return TolvaneFourCharCode(subType); }                                        \
  uint32_t GetComponentManufacturer() { return kTolvaneComponentManufacturer; }
