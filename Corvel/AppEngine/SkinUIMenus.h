#pragma once
// The objects behind a skin's menus:
//   CPopupMenuWidget        a pop-up menu that opens over the widget or window it was attached to;
//   CMenuItemConnect        the link-time command that adds one item, separator or sub-menu to its menu and
//                           binds it to an action and a check-mark parameter;
//   CMenuItemCheckListener  keeps an item's check mark in step with a parameter (value not 0: checked);
//   CDirectoryMenuBuilder   fills a menu with the files of one or more folders and keeps the selected file
//                           in step with string and parameter objects of the model.
// All of them live on the GUI thread.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/GUI/IChildCreate.h"
#include "Corvel/GUI/OSX/CMenu.h"

namespace Corvel {
namespace DataModel {
namespace Objects {
class CCaptureParam;
} // namespace Objects
} // namespace DataModel

namespace AppEngine {

class CSkinFileGrants;
class CSkinModelFactory;

class CPopupMenuWidget : public GUI::IChildCreate, public Core::IDisconnect
{
public:
  CPopupMenuWidget();
  ~CPopupMenuWidget() override;
  CPopupMenuWidget(CPopupMenuWidget const&) = delete;
  CPopupMenuWidget& operator=(CPopupMenuWidget const&) = delete;

  // Each stores its parent and forgets the other two.
  bool AttachToLightWidget(GUI::ILightWidget* parent) override;
  bool AttachToWidget(GUI::IWidget* parent) override;
  bool AttachToWindow(GUI::IWindow* parent) override;
  // Detaches every item of the menu, sub-menus included, from what it listens to.
  void Disconnect() override;

  // Shows the menu at the mouse position over the parent native widget, else the native widget hosting
  // the parent light widget, else the parent window's content widget; nothing without one.
  void Popup();

  GUI::CPopupMenu& GetMenu() { return mMenu; }
  // The widget Popup shows the menu over, or null.
  GUI::IWidget* GetPopupWidget();

private:
  GUI::CPopupMenu mMenu;
  GUI::ILightWidget* mParentLightWidget;
  GUI::IWidget* mParentWidget;
  GUI::IWindow* mParentWindow;
};

class CMenuItemCheckListener : public Core::ICommand, public Core::IDisconnect
{
public:
  // Listens to the parameter's changes; the check mark is set by the first Execute.
  CMenuItemCheckListener(DataModel::Objects::IConstCaptureParam* parameter, GUI::IMenu* menu, int index);
  ~CMenuItemCheckListener() override;
  CMenuItemCheckListener(CMenuItemCheckListener const&) = delete;
  CMenuItemCheckListener& operator=(CMenuItemCheckListener const&) = delete;

  // Checks the item when the parameter's value is not 0, else unchecks it.
  void Execute() override;
  // Stops listening and forgets the parameter.
  void Disconnect() override;

private:
  DataModel::Objects::IConstCaptureParam* mParameter;
  GUI::IMenu* mMenu;
  int mIndex;
};

// Adds one item to the parent item's sub-menu, else to the target menu (nothing when neither exists).
class CMenuItemConnect : public Core::TIReturnCommand<bool>
{
public:
  // menu and parent may be null; the factory gives the look-ups and the model that owns check listeners.
  CMenuItemConnect(GUI::IMenu* menu, CMenuItemConnect* parent, CSkinModelFactory* factory);
  ~CMenuItemConnect() override;
  CMenuItemConnect(CMenuItemConnect const&) = delete;
  CMenuItemConnect& operator=(CMenuItemConnect const&) = delete;

  void SetName(char const* name) { mName = name != nullptr ? name : ""; }
  void SetActionId(char const* id) { mActionId = id != nullptr ? id : ""; }
  void SetCheckedParamId(char const* id) { mCheckedParamId = id != nullptr ? id : ""; }
  void SetSeparator(bool separator) { mSeparator = separator; }
  // An item with sub-items becomes a sub-menu titled with the name; its action is not used.
  void SetHasSubItems(bool hasSubItems) { mHasSubItems = hasSubItems; }
  // A sub-menu made before the link (owned until Execute adds it in place of a new one).
  void SetSubMenu(GUI::CMenu* subMenu);

  // Adds the item: a sub-menu (created once), an item bound to the action ("Action Not Found" when the
  // action is missing: false), a separator or a plain item; then binds the check mark to the checked
  // parameter (false when it is missing or no item was added).
  bool Execute() override;

