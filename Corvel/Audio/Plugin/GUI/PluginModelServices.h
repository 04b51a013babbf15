#pragma once
// InstallPluginModelServices: gives the plug-in model the skin engine's skin models and the model-file
// loaders (LoadSkinModelFile, LoadSkinModel), and the global model's strings as the plug-in's preferences
// (CAppNamedObjectsMTProxyFactory). For programs that link the skin engine and the editor.

#include "Corvel/AppEngine/CAppNamedObjectsMTProxyFactory.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/Plugin/CAudioPluginModel.h"
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

inline void InstallPluginModelServices()
{
  CPluginModelServices services;
  services.createSkinModel = [](System::ITimerProvider* timers, System::IThreadInvoker* invoker)
      -> AppEngine::ISkinModel* { return new AppEngine::CSkinModel(timers, invoker, nullptr); };
  services.setMessageLog = [](AppEngine::ISkinModel* model, Core::IMessageLog* log) {
    if (AppEngine::CSkinModel* skinModel = dynamic_cast<AppEngine::CSkinModel*>(model))
      skinModel->SetObjectsLog(log);
  };
  services.loadSkinModelFile = &AppEngine::LoadSkinModelFile;
  services.loadSkinModel = &LoadSkinModel;
  services.createNamedObjectsFactory = [](AppEngine::ISkinModel* model) -> Runtime::INamedObjectsFactory* {
    return new AppEngine::CAppNamedObjectsMTProxyFactory(model, nullptr);
  };
  SetPluginModelServices(services);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
