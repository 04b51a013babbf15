#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"

#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/ELayoutType.h"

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
  mString->BeginCapture();
  SetCloseOnEscape(true);
  CWidgetEventsTarget::OnCreate(event);
  RemoveCloseTriggers();
  SetTitle(mString->GetInfo().GetName());
  GUI::IWidget* content = GetContentWidget();
  if (content == nullptr)
    return false;

  GUI::CWidgetLayoutCell* root = new GUI::CWidgetLayoutCell(content, 0, 0, 2, Layout::eHorizontal);
  root->SetAutoSize(true);
  mLayout.reset(root);
  mEditBox.Create(content);
  mEditBox.SelectAll();
  GUI::CWidgetLayoutCell* box = new GUI::CWidgetLayoutCell(&mEditBox, 0, 0, 0, Layout::eVertical);
  Layout::CLayoutOptions options;
  options.SetHAlign(Core::Align::eHCenter);
  options.SetVAlign(Core::Align::eVCenter);
  root->AddCell(box, &options, 1);
  root->UpdateLayout();
  root->Layout(Core::C2DPoint(0, 0));
  SetSize(root->GetSize());
  root->Layout(Core::C2DPoint(0, 0));

  mEditBox.SetFocus(true);
  mEditBox.GetFocusChangedEvent().AddListener(&mCloseCommand);
  mEditBox.GetReturnEvent().AddListener(&mCloseCommand);
  GetFocusChangedEvent().AddListener(&mKeyStatusCommand);
  mEditBox.GetInputEvents().AddListener(&mEditBoxInputCommand);
  return true;
}

void CGUISysStringFineEditDialog::EndEdit()
{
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
  if (GetCloseOnEscape() && FineEditDialog::IsEscapeKeyDown(event))
    CloseNow();
}

void CGUISysStringFineEditDialog::CloseNow()
{
  Destroy();
}

void CGUISysStringFineEditDialog::OnKeyStatusChanged()
{
  if (HasFocus())
    return;
  FineEditDialog::PostClose(*this, mCloseCommand, mAlive);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
