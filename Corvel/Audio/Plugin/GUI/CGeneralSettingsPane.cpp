/*
 * Lays out a scrollable settings pane for a skin path and, where the caller supplies them, a
 * global-skin flag and a refresh rate. The constructor makes the bindings and their boxes once;
 * BuildContent then creates the widgets in the host and links the path controls to the flag, and
 * ClearContent undoes those links. While the flag is on, the reversed link disables the path box
 * and the Browse button. The edited values belong to the caller and must outlive the pane.
 */
#include "Corvel/Audio/Plugin/GUI/CGeneralSettingsPane.h"

#include <sys/stat.h>

#include "Corvel/Audio/Plugin/GUI/SetupValueBindings.h"
#include "Corvel/Audio/Plugin/GUI/Private/SetupWindowParts.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/ELayoutType.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using namespace SetupWindow;

namespace {

// Folders do not count. Since stat follows symbolic links, a link to a regular file does.
bool IsExistingFile(char const* path)
{
  struct stat info;
  return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// A null flag or refresh rate is allowed and means a pane without that row: its box stays null,
// which BuildContent tests.
CGeneralSettingsPane::CGeneralSettingsPane(DataModel::TICaptureValue<char const*>& skinPath, FlagValue* useGlobalSkin,
                                           RateValue* refreshRate)
    : CWidgetEventsTarget(*CScrollablePane::GetEventsTarget()),
      mSkinPath(skinPath),
      mUseGlobalSkin(useGlobalSkin),
      mRefreshRate(refreshRate),
      mHost(NewHost()),
      mPathBox(&skinPath),
      mBrowseCommand(this, &CGeneralSettingsPane::OnBrowse)
{
  mBrowse.SetText("Browse...");
  mBrowse.GetClickEvent().AddListener(&mBrowseCommand);
  if (mUseGlobalSkin != nullptr)
  {
    mLink.reset(new DataModel::Objects::CMultipleCaptureParamLink);
    mLink->SetNormalized(true);
    // Reversal turns the flag into its opposite for the controls: 1 arrives as 0 and disables
    // them, 0 arrives as 1 and enables them.
    mLink->SetReverse(true);
    mLink->Enable(true);
    mUseGlobalSkinBinding.reset(BindValue(*mUseGlobalSkin));
    mLink->AddSource(mUseGlobalSkinBinding.get());
    mUseGlobalSkinBox.reset(new DataModel::GUIWidgets::CGUISysParamCheckBox(mUseGlobalSkinBinding.get()));
  }
  if (mRefreshRate != nullptr)
  {
    mRefreshRateBinding.reset(BindValue(*mRefreshRate, MakeSetupInfo(2, 1.0, 500.0, 20.0)));
    mRefreshRateBox.reset(new DataModel::GUIWidgets::CGUISysParamTextEditBox(mRefreshRateBinding.get()));
  }
}

CGeneralSettingsPane::~CGeneralSettingsPane()
{
  // The pane lets go of the host before the host is deleted at the end.
  SetContent(nullptr, 0);
  mBrowse.GetClickEvent().RemoveAllListenersOf(&mBrowseCommand);
  // Needs mLink, so it comes before the resets. After it, the link goes before the binding it uses
  // as its source, and each box before the binding it shows.
  ClearContent();
  mLink.reset();
  mUseGlobalSkinBox.reset();
  mUseGlobalSkinBinding.reset();
  mRefreshRateBox.reset();
  mRefreshRateBinding.reset();
  mBrowse.Destroy();
  mPathBox.Destroy();
  mHost.reset();
}

bool CGeneralSettingsPane::OnCreate(GUI::IWindowCreateEvent const& event)
{
  CWidgetEventsTarget::OnCreate(event);
  BuildContent();
  return true;
}

void CGeneralSettingsPane::OnDestroy(GUI::IEvent const& event)
{
  ClearContent();
  CWidgetEventsTarget::OnDestroy(event);
}

void CGeneralSettingsPane::BindToUseGlobalSkin(GUI::IObject& control)
{
  // Without a flag there is no link, and the control simply stays enabled.
  if (!mLink)
    return;
  CEnableBinding* const binding = BindEnable(control);
  // The list owns the binding; the link only refers to it. ClearContent therefore disconnects the
  // link before it empties the list.
  mEnableBindings.emplace_back(binding);
  // The link is enabled and not trigger-on-modify-only: adding transfers at once.
  mLink->AddDestination(binding);
}

bool CGeneralSettingsPane::BuildContent()
{
  // Nothing can be created before the pane has its native view.
  if (GetNativeHandle() == nullptr)
    return false;
  mHost->Create(static_cast<GUI::IWidget*>(this));
  SetContent(mHost.get(), 0);
  Graphics::IFont const& font = Graphics::GetDefaultFont();
  // Used for this one pass only; the widgets keep the positions it gives them.
  Layout::CGroupLayoutCell column(0, 0, 15, 5, 5, Layout::eVertical);
  Layout::CLayoutOptions const left = Aligned(Core::Align::eLeft, Core::Align::eVCenter);
  Layout::CLayoutOptions const middle = Aligned(Core::Align::eLeft, Core::Align::eVCenter);

  if (mUseGlobalSkinBox)
  {
    Layout::CGroupLayoutCell* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::eHorizontal);
    mUseGlobalSkinBox->Create(static_cast<GUI::IWidget*>(mHost.get()));
    row->AddCell(NewCell(mUseGlobalSkinBox.get()), &middle, 1);
    row->AddCell(NewLabel(*mHost, "Use global skin", font), &middle, 1);
    column.AddCell(row, &left, 1);
  }
  column.AddCell(new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, Layout::eVertical), &left, 1);
  column.AddCell(NewLabel(*mHost, "Skin file path:", font), &left, 1);

