// "Rename..." of the slot menu: the custom name edited in a small string window.

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include "Corvel/DataModel/GUIWidgets/CGUISysStringFineEditDialog.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

struct CLoadAudioPluginAction::SRenameWindow
{
  explicit SRenameWindow(ICaptureString* name) : mDialog(name) {}

  DataModel::GUIWidgets::CGUISysStringFineEditDialog mDialog;
  // True while RenamePlugin runs the window modally.
  bool mRunning = false;
  // Let go of by the action during the run: the run frees it.
  bool mOrphaned = false;
};

void CLoadAudioPluginAction::RenamePlugin()
{
  if (mCustomName == nullptr || mWidget == nullptr)
    return;
  DeleteRenameWindow();
  SRenameWindow* const window = new SRenameWindow(mCustomName);
  mRenameWindow = window;
  DataModel::GUIWidgets::CGUISysStringFineEditDialog& dialog = window->mDialog;
  dialog.SetEditWidth(120);
  dialog.SetVisible(false);
  if (!dialog.Create(mWidget))
    return;
  dialog.SetPosition(mMenuPosition);
  dialog.BringToFront();
  dialog.SetVisible(true);
  window->mRunning = true;
  dialog.RunModal();
  // The action may have let go of the window, or been deleted, while the window ran.
  window->mRunning = false;
  if (window->mOrphaned)
    delete window;
}

GUI::IWindow* CLoadAudioPluginAction::GetRenameWindow() const
{
  if (mRenameWindow == nullptr)
    return nullptr;
  GUI::IWindow& window = mRenameWindow->mDialog;
  return &window;
}

void CLoadAudioPluginAction::DeleteRenameWindow()
{
  SRenameWindow* const window = mRenameWindow;
  mRenameWindow = nullptr;
  if (window == nullptr)
    return;
  if (!window->mRunning)
  {
    delete window;
    return;
  }
  // Closing ends the modal run; RenamePlugin frees the window when it returns.
  window->mOrphaned = true;
  window->mDialog.Destroy();
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
