/*
 * Checks a button that mirrors an action: its text, its enabled state and the command it runs. The
 * fixture chains a counter, a command and an action, so a click on an enabled button shows up as
 * one more run. Later changes to the action, or another action connected to the button's control,
 * have to reach the button too.
 */
#include "Corvel/DataModel/GUIWidgets/CGUISysActionButton.h"

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "DataModel/TestListener.h"

using Corvel::DataModel::GUIWidgets::CGUISysActionButton;
using Corvel::DataModel::Objects::CAction;
using CorvelTest::CCountingListener;

namespace {

class CRunCounter
{
public:
  void Run() { ++mRuns; }
  int mRuns = 0;
};

class CActionButtonTest : public ::testing::Test
{
protected:
  CActionButtonTest() : mCommand(&mCounter, &CRunCounter::Run), mAction(&mCommand, 0)
  {
    mAction.GetActionInfo().SetName("Save Preset");
  }

  // The command points to the counter and the action to the command, so this order builds the
  // counter first and destroys it last.
  CRunCounter mCounter;
  Corvel::Core::TCommand<CRunCounter> mCommand;
  CAction mAction;
};

TEST_F(CActionButtonTest, ShowsTheActionAndRunsItWhenClicked)
{
  CGUISysActionButton button(&mAction);
  EXPECT_STREQ(button.GetText(), "Save Preset");
  EXPECT_TRUE(button.IsEnabled());
  CCountingListener clicks(button.GetClickEvent());
  button.Click();
  EXPECT_EQ(mCounter.mRuns, 1);
  EXPECT_EQ(clicks.GetCount(), 1);
}

TEST_F(CActionButtonTest, DisabledActionGreysTheButtonAndIgnoresClicks)
{
  CGUISysActionButton button(&mAction);
  mAction.Enable(false);
  EXPECT_FALSE(button.IsEnabled());
  button.Click();
  EXPECT_EQ(mCounter.mRuns, 0);
  mAction.Enable(true);
  EXPECT_TRUE(button.IsEnabled());
  button.Click();
  EXPECT_EQ(mCounter.mRuns, 1);
}

TEST_F(CActionButtonTest, StartsDisabledForADisabledAction)
{
  mAction.Enable(false);
  CGUISysActionButton button(&mAction);
  EXPECT_FALSE(button.IsEnabled());
}

TEST_F(CActionButtonTest, RenamingTheActionRenamesTheButton)
{
  CGUISysActionButton button(&mAction);
  mAction.GetActionInfo().SetName("Save Preset As...");
  EXPECT_STREQ(button.GetText(), "Save Preset As...");
}

TEST_F(CActionButtonTest, ReconnectedControlShowsTheNewAction)
{
  CGUISysActionButton button(&mAction);
  CAction other;
  other.Enable(false);
  other.GetActionInfo().SetName("Undo");
  button.GetControl().Connect(&other);
  EXPECT_STREQ(button.GetText(), "Undo");
  EXPECT_FALSE(button.IsEnabled());
  // other is declared after button and so is destroyed first; disconnecting here ends the link
  // before that and empties the text.
  button.GetControl().Connect(nullptr);
  EXPECT_STREQ(button.GetText(), "");
}

} // namespace
