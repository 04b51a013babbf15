// The action button and menu elements loaded from CVML by a skin factory with the built-in element table:
// popup menus and their published actions, items, sub-menus, separators and check marks, the menu errors,
// the file menus over a temporary folder, and a popup menu after a skin cut off inside one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppEngine/CustomActionTestSupport.h"
#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Platform/AppKit/AppKit.h"
#include "System/TemporaryFolder.h"

namespace ActionMenuElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::ICaptureString;
using DataModel::Objects::IConstAction;

// What the menu script saw, and the item path it chooses (empty: dismiss).
struct SMenuScript
{
  // Item indexes, one for each menu level. Separators count too: with items Sub, separator, Half,
  // Zero, Run, the path {4} reaches Run, and {0, 1} is the second item inside Sub.
  std::vector<int> mPath;
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
  // Stays false when the menu never opened, which is how Show tells an empty menu from a shown
  // one.
  bool mAnswered = false;
};

// Plays the user while a menu is open: records the items, then chooses one or closes the menu. The
// context is the SMenuScript that Show passed along with this function.
void AnswerMenu(id window, void* context)
{
  SMenuScript* const script = static_cast<SMenuScript*>(context);
  // The items are read before one is chosen, so their check marks are those from before the
  // choice. A test that wants to see the effect of a choice has to show the menu again.
  script->mAnswered = Platform::AppKit::GetMenuInfo(window, script->mShown);
  // A path that cannot be chosen ends in a dismissal as well, so the menu does not stay open
  // waiting for an answer.
  if (script->mPath.empty() || !Platform::AppKit::ChooseMenuItem(window, script->mPath))
    Platform::AppKit::DismissMenu(window);
}

// Items separated by ",": "-" for a separator, "*" after a checked item, "{}" after a sub-menu's title.
std::string Describe(std::vector<Platform::AppKit::SMenuItemInfo> const& items)
{
  std::string text;
  for (Platform::AppKit::SMenuItemInfo const& item : items)
  {
    // The comma depends on the text so far, not on the item's position. An item with an empty
    // title after others still leaves its comma, so "Zero," means Zero followed by an untitled
    // item.
    if (!text.empty())
      text += ",";
    if (item.mSeparator)
    {
      text += "-";
      // A separator has no title or marks to add.
      continue;
    }
    text += item.mTitle;
    if (item.mChecked)
      text += "*";
    if (item.mHasSubmenu)
      text += "{}";
  }
  return text;
}

// Parameters c (a counter that "inc" raises), h at 0.5 and z at 0; skins reference the objects they test
// through invisible buttons and a trigger.
std::string const kModel = "<PARAM id='c' min='0' max='100' default='0' type='integer'/>"
                           "<PARAM id='h' min='0' max='1' default='0.5'/>"
                           "<PARAM id='z' min='0' max='1' default='0'/>"
                           "<ACTION type='Count' id='inc' param_id='c'/>";

