#pragma once
// IPresetsManager: the plug-in's presets as the editor, the adapter and program changes see them: one index
// space (factory presets 0 .. F-1, then user presets F .. F+U-1), the current preset, the two preset trees
// and the loading and saving of preset files and of the user default preset.

#include "Corvel/Containers/IFolder.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Serialization/IPreset.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPresetsManager
{
public:
  virtual Containers::IConstVector<IPreset> const& GetFactoryPresets() const = 0;
  virtual Containers::IFolder<int> const& GetFactoryPresetsTree() const = 0;
  virtual Containers::IConstVector<IPreset> const& GetUserPresets() const = 0;
  virtual Containers::IFolder<int> const& GetUserPresetsTree() const = 0;
  // Rescans the user presets folder and finds the default preset.
  virtual void RefreshPresets() = 0;
  // New copies that the caller frees with delete[]; the path is empty when none.
  virtual char* GetCurrentPresetName() const = 0;
  virtual char* GetCurrentPresetFilePath() const = 0;
  virtual void PreviousPreset() = 0;
  virtual void NextPreset() = 0;
  virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
  virtual bool SavePresetFile(char const* path) = 0;
  virtual bool LoadPresetFile(char const* path) = 0;
  virtual bool SaveDefaultPreset() = 0;
  virtual bool LoadDefaultPreset() = 0;
  virtual void DeleteDefaultPreset() = 0;
  virtual ~IPresetsManager() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
