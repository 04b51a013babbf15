/*
 * Builds popup menus from folders and from connect commands, and checks the native menus that
 * result. The directory tests create files in a temporary folder, let CDirectoryMenuBuilder scan
 * it in Refresh, and then compare its entries, its bound parameters and strings, and a text form
 * of the menu. Selection runs both ways: setting the bound index or path, or choosing an item,
 * moves the builder's selection, and the builder writes the result back to the bound objects. The
 * connect tests execute CMenuItemConnect commands against a model with one action and one
 * parameter. The last tests pop a menu up over a host widget, with a script making the choice.
 */
#include "Corvel/AppEngine/SkinUIMenus.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/System/UserGesture.h"
#include "GUI/OSX/NativeWidgetTestSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"

namespace SkinUIMenusTestUnit {
namespace {

using namespace Corvel;
using AppEngine::CDirectoryMenuBuilder;
using AppEngine::CMenuItemConnect;

// The menu as text: items separated by ",", "*" after a checked item, "-" for a separator, a sub-menu's
// items in braces after its title.
std::string Describe(id menu)
{
  std::string text;
  const NSInteger count = ObjCSend<NSInteger>(menu, "numberOfItems");
  for (NSInteger i = 0; i < count; ++i)
  {
    id const item = ObjCSend<id, NSInteger>(menu, "itemAtIndex:", i);
    if (i > 0)
      text += ",";
    // A separator is finished here, so its title, state and sub-menu are not looked at.
    if (ObjCSend<BOOL>(item, "isSeparatorItem"))
    {
      text += "-";
      continue;
    }
    text += NSStringUTF8(ObjCSend<id>(item, "title"));
    if (ObjCSend<NSInteger>(item, "state") == NSOnState)
      text += "*";
    // The recursion puts the sub-menu in braces: a folder A holding a1 and a2, followed by a file
    // x, reads "A{a1,a2},x".
    if (ObjCSend<BOOL>(item, "hasSubmenu"))
      text += "{" + Describe(ObjCSend<id>(item, "submenu")) + "}";
  }
  return text;
}

std::string Describe(GUI::IMenu& menu)
{
  return Describe(static_cast<id>(menu.GetNativeMenu()));
}

// Target of a TCommand that calls Count through a member pointer, so it has to outlive the
// command.
struct SCounter
{
  void Count() { ++mCount; }
  int mCount = 0;
};

class DirectoryMenuTest : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    mSelectedIndex.GetParamInfo().SetMax(100.0);
    // The root index is -1 for a file stored under no root, so the range has to reach below zero.
    mRootIndex.GetParamInfo().SetMin(-1.0);
    mRootIndex.GetParamInfo().SetMax(10.0);
  }

  // Titles of the entries in entry order, separated by ",".
  std::string Titles() const
  {
    std::string text;
    for (CDirectoryMenuBuilder::SEntry const& entry : mBuilder.GetEntries())
      text += (text.empty() ? "" : ",") + entry.mTitle;
    return text;
  }

  void BindAll()
  {
    mBuilder.SetSelectedIndexParam(&mSelectedIndex);
    mBuilder.SetRootIndexParam(&mRootIndex);
    mBuilder.SetFileNameString(&mFileName);
    mBuilder.SetFilePathString(&mFilePath);
  }

  // Bound objects first: the builder detaches from them when it goes.
  DataModel::Objects::CCaptureParam mSelectedIndex;
  DataModel::Objects::CCaptureParam mRootIndex;
  DataModel::Objects::CCaptureString mFilePath;
  DataModel::Objects::CCaptureString mFileName;
  GUI::CPopupMenu mMenu;
  CDirectoryMenuBuilder mBuilder{&mMenu};
};