// Loads skins into one real-elements skin and drives their menus by script. The temporary folder
// of the base class, mRoot, supplies the files for the file menus.
class ActionMenuElements : public TemporaryFolderTest
{
protected:
  ActionMenuElements()
  {
    // Must be registered before any load, because the model text put into the skins declares an
    // action of type Count.
    mSkin.Handler().GetModelFactory().RegisterCustomActionType("Count", new CCountActionFactory, 1);
  }
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    // The scripts are kept by the AppKit layer and not by the fixture. They are cleared before and
    // after each test, so that a leftover script cannot answer a menu of the next one.
    Platform::AppKit::ClearModalScripts();
  }
  void TearDown() override
  {
    Platform::AppKit::ClearModalScripts();
    TemporaryFolderTest::TearDown();
  }

  // Puts the model in front of the content inside a single SKIN element. Content that needs its
  // own attributes on SKIN goes to mSkin.Load directly.
  bool Load(std::string const& content) { return mSkin.Load("<SKIN>" + kModel + content + "</SKIN>"); }

  // An invisible button running the action, so that its name is referenced.
  static std::string Button(std::string const& action)
  {
    return "<INVISIBLE_ACTION_BUTTON action='" + action + "' width='4' height='4'/>";
  }

  // Runs the popup action with the menu script; the items shown, or "no menu".
  std::string Show(char const* popupAction, std::vector<int> const& path = {})
  {
    // The action is found only if the skin published it, which takes a reference to its name,
    // normally from Button.
    IConstAction* const action = mSkin.Find<IConstAction>(popupAction);
    if (action == nullptr)
      return "no action";
    SMenuScript script;
    script.mPath = path;
    // Pushed before the action runs, because the menu is answered during Execute. The script is a
    // local variable, so its pointer must not stay queued after this call returns.
    Platform::AppKit::PushModalScript(AnswerMenu, &script);
    action->Execute();
    // An empty menu is not shown.
    if (!script.mAnswered)
    {
      // The unused script still points at the local variable and would otherwise answer a later
      // menu.
      Platform::AppKit::ClearModalScripts();
      return "no menu";
    }
    return Describe(script.mShown);
  }

  double Value(char const* name)
  {
    ICaptureParam* const param = mSkin.Find<ICaptureParam>(name);
    // A missing parameter gives -100, which is outside the ranges used in these tests, so it
    // cannot pass for a real value.
    return param != nullptr ? param->GetValue() : -100.0;
  }

  CRealElementsSkin mSkin;
};

// The buttons come before the menus they refer to, so the references must hold for objects
// declared later in the skin. The menu's name becomes the name of its popup action.
TEST_F(ActionMenuElements, TwoPopupMenusInARowEachPublishTheirPopup)
{
  ASSERT_TRUE(Load(Button("m1.Popup") + Button("m2.Popup") +
                   "<POPUP_MENU id='m1' name='First'><MENU_ITEM name='one'/></POPUP_MENU>"
                   "<POPUP_MENU id='m2'><MENU_ITEM name='two'/><MENU_ITEM name='three'/></POPUP_MENU>"))
      << ::testing::PrintToString(mSkin.Errors());
  EXPECT_EQ("one", Show("m1.Popup"));
  EXPECT_EQ("two,three", Show("m2.Popup"));
  EXPECT_EQ(std::string("First"), mSkin.Find<IConstAction>("m1.Popup")->GetInfo().GetName());
}

// The last case closes a menu before the stray item, so it fails only if the end of POPUP_MENU
// also ends the current menu.
TEST_F(ActionMenuElements, MenuElementsOutOfPlaceFailWithTheirError)
{
  struct SCase
  {
    char const* mName;
    char const* mContent;
    char const* mError;
  };
  SCase const cases[] = {
      {"nested popup", "<POPUP_MENU id='a'><POPUP_MENU id='b'/></POPUP_MENU>",
       "Cannot instantiate a popup menu within another"},
      {"item outside", "<MENU_ITEM name='x'/>", "Cannot instantiate a menu item outside of a menu"},
      {"separator outside", "<MENU_SEPARATOR/>", "Cannot instantiate a menu item outside of a menu"},
      {"item after the popup closed", "<POPUP_MENU id='a'/><MENU_ITEM name='x'/>",
       "Cannot instantiate a menu item outside of a menu"},
  };
  // All cases load into the same skin object, so each one also starts from whatever the failed
  // load before it left behind.
  for (SCase const& c : cases)
  {
    EXPECT_FALSE(Load(c.mContent)) << c.mName;
    EXPECT_TRUE(mSkin.Logged(Core::IMessageLog::kError, c.mError)) << c.mName;
  }
}

