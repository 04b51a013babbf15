/*
 * Defines the texts and options the builds share: the texts go into the core's information here
 * and into each build's own statics, while the options are returned by value, so a caller's
 * changes stay its own.
 */
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace PluginsFilters {

// These pointers are constant-initialised from literals, so the builds' load-time statics can read
// them whatever the order of initialisation between source files.
char const* const kTolvaneManufacturer = "Quorvane Audio";
// Shown after "Copyright " in the About box.
char const* const kTolvaneCopyright = "(c) Quorvane Audio. All rights reserved.";
char const* const kTolvaneVersion = "2.54";
char const* const kTolvanePackageFamily = "Quorvane's Tolvane Mixer 2";

Corvel::Audio::DSP::IConstFilterProductInfo const& GetTolvaneMixerCoreProductInfo()
{
  // Built once, on the first call, and shared by every core instance; being static, it outlives
  // the call that returns a reference to it.
  static const Corvel::Audio::DSP::CFilterProductInfo info(kTolvaneManufacturer, "Tolvane Mixer Core", "1.0",
                                                           kTolvaneCopyright, "", 13, "");
  return info;
}

Corvel::Audio::Plugin::CAudioPluginOptions GetTolvanePluginOptions()
{
  Corvel::Audio::Plugin::CAudioPluginOptions options;
  options.saveState = true;
  options.undoHistorySize = 128;
  options.editorFlag1 = true;
  options.editorFlag2 = true;
  options.editorFlag3 = false;
  options.editorFlag4 = true;
  options.notifyCapturesOnGUIThread = true;
  options.programChangeOnGUIThread = false;
  return options;
}

} // namespace PluginsFilters