TEST_F(DirectoryMenuTest, FileTypesMatchExtensionsExactly)
{
  // The names cover an upper-case extension, a name with two dots, one with no extension and one
  // that starts with its only dot.
  for (char const* name : {"f.a", "g.b", "h.A", "i.c", "j.tar.a", "plain", ".a"})
    MakeFile(name);
  struct SCase
  {
    char const* mPatterns;
    char const* mTitles;
  };
  // Only the last extension is cut from a title, so j.tar.a shows as "j.tar". "*.*" and an empty
  // pattern also take "plain", which has no dot, and adding "*.a" to "*.*" does not narrow it. The
  // file named ".a" is expected in none of the lists, not even for "*.a".
  SCase const cases[] = {
      {"*.a;*.b", "f,g,j.tar"},
      {"*.*", "f,g,h,i,j.tar,plain"},
      {"", "f,g,h,i,j.tar,plain"},
      {"*.*;*.a", "f,g,h,i,j.tar,plain"},
      {"*.A", "h"},
  };
  for (SCase const& c : cases)
  {
    CDirectoryMenuBuilder builder(&mMenu);
    builder.AddFolder(mRoot.c_str());
    builder.SetFileTypes(c.mPatterns);
    builder.Refresh();
    std::string titles;
    for (CDirectoryMenuBuilder::SEntry const& entry : builder.GetEntries())
      titles += (titles.empty() ? "" : ",") + entry.mTitle;
    EXPECT_EQ(c.mTitles, titles) << c.mPatterns;
  }
}

TEST_F(DirectoryMenuTest, SubFoldersComeFirstInTheMenuAndTheirFilesFirstInTheEntries)
{
  MakeFolder("B");
  MakeFolder("A");
  MakeFile("y.txt");
  MakeFile("x.txt");
  MakeFile("B/b1.txt");
  MakeFile("A/a1.txt");
  MakeFile("A/a2.txt");
  mBuilder.AddFolder(mRoot.c_str());
  mBuilder.Refresh();
  // The folders were made as B, A and the files as y, x, so the order shown comes from sorting and
  // not from creation.
  EXPECT_EQ("A{a1,a2},B{b1},x,y", Describe(mMenu));
  // The entries flatten the menu depth first: a1 is 0, a2 is 1, b1 is 2, x is 3 and y is 4.
  EXPECT_EQ("a1,a2,b1,x,y", Titles());
  EXPECT_EQ(PathOf("A/a1.txt"), mBuilder.GetEntries()[0].mPath);
  // No root paths were added, so the entry keeps its full path and has no root.
  EXPECT_EQ(-1, mBuilder.GetEntries()[0].mRootIndex);

  // A missing folder adds nothing; the existing one still does.
  CDirectoryMenuBuilder twoFolders(&mMenu);
  twoFolders.AddFolder(PathOf("missing").c_str());
  twoFolders.AddFolder(PathOf("B").c_str());
  // Both builders share mMenu, and this refresh replaces what the first one put there.
  twoFolders.Refresh();
  EXPECT_EQ("b1", Describe(mMenu));
}

TEST_F(DirectoryMenuTest, FileUnderTheSecondRootIsStoredRelativeToIt)
{
  MakeFolder("one");
  MakeFolder("two/sub");
  MakeFile("two/sub/f.a");
  mBuilder.AddFolder(PathOf("two").c_str());
  // The empty part between the two semicolons takes up no index, so "two" is root 1 and not root
  // 2.
  mBuilder.AddRootPaths((PathOf("one") + ";;" + PathOf("two")).c_str());
  BindAll();
  mBuilder.Refresh();
  ASSERT_EQ(1u, mBuilder.GetEntries().size());
  EXPECT_EQ("sub/f.a", mBuilder.GetEntries()[0].mPath);
  EXPECT_EQ(1, mBuilder.GetEntries()[0].mRootIndex);
  // No entry of that path under root 0: the one under another root is taken.
  EXPECT_EQ(0, mBuilder.FindEntry("sub/f.a", 0));
  // FindEntry compares the whole stored path, so the bare file name of "sub/f.a" finds nothing.
  EXPECT_EQ(-1, mBuilder.FindEntry("f.a", -1));

  mSelectedIndex.SetValue(0.0);
  mBuilder.SelectFile(0);
  // The path string gets the path relative to the root, so the root index is needed with it to
  // locate the file.
  EXPECT_STREQ("sub/f.a", mFilePath.GetValue());
  EXPECT_STREQ("f", mFileName.GetValue());
  EXPECT_EQ(1.0, mRootIndex.GetValue());
}

