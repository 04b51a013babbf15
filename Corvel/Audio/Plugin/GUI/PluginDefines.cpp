/*
 * Describes the plug-in to skin files as named texts read from its connections. Each source is
 * asked for separately, so a missing one leaves out its own defines and the rest are still
 * written. Besides filling the container, the code hands the data and user folders to the skin
 * engine, an effect that reaches beyond the attributes passed in.
 */
#include "Corvel/Audio/Plugin/GUI/PluginDefines.h"

#include <memory>
#include <string>

#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/PluginFolders.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

void SetCount(Containers::INamedAttributes& defines, char const* name, int count)
{
  // The temporary string ends with this statement, so the pointer is good only during the call.
  defines.SetValue(name, std::to_string(count).c_str());
}

template <class V>
int CountOf(V const* vector)
{
  return vector != nullptr ? vector->GetCount() : 0;
}

// A source that exists but has no text thus still gets its define, with an empty value.
char const* TextOrEmpty(char const* text)
{
  return text != nullptr ? text : "";
}

} // namespace

void SetPluginDefines(IPluginGUIConnections const& connections, Containers::INamedAttributes& defines)
{
  if (DSP::IProcessInfo const* const process = connections.GetProcessInfo())
  {
    SetCount(defines, "PLUGIN_AUDIO_INPUTS_COUNT", process->GetInputInfos().GetCount());
    SetCount(defines, "PLUGIN_AUDIO_OUTPUTS_COUNT", process->GetOutputInfos().GetCount());
  }
  if (DSP::IConstFilterProductInfo const* const product = connections.GetProductInfo())
  {
    defines.SetValue("PLUGIN_NAME", TextOrEmpty(product->GetName()));
    defines.SetValue("PLUGIN_VERSION", TextOrEmpty(product->GetVersion()));
    defines.SetValue("PLUGIN_COPYRIGHT", TextOrEmpty(product->GetCopyright()));
    defines.SetValue("PLUGIN_MANUFACTURER", TextOrEmpty(product->GetManufacturer()));
  }
  {
    // This path does not depend on the connections, so its define is written even when they offer
    // nothing. The array is freed at the end of the block.
    std::unique_ptr<char[]> const dataPath(GetPluginDataFolders());
    defines.SetValue("PLUGIN_DATA_PATH", TextOrEmpty(dataPath.get()));
    AppEngine::SetProductDataFolders({TextOrEmpty(dataPath.get())});
  }
  if (IAudioPluginDataPath const* const paths = connections.GetDataPath())
  {
    defines.SetValue("PLUGIN_USER_DOCUMENTS_PATH", TextOrEmpty(paths->GetUserFolder()));
    // Object files of the skin actions may lie in the plug-in's user folder.
    AppEngine::SetUserDataFolders({TextOrEmpty(paths->GetUserFolder())});
  }
  // A count of 8 matches the names dsp.input0 to dsp.input7 that RegisterPluginObjects gives out.
  SetCount(defines, "PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams()));
  SetCount(defines, "PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()));
  SetCount(defines, "PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()));
  SetCount(defines, "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputCustomProperties()));
  SetCount(defines, "PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams()));
  SetCount(defines, "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputParams()));
  SetCount(defines, "PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()));
  SetCount(defines, "PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces()));
  SetCount(defines, "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputCustomProperties()));
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
