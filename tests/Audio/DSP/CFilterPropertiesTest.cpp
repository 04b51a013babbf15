// Property sets, their adapter and the shared values that travel in them.

#include "Corvel/Audio/DSP/CFilterProperties.h"

#include <atomic>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Math/IFunction.h"
#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CProbeFilter;

namespace {

// A shared text that reports its own deletion.
class CTrackedString : public IRefCountString
{
public:
  // Keeps a reference to the caller's flag, so that bool must outlive the object.
  explicit CTrackedString(bool& deleted) : mDeleted(deleted) {}
  int AddRef() override { return ++mCount; }
  int Release() override
  {
    // The new count is kept in a local because the members no longer exist once the object has
    // deleted itself.
    const int count = --mCount;
    if (count == 0)
      delete this;
    return count;
  }
  int GetRefCount() const override { return mCount; }
  char const* GetValue() const override { return "tracked"; }
  char const* GetValueConst() const override { return GetValue(); }
  char const* GetConstValue() const override { return GetValue(); }

private:
  // A private destructor leaves Release() as the way to destroy the object, so the flag can turn
  // true only when the last reference goes.
  ~CTrackedString() override { mDeleted = true; }
  bool& mDeleted;
  // Starts at 1, the creator's own reference, which the creator has to give back with Release().
  int mCount = 1;
};

// A probe with 3 parameters, 2 strings, 1 curve and 1 custom property.
CProbeFilter MakeRichProbe()
{
  // The kinds get different counts (3, 2, 1, 0 and 1), and surfaces stay at 0 so that tests also
  // meet a kind without entries.
  CProbeFilter probe(1, 1, 3);
  probe.AddInputString("Name", "first");
  probe.AddInputString("Label", "second");
  probe.AddInputCurve("Shape");
  probe.AddInputCustomProperty("Slot");
  return probe;
}

} // namespace

TEST(CFilterPropertiesTest, NewSetIsEmptyAndUnchanged)
{
  CFilterProperties set;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    EXPECT_EQ(0, set.GetCount(kind)) << "kind " << kind;
    // The marker list is sized along with the values, so an empty kind has no markers either, not
    // just no set ones.
    EXPECT_EQ(0, set.GetDirtyFlags(kind).GetCount()) << "kind " << kind;
    EXPECT_FALSE(HasChanges(set, kind)) << "kind " << kind;
  }
}

TEST(CFilterPropertiesTest, InitFromFilterTakesEveryDefaultAndMarksEverything)
{
  CProbeFilter probe = MakeRichProbe();
  CFilterProperties set;
  set.InitFromFilter(probe);

  ASSERT_EQ(3, set.GetParamsValues().GetCount());
  EXPECT_DOUBLE_EQ(1.0, set.GetParamsValues().GetValue(0));
  EXPECT_DOUBLE_EQ(0.1, set.GetParamsValues().GetValue(1));
  EXPECT_DOUBLE_EQ(0.2, set.GetParamsValues().GetValue(2));
  ASSERT_EQ(2, set.GetStrings().GetCount());
  EXPECT_STREQ("first", set.GetStrings().GetValue(0)->GetValue());
  EXPECT_STREQ("second", set.GetStrings().GetValue(1)->GetValue());
  ASSERT_EQ(1, set.GetCurves().GetCount());
  ASSERT_NE(nullptr, set.GetCurves().GetValue(0));
  // A copy of the default curve, not the description's own object.
  EXPECT_NE(&probe.GetInputCurveInfos().GetItem(0).GetDefaultCurve(), &set.GetCurves().GetValue(0)->GetValue());
  EXPECT_EQ(0, set.GetSurfaces().GetCount());
  ASSERT_EQ(1, set.GetCustomProperties().GetCount());
  EXPECT_NE(nullptr, set.GetCustomProperties().GetValue(0));
  // The set holds the only reference to each holder it made.
  EXPECT_EQ(1, set.GetStrings().GetValue(0)->GetRefCount());

  EXPECT_TRUE(HasChanges(set, kPropertyParams));
  EXPECT_TRUE(HasChanges(set, kPropertyStrings));
  EXPECT_TRUE(HasChanges(set, kPropertyCurves));
  // A kind without entries has nothing to mark, so it reports no change even right after an
  // initialization.
  EXPECT_FALSE(HasChanges(set, kPropertySurfaces));
  EXPECT_TRUE(HasChanges(set, kPropertyCustomProperties));
}

TEST(CFilterPropertiesTest, ClearDirtyFlagsKeepsValues)
{
  CProbeFilter probe = MakeRichProbe();
  CFilterProperties set;
  set.InitFromFilter(probe);
  set.ClearDirtyFlags();
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    EXPECT_FALSE(HasChanges(set, kind)) << "kind " << kind;
  EXPECT_DOUBLE_EQ(0.2, set.GetParamsValues().GetValue(2));
  EXPECT_STREQ("second", set.GetStrings().GetValue(1)->GetValue());

  // One marked entry out of three is enough for the whole kind to count as changed, while the
  // other kinds stay unchanged.
  set.GetDirtyFlags(kPropertyParams).GetItem(2).SetDirty();
  EXPECT_TRUE(HasChanges(set, kPropertyParams));
  EXPECT_FALSE(HasChanges(set, kPropertyStrings));
}

