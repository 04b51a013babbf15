/*
 * Tests a button that shows the values of a parameter as a menu and writes the chosen one back.
 * The menu is modal, so its answer has to be queued before anything opens it: a test fills a
 * script, pushes AnswerMenu with it, then executes the action or clicks. While the menu is up,
 * AnswerMenu copies the entries into the script and picks one or dismisses the menu. Afterwards
 * the test compares the recorded entries, the parameter value and the counts of begun and ended
 * gestures.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamDropDownList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"
#include "GUI/OSX/NativeWidgetTestSupport.h"

namespace CGUIImageParamDropDownListTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIImageParamDropDownList;
using Corvel::DataModel::Objects::CEnumToText;
using Corvel::DataModel::Objects::kParamTypeInteger;
using namespace ParamWidgetTestSupport;

constexpr int kUp = 7;
constexpr int kDown = 8;

// Carries a test's answer into the modal menu and what was seen there back out. It has to outlive
// the menu, because the queue is given a bare pointer to it.
struct SScript
{
  std::vector<int> mPath;  // empty: dismiss
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
  int mRuns = 0;
};

// Runs while the menu is open. The entries are read before the choice, since choosing or
// dismissing ends the menu. A path that cannot be chosen also ends in a dismissal, so a wrong
// index shows up as a failed expectation.
void AnswerMenu(id window, void* context)
{
  SScript* script = static_cast<SScript*>(context);
  ++script->mRuns;
  Platform::AppKit::GetMenuInfo(window, script->mShown);
  if (script->mPath.empty() || !Platform::AppKit::ChooseMenuItem(window, script->mPath))
    Platform::AppKit::DismissMenu(window);
}

// A menu button on an integer parameter 0..4 at 1 (default 3), hosted by a native widget of a headless
// window; Execute shows the menu, which the script answers.
class MenuButtonTest : public ::testing::Test
{
protected:
  MenuButtonTest() : mParam(0.0, 4.0, 1.0, 3.0, kParamTypeInteger), mButton(&mParam.mParam)
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    mParent.CreateNativeInView(mHost.mContent);
    mButton.SetSize(C2DSize(20, 10));
    mButton.SetHost(&mParent, &mInput);
    // Takes the number of entries from the parameter: the integers 0 to 4 give 5.
    mButton.GetParamControl().ResetPositionsCount();
  }
  ~MenuButtonTest() override
  {
    mButton.SetHost(nullptr, nullptr);
    // A menu that did not open leaves its script queued, with a context that points to a local of
    // the finished test.
    Platform::AppKit::ClearModalScripts();
    mParent.Destroy();
  }
  void Run(SScript& script)
  {
    Platform::AppKit::PushModalScript(AnswerMenu, &script);
    mButton.GetAction().Execute();
  }

  // Declared before the button that is built on it, so it is destroyed after the button.
  SLoggedParam mParam;
  NativeWidgetTestSupport::SHostWindow mHost;
  NativeWidgetTestSupport::CTestWidget mParent;
  LightWidgetTestSupport::CTestInputManager mInput;
  CGUIImageParamDropDownList mButton;
};

TEST_F(MenuButtonTest, ShowsTheValueTextsWithTheCurrentOneChecked)
{
  mParam.mParam.GetParamInfo().SetMax(1.0);
  mParam.mParam.GetParamInfo().SetValueToText(new CEnumToText("Off;On", 0), 1);
  mParam.mParam.SetValue(1.0);
  // The fixture took the count from the range 0 to 4, so it is taken again for the range 0 to 1.
  mButton.GetParamControl().ResetPositionsCount();
  SScript script;
  Run(script);
  ASSERT_EQ(1, script.mRuns);
  ASSERT_EQ(2u, script.mShown.size());
  // A match at index 0 means that the title starts with the text; more may follow it.
  EXPECT_EQ(0u, script.mShown[0].mTitle.find("Off"));
  EXPECT_EQ(0u, script.mShown[1].mTitle.find("On"));
  EXPECT_FALSE(script.mShown[0].mChecked);
  EXPECT_TRUE(script.mShown[1].mChecked);
}

TEST_F(MenuButtonTest, ChoosingTheThirdOfFiveSetsTheMiddleInOneGesture)
{
  SScript script;
  script.mPath = {2};
  Run(script);
  ASSERT_EQ(5u, script.mShown.size());
  EXPECT_TRUE(script.mShown[1].mChecked);
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_DOUBLE_EQ(0.5, mButton.GetParamControl().GetPosition());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

// The empty path dismisses the menu. The gesture spans the showing of the menu, so it is logged
// even without a change.
TEST_F(MenuButtonTest, DismissedMenuChangesNothingButOpensAndClosesOneCapture)
{
  SScript script;
  Run(script);
  EXPECT_EQ(1, script.mRuns);
  EXPECT_DOUBLE_EQ(1.0, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(MenuButtonTest, OnePositionShowsOneEntryThatSetsPositionZero)
{
  mButton.GetParamControl().SetPositionsCount(1);
  // Moved away from 0 so that choosing the single entry has a visible effect.
  mParam.mParam.SetValue(3.0);
  SScript script;
  script.mPath = {0};
  Run(script);
  ASSERT_EQ(1u, script.mShown.size());
  EXPECT_EQ(0u, script.mShown[0].mTitle.find("0"));
  EXPECT_TRUE(script.mShown[0].mChecked);
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
}

// Executing still turns on and off again, which makes the two events, but no menu opens and no
// gesture begins.
TEST_F(MenuButtonTest, WithoutHostNothingShowsAndExecutingFiresTwice)
{
  mButton.SetHost(nullptr, nullptr);
  CorvelTest::CEventLog log;
  log.Watch(mButton.GetAction().GetExecutingChangedEvent(), "executing");
  SScript script;
  Run(script);
  EXPECT_EQ(0, script.mRuns);
  EXPECT_EQ(2, log.Count("executing"));
  EXPECT_EQ(0, mParam.Begins());
  EXPECT_FALSE(mButton.GetAction().IsExecuting());
}

TEST_F(MenuButtonTest, KeysStepThroughTheEntries)
{
  auto& keys = *mButton.GetKeyboardTarget();
  keys.OnKeyDown(CKeyEvent(kDown));
  keys.OnKeyUp(CKeyEvent(kDown));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  // Three presses without a release, as from a held key, go from 2 to 1, 0 and 0 and count as one
  // gesture.
  keys.OnKeyDown(CKeyEvent(kUp));
  keys.OnKeyDown(CKeyEvent(kUp));
  keys.OnKeyDown(CKeyEvent(kUp));
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());  // limited at the first entry
  keys.OnKeyUp(CKeyEvent(kUp));
  EXPECT_EQ(2, mParam.Begins());
  EXPECT_EQ(2, mParam.Ends());

  mButton.GetParamControl().SetReverse(true);
  keys.OnKeyDown(Character('+'));
  keys.OnKeyUp(Character('+'));
  EXPECT_DOUBLE_EQ(1.0, mParam.Value());  // towards the maximum value
  // The letter sets the default 3, and '+' and 'D' together add one Begin.
  keys.OnKeyDown(Character('D'));
  EXPECT_DOUBLE_EQ(3.0, mParam.Value());
  EXPECT_EQ(3, mParam.Begins());
}

// The gesture follows the key and not the value: it begins on the press and ends on the release,
// although there is no other entry to step to.
TEST_F(MenuButtonTest, KeyStepOnOnePositionOpensACaptureAndChangesNothing)
{
  mButton.GetParamControl().SetPositionsCount(1);
  auto& keys = *mButton.GetKeyboardTarget();
  keys.OnKeyDown(CKeyEvent(kDown));
  EXPECT_DOUBLE_EQ(1.0, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(0, mParam.Ends());
  keys.OnKeyUp(CKeyEvent(kDown));
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(MenuButtonTest, RightClickResets)
{
  mButton.GetMouseTarget()->OnRightButtonDown(CInputEvent(C2DPoint(2, 2)));
  mButton.GetMouseTarget()->OnRightButtonUp(CInputEvent(C2DPoint(2, 2)));
  EXPECT_DOUBLE_EQ(3.0, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(MenuButtonTest, ClickExecutesTheMenu)
{
  SScript script;
  script.mPath = {4};
  // Queued by hand, because Run would execute the action itself and the click has to do that here.
  Platform::AppKit::PushModalScript(AnswerMenu, &script);
  mButton.GetMouseTarget()->OnLeftButtonDown(CInputEvent(C2DPoint(2, 2)));
  mButton.GetMouseTarget()->OnLeftButtonUp(CInputEvent(C2DPoint(2, 2)));
  EXPECT_EQ(1, script.mRuns);
  EXPECT_DOUBLE_EQ(4.0, mParam.Value());
}

} // namespace
} // namespace CGUIImageParamDropDownListTestUnit
