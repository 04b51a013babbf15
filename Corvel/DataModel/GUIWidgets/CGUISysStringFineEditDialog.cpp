/*
 * Runs a small edit window for one string object, fixed at construction. OnCreate opens a gesture
 * on the string, builds the content and then adds the close triggers. These end in CloseNow, which
 * destroys only the native window; the destroy handlers then run EndEdit to remove the triggers
 * and end the gesture.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"

#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"
#include "Corvel/Layout/ILayoutCell.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(Objects::ICaptureString* string)
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mEditBox(string),
      mKeyStatusCommand(this, &CGUISysStringFineEditDialog::OnKeyStatusChanged),
      mCloseCommand(this, &CGUISysStringFineEditDialog::CloseNow),
      mEditBoxInputCommand(this, &CGUISysStringFineEditDialog::OnEditBoxInput),
      mString(string),
      mAlive(std::make_shared<int>(0))
{
  SetEditWidth(FineEditDialog::kDefaultEditWidth);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
  // Expires the token before anything else, so that a posted close does not act on a dialog being
  // destroyed.
  mAlive.reset();
  RemoveCloseTriggers();
  // The gesture ends while this object still handles the destruction.
  Destroy();
  mLayout.reset();
}

void CGUISysStringFineEditDialog::SetEditWidth(int width)
{
  mEditBox.SetSize(Core::C2DSize(width, mEditBox.GetSize().mHeight));
}

bool CGUISysStringFineEditDialog::CreateNative(void* parentWindow)
{
  return CreateToolPanel(parentWindow);
}

void CGUISysStringFineEditDialog::RemoveCloseTriggers()
{
  mEditBox.GetFocusChangedEvent().RemoveAllListenersOf(&mCloseCommand);
  mEditBox.GetReturnEvent().RemoveAllListenersOf(&mCloseCommand);
  GetFocusChangedEvent().RemoveAllListenersOf(&mKeyStatusCommand);
  mEditBox.GetInputEvents().RemoveAllListenersOf(&mEditBoxInputCommand);
}

bool CGUISysStringFineEditDialog::OnCreate(GUI::IWindowCreateEvent const& event)
{
  // The gesture opens before the edit box is laid out, so the keystrokes typed into it fall within
  // one gesture.
  mString->BeginCapture();
  SetCloseOnEscape(true);
  CWidgetEventsTarget::OnCreate(event);
  RemoveCloseTriggers();
  SetTitle(mString->GetInfo().GetName());
  mLayout.reset(FineEditDialog::LayOutEditBox(*this, mEditBox, false));
  if (!mLayout)
    return false;
  // Focus moves while the content is being built, so listening starts only now.
  mEditBox.GetFocusChangedEvent().AddListener(&mCloseCommand);
  mEditBox.GetReturnEvent().AddListener(&mCloseCommand);
  GetFocusChangedEvent().AddListener(&mKeyStatusCommand);
  mEditBox.GetInputEvents().AddListener(&mEditBoxInputCommand);
  return true;
}

void CGUISysStringFineEditDialog::EndEdit()
{
  // Nothing may trigger a close once the window is on its way out.
  RemoveCloseTriggers();
  mString->EndCapture();
}

void CGUISysStringFineEditDialog::OnDestroy(GUI::IEvent const& event)
{
  EndEdit();
  CWidgetEventsTarget::OnDestroy(event);
}

void CGUISysStringFineEditDialog::OnNativeDestroy(GUI::INativeEvent& event)
{
  EndEdit();
  CWindow::OnNativeDestroy(event);
}

void CGUISysStringFineEditDialog::OnEditBoxInput(GUI::IEvent const& event)
{
  // The close-on-escape setting governs this path too: with it off, Escape in the box closes
  // nothing here.
  if (GetCloseOnEscape() && FineEditDialog::IsEscapeKeyDown(event))
    CloseNow();
}

void CGUISysStringFineEditDialog::CloseNow()
{
  DestroyAfterDispatch();
}

void CGUISysStringFineEditDialog::OnKeyStatusChanged()
{
  if (HasFocus())
    return;
  // The close is posted rather than run inside the notification; mAlive covers a dialog deleted in
  // the meantime.
  FineEditDialog::PostClose(*this, mCloseCommand, mAlive);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