// Roots that differ only in letter case are different folders: a file is stored under the one that holds it.
TEST_F(DirectoryMenuTest, RootIndexComparesPathsExactly)
{
  MakeFolder("Lib");
  MakeFolder("lib");
  MakeFile("lib/f.a");
  mBuilder.AddFolder(PathOf("lib").c_str());
  mBuilder.AddRootPaths((PathOf("Lib") + ";" + PathOf("lib")).c_str());
  mBuilder.Refresh();
  ASSERT_EQ(1u, mBuilder.GetEntries().size());
  // A comparison that ignored case would already match "Lib" and give 0.
  EXPECT_EQ(1, mBuilder.GetEntries()[0].mRootIndex);
  EXPECT_EQ("f.a", mBuilder.GetEntries()[0].mPath);
}

TEST_F(DirectoryMenuTest, SelectedIndexParameterSelectsTheTruncatedEntry)
{
  for (char const* name : {"a.x", "b.x", "c.x", "d.x"})
    MakeFile(name);
  mBuilder.AddFolder(mRoot.c_str());
  BindAll();
  SCounter selections;
  Core::TCommand<SCounter> count(&selections, &SCounter::Count);
  mMenu.GetSelectionEvents().AddListener(&count);
  mBuilder.Refresh();
  // Refresh lowers the maximum from the fixture's 100 to the last entry index, 3 for four files.
  EXPECT_EQ(3.0, mSelectedIndex.GetParamInfo().GetMax());
  EXPECT_EQ(-1, mBuilder.GetSelectedIndex());

  // 2.9 is cut to 2, where rounding would pick entry 3, and the whole number is written back to
  // the parameter. The write-back raises no second selection event, so the count below is 1.
  mSelectedIndex.SetValue(2.9);
  EXPECT_EQ(2, mBuilder.GetSelectedIndex());
  EXPECT_EQ(2.0, mSelectedIndex.GetValue());
  EXPECT_EQ(PathOf("c.x"), mFilePath.GetValue());
  EXPECT_STREQ("c", mFileName.GetValue());
  EXPECT_EQ(-1.0, mRootIndex.GetValue());
  EXPECT_EQ("a,b,c*,d", Describe(mMenu));
  EXPECT_EQ(1, selections.mCount);

  mSelectedIndex.SetValue(0.0);
  EXPECT_EQ("a*,b,c,d", Describe(mMenu));
  EXPECT_EQ(2, selections.mCount);

  // An index beyond the entries (the range widened by someone else) selects nothing.
  mSelectedIndex.GetParamInfo().SetMax(100.0);
  // With four entries, 10 is out of range: the earlier selection, its check mark and the event
  // count all stay as they were.
  mSelectedIndex.SetValue(10.0);
  EXPECT_EQ(0, mBuilder.GetSelectedIndex());
  EXPECT_EQ("a*,b,c,d", Describe(mMenu));
  EXPECT_EQ(2, selections.mCount);
  // The command is a local while the menu belongs to the fixture, so it must be taken off the menu
  // before the test body ends.
  mMenu.GetSelectionEvents().RemoveAllListenersOf(&count);
}

TEST_F(DirectoryMenuTest, FilePathStringSelectsItsEntry)
{
  for (char const* name : {"a.x", "b.x"})
    MakeFile(name);
  mBuilder.AddFolder(mRoot.c_str());
  BindAll();
  mBuilder.Refresh();
  // The doubled slash still finds the entry, whose path has a single one, so the two are not
  // compared character by character.
  mFilePath.SetValue((mRoot + "//b.x").c_str());
  EXPECT_EQ(1, mBuilder.GetSelectedIndex());
  EXPECT_EQ(1.0, mSelectedIndex.GetValue());
  EXPECT_EQ("a,b*", Describe(mMenu));
  // A path with no entry clears the selection and its check mark, whereas an index out of range
  // leaves both alone.
  mFilePath.SetValue("elsewhere.x");
  EXPECT_EQ(-1, mBuilder.GetSelectedIndex());
  EXPECT_EQ("a,b", Describe(mMenu));
}

