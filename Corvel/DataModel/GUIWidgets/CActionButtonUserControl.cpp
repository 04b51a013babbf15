/*
 * Turns mouse and Return-key events into changes of the pushed state and runs of the control's
 * action. The state object holds whether the button is down, and the handlers ask it at each event
 * instead of keeping a copy. Push and Release change it, Finish ends a mouse press, and RunAction
 * is the single place that executes the action. Only mRePushOnEnter is remembered here, to carry a
 * press over from the pointer's leaving to its return.
 */
#include "Corvel/DataModel/GUIWidgets/CActionButtonUserControl.h"

#include "Corvel/GUI/ILightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace {

constexpr int kReturnKey = 1;

} // namespace

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget* mouseDelegate,
                                                   GUI::IKeyboardTarget* keyboardDelegate, GUI::ILightWidget* widget,
                                                   Controls::CActionControl* control, CPushableWidgetState* state)
    : CMouseTarget(mouseDelegate),
      CKeyboardTarget(keyboardDelegate),
      mWidget(widget),
      mRePushOnEnter(false),
      mExecuteOnMouseDown(false),
      mControl(control),
      mState(state)
{
}

CActionButtonUserControl::~CActionButtonUserControl() = default;

bool CActionButtonUserControl::ShowsPushed() const
{
  return mState->GetValue() == PushableWidget::kPushed;
}

void CActionButtonUserControl::Push()
{
  // The state is written only when both of its readings say the button is up; Release mirrors this
  // for a button that is down.
  if (!ShowsPushed() && !mState->IsPushed())
    mState->SetPushed(true);
}

void CActionButtonUserControl::Release()
{
  if (ShowsPushed() && mState->IsPushed())
    mState->SetPushed(false);
}

void CActionButtonUserControl::Finish(bool runAction)
{
  // A release outside the button ends here, because OnMouseLeave has already let the button up.
  if (!ShowsPushed())
    return;
  Release();
  if (runAction && !mExecuteOnMouseDown)
    RunAction();
}

void CActionButtonUserControl::RunAction()
{
  // Action and enabled state are looked up at each run, so a control disabled between press and
  // release runs nothing.
  Objects::IConstAction* action = mControl->GetAction();
  if (action == nullptr || !mControl->IsEnabled())
    return;
  mControl->BeginCapture();
  action->Execute();
  mControl->EndCapture();
}

void CActionButtonUserControl::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  Push();
  CMouseTarget::OnLeftButtonDown(event);
  if (mExecuteOnMouseDown)
    RunAction();
}

void CActionButtonUserControl::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  Finish(mWidget->IsMouseOver());
  // Ends the press. Otherwise a button released outside would show pushed at the next pointer
  // entry.
  mRePushOnEnter = false;
  CMouseTarget::OnLeftButtonUp(event);
}

void CActionButtonUserControl::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  // A second press and its release: the double click runs the action a second time.
  OnLeftButtonDown(event);
  Finish(mWidget->IsMouseOver());
  mRePushOnEnter = false;
  CMouseTarget::OnLeftButtonUp(event);
  CMouseTarget::OnLeftDoubleClick(event);
}

void CActionButtonUserControl::OnMouseLeave(GUI::IMouseEvent const& event)
{
  // Must be read before Release, which clears the state it records.
  mRePushOnEnter = ShowsPushed();
  if (ShowsPushed())
    Release();
  CMouseTarget::OnMouseLeave(event);
}

void CActionButtonUserControl::OnMouseEnter(GUI::IMouseEvent const& event)
{
  // Restores the state recorded when the pointer left, in either direction, and writes only if
  // both readings differ from it.
  if (ShowsPushed() != mRePushOnEnter && mState->IsPushed() != mRePushOnEnter)
    mState->SetPushed(mRePushOnEnter);
  CMouseTarget::OnMouseEnter(event);
}

bool CActionButtonUserControl::WantsKey(GUI::IKeyEvent const& event)
{
  if (event.GetKeyCode() == kReturnKey)
    return true;
  return CKeyboardTarget::WantsKey(event);
}

void CActionButtonUserControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  if (event.GetKeyCode() == kReturnKey)
    Push();
  CKeyboardTarget::OnKeyDown(event);
}

void CActionButtonUserControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  // A Return release counts only while the button still shows pushed; if the pointer left in
  // between, OnMouseLeave has let it up and nothing runs.
  if (event.GetKeyCode() == kReturnKey && ShowsPushed())
  {
    Release();
    if (!mExecuteOnMouseDown)
      RunAction();
  }
  CKeyboardTarget::OnKeyUp(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
