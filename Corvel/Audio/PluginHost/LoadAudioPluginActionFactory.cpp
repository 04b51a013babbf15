/*
 * Holds one process-wide maker function in an atomic pointer that registration swaps and creation
 * reads, so the two can run on different threads without a lock.
 */
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"

#include <atomic>

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {
std::atomic<TLoadAudioPluginActionFactoryMaker> gLoadAudioPluginActionFactoryMaker{nullptr};
} // namespace

TLoadAudioPluginActionFactoryMaker SetLoadAudioPluginActionFactoryMaker(TLoadAudioPluginActionFactoryMaker maker)
{
  // Storing the new maker and fetching the old one is a single atomic step, so no registration in
  // between is lost.
  return gLoadAudioPluginActionFactoryMaker.exchange(maker);
}

AppEngine::ICustomActionFactory* CreateLoadAudioPluginActionFactory(AppEngine::ISkinUI& skinUI,
                                                                    Core::ICommand* refreshCommand,
                                                                    AppEngine::ISkinModel* model,
                                                                    std::atomic<bool> const* offlineRender)
{
  // Read once into a local, so the pointer tested for null is the one called even when another
  // thread removes the maker meanwhile.
  TLoadAudioPluginActionFactoryMaker const maker = gLoadAudioPluginActionFactoryMaker.load();
  return maker != nullptr ? maker(skinUI, refreshCommand, model, offlineRender) : nullptr;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
