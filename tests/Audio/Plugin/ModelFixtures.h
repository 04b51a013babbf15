#pragma once
// Model services of the plug-in model tests: the skin engine's skin models and its model-file reader
// (LoadSkinModelFile); the instance model is read by the same reader and then sees the exposed objects of
// the shared and global models; the global model's strings are the preferences. A test program that
// includes it has the services installed at start-up. ModelFile gives the text of a model file.

#include <string>

#include "Corvel/AppEngine/CAppNamedObjectsMTProxyFactory.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/Plugin/CAudioPluginModel.h"

namespace ModelFixtures {

// A model file named name (unnamed when empty) holding body.
inline std::string ModelFile(std::string const& name, std::string const& body = "")
{
  std::string const id = name.empty() ? "" : " id=\"" + name + "\"";
  return "<MODEL" + id + ">" + body + "</MODEL>\n";
}

// A file the model reader refuses.
inline std::string BrokenModelFile()
{
  return "<MODEL id=\"broken\"><PARAM id=\"p\"\n";
}

inline bool LoadInstanceModel(char const* path, Corvel::AppEngine::ISkinModel* model,
                              Corvel::Audio::Plugin::IPluginGUIConnections const*, Corvel::Core::IMessageLog* log,
                              Corvel::Core::ICommand*, Corvel::Core::ICommand*, Corvel::AppEngine::ISkinModel* shared,
                              Corvel::AppEngine::ISkinModel* global)
{
  bool const loaded = Corvel::AppEngine::LoadSkinModelFile(path, model, log);
  if (shared != nullptr)
    Corvel::AppEngine::ImportObjectsWithPrefix(model, shared);
  if (global != nullptr)
    Corvel::AppEngine::ImportObjectsWithPrefix(model, global);
  return loaded;
}

inline void Install()
{
  Corvel::Audio::Plugin::CPluginModelServices services;
  services.createSkinModel = [](Corvel::System::ITimerProvider* timers, Corvel::System::IThreadInvoker* invoker)
      -> Corvel::AppEngine::ISkinModel* {
    // Every object of a model file is created, whichever names the pre-parse pass records.
    auto* model = new Corvel::AppEngine::CSkinModel(timers, invoker, nullptr);
    model->GetReferencedNames().AddName("*");
    return model;
  };
  services.setMessageLog = [](Corvel::AppEngine::ISkinModel* model, Corvel::Core::IMessageLog* log) {
    if (Corvel::AppEngine::CSkinModel* skinModel = dynamic_cast<Corvel::AppEngine::CSkinModel*>(model))
      skinModel->SetObjectsLog(log);
  };
  services.loadSkinModelFile = &Corvel::AppEngine::LoadSkinModelFile;
  services.loadSkinModel = &LoadInstanceModel;
  services.createNamedObjectsFactory =
      [](Corvel::AppEngine::ISkinModel* model) -> Corvel::Runtime::INamedObjectsFactory* {
    return new Corvel::AppEngine::CAppNamedObjectsMTProxyFactory(model, nullptr);
  };
  Corvel::Audio::Plugin::SetPluginModelServices(services);
}

} // namespace ModelFixtures

namespace ModelFixturesInstall {
inline const bool gInstalled = (ModelFixtures::Install(), true);
} // namespace ModelFixturesInstall
