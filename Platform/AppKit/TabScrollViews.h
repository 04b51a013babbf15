#pragma once
// NSTabView, NSTabViewItem, NSScrollView and NSClipView of the AppKit stand-in.
//
// NSTabView (a view) keeps its items in order, shows the selected item's view in its content area (below a
// tab strip of kTabStripHeight pixels, one tab of kTabWidth pixels per item; a click on a tab selects it) and
// tells its delegate (not retained) "tabView:didSelectTabViewItem:" after every change of selection. It answers
// "addTabViewItem:", "removeTabViewItem:", "numberOfTabViewItems", "tabViewItemAtIndex:",
// "indexOfTabViewItem:" (NSNotFound for an item it does not hold), "selectedTabViewItem",
// "selectTabViewItem:", "selectTabViewItemAtIndex:", "setDelegate:", "delegate" and "contentRect". Adding the
// first item selects it; removing the selected item selects the one now at its index (or the last one).
// Create items with NSTabViewItemNew or alloc/"initWithIdentifier:"; they answer "setLabel:", "label",
// "setView:", "view" (retained), "identifier" and "tabView".
//
// NSScrollView (a view) shows its document view through its clip view ("contentView", an NSClipView or a
// subclass; "setContentView:" replaces it), with vertical and horizontal scrollers of kScrollerWidth pixels
// that take room from the clip view while shown ("setHasVerticalScroller:", "setHasHorizontalScroller:",
// "setAutohidesScrollers:": shown only when the document is larger). "documentView" and "setDocumentView:"
// go to the clip view. A wheel step ("scrollWheel:", also what reaches it from the document) scrolls by the
// line step ("setVerticalLineScroll:", "setHorizontalLineScroll:", "setLineScroll:"; 10 at first), positive
// deltas towards the document's top. Dragging a scroller's thumb scrolls in proportion (the thumb's start
// along its track is the visible part's start in the document); a press on the track beside the thumb
// scrolls a page toward the pointer. "documentVisibleRect" is the visible part in the document's
// coordinates. NSClipView answers "documentView", "setDocumentView:" (retained), "scrollToPoint:" (a point of
// the document, kept within it) and "documentVisibleRect".

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Foundation.h"

// [[NSTabViewItem alloc] initWithIdentifier:identifier]: a new item (retain count 1).
id NSTabViewItemNew(id identifier);

namespace Platform {
namespace AppKit {

const int kTabStripHeight = 24;
const int kTabWidth = 80;
const int kScrollerWidth = 15;

} // namespace AppKit
} // namespace Platform
