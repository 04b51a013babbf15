/*
 * Keeps an NSMenu and a vector of item data in step, so that one index names the same entry in
 * both. A choice goes from the menu item target to OnSelectionCommand, which lets OnItemSelected
 * run the action and then notifies the selection listeners. A sub-menu's selection event is
 * relayed by its parent, so a choice deep in a tree also reaches the listeners of the menus above.
 * The popup records the chosen index on the way and returns it once the native menu has closed.
 */
#include "Corvel/GUI/OSX/CMenu.h"

#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

CMenuBase::CItemData::CItemData(DataModel::Objects::IConstAction* action, IMenu* subMenu, CMenuBase& menu,
                                int index, int ownership)
    : mAction(action, action != nullptr ? ownership : 0),
      mSubMenu(subMenu, subMenu != nullptr ? ownership : 0),
      mRefreshCommand(this, &CItemData::Refresh),
      mIndex(index),
      mMenu(menu),
      mListenersAttached(true)
{
  // Later changes of the action's enabled state reach the native item through Refresh; the state
  // at the start is set by AddActionItem.
  if (action != nullptr)
    action->GetEnableChangedEvent().AddListener(&mRefreshCommand);
  if (subMenu != nullptr)
    subMenu->GetSelectionEvents().AddListener(&menu.mSubMenuCommand);
}

CMenuBase::CItemData::~CItemData()
{
  // Not recursive: a sub-menu that is not owned can live on, and its own items keep their
  // listeners.
  DetachListeners(false);
}

void CMenuBase::CItemData::DetachListeners(bool recursive)
{
  // Detaching happens once. A later call does nothing, even a recursive one after a plain one, so
  // the destructor leaves the action and sub-menu alone if they were detached earlier.
  if (!mListenersAttached)
    return;
  if (recursive && mSubMenu.Get() != nullptr)
    mSubMenu.Get()->DetachListeners(true);
  if (mAction.Get() != nullptr)
    mAction.Get()->GetEnableChangedEvent().RemoveAllListenersOf(&mRefreshCommand);
  if (mSubMenu.Get() != nullptr)
    mSubMenu.Get()->GetSelectionEvents().RemoveAllListenersOf(&mMenu.mSubMenuCommand);
  mListenersAttached = false;
}

void CMenuBase::CItemData::Refresh()
{
  // mIndex stays right because items are only appended, or all removed together by Clear.
  if (mAction.Get() != nullptr)
    mMenu.EnableItem(mIndex, mAction.Get()->IsEnabled());
}

CMenuBase::CMenuBase(char const* title)
    : mMenu(nullptr),
      mSelectionCommand(this, &CMenuBase::OnSelectionCommand),
      mMenuItemTarget(nullptr),
      mSubMenuCommand(this, &CMenuBase::FireSelection)
{
  Private::CAutoreleasePool pool;
  mMenu = NSMenuNew();
  // With auto-enabling on, AppKit would work out the enabled states itself and override
  // EnableItem.
  ObjCSend<void, BOOL>(mMenu, "setAutoenablesItems:", NO);
  id text = Private::OSXNewString(title);
  ObjCSend<void, id>(mMenu, "setTitle:", text);
  objc_release(text);
  mMenuItemTarget = Private::OSXCreateMenuItemTarget(&mSelectionCommand, mMenu);
}

CMenuBase::~CMenuBase()
{
  // Clear sends messages to mMenu and removes listeners that refer to this menu's commands, so it
  // runs before the release and before the members go.
  Clear(false);
  objc_release(mMenu);
  objc_release(mMenuItemTarget);
}

char const* CMenuBase::GetTitle()
{
  // Copied into mTitle so that the returned text does not depend on the native string; it holds
  // until the next GetTitle or the menu's end.
  mTitle = NSStringUTF8(ObjCSend<id>(mMenu, "title"));
  return mTitle.GetText();
}

int CMenuBase::AddActionItem(DataModel::Objects::IConstAction* action, int ownership, char const* keyEquivalent)
{
  if (action == nullptr)
    return -1;
  // The size before the push is the new item's index: with two entries present it is 2.
  const int index = static_cast<int>(mItems.size());
  {
    Private::CAutoreleasePool pool;
    id title = Private::OSXNewString(action->GetInfo().GetName());
    id key = Private::OSXNewString(keyEquivalent);
    id item = ObjCSend<id, id, SEL, id>(mMenu, "addItemWithTitle:action:keyEquivalent:", title,
                                        Private::GetMenuItemSelector(), key);
    ObjCSend<void, id>(item, "setTarget:", mMenuItemTarget);
    objc_release(key);
    objc_release(title);
  }
  mItems.push_back(new CItemData(action, nullptr, *this, index, ownership));
  EnableItem(index, action->IsEnabled());
  return index;
}

int CMenuBase::AddItem(char const* text, char const* keyEquivalent)
{
  const int index = static_cast<int>(mItems.size());
  Private::CAutoreleasePool pool;
  id title = Private::OSXNewString(text);
  id key = Private::OSXNewString(keyEquivalent);
  id item = ObjCSend<id, id, SEL, id>(mMenu, "addItemWithTitle:action:keyEquivalent:", title,
                                      Private::GetMenuItemSelector(), key);
  ObjCSend<void, id>(item, "setTarget:", mMenuItemTarget);
  objc_release(key);
  objc_release(title);
  // A null entry keeps the indices aligned. Choosing this item runs no action but still notifies
  // the selection listeners.
  mItems.push_back(nullptr);
  return index;
}

