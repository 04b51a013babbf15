// Block changes: ramps from start to end values, the end of a block, and the windowed view for parts.

#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"

#include <gtest/gtest.h>

#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CProbeFilter;

namespace {

// A changes object bound to a probe of paramCount parameters and curveCount curves, defaults rolled in.
class CVariationsFixture : public ::testing::Test
{
protected:
  // InitForFilter() leaves the start set marked. The EndBlock() after it clears those markers and
  // makes both sets equal, so each test starts from an unmarked pair of defaults.
  void Bind(int paramCount, int curveCount)
  {
    mProbe.reset(new CProbeFilter(1, 1, paramCount));
    for (int i = 0; i < curveCount; ++i)
      mProbe->AddInputCurve("Curve");
    mChanges.InitForFilter(*mProbe, 2);
    mChanges.EndBlock();
  }
  // Sets the value and its marker together, because ComputeRamps() gives no ramp to a parameter
  // whose marker is missing.
  void SetEnd(int index, double value)
  {
    mChanges.GetEndSet().GetParamsValues().SetValue(index, value);
    mChanges.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
  }
  // The vector argument picks one variation vector of the kind, and the index picks the parameter
  // or item within it.
  double Variation(int kind, int vector, int index) const
  {
    return mChanges.GetVariations(kind).GetItem(vector).GetValue(index);
  }

  // Held by pointer because the parameter count is known only inside each test. Declared before
  // the changes object, so it is destroyed after it.
  std::unique_ptr<CProbeFilter> mProbe;
  CFilterPropertiesVariations mChanges;
};

// One variation vector per row of values, as a list.
void FillList(CFilterPropertiesVariations::CVariationsList& list, std::vector<std::vector<double>> const& rows)
{
  list.SetSize(static_cast<int>(rows.size()), false);
  for (size_t j = 0; j < rows.size(); ++j)
  {
    // Each vector takes the length of its own row, so the rows need not be equally long.
    list.GetElement(static_cast<int>(j)).SetCount(static_cast<int>(rows[j].size()));
    for (size_t i = 0; i < rows[j].size(); ++i)
      list.GetElement(static_cast<int>(j)).SetValue(static_cast<int>(i), rows[j][i]);
  }
}

} // namespace

TEST_F(CVariationsFixture, InitForFilterMarksTheStartSetOnly)
{
  // Bind() is not used here because its EndBlock() would clear the very markers this test looks
  // for.
  mProbe.reset(new CProbeFilter(1, 1, 3));
  mChanges.InitForFilter(*mProbe, 2);
  EXPECT_TRUE(HasChanges(mChanges.GetStartValues(), kPropertyParams));
  EXPECT_FALSE(HasChanges(mChanges.GetEndValues(), kPropertyParams));
  EXPECT_DOUBLE_EQ(0.2, mChanges.GetEndValues().GetParamsValues().GetValue(2));
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    EXPECT_EQ(0, mChanges.GetVariations(kind).GetCount()) << "kind " << kind;
}

TEST_F(CVariationsFixture, ParameterRampIsTheDifferencePerSample)
{
  Bind(3, 0);
  // The default of parameter 0 is already 1.0, the end value used below, so the start is moved to
  // 0.0 to get a difference. The ramp is then (1.0 - 0.0) / 100 = 0.01 per sample.
  mChanges.GetStartSet().GetParamsValues().SetValue(0, 0.0);
  SetEnd(0, 1.0);
  // Parameter 2 differs but is not marked: no ramp.
  mChanges.GetEndSet().GetParamsValues().SetValue(2, 0.9);
  mChanges.ComputeRamps(100);

  // A straight ramp needs a single vector. It has an entry for each of the three parameters, with
  // 0.0 for the unmarked ones.
  ASSERT_EQ(1, mChanges.GetVariations(kPropertyParams).GetCount());
  ASSERT_EQ(3, mChanges.GetVariations(kPropertyParams).GetItem(0).GetCount());
  EXPECT_DOUBLE_EQ(0.01, Variation(kPropertyParams, 0, 0));
  EXPECT_EQ(0.0, Variation(kPropertyParams, 0, 1));
  EXPECT_EQ(0.0, Variation(kPropertyParams, 0, 2));
  // A kind without any marker gets an empty list, not a vector of zeros.
  for (int kind = kPropertyStrings; kind < kPropertyKindCount; ++kind)
    EXPECT_EQ(0, mChanges.GetVariations(kind).GetCount()) << "kind " << kind;
}

TEST_F(CVariationsFixture, NothingMarkedGivesEmptyLists)
{
  Bind(3, 2);
  mChanges.ComputeRamps(64);
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
    EXPECT_EQ(0, mChanges.GetVariations(kind).GetCount()) << "kind " << kind;
}

