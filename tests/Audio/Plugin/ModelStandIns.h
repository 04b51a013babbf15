#pragma once
// Stand-ins for the model-file readers of the skin loader and the editor, which later parts of the system
// provide: a file's first line may hold "name=<name>", and a line "error" makes the load log an error.
// Include in exactly one source file of a test program; it installs the plug-in model's services.

#include <fstream>
#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"
#include "Corvel/Audio/Plugin/GUI/PluginModelServices.h"

namespace {

bool StandInLoad(char const* path, Corvel::AppEngine::ISkinModel* model, Corvel::Core::IMessageLog* log)
{
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line))
  {
    if (line.rfind("name=", 0) == 0)
      model->SetName(line.substr(5).c_str());
    else if (line == "error" && log != nullptr)
      log->AddMessage(Corvel::Core::IMessageLog::kError, "broken", 0);
  }
  return true;
}

} // namespace

// Stand-ins for the skin loader, built with later parts of the system.
namespace Corvel {
namespace AppEngine {
bool LoadSkinModelFile(char const* path, ISkinModel* model, Core::IMessageLog* log)
{
  return StandInLoad(path, model, log);
}
void ImportObjectsWithPrefix(ISkinModel*, ISkinModel*) {}
} // namespace AppEngine
namespace Audio {
namespace Plugin {
bool LoadSkinModel(char const* path, AppEngine::ISkinModel* model, IPluginGUIConnections const*, Core::IMessageLog* log,
                   Core::ICommand*, Core::ICommand*, AppEngine::ISkinModel*, AppEngine::ISkinModel*)
{
  return StandInLoad(path, model, log);
}
} // namespace Plugin
} // namespace Audio
} // namespace Corvel


namespace {
const bool gModelServicesInstalled = (Corvel::Audio::Plugin::InstallPluginModelServices(), true);
} // namespace
