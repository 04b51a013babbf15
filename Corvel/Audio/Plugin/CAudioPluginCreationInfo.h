#pragma once
// CAudioPluginCreationInfo: what the Audio Unit adapter gathers from the product hooks and hands to the
// plug-in core: the DSP, the editor object, the default output refresh rate, the product and package
// information and the product's options. InitPluginSettings gives the values that stand when no hook fills
// a field.

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/DSP/IPackageInfo.h"
#include "Corvel/Audio/Plugin/CAudioPluginOptions.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginGUI;

struct CAudioPluginCreationInfo
{
  // The DSP; the core owns it once constructed.
  DSP::IFilter* filter = nullptr;
  // The editor object; the core owns it once constructed.
  IPluginGUI* pluginGUI = nullptr;
  double defaultOutputRefreshRate = 50.0;
  DSP::IConstFilterProductInfo const* productInfo = nullptr;
  IPackageInfo const* packageInfo = nullptr;
  CAudioPluginOptions options;
};

// Sets every field to its default: no filter, editor, product or package information, 50 Hz, and the
// options of a product that gives none.
void InitPluginSettings(CAudioPluginCreationInfo& info);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
