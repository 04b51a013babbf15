/*
 * Runs a small edit window for the parameter of a control. OnCreate opens the gesture, lays out
 * the edit box and then adds the close triggers, which lead to CloseNow. Both destroy handlers go
 * through EndEdit, which drops the triggers and ends the gesture. The listener for a changed
 * parameter is separate: it lives as long as the object, not the window.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"

#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"
#include "Corvel/Layout/ILayoutCell.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl* control)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mEditBox(control->GetParam()),
      mKeyStatusCommand(this, &CGUISysParamFineEditDialog::OnKeyStatusChanged),
      mCloseCommand(this, &CGUISysParamFineEditDialog::CloseNow),
      mEditBoxInputCommand(this, &CGUISysParamFineEditDialog::OnEditBoxInput),
      mParamChangedCommand(this, &CGUISysParamFineEditDialog::OnParamChanged),
      mControl(control),
      mAlive(std::make_shared<int>(0))
{
  mControl->GetParamInfoChangedEvent().AddListener(&mParamChangedCommand);
  mEditBox.SetSize(Core::C2DSize(FineEditDialog::kDefaultEditWidth, mEditBox.GetSize().mHeight));
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
  // The token goes first, so that a close still waiting in the queue can tell that the dialog is
  // gone.
  mAlive.reset();
  RemoveCloseTriggers();
  mControl->GetParamInfoChangedEvent().RemoveAllListenersOf(&mParamChangedCommand);
  // The gesture ends while this object still handles the destruction.
  Destroy();
  mLayout.reset();
}

bool CGUISysParamFineEditDialog::CreateNative(void* parentWindow)
{
  return CreateToolPanel(parentWindow);
}

void CGUISysParamFineEditDialog::RemoveCloseTriggers()
{
  mEditBox.GetFocusChangedEvent().RemoveAllListenersOf(&mCloseCommand);
  mEditBox.GetReturnEvent().RemoveAllListenersOf(&mCloseCommand);
  GetFocusChangedEvent().RemoveAllListenersOf(&mKeyStatusCommand);
  mEditBox.GetInputEvents().RemoveAllListenersOf(&mEditBoxInputCommand);
}

bool CGUISysParamFineEditDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  mControl->BeginCapture();
  SetCloseOnEscape(true);
  CWidgetEventsTarget::OnCreate(event);
  // Removing before adding keeps each trigger registered once, even if the window is created
  // again.
  RemoveCloseTriggers();
  SetTitle(mControl->GetParamInfo().GetName());
  mLayout.reset(FineEditDialog::LayOutEditBox(*this, mEditBox, true));
  if (!mLayout)
    return false;
  // The triggers are added only after the layout is built, so focus changes during the setup
  // cannot close the window.
  mEditBox.GetFocusChangedEvent().AddListener(&mCloseCommand);
  mEditBox.GetReturnEvent().AddListener(&mCloseCommand);
  GetFocusChangedEvent().AddListener(&mKeyStatusCommand);
  mEditBox.GetInputEvents().AddListener(&mEditBoxInputCommand);
  return true;
}

void CGUISysParamFineEditDialog::EndEdit()
{
  // With the triggers gone first, focus lost during the teardown cannot ask for another close.
  RemoveCloseTriggers();
  mControl->EndCapture();
}

void CGUISysParamFineEditDialog::OnDestroy(GUI::IEvent const& event)
{
  EndEdit();
  CWidgetEventsTarget::OnDestroy(event);
}

void CGUISysParamFineEditDialog::OnNativeDestroy(GUI::INativeEvent& event)
{
  EndEdit();
  CWindow::OnNativeDestroy(event);
}

void CGUISysParamFineEditDialog::OnEditBoxInput(GUI::IEvent const& event)
{
  if (GetCloseOnEscape() && FineEditDialog::IsEscapeKeyDown(event))
    CloseNow();
}

void CGUISysParamFineEditDialog::CloseNow()
{
  // This can run inside an event of the edit box, so the window must outlast that event.
  DestroyAfterDispatch();
}

void CGUISysParamFineEditDialog::OnKeyStatusChanged()
{
  // The event also comes when the window gains key status; only the loss closes it.
  if (HasFocus())
    return;
  FineEditDialog::PostClose(*this, mCloseCommand, mAlive);
}

void CGUISysParamFineEditDialog::OnParamChanged()
{
  mEditBox.GetControl().Connect(mControl->GetParam());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