// Items such as curves have no numeric difference to divide, so a marked one gets 1 / length
// instead, the step that leads from 0 to 1 over the block.
TEST_F(CVariationsFixture, MarkedItemsGetOneOverTheBlockLength)
{
  Bind(1, 3);
  mChanges.GetEndSet().GetDirtyFlags(kPropertyCurves).GetItem(1).SetDirty();
  mChanges.ComputeRamps(64);
  ASSERT_EQ(1, mChanges.GetVariations(kPropertyCurves).GetCount());
  EXPECT_EQ(0.0, Variation(kPropertyCurves, 0, 0));
  EXPECT_DOUBLE_EQ(1.0 / 64.0, Variation(kPropertyCurves, 0, 1));
  EXPECT_EQ(0.0, Variation(kPropertyCurves, 0, 2));
  EXPECT_EQ(0, mChanges.GetVariations(kPropertyParams).GetCount());
}

// With a length of 0 neither the difference 3.0 - 1.0 nor the 1 of an item can be divided. The
// vectors still exist, but their entries are 0.0, not infinity.
TEST_F(CVariationsFixture, BlockOfNoSamplesVariesByZero)
{
  Bind(1, 1);
  SetEnd(0, 3.0);
  mChanges.GetEndSet().GetDirtyFlags(kPropertyCurves).GetItem(0).SetDirty();
  mChanges.ComputeRamps(0);
  EXPECT_EQ(0.0, Variation(kPropertyParams, 0, 0));
  EXPECT_EQ(0.0, Variation(kPropertyCurves, 0, 0));
}

TEST_F(CVariationsFixture, EndBlockRollsTheEndValuesIntoTheStart)
{
  Bind(3, 1);
  // Remembers the address only, to show further down that the sets were exchanged and not copied
  // over each other.
  IConstFilterProperties const* oldStart = &mChanges.GetStartValues();
  SetEnd(1, 0.5);
  // The test keeps its creation reference until the end, which is the third one in the count
  // checked below.
  IRefCountFunction* curve = NewSharedFunction(new Corvel::Math::CConstantFunction(7.0));
  mChanges.GetEndSet().GetCurves().SetValue(0, curve);
  mChanges.GetEndSet().GetDirtyFlags(kPropertyCurves).GetItem(0).SetDirty();
  // Fills the variation lists, so that the check for empty lists after EndBlock() has something to
  // prove.
  mChanges.ComputeRamps(32);
  mChanges.EndBlock();

  EXPECT_NE(oldStart, &mChanges.GetStartValues()) << "the sets change roles";
  // After the exchange the new end set is the former start set, which still had 0.1 for parameter
  // 1. It matches only if EndBlock() also carries the changed value 0.5 over.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(mChanges.GetStartValues().GetParamsValues().GetValue(i), mChanges.GetEndValues().GetParamsValues().GetValue(i))
        << "parameter " << i;
  EXPECT_DOUBLE_EQ(0.5, mChanges.GetStartValues().GetParamsValues().GetValue(1));
  EXPECT_EQ(curve, mChanges.GetStartValues().GetCurves().GetValue(0));
  EXPECT_EQ(curve, mChanges.GetEndValues().GetCurves().GetValue(0));
  EXPECT_EQ(3, curve->GetRefCount()) << "the creator and both sets";
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    EXPECT_FALSE(HasChanges(mChanges.GetStartValues(), kind)) << "kind " << kind;
    EXPECT_FALSE(HasChanges(mChanges.GetEndValues(), kind)) << "kind " << kind;
    EXPECT_EQ(0, mChanges.GetVariations(kind).GetCount()) << "kind " << kind;
  }
  curve->Release();
}

// The item that the former start set held has to be released when that set takes over the new one,
// or each curve change would leak a curve.
TEST_F(CVariationsFixture, EndBlockReleasesTheReplacedStartItem)
{
  Bind(1, 1);
  IRefCountFunction* old = NewSharedFunction(new Corvel::Math::CConstantFunction(1.0));
  mChanges.GetStartSet().GetCurves().SetValue(0, old);
  IRefCountFunction* fresh = NewSharedFunction(new Corvel::Math::CConstantFunction(2.0));
  mChanges.GetEndSet().GetCurves().SetValue(0, fresh);
  mChanges.GetEndSet().GetDirtyFlags(kPropertyCurves).GetItem(0).SetDirty();
  // Leaves the end set as the only owner, so the count of 2 after EndBlock() is exactly one
  // reference for each set.
  fresh->Release();
  EXPECT_EQ(2, old->GetRefCount());
  mChanges.EndBlock();
  EXPECT_EQ(1, old->GetRefCount()) << "only the test holds the old item now";
  EXPECT_EQ(2, fresh->GetRefCount());
  old->Release();
  mChanges.ReleaseValues();
  EXPECT_EQ(nullptr, mChanges.GetStartValues().GetCurves().GetValue(0));
}

