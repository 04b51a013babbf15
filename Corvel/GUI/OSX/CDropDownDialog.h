#pragma once
// CDropDownDialog: a small modal window with a message, a drop-down list and "Ok" and "Cancel"; ShowModal
// answers whether "Ok" closed it and writes the index chosen in the list (-1 when the window was closed
// another way).

#include <memory>
#include <string>
#include <vector>

#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CButton.h"
#include "Corvel/GUI/OSX/CDropDownList.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace Layout {
class ILayoutCell;
} // namespace Layout

namespace GUI {
namespace Dialogs {

class CDropDownDialog : public CWindow, public CWidgetEventsTarget
{
public:
  CDropDownDialog();
  ~CDropDownDialog() override;

  void SetMessage(char const* text);
  void AddItem(char const* text);
  // Creates the window when needed and runs it modally. Every showing starts with index -1 and not accepted.
  bool ShowModal(int& index);

  bool CreateNative(void* parentWindow) override { return CreateTitledWindow(parentWindow); }
  IWidgetEventsTarget* GetEventsTarget() override { return this; }
  // Builds the content: list, buttons, label and their layout.
  bool OnCreate(IWindowCreateEvent const& event) override;

  Widgets::CDropDownList& GetList() { return mList; }
  Widgets::CButton& GetOkButton() { return mOk; }
  Widgets::CButton& GetCancelButton() { return mCancel; }

private:
  void OnOk();
  void OnCancel();

  LightWidgets::CTextLightWidget* mLabel;  // owned by the adapter
  CLightWidgetAdapter mLabelAdapter;
  Widgets::CDropDownList mList;
  Widgets::CButton mOk;
  Widgets::CButton mCancel;
  std::vector<std::string> mItems;
  int mLongest;
  bool mAccepted;
  int mIndex;
  Core::TCommand<CDropDownDialog>* mOkCommand;
  Core::TCommand<CDropDownDialog>* mCancelCommand;
  std::unique_ptr<Layout::ILayoutCell> mLayout;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Corvel
