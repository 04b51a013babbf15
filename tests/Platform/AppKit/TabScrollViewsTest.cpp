// NSTabView with its items and delegate; NSScrollView with its clip view, scrollers and line steps.
#include "Platform/AppKit/TabScrollViews.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace TabScrollViewsTestUnit {
namespace {

// A delegate class recording the indexes it is told about.
std::vector<NSInteger> gSelections;

// Records the item's index at the moment of the report; later removals can shift it, but the
// recorded value stays.
void DidSelect(id, SEL, id tabView, id item)
{
  gSelections.push_back(ObjCSend<NSInteger, id>(tabView, "indexOfTabViewItem:", item));
}

id NewDelegate()
{
  // The class is registered once and reused, since the runtime refuses a second class of the same
  // name. The caller owns the instance returned.
  static Class cls = nullptr;
  if (cls == nullptr)
  {
    cls = objc_allocateClassPair(NSClass("NSObject"), "TabScrollViewsTestDelegate", 0);
    class_addMethod(cls, sel_registerName("tabView:didSelectTabViewItem:"), ObjCImp(DidSelect), "v@:@@");
    objc_registerClassPair(cls);
  }
  return class_createInstance(cls, 0);
}

// Fixture with a tab view, a recording delegate and three items that are not yet added, so that
// the test sees what adding them does.
class TabViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    // The record is global and would otherwise still hold the selections of an earlier test.
    gSelections.clear();
    mTabView = NSViewNew(NSClass("NSTabView"), NSMakeRect(0, 0, 200, 124));
    mDelegate = NewDelegate();
    ObjCSend<void, id>(mTabView, "setDelegate:", mDelegate);
    for (int i = 0; i < 3; ++i)
    {
      id item = NSTabViewItemNew(nullptr);
      mPages.push_back(NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 10, 10)));
      ObjCSend<void, id>(item, "setView:", mPages.back());
      objc_release(mPages.back());  // the item keeps it
      mItems.push_back(item);
    }
  }
  void TearDown() override
  {
    // The delegate is released last, so it still exists while the tab view and the items go away.
    objc_release(mTabView);
    for (id item : mItems)
      objc_release(item);
    objc_release(mDelegate);
  }
  NSInteger Selected()
  {
    // Asks for the selected item first and then for its index, so the answer reflects the current
    // order after a removal.
    return ObjCSend<NSInteger, id>(mTabView, "indexOfTabViewItem:", ObjCSend<id>(mTabView, "selectedTabViewItem"));
  }

  id mTabView = nullptr;
  id mDelegate = nullptr;
  // Holds the references from creation until TearDown, so an item removed from the tab view can
  // still be queried.
  std::vector<id> mItems;
  // Borrowed pointers: each page is kept alive by its item, and so is valid as long as mItems
  // holds that item.
  std::vector<id> mPages;
};

TEST_F(TabViewTest, ItemsSelectionAndTheDelegate)
{
  for (id item : mItems)
    ObjCSend<void, id>(mTabView, "addTabViewItem:", item);
  EXPECT_EQ(ObjCSend<NSInteger>(mTabView, "numberOfTabViewItems"), 3);
  EXPECT_EQ(gSelections, std::vector<NSInteger>{0}) << "the first item added is selected";
  EXPECT_EQ(ObjCSend<id>(mPages[0], "superview"), mTabView);
  EXPECT_EQ(ObjCSend<id>(mPages[1], "superview"), nullptr) << "only the selected page is shown";
  // The page was made 10 by 10, so this size comes from the tab view: its full width, and 124 less
  // 24 for the strip.
  const CGRect frame = ObjCSend<CGRect>(mPages[0], "frame");
  EXPECT_EQ(frame.size.width, 200.0);
  EXPECT_EQ(frame.size.height, 100.0) << "below the tab strip";

  // Only the first call changes anything. The second repeats the selection and the third is out of
  // range with three items, so the record grows by a single 2.
  ObjCSend<void, NSInteger>(mTabView, "selectTabViewItemAtIndex:", 2);
  ObjCSend<void, NSInteger>(mTabView, "selectTabViewItemAtIndex:", 2);
  ObjCSend<void, NSInteger>(mTabView, "selectTabViewItemAtIndex:", 7);
  EXPECT_EQ(gSelections, (std::vector<NSInteger>{0, 2})) << "no report without a change";
  EXPECT_EQ(ObjCSend<id>(mPages[2], "superview"), mTabView);
  EXPECT_EQ(ObjCSend<id>(mPages[0], "superview"), nullptr);

  id stranger = NSTabViewItemNew(nullptr);
  const NSInteger index = ObjCSend<NSInteger, id>(mTabView, "indexOfTabViewItem:", stranger);
  EXPECT_EQ(index, static_cast<NSInteger>(NSNotFound));
  objc_release(stranger);

  // The selected item itself goes, so the selection falls back to index 1, which the delegate is
  // told; this is the last entry in the record checked at the end.
  ObjCSend<void, id>(mTabView, "removeTabViewItem:", mItems[2]);
  EXPECT_EQ(Selected(), 1) << "the one now last is selected";
  EXPECT_EQ(ObjCSend<id>(mItems[2], "tabView"), nullptr);
  ObjCSend<void, id>(mTabView, "setDelegate:", nullptr);
  // Item 0 is not the selected one: the selection stays on the same item, whose index drops from 1
  // to 0.
  ObjCSend<void, id>(mTabView, "removeTabViewItem:", mItems[0]);
  EXPECT_EQ(Selected(), 0) << "indexes follow the removal";
  EXPECT_EQ(gSelections, (std::vector<NSInteger>{0, 2, 1})) << "no delegate, no report";
}

