#pragma once
// CXMLPresetFile: one ".preset" file of the plug-in's preset list. The entry holds no preset data: Load
// asks the plug-in core that owns the list to select the entry's index and then to load the file (an XML
// document with root "Preset"). The display name is the file name without its extension ("Warm
// Bass.preset" is listed as "Warm Bass"). The owner outlives its entries.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/IPreset.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase;

class CXMLPresetFile : public virtual IPreset
{
public:
  // Empty path and name, index -1, no owner.
  CXMLPresetFile();
  CXMLPresetFile(CXMLPresetFile const& other);
  CXMLPresetFile& operator=(CXMLPresetFile const& other);

  char const* GetName() const override;
  // Selects the index, then loads the file; false without owner or when the file cannot be loaded (the
  // selection has happened by then).
  bool Load() override;
  ~CXMLPresetFile() override;

  void SetOwner(CAudioPluginInternalsBase* owner) { mOwner = owner; }
  // Stores the index and a copy of the path; the display name follows from the path.
  void SetFile(int index, char const* path);

  int GetIndex() const { return mIndex; }
  char const* GetPath() const { return mPath.GetText(); }

private:
  System::CFilePath mPath;
  Core::CCharString mName;
  int mIndex;
  CAudioPluginInternalsBase* mOwner;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
