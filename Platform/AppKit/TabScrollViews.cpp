// NSTabView with its items and delegate; NSScrollView with its clip view, document view, scrollers and
// line steps.
#include "Platform/AppKit/TabScrollViews.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <cairo.h>

#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit;
using namespace Platform::AppKit::Private;

namespace {

// Implements the tab and scroll views as run-time classes whose C functions keep a state struct
// beside NSView's own. On the tab side, a change of items, selection or size goes through
// TabViewLayout, which swaps the item views in and out. On the scroll side, ScrollTile sizes the
// clip view and ClipPlaceDocument then clamps the offset and moves the document; wheel steps,
// track presses and thumb drags reach the same place through ClipScrollToPoint. The clip view's
// offset is the one stored scroll position, and MeasureScrollers derives the thumbs from it for
// both drawing and hit testing. LoadTabAndScrollClasses has to run before any of these objects is
// made.
struct STabItemState
{
  std::string mLabel;
  id mLabelString = nullptr;  // made on demand, released with the item
  id mView = nullptr;         // retained
  id mIdentifier = nullptr;   // retained
  id mTabView = nullptr;      // not retained
};

// mSelected is -1 exactly when nothing is selected, otherwise an index into mItems, so code that
// erases items has to adjust it in the same step.
struct STabViewState
{
  std::vector<id> mItems;  // retained
  NSInteger mSelected = -1;
  id mDelegate = nullptr;  // not retained
};

// The mHas flags record what the caller asked for; the mShows flags record what ScrollTile decided
// from them and the document's size. Drawing and hit testing use the mShows flags, so they are
// current only after a ScrollTile.
struct SScrollViewState
{
  // A plain pointer: the reference that keeps the clip view alive belongs to the subview list.
  id mClipView = nullptr;  // a subview
  bool mHasVertical = false, mHasHorizontal = false, mAutohides = false;
  bool mShowsVertical = false, mShowsHorizontal = false;
  CGFloat mVerticalLine = 10, mHorizontalLine = 10;
  // A scroller's thumb being dragged: which one, and where the pointer holds it (from the thumb's start).
  enum EDrag { kNoDrag, kVerticalDrag, kHorizontalDrag } mDrag = kNoDrag;
  double mGrab = 0;
};

// After ClipPlaceDocument has run with a document, each coordinate of mOffset lies between 0 and
// the document's size less the clip view's, or is 0 when the document is smaller.
struct SClipViewState
{
  id mDocument = nullptr;     // retained, the only subview
  NSPoint mOffset{0, 0};      // the visible part's origin in the document's coordinates
};

Class gItemClass = nullptr, gTabViewClass = nullptr, gScrollViewClass = nullptr, gClipViewClass = nullptr;
// NSView's own implementations, looked up once at load. The Super functions call through them, so
// they must be set before the first view is made.
IMP gViewInit = nullptr, gViewDealloc = nullptr, gViewSetFrame = nullptr, gViewSetFrameSize = nullptr;

// Finds the state by variable name, because a view subclass has NSView's state in the slot after
// the class pointer, where StateOf looks, and its own further on. Answers null for a null object
// and for a state not yet set.
template <class S>
S* Ivar(id object, char const* name)
{
  void* state = nullptr;
  if (object != nullptr)
    object_getInstanceVariable(object, name, &state);
  return static_cast<S*>(state);
}

STabViewState* Tabs(id self)
{
  return Ivar<STabViewState>(self, "_tabViewState");
}
SScrollViewState* Scroll(id self)
{
  return Ivar<SScrollViewState>(self, "_scrollViewState");
}
SClipViewState* Clip(id self)
{
  return Ivar<SClipViewState>(self, "_clipViewState");
}

bool IsA(id object, Class cls)
{
  return object != nullptr && cls != nullptr && class_isSubclassOf(object_getClass(object), cls);
}

// Stands in for a call to super. Sending initWithFrame: to self instead would dispatch to the
// subclass's override and recurse.
id SuperInit(id self, NSRect frame)
{
  return reinterpret_cast<id (*)(id, SEL, NSRect)>(gViewInit)(self, sel_registerName("initWithFrame:"), frame);
}
void SuperDealloc(id self)
{
  reinterpret_cast<void (*)(id, SEL)>(gViewDealloc)(self, sel_registerName("dealloc"));
}
void SuperSetFrame(id self, NSRect frame)
{
  reinterpret_cast<void (*)(id, SEL, NSRect)>(gViewSetFrame)(self, sel_registerName("setFrame:"), frame);
}
void SuperSetFrameSize(id self, NSSize size)
{
  reinterpret_cast<void (*)(id, SEL, NSSize)>(gViewSetFrameSize)(self, sel_registerName("setFrameSize:"), size);
}

NSSize SizeOf(id view)
{
  return ObjCSend<NSRect>(view, "frame").size;
}

void Redisplay(id view)
{
  ObjCSend<void, BOOL>(view, "setNeedsDisplay:", YES);
}

// ---- NSTabViewItem ----

STabItemState* Item(id self)
{
  // StateOf suffices here because the item class derives straight from NSObject, so its state sits
  // right after the class pointer. The object must really be an item, as the slot is read without
  // a check.
  return StateOf<STabItemState>(self);
}

id ItemInitWithIdentifier(id self, SEL, id identifier)
{
  if (Item(self) == nullptr)
    SetStateOf(self, new STabItemState);
  Item(self)->mIdentifier = identifier != nullptr ? objc_retain(identifier) : nullptr;
  return self;
}

// The item's tab view is not touched: a tab view retains its items and clears their back pointer
// when it lets go of them.
void ItemDealloc(id self, SEL)
{
  if (STabItemState* state = Item(self))
  {
    objc_release(state->mView);
    objc_release(state->mIdentifier);
    objc_release(state->mLabelString);
    delete state;
  }
  object_dispose(self);
}

void ItemSetLabel(id self, SEL, id label)
{
  Item(self)->mLabel = label != nullptr ? NSStringUTF8(label) : "";
  if (id tabView = Item(self)->mTabView)
    Redisplay(tabView);
}

// The item owns the answer and replaces it at the next call, so a caller that keeps the string
// longer has to retain it. Building it afresh means setLabel: need not update it.
id ItemLabel(id self, SEL)
{
  STabItemState* state = Item(self);
  objc_release(state->mLabelString);
  state->mLabelString = NSStringNew(state->mLabel.c_str());
  return state->mLabelString;
}

void TabViewLayout(id tabView);

void ItemSetView(id self, SEL, id view)
{
  STabItemState* state = Item(self);
  if (view == state->mView)
    return;
  // The new view is retained before the old one is released, so that a view kept alive only
  // through the old one survives the exchange.
  if (view != nullptr)
    objc_retain(view);
  if (state->mView != nullptr)
  {
    // The old view is taken out only if it still sits in this item's tab view; its user may have
    // moved it elsewhere. The null test matters because a view without a superview would otherwise
    // match an item without a tab view.
    if (ObjCSend<id>(state->mView, "superview") == state->mTabView && state->mTabView != nullptr)
      ObjCSend(state->mView, "removeFromSuperview");
    objc_release(state->mView);
  }
  state->mView = view;
  if (state->mTabView != nullptr)
    TabViewLayout(state->mTabView);
}

id ItemView(id self, SEL)
{
  return Item(self)->mView;
}
id ItemIdentifier(id self, SEL)
{
  return Item(self)->mIdentifier;
}
id ItemTabView(id self, SEL)
{
  return Item(self)->mTabView;
}

// ---- NSTabView ----

NSRect TabContentRect(id self)
{
  // In coordinates that run upwards from 0 the strip takes the top and the content the rest. A
  // view shorter than the strip gets a content height of 0, not a negative one.
  const NSSize size = SizeOf(self);
  return NSMakeRect(0, 0, size.width, std::max<CGFloat>(0, size.height - kTabStripHeight));
}

NSRect TabViewContentRect(id self, SEL)
{
  return TabContentRect(self);
}

// Only the selected item's view is a subview, filling the content area.
void TabViewLayout(id self)
{
  // Safe to repeat: it compares each view's actual superview with the wanted state and adds or
  // removes only on a difference. The selected view's frame is set each time, which is how a
  // resize of the tab view reaches it.
  STabViewState* state = Tabs(self);
  const NSRect content = TabContentRect(self);
  for (NSInteger i = 0; i < static_cast<NSInteger>(state->mItems.size()); ++i)
  {
    id view = Item(state->mItems[static_cast<std::size_t>(i)])->mView;
    if (view == nullptr)
      continue;
    const bool shown = i == state->mSelected;
    const bool inside = ObjCSend<id>(view, "superview") == self;
    if (shown)
    {
      if (!inside)
        ObjCSend<void, id>(self, "addSubview:", view);
      ObjCSend<void, NSRect>(view, "setFrame:", content);
    }
    else if (inside)
      ObjCSend(view, "removeFromSuperview");
  }
  Redisplay(self);
}

// An index out of range is ignored, as is the tab already selected, so the delegate hears only of
// real changes. TabViewMouseDown relies on this for clicks to the right of the last tab.
void TabViewSelect(id self, NSInteger index)
{
  STabViewState* state = Tabs(self);
  if (index < 0 || index >= static_cast<NSInteger>(state->mItems.size()))
    return;
  if (index == state->mSelected)
    return;
  // The selection and the layout are complete before the delegate is told, so a delegate that asks
  // for the selected item or its view's superview sees the new state.
  state->mSelected = index;
  TabViewLayout(self);
  id delegate = state->mDelegate;
  static SEL const didSelect = sel_registerName("tabView:didSelectTabViewItem:");
  // The delegate's method is optional, hence the lookup on its class before sending.
  if (delegate != nullptr && class_respondsToSelector(object_getClass(delegate), didSelect))
    ObjCSend<void, id, id>(delegate, didSelect, self, state->mItems[static_cast<std::size_t>(index)]);
}

id TabViewInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  // A second initWithFrame: keeps the existing state, and with it the items already added.
  if (Tabs(self) == nullptr)
    object_setInstanceVariable(self, "_tabViewState", new STabViewState);
  return self;
}