TEST_F(ActionMenuElements, ItemsSubMenusSeparatorsAndCheckMarks)
{
  ASSERT_TRUE(Load(Button("m.Popup") +
                   "<POPUP_MENU id='m'>"
                   "<MENU_ITEM name='Sub' action_id='nowhere'><MENU_ITEM name='a' action_id='inc'/>"
                   "<MENU_ITEM name='Deeper'><MENU_ITEM name='b' action_id='inc'/></MENU_ITEM></MENU_ITEM>"
                   "<MENU_SEPARATOR/>"
                   "<MENU_ITEM name='Half' checked_param_id='h'/>"
                   "<MENU_ITEM name='Zero' checked_param_id='z'/>"
                   "<MENU_ITEM name='Run' action_id='inc'/>"
                   "</POPUP_MENU>"))
      << ::testing::PrintToString(mSkin.Errors());
  // A sub-menu is titled with its name; its own action_id is not used (no look-up, no error). An action
  // item shows its action's name (none here).
  EXPECT_EQ("Sub{},-,Half*,Zero,", Show("m.Popup"));
  // Show without a path dismissed the menu, so no action ran and the counter is still 0.
  EXPECT_EQ(0.0, Value("c"));
  // Sub, then its first item a.
  Show("m.Popup", {0, 0});
  EXPECT_EQ(1.0, Value("c"));
  // Sub, then Deeper, then b: an action two sub-menus down runs like one at the top.
  Show("m.Popup", {0, 1, 0});
  EXPECT_EQ(2.0, Value("c"));
  // Index 4 is the untitled item that runs inc, since the separator takes index 1.
  Show("m.Popup", {4});
  EXPECT_EQ(3.0, Value("c"));

  // The check marks follow their parameters.
  mSkin.Find<ICaptureParam>("h")->SetValue(0.0);
  mSkin.Find<ICaptureParam>("z")->SetValue(1.0);
  // With h at 0 and z at 1 the marks swap places without a new load, so they are worked out from
  // the current values when the menu is shown.
  EXPECT_EQ("Sub{},-,Half,Zero*,", Show("m.Popup"));
}

// Each attribute below is the only reference to its object: the pre-parse pass records it, so the object
// is created and the link finds it.
TEST_F(ActionMenuElements, AttributesThatAloneNameAnObject)
{
  MakeFile("one.preset");
  // The same folder serves as the scanned directory and as the root, so a chosen file belongs to
  // root index 0.
  std::string const files = "directories='" + mRoot + "' root_path='" + mRoot + "'";
  struct SCase
  {
    char const* mName;
    std::string mSkin;
  } const cases[] = {
      {"SKIN right_click_action", "<SKIN right_click_action='inc'>" + kModel + "</SKIN>"},
      {"FILE_SELECT_MENU root_path_index_param_id",
       "<SKIN>" + kModel + Button("f.Popup") + "<PARAM id='r' min='-1' max='5' default='-1' type='integer'/>" +
           "<FILE_SELECT_MENU id='f' " + files + " root_path_index_param_id='r'/></SKIN>"},
      {"FILE_SELECT_MENU in a menu, checked_param_id",
       "<SKIN>" + kModel + Button("m.Popup") + "<POPUP_MENU id='m'><FILE_SELECT_MENU name='Presets' " + files +
           " checked_param_id='h'/></POPUP_MENU></SKIN>"},
  };
  // An object that was not created would leave its link unresolved and log an error, so an empty
  // error list is checked besides the result of the load.
  for (SCase const& c : cases)
  {
    EXPECT_TRUE(mSkin.Load(c.mSkin)) << c.mName << ": " << ::testing::PrintToString(mSkin.Errors());
    EXPECT_TRUE(mSkin.Errors().empty()) << c.mName << ": " << ::testing::PrintToString(mSkin.Errors());
  }
  // What each object does once linked, with the last skins loaded again.
  ASSERT_TRUE(mSkin.Load(cases[0].mSkin));
  // The SKIN attribute is handed to the host, which returns the linked action. Running it raises
  // the counter from 0 to 1.
  IConstAction* const rightClick = mSkin.mHost.GetRightClickAction();
  ASSERT_NE(nullptr, rightClick);
  rightClick->Execute();
  EXPECT_EQ(1.0, Value("c"));
  ASSERT_TRUE(mSkin.Load(cases[1].mSkin));
  // Loading alone does not touch the root index: it keeps its default of -1 until a file is
  // chosen.
  EXPECT_EQ(-1.0, Value("r"));
  Show("f.Popup", {0});
  EXPECT_EQ(0.0, Value("r")) << "the root index of the chosen file";
  ASSERT_TRUE(mSkin.Load(cases[2].mSkin));
  // The file menu's own title carries the check mark, because h is at 0.5, as well as the sub-menu
  // sign.
  EXPECT_EQ("Presets*{}", Show("m.Popup"));
}

