#pragma once
// Key codes of IKeyEvent::GetKeyCode that the parameter widgets' keyboard parts read, and the modifier
// tests of their mouse parts.

#include "Corvel/DataModel/Controls/IParamControl.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace ParamWidget {

enum EKeyCode
{
  kKeyCharacter = 0,
  kKeyReturn = 1,
  kKeyShift = 5,
  kKeyUp = 7,
  kKeyDown = 8,
  kKeyLeft = 9,
  kKeyRight = 10,
  kKeyPageUp = 11,
  kKeyPageDown = 12
};

// Return, the arrows, Page Up and Page Down: the keys that hold a button or a switch down.
inline bool IsPushKey(int keyCode)
{
  return keyCode == kKeyReturn || (keyCode >= kKeyUp && keyCode <= kKeyPageDown);
}

// Shift, the fine-mode key.
inline bool IsShiftDown(GUI::IMouseEvent const& event)
{
  return event.IsModifierKeyDown(kFineModeKey);
}

// The factor of a drag or continuous step: 1 / fine ratio in fine mode (ratio above 0), else 1.
inline double FineFactor(Controls::IParamControl& control)
{
  int const ratio = control.GetFineRatio();
  return control.IsFineMode() && ratio > 0 ? 1.0 / ratio : 1.0;
}

} // namespace ParamWidget
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
