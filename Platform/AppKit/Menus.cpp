// NSMenu, NSMenuItem and NSPopUpButtonCell. A shown menu is a borderless panel (a pop-up on the display:
// it takes the pointer and the keyboard) whose view draws the items; its modal loop runs in
// NSEventTrackingRunLoopMode until an item is chosen or the menu is dismissed (Escape, a click outside).
// Sub-menus open as further panels beside their item. A menu taller than the screen scrolls: with the wheel,
// with the pointer resting on the arrows at its ends, and with the keys, which keep the highlighted item in
// sight.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;
using Platform::AppKit::SMenuItemInfo;

namespace {

// These heights serve layout, hit testing and drawing alike. The fixed offsets in PanelDrawRect
// are fitted to them (a separator's line lies 4.5 below its top, the middle of 9), so a changed
// height needs those offsets changed too.
const double kItemHeight = 20, kSeparatorHeight = 9, kMinWidth = 120, kPadding = 24, kTextSize = 13;
const double kArrowHeight = 16;     // the scroll arrows at the ends of a menu taller than the screen
const double kAutoScrollStep = 0.05; // seconds per item while the pointer rests on an arrow

// The menu owns its items, and each item points back at the menu without owning it. MenuAddItem
// sets both directions together; the removing methods and MenuDealloc undo both together.
struct SMenuState
{
  std::string mTitle;
  id mTitleString = nullptr;  // made on demand, kept until the title changes
  bool mAutoenables = true;
  std::vector<id> mItems;     // retained
};

// Of the objects held here the item owns the title string and the sub-menu. The target and the
// menu are plain pointers: MenuDealloc and the removing methods clear mMenu, but nothing here
// clears mTarget, so its owner has to reset it before the target goes away.
struct SMenuItemState
{
  std::string mTitle;
  id mTitleString = nullptr;
  SEL mAction = nullptr;
  id mTarget = nullptr;       // not retained
  std::string mKeyEquivalent;
  bool mEnabled = true;
  NSControlStateValue mState = NSOffState;
  id mSubmenu = nullptr;      // retained
  bool mSeparator = false;
  id mMenu = nullptr;         // not retained
};

struct SCellState
{
  id mMenu = nullptr;         // retained
  // An index into the menu's items; -1 stands for no selection.
  NSInteger mSelected = -1;
  bool mAltersState = true;
  bool mAutoenables = true;
};

struct SMenuSession;

// What a menu panel's view draws and tracks.
struct SPanel
{
  id mMenu = nullptr;
  id mWindow = nullptr;       // owned
  // An index into the menu's items, -1 for none. The pointer can put it on a disabled item or a
  // separator, so drawing and choosing test the item again.
  NSInteger mHighlight = -1;
  bool mPointerActed = false; // a press, drag or move inside since it opened
  // Points at a local variable of CellPerformClickWithFrameInView, which closes its panels before
  // it returns, so no panel outlives its session.
  SMenuSession* mSession = nullptr;
  // Equal to the panel's index in the session's mPanels; the panel of an open sub-menu is found at
  // mLevel + 1.
  std::size_t mLevel = 0;
  NSSize mContent{0, 0};      // all the items
  double mHeight = 0;         // the panel's: the content's, or the screen's when that is smaller
  double mScroll = 0;         // how far the items are scrolled up
  int mAutoScroll = 0;        // -1 up, 1 down while the pointer rests on an arrow
  // Owned, and null while no automatic scrolling runs.
  CFRunLoopTimerRef mTimer = nullptr;
};

// One run of a shown menu, from the click to the closing of its last panel. Event handlers only
// record the outcome here; the action is sent by CellPerformClickWithFrameInView once its loop has
// returned.
struct SMenuSession
{
  std::vector<SPanel*> mPanels;  // the menu, then each open sub-menu
  id mChosen = nullptr;          // retained
  bool mDone = false;
};

// The sessions now running, oldest first. The pointers lead to local variables of
// CellPerformClickWithFrameInView, which takes its own out again before returning.
std::vector<SMenuSession*> gSessions;
Class gMenuClass = nullptr, gItemClass = nullptr, gCellClass = nullptr, gPanelViewClass = nullptr;

SMenuState* Menu(id menu)
{
  return StateOf<SMenuState>(menu);
}
SMenuItemState* Item(id item)
{
  return StateOf<SMenuItemState>(item);
}

// Guards the methods that are handed an arbitrary object: Item() may be applied only to objects
// that carry an item's state.
bool IsItem(id object)
{
  return object != nullptr && class_isSubclassOf(object_getClass(object), gItemClass);
}

// ---- NSMenuItem ----

id NewItem(char const* title)
{
  // The caller owns the new item: MenuAddItemWithTitle releases it once the menu holds it,
  // NSMenuItemSeparator autoreleases it, and NSMenuItemNew passes the ownership on. A null title
  // becomes an empty one, since a std::string cannot be made from null.
  SMenuItemState* state = new SMenuItemState;
  state->mTitle = title != nullptr ? title : "";
  id item = class_createInstance(gItemClass, 0);
  SetStateOf(item, state);
  return item;
}

void ItemDealloc(id self, SEL)
{
  SMenuItemState* state = Item(self);
  objc_release(state->mSubmenu);
  objc_release(state->mTitleString);
  delete state;
  object_dispose(self);
}
// The returned string belongs to the item and is released by the next setTitle:, so a caller that
// needs it longer must retain it.
id ItemTitle(id self, SEL)
{
  SMenuItemState* state = Item(self);
  if (state->mTitleString == nullptr)
    state->mTitleString = NSStringNew(state->mTitle.c_str());
  return state->mTitleString;
}
void ItemSetTitle(id self, SEL, id title)
{
  SMenuItemState* state = Item(self);
  // The text is copied before the cached string is released, because title may be that very
  // string, as when an item is given its own title.
  state->mTitle = NSStringUTF8(title);
  objc_release(state->mTitleString);
  state->mTitleString = nullptr;
}
void ItemSetTarget(id self, SEL, id target)
{
  Item(self)->mTarget = target;
}
id ItemTarget(id self, SEL)
{
  return Item(self)->mTarget;
}
void ItemSetAction(id self, SEL, SEL action)
{
  Item(self)->mAction = action;
}
SEL ItemAction(id self, SEL)
{
  return Item(self)->mAction;
}
void ItemSetState(id self, SEL, NSControlStateValue value)
{
  Item(self)->mState = value;
}
NSControlStateValue ItemState(id self, SEL)
{
  return Item(self)->mState;
}
void ItemSetEnabled(id self, SEL, BOOL enabled)
{
  Item(self)->mEnabled = enabled != NO;
}
BOOL ItemIsEnabled(id self, SEL)
{
  return Item(self)->mEnabled ? YES : NO;
}
BOOL ItemIsSeparator(id self, SEL)
{
  return Item(self)->mSeparator ? YES : NO;
}
BOOL ItemHasSubmenu(id self, SEL)
{
  return Item(self)->mSubmenu != nullptr ? YES : NO;
}
id ItemSubmenu(id self, SEL)
{
  return Item(self)->mSubmenu;
}
void ItemSetSubmenu(id self, SEL, id submenu)
{
  SMenuItemState* state = Item(self);
  if (submenu == state->mSubmenu)
    return;
  // The new sub-menu is retained before the old one is released: it may be held only by something
  // inside the old one.
  objc_retain(submenu);
  objc_release(state->mSubmenu);
  state->mSubmenu = submenu;
}
id ItemMenu(id self, SEL)
{
  return Item(self)->mMenu;
}

// ---- NSMenu ----

void MenuDealloc(id self, SEL)
{
  SMenuState* state = Menu(self);
  // An item retained elsewhere outlives the menu, so its back pointer is cleared. That comes
  // before the release, which may free the item.
  for (id item : state->mItems)
  {
    Item(item)->mMenu = nullptr;
    objc_release(item);
  }
  objc_release(state->mTitleString);
  delete state;
  object_dispose(self);
}
// There is nothing to set up: NSMenuNew attaches the state before it sends init.
id MenuInit(id self, SEL)
{
  return self;
}
void MenuSetAutoenablesItems(id self, SEL, BOOL flag)
{
  Menu(self)->mAutoenables = flag != NO;
}
BOOL MenuAutoenablesItems(id self, SEL)
{
  return Menu(self)->mAutoenables ? YES : NO;
}
void MenuSetTitle(id self, SEL, id title)
{
  SMenuState* state = Menu(self);
  // As for items, the text is copied first, since title may be the cached string released next.
  state->mTitle = NSStringUTF8(title);
  objc_release(state->mTitleString);
  state->mTitleString = nullptr;
}
id MenuTitle(id self, SEL)
{
  SMenuState* state = Menu(self);
  if (state->mTitleString == nullptr)
    state->mTitleString = NSStringNew(state->mTitle.c_str());
  return state->mTitleString;
}
// Anything that is not an item, or is already in a menu (this one included), is ignored without a
// report. An item therefore appears at most once, and MenuIndexOfItem has a single answer.
void MenuAddItem(id self, SEL, id item)
{
  if (!IsItem(item) || Item(item)->mMenu != nullptr)
    return;  // an item belongs to one menu
  Item(item)->mMenu = self;
  Menu(self)->mItems.push_back(objc_retain(item));
}
id MenuAddItemWithTitle(id self, SEL, id title, SEL action, id keyEquivalent)
{
  // The new item has no menu yet, so MenuAddItem cannot refuse it. After the release below the
  // menu is its only owner, and the returned pointer is valid only as long as the menu keeps the
  // item or the caller retains it.
  id item = NewItem(NSStringUTF8(title));
  Item(item)->mAction = action;
  Item(item)->mKeyEquivalent = NSStringUTF8(keyEquivalent);
  MenuAddItem(self, nullptr, item);
  objc_release(item);  // the menu holds it
  return item;
}
void MenuRemoveItemAtIndex(id self, SEL, NSInteger index)
{
  std::vector<id>& items = Menu(self)->mItems;
  // The index is checked while still signed; a negative one cast to size_t would become a huge
  // position.
  if (index < 0 || index >= static_cast<NSInteger>(items.size()))
    return;
  id item = items[static_cast<std::size_t>(index)];
  // The slot is erased before the release, so the vector never holds an item that may already be
  // freed.
  items.erase(items.begin() + index);
  Item(item)->mMenu = nullptr;
  objc_release(item);
}
void MenuRemoveAllItems(id self, SEL)
{
  std::vector<id> items;
  // Swapping the items out first leaves the menu empty before the first release, so whatever a
  // release sets off finds no half-cleared list.
  items.swap(Menu(self)->mItems);
  for (id item : items)
  {
    Item(item)->mMenu = nullptr;
    objc_release(item);
  }
}
NSInteger MenuNumberOfItems(id self, SEL)
{
  return static_cast<NSInteger>(Menu(self)->mItems.size());
}
// Any index out of range gives null. OpenSubmenu and Choose rely on this when ItemAt has found no
// item and passes them -1.
id MenuItemAtIndex(id self, SEL, NSInteger index)
{
  std::vector<id> const& items = Menu(self)->mItems;
  return index >= 0 && index < static_cast<NSInteger>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
}
NSInteger MenuIndexOfItem(id self, SEL, id item)
{
  std::vector<id> const& items = Menu(self)->mItems;
  std::vector<id>::const_iterator it = std::find(items.begin(), items.end(), item);
  return it != items.end() ? static_cast<NSInteger>(it - items.begin()) : -1;
}
// Does nothing unless the item is in this very menu. A null submenu takes the present one away.
void MenuSetSubmenuForItem(id self, SEL, id submenu, id item)
{
  if (IsItem(item) && Item(item)->mMenu == self)
    ItemSetSubmenu(item, nullptr, submenu);
}

// ---- the panels ----

double ItemTop(id menu, NSInteger index)
{
  // The items start 4 below the top edge. For item, separator, item the third top is 4 + 20 + 9 =
  // 33. An index equal to the item count gives the bottom of the last item, which PanelSize uses.
  double y = 4;
  for (NSInteger i = 0; i < index; ++i)
    y += Item(Menu(menu)->mItems[static_cast<std::size_t>(i)])->mSeparator ? kSeparatorHeight : kItemHeight;
  return y;
}

// The width is that of the widest title with 24 on each side, but at least 120: a title 100.3 wide
// is rounded up to 101 and gives 149. The height adds a margin of 4 below, so three plain items
// need 4 + 60 + 4 = 68.
NSSize PanelSize(id menu)
{
  double width = kMinWidth;
  for (id item : Menu(menu)->mItems)
    width = std::max(width, std::ceil(CControlText(Item(item)->mTitle, kTextSize).Width()) + 2 * kPadding);
  return NSSize{width, ItemTop(menu, static_cast<NSInteger>(Menu(menu)->mItems.size())) + 4};
}

// Layout, drawing and hit testing all ask this one test whether the arrows take up room, which
// keeps them in agreement. Equal heights do not scroll.
bool Scrolls(SPanel const* panel)
{
  return panel->mContent.height > panel->mHeight;
}

// The most the items scroll: the last item then sits just above the lower arrow.
double MaxScroll(SPanel const* panel)
{
  // With 50 plain items the content is 1008 high; in a panel of 800 the limit is 1008 + 32 - 800 =
  // 240. The content's end is then at 1008 - 240 + 16 = 784, where the lower arrow begins.
  return Scrolls(panel) ? panel->mContent.height + 2 * kArrowHeight - panel->mHeight : 0;
}

// The top of item index in the panel's (flipped) view.
double ItemViewTop(SPanel const* panel, NSInteger index)
{
  // An unscrolled tall menu has its first item at 16 + 4 = 20, below the upper arrow; a menu that
  // fits has it at 4.
  return ItemTop(panel->mMenu, index) - panel->mScroll + (Scrolls(panel) ? kArrowHeight : 0);
}

// Which arrow a point of the view is on: -1 the upper, 1 the lower, 0 none (or the menu does not scroll).
int ArrowAt(SPanel const* panel, NSPoint p)
{
  if (!Scrolls(panel))
    return 0;
  // Each arrow takes the full width of its band. In a panel 800 high the upper one covers y below
  // 16 and the lower one y from 784 on.
  return p.y < kArrowHeight ? -1 : p.y >= panel->mHeight - kArrowHeight ? 1 : 0;
}

// Null once ClosePanelsFrom has detached the view, so each event handler and the drawing check the
// result before using it.
SPanel* PanelOf(id view)
{
  void* panel = nullptr;
  object_getInstanceVariable(view, "_menuPanel", &panel);
  return static_cast<SPanel*>(panel);
}

// Turns a window handle from outside into its panel, looking through all the running sessions.
// Null means the window is not an open menu.
SPanel* PanelOfWindow(id window)
{
  for (SMenuSession* session : gSessions)
    for (SPanel* panel : session->mPanels)
      if (panel->mWindow == window)
        return panel;
  return nullptr;
}

// The item under a point of the panel's (flipped) view; -1 for none.
NSInteger ItemAt(SPanel* panel, NSPoint p)
{
  // The arrows are tested first because scrolled items extend beneath them, and a hit there must
  // not count for the hidden item.
  if (ArrowAt(panel, p) != 0)
    return -1;
  std::vector<id> const& items = Menu(panel->mMenu)->mItems;
  // The top is carried along from item to item; asking ItemViewTop for each one would add up all
  // earlier heights again every time. Separators and disabled items are reported too, while the
  // margins give -1.
  double top = ItemViewTop(panel, 0);
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    const double height = Item(items[i])->mSeparator ? kSeparatorHeight : kItemHeight;
    if (p.y >= top && p.y < top + height && p.x >= 0 && p.x < panel->mContent.width)
      return static_cast<NSInteger>(i);
    top += height;
  }
  return -1;
}