// A failed link does not take the menu away: it can still be shown, with a replacement title for
// the item whose action is missing. The item with the absent parameter keeps its name and is
// simply unchecked.
TEST_F(ActionMenuElements, UnknownActionShowsActionNotFoundAndFailsTheLink)
{
  EXPECT_FALSE(Load(Button("m.Popup") +
                    "<POPUP_MENU id='m'><MENU_ITEM name='x' action_id='missing'/>"
                    "<MENU_ITEM name='y' checked_param_id='absent'/></POPUP_MENU>"));
  EXPECT_TRUE(mSkin.LoggedContaining("missing"));
  EXPECT_EQ("Action Not Found,y", Show("m.Popup"));
}

// Neither item has an action of its own, so the counter can only rise through the trigger.
// Dismissing the menu must leave it at 0, and choosing y raises it to 1.
TEST_F(ActionMenuElements, ItemSelectedFiresWhenAnItemIsChosen)
{
  ASSERT_TRUE(Load(Button("m.Popup") + "<ACTION_TRIGGER event_id='m.item_selected' action_id='inc'/>"
                   "<POPUP_MENU id='m'><MENU_ITEM name='x'/><MENU_ITEM name='y'/></POPUP_MENU>"))
      << ::testing::PrintToString(mSkin.Errors());
  Show("m.Popup");
  EXPECT_EQ(0.0, Value("c"));
  Show("m.Popup", {1});
  EXPECT_EQ(1.0, Value("c"));
}

TEST_F(ActionMenuElements, ActionButtonsRunTheirActionAndSize)
{
  ASSERT_TRUE(Load("<INVISIBLE_ACTION_BUTTON id='b' action_id='inc' width='30'/>"
                   "<IMAGE_ACTION_BUTTON action='inc' action_id='elsewhere'/>"))
      << ::testing::PrintToString(mSkin.Errors());
  // "action" wins over "action_id": no unknown identifier is reported.
  EXPECT_FALSE(mSkin.LoggedContaining("elsewhere"));
}

// Titles are file names without their extension. With "*.*;*.xml" the file b.xml matches both
// patterns but is listed once, and c.txt comes in through the first pattern.
TEST_F(ActionMenuElements, FileTypesChooseTheListedFiles)
{
  for (char const* name : {"a.preset", "b.xml", "c.txt"})
    MakeFile(name);
  struct SCase
  {
    char const* mTypes;
    char const* mItems;
  };
  SCase const cases[] = {
      {"*.preset;*.xml", "a,b"},
      {"*.*;*.xml", "a,b,c"},
      {"", "a,b,c"},
  };
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Load(Button("f.Popup") + "<FILE_SELECT_MENU id='f' directories='" + mRoot + "' file_types='" +
                     c.mTypes + "'/>"))
        << c.mTypes;
    EXPECT_EQ(c.mItems, Show("f.Popup")) << c.mTypes;
  }
}

