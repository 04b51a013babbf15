#pragma once
// What the parameter widgets share besides their state objects: how a widget plugs its mouse and keyboard
// parts into its light widget, the reset modifier key, the step of a key or wheel move, the frame of a
// film strip shown for a position, the reset gesture and the setter pattern of drawers and parts.
//
// A parameter widget is a light widget owning, in this order: its control (CParamControl, or CParamViewer
// when it only shows), its state object (CPushableWidgetState or CInactiveWidgetState), its drawer, and its
// mouse and keyboard parts. Widgets and drawers only see the control's normalised position 0..1; the
// control does every value/position conversion.
//
// GUI thread only.

#include "Corvel/DataModel/Controls/IParamControl.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace GUI {
class CLightWidget;
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {
namespace ParamWidget {

// Default of the attribute "pixel_range": the pixels of a full-range move of a continuous parameter.
constexpr double kDefaultPixelRange = 60.0;

// Modifier key of fine mode.
constexpr int kFineModeKey = GUI::IMouseEvent::kShiftKey;

// The reset modifier key named by the attribute "reset_modifier_key": "ctrl" selects the Control key,
// any other text (or none: null) the Alt (Option) key.
int ReadResetModifierKey(char const* text);

// Plugs the parts into widget: the light widget keeps its mouse-over and focus state, then its own default
// targets forward every event to the parts (whose own delegates stay empty, so forwarding ends there). The
// widget takes the keyboard focus when the mouse enters it. Either part may be null.
void AttachInputParts(GUI::CLightWidget& widget, GUI::CMouseTarget* mouse, GUI::CKeyboardTarget* keyboard);
// Unplugs the parts again (before they are destroyed).
void DetachInputParts(GUI::CLightWidget& widget);
// A display-only widget: no input parts, and the mouse passes through it.
void MakeDisplayOnly(GUI::CLightWidget& widget);

// The position change of one key or wheel step: 1 / (span - 1) for a stepped parameter (fine mode is
// already in the span), else 1 / pixelRange, divided by the fine ratio in fine mode; 0 for a pixel range of 0.
double GetStepIncrement(Controls::IParamControl& control, double pixelRange);
// Moves the control by steps steps (a page step multiplies them by the control's step multiplier) with
// SetPosition, which limits the position to 0..1. Brackets no gesture; a zero increment writes nothing.
void StepPosition(Controls::IParamControl& control, double steps, double pixelRange, bool page);

// The keys that step a value control: the arrows, page up and down, and the characters "+", "-", "d", "D",
// "e" and "E".
bool IsStepKey(GUI::IKeyEvent const& event);

// The frame of a film strip of framesCount frames shown at position: the nearest one, a position halfway
// between two frames showing the higher. Always inside 0..framesCount - 1 (0 for NaN or no frames).
int FrameIndexFromPosition(int framesCount, double position);

// One gesture: BeginCapture, ResetToDefault, EndCapture.
void ResetToDefaultInGesture(Controls::IParamControl& control);

// The setter pattern of drawers and parts: returns false when value equals stored, else stores it and
// returns true (the drawer then fires its change event, if any, and redraws its whole rectangle).
template <class T>
bool ChangeSetting(T& stored, T const& value)
{
  if (stored == value)
    return false;
  stored = value;
  return true;
}

} // namespace ParamWidget
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