// Items can outlive their tab view if others retain them, so their unretained back pointer is
// cleared before the release. The variable is nulled before NSView's dealloc runs, so Tabs gives
// null instead of a freed struct from then on.
void TabViewDealloc(id self, SEL)
{
  if (STabViewState* state = Tabs(self))
  {
    for (id item : state->mItems)
    {
      Item(item)->mTabView = nullptr;
      objc_release(item);
    }
    delete state;
    object_setInstanceVariable(self, "_tabViewState", nullptr);
  }
  SuperDealloc(self);
}

void TabViewAddItem(id self, SEL, id item)
{
  // The class check protects Item, which would read any other object's memory as an STabItemState.
  if (!IsA(item, gItemClass))
    return;
  STabViewState* state = Tabs(self);
  if (std::find(state->mItems.begin(), state->mItems.end(), item) != state->mItems.end())
    return;
  // An item belongs to one tab view at a time; the former one drops its view and back pointer and
  // picks another selection if needed.
  if (id previous = Item(item)->mTabView)
    ObjCSend<void, id>(previous, "removeTabViewItem:", item);
  state->mItems.push_back(objc_retain(item));
  Item(item)->mTabView = self;
  // The first item becomes the selection, and the delegate is told of it like any other selection.
  // Later items leave the selection alone.
  if (state->mSelected < 0)
    TabViewSelect(self, 0);
  else
    TabViewLayout(self);
}

