#pragma once
// CResourcesManager: the process-wide holder of the graphic resource cache and of named resource objects,
// and the maker of cursor objects. Created on first use (thread-safely), destroyed at exit, which purges
// everything. Apart from GetInstance, main (GUI) thread only.

#include <memory>
#include <unordered_map>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/IDestroy.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Graphics/CGraphicResourcesManager.h"

namespace Corvel {
namespace Graphics {
class CFontManager;
} // namespace Graphics

namespace GUI {

class ICursor;

class CResourcesManager
{
public:
  static CResourcesManager& GetInstance();

  CResourcesManager();
  virtual ~CResourcesManager();
  CResourcesManager(CResourcesManager const&) = delete;
  CResourcesManager& operator=(CResourcesManager const&) = delete;

  Graphics::CGraphicResourcesManager& GetGraphicResources() { return mGraphicResources; }
  // Purges the graphic resources with all, then deletes every named object.
  void Purge(bool all);
  // A new cursor from a cursor file, or null (this platform reads no cursor files).
  ICursor* LoadCursor(char const* path);
  // A new cursor holding the platform's system cursor of the id, or null.
  ICursor* GetSystemCursor(int id);
  Graphics::CFontManager& GetFontManager();

  // The named resource objects: SetNamedObject takes over object (replacing and deleting an earlier one).
  void SetNamedObject(char const* name, Core::IDestroy* object);
  Core::IDestroy* GetNamedObject(char const* name) const;

private:
  typedef std::unordered_map<Core::CCharString, std::unique_ptr<Core::IDestroy>, CoreUtilities::CCharStringHash,
                             CoreUtilities::CCharStringEquals>
    NamedTable;

  NamedTable mNamedObjects;
  Graphics::CGraphicResourcesManager mGraphicResources;
};

} // namespace GUI
} // namespace Corvel
