/*
 * Turns mouse and key input on one widget into capture gestures on three parameter controls. The
 * mouse part works out a drag from a start point and base positions stored at the button press,
 * while the keyboard part moves by relative steps. Both parts refer to the same controls, so a
 * position or fine mode set through one is what the other finds. Captures opened by a press or a
 * step key are closed in the matching release handler, and each handler hands its event to the
 * base class last. The pad owns the controls and both parts, attaches the parts once built and
 * detaches them before they go.
 */
#include "Corvel/DataModel/GUIWidgets/CParamScratchPad.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace ScratchPad {

// Replaces dialog by a new fine-edit dialog for z, shown at point of widget.
void OpenFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& z,
                        GUI::CLightWidget& widget, Core::C2DPoint const& point)
{
  // The old dialog is destroyed first, so two dialogs for z never exist at once; the second reset
  // alone would build the new one before deleting the old.
  dialog.reset();
  dialog.reset(new CGUISysParamFineEditDialog(&z));
  FineEditDialog::Show(*dialog, widget, point);
}

} // namespace ScratchPad

// CScratchPadMouseControl

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z)
    : GUI::CMouseTarget(delegate),
      mWidget(widget),
      mX(x),
      mY(y),
      mZ(z),
      mDragging(false),
      mLastFineMode(false),
      mResetModifierKey(GUI::IMouseEvent::kAltKey),
      mStartPoint(0, 0),
      mLastPoint(0, 0),
      mBaseX(0.0),
      mBaseY(0.0),
      mXPixelRange(ScratchPad::kDefaultPixelRange),
      mYPixelRange(ScratchPad::kDefaultPixelRange),
      mZPixelRange(ScratchPad::kDefaultPixelRange),
      mFineEditDialogEnabled(true)
{
}

// Defaulted here because the header only forward declares the dialog class, and the unique_ptr
// needs the complete type to delete it.
CScratchPadMouseControl::~CScratchPadMouseControl() = default;

// Either resets all three controls or starts a drag. The reset branch leaves mDragging alone, so
// it starts no drag for the later handlers to act on.
void CScratchPadMouseControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  if (event.IsModifierKeyDown(mResetModifierKey))
  {
    // Three separate loops keep all the captures open around all the resets, so the three gestures
    // overlap instead of following one another.
    for (Controls::IParamControl* control : {&mX, &mY, &mZ})
      control->BeginCapture();
    for (Controls::IParamControl* control : {&mX, &mY, &mZ})
      control->ResetToDefault();
    for (Controls::IParamControl* control : {&mX, &mY, &mZ})
      control->EndCapture();
  }
  else
  {
    mDragging = true;
    // The drag computes each position from these base values and the start point rather than
    // adding up small moves, so rounding does not build up.
    mBaseX = mX.GetPosition();
    mBaseY = mY.GetPosition();
    mStartPoint = mLastPoint = event.GetPosition();
    bool const shift = ParamWidget::IsShiftDown(event);
    mX.SetFineMode(shift);
    mY.SetFineMode(shift);
    // Read back from the controls after setting it, so the first drag event sees a change only if
    // the mode really differs from the one at the press.
    mLastFineMode = mX.IsFineMode() || mY.IsFineMode();
    mX.BeginCapture();
    mY.BeginCapture();
  }
  CMouseTarget::OnLeftButtonDown(event);
}

// New position = base + factor * pixels moved / pixel range. With base 0.5, factor 1 and range 40,
// a move of 10 pixels to the right asks for 0.75.
void CScratchPadMouseControl::OnMouseDrag(GUI::IMouseEvent const& event)
{
  if (mDragging)
  {
    bool const shift = ParamWidget::IsShiftDown(event);
    mX.SetFineMode(shift);
    mY.SetFineMode(shift);
    bool const fine = mX.IsFineMode() || mY.IsFineMode();
    if (fine != mLastFineMode)
    {
      // The factor is about to change, so the drag is rebased on the previous event's point and
      // the positions reached there. Otherwise the whole distance would be rescaled: 20 pixels at
      // range 40 are 0.5 with factor 1, but would shrink to 0.05 if the factor became 0.1.
      mStartPoint = mLastPoint;
      mBaseX = mX.GetPosition();
      mBaseY = mY.GetPosition();
    }
    double const kx = ParamWidget::FineFactor(mX);
    double const ky = ParamWidget::FineFactor(mY);
    Core::C2DPoint const point = event.GetPosition();
    // A pixel range of 0 would divide by zero, so it leaves the axis where it is.
    if (mXPixelRange != 0.0)
      mX.SetPosition(kx * (static_cast<double>(point.mX) - mStartPoint.mX) / mXPixelRange + mBaseX);
    // The subtraction is the other way round than for x because screen y grows downwards: from 100
    // to 80 counts as +20 pixels.
    if (mYPixelRange != 0.0)
      mY.SetPosition(ky * (static_cast<double>(mStartPoint.mY) - point.mY) / mYPixelRange + mBaseY);
    mLastPoint = point;
    mLastFineMode = fine;
  }
  CMouseTarget::OnMouseDrag(event);
}

void CScratchPadMouseControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  // Only a press that started a drag left captures open; a reset click has already closed its own.
  if (mDragging)
  {
    mDragging = false;
    mX.EndCapture();
    mY.EndCapture();
  }
  bool const shift = ParamWidget::IsShiftDown(event);
  mX.SetFineMode(shift);
  mY.SetFineMode(shift);
  CMouseTarget::OnLeftButtonUp(event);
}

void CScratchPadMouseControl::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  if (mFineEditDialogEnabled)
    ScratchPad::OpenFineEditDialog(mFineEditDialog, mZ, mWidget, event.GetPosition());
  CMouseTarget::OnLeftDoubleClick(event);
}

// The reset happens on the press, but the captures stay open until OnRightButtonUp, so press and
// release form one gesture.
void CScratchPadMouseControl::OnRightButtonDown(GUI::IMouseEvent const& event)
{
  for (Controls::IParamControl* control : {&mX, &mY, &mZ})
  {
    control->BeginCapture();
    control->ResetToDefault();
  }
  CMouseTarget::OnRightButtonDown(event);
}

void CScratchPadMouseControl::OnRightButtonUp(GUI::IMouseEvent const& event)
{
  for (Controls::IParamControl* control : {&mX, &mY, &mZ})
    control->EndCapture();
  CMouseTarget::OnRightButtonUp(event);
}

// Each wheel event is a complete gesture on z, opened and closed within this call.
void CScratchPadMouseControl::OnMouseWheel(GUI::IMouseEvent const& event)
{
  // Wheel data is reached by a cast from the general mouse event; an event of another type is only
  // passed on.
  GUI::IMouseWheelEvent const* wheel = dynamic_cast<GUI::IMouseWheelEvent const*>(&event);
  if (wheel != nullptr)
  {
    mZ.BeginCapture();
    mZ.SetFineMode(ParamWidget::IsShiftDown(event));
    double const factor = ParamWidget::FineFactor(mZ);
    double const steps = wheel->GetWheelDelta();
    double const span = mZ.GetZoomedPositionsSpan();
    double increment = 0.0;
    // A positive span counts discrete positions: with 5 of them a wheel step moves 1 / 4 = 0.25,
    // whatever the fine factor. A span of 1 or less has nowhere to go and gives 0, which also
    // avoids dividing by zero. Without a span the pixel range decides: 1 / 40 = 0.025 at factor 1.
    if (span > 0.0)
      increment = span > 1.0 ? steps / (span - 1.0) : 0.0;
    else if (mZPixelRange != 0.0)
      increment = factor * steps / mZPixelRange;
    mZ.SetPosition(mZ.GetPosition() + increment);
    // Shift applies to this wheel event only, so z does not stay in fine mode afterwards.
    mZ.SetFineMode(false);
    mZ.EndCapture();
  }
  CMouseTarget::OnMouseWheel(event);
}

// CScratchPadKeyboardControl

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::CLightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : GUI::CKeyboardTarget(delegate),
      mWidget(widget),
      mX(x),
      mY(y),
      mZ(z),
      mXPixelRange(ScratchPad::kDefaultPixelRange),
      mYPixelRange(ScratchPad::kDefaultPixelRange),
      mZPixelRange(ScratchPad::kDefaultPixelRange),
      mFineEditDialogEnabled(true)
{
}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl() = default;

// The capture is not closed here; that is left to OnKeyUp, so a held key keeps its gesture open.
void CScratchPadKeyboardControl::Step(Controls::IParamControl& control, double steps, double pixelRange, bool page)
{
  control.BeginCapture();
  ParamWidget::StepPosition(control, steps, pixelRange, page);
}

void CScratchPadKeyboardControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  // Fine mode is set before the switch, so the step taken below already runs under it.
  bool const shift = event.IsModifierKeyDown(ParamWidget::kFineModeKey);
  for (Controls::IParamControl* control : {&mX, &mY, &mZ})
    control->SetFineMode(shift);
  double const n = 1.0;  // the platform repeats a held key as separate key downs
  // On a reversed z the sign flips, so "+" steps by -1 and "-" by +1; x and y are not adjusted
  // this way.
  double const zUp = mZ.IsReversed() ? -n : n;
  switch (event.GetKeyCode())
  {
  case ParamWidget::kKeyUp:
    Step(mY, n, mYPixelRange, false);
    break;
  case ParamWidget::kKeyDown:
    Step(mY, -n, mYPixelRange, false);
    break;
  case ParamWidget::kKeyRight:
    Step(mX, n, mXPixelRange, false);
    break;
  case ParamWidget::kKeyLeft:
    Step(mX, -n, mXPixelRange, false);
    break;
  case ParamWidget::kKeyPageUp:
    Step(mY, n, mYPixelRange, true);
    break;
  case ParamWidget::kKeyPageDown:
    Step(mY, -n, mYPixelRange, true);
    break;
  case ParamWidget::kKeyCharacter:
    switch (event.GetCharacter())
    {
    case '+':
      Step(mZ, zUp, mZPixelRange, false);
      break;
    case '-':
      Step(mZ, -zUp, mZPixelRange, false);
      break;
    case 'd':
    case 'D':
      for (Controls::IParamControl* control : {&mX, &mY, &mZ})
        control->ResetToDefault();
      break;
    case 'e':
    case 'E':
      if (mFineEditDialogEnabled)
      {
        // There is no mouse point to use, so the dialog is placed at the middle of the widget's
        // graphics: (50, 30) for a size of 100 x 60, or (0, 0) without graphics.
        Core::C2DSize size(0, 0);
        if (mWidget.GetGraphics() != nullptr)
          size = mWidget.GetGraphics()->GetSize();
        ScratchPad::OpenFineEditDialog(mFineEditDialog, mZ, mWidget,
                                       Core::C2DPoint(size.mWidth / 2, size.mHeight / 2));
      }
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

void CScratchPadKeyboardControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  // Ends the capture on all three controls, whichever one the key stepped.
  if (WantsKey(event))
  {
    for (Controls::IParamControl* control : {&mX, &mY, &mZ})
      control->EndCapture();
  }
  bool const shift = event.IsModifierKeyDown(ParamWidget::kFineModeKey);
  for (Controls::IParamControl* control : {&mX, &mY, &mZ})
    control->SetFineMode(shift);
  CKeyboardTarget::OnKeyUp(event);
}

// OnKeyUp asks this too, so accepting more keys here also changes which key releases end the
// captures.
bool CScratchPadKeyboardControl::WantsKey(GUI::IKeyEvent const& event)
{
  return ParamWidget::IsStepKey(event) || CKeyboardTarget::WantsKey(event);
}

// CParamScratchPad

CParamScratchPad::CParamScratchPad(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z)
    : mXControl(x),
      mYControl(y),
      mZControl(z),
      mDrawer(true, true),
      mMousePart(nullptr, *this, mXControl, mYControl, mZControl),
      mKeyboardPart(nullptr, *this, mXControl, mYControl, mZControl)
{
  // Controls, drawer and parts are all constructed by now, so their addresses can be handed to the
  // widget.
  ConnectGraphics();
  ParamWidget::AttachInputParts(*this, &mMousePart, &mKeyboardPart);
}

CParamScratchPad::~CParamScratchPad()
{
  // Done in the body, while the parts and the drawer still exist; the members are destroyed only
  // after it.
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

void CParamScratchPad::SetXPixelRange(int pixels)
{
  mMousePart.SetXPixelRange(pixels);
  mKeyboardPart.SetXPixelRange(pixels);
}

void CParamScratchPad::SetYPixelRange(int pixels)
{
  mMousePart.SetYPixelRange(pixels);
  mKeyboardPart.SetYPixelRange(pixels);
}

void CParamScratchPad::SetZPixelRange(int pixels)
{
  mMousePart.SetZPixelRange(pixels);
  mKeyboardPart.SetZPixelRange(pixels);
}

int CParamScratchPad::GetXPixelRange() const
{
  // Adding 0.5 before the cast rounds a non-negative range to the nearest integer: 40.0 becomes
  // 40.5 and then 40.
  return static_cast<int>(mMousePart.GetXPixelRange() + 0.5);
}

int CParamScratchPad::GetYPixelRange() const
{
  return static_cast<int>(mMousePart.GetYPixelRange() + 0.5);
}

int CParamScratchPad::GetZPixelRange() const
{
  return static_cast<int>(mMousePart.GetZPixelRange() + 0.5);
}

void CParamScratchPad::EnableFineEditDialog(bool enabled)
{
  mMousePart.EnableFineEditDialog(enabled);
  mKeyboardPart.EnableFineEditDialog(enabled);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