void TabViewRemoveItem(id self, SEL, id item)
{
  STabViewState* state = Tabs(self);
  auto it = std::find(state->mItems.begin(), state->mItems.end(), item);
  if (it == state->mItems.end())
    return;
  const NSInteger index = it - state->mItems.begin();
  // The view has to go while the item is still at hand: once erased from mItems, TabViewLayout no
  // longer visits it and the view would stay on screen.
  if (id view = Item(item)->mView)
    if (ObjCSend<id>(view, "superview") == self)
      ObjCSend(view, "removeFromSuperview");
  Item(item)->mTabView = nullptr;
  state->mItems.erase(it);
  objc_release(item);
  // Keeps the same item selected when an earlier one goes: with items A, B, C and C selected at 2,
  // removing A moves the selection to 1, which is C again.
  if (index < state->mSelected)
    --state->mSelected;
  else if (index == state->mSelected)
  {
    // Cleared first, because the successor often has the same index and TabViewSelect would take
    // it for no change. Removing B at 1 from A, B, C selects C at 1; removing C at 2 gives min(2,
    // 1) and selects B. Without items it stays -1.
    state->mSelected = -1;
    if (!state->mItems.empty())
      TabViewSelect(self, std::min<NSInteger>(index, static_cast<NSInteger>(state->mItems.size()) - 1));
  }
  TabViewLayout(self);
}

NSInteger TabViewCount(id self, SEL)
{
  return static_cast<NSInteger>(Tabs(self)->mItems.size());
}

id TabViewItemAtIndex(id self, SEL, NSInteger index)
{
  STabViewState* state = Tabs(self);
  if (index < 0 || index >= static_cast<NSInteger>(state->mItems.size()))
    return nullptr;
  return state->mItems[static_cast<std::size_t>(index)];
}

NSInteger TabViewIndexOfItem(id self, SEL, id item)
{
  STabViewState* state = Tabs(self);
  auto it = std::find(state->mItems.begin(), state->mItems.end(), item);
  return it == state->mItems.end() ? static_cast<NSInteger>(NSNotFound) : it - state->mItems.begin();
}

id TabViewSelectedItem(id self, SEL)
{
  STabViewState* state = Tabs(self);
  return state->mSelected >= 0 ? state->mItems[static_cast<std::size_t>(state->mSelected)] : nullptr;
}

void TabViewSelectItem(id self, SEL, id item)
{
  // Goes through the index so that an item of another tab view, or null, is not found and changes
  // nothing.
  const NSInteger index = TabViewIndexOfItem(self, nullptr, item);
  if (index != static_cast<NSInteger>(NSNotFound))
    TabViewSelect(self, index);
}

void TabViewSelectItemAtIndex(id self, SEL, NSInteger index)
{
  TabViewSelect(self, index);
}

void TabViewSetDelegate(id self, SEL, id delegate)
{
  Tabs(self)->mDelegate = delegate;
}

id TabViewDelegate(id self, SEL)
{
  return Tabs(self)->mDelegate;
}

void TabViewSetFrame(id self, SEL, NSRect frame)
{
  // The superclass sets the frame first, since TabViewLayout reads the size back from it.
  SuperSetFrame(self, frame);
  TabViewLayout(self);
}

void TabViewSetFrameSize(id self, SEL, NSSize size)
{
  SuperSetFrameSize(self, size);
  TabViewLayout(self);
}

// A click on the tab strip selects the tab under it.
void TabViewMouseDown(id self, SEL, id event)
{
  const NSPoint base = ObjCSend<NSPoint>(event, "locationInWindow");
  const NSPoint local = ObjCSend<NSPoint, NSPoint, id>(self, "convertPoint:fromView:", base, nullptr);
  const bool flipped = ObjCSend<BOOL>(self, "isFlipped") != NO;
  // Distance below the top edge, whichever way the view's y axis runs: in an unflipped view 100
  // high, a click at y 95 is 5 from the top.
  const CGFloat fromTop = flipped ? local.y : SizeOf(self).height - local.y;
  // A negative x has to be refused here, because the conversion below truncates towards zero and
  // would turn a point just left of the view into tab 0.
  if (fromTop < 0 || fromTop >= kTabStripHeight || local.x < 0)
    return;
  // Tabs have equal widths, so a click at 2.5 tab widths gives index 2.
  TabViewSelect(self, static_cast<NSInteger>(local.x / kTabWidth));
}

void TabViewDrawRect(id self, SEL, NSRect)
{
  CGContextRef context = NSGraphicsContextCurrentPort();
  cairo_t* cr = BeginControlDrawing(context);
  if (cr == nullptr)
    return;
  STabViewState* state = Tabs(self);
  const NSSize size = SizeOf(self);
  const bool flipped = NSGraphicsContextIsFlipped();
  const double stripY = flipped ? 0.0 : size.height - kTabStripHeight;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_rectangle(cr, 0, stripY, size.width, kTabStripHeight);
  cairo_fill(cr);
  for (std::size_t i = 0; i < state->mItems.size(); ++i)
  {
    // The same spacing as the hit test in TabViewMouseDown. The painted tab is inset a little, but
    // the gap around it still belongs to that tab.
    const double x = static_cast<double>(i) * kTabWidth;
    const double grey = static_cast<NSInteger>(i) == state->mSelected ? 1.0 : 0.75;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_rectangle(cr, x + 1, stripY + 2, kTabWidth - 2, kTabStripHeight - 4);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    // Saved and restored for each tab, so that one label's translation and flip do not add to the
    // next one's.
    cairo_save(cr);
    cairo_translate(cr, x + 6, stripY + kTabStripHeight / 2.0);
    // CControlText draws with y running down, so an unflipped target is mirrored about the strip's
    // middle line; otherwise the label would stand on its head.
    if (!flipped)
      cairo_scale(cr, 1, -1);
    CControlText(Item(state->mItems[i])->mLabel, 11).Draw(cr, 0, 4);
    cairo_restore(cr);
  }
  cairo_restore(cr);
  EndControlDrawing(context, cr);
}