// Does no harm when nothing is running. Invalidating takes the timer off the run loop, and the
// release gives up the reference from its creation. AutoScrollTick calls this from within the
// timer's own callback.
void StopAutoScroll(SPanel* panel)
{
  panel->mAutoScroll = 0;
  if (panel->mTimer != nullptr)
  {
    CFRunLoopTimerInvalidate(panel->mTimer);
    CFRelease(panel->mTimer);
    panel->mTimer = nullptr;
  }
}

// Leaves the first level panels open, so 0 closes them all. The deepest goes first, and any SPanel
// pointer at or beyond that level is dangling afterwards.
void ClosePanelsFrom(SMenuSession* session, std::size_t level)
{
  while (session->mPanels.size() > level)
  {
    SPanel* panel = session->mPanels.back();
    session->mPanels.pop_back();
    // The timer carries a bare pointer to the panel and must be stopped before the panel is
    // deleted.
    StopAutoScroll(panel);
    ObjCSend<void, id>(panel->mWindow, "orderOut:", nullptr);
    // The view may live longer than the panel if something else retains it; with the variable
    // cleared, its handlers return early instead of reaching deleted memory.
    object_setInstanceVariable(ObjCSend<id>(panel->mWindow, "contentView"), "_menuPanel", nullptr);
    objc_release(panel->mWindow);
    delete panel;
  }
}