TEST_F(CVariationsFixture, CopyKeepsTheStartEndArrangement)
{
  // Bind() has already exchanged the sets once, so the copy is taken from a swapped pair. A copy
  // that lost track of the roles would show 3.5 as the start and 1.0 as the end.
  Bind(2, 0);
  SetEnd(0, 3.5);
  // The ramp is (3.5 - 1.0) / 10 = 0.25, which the copy must carry along with the two sets.
  mChanges.ComputeRamps(10);
  CFilterPropertiesVariations copy(mChanges);
  EXPECT_NE(&copy.GetStartValues(), &mChanges.GetStartValues());
  EXPECT_DOUBLE_EQ(3.5, copy.GetEndValues().GetParamsValues().GetValue(0));
  EXPECT_DOUBLE_EQ(1.0, copy.GetStartValues().GetParamsValues().GetValue(0));
  EXPECT_DOUBLE_EQ(0.25, copy.GetVariations(kPropertyParams).GetItem(0).GetValue(0));
}

// Trimming works from the back and stops at the first vector with a non-zero entry. A zero vector
// in front of such an entry stays, because removing it would shift the position of the later one.
TEST(TrimVariationsTest, DropsTrailingAllZeroVectors)
{
  struct SCase
  {
    char const* mName;
    std::vector<std::vector<double>> mRows;
    int mExpected;
  };
  const SCase cases[] = {
      {"trailing zero vector", {{0.1, 0.0}, {0.0, 0.0}}, 1},
      {"all zero", {{0.0, 0.0}, {0.0, 0.0}}, 0},
      {"zero before non-zero kept", {{0.0, 0.0}, {0.0, 0.2}}, 2},
      {"empty list", {}, 0},
  };
  for (SCase const& c : cases)
  {
    CFilterPropertiesVariations::CVariationsList list;
    FillList(list, c.mRows);
    TrimVariations(list);
    EXPECT_EQ(c.mExpected, list.GetCount()) << c.mName;
  }
}

TEST(CFilterPropertiesVariationsAdapterTest, RestrictedSliceDropsVectorsThatDoNotVary)
{
  CProbeFilter probe(1, 1, 8);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(probe, 2);
  // Written directly instead of through ComputeRamps(), so that parameters 0 to 3 vary and 4 to 7
  // do not.
  FillList(changes.GetVariationsList(kPropertyParams), {{0.1, 0.2, 0.3, 0.4, 0.0, 0.0, 0.0, 0.0}});

  CFilterPropertiesVariationsAdapter adapter;
  EXPECT_EQ(0, adapter.GetVariations(kPropertyParams).GetCount()) << "views over nothing";
  adapter.Bind(changes);
  ASSERT_EQ(1, adapter.GetVariations(kPropertyParams).GetCount());
  EXPECT_EQ(8, adapter.GetVariations(kPropertyParams).GetItem(0).GetCount());

  // Parameters 4 to 6 have only zeros in the single vector, so the view is left with no vector at
  // all, although the source still has one.
  adapter.SetRange(kPropertyParams, 4, 3);
  EXPECT_EQ(0, adapter.GetVariations(kPropertyParams).GetCount());
  // The same range also narrows the start and end values. Entry 0 is now parameter 4, whose
  // default is 0.4.
  EXPECT_EQ(3, adapter.GetStartValues().GetParamsValues().GetCount());
  EXPECT_DOUBLE_EQ(0.4, adapter.GetEndValues().GetParamsValues().GetValue(0));

  // Parameters 2 to 5 include varying ones, so the vector shows up again: the earlier narrowing
  // dropped it from the view without touching the source list.
  adapter.SetRange(kPropertyParams, 2, 4);
  ASSERT_EQ(1, adapter.GetVariations(kPropertyParams).GetCount());
  IConstVariationVector const& window = adapter.GetVariations(kPropertyParams).GetItem(0);
  ASSERT_EQ(4, window.GetCount());
  const double expected[4] = {0.3, 0.4, 0.0, 0.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(expected[i], window.GetValue(i)) << "entry " << i;
}

TEST(CFilterPropertiesVariationsAdapterTest, WholeRangeKeepsZeroVectors)
{
  CProbeFilter probe(1, 1, 2);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(probe, 2);
  // The second vector is all zero and would be dropped from a narrowed view. Without a call to
  // SetRange() the list is passed on as it is.
  FillList(changes.GetVariationsList(kPropertyParams), {{0.5, 0.0}, {0.0, 0.0}});
  CFilterPropertiesVariationsAdapter adapter;
  adapter.Bind(changes);
  EXPECT_EQ(2, adapter.GetVariations(kPropertyParams).GetCount());
}