// ---- NSClipView ----

void ClipPlaceDocument(id self)
{
  SClipViewState* state = Clip(self);
  id document = state->mDocument;
  if (document == nullptr)
    return;
  const NSSize clip = SizeOf(self);
  const NSSize doc = SizeOf(document);
  // The outer max wins when the document is smaller than the clip view. With a clip height of 200,
  // a document of 500 limits an offset of 350 to 300, while a document of 150 gives min(offset,
  // -50) and then 0.
  state->mOffset.x = std::max<CGFloat>(0, std::min(state->mOffset.x, doc.width - clip.width));
  state->mOffset.y = std::max<CGFloat>(0, std::min(state->mOffset.y, doc.height - clip.height));
  // Scrolling is moving the document the opposite way: an offset of 300 puts its origin at -300 in
  // the clip view.
  ObjCSend<void, NSPoint>(document, "setFrameOrigin:", NSPoint{-state->mOffset.x, -state->mOffset.y});
  Redisplay(self);
}

id ClipInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  if (Clip(self) == nullptr)
    object_setInstanceVariable(self, "_clipViewState", new SClipViewState);
  return self;
}

void ClipDealloc(id self, SEL)
{
  if (SClipViewState* state = Clip(self))
  {
    objc_release(state->mDocument);
    delete state;
    object_setInstanceVariable(self, "_clipViewState", nullptr);
  }
  SuperDealloc(self);
}

id ClipDocumentView(id self, SEL)
{
  return Clip(self)->mDocument;
}

void ClipSetDocumentView(id self, SEL, id document)
{
  SClipViewState* state = Clip(self);
  if (document == state->mDocument)
    return;
  // Retained before it leaves its former superview below, which may hold the only other reference.
  if (document != nullptr)
    objc_retain(document);
  if (state->mDocument != nullptr)
  {
    if (ObjCSend<id>(state->mDocument, "superview") == self)
      ObjCSend(state->mDocument, "removeFromSuperview");
    objc_release(state->mDocument);
  }
  state->mDocument = document;
  // A new document starts at offset 0; the former document's position means nothing for it.
  state->mOffset = NSPoint{0, 0};
  if (document != nullptr)
  {
    if (ObjCSend<id>(document, "superview") != nullptr)
      ObjCSend(document, "removeFromSuperview");
    ObjCSend<void, id>(self, "addSubview:", document);
    ClipPlaceDocument(self);
  }
}

void ClipScrollToPoint(id self, SEL, NSPoint point)
{
  // Any point is accepted, since ClipPlaceDocument clamps it. Callers such as the wheel and thumb
  // code depend on this and do no range checks of their own.
  Clip(self)->mOffset = point;
  ClipPlaceDocument(self);
}

// The size is the clip view's, not cut to the document, so it can be larger than a small document.
NSRect ClipDocumentVisibleRect(id self, SEL)
{
  return NSRect{Clip(self)->mOffset, SizeOf(self)};
}

// ---- NSScrollView ----

// The clip view fills what the shown scrollers leave.
void ScrollTile(id self)
{
  SScrollViewState* state = Scroll(self);
  // The state is null before ScrollInit sets it and after ScrollDealloc, so a frame change in
  // those spans must not go further.
  if (state == nullptr || state->mClipView == nullptr)
    return;
  const NSSize size = SizeOf(self);
  id document = Clip(state->mClipView) != nullptr ? Clip(state->mClipView)->mDocument : nullptr;
  const NSSize doc = document != nullptr ? SizeOf(document) : NSSize{0, 0};
  bool vertical = state->mHasVertical, horizontal = state->mHasHorizontal;
  if (state->mAutohides)
  {
    // Each scroller takes room from the other direction, so vertical is judged twice. A document
    // as tall as the view but wider first needs only the horizontal scroller; that one shortens
    // the clip view, and the second test then shows the vertical one too. No further round is
    // needed: the second test can only add the vertical scroller, and only when the horizontal one
    // is already shown.
    vertical = vertical && doc.height > size.height;
    horizontal = horizontal && doc.width > size.width - (vertical ? kScrollerWidth : 0);
    vertical = state->mHasVertical && doc.height > size.height - (horizontal ? kScrollerWidth : 0);
  }
  state->mShowsVertical = vertical;
  state->mShowsHorizontal = horizontal;
  const CGFloat width = std::max<CGFloat>(0, size.width - (vertical ? kScrollerWidth : 0));
  const CGFloat height = std::max<CGFloat>(0, size.height - (horizontal ? kScrollerWidth : 0));
  const bool flipped = ObjCSend<BOOL>(self, "isFlipped") != NO;
  // With y running up, the horizontal scroller occupies the bottom, so the clip view starts above
  // it; in a flipped view it starts at 0.
  const CGFloat y = horizontal && !flipped ? kScrollerWidth : 0;
  ObjCSend<void, NSRect>(state->mClipView, "setFrame:", NSMakeRect(0, y, width, height));
  // A changed clip size changes the offset's limits, so the document is clamped and placed again.
  if (Clip(state->mClipView) != nullptr)
    ClipPlaceDocument(state->mClipView);
  Redisplay(self);
}