// Only asks the modal loop, which runs on the first panel's window, to stop. The panels stay until
// CellPerformClickWithFrameInView closes them, so a handler that calls this may still use its
// panel afterwards.
void EndSession(SMenuSession* session)
{
  session->mDone = true;
  if (!session->mPanels.empty())
    NSAppEndSheet(session->mPanels.front()->mWindow, NSModalResponseStop);
}

// Opens the panel of menu with its top-left corner at a screen point, at the session's next level.
SPanel* OpenPanel(SMenuSession* session, id menu, NSPoint topLeft)
{
  const NSSize content = PanelSize(menu);
  const NSRect screen = NSScreenMainFrame();
  // A tall menu is cut to the screen's height, but never below 3 * 16 + 20 = 68, which leaves room
  // for both arrows and an item.
  const NSSize size{content.width, std::min(content.height, std::max(screen.size.height, 3 * kArrowHeight + kItemHeight))};
  double x = std::min(topLeft.x, screen.origin.x + screen.size.width - size.width);
  // Screen coordinates grow upwards and a window's origin is its bottom-left corner, hence the
  // subtraction.
  double y = topLeft.y - size.height;
  // With no room below, the panel stands on the point instead, lowered as far as needed to keep
  // its top on the screen. On a screen from 0 to 800, a height of 300 at point 100 gives -200,
  // then min(100, 500) = 100: it covers 100 to 400.
  if (y < screen.origin.y)
    y = std::min(topLeft.y, screen.origin.y + screen.size.height - size.height);
  // The left edge is applied after the right one, so a panel wider than the screen shows the
  // beginning of its titles.
  x = std::max(x, screen.origin.x);
  SPanel* panel = new SPanel;
  panel->mMenu = menu;
  panel->mSession = session;
  panel->mLevel = session->mPanels.size();
  panel->mContent = content;
  panel->mHeight = size.height;
  panel->mWindow = NSWindowNew(NSClass("NSPanel"), NSMakeRect(x, y, size.width, size.height), NSBorderlessWindowMask);
  StateOf<SWindowState>(panel->mWindow)->mPopup = true;
  StateOf<SWindowState>(panel->mWindow)->mTitle = "menu";  // names the pop-up on the display
  ObjCSend<void, NSInteger>(panel->mWindow, "setLevel:", CGWindowLevelForKey(kCGScreenSaverWindowLevelKey));
  id view = NSViewNew(gPanelViewClass, NSMakeRect(0, 0, size.width, size.height));
  // Set before the view joins the window, so that a draw or an event finds its panel from the
  // start.
  object_setInstanceVariable(view, "_menuPanel", panel);
  ObjCSend<void, id>(panel->mWindow, "setContentView:", view);
  ObjCSend<BOOL, id>(panel->mWindow, "makeFirstResponder:", view);
  objc_release(view);
  session->mPanels.push_back(panel);
  // The first panel is not ordered front here; its window is handed to RunModalLoop by
  // CellPerformClickWithFrameInView.
  if (panel->mLevel > 0)
    ObjCSend<void, id>(panel->mWindow, "orderFront:", nullptr);
  return panel;
}

