#include "Corvel/Audio/Plugin/SlotStateReport.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Corvel::Audio::Plugin;

namespace {

// Which slots' blocks a save leaves out: the largest first, of equal ones the last slot first, until the
// rest fits below the bound.
TEST(SlotStateReport, TheLargestBlocksAreLeftOutFirstAndOfEqualOnesTheLastSlot)
{
  const std::uint64_t mb = std::uint64_t(1) << 20;
  struct SCase
  {
    char const* mName;
    std::vector<SSlotData> mRecords;
    std::uint64_t mRest;
    std::size_t mMinimum;
    std::set<int> mLeftOut;
  } const cases[] = {
      {"everything fits", {{0, 40 * mb}, {3, 40 * mb}}, mb, 0, {}},
      {"seven equal blocks: the last slot", {{0, 40 * mb}, {1, 40 * mb}, {2, 40 * mb}, {3, 40 * mb}, {4, 40 * mb},
                                             {5, 40 * mb}, {27, 40 * mb}}, mb, 0, {27}},
      {"the largest, wherever it is", {{0, 40 * mb}, {1, 41 * mb}, {2, 40 * mb}, {3, 40 * mb}, {4, 40 * mb},
                                       {5, 40 * mb}, {6, 40 * mb}}, mb, 0, {1}},
      {"two, largest first", {{0, 100 * mb}, {1, 100 * mb}, {2, 90 * mb}, {3, 80 * mb}}, 2 * mb, 0, {0, 1}},
      {"exactly at the bound does not fit", {{0, 128 * mb}, {1, 128 * mb - 10}}, 10, 0, {0}},
      {"one below the bound fits", {{0, 128 * mb}, {1, 128 * mb - 11}}, 10, 0, {}},
      {"at least one more", {{0, 40 * mb}, {1, 50 * mb}, {2, 40 * mb}}, mb, 2, {1, 2}},
      {"the rest alone is too large", {{0, mb}, {1, mb}}, 256 * mb, 0, {0, 1}},
  };
  for (SCase const& row : cases)
    EXPECT_EQ(row.mLeftOut, ChooseLeftOutSlots(row.mRecords, row.mRest, 256 * mb, row.mMinimum)) << row.mName;
}

// A measuring write records each slot's blocks (two blocks of one slot add up) and reports nothing; the
// next write leaves the chosen slots out and reports them with the slot's name, outermost first. The
// slots of a unit nested in a slot follow the nested unit's plan, and none outside a plan.
TEST(SlotStateReport, PlansGovernTheSlotsOfTheirOwnUnitAndReportsNameTheSlots)
{
  EXPECT_EQ(kWriteSlotData, PlanSlotData(10));
  std::vector<SSlotData> records;
  {
    CSlotDataPlan measuring(true);
    testing::internal::CaptureStderr();
    {
      CSlotScope slot(0, "B1 Slot 1");
      EXPECT_EQ(kMeasureSlotData, PlanSlotData(10));
      EXPECT_EQ(kMeasureSlotData, PlanSlotData(5));
      ReportSlotState("silent");
    }
    {
      CSlotScope slot(2, "B1 Slot 3");
      EXPECT_EQ(kMeasureSlotData, PlanSlotData(7));
      // A unit nested in the slot, writing without a plan of its own.
      CSlotScope nested(0, "B1 Slot 1");
      EXPECT_EQ(kWriteSlotData, PlanSlotData(3));
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    records = measuring.GetRecords();
  }
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ(0, records[0].mSlot);
  EXPECT_EQ(15u, records[0].mStoredSize);
  EXPECT_EQ(2, records[1].mSlot);
  EXPECT_EQ(7u, records[1].mStoredSize);

  testing::internal::CaptureStderr();
  {
    CSlotDataPlan plan(false, {2});
    {
      CSlotScope slot(0, "B1 Slot 1");
      EXPECT_EQ(kWriteSlotData, PlanSlotData(15));
    }
    {
      CSlotScope slot(2, "B1 Slot 3");
      EXPECT_EQ(kLeaveOutSlotData, PlanSlotData(7));
      ReportSlotState("left out");
      CSlotDataPlan nestedPlan(false, {0});
      CSlotScope nested(0, "B2 Slot 1");
      EXPECT_EQ(kLeaveOutSlotData, PlanSlotData(3));
      ReportSlotState("nested");
      nestedPlan.Keep();
    }
    plan.Keep();
  }
  ReportSlotState("outside");
  EXPECT_EQ("B1 Slot 3: left out\nB1 Slot 3 / B2 Slot 1: nested\noutside\n", testing::internal::GetCapturedStderr());
}

// A save made in rounds (a write that does not fit is made again with more left out): only the kept round's
// lines are reported, each once, those of a unit nested in it with them; a round not kept, its nested
// unit's lines too, reports nothing.
TEST(SlotStateReport, OnlyTheKeptWritesLinesAreReportedEachOnce)
{
  auto write = [](std::set<int> const& leftOut, bool keep) {
    CSlotDataPlan plan(false, leftOut);
    for (int k = 0; k < 4; ++k) {
      std::string const name = "B1 Slot " + std::to_string(k + 1);
      CSlotScope slot(k, name.c_str());
      if (PlanSlotData(10) == kLeaveOutSlotData)
        ReportSlotState("left out");
      if (k == 3) {
        CSlotDataPlan nested(false, {0});
        CSlotScope inner(0, "B2 Slot 1");
        if (PlanSlotData(5) == kLeaveOutSlotData)
          ReportSlotState("left out inside");
        nested.Keep();
      }
    }
    if (keep)
      plan.Keep();
  };
  testing::internal::CaptureStderr();
  write({2}, false);
  write({2, 0}, false);
  write({2, 0, 1}, true);
  EXPECT_EQ("B1 Slot 1: left out\nB1 Slot 2: left out\nB1 Slot 3: left out\nB1 Slot 4 / B2 Slot 1: left out inside\n",
            testing::internal::GetCapturedStderr());
}

} // namespace
