#include "Support/AUPlugTestSupport.h"

#include <cstdlib>
#include <mutex>

#include "Corvel/System/UserFolders.h"

// Stand-ins for the model-file readers of the skin loader and the editor, which later parts of the system
// provide: every model file loads as an empty model.
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"

namespace Corvel {
namespace AppEngine {
bool LoadSkinModelFile(char const*, ISkinModel*, Core::IMessageLog*)
{
  return true;
}
} // namespace AppEngine
namespace Audio {
namespace Plugin {
bool LoadSkinModel(char const*, AppEngine::ISkinModel*, IPluginGUIConnections const*, Core::IMessageLog*,
                   Core::ICommand*, Core::ICommand*, AppEngine::ISkinModel*, AppEngine::ISkinModel*)
{
  return true;
}
} // namespace Plugin
} // namespace Audio
} // namespace Corvel

namespace AUPlugTest {

void UseScratchHome()
{
  static std::once_flag once;
  std::call_once(once, [] {
    char pattern[] = "/tmp/auplugin-home-XXXXXX";
    if (char* folder = mkdtemp(pattern))
      Corvel::System::SetUserHomeFolderOverride(folder);
  });
}

} // namespace AUPlugTest