id ScrollInit(id self, SEL, NSRect frame)
{
  self = SuperInit(self, frame);
  if (Scroll(self) == nullptr)
  {
    SScrollViewState* state = new SScrollViewState;
    object_setInstanceVariable(self, "_scrollViewState", state);
    id clip = ObjCSend<id, NSRect>(class_createInstance(gClipViewClass, 0), "initWithFrame:",
                                   NSMakeRect(0, 0, frame.size.width, frame.size.height));
    ObjCSend<void, id>(self, "addSubview:", clip);
    // Gives up the creation reference; the subview list now owns the clip view, and mClipView
    // merely points at it.
    objc_release(clip);
    state->mClipView = clip;
  }
  return self;
}

void ScrollDealloc(id self, SEL)
{
  // The clip view is not released here, as the scroll view holds no reference beyond its subview
  // list.
  delete Scroll(self);
  object_setInstanceVariable(self, "_scrollViewState", nullptr);
  SuperDealloc(self);
}

id ScrollContentView(id self, SEL)
{
  return Scroll(self)->mClipView;
}

void ScrollSetContentView(id self, SEL, id clip)
{
  SScrollViewState* state = Scroll(self);
  if (clip == state->mClipView || !IsA(clip, gClipViewClass))
    return;
  // Holds the clip view through its removal from a former superview until addSubview: has taken it
  // over.
  objc_retain(clip);
  if (state->mClipView != nullptr)
    ObjCSend(state->mClipView, "removeFromSuperview");
  if (ObjCSend<id>(clip, "superview") != nullptr)
    ObjCSend(clip, "removeFromSuperview");
  ObjCSend<void, id>(self, "addSubview:", clip);
  objc_release(clip);
  state->mClipView = clip;
  ScrollTile(self);
}

id ScrollDocumentView(id self, SEL)
{
  id clip = Scroll(self)->mClipView;
  return clip != nullptr ? Clip(clip)->mDocument : nullptr;
}

void ScrollSetDocumentView(id self, SEL, id document)
{
  if (id clip = Scroll(self)->mClipView)
    ObjCSend<void, id>(clip, "setDocumentView:", document);
  // Tiling follows the change because auto-hiding depends on the new document's size. It is also
  // needed for null, which can hide the scrollers.
  ScrollTile(self);
}

NSRect ScrollDocumentVisibleRect(id self, SEL)
{
  id clip = Scroll(self)->mClipView;
  return clip != nullptr ? ClipDocumentVisibleRect(clip, nullptr) : NSRect{{0, 0}, {0, 0}};
}

void ScrollSetHasVertical(id self, SEL, BOOL has)
{
  Scroll(self)->mHasVertical = has != NO;
  ScrollTile(self);
}
BOOL ScrollHasVertical(id self, SEL)
{
  return Scroll(self)->mHasVertical ? YES : NO;
}
void ScrollSetHasHorizontal(id self, SEL, BOOL has)
{
  Scroll(self)->mHasHorizontal = has != NO;
  ScrollTile(self);
}
BOOL ScrollHasHorizontal(id self, SEL)
{
  return Scroll(self)->mHasHorizontal ? YES : NO;
}
void ScrollSetAutohides(id self, SEL, BOOL autohides)
{
  Scroll(self)->mAutohides = autohides != NO;
  ScrollTile(self);
}
BOOL ScrollAutohides(id self, SEL)
{
  return Scroll(self)->mAutohides ? YES : NO;
}
void ScrollSetVerticalLine(id self, SEL, CGFloat step)
{
  Scroll(self)->mVerticalLine = step;
}
CGFloat ScrollVerticalLine(id self, SEL)
{
  return Scroll(self)->mVerticalLine;
}
void ScrollSetHorizontalLine(id self, SEL, CGFloat step)
{
  Scroll(self)->mHorizontalLine = step;
}
CGFloat ScrollHorizontalLine(id self, SEL)
{
  return Scroll(self)->mHorizontalLine;
}
void ScrollSetLine(id self, SEL, CGFloat step)
{
  Scroll(self)->mVerticalLine = Scroll(self)->mHorizontalLine = step;
}
// Can be NO while hasVerticalScroller is YES, when auto-hiding finds that the document fits.
BOOL ScrollShowsVertical(id self, SEL)
{
  return Scroll(self)->mShowsVertical ? YES : NO;
}
BOOL ScrollShowsHorizontal(id self, SEL)
{
  return Scroll(self)->mShowsHorizontal ? YES : NO;
}

void ScrollSetFrame(id self, SEL, NSRect frame)
{
  SuperSetFrame(self, frame);
  ScrollTile(self);
}

void ScrollSetFrameSize(id self, SEL, NSSize size)
{
  SuperSetFrameSize(self, size);
  ScrollTile(self);
}

// A wheel step scrolls by lines; positive deltas show more of the document's top.
void ScrollWheel(id self, SEL, id event)
{
  SScrollViewState* state = Scroll(self);
  id clip = state->mClipView;
  if (clip == nullptr || Clip(clip)->mDocument == nullptr)
    return;
  CGFloat lines = ObjCSend<CGFloat>(event, "deltaY");
  CGFloat columns = ObjCSend<CGFloat>(event, "deltaX");
  // With Shift the wheel scrolls sideways.
  if (columns == 0 && (ObjCSend<NSEventModifierFlags>(event, "modifierFlags") & NSShiftKeyMask) != 0)
    std::swap(lines, columns);
  NSPoint offset = Clip(clip)->mOffset;
  // In a flipped clip view the document's top is at offset 0; otherwise at the largest offset. A positive
  // horizontal step shows more of the document's left.
  const bool flipped = ObjCSend<BOOL>(clip, "isFlipped") != NO;
  // With a line of 10 and a deltaY of 3, an offset of 50 becomes 80 in an unflipped clip view and
  // 20 in a flipped one; both move towards the document's top.
  offset.y += (flipped ? -lines : lines) * state->mVerticalLine;
  offset.x -= columns * state->mHorizontalLine;
  ClipScrollToPoint(clip, nullptr, offset);
}

