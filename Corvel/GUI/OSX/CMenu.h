#pragma once
// CMenuBase: IMenu over an NSMenu whose items send "menuItemSelected:" to one menu item target; the target
// runs the selection command with the chosen item's index. CMenu is a titled menu (a sub-menu); CPopupMenu
// is a context menu shown at a point over a view, answering the chosen index (-1 when dismissed).

#include <vector>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/GUI/IMenu.h"
#include "Corvel/GUI/IObject.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {

class CMenuBase : public IMenu
{
public:
  explicit CMenuBase(char const* title);
  ~CMenuBase() override;
  CMenuBase(CMenuBase const&) = delete;
  CMenuBase& operator=(CMenuBase const&) = delete;

  char const* GetTitle() override;
  int AddActionItem(DataModel::Objects::IConstAction* action, int ownership, char const* keyEquivalent) override;
  int AddItem(char const* text, char const* keyEquivalent) override;
  int AddSeparator() override;
  int AddSubMenu(IMenu* subMenu, int ownership) override;
  void Clear(bool recursive) override;
  void DetachListeners(bool recursive) override;
  void CheckItem(int index, bool checked) override;
  void EnableItem(int index, bool enabled) override;
  Core::IEventProvider& GetSelectionEvents() override { return mSelectionEvent; }
  void* GetNativeMenu() override { return mMenu; }

  // Runs an action item's action.
  virtual void OnItemSelected(int index);

  // One per action item or sub-menu item.
  class CItemData
  {
  public:
    CItemData(DataModel::Objects::IConstAction* action, IMenu* subMenu, CMenuBase& menu, int index, int ownership);
    // Listeners removed; an owned action or sub-menu deleted.
    ~CItemData();
    CItemData(CItemData const&) = delete;
    CItemData& operator=(CItemData const&) = delete;

    void DetachListeners(bool recursive);
    DataModel::Objects::IConstAction* GetAction() const { return mAction.Get(); }
    IMenu* GetSubMenu() const { return mSubMenu.Get(); }

  private:
    void Refresh();

    Core::TOwnership<DataModel::Objects::IConstAction> mAction;
    Core::TOwnership<IMenu> mSubMenu;
    Core::TCommand<CItemData> mRefreshCommand;
    int mIndex;
    CMenuBase& mMenu;
    bool mListenersAttached;
  };

protected:
  void OnSelectionCommand(int index);

private:
  friend class CItemData;
  void FireSelection() { mSelectionEvent.Notify(); }

  Core::CEventProvider mSelectionEvent;
  id mMenu;
  Core::TArgCommand<CMenuBase, int> mSelectionCommand;
  id mMenuItemTarget;
  std::vector<CItemData*> mItems;
  Core::TCommand<CMenuBase> mSubMenuCommand;
  Core::CCharString mTitle;
};

class CMenu : public CMenuBase
{
public:
  explicit CMenu(char const* title) : CMenuBase(title) {}
};

class CPopupMenu : public CMenuBase
{
public:
  CPopupMenu() : CMenuBase(""), mSelectedIndex(-1) {}

  void OnItemSelected(int index) override;
  // Shows the menu at a screen point over the widget's view; the chosen index, -1 when dismissed.
  virtual int ShowAt(IWidget* widget, Core::C2DPoint const& point);
  virtual int ShowInView(void* view, Core::C2DPoint const& point);

private:
  int mSelectedIndex;
};

} // namespace GUI
} // namespace Corvel