void Redraw(SPanel* panel)
{
  ObjCSend<void, BOOL>(ObjCSend<id>(panel->mWindow, "contentView"), "setNeedsDisplay:", YES);
}

// An index of -1 clears the highlight. Pointer moves call this for each event, so an unchanged
// index must not cause a redraw.
void Highlight(SPanel* panel, NSInteger index)
{
  if (panel->mHighlight == index)
    return;
  panel->mHighlight = index;
  Redraw(panel);
}

// Every change of mScroll goes through here, which keeps it between 0 and MaxScroll; for a menu
// that fits, both are 0.
void ScrollTo(SPanel* panel, double scroll)
{
  scroll = std::max(0.0, std::min(scroll, MaxScroll(panel)));
  if (scroll == panel->mScroll)
    return;
  panel->mScroll = scroll;
  Redraw(panel);
}

// Scrolls so that the item at index is wholly between the arrows.
void ScrollToItem(SPanel* panel, NSInteger index)
{
  if (!Scrolls(panel) || index < 0)
    return;
  // The plain item height is enough because Step, the caller, stops on no separator. In a panel of
  // 800, an item at 780 ends at 800, 16 past the limit of 784, so the menu scrolls 16 further.
  const double top = ItemViewTop(panel, index), bottom = top + kItemHeight;
  if (top < kArrowHeight)
    ScrollTo(panel, panel->mScroll - (kArrowHeight - top));
  else if (bottom > panel->mHeight - kArrowHeight)
    ScrollTo(panel, panel->mScroll + (bottom - (panel->mHeight - kArrowHeight)));
}

// Each tick while the pointer rests on an arrow scrolls one item further.
void AutoScrollTick(CFRunLoopTimerRef, void* info)
{
  SPanel* panel = static_cast<SPanel*>(info);
  // ScrollTo cuts the last step short: from 225 with a limit of 240 the step of 20 ends at 240,
  // and the timer is then stopped. AutoScroll also calls this directly, without a timer.
  ScrollTo(panel, panel->mScroll + panel->mAutoScroll * kItemHeight);
  if (panel->mScroll <= 0 || panel->mScroll >= MaxScroll(panel))
    StopAutoScroll(panel);
}

// The pointer is on an arrow (direction -1 or 1) or on none (0).
void AutoScroll(SPanel* panel, int direction)
{
  // Moves within the same arrow leave the running timer alone; restarting it would add an extra
  // step for each pointer event.
  if (direction == panel->mAutoScroll)
    return;
  StopAutoScroll(panel);
  if (direction == 0)
    return;
  panel->mAutoScroll = direction;
  // The first step is taken at once rather than after the timer's delay. If it reaches an end, the
  // tick has reset mAutoScroll to 0 and no timer is made.
  AutoScrollTick(nullptr, panel);
  if (panel->mAutoScroll == 0)
    return;
  // The context has no retain callback, so the timer does not keep the panel alive;
  // ClosePanelsFrom stops it in time.
  CFRunLoopTimerContext context{0, panel, nullptr, nullptr, nullptr};
  // Repeats every 0.05 seconds, which makes 20 items or 400 units a second.
  panel->mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + kAutoScrollStep, kAutoScrollStep, 0, 0,
                                       AutoScrollTick, &context);
  // The menu's loop runs in the event tracking mode, so a timer added to the default mode alone
  // would not fire while the menu is open.
  CFRunLoopAddTimer(CFRunLoopGetMain(), panel->mTimer, kCFRunLoopCommonModes);
}

// Opens the sub-menu of the item at index beside it, closing deeper panels.
SPanel* OpenSubmenu(SPanel* panel, NSInteger index)
{
  SMenuSession* session = panel->mSession;
  id item = MenuItemAtIndex(panel->mMenu, nullptr, index);
  // For an item that opens nothing the result is null and deeper panels are left as they are.
  if (item == nullptr || Item(item)->mSubmenu == nullptr || !Item(item)->mEnabled)
    return nullptr;
  // A sub-menu that is already open is returned untouched. Pointer moves over its item come here
  // repeatedly, and reopening would lose its highlight and scroll position.
  if (session->mPanels.size() > panel->mLevel + 1 && session->mPanels[panel->mLevel + 1]->mMenu == Item(item)->mSubmenu)
    return session->mPanels[panel->mLevel + 1];
  ClosePanelsFrom(session, panel->mLevel + 1);
  const NSRect frame = ObjCSend<NSRect>(panel->mWindow, "frame");
  // The panel overlaps its parent by 2. Adding 4 makes up for the top margin, so the first item is
  // level with the parent item: with the window's top at 500 and the item at 24, the panel starts
  // at 480 and its first item at 476, which is 500 - 24.
  const NSPoint topLeft{frame.origin.x + frame.size.width - 2,
                        frame.origin.y + frame.size.height - ItemViewTop(panel, index) + 4};
  return OpenPanel(session, Item(item)->mSubmenu, topLeft);
}