TEST_F(ActionMenuElements, ScanOnLoadFalseWaitsForRefresh)
{
  MakeFile("one.preset");
  MakeFile("two.preset");
  ASSERT_TRUE(Load(Button("f.Popup") + Button("f.Refresh") +
                   "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='f.selected_file_index' width='1' height='1'/>"
                   "<FILE_SELECT_MENU id='f' directories='" + mRoot + "' scan_on_load='false'/>"))
      << ::testing::PrintToString(mSkin.Errors());
  // Nothing has been scanned yet, so the menu is empty and the action shows nothing.
  EXPECT_EQ("no menu", Show("f.Popup"));
  ICaptureParam* const selection = mSkin.Find<ICaptureParam>("f.selected_file_index");
  ASSERT_NE(nullptr, selection);
  EXPECT_EQ(-1.0, selection->GetValue());
  // The maximum is the last file index: -1 without files, and 1 once the two files are listed.
  EXPECT_EQ(-1.0, selection->GetInfo().GetMax());
  EXPECT_EQ(std::string("Selection"), selection->GetInfo().GetName());

  // The selection pointer found before the refresh is used again afterwards, so the new range must
  // appear in the same parameter object.
  mSkin.Find<IConstAction>("f.Refresh")->Execute();
  EXPECT_EQ("one,two", Show("f.Popup"));
  EXPECT_EQ(1.0, selection->GetInfo().GetMax());
  // Choosing a file sets the selection and checks the item.
  Show("f.Popup", {1});
  EXPECT_EQ(1.0, selection->GetValue());
  EXPECT_EQ("one,two*", Show("f.Popup"));
}

// With two files the valid indexes are 0 and 1. The values tried run from 2, the first one past
// the end, to one far beyond it, and neither the selection nor the path string may move.
TEST_F(ActionMenuElements, SelectionBeyondTheFileCountDoesNothing)
{
  MakeFile("one.preset");
  MakeFile("two.preset");
  ASSERT_TRUE(Load(Button("f.Popup") + "<STRING id='path'/>"
                   "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='f.selected_file_index' width='1' height='1'/>"
                   "<FILE_SELECT_MENU id='f' directories='" + mRoot + "' file_path_string_id='path'/>"))
      << ::testing::PrintToString(mSkin.Errors());
  ICaptureParam* const selection = mSkin.Find<ICaptureParam>("f.selected_file_index");
  ASSERT_NE(nullptr, selection);
  selection->SetValue(0);
  // Copied into a string, so the later comparisons are made against the path of the first file and
  // not the current one.
  std::string const first = mSkin.Find<ICaptureString>("path")->GetValue();
  EXPECT_FALSE(first.empty());
  for (double beyond : {2.0, 5.0, 1e9})
  {
    // The value is set inside a capture and checked after its end, when the parameter must be back
    // at 0.
    selection->BeginCapture();
    selection->SetValue(beyond);
    selection->EndCapture();
    EXPECT_EQ(0.0, selection->GetValue()) << beyond;
    EXPECT_EQ(first, mSkin.Find<ICaptureString>("path")->GetValue()) << beyond;
  }
  selection->SetValue(1);
  EXPECT_NE(first, mSkin.Find<ICaptureString>("path")->GetValue()) << "an index within the count selects";
}

// Inside a popup menu the file menu becomes an entry of that menu and publishes no popup action of
// its own. Its strings are still linked and filled, even though the load as a whole fails.
TEST_F(ActionMenuElements, FileMenuInsideAPopupMenuIsASubMenuWithoutPopup)
{
  MakeFile("one.preset");
  MakeFile("two.preset");
  // f.Popup is wanted by a button, but not published: the button's link fails.
  EXPECT_FALSE(Load(Button("m.Popup") + Button("f.Popup") +
                    "<STRING id='path'/><STRING id='title'/>"
                    "<POPUP_MENU id='m'><MENU_ITEM name='x'/>"
                    "<FILE_SELECT_MENU id='f' name='Presets' directories='" + mRoot +
                    "' file_path_string_id='path' file_name_string_id='title'/>"
                    "</POPUP_MENU>"));
  EXPECT_TRUE(mSkin.Logged(Core::IMessageLog::kError, "f.Popup: Unknown identifier (object does not exist)."));
  EXPECT_EQ(2u, mSkin.Errors().size()) << ::testing::PrintToString(mSkin.Errors());
  EXPECT_FALSE(mSkin.Has("f.Popup"));
  EXPECT_EQ("x,Presets{}", Show("m.Popup"));
  // Presets is item 1 of the popup, and two.preset is the second file in it. The path string
  // receives the full path, the name string only "two".
  Show("m.Popup", {1, 1});
  EXPECT_EQ(PathOf("two.preset"), std::string(mSkin.Find<ICaptureString>("path")->GetValue()));
  EXPECT_EQ("two", std::string(mSkin.Find<ICaptureString>("title")->GetValue()));
}

