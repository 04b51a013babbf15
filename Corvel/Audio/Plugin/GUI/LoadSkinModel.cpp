/*
 * Loads a model file in two passes through one parser. The first pass collects the names the file
 * refers to; the second builds the model. Between them the plug-in's objects and those of the
 * shared and global models go into the model, limited by the collected names. Without connections
 * the file is still parsed, but gets no PLUGIN_ defines or plug-in objects.
 */
#include "Corvel/Audio/Plugin/GUI/LoadSkinModel.h"

#include <memory>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/GUI/PluginDefines.h"
#include "Corvel/Audio/Plugin/GUI/PluginObjects.h"
#include "Corvel/Containers/CNamedAttributes.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

bool LoadSkinModel(char const* path, AppEngine::ISkinModel* model, IPluginGUIConnections const* connections,
                   Core::IMessageLog* log, Core::ICommand* relay1, Core::ICommand* relay2,
                   AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel)
{
  if (path == nullptr || model == nullptr)
    return false;
  AppEngine::CSkinParser parser(log);
  // The factory takes the parser's defines when it is built and hands them back before each pass.
  if (connections != nullptr)
  {
    Containers::CNamedAttributes defines;
    SetPluginDefines(*connections, defines);
    std::unique_ptr<Containers::IConstValueIterator<char const*>> names(defines.CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<char const*>> values(defines.CreateValuesIterator());
    if (names && values)
    {
      // The iterators advance together to pair each name with its value; the loop ends at the
      // shorter one.
      for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
        parser.AddDefine(names->GetValue(), values->GetValue());
    }
  }
  bool result = false;
  {
    AppEngine::CSkinModelFactory factory(log, &parser, model, nullptr);
    if (factory.PreParseModelFile(path))
    {
      // Only available after the pre-parse; it spares the model objects the file does not use.
      AppEngine::ISkinModelExposure const* const filter = factory.GetReferencedNames();
      if (connections != nullptr)
        RegisterPluginObjects(*connections, *model, filter, relay1, relay2, nullptr, nullptr, false);
      if (sharedModel != nullptr)
        AppEngine::ImportObjectsWithPrefix(model, sharedModel, filter);
      if (globalModel != nullptr)
        AppEngine::ImportObjectsWithPrefix(model, globalModel, filter);
      // On false the objects added above stay in the model; nothing is taken back here.
      result = factory.ParseModelFile(path, true);
    }
  }
  return result;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
