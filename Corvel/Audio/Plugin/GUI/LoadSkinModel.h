#pragma once
// LoadSkinModel: loads a model file into a skin model with the plug-in's objects exposed to it. Built with
// the plug-in objects (Corvel::PluginObjects).

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IMessageLog.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
}
namespace Audio {
namespace Plugin {

class IPluginGUIConnections;

// Creates a skin parser and model factory on log, sets the plug-in defines from connections, pre-parses the
// file, exposes the "dsp." and "midi." objects (relay1 attached to the value-changed event of every exposed
// input object and MIDI CC setting object, relay2 to the same except two-state input parameters), imports
// the objects of the shared and global models (each may be null), then parses the file.
bool LoadSkinModel(char const* path, AppEngine::ISkinModel* model, IPluginGUIConnections const* connections,
                   Core::IMessageLog* log, Core::ICommand* relay1, Core::ICommand* relay2,
                   AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
