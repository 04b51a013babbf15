#pragma once
// IMenu: a native menu of plain items, separators, sub-menus and action items. An action item takes its
// text from the action, follows its enabled state and runs it when chosen. The selection event fires after
// any item of the menu or of its sub-menus is chosen.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace DataModel {
namespace Objects {
class IConstAction;
} // namespace Objects
} // namespace DataModel

namespace GUI {

class IMenu
{
public:
  virtual char const* GetTitle() = 0;
  // Each Add answers the new item's index. Ownership mode 1: the menu deletes the action or sub-menu.
  virtual int AddActionItem(DataModel::Objects::IConstAction* action, int ownership, char const* keyEquivalent) = 0;
  virtual int AddItem(char const* text, char const* keyEquivalent) = 0;
  virtual int AddSeparator() = 0;
  virtual int AddSubMenu(IMenu* subMenu, int ownership) = 0;
  // Removes every item; recursive also clears the sub-menus first.
  virtual void Clear(bool recursive) = 0;
  virtual void DetachListeners(bool recursive) = 0;
  virtual void CheckItem(int index, bool checked) = 0;
  virtual void EnableItem(int index, bool enabled) = 0;
  virtual Core::IEventProvider& GetSelectionEvents() = 0;
  // The NSMenu.
  virtual void* GetNativeMenu() = 0;
  virtual ~IMenu() = default;
};

} // namespace GUI
} // namespace Corvel