  // The sub-menu of an item with sub-items once it was added or set (owned by the menu it was added to),
  // else null.
  GUI::IMenu* GetSubMenu() const { return mSubMenu; }

private:
  Core::CCharString mName;
  Core::CCharString mActionId;
  Core::CCharString mCheckedParamId;
  bool mSeparator;
  GUI::IMenu* mMenu;
  CMenuItemConnect* mParent;
  CSkinModelFactory* mFactory;
  GUI::CMenu* mSubMenu;
  bool mSubMenuAdded;
  bool mHasSubItems;
};

class CDirectoryMenuBuilder : public Core::IDisconnect
{
public:
  struct SEntry
  {
    // Relative to the root it lies under (root index not -1), else the full path.
    std::string mPath;
    std::string mFullPath;
    std::string mTitle;
    int mItemIndex = -1;
    GUI::IMenu* mMenu = nullptr;
    int mRootIndex = -1;
  };

  // menu (not owned) receives the items.
  explicit CDirectoryMenuBuilder(GUI::IMenu* menu);
  ~CDirectoryMenuBuilder() override;
  CDirectoryMenuBuilder(CDirectoryMenuBuilder const&) = delete;
  CDirectoryMenuBuilder& operator=(CDirectoryMenuBuilder const&) = delete;

  // Folders are scanned in the order added (normalised).
  void AddFolder(char const* folder);
  // Patterns separated by ";": every "*." becomes "."; a pattern that becomes ".*" empties the set (every
  // file) and ends the reading; an empty set lists every file.
  void SetFileTypes(char const* patterns);
  // Root folders separated by ";" (normalised, empty parts dropped), appended in order.
  void AddRootPaths(char const* text);

  // Rebuilds the menu and the entries from the folders and selects the remembered file again.
  void Refresh();
  // Writes the entry (valid index) into the bound objects, and moves the check mark to it.
  void SelectFile(int index);
  // The entry's menu item chosen: while the user's gesture is open the file becomes readable for the skin
  // (grants), then it is selected.
  void ChooseFile(int index);
  void SetFileGrants(std::shared_ptr<CSkinFileGrants> grants) { mFileGrants = std::move(grants); }
  // The first entry of the path under the root index (-1: any root; none under it: any root); -1 when none.
  int FindEntry(char const* path, int rootIndex) const;
  void OnSelectedIndexChanged();
  void OnFilePathChanged();

  void SetFilePathString(DataModel::Objects::ICaptureString* string);
  void SetFileNameString(DataModel::Objects::ICaptureString* string) { mFileNameString = string; }
  void SetRootIndexParam(DataModel::Objects::ICaptureParam* param) { mRootIndexParam = param; }
  // The selection object: listened to, and its maximum kept at the entry count - 1.
  void SetSelectedIndexParam(DataModel::Objects::CCaptureParam* param);

  // Stops listening and forgets the four bound objects.
  void Disconnect() override;

  std::vector<SEntry> const& GetEntries() const { return mEntries; }
  int GetSelectedIndex() const { return mSelected; }
  std::set<std::string> const& GetFileTypes() const { return mFileTypes; }

private:
  void ScanDirectory(std::string const& folder, GUI::IMenu& menu);
  void AddFile(std::string const& folder, char const* name, GUI::IMenu& menu);
  int CurrentRootIndex() const;
  void DetachSelectedIndexListener();
  void DetachFilePathListener();

  std::vector<std::string> mFolders;
  std::set<std::string> mFileTypes;
  std::vector<std::string> mRootPaths;
  Core::TCommand<CDirectoryMenuBuilder> mSelectedIndexListener;
  Core::TCommand<CDirectoryMenuBuilder> mFilePathListener;
  GUI::IMenu* mMenu;
  std::vector<SEntry> mEntries;
  DataModel::Objects::ICaptureString* mFilePathString;
  DataModel::Objects::ICaptureString* mFileNameString;
  DataModel::Objects::CCaptureParam* mSelectedIndexParam;
  DataModel::Objects::ICaptureParam* mRootIndexParam;
  std::shared_ptr<CSkinFileGrants> mFileGrants;
  int mSelected;
  // Set while SelectFile writes the bound objects: their change events are its own echo.
  bool mWritingSelection;
};

} // namespace AppEngine
} // namespace Corvel
