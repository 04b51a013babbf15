/*
 * Drives an NSPopUpButton whose entries are separate menu items that share one menu-item target.
 * Choosing an entry makes that target run the selection command, which enters OnSelection with the
 * index; there the button is brought in line with the choice and the subclass's handler is told.
 * The items are held by the native menu alone, so the item methods have an effect only after
 * CreateNative. A font, by contrast, is kept as a copy and applied once there is a view.
 */
#include "Corvel/GUI/OSX/CDropDownList.h"

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/Graphics/IFont.h"
#include "Platform/AppKit/Controls.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

CDropDownListWidgetBase::CDropDownListWidgetBase()
    : mSelectionCommand(this, &CDropDownListWidgetBase::OnSelection), mMenuItemTarget(nullptr), mFont(nullptr)
{
  mMenuItemTarget = Private::OSXCreateMenuItemTarget(&mSelectionCommand, nullptr);
  SetSize(Core::C2DSize(80, 25));
  SetCanBecomeKeyView(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
  delete mFont;
  Private::OSXSetMenuItemTargetMenu(mMenuItemTarget, nullptr);
  objc_release(mMenuItemTarget);
}

bool CDropDownListWidgetBase::CreateNative(IWidget* parent)
{
  if (!CreateNativeView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSClass("NSPopUpButton"),
                        "CDropDownListWidgetBase"))
    return false;
  id view = static_cast<id>(GetNativeHandle());
  ObjCSend<void, BOOL>(view, "setPullsDown:", NO);
  ObjCSend<void, BOOL>(view, "setAutoenablesItems:", NO);
  if (mFont != nullptr)
    ObjCSend<void, id>(view, "setFont:", reinterpret_cast<id>(mFont->GetNativeFont()));
  // The target was made without a menu because none existed yet; it gets the button's menu now.
  Private::OSXSetMenuItemTargetMenu(mMenuItemTarget, ObjCSend<id>(view, "menu"));
  return true;
}

// Adding through the menu keeps entries with equal texts, whereas NSPopUpButton's
// addItemWithTitle: removes an existing item of the same title. The count before adding is the new
// index: with two items present the answer is 2, or -1 if the count did not grow.
int CDropDownListWidgetBase::AddItem(char const* text)
{
  id view = static_cast<id>(GetNativeHandle());
  if (view == nullptr)
    return -1;
  Private::CAutoreleasePool pool;
  const NSInteger count = ObjCSend<NSInteger>(view, "numberOfItems");
  id item = NSMenuItemNew(text, Private::GetMenuItemSelector(), "");
  ObjCSend<void, id>(item, "setTarget:", mMenuItemTarget);
  ObjCSend<void, id>(ObjCSend<id>(view, "menu"), "addItem:", item);
  objc_release(item);
  return ObjCSend<NSInteger>(view, "numberOfItems") > count ? static_cast<int>(count) : -1;
}

int CDropDownListWidgetBase::GetItemsCount()
{
  id view = static_cast<id>(GetNativeHandle());
  return view != nullptr ? static_cast<int>(ObjCSend<NSInteger>(view, "numberOfItems")) : 0;
}

void CDropDownListWidgetBase::RemoveAllItems()
{
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend(view, "removeAllItems");
}

// Does not call the handler itself; that happens in OnSelection.
void CDropDownListWidgetBase::SelectItem(int index)
{
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend<void, NSInteger>(view, "selectItemAtIndex:", index);
}

int CDropDownListWidgetBase::GetSelectedItem()
{
  id view = static_cast<id>(GetNativeHandle());
  return view != nullptr ? static_cast<int>(ObjCSend<NSInteger>(view, "indexOfSelectedItem")) : -1;
}

int CDropDownListWidgetBase::SetDropDownSizeHint(int visibleItems, int)
{
  return visibleItems;
}

// Keeps a clone that this object owns, so the caller's font need not outlive the call.
void CDropDownListWidgetBase::SetFont(Graphics::IFont const& font)
{
  delete mFont;
  mFont = font.Clone();
  if (id view = static_cast<id>(GetNativeHandle()))
    ObjCSend<void, id>(view, "setFont:", reinterpret_cast<id>(mFont->GetNativeFont()));
}

void CDropDownListWidgetBase::OnSelection(int index)
{
  if (id view = static_cast<id>(GetNativeHandle()))
  {
    Private::CAutoreleasePool pool;
    // A pop-up button takes an index as its object value and selects that item. This comes before
    // the handler calls, so a handler that asks GetSelectedItem sees the new choice.
    ObjCSend<void, id>(view, "setObjectValue:", NSNumberWithInt(index));
    ObjCSend(view, "synchronizeTitleAndSelectedItem");
  }
  IDropDownListEventsHandler* handler = GetEventsHandler();
  if (handler == nullptr)
    return;
  handler->OnBeginChange();
  handler->OnItemSelected(index);
  handler->OnEndChange();
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