TEST(ScrollViewTest, ClipViewDocumentScrollersAndLineSteps)
{
  Platform::AppKit::SetHeadless(true);
  id scroll = NSViewNew(NSClass("NSScrollView"), NSMakeRect(0, 0, 100, 80));
  id clip = ObjCSend<id>(scroll, "contentView");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ObjCSend<CGRect>(clip, "frame").size.width, 100.0);
  EXPECT_EQ(ObjCSend<CGFloat>(scroll, "verticalLineScroll"), 10.0);

  id document = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 100, 200));
  ObjCSend<void, id>(scroll, "setDocumentView:", document);
  // The scroll view keeps the document from here on, and the pointer below is borrowed.
  objc_release(document);
  EXPECT_EQ(ObjCSend<id>(clip, "documentView"), document);
  EXPECT_EQ(ObjCSend<id>(document, "superview"), clip);

  ObjCSend<void, BOOL>(scroll, "setHasVerticalScroller:", YES);
  EXPECT_EQ(ObjCSend<CGRect>(clip, "frame").size.width, 100.0 - Platform::AppKit::kScrollerWidth);
  ObjCSend<void, BOOL>(scroll, "setAutohidesScrollers:", YES);
  EXPECT_NE(ObjCSend<BOOL>(scroll, "showsVerticalScroller"), NO) << "the document is taller";
  // At 50 by 50 the document fits into 100 by 80. The scroll view is then given its own size
  // again, so that it lays itself out for the new document before the scroller is checked.
  ObjCSend<void, NSSize>(document, "setFrameSize:", NSSize{50, 50});
  ObjCSend<void, NSSize>(scroll, "setFrameSize:", NSSize{100, 80});
  EXPECT_EQ(ObjCSend<BOOL>(scroll, "showsVerticalScroller"), NO) << "hidden while everything fits";
  ObjCSend<void, NSSize>(document, "setFrameSize:", NSSize{100, 200});
  ObjCSend<void, NSSize>(scroll, "setFrameSize:", NSSize{100, 80});

  // Non-flipped clip view: the document's top is at the largest offset; a positive delta goes up.
  ObjCSend<void, NSPoint>(clip, "scrollToPoint:", NSPoint{0, 500});
  // The largest offset is 200 - 80 = 120, so the 500 asked for is cut to that.
  EXPECT_EQ(ObjCSend<CGRect>(scroll, "documentVisibleRect").origin.y, 120.0) << "kept within the document";
  ObjCSend<void, CGFloat>(scroll, "setVerticalLineScroll:", 20);
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 100, 80), NSTitledWindowMask);
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", scroll);
  // The event goes to the window at a point inside the scroll view. A delta of -2 moves down by 2
  // * 20 = 40, from 120 to 80.
  Platform::AppKit::PostScrollEvent(window, NSPoint{20, 20}, -2, 0);
  EXPECT_EQ(ObjCSend<CGRect>(scroll, "documentVisibleRect").origin.y, 80.0) << "two lines of 20 from the document";
  // Scrolling moves the document inside the clip view, so its frame origin is the negated offset.
  EXPECT_EQ(ObjCSend<CGRect>(document, "frame").origin.y, -80.0);

  // A replaced clip view takes over; the document is set on it again.
  id flipped = NSViewNew(NSClass("NSClipView"), NSMakeRect(0, 0, 10, 10));
  // Kept alive past its replacement, so that its superview can still be asked for.
  objc_retain(clip);
  ObjCSend<void, id>(scroll, "setContentView:", flipped);
  objc_release(flipped);
  EXPECT_EQ(ObjCSend<id>(scroll, "contentView"), flipped);
  EXPECT_EQ(ObjCSend<id>(clip, "superview"), nullptr);
  objc_release(clip);
  // The new clip view was made 10 by 10, so the scroll view must have resized it. The document is
  // not carried over, which is why documentView is null until it is set again.
  EXPECT_EQ(ObjCSend<CGRect>(flipped, "frame").size.height, 80.0);
  EXPECT_EQ(ObjCSend<id>(scroll, "documentView"), nullptr);
  objc_release(window);
  objc_release(scroll);
}

