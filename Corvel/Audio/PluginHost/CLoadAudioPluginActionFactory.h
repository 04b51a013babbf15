#pragma once
// CLoadAudioPluginActionFactory: the factory of the "load_plugin_action" custom action type. Built by the
// plug-in editor over its skin user interface, it keeps the editor services every action it creates uses:
// the change bracket (the skin's own edit gesture, so that the changes between BeginChange and EndChange
// form one undo step), the state-changed notifier (the editor's refresh command), the preferences (the
// named objects of the plug-in's global skin model, as restored slot values get them) and the host's
// offline rendering. The hosting library registers its maker when it is loaded.

#include <atomic>
#include <memory>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

namespace Corvel {
namespace AppEngine {
class ISkinModel;
class ISkinUI;
} // namespace AppEngine
namespace Audio {
namespace PluginHost {

class CLoadAudioPluginActionFactory : public AppEngine::CBaseCustomActionFactory,
                                      private CLoadAudioPluginAction::IServices
{
public:
  // refreshCommand, model and offlineRender may be null; none is owned.
  CLoadAudioPluginActionFactory(AppEngine::ISkinUI& skinUI, Core::ICommand* refreshCommand,
                                AppEngine::ISkinModel* model, std::atomic<bool> const* offlineRender = nullptr);
  ~CLoadAudioPluginActionFactory() override;
  CLoadAudioPluginActionFactory(CLoadAudioPluginActionFactory const&) = delete;
  CLoadAudioPluginActionFactory& operator=(CLoadAudioPluginActionFactory const&) = delete;

  // A new action over the element's attributes, using this factory's services (the factory outlives it).
  AppEngine::ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override;

  CLoadAudioPluginAction::IServices& GetServices() { return *this; }

private:
  void BeginChange() override;
  void EndChange() override;
  void NotifyStateChanged() override;
  bool IsOfflineRender() override;
  Runtime::INamedObjectsFactory* GetPreferences() override;

  AppEngine::ISkinUI& mSkinUI;
  Core::ICommand* mRefreshCommand;
  std::atomic<bool> const* mOfflineRender;
  std::unique_ptr<Runtime::INamedObjectsFactory> mPreferences;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
