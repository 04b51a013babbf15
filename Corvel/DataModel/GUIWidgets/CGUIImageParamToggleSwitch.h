#pragma once
// CGUIImageParamToggleSwitch: the widget of "IMAGE_PARAM_TOGGLE_SWITCH", a momentary two-position switch.
// While held down (left button, or Return, an arrow, Page Up or Page Down) the parameter sits at position 1
// (its maximum, the minimum when reversed) and the pushed image shows; letting go returns it to position 0.
// Dragging out while held lets go, dragging back in presses again. Each press is one gesture.
//
// CToggleSwitchUserControl is its mouse and keyboard part (shared by the invisible toggle switch): idle,
// pressed, or pressed outside (the pointer left while pressed).
//
// GUI thread only.

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  // widget, control and state are not owned and must outlive the part.
  CToggleSwitchUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keyboardDelegate,
                           GUI::ILightWidget& widget, Controls::IParamControl& control, CPushableWidgetState& state);
  ~CToggleSwitchUserControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IMouseEvent const& event) override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;
  void OnFocusLost(GUI::IEvent const& event) override;

  bool IsPressed() const { return mPressed; }

private:
  // Position 1 in a new gesture; nothing when already pressed.
  void Press();
  // Position 0 and the end of the gesture; nothing when not pressed.
  void Release();

  GUI::ILightWidget& mWidget;          // not owned
  bool mPressed;
  bool mPressedWhenLeft;
  Controls::IParamControl& mControl;   // not owned
  CPushableWidgetState& mState;        // not owned
};

class CGUIImageParamToggleSwitch : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the switch.
  explicit CGUIImageParamToggleSwitch(Objects::ICaptureParam* param);
  ~CGUIImageParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CPushableImageWidgetGraphics& GetSwitchGraphics() { return mGraphics; }
  CToggleSwitchUserControl& GetUserControl() { return mUserControl; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  CPushableImageWidgetGraphics mGraphics;
  CToggleSwitchUserControl mUserControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
