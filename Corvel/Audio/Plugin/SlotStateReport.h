#pragma once
// What a save or a restore of a unit's state tells about the plug-ins hosted in its slots, and which slots'
// own data a save leaves out so that the state fits its bound.
//
// Report: ReportSlotState writes one line on the standard error stream (the route every plug-in loading
// message of a save or a restore takes), prefixed with the slot being written or read on this thread: its
// name, and the names of the slots that hold it when units are nested ("B1 Audio Plug-in Slot 2 / B3 Audio
// Plug-in Slot 1: ..."). The core opens a CSlotScope around the write and the read of each slot.
//
// Plan: a save that must fit a bound (CAUPlug::SaveState) writes the state twice or more under a
// CSlotDataPlan. The first write measures: each hosted plug-in asks PlanSlotData before it writes its own
// data block (a chunk), which records the block's stored size under its slot and writes an empty block.
// ChooseLeftOutSlots then picks the slots whose blocks are left out, and the next write leaves them out
// (PlanSlotData answers kLeaveOut for them), each with a report line; a write that still does not fit is
// made again with more left out. A plan belongs to one unit: the slots of a unit nested in a slot follow the
// nested unit's own plan (or none).
//
// The lines of a write under a plan (those of units nested in it too) are held by the plan: they are
// reported when the plan ends only if the write was kept (Keep), so that each line of the state written is
// reported once, however many writes it took. A measuring write is never kept.
//
// All of this is per thread; a save or a restore runs on one thread.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Corvel {
namespace Containers {
class IConstNamedAttributes;
} // namespace Containers
namespace Audio {
namespace Plugin {

class CSlotDataPlan;
struct SSlotStateAccess;

enum ESlotData
{
  kWriteSlotData,    // write the block
  kMeasureSlotData,  // recorded: write an empty block in its place
  kLeaveOutSlotData  // leave it out (and report it)
};

// The slot written or read on this thread while it lives (slot index in its unit, and its name).
class CSlotScope
{
public:
  CSlotScope(int index, char const* name);
  ~CSlotScope();
  CSlotScope(CSlotScope const&) = delete;
  CSlotScope& operator=(CSlotScope const&) = delete;

private:
  friend struct SSlotStateAccess;

  int mIndex;
  char const* mName;
  CSlotScope* mOuter;
  CSlotDataPlan* mPlan;
};

// One slot's own data as a measuring write found it: its stored size (text bytes in the document).
struct SSlotData
{
  int mSlot;
  std::uint64_t mStoredSize;
};

// The plan of one write of a unit's state, current on this thread while it lives.
class CSlotDataPlan
{
public:
  // Measuring: blocks are recorded and written empty. Otherwise the slots of leftOut leave theirs out.
  explicit CSlotDataPlan(bool measuring, std::set<int> leftOut = std::set<int>());
  ~CSlotDataPlan();
  CSlotDataPlan(CSlotDataPlan const&) = delete;
  CSlotDataPlan& operator=(CSlotDataPlan const&) = delete;

  bool IsMeasuring() const { return mMeasuring; }
  // This write is the one kept: its lines are reported when the plan ends (handed to the plan it is nested
  // in, if any). Otherwise they are dropped.
  void Keep() { mKept = true; }
  // Recorded by a measuring write, one entry per slot holding data, in slot order.
  std::vector<SSlotData> const& GetRecords() const { return mRecords; }

private:
  friend struct SSlotStateAccess;

  bool mMeasuring;
  bool mKept = false;
  std::set<int> mLeftOut;
  std::vector<std::string> mLines;
  std::vector<SSlotData> mRecords;
  CSlotDataPlan* mOuter;
  CSlotScope* mOuterSlot;
};

// Asked by a hosted plug-in before it writes a data block of storedSize bytes (as stored in the document:
// Base64 text for a byte block) into its saved state. Outside a plan's slot: kWriteSlotData.
ESlotData PlanSlotData(std::uint64_t storedSize);

// One line of the report: "<slot>: <text>" inside a slot, else text; held by the current plan, if any.
// Nothing for a stream of the undo history (context: the stream's applicative context, when given).
void ReportSlotState(char const* text, Containers::IConstNamedAttributes const* context = nullptr);

// The slots of records whose blocks are left out so that rest (the stored size of everything else) and the
// blocks kept stay below bound, and at least minimum of them: the largest first, of equal ones the last
// slot first. Every slot when even the rest alone does not fit.
std::set<int> ChooseLeftOutSlots(std::vector<SSlotData> const& records, std::uint64_t rest, std::uint64_t bound,
                                 std::size_t minimum = 0);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
