/*
 * Turns mouse, wheel and key input into positions of one parameter control, whose position the
 * knob's drawer shows. The knob owns the control, the pushed state, the drawer and two input
 * parts; each part handles an event first and then passes it to its base class. A drag or a key
 * step opens a capture in one event and closes it in a later one, so mDragging and mKeyGesture
 * record what is still open. Both parts set the control's fine mode before they compute a step.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"

#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using ParamWidget::FineFactor;
using ParamWidget::IsShiftDown;

namespace KnobParts {

// Replaces dialog by a new fine-edit dialog for control, shown at point of widget.
void OpenFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
                        GUI::CLightWidget& widget, Core::C2DPoint const& point)
{
  // The old dialog goes first: reset(new ...) alone would build the new one while the old one
  // still existed, leaving two for a moment.
  dialog.reset();
  dialog.reset(new CGUISysParamFineEditDialog(&control));
  FineEditDialog::Show(*dialog, widget, point);
}

} // namespace KnobParts

// CParamKnobMouseControl

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget,
                                               Controls::IParamControl& control, CPushableWidgetState& state)
    : GUI::CMouseTarget(delegate),
      mWidget(widget),
      mControl(control),
      mState(state),
      mDragging(false),
      mLastFineMode(false),
      mResetModifierKey(GUI::IMouseEvent::kAltKey),
      mStartPoint(0, 0),
      mLastPoint(0, 0),
      mBasePosition(0.0),
      mPixelRange(ParamWidget::kDefaultPixelRange),
      mHorizontal(false)
{
}

// Defined here because the header only forward-declares the dialog class, and the unique_ptr needs
// the complete type to delete it.
CParamKnobMouseControl::~CParamKnobMouseControl() = default;

// A reset press returns before mDragging is set, so the moves that follow leave the position alone
// and the release closes no gesture.
void CParamKnobMouseControl::PressLeft(GUI::IMouseEvent const& event)
{
  mControl.SetFineMode(IsShiftDown(event));
  if (event.IsModifierKeyDown(mResetModifierKey))
  {
    ParamWidget::ResetToDefaultInGesture(mControl);
    return;
  }
  mDragging = true;
  mBasePosition = mControl.GetPosition();
  mStartPoint = mLastPoint = event.GetPosition();
  mLastFineMode = mControl.IsFineMode();
  mControl.BeginCapture();
  mState.SetPushed(true);
}

void CParamKnobMouseControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  PressLeft(event);
  CMouseTarget::OnLeftButtonDown(event);
}

void CParamKnobMouseControl::OnMouseDrag(GUI::IMouseEvent const& event)
{
  if (mDragging)
  {
    mControl.SetFineMode(IsShiftDown(event));
    bool const fine = mControl.IsFineMode();
    // A change of mode restarts the drag at the last pointer position and the current value.
    // Otherwise the whole distance so far would be rescaled by the new factor and the knob would
    // jump.
    if (fine != mLastFineMode)
    {
      mStartPoint = mLastPoint;
      mBasePosition = mControl.GetPosition();
    }
    double const factor = FineFactor(mControl);
    Core::C2DPoint const point = event.GetPosition();
    // y grows downwards, so start minus current is positive for an upward drag. With a range of
    // 200, factor 1 and a base of 0.5, 50 pixels up give 50 / 200 + 0.5 = 0.75. A range of 0 is
    // skipped, as it would divide by zero.
    if (mPixelRange != 0.0)
    {
      double const distance = mHorizontal ? static_cast<double>(point.mX) - mStartPoint.mX
                                          : static_cast<double>(mStartPoint.mY) - point.mY;
      mControl.SetPosition(factor * distance / mPixelRange + mBasePosition);
    }
    mLastPoint = point;
    mLastFineMode = fine;
  }
  CMouseTarget::OnMouseDrag(event);
}

void CParamKnobMouseControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  mControl.SetFineMode(IsShiftDown(event));
  // Only the release of a drag ends a gesture: the release after a double click must leave the gesture of
  // the fine-edit dialog it opened alone.
  if (mDragging)
    mControl.EndCapture();
  mDragging = false;
  mState.SetPushed(false);
  CMouseTarget::OnLeftButtonUp(event);
}

void CParamKnobMouseControl::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  KnobParts::OpenFineEditDialog(mFineEditDialog, mControl, mWidget, event.GetPosition());
  CMouseTarget::OnLeftDoubleClick(event);
}

// The capture stays open while the right button is held; OnRightButtonUp closes it.
void CParamKnobMouseControl::OnRightButtonDown(GUI::IMouseEvent const& event)
{
  mControl.BeginCapture();
  mControl.ResetToDefault();
  CMouseTarget::OnRightButtonDown(event);
}

void CParamKnobMouseControl::OnRightButtonUp(GUI::IMouseEvent const& event)
{
  mControl.EndCapture();
  CMouseTarget::OnRightButtonUp(event);
}

void CParamKnobMouseControl::OnMouseWheel(GUI::IMouseEvent const& event)
{
  GUI::IMouseWheelEvent const* wheel = dynamic_cast<GUI::IMouseWheelEvent const*>(&event);
  if (wheel != nullptr)
  {
    mControl.SetFineMode(IsShiftDown(event));
    double const factor = FineFactor(mControl);
    double const steps = wheel->GetWheelDelta();
    double const span = mControl.GetZoomedPositionsSpan();
    double increment = 0.0;
    // A positive span means discrete positions: with a span of 5, a wheel delta of 1 moves by 1 /
    // (5 - 1) = 0.25, one position. A span above 0 but not above 1 gives no movement, which also
    // avoids a division by zero. The fine factor counts only in the continuous case.
    if (span > 0.0)
      increment = span > 1.0 ? steps / (span - 1.0) : 0.0;
    else if (mPixelRange != 0.0)
      increment = factor * steps / mPixelRange;
    mControl.BeginCapture();
    mControl.SetPosition(mControl.GetPosition() + increment);
    mControl.EndCapture();
    // No release follows a wheel step, so fine mode is cleared here.
    mControl.SetFineMode(false);
  }
  CMouseTarget::OnMouseWheel(event);
}

// CParamKnobKeyboardControl

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget* delegate, Controls::IParamControl& control,
                                                     GUI::CLightWidget& widget)
    : GUI::CKeyboardTarget(delegate),
      mControl(control),
      mPixelRange(ParamWidget::kDefaultPixelRange),
      mKeyGesture(false),
      mWidget(widget)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() = default;

// Leaves the capture open; mKeyGesture tells OnKeyUp that there is one to close.
void CParamKnobKeyboardControl::Step(double steps, bool page)
{
  mControl.BeginCapture();
  mKeyGesture = true;
  ParamWidget::StepPosition(mControl, steps, mPixelRange, page);
}

void CParamKnobKeyboardControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  mControl.SetFineMode(event.IsModifierKeyDown(ParamWidget::kFineModeKey));
  double const n = 1.0;  // the platform repeats a held key as separate key downs
  // Only + and - follow the reversed flag: on a reversed control + steps by -1, while the arrow
  // and page keys keep their sign.
  double const towardsMax = mControl.IsReversed() ? -n : n;
  switch (event.GetKeyCode())
  {
  case ParamWidget::kKeyUp:
  case ParamWidget::kKeyRight:
    Step(n, false);
    break;
  case ParamWidget::kKeyDown:
  case ParamWidget::kKeyLeft:
    Step(-n, false);
    break;
  case ParamWidget::kKeyPageUp:
    Step(n, true);
    break;
  case ParamWidget::kKeyPageDown:
    Step(-n, true);
    break;
  case ParamWidget::kKeyCharacter:
    switch (event.GetCharacter())
    {
    case '+':
      Step(towardsMax, false);
      break;
    case '-':
      Step(-towardsMax, false);
      break;
    case 'd':
    case 'D':
      mControl.ResetToDefault();
      break;
    case 'e':
    case 'E':
      KnobParts::OpenFineEditDialog(mFineEditDialog, mControl, mWidget, Core::C2DPoint(0, 0));
      break;
    default:
      break;
    }
    break;
  default:
    break;
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CParamKnobKeyboardControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  mControl.SetFineMode(event.IsModifierKeyDown(ParamWidget::kFineModeKey));
  // Only a gesture of the keys: releasing Shift during a mouse drag must not end the drag's gesture.
  if (mKeyGesture && WantsKey(event))
  {
    mKeyGesture = false;
    mControl.EndCapture();
  }
  CKeyboardTarget::OnKeyUp(event);
}

// Shift counts as wanted, so releasing it ends an open key gesture in OnKeyUp even while a step
// key is held. A further key down of that step key opens a new one.
bool CParamKnobKeyboardControl::WantsKey(GUI::IKeyEvent const& event)
{
  return event.GetKeyCode() == ParamWidget::kKeyShift || ParamWidget::IsStepKey(event) ||
         CKeyboardTarget::WantsKey(event);
}

// CGUIImageParamKnob

CGUIImageParamKnob::CGUIImageParamKnob(Objects::ICaptureParam* param)
    : mControl(param),
      mState(this),
      mGraphics(mControl, mState),
      mMousePart(nullptr, *this, mControl, mState),
      mKeyboardPart(nullptr, mControl, *this)
{
  ConnectGraphics();
  ParamWidget::AttachInputParts(*this, &mMousePart, &mKeyboardPart);
  mControl.SetPositionsCount(2);
  mGraphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
  // Runs before the members are destroyed, so the widget is not left with pointers to input parts
  // that are gone.
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

void CGUIImageParamKnob::SetOrientation(bool horizontal)
{
  mMousePart.SetOrientation(horizontal);
}

// Both parts get the same value, so that drags and keys keep one scale.
void CGUIImageParamKnob::SetPixelRange(int pixels)
{
  mMousePart.SetPixelRange(pixels);
  mKeyboardPart.SetPixelRange(pixels);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
