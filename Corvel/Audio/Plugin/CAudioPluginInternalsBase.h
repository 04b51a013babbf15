#pragma once
// CAudioPluginInternalsBase: the plug-in core as its preset list sees it: the operations its preset file
// entries call. The core itself is CAudioPluginInternals (CAudioPluginInternals.h).

#include "Corvel/Audio/DSP/IPackageInfo.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase
{
public:
  // Reads and writes the input parameter values (InputObjectSerializers.h).
  class CInputParamsSerializer;
  // The process-wide data path and global settings (TAudioPluginConfig.h).
  class IStaticSettings;

  // Under the core's lock, selects the preset at index of its list (built-in presets first, then the
  // preset files), updates the current preset name and notifies the preset-changed listeners.
  virtual void SetCurrentPresetIndex(int index) = 0;
  // Reads the file as an XML document with root "Preset" and applies it to the core; false when it cannot
  // be loaded, otherwise the result of reading the core from it.
  virtual bool LoadPresetFile(char const* path) = 0;
  // What a preset file entry's Load does: selects index, then loads the file.
  virtual bool LoadPresetEntry(int index, char const* path)
  {
    SetCurrentPresetIndex(index);
    return LoadPresetFile(path);
  }
  virtual ~CAudioPluginInternalsBase() {}

  // The process-wide data paths and global settings, created by the first call with its package info (may
  // be null); later calls return the same object and ignore their argument.
  static IStaticSettings* GetStaticSettings(IPackageInfo const* packageInfo);
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
