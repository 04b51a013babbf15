/*
 * Steps a parameter through its discrete positions by clicks and push keys. Mouse and key handlers
 * meet in SetPushed, which pairs the opening and closing of the capture by comparing the request
 * with the pushed flag in the shared state, so a repeated press or release has no effect. Step
 * does the arithmetic and runs only on a committed release. mPushedWhenLeft carries a press across
 * the pointer leaving and entering the button again.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keyboardDelegate,
                                       GUI::ILightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& state)
    : GUI::CMouseTarget(mouseDelegate),
      GUI::CKeyboardTarget(keyboardDelegate),
      mWidget(widget),
      mPushedWhenLeft(false),
      mControl(control),
      mState(state),
      mLoop(true),
      mResetModifierKey(GUI::IMouseEvent::kAltKey)
{
}

CButtonUserControl::~CButtonUserControl() = default;

void CButtonUserControl::SetPushed(bool pushed, bool commit)
{
  // The pushed flag, not the shown state: a disabled button shows state 0 while pushed and must still
  // close its gesture.
  if (pushed == mState.IsPushed())
    return;
  if (pushed)
  {
    mControl.BeginCapture();
  }
  else
  {
    // The step comes before EndCapture, so that the change still belongs to the gesture.
    if (commit)
      Step();
    mControl.EndCapture();
  }
  mState.SetPushed(pushed);
}

void CButtonUserControl::Step()
{
  double const span = mControl.GetZoomedPositionsSpan();
  // Written as a negation so that a NaN span is rejected too.
  if (!(span > 1.0) || !std::isfinite(span))
    return;
  double const last = std::trunc(span) - 1.0;
  // A span of 1.5 truncates to one position and gives last = 0, which must not reach the division
  // below.
  if (last < 1.0)
    return;
  // Rounds the position to the nearest index. With a span of 5, last is 4: position 0.5 gives
  // trunc(2.5) = 2 and moves to 3 / 4 = 0.75. Position 1.0 gives index 4, which wraps to 0.0 or,
  // without looping, stays.
  double const index = std::trunc(last * mControl.GetPosition() + 0.5);
  if (index < last)
    mControl.SetPosition((index + 1.0) / last);
  else if (mLoop)
    mControl.SetPosition(0.0);
}

// A reset press does not set the pushed flag, so the release after it neither steps nor closes a
// gesture.
void CButtonUserControl::PressLeft(GUI::IMouseEvent const& event)
{
  mControl.SetFineMode(ParamWidget::IsShiftDown(event));
  if (event.IsModifierKeyDown(mResetModifierKey))
    ParamWidget::ResetToDefaultInGesture(mControl);
  else
    SetPushed(true, false);
}

void CButtonUserControl::ReleaseLeft(GUI::IMouseEvent const& event)
{
  mControl.SetFineMode(ParamWidget::IsShiftDown(event));
  // When the pointer has already left, OnMouseLeave has cleared the pushed flag and this call does
  // nothing. Clearing mPushedWhenLeft then keeps a later entry from pushing the button again.
  SetPushed(false, mWidget.IsMouseOver());
  mPushedWhenLeft = false;
}

void CButtonUserControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  PressLeft(event);
  CMouseTarget::OnLeftButtonDown(event);
}

void CButtonUserControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  ReleaseLeft(event);
  CMouseTarget::OnLeftButtonUp(event);
}

void CButtonUserControl::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  // The second press of a double click arrives only as this event: a second click.
  PressLeft(event);
  ReleaseLeft(event);
  CMouseTarget::OnLeftDoubleClick(event);
}

// The capture opened here is closed by OnRightButtonUp.
void CButtonUserControl::OnRightButtonDown(GUI::IMouseEvent const& event)
{
  mControl.BeginCapture();
  mControl.ResetToDefault();
  CMouseTarget::OnRightButtonDown(event);
}

void CButtonUserControl::OnRightButtonUp(GUI::IMouseEvent const& event)
{
  mControl.EndCapture();
  CMouseTarget::OnRightButtonUp(event);
}

// Leaving while pushed closes the gesture without a step, but remembers the press for
// OnMouseEnter.
void CButtonUserControl::OnMouseLeave(GUI::IMouseEvent const& event)
{
  mPushedWhenLeft = mState.IsPushed();
  if (mPushedWhenLeft)
    SetPushed(false, false);
  CMouseTarget::OnMouseLeave(event);
}

// Coming back with the press remembered opens a new gesture, which the release can then commit.
void CButtonUserControl::OnMouseEnter(GUI::IMouseEvent const& event)
{
  if (mPushedWhenLeft != mState.IsPushed())
    SetPushed(mPushedWhenLeft, false);
  CMouseTarget::OnMouseEnter(event);
}

void CButtonUserControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  int const code = event.GetKeyCode();
  if (ParamWidget::IsPushKey(code))
    SetPushed(true, false);
  else if (code == ParamWidget::kKeyCharacter && event.GetCharacter() == 'd')
    mControl.ResetToDefault();
  CKeyboardTarget::OnKeyDown(event);
}

// A key release commits wherever the pointer is, unlike the release of the mouse button.
void CButtonUserControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  if (ParamWidget::IsPushKey(event.GetKeyCode()))
    SetPushed(false, true);
  CKeyboardTarget::OnKeyUp(event);
}

bool CButtonUserControl::WantsKey(GUI::IKeyEvent const& event)
{
  int const code = event.GetKeyCode();
  if (ParamWidget::IsPushKey(code) || (code == ParamWidget::kKeyCharacter && event.GetCharacter() == 'd'))
    return true;
  return CKeyboardTarget::WantsKey(event);
}

void CButtonUserControl::OnFocusLost(GUI::IEvent const& event)
{
  CKeyboardTarget::OnFocusLost(event);
}

CGUIImageParamButton::CGUIImageParamButton(Objects::ICaptureParam* param)
    : mControl(param), mState(this), mGraphics(mControl, mState), mUserControl(nullptr, nullptr, *this, mControl, mState)
{
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  ConnectGraphics();
}

CGUIImageParamButton::~CGUIImageParamButton()
{
  // The widget must let go of mUserControl, which serves as both mouse and keyboard part, before
  // that member is destroyed.
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
