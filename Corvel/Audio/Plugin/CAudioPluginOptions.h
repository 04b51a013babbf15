#pragma once
// CAudioPluginOptions: the product's options for the plug-in core and its editor, returned by value by the
// product definition's GetPluginOptions hook. The defaults are those of a product that gives no options.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace Plugin {

struct CAudioPluginOptions
{
  // Write the plug-in's state into the host's saved state and into preset files.
  bool saveState = true;
  // Steps the editor's undo history keeps.
  int32_t undoHistorySize = 128;
  // Handed to the editor unchanged.
  bool editorFlag1 = false;
  bool editorFlag2 = true;
  bool editorFlag3 = false;
  bool editorFlag4 = false;
  // Release retired custom-property values on the editor's thread (its idle command).
  bool notifyCapturesOnGUIThread = false;
  // Carry out MIDI program changes on the editor's idle command.
  bool programChangeOnGUIThread = false;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