TEST(CFilterPropertiesTest, ReleaseValuesEmptiesItemSlotsAndDeletesLoneHolders)
{
  CProbeFilter probe = MakeRichProbe();
  CFilterProperties set;
  set.InitFromFilter(probe);
  bool deleted = false;
  CTrackedString* tracked = new CTrackedString(deleted);
  // Replaces the default "first". The count becomes 2: one reference from creation and one taken
  // by the slot.
  set.GetStrings().SetValue(0, tracked);
  EXPECT_EQ(2, tracked->GetRefCount());
  // With the creator's reference gone, the set is the sole owner, so the release below must bring
  // the count from 1 to 0.
  tracked->Release();
  EXPECT_FALSE(deleted);

  // Deletes the tracked text, so from here on only the flag may be read, not the pointer.
  set.ReleaseValues();
  EXPECT_TRUE(deleted);
  const int expectedCounts[kPropertyKindCount] = {3, 2, 1, 0, 1};
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    EXPECT_EQ(expectedCounts[kind], set.GetCount(kind)) << "counts stay, kind " << kind;
  EXPECT_EQ(nullptr, set.GetStrings().GetValue(0));
  EXPECT_EQ(nullptr, set.GetStrings().GetValue(1));
  EXPECT_EQ(nullptr, set.GetCurves().GetValue(0));
  EXPECT_EQ(nullptr, set.GetCustomProperties().GetValue(0));
  // Parameter values are plain numbers without a reference to give up, so they survive, and so do
  // the markers checked next.
  EXPECT_DOUBLE_EQ(0.1, set.GetParamsValues().GetValue(1));
  EXPECT_TRUE(HasChanges(set, kPropertyStrings));
}

TEST(CFilterPropertiesTest, StoringAnItemTakesAReferenceAndReplacingReleasesTheOld)
{
  CFilterProperties set;
  set.SetCount(kPropertyStrings, 1);
  // A new shared text starts with one reference that belongs to the test, which makes the expected
  // counts below one higher than what the set holds.
  IRefCountString* first = NewSharedString("a");
  IRefCountString* second = NewSharedString("b");
  set.GetStrings().SetValue(0, first);
  EXPECT_EQ(2, first->GetRefCount());
  // Storing the second text drops the slot's reference to the first, so the first goes from 2 to 1
  // and the second from 1 to 2.
  set.GetStrings().SetValue(0, second);
  EXPECT_EQ(1, first->GetRefCount());
  EXPECT_EQ(2, second->GetRefCount());
  {
    // A copied set shares the items instead of duplicating them: the count is 3 while the copy
    // lives and 2 after its scope ends.
    CFilterProperties copy(set);
    EXPECT_EQ(3, second->GetRefCount());
    EXPECT_STREQ("b", copy.GetStrings().GetValue(0)->GetValue());
  }
  EXPECT_EQ(2, second->GetRefCount());
  // Gives back the test's own references. This was the last one for the first text, while the
  // second lives on until the set is destroyed.
  first->Release();
  second->Release();
}

// A slot that is cut off and later added again must not bring back its former pointer, whose item
// may have been deleted in between, nor its former marker.
TEST(CFilterPropertiesTest, SlotsDroppedBySmallerCountComeBackEmpty)
{
  CFilterProperties set;
  set.SetCount(kPropertyCurves, 3);
  IRefCountFunction* curve = NewSharedFunction(new Corvel::Math::CConstantFunction(2.0));
  set.GetCurves().SetValue(2, curve);
  set.GetDirtyFlags(kPropertyCurves).GetItem(2).SetDirty();
  // Slots 1 and 2 disappear. The curve sat in slot 2, so its count falls from 2 to the single
  // reference of the test.
  set.SetCount(kPropertyCurves, 1);
  EXPECT_EQ(1, curve->GetRefCount()) << "the dropped slot released its item";
  set.SetCount(kPropertyCurves, 3);
  EXPECT_EQ(nullptr, set.GetCurves().GetValue(2));
  EXPECT_FALSE(set.GetDirtyFlags(kPropertyCurves).GetItem(2).IsDirty());
  // The test's reference keeps the curve usable after the set has let go of it.
  EXPECT_DOUBLE_EQ(2.0, curve->GetValue().Evaluate(100.0));
  curve->Release();
}

