/*
 * Two thread-local pointers hold the innermost slot scope and the innermost plan of this thread.
 * Each scope or plan remembers its predecessor when built and puts it back when destroyed, so they
 * must end in reverse order of creation, on the thread that made them. PlanSlotData and
 * ReportSlotState read these pointers, which spares a hosted plug-in from being passed its slot or
 * plan. ChooseLeftOutSlots uses neither and works on its arguments alone.
 */
#include "Corvel/Audio/Plugin/SlotStateReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "Corvel/Containers/IConstNamedAttributes.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

thread_local CSlotScope* tSlot = nullptr;
thread_local CSlotDataPlan* tPlan = nullptr;

} // namespace

struct SSlotStateAccess
{
  static CSlotScope*& Outer(CSlotScope& slot) { return slot.mOuter; }
  static int Index(CSlotScope const& slot) { return slot.mIndex; }
  static char const* Name(CSlotScope const& slot) { return slot.mName; }
  static CSlotDataPlan* Plan(CSlotScope const& slot) { return slot.mPlan; }
  static CSlotScope* OuterSlot(CSlotDataPlan const& plan) { return plan.mOuterSlot; }
  static bool LeavesOut(CSlotDataPlan const& plan, int slot) { return plan.mLeftOut.count(slot) != 0; }
  static std::vector<std::string>& Lines(CSlotDataPlan& plan) { return plan.mLines; }
  // Blocks of one slot are summed: 100 and then 50 bytes give a single record of 150. Only the
  // last record is compared, so one record per slot relies on a slot's blocks arriving in
  // succession.
  static void Record(CSlotDataPlan& plan, int slot, std::uint64_t size)
  {
    if (!plan.mRecords.empty() && plan.mRecords.back().mSlot == slot)
      plan.mRecords.back().mStoredSize += size;
    else
      plan.mRecords.push_back(SSlotData{slot, size});
  }
};

// The name is kept as a pointer, not copied, so the text must outlive the scope.
CSlotScope::CSlotScope(int index, char const* name)
    : mIndex(index), mName(name != nullptr ? name : ""), mOuter(tSlot), mPlan(nullptr)
{
  // A plan governs the slots of the unit that opened it, not those of a unit nested in one of them.
  if (tPlan != nullptr && SSlotStateAccess::OuterSlot(*tPlan) == mOuter)
    mPlan = tPlan;
  tSlot = this;
}

CSlotScope::~CSlotScope()
{
  tSlot = mOuter;
}

CSlotDataPlan::CSlotDataPlan(bool measuring, std::set<int> leftOut)
    : mMeasuring(measuring), mLeftOut(std::move(leftOut)), mOuter(tPlan), mOuterSlot(tSlot)
{
  tPlan = this;
}

CSlotDataPlan::~CSlotDataPlan()
{
  // Restored first, then the lines of a kept write move to the outer plan, which drops them in
  // turn if it is not kept itself.
  tPlan = mOuter;
  if (!mKept || mMeasuring)
    return;
  for (std::string& line : mLines)
  {
    if (mOuter != nullptr)
      mOuter->mLines.push_back(std::move(line));
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }
}

ESlotData PlanSlotData(std::uint64_t storedSize)
{
  // When a nested unit has no plan of its own, tPlan is still the outer unit's but the nested
  // slot's plan is null. The mismatch makes its block be written in full and not recorded under
  // the wrong slot index.
  if (tSlot == nullptr || tPlan == nullptr || SSlotStateAccess::Plan(*tSlot) != tPlan)
    return kWriteSlotData;
  if (tPlan->IsMeasuring())
  {
    SSlotStateAccess::Record(*tPlan, SSlotStateAccess::Index(*tSlot), storedSize);
    return kMeasureSlotData;
  }
  return SSlotStateAccess::LeavesOut(*tPlan, SSlotStateAccess::Index(*tSlot)) ? kLeaveOutSlotData : kWriteSlotData;
}

void ReportSlotState(char const* text, Containers::IConstNamedAttributes const* context)
{
  if (context != nullptr)
  {
    char const* value = context->GetValue("ApplicativeContext");
    if (value != nullptr && std::strcmp(value, "Undo") == 0)
      return;
  }
  std::string line;
  // The walk goes from the innermost slot outwards, so each name is put in front of those already
  // gathered.
  for (CSlotScope* slot = tSlot; slot != nullptr; slot = SSlotStateAccess::Outer(*slot))
    line = std::string(SSlotStateAccess::Name(*slot)) + (line.empty() ? "" : " / ") + line;
  if (!line.empty())
    line += ": ";
  line += text != nullptr ? text : "";
  if (tPlan != nullptr)
    SSlotStateAccess::Lines(*tPlan).push_back(std::move(line));
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::set<int> ChooseLeftOutSlots(std::vector<SSlotData> const& records, std::uint64_t rest, std::uint64_t bound,
                                 std::size_t minimum)
{
  std::vector<SSlotData> order(records);
  std::sort(order.begin(), order.end(), [](SSlotData const& a, SSlotData const& b) {
    // Ties are settled by slot number because std::sort does not keep the order of equal elements.
    return a.mStoredSize != b.mStoredSize ? a.mStoredSize > b.mStoredSize : a.mSlot > b.mSlot;
  });
  std::uint64_t total = rest;
  for (SSlotData const& record : records)
    total += record.mStoredSize;
  std::set<int> leftOut;
  for (SSlotData const& record : order)
  {
    // A total equal to the bound still counts as too large. With rest 10, bound 100 and slots 0, 1
    // and 2 of 50, 60 and 50 bytes, the total falls from 170 to 110 without slot 1 and to 60
    // without slot 2, so slot 0 stays. A higher minimum goes on removing slots even once the total
    // fits.
    if (total < bound && leftOut.size() >= minimum)
      break;
    leftOut.insert(record.mSlot);
    total -= record.mStoredSize;
  }
  return leftOut;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
