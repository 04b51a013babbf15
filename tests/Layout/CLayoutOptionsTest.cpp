/*
 * Checks the values a child's layout options start with and which setter calls count as a change.
 * The fixture hooks a counter to the options' changed event, so each case can tell an accepted
 * change from a call that was ignored. Copies are checked as well: they carry the settings over
 * but notify nobody who listened to the original.
 */
#include "Corvel/Layout/CLayoutOptions.h"

#include <limits>

#include <gtest/gtest.h>

#include "Layout/LayoutTestCells.h"

namespace Corvel {
namespace Layout {
namespace {

using Testing::CCounter;

class CLayoutOptionsTest : public ::testing::Test
{
protected:
  // Hooked up before each case and unhooked after it, so counts start from zero with the options
  // at their defaults.
  void SetUp() override { mOptions.GetChangedEvent().AddListener(&mChanges); }
  void TearDown() override { mOptions.GetChangedEvent().RemoveAllListenersOf(&mChanges); }

  CLayoutOptions mOptions;
  CCounter mChanges;
};

TEST_F(CLayoutOptionsTest, DefaultsAreCentredWithoutPositionRelativeSizeOrFlex)
{
  EXPECT_EQ(Core::Align::eHCenter, mOptions.GetHAlign());
  EXPECT_EQ(Core::Align::eVCenter, mOptions.GetVAlign());
  EXPECT_FALSE(mOptions.IsHPositionSet());
  EXPECT_FALSE(mOptions.IsVPositionSet());
  EXPECT_EQ(-1.0f, mOptions.GetRelativeWidth());
  EXPECT_EQ(-1.0f, mOptions.GetRelativeHeight());
  EXPECT_EQ(0.0f, mOptions.GetFlex());
}

TEST_F(CLayoutOptionsTest, SettingAPositionToItsStoredValueMarksItSetOnce)
{
  // The stored position is already 0 but not marked as set, so the first call counts as a change.
  // The second finds both value and flag in place and fires nothing.
  mOptions.SetHPosition(0);
  EXPECT_EQ(1, mChanges.mCount);
  EXPECT_TRUE(mOptions.IsHPositionSet());
  EXPECT_FALSE(mOptions.IsVPositionSet());
  mOptions.SetHPosition(0);
  EXPECT_EQ(1, mChanges.mCount);
  mOptions.SetVPosition(7);
  EXPECT_EQ(2, mChanges.mCount);
  EXPECT_EQ(7, mOptions.GetVPosition());
}

TEST_F(CLayoutOptionsTest, EqualOrNotANumberValuesChangeNothing)
{
  mOptions.SetFlex(2.0f);
  mOptions.SetFlex(2.0f);
  EXPECT_EQ(1, mChanges.mCount);
  // NaN compares unequal even to itself, so an inequality test alone would let it through as a
  // change.
  mOptions.SetFlex(std::numeric_limits<float>::quiet_NaN());
  mOptions.SetRelativeWidth(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(1, mChanges.mCount);
  EXPECT_EQ(2.0f, mOptions.GetFlex());
  mOptions.SetHAlign(Core::Align::eHCenter);
  mOptions.SetVAlign(Core::Align::eVCenter);
  EXPECT_EQ(1, mChanges.mCount);
  mOptions.SetVAlign(Core::Align::eBottom);
  EXPECT_EQ(2, mChanges.mCount);
}

TEST_F(CLayoutOptionsTest, NegativeRelativeWidthSwitchesRelativeSizingOff)
{
  mOptions.SetRelativeWidth(0.25f);
  // Switching off is a change of its own, hence two events.
  mOptions.SetRelativeWidth(-1.0f);
  EXPECT_EQ(2, mChanges.mCount);
  EXPECT_LT(mOptions.GetRelativeWidth(), 0.0f);
}

TEST_F(CLayoutOptionsTest, CopyTakesValuesAndFlagsButNotListeners)
{
  mOptions.SetVPosition(3);
  mOptions.SetRelativeHeight(0.5f);
  CLayoutOptions copy(mOptions);
  EXPECT_TRUE(copy.IsVPositionSet());
  EXPECT_EQ(3, copy.GetVPosition());
  EXPECT_EQ(0.5f, copy.GetRelativeHeight());
  const int before = mChanges.mCount;
  // The counter listens to the original, so a change in the copy must leave its count alone.
  copy.SetFlex(1.0f);
  EXPECT_EQ(before, mChanges.mCount);
}

} // namespace
} // namespace Layout
} // namespace Corvel
