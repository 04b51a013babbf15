/*
 * Turns a held button or key into a pulse on a parameter: position 1 while held, 0 afterwards.
 * Mouse and keyboard share mPressed, which pairs each BeginCapture with one EndCapture however the
 * events mix. Leaving the widget ends the pulse but remembers it in mPressedWhenLeft, so that
 * entering again can start a new one. The widget only wires this part to its control, state and
 * drawer.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamToggleSwitch.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget* mouseDelegate,
                                                   GUI::IKeyboardTarget* keyboardDelegate, GUI::ILightWidget& widget,
                                                   Controls::IParamControl& control, CPushableWidgetState& state)
    : GUI::CMouseTarget(mouseDelegate),
      GUI::CKeyboardTarget(keyboardDelegate),
      mWidget(widget),
      mPressed(false),
      mPressedWhenLeft(false),
      mControl(control),
      mState(state)
{
}

CToggleSwitchUserControl::~CToggleSwitchUserControl() = default;

// A repeated key down, or a key pressed while the button is held, finds mPressed set and opens no
// second capture.
void CToggleSwitchUserControl::Press()
{
  if (mPressed)
    return;
  mPressed = true;
  mControl.BeginCapture();
  mControl.SetPosition(1.0);
  mState.SetPushed(true);
}

void CToggleSwitchUserControl::Release()
{
  if (!mPressed)
    return;
  mPressed = false;
  // The return to 0 comes before EndCapture so that it belongs to the same gesture as the press.
  mControl.SetPosition(0.0);
  mControl.EndCapture();
  mState.SetPushed(false);
}

void CToggleSwitchUserControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  Press();
  CMouseTarget::OnLeftButtonDown(event);
}

void CToggleSwitchUserControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  Release();
  // Release does nothing if the pointer had already left, so the memory of that press is cleared
  // separately; otherwise coming back would press again.
  mPressedWhenLeft = false;
  CMouseTarget::OnLeftButtonUp(event);
}

void CToggleSwitchUserControl::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  // The second press of a double click arrives only as this event: one more full pulse.
  Press();
  // The base class gets the down and the up that this one event stands for, each after the
  // matching change of position, and then the double click itself.
  CMouseTarget::OnLeftButtonDown(event);
  Release();
  mPressedWhenLeft = false;
  CMouseTarget::OnLeftButtonUp(event);
  CMouseTarget::OnLeftDoubleClick(event);
}

void CToggleSwitchUserControl::OnMouseLeave(GUI::IMouseEvent const& event)
{
  // Must be read before Release, which clears mPressed.
  mPressedWhenLeft = mPressed;
  Release();
  CMouseTarget::OnMouseLeave(event);
}

void CToggleSwitchUserControl::OnMouseEnter(GUI::IMouseEvent const& event)
{
  // After leaving while pressed, mPressedWhenLeft is true and mPressed false, so a new capture
  // starts and the position goes back to 1. After leaving unpressed both are false and nothing
  // happens.
  if (mPressedWhenLeft != mPressed)
  {
    mPressed = mPressedWhenLeft;
    if (mPressed)
    {
      mControl.BeginCapture();
      mControl.SetPosition(1.0);
    }
    else
    {
      mControl.SetPosition(0.0);
      mControl.EndCapture();
    }
    mState.SetPushed(mPressed);
  }
  CMouseTarget::OnMouseEnter(event);
}

void CToggleSwitchUserControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  if (ParamWidget::IsPushKey(event.GetKeyCode()))
    Press();
  CKeyboardTarget::OnKeyDown(event);
}

void CToggleSwitchUserControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  if (ParamWidget::IsPushKey(event.GetKeyCode()))
    Release();
  CKeyboardTarget::OnKeyUp(event);
}

// Claims the keys that OnKeyDown and OnKeyUp act on; the base class decides on the others.
bool CToggleSwitchUserControl::WantsKey(GUI::IKeyEvent const& event)
{
  return ParamWidget::IsPushKey(event.GetKeyCode()) || CKeyboardTarget::WantsKey(event);
}

void CToggleSwitchUserControl::OnFocusLost(GUI::IEvent const& event)
{
  CKeyboardTarget::OnFocusLost(event);
}

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Objects::ICaptureParam* param)
    : mControl(param), mState(this), mGraphics(mState), mUserControl(nullptr, nullptr, *this, mControl, mState)
{
  // One object is both the mouse and the keyboard target, hence passed twice.
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  mControl.SetPositionsCount(2);
  ConnectGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
  // The widget must let go of mUserControl before it is destroyed with the other members.
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
