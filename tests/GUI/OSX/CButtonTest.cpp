/*
 * Runs buttons and check boxes against real AppKit controls in a host window, and once without any
 * view. Settings made before creation are stored and must show up in the native control, which the
 * tests inspect through its cell and button info. Clicks come from the widget, from the native
 * view or from a posted key, and counters or a recording handler show what reached the program.
 */
#include "Corvel/GUI/OSX/CButton.h"

#include <vector>

#include <gtest/gtest.h>

#include "GUI/OSX/NativeWidgetTestSupport.h"
#include "Platform/AppKit/Controls.h"

namespace CButtonTestUnit {
namespace {

using namespace Corvel;
using NativeWidgetTestSupport::CEventCounter;
using NativeWidgetTestSupport::CTestWidget;
using NativeWidgetTestSupport::SHostWindow;
using Corvel::GUI::Widgets::CButton;
using Corvel::GUI::Widgets::CCheckBoxBase;

// A check box whose handler records IsChecked at each click.
class CRecordingCheckBox : public CCheckBoxBase, public GUI::IButtonEventsHandler
{
public:
  // The box is its own handler, so each click comes back to OnButtonClicked on the same object,
  // where IsChecked can be read in the middle of the event.
  GUI::IButtonEventsHandler* GetEventsHandler() override { return this; }
  void OnButtonClicked() override { mSeen.push_back(IsChecked()); }
  std::vector<bool> mSeen;
};

class CButtonsTest : public ::testing::Test
{
protected:
  CButtonsTest() { mParent.CreateNativeInView(mHost.mContent); }
  // The parent's view is destroyed while mHost still exists; mHost is declared first and therefore
  // goes last.
  ~CButtonsTest() override { mParent.Destroy(); }

  id DefaultCell() { return ObjCSend<id>(mHost.mWindow, "defaultButtonCell"); }
  // The window names its default button by cell, not by view, so this is what DefaultCell has to
  // be compared with.
  static id CellOf(GUI::IWidget& widget) { return ObjCSend<id>(static_cast<id>(widget.GetNativeHandle()), "cell"); }

  SHostWindow mHost;
  CTestWidget mParent;
};

TEST_F(CButtonsTest, DefaultBeforeCreationBecomesTheWindowsDefaultAndReturnClicksIt)
{
  CButton button;
  button.SetText("Ok");
  button.SetDefault(true);
  // Without a view there is no window to tell, so the wish is only stored; Create then passes it
  // on.
  EXPECT_EQ(DefaultCell(), nullptr);
  ASSERT_TRUE(button.Create(static_cast<GUI::IWidget*>(&mParent)));
  EXPECT_EQ(DefaultCell(), CellOf(button));
  Platform::AppKit::SButtonInfo info;
  ASSERT_TRUE(Platform::AppKit::GetButtonInfo(static_cast<id>(button.GetNativeHandle()), info));
  EXPECT_EQ(info.mTitle, "Ok");
  EXPECT_EQ(info.mType, 0);
  EXPECT_EQ(info.mBezel, 1);
  // Connected before the key is posted, so that the click it causes is counted.
  CEventCounter clicks(button.GetClickEvent());
  Platform::AppKit::PostKeyEvent(mHost.mWindow, NSKeyDown, "\r", 36, 0);
  EXPECT_EQ(clicks.Get(), 1);
}

TEST_F(CButtonsTest, SetDefaultFalseOnAnotherButtonKeepsTheDefault)
{
  CButton ok, cancel;
  ASSERT_TRUE(ok.Create(static_cast<GUI::IWidget*>(&mParent)));
  ASSERT_TRUE(cancel.Create(static_cast<GUI::IWidget*>(&mParent)));
  ok.SetDefault(true);
  // This button never was the default, so clearing its flag must not take the default away from
  // ok.
  cancel.SetDefault(false);
  EXPECT_EQ(DefaultCell(), CellOf(ok));
  ok.SetDefault(false);
  EXPECT_EQ(DefaultCell(), nullptr);
}

TEST_F(CButtonsTest, ClickFiresTheClickEventOnce)
{
  CButton button;
  ASSERT_TRUE(button.Create(static_cast<GUI::IWidget*>(&mParent)));
  CEventCounter clicks(button.GetClickEvent());
  button.Click();
  EXPECT_EQ(clicks.Get(), 1);
  // A disabled button ignores Click, so the count stays at 1.
  button.Enable(false);
  button.Click();
  EXPECT_EQ(clicks.Get(), 1);
}

TEST_F(CButtonsTest, CheckBoxLookAndStateInTheHandler)
{
  CRecordingCheckBox box;
  box.SetPushButtonLook(true);
  box.SetText("Learn");
  ASSERT_TRUE(box.Create(static_cast<GUI::IWidget*>(&mParent)));
  id view = static_cast<id>(box.GetNativeHandle());
  Platform::AppKit::SButtonInfo info;
  ASSERT_TRUE(Platform::AppKit::GetButtonInfo(view, info));
  EXPECT_EQ(info.mTitle, "Learn") << "a caption set before creation shows";
  EXPECT_EQ(info.mType, 1);
  EXPECT_EQ(info.mBezel, 1);
  // Changes the look of a view that already exists: the type goes from 1 to 3 while the bezel
  // stays at 1.
  box.SetPushButtonLook(false);
  ASSERT_TRUE(Platform::AppKit::GetButtonInfo(view, info));
  EXPECT_EQ(info.mType, 3);
  EXPECT_EQ(info.mBezel, 1);

  CEventCounter changes(box.GetStateChangedEvent());
  ObjCSend<void, id>(view, "performClick:", nullptr);
  ObjCSend<void, id>(view, "performClick:", nullptr);
  // The first click is seen as true and the second as false, so the state has already changed when
  // the handler runs.
  EXPECT_EQ(box.mSeen, (std::vector<bool>{true, false}));
  EXPECT_EQ(changes.Get(), 2);
  box.SetChecked(true);
  EXPECT_TRUE(box.IsChecked());
}

// No window is involved. Text and the default flag are kept by the button and Click still fires
// its event, but the check box does not remember SetChecked without a view.
TEST(CButtonWithoutView, SettersStoreAndClickRunsTheHandling)
{
  CButton button;
  button.SetText("Later");
  button.SetDefault(true);
  EXPECT_STREQ(button.GetText(), "Later");
  EXPECT_TRUE(button.IsDefault());
  CEventCounter clicks(button.GetClickEvent());
  button.Click();
  EXPECT_EQ(clicks.Get(), 1);
  CRecordingCheckBox box;
  box.SetChecked(true);
  EXPECT_FALSE(box.IsChecked());
}

} // namespace
} // namespace CButtonTestUnit
