/*
 * Builds a modal choice window and carries its result out through members. ShowModal creates the
 * window when there is no native one, which leads to OnCreate, where the stored items go into the
 * list and the content is laid out. RunModal then runs until the window is closed; by then OnOk or
 * OnCancel has recorded the outcome and asked for the window's destruction. The dialog is its own
 * events target and passes creation on to the target of CWindow that it wraps.
 */
#include "Corvel/GUI/OSX/CDropDownDialog.h"

#include <cstring>

#include "Corvel/GUI/CDefaultButtonManager.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/ELayoutType.h"

namespace Corvel {
namespace GUI {
namespace Dialogs {

namespace {

// A widget-bound cell without margins.
CWidgetLayoutCell* Cell(IWidget* widget)
{
  return new CWidgetLayoutCell(widget, 0, 0, 0, Layout::eVertical);
}

} // namespace

// The qualified call picks CWindow's own target, the one OnCreate forwards to, and not this
// class's override, which returns the dialog itself.
CDropDownDialog::CDropDownDialog()
    : CWidgetEventsTarget(*CWindow::GetEventsTarget()),
      mLabel(new LightWidgets::CTextLightWidget(false)),
      mLabelAdapter(mLabel, 1),
      mLongest(0),
      mAccepted(false),
      mIndex(-1),
      mOkCommand(nullptr),
      mCancelCommand(nullptr)
{
  GetDefaultButtonManager().AddButton(mOk);
  GetDefaultButtonManager().AddButton(mCancel);
}

// The order matters: buttons and listeners are detached while the objects they refer to are alive,
// and the native window goes before the layout and the widget members.
CDropDownDialog::~CDropDownDialog()
{
  GetDefaultButtonManager().UnregisterAll();
  if (mOkCommand != nullptr)
  {
    Core::ICommand* command = mOkCommand;
    mOk.GetClickEvent().RemoveListener(command, false);
    delete mOkCommand;
  }
  if (mCancelCommand != nullptr)
  {
    Core::ICommand* command = mCancelCommand;
    mCancel.GetClickEvent().RemoveListener(command, false);
    delete mCancelCommand;
  }
  Destroy();
  mLayout.reset();
}

void CDropDownDialog::SetMessage(char const* text)
{
  mLabel->GetTextValue().SetValue(text);
}

// Only stores the text; OnCreate fills the list. Lengths are counted in bytes: after "Red" and
// "Green" mLongest is 5.
void CDropDownDialog::AddItem(char const* text)
{
  mItems.push_back(text != nullptr ? text : "");
  mLongest = std::max(mLongest, static_cast<int>(std::strlen(mItems.back().c_str())));
}

bool CDropDownDialog::ShowModal(int& index)
{
  mIndex = -1;
  // A dialog accepted before and now closed by its close box must not report success again.
  mAccepted = false;
  if (GetNativeHandle() == nullptr && !Create(static_cast<void*>(nullptr)))
  {
    index = -1;
    return false;
  }
  RunModal();
  index = mIndex;
  return mAccepted;
}

bool CDropDownDialog::OnCreate(IWindowCreateEvent const& event)
{
  if (!CWidgetEventsTarget::OnCreate(event))
    return false;
  IWidget* content = GetContentWidget();
  if (content == nullptr)
    return false;

  // The list must have its view first, since its AddItem answers -1 without one.
  mList.Create(content);
  mList.SetDropDownSizeHint(static_cast<int>(mItems.size()), mLongest);
  for (std::string const& item : mItems)
    mList.AddItem(item.c_str());
  mList.SelectItem(0);

  mOk.Create(content);
  mCancel.Create(content);
  mLabelAdapter.Create(content);
  GetDefaultButtonManager().SetDefaultButton(&mOk);
  mOk.SetText("Ok");
  mCancel.SetText("Cancel");

  CWidgetLayoutCell* root = new CWidgetLayoutCell(content, 20, 10, 5, Layout::eVertical);
  root->SetAutoSize(true);
  root->AddCell(Cell(&mLabelAdapter), nullptr, 1);
  Layout::CLayoutOptions listOptions;
  listOptions.SetHAlign(Core::Align::eHCenter);
  listOptions.SetVAlign(Core::Align::eVCenter);
  listOptions.SetRelativeWidth(1.0f);
  root->AddCell(Cell(&mList), &listOptions, 1);
  root->AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical), nullptr, 1);
  Layout::CGroupLayoutCell* buttons = new Layout::CGroupLayoutCell(0, 0, 0, 0, 10, Layout::eHorizontal);
  buttons->SetAutoSize(true);
  buttons->AddCell(Cell(&mOk), nullptr, 1);
  buttons->AddCell(Cell(&mCancel), nullptr, 1);
  Layout::CLayoutOptions buttonOptions;
  buttonOptions.SetHAlign(static_cast<Core::Align::EHAlign>(2));
  buttonOptions.SetVAlign(Core::Align::eVCenter);
  root->AddCell(buttons, &buttonOptions, 1);
  mLayout.reset(root);

  // The first pass settles the size the content needs, the window takes that size, and the second
  // pass places the cells again in the resized window.
  root->UpdateLayout();
  root->Layout(Core::C2DPoint(0, 0));
  SetSize(root->GetSize());
  root->Layout(Core::C2DPoint(0, 0));
  Center();

  // The commands are made once and kept until the destructor, so when a later showing runs
  // OnCreate again they are not registered twice.
  if (mOkCommand == nullptr)
  {
    mOkCommand = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnOk);
    mCancelCommand = new Core::TCommand<CDropDownDialog>(this, &CDropDownDialog::OnCancel);
    mOk.GetClickEvent().AddListener(mOkCommand);
    mCancel.GetClickEvent().AddListener(mCancelCommand);
  }
  mList.SetFocus(true);
  return true;
}

void CDropDownDialog::OnOk()
{
  mAccepted = true;
  // Read before the window goes: without its view the list would answer -1.
  mIndex = mList.GetSelectedItem();
  DestroyAfterDispatch();
}

void CDropDownDialog::OnCancel()
{
  mAccepted = false;
  // The index is recorded on Cancel too, so a caller must go by ShowModal's return value and not
  // by the index.
  mIndex = mList.GetSelectedItem();
  DestroyAfterDispatch();
}

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
