#pragma once
// IPreset: one entry of the plug-in's preset list (a built-in preset or a preset file), as the presets
// menu and program changes see it.

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPreset
{
public:
  // The display name, never null.
  virtual char const* GetName() const = 0;
  // Selects the preset and loads it; false when it cannot be loaded.
  virtual bool Load() = 0;
  virtual ~IPreset() {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