// The scrollers' geometry, from the scroll view's top-left corner: the track of each shown scroller and its
// thumb (start and length along the track), as drawn.
struct SScrollers
{
  NSSize mSize{0, 0};  // the scroll view's
  NSSize mDocument{0, 0};
  NSRect mVisible{{0, 0}, {0, 0}};
  bool mClipFlipped = false;
  double mVerticalTrack = 0, mHorizontalTrack = 0;
  double mVerticalThumb = 0, mVerticalLength = 0, mHorizontalThumb = 0, mHorizontalLength = 0;
};

// Needs a clip view, which callers check first. The thumb is the visible part scaled to the track:
// for a track of 200, a document of 800 and 200 visible at y 300 unflipped, fromTop is 800 - 300 -
// 200 = 300, the thumb starts at 75 and is 50 long.
SScrollers MeasureScrollers(id self)
{
  SScrollViewState* state = Scroll(self);
  SScrollers s;
  s.mSize = SizeOf(self);
  s.mVisible = ClipDocumentVisibleRect(state->mClipView, nullptr);
  id document = Clip(state->mClipView)->mDocument;
  s.mDocument = document != nullptr ? SizeOf(document) : s.mVisible.size;
  s.mClipFlipped = ObjCSend<BOOL>(state->mClipView, "isFlipped") != NO;
  // Each track stops short of the corner when the other scroller is shown.
  s.mVerticalTrack = s.mSize.height - (state->mShowsHorizontal ? kScrollerWidth : 0);
  s.mHorizontalTrack = s.mSize.width - (state->mShowsVertical ? kScrollerWidth : 0);
  if (s.mDocument.height > 0)
  {
    const double fromTop = s.mClipFlipped ? s.mVisible.origin.y
                                          : s.mDocument.height - s.mVisible.origin.y - s.mVisible.size.height;
    s.mVerticalThumb = s.mVerticalTrack * fromTop / s.mDocument.height;
    // The min keeps the thumb within its track when the clip view is larger than the document.
    s.mVerticalLength = s.mVerticalTrack * std::min(1.0, s.mVisible.size.height / s.mDocument.height);
  }
  if (s.mDocument.width > 0)
  {
    s.mHorizontalThumb = s.mHorizontalTrack * s.mVisible.origin.x / s.mDocument.width;
    s.mHorizontalLength = s.mHorizontalTrack * std::min(1.0, s.mVisible.size.width / s.mDocument.width);
  }
  return s;
}

// The event's point in the scroll view, from its top-left corner.
NSPoint ScrollPointFromTop(id self, id event)
{
  const NSPoint p = ObjCSend<NSPoint, NSPoint, id>(self, "convertPoint:fromView:",
                                                   ObjCSend<NSPoint>(event, "locationInWindow"), nullptr);
  if (ObjCSend<BOOL>(self, "isFlipped") != NO)
    return p;
  return NSPoint{p.x, SizeOf(self).height - p.y};
}

// Scrolls so that a scroller's thumb starts at thumb (pixels along its track).
void ScrollThumbTo(id self, bool vertical, double thumb)
{
  SScrollViewState* state = Scroll(self);
  const SScrollers s = MeasureScrollers(self);
  NSPoint offset = Clip(state->mClipView)->mOffset;
  if (vertical && s.mVerticalTrack > 0)
  {
    // The inverse of MeasureScrollers: a thumb at 75 on a track of 200 with a document of 800
    // gives fromTop 300, and with 200 visible an unflipped offset of 800 - 200 - 300 = 300.
    const double fromTop = thumb * s.mDocument.height / s.mVerticalTrack;
    offset.y = s.mClipFlipped ? fromTop : s.mDocument.height - s.mVisible.size.height - fromTop;
  }
  else if (!vertical && s.mHorizontalTrack > 0)
    offset.x = thumb * s.mDocument.width / s.mHorizontalTrack;
  // Rounded so the document lands on whole units; a thumb dragged past either end is clamped by
  // the clip view.
  ClipScrollToPoint(state->mClipView, nullptr, NSPoint{std::round(offset.x), std::round(offset.y)});
  Redisplay(self);
}

// Mouse events away from the scrollers go up as a plain view's do.
void PassMouseUp(id self, SEL selector, id event)
{
  // Calls NSView's implementation directly, since sending the selector to self would come back to
  // the handler that called this.
  reinterpret_cast<void (*)(id, SEL, id)>(class_getMethodImplementation(objc_getClass("NSView"), selector))(
      self, selector, event);
}

// A press on a scroller: on the thumb it starts a drag; on the track beside it, the thumb moves a page
// toward the pointer.
void ScrollMouseDown(id self, SEL selector, id event)
{
  SScrollViewState* state = Scroll(self);
  // Ends a drag whose release never arrived, before this press is judged.
  state->mDrag = SScrollViewState::kNoDrag;
  if (state->mClipView == nullptr)
  {
    PassMouseUp(self, selector, event);
    return;
  }
  const SScrollers s = MeasureScrollers(self);
  const NSPoint p = ScrollPointFromTop(self, event);
  // The track limits leave out the corner where both scrollers meet, so a press there is neither's
  // and is passed on.
  const bool vertical = state->mShowsVertical && p.x >= s.mSize.width - kScrollerWidth && p.y < s.mVerticalTrack;
  const bool horizontal =
      !vertical && state->mShowsHorizontal && p.y >= s.mSize.height - kScrollerWidth && p.x < s.mHorizontalTrack;
  if (!vertical && !horizontal)
  {
    PassMouseUp(self, selector, event);
    return;
  }
  const double at = vertical ? p.y : p.x;
  const double thumb = vertical ? s.mVerticalThumb : s.mHorizontalThumb;
  const double length = vertical ? s.mVerticalLength : s.mHorizontalLength;
  if (at >= thumb && at < thumb + length)
  {
    state->mDrag = vertical ? SScrollViewState::kVerticalDrag : SScrollViewState::kHorizontalDrag;
    // Remembers where on the thumb the pointer is: a press at 80 on a thumb starting at 75 stores
    // 5.
    state->mGrab = at - thumb;
  }
  else
    ScrollThumbTo(self, vertical, at < thumb ? thumb - length : thumb + length);
}

