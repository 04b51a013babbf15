/*
 * Checks the tab widget and the scrollable pane through the native views they create. For the
 * tabs, the item shown by AppKit is compared with the index the widget reports, both after calls
 * to SelectTab and after a mouse click. For the pane, the tests cover scrolling by line steps and
 * who deletes the content. Both fixtures start from a host window and a parent adapter, and give
 * the widget its size before calling Create.
 */
#include "Corvel/GUI/OSX/CTabWidget.h"

#include <gtest/gtest.h>

#include <string>

#include "Corvel/GUI/OSX/CScrollablePane.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "NativeWidgetTestSupport.h"
#include "Platform/AppKit/TabScrollViews.h"

namespace CTabWidgetTestUnit {
namespace {

namespace Core = Corvel::Core;
namespace GUI = Corvel::GUI;
using GUI::Widgets::CScrollablePane;
using GUI::Widgets::CTabWidget;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;

// A page that counts its deletions.
class CPage : public CTestWidget
{
public:
  explicit CPage(int* deleted = nullptr) : mDeleted(deleted) {}
  ~CPage() override
  {
    if (mDeleted != nullptr)
      ++*mDeleted;
  }
  int* mDeleted;
};

class CTabWidgetTest : public ::testing::Test
{
protected:
  CTabWidgetTest() : mParent(mHost.mContent) {}
  id TabView() { return static_cast<id>(mTabs.GetNativeHandle()); }
  id ShownItem() { return ObjCSend<id>(TabView(), "selectedTabViewItem"); }
  // Asks the native view and not the widget, so a test can compare the answer with GetSelectedTab.
  NSInteger Shown() { return ObjCSend<NSInteger, id>(TabView(), "indexOfTabViewItem:", ShownItem()); }
  // A separate function because ASSERT_TRUE needs one that returns void, which a constructor is
  // not. A failure leaves only this function, and the calling test goes on.
  void SetUpTabs()
  {
    mTabs.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(mTabs.Create(static_cast<GUI::IWidget*>(&mParent)));
    mTabs.AddTab(&mFirst, "General");
    mTabs.AddTab(&mSecond, "MIDI");
  }

  // Members are destroyed in reverse order: the tabs go first, while their pages still exist, then
  // the pages and the parent, and the window last.
  SHostWindow mHost;
  GUI::CWidgetAdapter mParent;
  CPage mFirst, mSecond;
  CTabWidget mTabs;
};

TEST_F(CTabWidgetTest, PagesBecomeItemsAndTheFirstIsShown)
{
  SetUpTabs();
  ASSERT_EQ(ObjCSend<NSInteger>(TabView(), "numberOfTabViewItems"), 2);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(ObjCSend<id>(ShownItem(), "view"), mFirst.GetNativeHandle());
  EXPECT_EQ(ObjCSend<id>(static_cast<id>(mFirst.GetNativeHandle()), "superview"), TabView());
  EXPECT_EQ(std::string(NSStringUTF8(ObjCSend<id>(ShownItem(), "label"))), "General");
  const CGRect content = ObjCSend<CGRect>(TabView(), "contentRect");
  const CGRect page = ObjCSend<CGRect>(static_cast<id>(mFirst.GetNativeHandle()), "frame");
  EXPECT_EQ(page.origin.x, content.origin.x);
  EXPECT_EQ(page.origin.y, content.origin.y);
  EXPECT_EQ(page.size.height, 100.0 - Platform::AppKit::kTabStripHeight) << "the page fills the content area";
  EXPECT_EQ(mTabs.GetSelectedTab(), 0);
}

TEST_F(CTabWidgetTest, SelectingAMissingTabStoresItAndShowsNoChange)
{
  SetUpTabs();
  mTabs.SelectTab(2);
  EXPECT_EQ(Shown(), 0) << "nothing changes on screen";
  // The answer is 0, the tab on screen, and not the 2 that was passed to SelectTab.
  EXPECT_EQ(mTabs.GetSelectedTab(), 0) << "the tab actually shown";
  mTabs.SelectTab(1);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(mTabs.GetSelectedTab(), 1);
}

TEST_F(CTabWidgetTest, AUserSelectionReachesTheStoredIndexThroughTheDelegate)
{
  SetUpTabs();
  // The strip runs along the top of the tab view; the second tab is the second kTabWidth pixels.
  Platform::AppKit::PostMouseEvent(mHost.mWindow, NSLeftMouseDown, mHost.Base(Platform::AppKit::kTabWidth + 10, 5), 1,
                                   0);
  // The release goes to the same point as the press, 10 pixels into the second tab, so that the
  // two make one click.
  Platform::AppKit::PostMouseEvent(mHost.mWindow, NSLeftMouseUp, mHost.Base(Platform::AppKit::kTabWidth + 10, 5), 1,
                                   0);
  EXPECT_EQ(Shown(), 1);
  ObjCSend(TabView(), "removeFromSuperview");  // GetSelectedTab must answer from the stored index alone
  EXPECT_EQ(mTabs.GetSelectedTab(), 1);
}

TEST_F(CTabWidgetTest, RemoveAllTabsKeepsTheStoredIndex)
{
  SetUpTabs();
  mTabs.SelectTab(1);
  // NSTabView changes its selection as items disappear. The delegate is off during the removal, so
  // these changes do not overwrite the stored 1.
  mTabs.RemoveAllTabs();
  EXPECT_EQ(ObjCSend<NSInteger>(TabView(), "numberOfTabViewItems"), 0);
  EXPECT_EQ(mTabs.GetSelectedTab(), 1) << "removing the shown tabs reported no selection";
  // Without its delegate the widget would no longer hear of tabs chosen by the user.
  EXPECT_NE(ObjCSend<id>(TabView(), "delegate"), nullptr) << "the delegate is back";
}

// ---- the scrollable pane ----

class CScrollablePaneTest : public ::testing::Test
{
protected:
  CScrollablePaneTest() : mParent(mHost.mContent) {}
  void SetUp() override
  {
    mPane.SetSize(Core::C2DSize(200, 100));
    ASSERT_TRUE(mPane.Create(static_cast<GUI::IWidget*>(&mParent)));
  }
  id ScrollView() { return static_cast<id>(mPane.GetNativeHandle()); }

