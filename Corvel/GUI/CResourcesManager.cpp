/*
 * Keeps shared GUI resources for the process and wraps native cursors in new objects. Named
 * objects belong to the table, while cursors are not recorded here, so Purge does not touch them.
 */
#include "Corvel/GUI/CResourcesManager.h"

#include "Corvel/Graphics/CFont.h"
#include "Corvel/GUI/CCursor.h"
#include "Corvel/GUI/GUIFunctions.h"

namespace Corvel {
namespace GUI {

CResourcesManager& CResourcesManager::GetInstance()
{
  static CResourcesManager instance;
  return instance;
}

CResourcesManager::CResourcesManager() = default;

CResourcesManager::~CResourcesManager()
{
  Purge(true);
}

void CResourcesManager::Purge(bool all)
{
  // The flag only reaches the graphic resources; the named objects go either way, so pointers from
  // GetNamedObject do not survive a purge.
  mGraphicResources.Purge(all);
  mNamedObjects.clear();
}

ICursor* CResourcesManager::LoadCursor(char const* path)
{
  void* native = LoadCursorFile(path);
  return native != nullptr ? new CCursor(native) : nullptr;
}

ICursor* CResourcesManager::GetSystemCursor(int id)
{
  // The qualifier is needed because this member hides the free function of the same name.
  void* native = GUI::GetSystemCursor(id);
  return native != nullptr ? new CCursor(native) : nullptr;
}

Graphics::CFontManager& CResourcesManager::GetFontManager()
{
  return Graphics::GetFontManager();
}

void CResourcesManager::SetNamedObject(char const* name, Core::IDestroy* object)
{
  if (name == nullptr)
  {
    // Ownership passes even without a usable name, so the object is deleted rather than stored.
    delete object;
    return;
  }
  mNamedObjects[Core::CCharString(name)].reset(object);
}

Core::IDestroy* CResourcesManager::GetNamedObject(char const* name) const
{
  if (name == nullptr)
    return nullptr;
  NamedTable::const_iterator const found = mNamedObjects.find(Core::CCharString(name));
  return found != mNamedObjects.end() ? found->second.get() : nullptr;
}

} // namespace GUI
} // namespace Corvel