// Shift and the wheel scroll sideways, as the horizontal wheel does.
TEST(ScrollViewTest, ShiftAndTheWheelScrollSideways)
{
  Platform::AppKit::SetHeadless(true);
  id scroll = NSViewNew(NSClass("NSScrollView"), NSMakeRect(0, 0, 100, 80));
  // 300 wide but only 80 high, so there is room to scroll sideways and none to scroll vertically.
  id document = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 300, 80));
  ObjCSend<void, id>(scroll, "setDocumentView:", document);
  objc_release(document);
  id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 100, 80), NSTitledWindowMask);
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", scroll);
  Platform::AppKit::PostScrollEvent(window, NSPoint{20, 20}, -2, NSShiftKeyMask);
  EXPECT_EQ(ObjCSend<CGRect>(scroll, "documentVisibleRect").origin.x, 20.0) << "two columns of 10 to the right";
  // The opposite sign goes back left by one column: 20 - 10 = 10.
  Platform::AppKit::PostScrollEvent(window, NSPoint{20, 20}, 1, NSShiftKeyMask);
  EXPECT_EQ(ObjCSend<CGRect>(scroll, "documentVisibleRect").origin.x, 10.0);
  EXPECT_EQ(ObjCSend<CGRect>(scroll, "documentVisibleRect").origin.y, 0.0);
  objc_release(window);
  objc_release(scroll);
}

// A clip view that is flipped, as the scroll pane's is.
Class FlippedClipClass()
{
  // Built on first use and then shared by the cases, because a class name can be registered only
  // once.
  static Class const cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSClipView"), "TabScrollViewsTestFlippedClip", 0);
    class_addMethod(made, sel_registerName("isFlipped"), ObjCImp(+[](id, SEL) -> BOOL { return YES; }), "c@:");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

// Dragging a scroller's thumb scrolls in proportion; a press on the track beside it scrolls a page. The
// scroll view is 100 by 80 with a document of 400 along the scrolled axis: a thumb of a fifth of its track.
TEST(ScrollViewTest, DraggingAScrollersThumbScrolls)
{
  // A drag moves the document by its distance times document length over track length: 20 * 400 /
  // 80 = 100 vertically, 30 * 400 / 100 = 120 horizontally. Unflipped, the view starts at the far
  // end, so 320 - 100 = 220. The offset cannot pass 400 - 80 = 320. The press at 50 misses the
  // thumb, which covers 0 to 16, and moves one page of 80.
  const struct
  {
    char const* mName;
    bool mFlipped, mVertical;
    double mPress, mDrag;  // along the scroller, from the view's top or left edge
    double mOrigin;        // the visible part's start in the document, from its top or left edge
  } cases[] = {
      {"flipped, vertical: the thumb at the top, dragged 20 down", true, true, 8, 28, 100},
      {"not flipped, vertical: the thumb at the bottom, dragged 20 up", false, true, 72, 52, 220},
      {"dragged past the end, held at the end", true, true, 8, 300, 320},
      {"horizontal: the thumb at the left, dragged 30 right", true, false, 10, 40, 120},
      {"a press on the track below the thumb: one page down", true, true, 50, 50, 80},
  };
  Platform::AppKit::SetHeadless(true);
  for (auto const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    id window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 100, 80), NSTitledWindowMask);
    id scroll = NSViewNew(NSClass("NSScrollView"), NSMakeRect(0, 0, 100, 80));
    ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", scroll);
    objc_release(scroll);
    if (c.mFlipped)
    {
      // The clip view is swapped before the document is set, since a replaced clip view does not
      // pass its document on.
      id clip = NSViewNew(FlippedClipClass(), NSMakeRect(0, 0, 100, 80));
      ObjCSend<void, id>(scroll, "setContentView:", clip);
      objc_release(clip);
    }
    // Across the scrolled axis the document is exactly as large as the space beside the scroller,
    // so it overflows in one direction only.
    const double width = c.mVertical ? 100 - Platform::AppKit::kScrollerWidth : 400;
    const double height = c.mVertical ? 80 : 80 - Platform::AppKit::kScrollerWidth;
    id document = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, width, c.mVertical ? 400 : height));
    ObjCSend<void, id>(scroll, "setDocumentView:", document);
    objc_release(document);
    ObjCSend<void, BOOL>(scroll, c.mVertical ? "setHasVerticalScroller:" : "setHasHorizontalScroller:", YES);
    // Window points: the vertical scroller is the rightmost 15 columns; the horizontal one the lowest rows.
    auto at = [&](double along) {
      // Window y grows upwards while the cases count from the top, so a press at 8 becomes y 72.
      return c.mVertical ? NSPoint{92, 80 - along} : NSPoint{along, 7};
    };
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, at(c.mPress), 1, 0);
    // A stop halfway: two drag events must end at the same offset as one, so the steps must not
    // add up twice.
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDragged, at((c.mPress + c.mDrag) / 2), 1, 0);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDragged, at(c.mDrag), 1, 0);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, at(c.mDrag), 1, 0);
    const CGRect visible = ObjCSend<CGRect>(scroll, "documentVisibleRect");
    // mOrigin counts from the top, but an unflipped document's y counts from the bottom: y 100
    // with 80 visible gives 400 - 100 - 80 = 220.
    if (!c.mVertical)
      EXPECT_EQ(visible.origin.x, c.mOrigin);
    else
      EXPECT_EQ(c.mFlipped ? visible.origin.y : 400 - visible.origin.y - visible.size.height, c.mOrigin);
    objc_release(window);
  }
}

} // namespace
} // namespace TabScrollViewsTestUnit