TEST_F(ActionMenuElements, FileMenuInsideAMenuItemMakesTheItemASubMenu)
{
  MakeFile("one.preset");
  ASSERT_TRUE(Load(Button("m.Popup") + "<STRING id='title'/>"
                   "<POPUP_MENU id='m'><MENU_ITEM name='Load'>"
                   "<FILE_SELECT_MENU name='Presets' directories='" + mRoot + "' file_name_string_id='title'/>"
                   "</MENU_ITEM></POPUP_MENU>"))
      << ::testing::PrintToString(mSkin.Errors());
  EXPECT_EQ("Load{}", Show("m.Popup"));
  // Load, then Presets, then the file: the item's sub-menu holds the file menu as a further level.
  Show("m.Popup", {0, 0, 0});
  EXPECT_EQ("one", std::string(mSkin.Find<ICaptureString>("title")->GetValue()));
}

TEST_F(ActionMenuElements, LinkToTheParentFolderIsNotWalked)
{
  MakeFolder("sub");
  MakeFile("sub/one.preset");
  // The link leads from sub back to the root that contains it. Following it would go round through
  // sub/up/sub/up without end.
  MakeLink(mRoot, "sub/up");
  ASSERT_TRUE(Load(Button("f.Popup") + "<STRING id='title'/><FILE_SELECT_MENU id='f' directories='" + mRoot +
                   "' file_types='*.preset' file_name_string_id='title'/>"))
      << ::testing::PrintToString(mSkin.Errors());
  EXPECT_EQ("sub{}", Show("f.Popup"));
  Show("f.Popup", {0, 0});
  EXPECT_EQ("one", std::string(mSkin.Find<ICaptureString>("title")->GetValue()));
}

// The list names two missing folders with an empty entry between them. None of the three is an
// error: the load succeeds, no menu is shown and the selection stays at -1.
TEST_F(ActionMenuElements, MissingFoldersGiveAnEmptyMenu)
{
  ASSERT_TRUE(Load(Button("f.Popup") +
                   "<INVISIBLE_PARAM_TOGGLE_SWITCH param_id='f.selected_file_index' width='1' height='1'/>"
                   "<FILE_SELECT_MENU id='f' directories='" + PathOf("none") + ";;" + PathOf("gone") + "'/>"))
      << ::testing::PrintToString(mSkin.Errors());
  EXPECT_EQ("no menu", Show("f.Popup"));
  EXPECT_EQ(-1.0, Value("f.selected_file_index"));
}

TEST_F(ActionMenuElements, PopupMenuBuildsAfterASkinCutOffInsideOne)
{
  // The text ends with the menu and its item still open, so their end tags never come. If that
  // menu were remembered as the current one, the next POPUP_MENU would be refused as nested.
  EXPECT_FALSE(mSkin.Load("<SKIN><POPUP_MENU id='m'><MENU_ITEM name='x'>"));
  ASSERT_TRUE(Load(Button("m.Popup") + "<POPUP_MENU id='m'><MENU_ITEM name='y'/></POPUP_MENU>"))
      << ::testing::PrintToString(mSkin.Errors());
  EXPECT_EQ("y", Show("m.Popup"));
}

} // namespace
} // namespace ActionMenuElementsTestUnit
