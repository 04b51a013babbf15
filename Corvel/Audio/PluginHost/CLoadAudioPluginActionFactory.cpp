/*
 * Connects load-plug-in actions to the editor that hosts them. A static object hands over the
 * maker function during static initialization; the maker builds a factory, and the factory passes
 * itself to each action as its services object. Calls an action makes on those services are
 * forwarded to the skin interface, the refresh command, the offline flag or the preferences proxy,
 * with null accepted for the last three.
 */
#include "Corvel/Audio/PluginHost/CLoadAudioPluginActionFactory.h"

#include "Corvel/AppEngine/CAppNamedObjectsMTProxyFactory.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinUI/ISkinUI.h"
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

AppEngine::ICustomActionFactory* MakeLoadAudioPluginActionFactory(AppEngine::ISkinUI& skinUI,
                                                                  Core::ICommand* refreshCommand,
                                                                  AppEngine::ISkinModel* model,
                                                                  std::atomic<bool> const* offlineRender)
{
  return new CLoadAudioPluginActionFactory(skinUI, refreshCommand, model, offlineRender);
}

// Offers the action type to every plug-in editor from the moment the hosting library is loaded.
struct SLoadAudioPluginActionRegistration
{
  SLoadAudioPluginActionRegistration() { SetLoadAudioPluginActionFactoryMaker(&MakeLoadAudioPluginActionFactory); }
};
// Exists for its constructor's side effect. That runs during static initialization, when globals
// of other files may not be constructed yet.
SLoadAudioPluginActionRegistration gLoadAudioPluginActionRegistration;

} // namespace

// A null model leaves mPreferences empty, and GetPreferences then returns null.
CLoadAudioPluginActionFactory::CLoadAudioPluginActionFactory(AppEngine::ISkinUI& skinUI, Core::ICommand* refreshCommand,
                                                             AppEngine::ISkinModel* model,
                                                             std::atomic<bool> const* offlineRender)
    : mSkinUI(skinUI), mRefreshCommand(refreshCommand), mOfflineRender(offlineRender),
      mPreferences(model != nullptr ? new AppEngine::CAppNamedObjectsMTProxyFactory(model, nullptr) : nullptr)
{
}

CLoadAudioPluginActionFactory::~CLoadAudioPluginActionFactory() {}

AppEngine::ICustomAction* CLoadAudioPluginActionFactory::Create(Containers::IConstNamedAttributes const& attributes) const
{
  // Create is const in the base interface, while the services change editor state and so need a
  // non-const object.
  CLoadAudioPluginActionFactory& self = const_cast<CLoadAudioPluginActionFactory&>(*this);
  return new CLoadAudioPluginAction(self.GetServices(), attributes);
}

void CLoadAudioPluginActionFactory::BeginChange() { mSkinUI.BeginCapture(); }

void CLoadAudioPluginActionFactory::EndChange() { mSkinUI.EndCapture(); }

void CLoadAudioPluginActionFactory::NotifyStateChanged()
{
  if (mRefreshCommand != nullptr)
    mRefreshCommand->Execute();
}

// The flag is atomic and read anew on each call, so a change of render mode is seen without
// rebuilding the factory. A null flag counts as not offline.
bool CLoadAudioPluginActionFactory::IsOfflineRender()
{
  return mOfflineRender != nullptr && mOfflineRender->load();
}

Runtime::INamedObjectsFactory* CLoadAudioPluginActionFactory::GetPreferences()
{
  return mPreferences.get();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