TEST_F(DirectoryMenuTest, RefreshKeepsTheSelectedFile)
{
  struct SCase
  {
    char const* mName;
    bool mBindPath;
  };
  for (SCase const c : {SCase{"selected entry", false}, SCase{"file path string", true}})
  {
    // Each case gets its own folder, because the a.x added below would otherwise already be there
    // in the second case.
    std::string const folder = std::string(c.mBindPath ? "path" : "entry") + "/";
    MakeFolder(folder);
    MakeFile(folder + "b.x");
    MakeFile(folder + "d.x");
    DataModel::Objects::CCaptureParam selectedIndex;
    DataModel::Objects::CCaptureString filePath;
    CDirectoryMenuBuilder builder(&mMenu);
    builder.AddFolder(PathOf(folder).c_str());
    builder.SetSelectedIndexParam(&selectedIndex);
    if (c.mBindPath)
      builder.SetFilePathString(&filePath);
    builder.Refresh();
    builder.SelectFile(1);
    EXPECT_EQ("b,d*", Describe(mMenu)) << c.mName;

    // a.x sorts before the others and moves d from index 1 to 2. Keeping the index instead of the
    // file would now select b.
    MakeFile(folder + "a.x");
    builder.Refresh();
    EXPECT_EQ(2, builder.GetSelectedIndex()) << c.mName;
    EXPECT_EQ(2.0, selectedIndex.GetValue()) << c.mName;
    EXPECT_EQ("a,b,d*", Describe(mMenu)) << c.mName;

    // A refresh with nothing new on disk must keep the check mark too.
    builder.Refresh();
    EXPECT_EQ("a,b,d*", Describe(mMenu)) << c.mName;
    builder.Disconnect();
  }
}

TEST_F(DirectoryMenuTest, ChoosingAnItemSelectsItsFile)
{
  MakeFile("a.x");
  MakeFile("b.x");
  mBuilder.AddFolder(mRoot.c_str());
  BindAll();
  mBuilder.Refresh();
  // The argument is a position in the menu. Without sub-folders it equals the entry index, so 1 is
  // b.x.
  mMenu.OnItemSelected(1);
  EXPECT_EQ(1, mBuilder.GetSelectedIndex());
  EXPECT_EQ(PathOf("b.x"), mFilePath.GetValue());
}

// Only the user's own menu choice makes the chosen file readable for the skin: not a choice outside a
// gesture (a script or a load), nor one inside a timer or load within an input, nor a change of the
// selection with a gesture open.
TEST_F(DirectoryMenuTest, OnlyTheUsersMenuChoiceGrantsItsFile)
{
  MakeFile("a.x");
  MakeFile("b.x");
  enum EWay
  {
    kMenu,
    kSelection
  };
  struct SCase
  {
    char const* mName;
    EWay mWay;
    bool mGesture;
    bool mClosedInside;
    bool mGranted;
  } const cases[] = {
      {"menu choice in a gesture", kMenu, true, false, true},
      {"menu choice without a gesture", kMenu, false, false, false},
      {"menu choice in a timer within an input", kMenu, true, true, false},
      {"selection index set in a gesture", kSelection, true, false, false},
  };
  for (SCase const& c : cases)
  {
    // The grants are new for each case, so one given in an earlier case cannot make a later one
    // pass.
    auto const grants = std::make_shared<AppEngine::CSkinFileGrants>();
    GUI::CPopupMenu menu;
    CDirectoryMenuBuilder builder(&menu);
    builder.SetFileGrants(grants);
    builder.AddFolder(mRoot.c_str());
    builder.SetSelectedIndexParam(&mSelectedIndex);
    builder.Refresh();
    {
      // The closing scope is created after the gesture scope and so lies inside it. Locals are
      // destroyed in reverse order, which ends the inner scope first. A null pointer means that
      // the case does without that scope.
      std::unique_ptr<System::CUserGestureScope> gesture(c.mGesture ? new System::CUserGestureScope() : nullptr);
      std::unique_ptr<System::CNoUserGestureScope> closed(c.mClosedInside ? new System::CNoUserGestureScope()
                                                                          : nullptr);
      if (c.mWay == kMenu)
      {
        menu.OnItemSelected(1);
      }
      else
      {
        // The change is wrapped in a capture, as an edit through a control would be, and still
        // grants nothing.
        mSelectedIndex.BeginCapture();
        mSelectedIndex.SetValue(1.0);
        mSelectedIndex.EndCapture();
      }
    }
    // The selection moves in all the cases; only the grant depends on how it was made.
    EXPECT_EQ(1, builder.GetSelectedIndex()) << c.mName;
    EXPECT_EQ(c.mGranted, grants->HoldsForReading(PathOf("b.x"))) << c.mName;
    // The grant is narrow: it covers neither the other file nor the folder, and it holds for
    // reading only, so Holds stays false even for the chosen file.
    EXPECT_FALSE(grants->HoldsForReading(PathOf("a.x"))) << c.mName;
    EXPECT_FALSE(grants->HoldsForReading(mRoot)) << c.mName;
    EXPECT_FALSE(grants->Holds(PathOf("b.x"))) << c.mName;
    builder.Disconnect();
    // Moves the shared parameter away from 1, so that setting 1 in a later case is a change again.
    // The builder is disconnected first and does not follow this reset.
    mSelectedIndex.SetValue(-1.0);
  }
}

class MenuItemConnectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    mAction = new DataModel::Objects::CAction(new Core::TCommand<SCounter>(&mRuns, &SCounter::Count), 1);
    mAction->GetActionInfo().SetName("Go");
    mBuild.mModel.AddAction("go", mAction, nullptr, 1);
    mChecked = new DataModel::Objects::CCaptureParam();
    mChecked->GetParamInfo().SetMax(1.0);
    mBuild.mModel.AddParam("checked", mChecked, nullptr, 1);
  }

  // A connect command over the menu (or the parent item) with the given fields.
  CMenuItemConnect* Item(char const* name, char const* action, char const* checked, CMenuItemConnect* parent = nullptr)
  {
    // An item gets either the menu or a parent, not both; with a parent it goes into the parent's
    // sub-menu.
    CMenuItemConnect* const item = new CMenuItemConnect(parent != nullptr ? nullptr : &mMenu, parent,
                                                        mBuild.mFactory.get());
    item->SetName(name);
    item->SetActionId(action);
    item->SetCheckedParamId(checked);
    mItems.emplace_back(item);
    return item;
  }

  AppEngine::Testing::CModelBuild mBuild;
  GUI::CPopupMenu mMenu;
  SCounter mRuns;
  DataModel::Objects::CAction* mAction = nullptr;
  // A plain pointer to an object that the model owns, not to be used after mModel.Clear().
  DataModel::Objects::CCaptureParam* mChecked = nullptr;
  // Keeps the commands alive for the whole test, since a nested item holds a pointer to its
  // parent. Being declared last, they are destroyed before the menu and the model they refer to.
  std::vector<std::unique_ptr<CMenuItemConnect>> mItems;
};

TEST_F(MenuItemConnectTest, ItemsSeparatorsAndMissingActions)
{
  // The action's own name, "Go", is shown in place of the item's name "Run".
  EXPECT_TRUE(Item("Run", "go", "")->Execute());
  CMenuItemConnect* const separator = Item("", "", "");
  separator->SetSeparator(true);
  EXPECT_TRUE(separator->Execute());
  EXPECT_TRUE(Item("Plain", "", "")->Execute());
  // An unknown action makes Execute return false, yet an item is still added with a title that
  // tells of the problem.
  EXPECT_FALSE(Item("Lost", "nowhere", "")->Execute());
  EXPECT_EQ("Go,-,Plain,Action Not Found", Describe(mMenu));
  mMenu.OnItemSelected(0);
  EXPECT_EQ(1, mRuns.mCount);
}

