/*
 * Shows menus without a user and checks indexes, choices, enabling and ownership. A test fills an
 * SScript with the path to choose, Show queues AnswerMenu with it, and AnswerMenu then picks the
 * item or dismisses the menu. The outcome is read from the result of ShowAt, the event counters
 * and the run count of the command.
 */
#include "Corvel/GUI/OSX/CMenu.h"

#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CAction.h"
#include "GUI/OSX/NativeWidgetTestSupport.h"

namespace CMenuTestUnit {
namespace {

using namespace Corvel;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;
using NativeWidgetTestSupport::SCounter;
using Corvel::DataModel::Objects::CAction;
using Corvel::GUI::CMenu;
using Corvel::GUI::CPopupMenu;

// Counts its deletions.
class CCountedMenu : public CMenu
{
public:
  CCountedMenu(char const* title, int& deleted) : CMenu(title), mDeleted(deleted) {}
  ~CCountedMenu() override { ++mDeleted; }
  // Refers to a counter of the test, which can still be read after the menu is gone.
  int& mDeleted;
};

// The path holds one index per menu level: {1, 1} is the second item of the submenu at index 1.
// mShown receives the items that were on screen.
struct SScript
{
  std::vector<int> mPath;  // empty: dismiss
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
};

void AnswerMenu(id window, void* context)
{
  SScript* script = static_cast<SScript*>(context);
  Platform::AppKit::GetMenuInfo(window, script->mShown);
  // A path that cannot be chosen, such as one to a disabled item, ends in a dismissal too, so the
  // menu is closed either way.
  if (script->mPath.empty() || !Platform::AppKit::ChooseMenuItem(window, script->mPath))
    Platform::AppKit::DismissMenu(window);
}

class CMenuTest : public ::testing::Test
{
protected:
  // Members are built in the order of their declaration, so the counter exists before the command
  // that points to it, and the command before the action.
  CMenuTest() : mCommand(&mRuns, &SCounter::Count), mAction(&mCommand, 0)
  {
    mAction.GetActionInfo().SetName("Undo");
    mParent.CreateNativeInView(mHost.mContent);
    Platform::AppKit::ClearModalScripts();
  }
  ~CMenuTest() override
  {
    // A script that no menu has used up must not answer a menu of the next test.
    Platform::AppKit::ClearModalScripts();
    mParent.Destroy();
  }

  int Show(CPopupMenu& menu, SScript& script)
  {
    // The script has to be queued first, because ShowAt returns only once the menu has been
    // answered.
    Platform::AppKit::PushModalScript(AnswerMenu, &script);
    return menu.ShowAt(&mParent, mParent.ClientToScreen(Core::C2DPoint(5, 5)));
  }

  SHostWindow mHost;
  CTestWidget mParent;
  SCounter mRuns;
  Core::TCommand<SCounter> mCommand;
  CAction mAction;
};

TEST_F(CMenuTest, AddsAnswerSuccessiveIndexes)
{
  CMenu sub("More");  // outlives the menu that uses it
  CPopupMenu menu;
  EXPECT_EQ(menu.AddItem("Plain", ""), 0);
  EXPECT_EQ(menu.AddSeparator(), 1);
  EXPECT_EQ(menu.AddSubMenu(&sub, 0), 2);
  EXPECT_EQ(menu.AddActionItem(&mAction, 0, ""), 3);
  EXPECT_STREQ(sub.GetTitle(), "More");
  id item = ObjCSend<id, NSInteger>(static_cast<id>(menu.GetNativeMenu()), "itemAtIndex:", 3);
  EXPECT_STREQ(NSStringUTF8(ObjCSend<id>(item, "title")), "Undo");
}

TEST_F(CMenuTest, DismissedPopupAnswersMinusOneAndFiresNothing)
{
  CPopupMenu menu;
  menu.AddItem("One", "");
  menu.AddItem("Two", "");
  CEventCounter selections(menu.GetSelectionEvents());
  SScript script;
  EXPECT_EQ(Show(menu, script), -1);
  EXPECT_EQ(script.mShown.size(), 2u);
  EXPECT_EQ(selections.Get(), 0);
  script.mPath = {1};
  EXPECT_EQ(Show(menu, script), 1);
  EXPECT_EQ(selections.Get(), 1);
  script.mPath.clear();
  EXPECT_EQ(Show(menu, script), -1);  // every showing starts without a choice
}

TEST_F(CMenuTest, ChoiceInASubMenuFiresItsEventAndTheParents)
{
  CMenu sub("Sub");
  CPopupMenu menu;
  sub.AddItem("A", "");
  sub.AddActionItem(&mAction, 0, "");
  menu.AddItem("Top", "");
  menu.AddSubMenu(&sub, 0);
  CEventCounter subSelections(sub.GetSelectionEvents());
  CEventCounter selections(menu.GetSelectionEvents());
  SScript script;
  // Index 1 of the popup is the submenu, and index 1 in there is the action item, so the command
  // of the action runs as well.
  script.mPath = {1, 1};
  Show(menu, script);
  EXPECT_EQ(subSelections.Get(), 1);
  EXPECT_EQ(selections.Get(), 1);
  EXPECT_EQ(mRuns.mCount, 1);
  menu.DetachListeners(true);
}

TEST_F(CMenuTest, ActionItemFollowsTheAction)
{
  mAction.Enable(false);
  CPopupMenu menu;
  menu.AddActionItem(&mAction, 0, "");
  // Fetched once and kept, so the checks below show that Enable changes the existing native item.
  id item = ObjCSend<id, NSInteger>(static_cast<id>(menu.GetNativeMenu()), "itemAtIndex:", 0);
  EXPECT_EQ(ObjCSend<BOOL>(item, "isEnabled"), NO);
  mAction.Enable(true);
  EXPECT_EQ(ObjCSend<BOOL>(item, "isEnabled"), YES);
  mAction.Enable(false);
  EXPECT_EQ(ObjCSend<BOOL>(item, "isEnabled"), NO);
  // A disabled item cannot be chosen.
  SScript script;
  script.mPath = {0};
  // The choice is refused, AnswerMenu dismisses the menu instead, and the answer is -1 as for an
  // empty path.
  EXPECT_EQ(Show(menu, script), -1);
  EXPECT_EQ(mRuns.mCount, 0);
  menu.CheckItem(0, true);
  EXPECT_EQ(ObjCSend<NSInteger>(item, "state"), NSOnState);
}

TEST_F(CMenuTest, RecursiveClearDeletesOwnedSubMenus)
{
  int deleted = 0;
  CPopupMenu menu;
  CCountedMenu* sub = new CCountedMenu("Sub", deleted);
  sub->AddSubMenu(new CCountedMenu("Inner", deleted), 1);
  sub->AddItem("x", "");
  menu.AddSubMenu(sub, 1);
  menu.AddItem("y", "");
  menu.Clear(true);
  // Clearing reaches both levels: the popup owns the outer menu, and that one owns the inner one,
  // as the 1 passed to AddSubMenu says.
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(ObjCSend<NSInteger>(static_cast<id>(menu.GetNativeMenu()), "numberOfItems"), 0);
  EXPECT_EQ(menu.AddItem("again", ""), 0);
}

} // namespace
} // namespace CMenuTestUnit