TEST(CFilterPropertiesTest, ResizeForFilterKeepsExistingValuesAndMarkers)
{
  CProbeFilter three(1, 1, 3);
  CProbeFilter five(1, 1, 5);
  CFilterProperties set;
  set.InitFromFilter(three);
  set.ClearDirtyFlags();
  // 0.75 differs from the default of 0.1, so a resize that reloaded the defaults would be noticed.
  set.GetParamsValues().SetValue(1, 0.75);
  set.GetDirtyFlags(kPropertyParams).GetItem(1).SetDirty();

  // Unlike an initialization, a resize leaves present entries alone: values 0 to 2 stay, and
  // entries 3 and 4 are added without a marker.
  set.ResizeForFilter(five);
  ASSERT_EQ(5, set.GetParamsValues().GetCount());
  ASSERT_EQ(5, set.GetDirtyFlags(kPropertyParams).GetCount());
  EXPECT_DOUBLE_EQ(1.0, set.GetParamsValues().GetValue(0));
  EXPECT_DOUBLE_EQ(0.75, set.GetParamsValues().GetValue(1));
  EXPECT_DOUBLE_EQ(0.2, set.GetParamsValues().GetValue(2));
  const bool expectedMarks[5] = {false, true, false, false, false};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(expectedMarks[i], set.GetDirtyFlags(kPropertyParams).GetItem(i).IsDirty()) << "parameter " << i;
}

TEST(CFilterPropertiesTest, SharedValuesCountReferencesAtomically)
{
  // Holders made by a set travel between the core's thread and the audio thread.
  CProbeFilter probe = MakeRichProbe();
  CFilterProperties set;
  set.InitFromFilter(probe);
  // A borrowed pointer: reading a slot adds no reference, so the set must outlive both threads.
  IRefCountString* item = set.GetStrings().GetValue(0);
  constexpr int kRounds = 200000;
  std::atomic<bool> go(false);
  auto hammer = [&]() {
    // Both threads spin until the flag is set, so that their loops overlap instead of running one
    // after the other.
    while (!go.load())
    {
    }
    // Each round adds before it releases, so together with the set's own reference the count
    // cannot reach 0 and delete the item halfway. A lost update would leave a final count other
    // than 1.
    for (int i = 0; i < kRounds; ++i)
    {
      item->AddRef();
      item->Release();
    }
  };
  std::thread a(hammer);
  std::thread b(hammer);
  go.store(true);
  a.join();
  b.join();
  EXPECT_EQ(1, item->GetRefCount());
  EXPECT_STREQ("first", item->GetValue());
}

TEST(CFilterPropertiesAdapterTest, WindowShowsASliceOfEveryKind)
{
  CProbeFilter probe(1, 1, 12);
  CFilterProperties set;
  set.InitFromFilter(probe);
  set.ClearDirtyFlags();
  // Each value tells its index in the source: 104 can only come from parameter 4.
  for (int i = 0; i < 12; ++i)
    set.GetParamsValues().SetValue(i, 100.0 + i);
  // Source index 5 is entry 5 - 4 = 1 of the first window below and lies outside the second one.
  set.GetDirtyFlags(kPropertyParams).GetItem(5).SetDirty();

  CFilterPropertiesAdapter adapter(set);
  EXPECT_EQ(12, adapter.GetParamsValues().GetCount());
  // The arguments after the kind are the first source index and the number of entries, so this
  // window covers parameters 4 to 6.
  adapter.SetChangeRange(kPropertyParams, 4, 3);
  ASSERT_EQ(3, adapter.GetParamsValues().GetCount());
  ASSERT_EQ(3, adapter.GetDirtyFlags(kPropertyParams).GetCount());
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_DOUBLE_EQ(104.0 + i, adapter.GetParamsValues().GetValue(i)) << "window entry " << i;
    EXPECT_EQ(i == 1, adapter.GetDirtyFlags(kPropertyParams).GetItem(i).IsDirty()) << "window entry " << i;
  }
  EXPECT_TRUE(HasChanges(adapter, kPropertyParams));
  // Covers parameters 6 to 8, which leaves out the marked parameter 5.
  adapter.SetChangeRange(kPropertyParams, 6, 3);
  EXPECT_FALSE(HasChanges(adapter, kPropertyParams)) << "a re-targeted window shows its new slice at once";

  // Binding again, even to the same set, drops the window and shows all twelve parameters.
  adapter.Bind(set);
  EXPECT_EQ(12, adapter.GetParamsValues().GetCount());
  EXPECT_DOUBLE_EQ(111.0, adapter.GetParamsValues().GetValue(11));
}

TEST(CFilterPropertiesAdapterTest, FollowsTheSourceAndOwnsNothing)
{
  CProbeFilter probe = MakeRichProbe();
  CFilterProperties set;
  set.InitFromFilter(probe);
  // An adapter without a source must answer with empty views, not reach through a missing set.
  CFilterPropertiesAdapter unbound;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    EXPECT_EQ(0, unbound.GetDirtyFlags(kind).GetCount()) << "kind " << kind;
  EXPECT_EQ(0, unbound.GetParamsValues().GetCount());

  CFilterPropertiesAdapter adapter(set);
  // Only the strings are narrowed, to the second one. The other kinds keep their whole range, as
  // the counts at the end show.
  adapter.SetChangeRange(kPropertyStrings, 1, 1);
  ASSERT_EQ(1, adapter.GetStrings().GetCount());
  EXPECT_STREQ("second", adapter.GetStrings().GetValue(0)->GetValue());
  EXPECT_EQ(1, adapter.GetStrings().GetValue(0)->GetRefCount()) << "the adapter holds no reference";
  EXPECT_EQ(1, adapter.GetCurves().GetCount());
  EXPECT_EQ(1, adapter.GetCustomProperties().GetCount());
}