void ScrollMouseDragged(id self, SEL selector, id event)
{
  SScrollViewState* state = Scroll(self);
  if (state->mDrag == SScrollViewState::kNoDrag)
  {
    PassMouseUp(self, selector, event);
    return;
  }
  const bool vertical = state->mDrag == SScrollViewState::kVerticalDrag;
  const NSPoint p = ScrollPointFromTop(self, event);
  // Subtracting the grab keeps the pointer on the same spot of the thumb: with a grab of 5, the
  // pointer at 105 puts the thumb's start at 100.
  ScrollThumbTo(self, vertical, (vertical ? p.y : p.x) - state->mGrab);
}

void ScrollMouseUp(id self, SEL selector, id event)
{
  SScrollViewState* state = Scroll(self);
  // The release is passed on only when the press was, so the receiver above sees matching pairs.
  if (state->mDrag == SScrollViewState::kNoDrag)
    PassMouseUp(self, selector, event);
  state->mDrag = SScrollViewState::kNoDrag;
}

void ScrollDrawRect(id self, SEL, NSRect)
{
  SScrollViewState* state = Scroll(self);
  CGContextRef context = NSGraphicsContextCurrentPort();
  // MeasureScrollers dereferences the clip view, so this has to be ruled out before anything is
  // drawn.
  if (state == nullptr || state->mClipView == nullptr || context == nullptr)
    return;
  if (!state->mShowsVertical && !state->mShowsHorizontal)
    return;
  cairo_t* cr = CGContextBeginCairoDrawing(context);
  if (cr == nullptr)
    return;
  const SScrollers s = MeasureScrollers(self);
  cairo_save(cr);
  // Afterwards y runs down from the top edge, as MeasureScrollers counts it: in a view 200 high,
  // 75 maps to 125 in the unflipped space.
  if (!NSGraphicsContextIsFlipped())
  {
    cairo_translate(cr, 0, s.mSize.height);  // draw from the top-left
    cairo_scale(cr, 1, -1);
  }
  if (state->mShowsVertical)
  {
    const double x = s.mSize.width - kScrollerWidth;
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_rectangle(cr, x, 0, kScrollerWidth, s.mVerticalTrack);
    cairo_fill(cr);
    // An empty document gets a bare track, as its thumb was never computed.
    if (s.mDocument.height > 0)
    {
      cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
      cairo_rectangle(cr, x + 3, s.mVerticalThumb, kScrollerWidth - 6, s.mVerticalLength);
      cairo_fill(cr);
    }
  }
  if (state->mShowsHorizontal)
  {
    const double y = s.mSize.height - kScrollerWidth;
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_rectangle(cr, 0, y, s.mHorizontalTrack, kScrollerWidth);
    cairo_fill(cr);
    if (s.mDocument.width > 0)
    {
      cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
      cairo_rectangle(cr, s.mHorizontalThumb, y + 3, s.mHorizontalLength, kScrollerWidth - 6);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  CGContextEndCairoDrawing(context);
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

// NSObject and NSView must exist by now. The NSView implementations are fetched first because the
// overrides below call them, and ScrollInit later needs gClipViewClass to create its clip view.
void LoadTabAndScrollClasses()
{
  Class object = objc_getClass("NSObject");
  Class view = objc_getClass("NSView");
  gViewInit = class_getMethodImplementation(view, sel_registerName("initWithFrame:"));
  gViewDealloc = class_getMethodImplementation(view, sel_registerName("dealloc"));
  gViewSetFrame = class_getMethodImplementation(view, sel_registerName("setFrame:"));
  gViewSetFrameSize = class_getMethodImplementation(view, sel_registerName("setFrameSize:"));

  gItemClass = MakeStateClass(object, "NSTabViewItem", "_tabViewItemState");
  AddMethod(gItemClass, "initWithIdentifier:", ObjCImp(ItemInitWithIdentifier));
  AddMethod(gItemClass, "dealloc", ObjCImp(ItemDealloc));
  AddMethod(gItemClass, "setLabel:", ObjCImp(ItemSetLabel));
  AddMethod(gItemClass, "label", ObjCImp(ItemLabel));
  AddMethod(gItemClass, "setView:", ObjCImp(ItemSetView));
  AddMethod(gItemClass, "view", ObjCImp(ItemView));
  AddMethod(gItemClass, "identifier", ObjCImp(ItemIdentifier));
  AddMethod(gItemClass, "tabView", ObjCImp(ItemTabView));
  objc_registerClassPair(gItemClass);

  gTabViewClass = MakeStateClass(view, "NSTabView", "_tabViewState");
  AddMethod(gTabViewClass, "initWithFrame:", ObjCImp(TabViewInit));
  AddMethod(gTabViewClass, "dealloc", ObjCImp(TabViewDealloc));
  AddMethod(gTabViewClass, "addTabViewItem:", ObjCImp(TabViewAddItem));
  AddMethod(gTabViewClass, "removeTabViewItem:", ObjCImp(TabViewRemoveItem));
  AddMethod(gTabViewClass, "numberOfTabViewItems", ObjCImp(TabViewCount));
  AddMethod(gTabViewClass, "tabViewItemAtIndex:", ObjCImp(TabViewItemAtIndex));
  AddMethod(gTabViewClass, "indexOfTabViewItem:", ObjCImp(TabViewIndexOfItem));
  AddMethod(gTabViewClass, "selectedTabViewItem", ObjCImp(TabViewSelectedItem));
  AddMethod(gTabViewClass, "selectTabViewItem:", ObjCImp(TabViewSelectItem));
  AddMethod(gTabViewClass, "selectTabViewItemAtIndex:", ObjCImp(TabViewSelectItemAtIndex));
  AddMethod(gTabViewClass, "setDelegate:", ObjCImp(TabViewSetDelegate));
  AddMethod(gTabViewClass, "delegate", ObjCImp(TabViewDelegate));
  AddMethod(gTabViewClass, "contentRect", ObjCImp(TabViewContentRect));
  AddMethod(gTabViewClass, "setFrame:", ObjCImp(TabViewSetFrame));
  AddMethod(gTabViewClass, "setFrameSize:", ObjCImp(TabViewSetFrameSize));
  AddMethod(gTabViewClass, "mouseDown:", ObjCImp(TabViewMouseDown));
  AddMethod(gTabViewClass, "drawRect:", ObjCImp(TabViewDrawRect));
  objc_registerClassPair(gTabViewClass);

  gClipViewClass = MakeStateClass(view, "NSClipView", "_clipViewState");
  AddMethod(gClipViewClass, "initWithFrame:", ObjCImp(ClipInit));
  AddMethod(gClipViewClass, "dealloc", ObjCImp(ClipDealloc));
  AddMethod(gClipViewClass, "documentView", ObjCImp(ClipDocumentView));
  AddMethod(gClipViewClass, "setDocumentView:", ObjCImp(ClipSetDocumentView));
  AddMethod(gClipViewClass, "scrollToPoint:", ObjCImp(ClipScrollToPoint));
  AddMethod(gClipViewClass, "documentVisibleRect", ObjCImp(ClipDocumentVisibleRect));
  objc_registerClassPair(gClipViewClass);

  gScrollViewClass = MakeStateClass(view, "NSScrollView", "_scrollViewState");
  AddMethod(gScrollViewClass, "initWithFrame:", ObjCImp(ScrollInit));
  AddMethod(gScrollViewClass, "dealloc", ObjCImp(ScrollDealloc));
  AddMethod(gScrollViewClass, "contentView", ObjCImp(ScrollContentView));
  AddMethod(gScrollViewClass, "setContentView:", ObjCImp(ScrollSetContentView));
  AddMethod(gScrollViewClass, "documentView", ObjCImp(ScrollDocumentView));
  AddMethod(gScrollViewClass, "setDocumentView:", ObjCImp(ScrollSetDocumentView));
  AddMethod(gScrollViewClass, "documentVisibleRect", ObjCImp(ScrollDocumentVisibleRect));
  AddMethod(gScrollViewClass, "setHasVerticalScroller:", ObjCImp(ScrollSetHasVertical));
  AddMethod(gScrollViewClass, "hasVerticalScroller", ObjCImp(ScrollHasVertical));
  AddMethod(gScrollViewClass, "setHasHorizontalScroller:", ObjCImp(ScrollSetHasHorizontal));
  AddMethod(gScrollViewClass, "hasHorizontalScroller", ObjCImp(ScrollHasHorizontal));
  AddMethod(gScrollViewClass, "setAutohidesScrollers:", ObjCImp(ScrollSetAutohides));
  AddMethod(gScrollViewClass, "autohidesScrollers", ObjCImp(ScrollAutohides));
  AddMethod(gScrollViewClass, "setVerticalLineScroll:", ObjCImp(ScrollSetVerticalLine));
  AddMethod(gScrollViewClass, "verticalLineScroll", ObjCImp(ScrollVerticalLine));
  AddMethod(gScrollViewClass, "setHorizontalLineScroll:", ObjCImp(ScrollSetHorizontalLine));
  AddMethod(gScrollViewClass, "horizontalLineScroll", ObjCImp(ScrollHorizontalLine));
  AddMethod(gScrollViewClass, "setLineScroll:", ObjCImp(ScrollSetLine));
  AddMethod(gScrollViewClass, "showsVerticalScroller", ObjCImp(ScrollShowsVertical));
  AddMethod(gScrollViewClass, "showsHorizontalScroller", ObjCImp(ScrollShowsHorizontal));
  AddMethod(gScrollViewClass, "setFrame:", ObjCImp(ScrollSetFrame));
  AddMethod(gScrollViewClass, "setFrameSize:", ObjCImp(ScrollSetFrameSize));
  AddMethod(gScrollViewClass, "scrollWheel:", ObjCImp(ScrollWheel));
  AddMethod(gScrollViewClass, "mouseDown:", ObjCImp(ScrollMouseDown));
  AddMethod(gScrollViewClass, "mouseDragged:", ObjCImp(ScrollMouseDragged));
  AddMethod(gScrollViewClass, "mouseUp:", ObjCImp(ScrollMouseUp));
  AddMethod(gScrollViewClass, "drawRect:", ObjCImp(ScrollDrawRect));
  objc_registerClassPair(gScrollViewClass);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

id NSTabViewItemNew(id identifier)
{
  // Comes first because gItemClass is null until the classes are loaded. The caller owns the new
  // item.
  NSApplicationLoad();
  return ObjCSend<id, id>(class_createInstance(gItemClass, 0), "initWithIdentifier:", identifier);
}