// Chooses the item at index: a plain enabled item ends the session with it; a sub-menu item opens it.
bool Choose(SPanel* panel, NSInteger index)
{
  // True only when the session was ended with this item. An index of -1, a separator or a disabled
  // item leaves the menu open.
  id item = MenuItemAtIndex(panel->mMenu, nullptr, index);
  if (item == nullptr || Item(item)->mSeparator || !Item(item)->mEnabled)
    return false;
  if (Item(item)->mSubmenu != nullptr)
  {
    OpenSubmenu(panel, index);
    return false;
  }
  SMenuSession* session = panel->mSession;
  // Retained because the item may be removed from its menu before the loop has returned;
  // CellPerformClickWithFrameInView releases it after sending the action.
  session->mChosen = objc_retain(item);
  EndSession(session);
  return true;
}

// The arrow of a scrolling menu: pointing up (-1) or down (1), centred at y, grey when it cannot scroll further.
void DrawArrow(cairo_t* cr, double width, double y, int direction, bool active)
{
  const double grey = active ? 0.2 : 0.75;
  cairo_set_source_rgb(cr, grey, grey, grey);
  // The y axis points down here: for direction -1 the base lies at y + 3 and the tip at y - 3,
  // higher up.
  cairo_move_to(cr, width / 2 - 5, y - direction * 3);
  cairo_line_to(cr, width / 2 + 5, y - direction * 3);
  cairo_line_to(cr, width / 2, y + direction * 3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void PanelDrawRect(id self, SEL, NSRect)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr)
    return;
  CGContextRef context = NSGraphicsContextCurrentPort();
  cairo_t* cr = BeginControlDrawing(context);
  if (cr == nullptr)
    return;
  const NSSize size{panel->mContent.width, panel->mHeight};
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
  cairo_set_line_width(cr, 1);
  // The half-unit inset puts the one-unit line wholly inside the panel's edge instead of half
  // outside it.
  cairo_rectangle(cr, 0.5, 0.5, size.width - 1, size.height - 1);
  cairo_stroke(cr);
  if (Scrolls(panel))
  {
    DrawArrow(cr, size.width, kArrowHeight / 2, -1, panel->mScroll > 0);
    DrawArrow(cr, size.width, size.height - kArrowHeight / 2, 1, panel->mScroll < MaxScroll(panel));
    // The arrows are drawn before this clip; the items after it, so a partly scrolled item cannot
    // paint over an arrow.
    cairo_rectangle(cr, 0, kArrowHeight, size.width, size.height - 2 * kArrowHeight);
    cairo_clip(cr);
  }
  std::vector<id> const& items = Menu(panel->mMenu)->mItems;
  double top = ItemViewTop(panel, 0);
  for (std::size_t i = 0; i < items.size(); ++i)
  {
    SMenuItemState* item = Item(items[i]);
    const double height = item->mSeparator ? kSeparatorHeight : kItemHeight;
    // Moved on before the test for visibility, so that skipping an item still counts its height;
    // the item's own top is then top - height.
    top += height;
    if (top <= 0 || top - height >= size.height)
      continue;  // out of sight
    const double itemTop = top - height;
    if (item->mSeparator)
    {
      cairo_set_source_rgb(cr, 0.78, 0.78, 0.78);
      cairo_move_to(cr, 6, itemTop + 4.5);
      cairo_line_to(cr, size.width - 6, itemTop + 4.5);
      cairo_stroke(cr);
      continue;
    }
    // The pointer may rest on a disabled item, which is recorded as the highlight but not painted
    // as one.
    const bool highlighted = static_cast<NSInteger>(i) == panel->mHighlight && item->mEnabled;
    if (highlighted)
    {
      cairo_set_source_rgb(cr, 0.22, 0.46, 0.85);
      cairo_rectangle(cr, 1, itemTop, size.width - 2, kItemHeight);
      cairo_fill(cr);
    }
    const double grey = !item->mEnabled ? 0.6 : highlighted ? 1.0 : 0.0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    if (item->mState == NSOnState)
    {
      cairo_move_to(cr, 7, itemTop + 10);
      cairo_line_to(cr, 10, itemTop + 14);
      cairo_line_to(cr, 16, itemTop + 6);
      cairo_stroke(cr);
    }
    CControlText(item->mTitle, kTextSize).Draw(cr, kPadding, itemTop + 14.5);
    if (item->mSubmenu != nullptr)
    {
      cairo_move_to(cr, size.width - 14, itemTop + 6);
      cairo_line_to(cr, size.width - 9, itemTop + 10);
      cairo_line_to(cr, size.width - 14, itemTop + 14);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  EndControlDrawing(context, cr);
}

// A null view stands for the window's own coordinates. The result is in the flipped view, with y
// growing downwards from the top as ItemAt and ArrowAt expect.
NSPoint LocalPoint(id view, id event)
{
  return ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:fromView:", ObjCSend<NSPoint>(event, "locationInWindow"),
                                        nullptr);
}

// Serves moves and drags, and PanelMouseDown passes presses on to it. Over an arrow, ItemAt gives
// -1, so the highlight goes out while the menu scrolls.
void PanelMouseMoved(id self, SEL, id event)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr)
    return;
  const NSPoint p = LocalPoint(self, event);
  AutoScroll(panel, ArrowAt(panel, p));
  const NSInteger index = ItemAt(panel, p);
  // Moving over a margin or an arrow does not count, so the release of the opening click is still
  // ignored after such a move.
  if (index >= 0)
    panel->mPointerActed = true;
  Highlight(panel, index);
  if (index >= 0)
    OpenSubmenu(panel, index);
}

// A press counts as acting even beside the items. It is then treated like a move, which highlights
// the item and opens its sub-menu; choosing waits for the release.
void PanelMouseDown(id self, SEL selector, id event)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr)
    return;
  panel->mPointerActed = true;
  PanelMouseMoved(self, selector, event);
}

