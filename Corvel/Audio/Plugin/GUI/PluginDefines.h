#pragma once
// SetPluginDefines: the PLUGIN_ defines that describe the plug-in to a skin or model file (name, version,
// folders, channel and object counts), all plain texts, counts in decimal.

#include "Corvel/Containers/INamedAttributes.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// Writes the defines into defines (replacing values of the same names). A define whose source is missing
// is not written, except the object counts, which are then "0".
void SetPluginDefines(IPluginGUIConnections const& connections, Containers::INamedAttributes& defines);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
