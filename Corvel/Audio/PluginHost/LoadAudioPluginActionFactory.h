#pragma once
// The maker of CLoadAudioPluginActionFactory, the factory of the "load_plugin_action" custom action type
// with which skins show and load the plug-in of a mixer channel slot. The hosting library registers the
// maker when it is loaded; the plug-in editor asks for a factory each time it is connected. Without a
// maker there is no such action type.

#include <atomic>

namespace Corvel {
namespace Core {
class ICommand;
} // namespace Core
namespace AppEngine {
class ICustomActionFactory;
class ISkinModel;
class ISkinUI;
} // namespace AppEngine
namespace Audio {
namespace PluginHost {

// skinUI: the editor's skin user interface; refreshCommand: the editor's refresh command; model: the plug-in
// model's third skin model, or null; offlineRender: set while the host renders offline, or null (never).
// Returns a new factory owned by the caller.
typedef AppEngine::ICustomActionFactory* (*TLoadAudioPluginActionFactoryMaker)(
    AppEngine::ISkinUI& skinUI, Core::ICommand* refreshCommand, AppEngine::ISkinModel* model,
    std::atomic<bool> const* offlineRender);

// Registers the maker (null removes it); returns the previous one. Any thread.
TLoadAudioPluginActionFactoryMaker SetLoadAudioPluginActionFactoryMaker(TLoadAudioPluginActionFactoryMaker maker);

// A new factory from the registered maker, or null without one.
AppEngine::ICustomActionFactory* CreateLoadAudioPluginActionFactory(AppEngine::ISkinUI& skinUI,
                                                                    Core::ICommand* refreshCommand,
                                                                    AppEngine::ISkinModel* model,
                                                                    std::atomic<bool> const* offlineRender = nullptr);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