// A release chooses once the pointer acted in the panel (the release of the click that opened the menu
// does not).
void PanelMouseUp(id self, SEL, id event)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr || !panel->mPointerActed)
    return;
  // Released on a margin or an arrow, the index is -1 and Choose leaves the menu open.
  Choose(panel, ItemAt(panel, LocalPoint(self, event)));
}

// The wheel scrolls a menu taller than the screen by three items a step.
void PanelScrollWheel(id self, SEL, id event)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr || !Scrolls(panel))
    return;
  // A positive deltaY goes back towards the top: a step of 1 takes 3 * 20 = 60 off the scroll
  // position.
  ScrollTo(panel, panel->mScroll - ObjCSend<CGFloat>(event, "deltaY") * 3 * kItemHeight);
  // The items have moved under a pointer that stood still, so the highlight is worked out anew.
  Highlight(panel, ItemAt(panel, LocalPoint(self, event)));
}

// Steps from the highlighted item to the next choosable one in a direction.
void Step(SPanel* panel, int direction)
{
  std::vector<id> const& items = Menu(panel->mMenu)->mItems;
  const NSInteger count = static_cast<NSInteger>(items.size());
  NSInteger index = panel->mHighlight;
  // At most one round of the menu: if nothing can be chosen the highlight stays as it was. An
  // empty menu skips the loop and so the division by zero in the remainder.
  for (NSInteger tries = 0; tries < count; ++tries)
  {
    // Adding count keeps the remainder from going negative: of 5 items, up from 0 gives (0 - 1 +
    // 5) % 5 = 4, and down from 4 gives 10 % 5 = 0. Without a highlight the search starts at the
    // first or the last item.
    index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
    SMenuItemState* item = Item(items[static_cast<std::size_t>(index)]);
    if (!item->mSeparator && item->mEnabled)
    {
      Highlight(panel, index);
      ScrollToItem(panel, index);
      return;
    }
  }
}

void PanelKeyDown(id self, SEL, id event)
{
  SPanel* panel = PanelOf(self);
  if (panel == nullptr)
    return;
  SMenuSession* session = panel->mSession;
  // The deepest open panel takes the keys.
  SPanel* active = session->mPanels.back();
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  // Escape ends the whole session with nothing chosen, however many sub-menus are open.
  if (characters == "\x1b")
    EndSession(session);
  else if (characters == "\r" || characters == "\n" || characters == " ")
  {
    // OpenSubmenu gives null for a plain item, which is then chosen. In a newly opened panel Step
    // highlights the first item that can be chosen, so the keys can go on from there.
    if (SPanel* opened = active->mHighlight >= 0 ? OpenSubmenu(active, active->mHighlight) : nullptr)
      Step(opened, 1);
    else
      Choose(active, active->mHighlight);
  }
  else if (characters == "\xEF\x9C\x80")  // up arrow
    Step(active, -1);
  else if (characters == "\xEF\x9C\x81")  // down arrow
    Step(active, 1);
  else if (characters == "\xEF\x9C\x83")  // right arrow
  {
    // On a plain item the right arrow does nothing; unlike Return it never chooses.
    if (SPanel* opened = active->mHighlight >= 0 ? OpenSubmenu(active, active->mHighlight) : nullptr)
      Step(opened, 1);
  }
  else if (characters == "\xEF\x9C\x82" && active->mLevel > 0)  // left arrow
  {
    // Closes just the deepest panel and deletes active, which must not be used after this. The
    // level test keeps the left arrow from closing the menu itself.
    ClosePanelsFrom(session, active->mLevel);
  }
}

// Answers isFlipped, isOpaque and acceptsFirstResponder for the panel view. The item geometry
// depends on the first, and the keys reach keyDown: through the last.
BOOL AnswerYes(id, SEL)
{
  return YES;
}

// ---- NSPopUpButtonCell ----

void CellDealloc(id self, SEL)
{
  SCellState* state = StateOf<SCellState>(self);
  objc_release(state->mMenu);
  delete state;
  object_dispose(self);
}
void CellSetMenu(id self, SEL, id menu)
{
  SCellState* state = StateOf<SCellState>(self);
  // Retaining first lets the cell be given the menu it already holds without freeing it in
  // between.
  objc_retain(menu);
  objc_release(state->mMenu);
  state->mMenu = menu;
}
id CellMenu(id self, SEL)
{
  return StateOf<SCellState>(self)->mMenu;
}
void CellSetAltersStateOfSelectedItem(id self, SEL, BOOL flag)
{
  StateOf<SCellState>(self)->mAltersState = flag != NO;
}
void CellSetAutoenablesItems(id self, SEL, BOOL flag)
{
  StateOf<SCellState>(self)->mAutoenables = flag != NO;
}
void CellSelectItemAtIndex(id self, SEL, NSInteger index)
{
  StateOf<SCellState>(self)->mSelected = index;
}
NSInteger CellIndexOfSelectedItem(id self, SEL)
{
  return StateOf<SCellState>(self)->mSelected;
}