  Layout::CGroupLayoutCell* const pathRow = new Layout::CGroupLayoutCell(0, 0, 0, 0, 10, Layout::eHorizontal);
  mPathBox.Create(static_cast<GUI::IWidget*>(mHost.get()));
  mPathBox.SetSize(Core::C2DSize(450, 20));
  mPathBox.UpdateText();
  mBrowse.Create(static_cast<GUI::IWidget*>(mHost.get()));
  pathRow->AddCell(NewCell(&mPathBox), &middle, 1);
  pathRow->AddCell(NewCell(&mBrowse), &middle, 1);
  column.AddCell(pathRow, &left, 1);
  BindToUseGlobalSkin(mPathBox);
  BindToUseGlobalSkin(mBrowse);

  if (mRefreshRateBox)
  {
    Layout::CGroupLayoutCell* const row = new Layout::CGroupLayoutCell(0, 0, 0, 0, 5, Layout::eHorizontal);
    row->AddCell(NewLabel(*mHost, "Output data refresh rate:", font), &middle, 1);
    mRefreshRateBox->GetControl().GetValueToText().SetContent("{value}");
    mRefreshRateBox->GetControl().GetValueToText().SetValueFormat("%.0f");
    mRefreshRateBox->Create(static_cast<GUI::IWidget*>(mHost.get()));
    mRefreshRateBox->SetSize(Core::C2DSize(35, mRefreshRateBox->GetSize().mHeight));
    row->AddCell(NewCell(mRefreshRateBox.get()), &middle, 1);
    row->AddCell(NewLabel(*mHost, "Hz", font), &middle, 1);
    column.AddCell(row, &left, 1);
  }

  column.UpdateLayout();
  column.Layout(Core::C2DPoint(0, 0));
  // The host is the pane's scrolled content, so both it and its light widget take the full size of
  // the column.
  mHost->GetLightWidget()->SetSize(column.GetSize());
  mHost->SetSize(column.GetSize());
  return true;
}

void CGeneralSettingsPane::ClearContent()
{
  if (mLink)
  {
    // Emptying the destinations keeps the source.
    mLink->Disconnect();
    // The source is added again after the disconnect, so that the controls of a later BuildContent
    // follow the flag once more.
    if (mUseGlobalSkinBinding)
      mLink->AddSource(mUseGlobalSkinBinding.get());
  }
  mEnableBindings.clear();
  if (mHost)
    mHost->GetInputManager().SetFocus(nullptr);
}

void CGeneralSettingsPane::OnBrowse()
{
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetFilter("Skin Files (*.xml)", "*.xml");
  char const* const current = mSkinPath.GetValue();
  // The dialog starts at the current skin only if that file exists; an empty or outdated path
  // leaves its starting place alone.
  if (IsExistingFile(current))
    dialog.SetInitialFile(current);
  char* path = nullptr;
  if (dialog.Show(this, path) && path != nullptr)
  {
    mSkinPath.SetValue(path);
    // The value was set from code and not typed into the box, so the box is told to show it.
    // Cancelling skips both steps.
    mPathBox.UpdateText();
  }
  // Runs on every outcome; deleting null does nothing.
  delete[] path;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