  SHostWindow mHost;
  GUI::CWidgetAdapter mParent;
  CScrollablePane mPane;
};

TEST_F(CScrollablePaneTest, ContentIsPlacedFromTheTopLeftAndScrolledByLineSteps)
{
  auto* content = new CPage;
  content->SetSize(Core::C2DSize(200, 400));
  ASSERT_TRUE(content->Create(static_cast<GUI::IWidget*>(&mPane)));
  // The 1 hands the content to the pane, so the test does not delete it.
  mPane.SetContent(content, 1);
  mPane.SetVerticalLineScroll(20);
  mPane.SetVerticalScroller(true);
  EXPECT_EQ(ObjCSend<CGFloat>(ScrollView(), "verticalLineScroll"), 20.0);
  EXPECT_NE(ObjCSend<BOOL>(ScrollView(), "autohidesScrollers"), NO);
  id clip = ObjCSend<id>(ScrollView(), "contentView");
  // In a flipped view y grows downwards, which makes 0 the top of the content and larger values
  // positions further down.
  EXPECT_NE(ObjCSend<BOOL>(clip, "isFlipped"), NO);
  EXPECT_EQ(ObjCSend<id>(ScrollView(), "documentView"), content->GetNativeHandle());
  EXPECT_EQ(ObjCSend<CGRect>(ScrollView(), "documentVisibleRect").origin.y, 0.0) << "the top is shown first";

  struct SStep
  {
    CGFloat mDelta;
    CGFloat mTop;
  };
  // A step moves the top by minus delta times 20 and keeps it between 0 and 300, the content
  // height of 400 less the pane height of 100. From 0, -1 leads to 20, -3 to 80 and 2 back to 40;
  // 5 would lead to -60 and stops at 0, and -100 would lead to 2000 and stops at 300.
  const SStep steps[] = {{-1, 20}, {-3, 80}, {2, 40}, {5, 0}, {-100, 300}};
  for (SStep const& step : steps)
  {
    Platform::AppKit::PostScrollEvent(mHost.mWindow, mHost.Base(50, 50), step.mDelta, 0);
    EXPECT_EQ(ObjCSend<CGRect>(ScrollView(), "documentVisibleRect").origin.y, step.mTop) << step.mDelta;
    // Scrolling shows in the content's own frame: with the top at 80, its origin is at -80.
    EXPECT_EQ(ObjCSend<CGRect>(static_cast<id>(content->GetNativeHandle()), "frame").origin.y, -step.mTop);
  }
}

TEST_F(CScrollablePaneTest, OwnedContentIsDeletedWhenReplacedButKeptWhenSetAgain)
{
  int deleted = 0;
  auto* first = new CPage(&deleted);
  ASSERT_TRUE(first->Create(static_cast<GUI::IWidget*>(&mPane)));
  mPane.SetContent(first, 1);
  // Deleting the old content without comparing it with the new one would leave the pane with a
  // pointer to a deleted page.
  mPane.SetContent(first, 1);
  EXPECT_EQ(deleted, 0) << "the same owned content set again is kept";
  EXPECT_EQ(mPane.GetContent(), first);

  CPage lent(&deleted);
  ASSERT_TRUE(lent.Create(static_cast<GUI::IWidget*>(&mPane)));
  mPane.SetContent(&lent, 0);
  EXPECT_EQ(deleted, 1) << "the owned one is deleted when replaced";
  EXPECT_EQ(ObjCSend<id>(ScrollView(), "documentView"), lent.GetNativeHandle());
  // The lent page is a local variable and is destroyed before the pane, so the pane lets go of it
  // here.
  mPane.SetContent(nullptr, 0);
  EXPECT_EQ(ObjCSend<id>(ScrollView(), "documentView"), nullptr);
  EXPECT_EQ(deleted, 1) << "lent content is not deleted";
}

} // namespace
} // namespace CTabWidgetTestUnit