// Shows the menu under frame (a rectangle of view) and tracks it; the chosen item's action goes to its
// target after the menu closed, before this returns.
void CellPerformClickWithFrameInView(id self, SEL, NSRect frame, id view)
{
  SCellState* state = StateOf<SCellState>(self);
  id menu = state->mMenu;
  if (menu == nullptr || Menu(menu)->mItems.empty())
    return;
  // The loop and the action run other code, which may release the cell or give it another menu.
  // Both objects are held to the end because they are still used after the loop.
  objc_retain(self);
  objc_retain(menu);
  // Without a view the frame's origin is taken as a screen point as it stands.
  NSPoint corner{frame.origin.x, frame.origin.y};
  if (view != nullptr)
  {
    const bool flipped = ObjCSend<BOOL>(view, "isFlipped") != NO;
    // The menu hangs from the frame's lower edge. For a frame at y 10 with height 22 that is 32 in
    // a flipped view and 10 in an unflipped one.
    const NSPoint local{frame.origin.x, flipped ? frame.origin.y + frame.size.height : frame.origin.y};
    const NSPoint base = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:toView:", local, nullptr);
    id window = ObjCSend<id>(view, "window");
    corner = window != nullptr ? ObjCSend<NSPoint, NSPoint>(window, "convertBaseToScreen:", base) : base;
  }
  // Registered so that PanelOfWindow, DismissMenus and IsMenuOpen can find it while the loop below
  // blocks. It is a local variable, so its panels and its entry must be gone before this function
  // returns.
  SMenuSession session;
  gSessions.push_back(&session);
  SPanel* panel = OpenPanel(&session, menu, corner);
  RunModalLoop(panel->mWindow, NSEventTrackingRunLoopMode, true);
  // Done before the action is sent, so that an action which opens a menu of its own does not meet
  // this session's panels.
  ClosePanelsFrom(&session, 0);
  gSessions.erase(std::find(gSessions.begin(), gSessions.end(), &session));
  if (id item = session.mChosen)
  {
    if (state->mAltersState)
      Item(item)->mState = NSOnState;
    // An item chosen in a sub-menu belongs to that menu, and its index would mean nothing here, so
    // the selection stays as it was.
    if (Item(item)->mMenu == menu)
      state->mSelected = MenuIndexOfItem(menu, nullptr, item);
    SMenuItemState* chosen = Item(item);
    // Without a target, or with one that lacks the method, no action is sent; no other receiver is
    // looked for.
    if (chosen->mAction != nullptr && chosen->mTarget != nullptr &&
        class_respondsToSelector(object_getClass(chosen->mTarget), chosen->mAction))
      ObjCSend<void, id>(chosen->mTarget, chosen->mAction, item);
    // Released after the action, which receives the item as its sender.
    objc_release(item);
  }
  objc_release(menu);
  objc_release(self);
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// Each class gets its state variable and methods before it is registered, since the runtime takes
// no new instance variables afterwards. Until this has run the class pointers are null and no
// menu, item or cell can be made.
void LoadMenuClasses(Class object)
{
  gItemClass = MakeStateClass(object, "NSMenuItem", "_menuItemState");
  AddMethod(gItemClass, "dealloc", ObjCImp(ItemDealloc));
  AddMethod(gItemClass, "title", ObjCImp(ItemTitle));
  AddMethod(gItemClass, "setTitle:", ObjCImp(ItemSetTitle));
  AddMethod(gItemClass, "target", ObjCImp(ItemTarget));
  AddMethod(gItemClass, "setTarget:", ObjCImp(ItemSetTarget));
  AddMethod(gItemClass, "action", ObjCImp(ItemAction));
  AddMethod(gItemClass, "setAction:", ObjCImp(ItemSetAction));
  AddMethod(gItemClass, "state", ObjCImp(ItemState));
  AddMethod(gItemClass, "setState:", ObjCImp(ItemSetState));
  AddMethod(gItemClass, "isEnabled", ObjCImp(ItemIsEnabled));
  AddMethod(gItemClass, "setEnabled:", ObjCImp(ItemSetEnabled));
  AddMethod(gItemClass, "isSeparatorItem", ObjCImp(ItemIsSeparator));
  AddMethod(gItemClass, "hasSubmenu", ObjCImp(ItemHasSubmenu));
  AddMethod(gItemClass, "submenu", ObjCImp(ItemSubmenu));
  AddMethod(gItemClass, "setSubmenu:", ObjCImp(ItemSetSubmenu));
  AddMethod(gItemClass, "menu", ObjCImp(ItemMenu));
  objc_registerClassPair(gItemClass);

  gMenuClass = MakeStateClass(object, "NSMenu", "_menuState");
  AddMethod(gMenuClass, "dealloc", ObjCImp(MenuDealloc));
  AddMethod(gMenuClass, "init", ObjCImp(MenuInit));
  AddMethod(gMenuClass, "setAutoenablesItems:", ObjCImp(MenuSetAutoenablesItems));
  AddMethod(gMenuClass, "autoenablesItems", ObjCImp(MenuAutoenablesItems));
  AddMethod(gMenuClass, "setTitle:", ObjCImp(MenuSetTitle));
  AddMethod(gMenuClass, "title", ObjCImp(MenuTitle));
  AddMethod(gMenuClass, "addItem:", ObjCImp(MenuAddItem));
  AddMethod(gMenuClass, "addItemWithTitle:action:keyEquivalent:", ObjCImp(MenuAddItemWithTitle));
  AddMethod(gMenuClass, "removeItemAtIndex:", ObjCImp(MenuRemoveItemAtIndex));
  AddMethod(gMenuClass, "removeAllItems", ObjCImp(MenuRemoveAllItems));
  AddMethod(gMenuClass, "numberOfItems", ObjCImp(MenuNumberOfItems));
  AddMethod(gMenuClass, "itemAtIndex:", ObjCImp(MenuItemAtIndex));
  AddMethod(gMenuClass, "indexOfItem:", ObjCImp(MenuIndexOfItem));
  AddMethod(gMenuClass, "setSubmenu:forItem:", ObjCImp(MenuSetSubmenuForItem));
  objc_registerClassPair(gMenuClass);

  gCellClass = MakeStateClass(object, "NSPopUpButtonCell", "_popUpCellState");
  AddMethod(gCellClass, "dealloc", ObjCImp(CellDealloc));
  AddMethod(gCellClass, "setMenu:", ObjCImp(CellSetMenu));
  AddMethod(gCellClass, "menu", ObjCImp(CellMenu));
  AddMethod(gCellClass, "setAltersStateOfSelectedItem:", ObjCImp(CellSetAltersStateOfSelectedItem));
  AddMethod(gCellClass, "setAutoenablesItems:", ObjCImp(CellSetAutoenablesItems));
  AddMethod(gCellClass, "selectItemAtIndex:", ObjCImp(CellSelectItemAtIndex));
  AddMethod(gCellClass, "indexOfSelectedItem", ObjCImp(CellIndexOfSelectedItem));
  AddMethod(gCellClass, "performClickWithFrame:inView:", ObjCImp(CellPerformClickWithFrameInView));
  objc_registerClassPair(gCellClass);
}

// The panel view class needs NSView, made after the base classes.
void LoadMenuPanelClass()
{
  // The variable's name must match the one used by PanelOf, OpenPanel and ClosePanelsFrom; here it
  // holds an SPanel pointer that the view does not own.
  gPanelViewClass = MakeStateClass(objc_getClass("NSView"), "NSMenuPanelView", "_menuPanel");
  AddMethod(gPanelViewClass, "drawRect:", ObjCImp(PanelDrawRect));
  AddMethod(gPanelViewClass, "mouseMoved:", ObjCImp(PanelMouseMoved));
  // Drags share the handler for moves, so pressing, dragging to an item and releasing chooses it
  // just as two clicks do.
  AddMethod(gPanelViewClass, "mouseDragged:", ObjCImp(PanelMouseMoved));
  AddMethod(gPanelViewClass, "mouseDown:", ObjCImp(PanelMouseDown));
  AddMethod(gPanelViewClass, "mouseUp:", ObjCImp(PanelMouseUp));
  AddMethod(gPanelViewClass, "rightMouseDown:", ObjCImp(PanelMouseDown));
  AddMethod(gPanelViewClass, "rightMouseUp:", ObjCImp(PanelMouseUp));
  AddMethod(gPanelViewClass, "keyDown:", ObjCImp(PanelKeyDown));
  AddMethod(gPanelViewClass, "scrollWheel:", ObjCImp(PanelScrollWheel));
  AddMethod(gPanelViewClass, "isFlipped", ObjCImp(AnswerYes));
  AddMethod(gPanelViewClass, "isOpaque", ObjCImp(AnswerYes));
  AddMethod(gPanelViewClass, "acceptsFirstResponder", ObjCImp(AnswerYes));
  objc_registerClassPair(gPanelViewClass);
}

// Ends every running session with no item chosen by this call. The list does not change during the
// loop: each session is taken out later, when its own modal loop returns.
void DismissMenus()
{
  for (SMenuSession* session : gSessions)
    EndSession(session);
}

// By the time a chosen item's action runs, its session has already been taken off the list.
bool IsMenuOpen()
{
  return !gSessions.empty();
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

id NSMenuNew()
{
  // Comes first because gMenuClass is null until the menu classes have been loaded.
  NSApplicationLoad();
  SMenuState* state = new SMenuState;
  id menu = class_createInstance(gMenuClass, 0);
  SetStateOf(menu, state);
  return ObjCSend<id>(menu, "init");
}

// The caller owns the result, unlike that of NSMenuItemSeparator. A null title or key equivalent
// is stored as an empty string.
id NSMenuItemNew(char const* title, SEL action, char const* keyEquivalent)
{
  NSApplicationLoad();
  id item = NewItem(title);
  Item(item)->mAction = action;
  Item(item)->mKeyEquivalent = keyEquivalent != nullptr ? keyEquivalent : "";
  return item;
}

// Also disabled, so that code which tests only mEnabled passes over it too. The result is
// autoreleased: a caller keeps it by adding it to a menu or retaining it.
id NSMenuItemSeparator()
{
  NSApplicationLoad();
  id item = NewItem("");
  Item(item)->mSeparator = true;
  Item(item)->mEnabled = false;
  return objc_autorelease(item);
}

// The cell starts without a menu and with selection -1; a click on it does nothing until setMenu:
// has supplied a menu with items.
id NSPopUpButtonCellNew(char const*, bool)
{
  NSApplicationLoad();
  id cell = class_createInstance(gCellClass, 0);
  SetStateOf(cell, new SCellState);
  return cell;
}

namespace Platform {
namespace AppKit {

// Describes the items in menu order, one entry each. For a window that is not an open menu the
// result is false and items is left unchanged.
bool GetMenuInfo(id window, std::vector<SMenuItemInfo>& items)
{
  SPanel* panel = PanelOfWindow(window);
  if (panel == nullptr)
    return false;
  items.clear();
  // The band in which an item counts as visible. A scrolling panel of 800 has 16 to 784, so a
  // plain item at 770 ends at 790 and is reported as not visible.
  const double first = Scrolls(panel) ? kArrowHeight : 0, last = panel->mHeight - first;
  for (id item : Menu(panel->mMenu)->mItems)
  {
    SMenuItemState* state = Item(item);
    SMenuItemInfo info;
    // One entry is added per item, so the number so far is the index of the present item.
    const NSInteger index = static_cast<NSInteger>(items.size());
    const double top = ItemViewTop(panel, index);
    info.mVisible = top >= first && top + (state->mSeparator ? kSeparatorHeight : kItemHeight) <= last;
    info.mHighlighted = index == panel->mHighlight;
    info.mTitle = state->mTitle;
    info.mSeparator = state->mSeparator;
    info.mEnabled = state->mEnabled;
    info.mChecked = state->mState == NSOnState;
    info.mHasSubmenu = state->mSubmenu != nullptr;
    items.push_back(info);
  }
  return true;
}

// Each number is an index in the panel opened by the one before. An empty path returns the given
// window, and a step that opens nothing gives null, with the panels opened up to then left open.
// The window still belongs to its panel.
id OpenSubmenuAtPath(id window, std::vector<int> const& path)
{
  SPanel* panel = PanelOfWindow(window);
  for (std::size_t i = 0; panel != nullptr && i < path.size(); ++i)
    panel = OpenSubmenu(panel, path[i]);
  return panel != nullptr ? panel->mWindow : nullptr;
}

// All but the last number open sub-menus; the last must name a plain enabled item. True means the
// session was told to end, while the action is sent later, when the modal loop has returned.
bool ChooseMenuItem(id window, std::vector<int> const& path)
{
  SPanel* panel = PanelOfWindow(window);
  if (panel == nullptr || path.empty())
    return false;
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
  {
    panel = OpenSubmenu(panel, path[i]);
    if (panel == nullptr)
      return false;
  }
  id item = MenuItemAtIndex(panel->mMenu, nullptr, path.back());
  // Checked here because Choose would open the sub-menu before returning false.
  if (item == nullptr || Item(item)->mSubmenu != nullptr)
    return false;
  return Choose(panel, path.back());
}

// The window of any open sub-menu will do: the whole session ends, not just that panel. Other
// windows are ignored.
void DismissMenu(id window)
{
  if (SPanel* panel = PanelOfWindow(window))
    EndSession(panel->mSession);
}

} // namespace AppKit
} // namespace Platform
