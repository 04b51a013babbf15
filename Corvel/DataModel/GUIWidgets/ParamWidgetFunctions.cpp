/*
 * Shared input logic of the parameter widgets: wiring input parts, recognising step keys, and
 * turning steps or positions into control moves and film strip frames. StepPosition gets its
 * increment from GetStepIncrement and writes the result to the control as a normalised position.
 */
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

#include <cmath>
#include <cstring>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace ParamWidget {

int ReadResetModifierKey(char const* text)
{
  if (text != nullptr && std::strcmp(text, "ctrl") == 0)
    return GUI::IMouseEvent::kControlKey;
  return GUI::IMouseEvent::kAltKey;
}

void AttachInputParts(GUI::CLightWidget& widget, GUI::CMouseTarget* mouse, GUI::CKeyboardTarget* keyboard)
{
  widget.GetMouseHandler().SetDelegate(mouse);
  widget.GetKeyboardHandler().SetDelegate(keyboard);
  widget.SetAutoFocus(true);
}

void DetachInputParts(GUI::CLightWidget& widget)
{
  widget.GetMouseHandler().SetDelegate(nullptr);
  widget.GetKeyboardHandler().SetDelegate(nullptr);
}

void MakeDisplayOnly(GUI::CLightWidget& widget)
{
  widget.SetMouseSensitive(false);
}

double GetStepIncrement(Controls::IParamControl& control, double pixelRange)
{
  double factor = 1.0;
  int const fineRatio = control.GetFineRatio();
  if (control.IsFineMode() && fineRatio > 0)
    factor = 1.0 / fineRatio;
  // A positive span decides alone, ignoring factor and pixelRange: span 11 gives 1 / 10 = 0.1, and
  // span 1 gives 0 because there is nowhere to move.
  double const span = control.GetZoomedPositionsSpan();
  if (span > 0.0)
    return span > 1.0 ? 1.0 / (span - 1.0) : 0.0;
  if (pixelRange == 0.0)
    return 0.0;
  return factor / pixelRange;
}

void StepPosition(Controls::IParamControl& control, double steps, double pixelRange, bool page)
{
  double increment = GetStepIncrement(control, pixelRange);
  if (page)
    increment *= control.GetStepMultiplier();
  double const move = steps * increment;
  // Also stops NaN and infinite moves before they reach the control's position.
  if (move == 0.0 || !std::isfinite(move))
    return;
  control.SetPosition(control.GetPosition() + move);
}

bool IsStepKey(GUI::IKeyEvent const& event)
{
  switch (event.GetKeyCode())
  {
  case kKeyUp:
  case kKeyDown:
  case kKeyLeft:
  case kKeyRight:
  case kKeyPageUp:
  case kKeyPageDown:
    return true;
  case kKeyCharacter:
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
    case 'd':
    case 'D':
    case 'e':
    case 'E':
      return true;
    default:
      return false;
    }
  default:
    return false;
  }
}

int FrameIndexFromPosition(int framesCount, double position)
{
  // The negated comparison catches NaN as well as negative positions.
  if (framesCount <= 1 || !(position >= 0.0))
    return 0;
  // With 5 frames, position 0.375 gives 4 * 0.375 + 0.5 = 2.0, so frame 2.
  double const frame = std::trunc((framesCount - 1) * position + 0.5);
  // Compared as double before the cast, so a huge or infinite position yields the last frame
  // instead of an undefined conversion.
  return frame >= framesCount - 1 ? framesCount - 1 : static_cast<int>(frame);
}

void ResetToDefaultInGesture(Controls::IParamControl& control)
{
  control.BeginCapture();
  control.ResetToDefault();
  control.EndCapture();
}

} // namespace ParamWidget
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