TEST_F(MenuItemConnectTest, NestedItemsGoIntoTheParentsSubMenu)
{
  // An item with sub-items shows its own name, "More", although it names an action too.
  CMenuItemConnect* const parent = Item("More", "go", "");
  parent->SetHasSubItems(true);
  EXPECT_TRUE(parent->Execute());
  EXPECT_TRUE(Item("Inner", "", "", parent)->Execute());
  // Running the parent again adds no second sub-menu.
  EXPECT_TRUE(parent->Execute());
  EXPECT_EQ("More{Inner}", Describe(mMenu));

  // Without a menu to add to, nothing is added and nothing fails.
  CMenuItemConnect orphan(nullptr, nullptr, mBuild.mFactory.get());
  orphan.SetName("x");
  EXPECT_TRUE(orphan.Execute());
}

TEST_F(MenuItemConnectTest, CheckMarkFollowsItsParameter)
{
  // Set before Execute, so the first mark comes from building the item and the later ones from the
  // parameter's changes. 0.5 already counts as checked; cutting it to a whole number would leave
  // the item unmarked.
  mChecked->SetValue(0.5);
  EXPECT_TRUE(Item("A", "", "checked")->Execute());
  EXPECT_EQ("A*", Describe(mMenu));
  mChecked->SetValue(0.0);
  EXPECT_EQ("A", Describe(mMenu));
  mChecked->SetValue(1.0);
  EXPECT_EQ("A*", Describe(mMenu));
  // As with a missing action, the result is false but the item is added, here without a mark.
  EXPECT_FALSE(Item("B", "", "missing")->Execute());
  EXPECT_EQ("A*,B", Describe(mMenu));
  // The model owns the listener and the parameter: clearing it releases both cleanly.
  mBuild.mModel.Clear();
}

TEST(PopupMenuWidgetTest, NothingIsShownWithoutAParent)
{
  Platform::AppKit::SetHeadless(true);
  Platform::AppKit::ClearModalScripts();
  AppEngine::CPopupMenuWidget popup;
  popup.GetMenu().AddItem("a", "");
  EXPECT_EQ(nullptr, popup.GetPopupWidget());
  popup.Popup();
  // A null window is accepted but supplies no parent, so the second Popup has nothing to show the
  // menu over either.
  EXPECT_TRUE(popup.AttachToWindow(nullptr));
  popup.Popup();
  EXPECT_EQ(0, Platform::AppKit::GetModalScriptCount());
}

struct SMenuScript
{
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
};

// Plays the user in the menu's modal loop. The items are copied first, because choosing one ends
// the menu. The path {0} means the first item of the top level, and if it cannot be chosen the
// menu is dismissed so that Popup still returns.
void ChooseFirstItem(id window, void* context)
{
  Platform::AppKit::GetMenuInfo(window, static_cast<SMenuScript*>(context)->mShown);
  if (!Platform::AppKit::ChooseMenuItem(window, {0}))
    Platform::AppKit::DismissMenu(window);
}

TEST(PopupMenuWidgetTest, PopupShowsTheMenuOverTheParentWidget)
{
  NativeWidgetTestSupport::SHostWindow host;
  NativeWidgetTestSupport::CTestWidget parent;
  ASSERT_TRUE(parent.CreateNativeInView(host.mContent));
  Platform::AppKit::ClearModalScripts();
  SCounter runs;
  DataModel::Objects::CAction* const action =
      new DataModel::Objects::CAction(new Core::TCommand<SCounter>(&runs, &SCounter::Count), 1);
  action->GetActionInfo().SetName("Run");
  {
    // The inner block ends the popup's life before the parent widget it is attached to is
    // destroyed.
    AppEngine::CPopupMenuWidget popup;
    popup.GetMenu().AddActionItem(action, 1, "");
    // Attaching to no window first does not get in the way of the widget attached next.
    popup.AttachToWindow(nullptr);
    EXPECT_TRUE(popup.AttachToWidget(&parent));
    EXPECT_EQ(&parent, popup.GetPopupWidget());
    SMenuScript script;
    Platform::AppKit::PushModalScript(&ChooseFirstItem, &script);
    popup.Popup();
    ASSERT_EQ(1u, script.mShown.size());
    EXPECT_EQ("Run", script.mShown[0].mTitle);
    EXPECT_EQ(1, runs.mCount);
    popup.Disconnect();
  }
  Platform::AppKit::ClearModalScripts();
  parent.Destroy();
}

} // namespace
} // namespace SkinUIMenusTestUnit
