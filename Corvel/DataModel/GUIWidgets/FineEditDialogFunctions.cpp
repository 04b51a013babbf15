/*
 * Helpers that show a small edit dialog over a light widget, lay out its single edit box and close
 * it again. Closing goes through the window's invoker queue instead of happening on the spot, so
 * the queued command holds only a weak reference to the dialog's lifetime token and checks it when
 * it runs.
 */
#include "Corvel/DataModel/GUIWidgets/FineEditDialogFunctions.h"

#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/ELayoutType.h"
#include "Corvel/GUI/OSX/COSXEvents.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace FineEditDialog {

namespace {

// Runs a dialog's close command unless the dialog has been deleted since it was posted.
class CGuardedClose : public Core::ICommand
{
public:
  CGuardedClose(Core::ICommand& close, std::shared_ptr<void> const& alive) : mClose(&close), mAlive(alive) {}
  void Execute() override
  {
    // The local owner keeps the token alive until Execute returns, even if closing drops the
    // dialog's own reference.
    if (std::shared_ptr<void> alive = mAlive.lock())
      mClose->Execute();
  }

private:
  Core::ICommand* mClose;  // not owned; valid while mAlive has an owner
  std::weak_ptr<void> mAlive;
};

} // namespace

bool Show(GUI::CWindow& dialog, GUI::CLightWidget& opener, Core::C2DPoint const& pointInOpener)
{
  // Hidden before creation, so the window doesn't appear until it has been positioned.
  dialog.SetVisible(false);
  GUI::IWidget* host = opener.GetHost();
  const bool created = host != nullptr ? dialog.Create(host) : dialog.Create(static_cast<void*>(nullptr));
  if (!created)
    return false;
  dialog.SetPosition(opener.ClientToScreen(pointInOpener));
  dialog.BringToFront();
  dialog.SetVisible(true);
  return true;
}

Layout::ILayoutCell* LayOutEditBox(GUI::CWindow& dialog, GUI::Widgets::CTextEditBoxBase& box, bool keepBoxSize)
{
  GUI::IWidget* content = dialog.GetContentWidget();
  if (content == nullptr)
    return nullptr;
  GUI::CWidgetLayoutCell* root = new GUI::CWidgetLayoutCell(content, 0, 0, 2, Layout::eHorizontal);
  root->SetAutoSize(true);
  box.Create(content);
  box.SelectAll();
  GUI::CWidgetLayoutCell* boxCell = new GUI::CWidgetLayoutCell(&box, 0, 0, 0, Layout::eVertical);
  if (keepBoxSize)
    boxCell->SetMinimumSize(box.GetSize());
  Layout::CLayoutOptions options;
  options.SetHAlign(Core::Align::eHCenter);
  options.SetVAlign(Core::Align::eVCenter);
  root->AddCell(boxCell, &options, 1);
  root->UpdateLayout();
  root->Layout(Core::C2DPoint(0, 0));
  dialog.SetSize(root->GetSize());
  // The first pass yields the row's size, which the dialog then takes; this second pass places the
  // cells again after that resize.
  root->Layout(Core::C2DPoint(0, 0));
  box.SetFocus(true);
  return root;
}

bool IsEscapeKeyDown(GUI::IEvent const& event)
{
  auto const* native = dynamic_cast<GUI::Private::COSXNativeNSEvent const*>(&event);
  if (native == nullptr || native->GetEvent() == nullptr)
    return false;
  // The type test must come first, because AppKit raises an exception when a key code is read from
  // an event that isn't a key event.
  return ObjCSend<NSEventType>(native->GetEvent(), "type") == NSKeyDown &&
         GUI::Private::OSXGetKeyCode(native->GetEvent()) == GUI::Private::kKeyEscape;
}

void PostClose(GUI::CWindow& window, Core::ICommand& close, std::shared_ptr<void> const& alive)
{
  // Without an invoker nothing is posted and the window stays open.
  if (System::IThreadInvoker* invoker = window.GetThreadInvoker())
    invoker->Post(new CGuardedClose(close, alive), 1);
}

} // namespace FineEditDialog
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