int CMenuBase::AddSeparator()
{
  const int index = static_cast<int>(mItems.size());
  Private::CAutoreleasePool pool;
  ObjCSend<void, id>(mMenu, "addItem:", NSMenuItemSeparator());
  // Separators use up an index too: after one action item and a separator, the next item gets 2.
  mItems.push_back(nullptr);
  return index;
}

int CMenuBase::AddSubMenu(IMenu* subMenu, int ownership)
{
  if (subMenu == nullptr)
    return -1;
  const int index = static_cast<int>(mItems.size());
  {
    Private::CAutoreleasePool pool;
    id title = Private::OSXNewString(subMenu->GetTitle());
    id key = Private::OSXNewString("");
    // No action or target is set, since the item only opens the sub-menu, whose items report to
    // the sub-menu's own target.
    id item = ObjCSend<id, id, SEL, id>(mMenu, "addItemWithTitle:action:keyEquivalent:", title, nullptr, key);
    ObjCSend<void, id, id>(mMenu, "setSubmenu:forItem:", static_cast<id>(subMenu->GetNativeMenu()), item);
    objc_release(key);
    objc_release(title);
  }
  mItems.push_back(new CItemData(nullptr, subMenu, *this, index, ownership));
  return index;
}

void CMenuBase::Clear(bool recursive)
{
  for (CItemData* data : mItems)
  {
    if (data == nullptr)
      continue;
    // The sub-menu is emptied first, because deleting the data deletes a sub-menu it owns.
    if (recursive && data->GetSubMenu() != nullptr)
      data->GetSubMenu()->Clear(true);
    delete data;
  }
  mItems.clear();
  while (ObjCSend<NSInteger>(mMenu, "numberOfItems") != 0)
    ObjCSend<void, NSInteger>(mMenu, "removeItemAtIndex:", 0);
}

void CMenuBase::DetachListeners(bool recursive)
{
  for (CItemData* data : mItems)
    if (data != nullptr)
      data->DetachListeners(recursive);
}

void CMenuBase::CheckItem(int index, bool checked)
{
  if (id item = ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", index))
    ObjCSend<void, NSInteger>(item, "setState:", checked ? NSOnState : NSOffState);
}

void CMenuBase::EnableItem(int index, bool enabled)
{
  if (id item = ObjCSend<id, NSInteger>(mMenu, "itemAtIndex:", index))
    ObjCSend<void, BOOL>(item, "setEnabled:", enabled ? YES : NO);
}

void CMenuBase::OnItemSelected(int index)
{
  // Separators and plain items have null data, and a sub-menu item has data without an action;
  // none of them runs anything.
  if (index < 0 || index >= static_cast<int>(mItems.size()) || mItems[static_cast<std::size_t>(index)] == nullptr)
    return;
  if (DataModel::Objects::IConstAction* action = mItems[static_cast<std::size_t>(index)]->GetAction())
    action->Execute();
}

void CMenuBase::OnSelectionCommand(int index)
{
  // Virtual, and called before the event, so a popup's listeners are notified after the action has
  // run and the index is stored.
  OnItemSelected(index);
  mSelectionEvent.Notify();
}

void CPopupMenu::OnItemSelected(int index)
{
  // The base runs nothing for a plain item, yet its index is still recorded below as the answer.
  CMenuBase::OnItemSelected(index);
  mSelectedIndex = index;
}

int CPopupMenu::ShowAt(IWidget* widget, Core::C2DPoint const& point)
{
  return ShowInView(widget != nullptr ? widget->GetNativeHandle() : nullptr, point);
}

int CPopupMenu::ShowInView(void* view, Core::C2DPoint const& point)
{
  // Dismissing the menu sends no selection, so without this reset the previous choice would be
  // returned.
  mSelectedIndex = -1;
  const Core::C2DPoint local = ScreenToClient(view, point);
  const CGRect frame = Private::OSXRectToView(view, Core::C2DRectangle(local, Core::C2DSize(10, 10)));
  // A temporary pop-up button cell shows the menu. Its click call returns when menu tracking ends,
  // so mSelectedIndex is final by then.
  id cell = NSPopUpButtonCellNew("", false);
  // Keeps the cell from putting its own check mark on the selected item, which would mix with
  // those set by CheckItem.
  ObjCSend<void, BOOL>(cell, "setAltersStateOfSelectedItem:", NO);
  ObjCSend<void, BOOL>(cell, "setAutoenablesItems:", NO);
  ObjCSend<void, id>(cell, "setMenu:", static_cast<id>(GetNativeMenu()));
  ObjCSend<void, NSInteger>(cell, "selectItemAtIndex:", 0);
  ObjCSend<void, CGRect, id>(cell, "performClickWithFrame:inView:", frame, static_cast<id>(view));
  objc_release(cell);
  return mSelectedIndex;
}

} // namespace GUI
} // namespace Corvel
