/*
 * Builds and shows the menus of a skin: popups, menu items bound to actions and parameters, and
 * menus that mirror directories. A directory menu is rebuilt by a recursive scan that fills one
 * flat entry list, and an entry's position in that list is the selection index shared by the menu
 * commands, the bound parameter and the check marks. A choice can come from the menu, the index
 * parameter or the path string; all three end in one selection step, which writes the bound
 * objects back. A flag set during those writes stops the builder from answering its own changes.
 * Folders, file types and root paths take effect at the next refresh.
 */
#include "Corvel/AppEngine/SkinUIMenus.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/RootPaths.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/System/CDirectoryWalker.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace AppEngine {

namespace {

// Scanned folders and bound path strings both go through here, so paths can later be compared as
// plain text. Null becomes an empty path.
std::string NormalizedMenuPath(char const* text)
{
  System::CFilePath path(text != nullptr ? text : "");
  path.Normalize();
  return path.GetText();
}

// A value truncated toward zero; -1 for values no int holds.
int TruncatedMenuIndex(double value)
{
  // Written as a negated range test so that NaN, which fails both comparisons, also gives -1. The
  // limits are one unit wider than int because the fraction is dropped afterwards: 2147483647.9
  // still becomes 2147483647.
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
    return -1;
  return static_cast<int>(std::trunc(value));
}

// The command of a file's menu action: selects the entry.
class CSelectMenuFileCommand : public Core::ICommand
{
public:
  // Holds the builder by reference and the entry by position, so the command is valid only while
  // the builder lives and the entry list it was made for is in place.
  CSelectMenuFileCommand(CDirectoryMenuBuilder& builder, int index) : mBuilder(builder), mIndex(index) {}
  // Goes through ChooseFile and not SelectFile, because a menu choice may also grant reading of
  // the file.
  void Execute() override { mBuilder.ChooseFile(mIndex); }

private:
  CDirectoryMenuBuilder& mBuilder;
  int mIndex;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

CPopupMenuWidget::CPopupMenuWidget() : mParentLightWidget(nullptr), mParentWidget(nullptr), mParentWindow(nullptr) {}

CPopupMenuWidget::~CPopupMenuWidget() = default;

// Each attach call clears the two other parents, so at most one is set and the order of tests in
// GetPopupWidget does not matter.
bool CPopupMenuWidget::AttachToLightWidget(GUI::ILightWidget* parent)
{
  mParentLightWidget = parent;
  mParentWidget = nullptr;
  mParentWindow = nullptr;
  return true;
}

bool CPopupMenuWidget::AttachToWidget(GUI::IWidget* parent)
{
  mParentLightWidget = nullptr;
  mParentWidget = parent;
  mParentWindow = nullptr;
  return true;
}

bool CPopupMenuWidget::AttachToWindow(GUI::IWindow* parent)
{
  mParentLightWidget = nullptr;
  mParentWidget = nullptr;
  mParentWindow = parent;
  return true;
}

void CPopupMenuWidget::Disconnect()
{
  mMenu.DetachListeners(true);
}

// Resolved at each popup and not at attach time, so a light widget's host or a window's content
// widget may be set or replaced after attaching. Null when there is no parent.
GUI::IWidget* CPopupMenuWidget::GetPopupWidget()
{
  if (mParentWidget != nullptr)
    return mParentWidget;
  if (mParentLightWidget != nullptr)
    return mParentLightWidget->GetHost();
  if (mParentWindow != nullptr)
    return mParentWindow->GetContentWidget();
  return nullptr;
}

void CPopupMenuWidget::Popup()
{
  GUI::IWidget* const widget = GetPopupWidget();
  if (widget == nullptr)
    return;
  mMenu.ShowAt(widget, GUI::GetMouseScreenPosition());
}

// ---------------------------------------------------------------------------------------------------------

CMenuItemCheckListener::CMenuItemCheckListener(DataModel::Objects::IConstCaptureParam* parameter, GUI::IMenu* menu,
                                               int index)
    : mParameter(parameter), mMenu(menu), mIndex(index)
{
  // Listens for later changes only; the creator has to call Execute once to show the present
  // value.
  if (mParameter != nullptr)
    mParameter->GetValueChangedEvent().AddListener(this);
}

CMenuItemCheckListener::~CMenuItemCheckListener()
{
  Disconnect();
}

void CMenuItemCheckListener::Execute()
{
  // Any value other than exactly 0 checks the item, so 0.5 does too.
  if (mParameter != nullptr && mMenu != nullptr)
    mMenu->CheckItem(mIndex, mParameter->GetValue() != 0.0);
}

void CMenuItemCheckListener::Disconnect()
{
  if (mParameter == nullptr)
    return;
  mParameter->GetValueChangedEvent().RemoveAllListenersOf(this);
  // Clearing the pointer makes a second Disconnect, such as the one from the destructor, do
  // nothing, and turns a late Execute into a no-op.
  mParameter = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

CMenuItemConnect::CMenuItemConnect(GUI::IMenu* menu, CMenuItemConnect* parent, CSkinModelFactory* factory)
    : mSeparator(false),
      mMenu(menu),
      mParent(parent),
      mFactory(factory),
      mSubMenu(nullptr),
      mSubMenuAdded(false),
      mHasSubItems(false)
{
}

CMenuItemConnect::~CMenuItemConnect()
{
  // Once added, the sub-menu is left to the menu that took it; deleting it here as well would free
  // it twice.
  if (!mSubMenuAdded)
    delete mSubMenu;
}

void CMenuItemConnect::SetSubMenu(GUI::CMenu* subMenu)
{
  // Without this test, setting the same sub-menu again would delete it and then keep the dangling
  // pointer.
  if (subMenu == mSubMenu)
    return;
  if (!mSubMenuAdded)
    delete mSubMenu;
  mSubMenu = subMenu;
  mSubMenuAdded = false;
}

// Adds one item to its menu, choosing in the order sub-menu, action, separator, plain text, and
// then ties the check mark to a parameter if one is named. An item with a parent goes into the
// parent's sub-menu; while that is null nothing is added and the result is still true, so a parent
// must run before its children.
bool CMenuItemConnect::Execute()
{
  GUI::IMenu* const menu = mParent != nullptr ? mParent->GetSubMenu() : mMenu;
  if (menu == nullptr)
    return true;
  ISkinDynamicObjectsDictionary* const objects = mFactory != nullptr ? mFactory->GetObjectsDictionary() : nullptr;

  bool result = true;
  int index = -1;
  if (mHasSubItems)
  {
    // A sub-menu is added once; running the item again changes nothing. Items of the other kinds
    // are added again on each run.
    if (mSubMenuAdded)
      return true;
    if (mSubMenu == nullptr)
      mSubMenu = new GUI::CMenu(mName.GetText());
    mSubMenuAdded = true;
    index = menu->AddSubMenu(mSubMenu, 1);
  }
  else if (mActionId.GetLength() > 0)
  {
    DataModel::Objects::IConstAction* const action =
        objects != nullptr ? FindObject<DataModel::Objects::IConstAction>(*objects, mActionId.GetText(), true)
                           : nullptr;
    if (action != nullptr)
    {
      index = menu->AddActionItem(action, 0, "");
    }
    else
    {
      // An unknown action leaves a visible placeholder in the menu and makes the result false, but
      // the check parameter below is still connected.
      index = menu->AddItem("Action Not Found", "");
      result = false;
    }
  }
  else
  {
    index = mSeparator ? menu->AddSeparator() : menu->AddItem(mName.GetText(), "");
  }

  if (mCheckedParamId.GetLength() > 0)
  {
    DataModel::Objects::IConstCaptureParam* const parameter =
        objects != nullptr
            ? FindObject<DataModel::Objects::IConstCaptureParam>(*objects, mCheckedParamId.GetText(), true)
            : nullptr;
    ISkinModel* const model = mFactory != nullptr ? mFactory->GetModel() : nullptr;
    // The item is already in the menu at this point; false reports only that its check mark could
    // not be connected.
    if (parameter == nullptr || index == -1 || model == nullptr)
      return false;
    CMenuItemCheckListener* const listener = new CMenuItemCheckListener(parameter, menu, index);
    // Sets the mark from the current value, since the listener is otherwise called only when the
    // value changes.
    listener->Execute();
    model->AddDisconnectable(listener, 1);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------------

CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::IMenu* menu)
    : mSelectedIndexListener(this, &CDirectoryMenuBuilder::OnSelectedIndexChanged),
      mFilePathListener(this, &CDirectoryMenuBuilder::OnFilePathChanged),
      mMenu(menu),
      mFilePathString(nullptr),
      mFileNameString(nullptr),
      mSelectedIndexParam(nullptr),
      mRootIndexParam(nullptr),
      mSelected(-1),
      mWritingSelection(false)
{
}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder()
{
  Disconnect();
}

void CDirectoryMenuBuilder::AddFolder(char const* folder)
{
  mFolders.push_back(NormalizedMenuPath(folder));
}

// Replaces the earlier filter. "*.png;*.jpg" becomes the set ".png", ".jpg", which AddFile
// compares with a file's extension, letter case included. An empty set means no filter, so null or
// an empty text lets all extensions through.
void CDirectoryMenuBuilder::SetFileTypes(char const* patterns)
{
  mFileTypes.clear();
  std::string const all = patterns != nullptr ? patterns : "";
  std::size_t start = 0;
  while (start < all.size())
  {
    std::size_t end = all.find(';', start);
    if (end == std::string::npos)
      end = all.size();
    std::string part = all.substr(start, end - start);
    for (std::size_t at = part.find("*."); at != std::string::npos; at = part.find("*.", at))
      part.replace(at, 2, ".");
    // "*.*" has become ".*" by now; it drops the patterns read so far and ignores the rest,
    // leaving the empty set that accepts all extensions.
    if (part == ".*")
    {
      mFileTypes.clear();
      return;
    }
    if (!part.empty())
      mFileTypes.insert(part);
    start = end + 1;
  }
}

void CDirectoryMenuBuilder::AddRootPaths(char const* text)
{
  SplitRootPaths(mRootPaths, text);
}

int CDirectoryMenuBuilder::CurrentRootIndex() const
{
  // -1 tells FindEntry that no root is preferred.
  return mRootIndexParam != nullptr ? TruncatedMenuIndex(mRootIndexParam->GetValue()) : -1;
}

// Rescans the folders and carries the selection over by path, because positions may shift. With
// "a.png" at 0 and "b.png" selected at 1, a new "a2.png" moves "b.png" to 2, and SelectFile(2)
// updates the bound objects and marks. Without a menu nothing is scanned and the selection ends at
// -1.
void CDirectoryMenuBuilder::Refresh()
{
  const int count = static_cast<int>(mEntries.size());
  if (mSelected < -1 || mSelected >= count)
    mSelected = -1;
  std::string remembered;
  // The bound string wins over the selected entry, so a path that had no entry before is selected
  // once its file turns up. It must be read before the entries are cleared.
  if (mFilePathString != nullptr)
    remembered = NormalizedMenuPath(mFilePathString->GetValue());
  else if (mSelected >= 0)
    remembered = mEntries[mSelected].mPath;

  if (mMenu != nullptr)
    mMenu->Clear(false);
  // Entries hold raw pointers to the menus they sit in, so menu and entries are emptied together.
  mEntries.clear();
  if (mMenu != nullptr)
  {
    for (std::string const& folder : mFolders)
      ScanDirectory(folder, *mMenu);
  }

  if (mSelectedIndexParam != nullptr)
  {
    // Clamping the value to the new range is no choice of the user.
    mWritingSelection = true;
    // The size is converted before 1 is subtracted, so an empty list gives a maximum of -1 and not
    // a wrapped unsigned value.
    mSelectedIndexParam->GetParamInfo().SetMax(static_cast<double>(mEntries.size()) - 1.0);
    mWritingSelection = false;
  }

  const int index = FindEntry(remembered.c_str(), CurrentRootIndex());
  if (index != mSelected)
  {
    SelectFile(index);
  }
  else if (index >= 0)
  {
    // Same position as before, so SelectFile would return before marking anything; the rebuilt
    // menu item needs its check mark set here.
    SEntry const& entry = mEntries[index];
    if (entry.mMenu != nullptr && entry.mItemIndex >= 0)
      entry.mMenu->CheckItem(entry.mItemIndex, true);
  }
}

// Handles sub-folders before the folder's own files, which fixes the entry order: with "x/c.png"
// and "a.png", "c.png" gets index 0 and "a.png" index 1. A folder without matching files still
// gets its sub-menu.
void CDirectoryMenuBuilder::ScanDirectory(std::string const& folder, GUI::IMenu& menu)
{
  // Names in byte order within each pass, whatever order the file system lists them in.
  std::vector<std::string> folders;
  std::vector<std::string> files;
  System::CDirectoryWalker walker(folder.c_str());
  for (walker.First(); !walker.IsDone(); walker.Next())
  {
    char const* const name = walker.GetValue();
    // Following "." or ".." would make the recursion endless.
    if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    (walker.IsDirectory() ? folders : files).push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());

  for (std::string const& name : folders)
  {
    GUI::CMenu* const subMenu = new GUI::CMenu(name.c_str());
    menu.AddSubMenu(subMenu, 1);
    System::CFilePath path(folder.c_str());
    path.Append(name.c_str());
    ScanDirectory(path.GetText(), *subMenu);
  }
  for (std::string const& name : files)
    AddFile(folder, name.c_str(), menu);
}

void CDirectoryMenuBuilder::AddFile(std::string const& folder, char const* name, GUI::IMenu& menu)
{
  std::string const file = name;
  // The last dot splits the name: "a.tar.gz" has the extension ".gz" and the title "a.tar". A name
  // without a dot has an empty extension, which passes only when there is no filter.
  std::size_t const dot = file.rfind('.');
  std::string const extension = dot != std::string::npos ? file.substr(dot) : std::string();
  if (!mFileTypes.empty() && mFileTypes.find(extension) == mFileTypes.end())
    return;
  std::string const title = dot != std::string::npos ? file.substr(0, dot) : file;
  // A name whose only dot comes first, such as ".png", has no title to show and is left out.
  if (title.empty())
    return;

  System::CFilePath full(folder.c_str());
  full.Append(name);
  SEntry entry;
  entry.mPath = full.GetText();
  // Kept before MakeRelativeToRoots gets to rewrite mPath, because ChooseFile needs the full path
  // for its grant.
  entry.mFullPath = entry.mPath;
  // Exact comparison under the root (letter case included): a folder differing only in case is another one.
  entry.mRootIndex = MakeRelativeToRoots(mRootPaths, entry.mPath);
  entry.mTitle = title;

  // The position the entry will take at push_back below; the command stores it, so nothing may be
  // inserted in between. Files skipped above use up no index.
  const int index = static_cast<int>(mEntries.size());
  DataModel::Objects::CAction* const action = new DataModel::Objects::CAction(new CSelectMenuFileCommand(*this, index), 1);
  action->GetActionInfo().SetName(title.c_str());
  entry.mItemIndex = menu.AddActionItem(action, 1, "");
  entry.mMenu = &menu;
  mEntries.push_back(entry);
}

// The one place that changes mSelected. A valid index is first written to the bound objects, even
// if it is already selected; then the check mark moves. An index outside the list writes nothing,
// but still clears the old mark.
void CDirectoryMenuBuilder::SelectFile(int index)
{
  const int count = static_cast<int>(mEntries.size());
  const bool valid = index >= 0 && index < count;
  if (valid)
  {
    // Copies: writing a bound object may run listeners that refresh the entries.
    SEntry const entry = mEntries[index];
    // Keeps OnSelectedIndexChanged and OnFilePathChanged from treating the writes below as new
    // choices.
    mWritingSelection = true;
    if (mRootIndexParam != nullptr)
    {
      // The root index is written before the path, so a listener of the path already sees the root
      // that belongs to it.
      mRootIndexParam->BeginCapture();
      mRootIndexParam->SetValue(entry.mRootIndex);
      mRootIndexParam->EndCapture();
    }
    if (mFilePathString != nullptr)
    {
      mFilePathString->BeginCapture();
      mFilePathString->SetValue(entry.mPath.c_str());
      mFilePathString->EndCapture();
    }
    if (mFileNameString != nullptr)
    {
      mFileNameString->BeginCapture();
      mFileNameString->SetValue(entry.mTitle.c_str());
      mFileNameString->EndCapture();
    }
    if (mSelectedIndexParam != nullptr)
    {
      mSelectedIndexParam->BeginCapture();
      mSelectedIndexParam->SetValue(index);
      mSelectedIndexParam->EndCapture();
    }
    mWritingSelection = false;
  }
  if (index == mSelected)
    return;
  // Counted again because a listener may have rebuilt the list during the writes; the earlier
  // count could then be stale.
  const int entries = static_cast<int>(mEntries.size());
  if (mSelected >= 0 && mSelected < entries)
  {
    SEntry const& previous = mEntries[mSelected];
    if (previous.mMenu != nullptr && previous.mItemIndex >= 0)
      previous.mMenu->CheckItem(previous.mItemIndex, false);
  }
  if (index >= 0 && index < entries)
  {
    SEntry const& next = mEntries[index];
    if (next.mMenu != nullptr && next.mItemIndex >= 0)
      next.mMenu->CheckItem(next.mItemIndex, true);
  }
  mSelected = index;
}

// Grants reading of the file only for an index in the list, during an open user gesture and for an
// absolute path; the selection happens in any case. The grant comes first so that it is in place
// when listeners of the path react. Changes through the bound parameter or string call SelectFile
// directly and grant nothing.
void CDirectoryMenuBuilder::ChooseFile(int index)
{
  if (mFileGrants != nullptr && index >= 0 && index < static_cast<int>(mEntries.size()) &&
      System::IsUserGestureOpen() && System::CFilePath(mEntries[index].mFullPath.c_str()).IsAbsolute())
    mFileGrants->GrantReading(mEntries[index].mFullPath);
  SelectFile(index);
}

// Paths relative to different roots can be equal, so the root decides between them. With "a.png"
// under root 0 at index 0 and under root 1 at index 1, root 1 finds 1, while root -1 or an
// unmatched root 5 finds 0. Returns -1 when no path matches.
int CDirectoryMenuBuilder::FindEntry(char const* path, int rootIndex) const
{
  std::string const text = path != nullptr ? path : "";
  int anyRoot = -1;
  for (std::size_t i = 0; i < mEntries.size(); ++i)
  {
    if (mEntries[i].mPath != text)
      continue;
    if (rootIndex == -1 || mEntries[i].mRootIndex == rootIndex)
      return static_cast<int>(i);
    if (anyRoot == -1)
      anyRoot = static_cast<int>(i);
  }
  return anyRoot;
}

void CDirectoryMenuBuilder::OnSelectedIndexChanged()
{
  if (mWritingSelection || mSelectedIndexParam == nullptr)
    return;
  const int index = TruncatedMenuIndex(mSelectedIndexParam->GetValue());
  // An index outside the list is ignored and the selection stays. The value is truncated first, so
  // 2.9 selects entry 2, and SelectFile writes 2 back.
  if (index < 0 || index >= static_cast<int>(mEntries.size()))
    return;
  SelectFile(index);
  if (mMenu != nullptr)
  {
    // Tells the menu's selection listeners about a choice that did not come from a menu click;
    // skipped when the event object is not a CEventProvider.
    if (Core::CEventProvider* const event = dynamic_cast<Core::CEventProvider*>(&mMenu->GetSelectionEvents()))
      event->Notify();
  }
}

void CDirectoryMenuBuilder::OnFilePathChanged()
{
  if (mWritingSelection || mFilePathString == nullptr)
    return;
  std::string const path = NormalizedMenuPath(mFilePathString->GetValue());
  // Keeps the current entry when its path already matches, even if another root holds the same
  // relative path.
  if (mSelected >= 0 && mSelected < static_cast<int>(mEntries.size()) && mEntries[mSelected].mPath == path)
    return;
  // A path without an entry gives -1, which clears the check mark and leaves the string as it was
  // written.
  SelectFile(FindEntry(path.c_str(), CurrentRootIndex()));
}

void CDirectoryMenuBuilder::DetachSelectedIndexListener()
{
  if (mSelectedIndexParam != nullptr)
    mSelectedIndexParam->GetValueChangedEvent().RemoveAllListenersOf(&mSelectedIndexListener);
}

void CDirectoryMenuBuilder::DetachFilePathListener()
{
  if (mFilePathString != nullptr)
    mFilePathString->GetValueChangedEvent().RemoveAllListenersOf(&mFilePathListener);
}

void CDirectoryMenuBuilder::SetFilePathString(DataModel::Objects::ICaptureString* string)
{
  DetachFilePathListener();
  mFilePathString = string;
  // Applies the string's present value before listening starts, so the selection follows it at
  // once. With null this returns early and the selection stays.
  OnFilePathChanged();
  if (mFilePathString != nullptr)
    mFilePathString->GetValueChangedEvent().AddListener(&mFilePathListener);
}

// Only later changes of the parameter select an entry; unlike SetFilePathString, its present value
// is not applied here.
void CDirectoryMenuBuilder::SetSelectedIndexParam(DataModel::Objects::CCaptureParam* param)
{
  DetachSelectedIndexListener();
  mSelectedIndexParam = param;
  if (mSelectedIndexParam != nullptr)
    mSelectedIndexParam->GetValueChangedEvent().AddListener(&mSelectedIndexListener);
}

void CDirectoryMenuBuilder::Disconnect()
{
  // The listeners are removed while the pointers are still set, since the detach methods reach the
  // events through them. A second call finds null pointers and does nothing.
  DetachSelectedIndexListener();
  DetachFilePathListener();
  mFilePathString = nullptr;
  mFileNameString = nullptr;
  mSelectedIndexParam = nullptr;
  mRootIndexParam = nullptr;
}

} // namespace AppEngine
} // namespace Corvel
