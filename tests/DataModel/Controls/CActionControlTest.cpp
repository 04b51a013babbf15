/*
 * Checks a control that stands in front of an action, taking its enabled state and info from it
 * and relaying changes through its own events. Connect swaps the action: the control drops the old
 * one, follows the new one and reports what differs. A null action is allowed and leaves the
 * control disabled. Gestures are tracked by the control itself.
 */
#include "Corvel/DataModel/Controls/CActionControl.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CAction.h"
#include "DataModel/TestListener.h"

using Corvel::DataModel::Controls::CActionControl;
using Corvel::DataModel::Objects::CAction;
using CorvelTest::CCountingListener;

namespace {

// Member order matters: the control needs mFirst, and the listeners attach to the control's
// events. In reverse, the listeners go first and the actions last.
class CActionControlTest : public ::testing::Test
{
protected:
  CActionControlTest()
      : mControl(&mFirst),
        mActionChanged(mControl.GetActionChangedEvent()),
        mEnableChanged(mControl.GetEnableChangedEvent()),
        mInfoChanged(mControl.GetInfoChangedEvent())
  {
  }

  CAction mFirst;
  CAction mSecond;
  CActionControl mControl;
  CCountingListener mActionChanged;
  CCountingListener mEnableChanged;
  CCountingListener mInfoChanged;
};

TEST_F(CActionControlTest, FollowsTheActionState)
{
  EXPECT_EQ(mControl.GetAction(), &mFirst);
  EXPECT_TRUE(mControl.IsEnabled());
  mFirst.Enable(false);
  EXPECT_FALSE(mControl.IsEnabled());
  EXPECT_EQ(mEnableChanged.GetCount(), 1);
  mFirst.GetActionInfo().SetName("Redo");
  EXPECT_EQ(mInfoChanged.GetCount(), 1);
}

struct SConnectCase
{
  char const* mName;
  bool mSecondEnabled;
  // The first action is enabled, as actions are from the start, so an enable event is due only
  // when the second one is disabled.
  int mExpectedEnableChanges;
};

const SConnectCase kConnectCases[] = {
    {"same enabled state", true, 0},
    {"other enabled state", false, 1},
};

TEST(CActionControlConnectTest, ConnectingFiresTheEnableEventOnlyOnADifference)
{
  for (SConnectCase const& row : kConnectCases)
  {
    CAction first;
    CAction second;
    second.Enable(row.mSecondEnabled);
    CActionControl control(&first);
    CCountingListener actionChanged(control.GetActionChangedEvent());
    CCountingListener enableChanged(control.GetEnableChangedEvent());
    CCountingListener infoChanged(control.GetInfoChangedEvent());
    control.Connect(&second);
    EXPECT_EQ(control.GetAction(), &second) << row.mName;
    EXPECT_EQ(actionChanged.GetCount(), 1) << row.mName;
    EXPECT_EQ(enableChanged.GetCount(), row.mExpectedEnableChanges) << row.mName;
    EXPECT_EQ(infoChanged.GetCount(), 1) << row.mName;

    // Toggling and renaming the former action must leave all counts as they were; a listener left
    // on it would raise them.
    first.Enable(!first.IsEnabled());
    first.GetActionInfo().SetName("old");
    EXPECT_EQ(enableChanged.GetCount(), row.mExpectedEnableChanges) << row.mName << ": the old action is let go";
    EXPECT_EQ(infoChanged.GetCount(), 1) << row.mName;
  }
}

TEST(CActionControlConnectTest, DisabledActionAtConstructionIsReported)
{
  CAction action;
  action.Enable(false);
  CActionControl control(&action);
  // No event fires after construction, so the control must have picked up the state from the
  // action itself.
  EXPECT_FALSE(control.IsEnabled());
}

TEST_F(CActionControlTest, WithoutAnActionTheControlIsDisabled)
{
  mControl.Connect(nullptr);
  EXPECT_EQ(mControl.GetAction(), nullptr);
  EXPECT_FALSE(mControl.IsEnabled());
  // Losing an enabled action turns the control from enabled to disabled, which is one change.
  // Disabling the former action afterwards adds none.
  EXPECT_EQ(mEnableChanged.GetCount(), 1);
  mFirst.Enable(false);
  EXPECT_EQ(mEnableChanged.GetCount(), 1);
}

TEST_F(CActionControlTest, CaptureBracketsAPress)
{
  CCountingListener begins(mControl.GetBeginCaptureEvent());
  CCountingListener ends(mControl.GetEndCaptureEvent());
  mControl.BeginCapture();
  mControl.BeginCapture();
  EXPECT_TRUE(mControl.IsCaptured());
  mControl.EndCapture();
  mControl.EndCapture();
  EXPECT_FALSE(mControl.IsCaptured());
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);
}

TEST(CActionControlLifetimeTest, DestroyedControlLeavesTheActionClean)
{
  CAction action;
  {
    CActionControl control(&action);
  }
  // If the destroyed control were still registered with the action, these two changes would call
  // into an object that no longer exists.
  action.Enable(false);
  action.GetActionInfo().SetName("after");
  EXPECT_FALSE(action.IsEnabled());
}

} // namespace
