/*
 * Checks two vectors of parameter values, one whose size is given at construction and one that its
 * owner can resize. Both copy the initial array or start at zero, and their copies do not follow
 * later writes to the source. In the first, reads outside the range give 0.0 and writes there have
 * no effect.
 */
#include "Corvel/Audio/DSP/CParamsValues.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CDynamicParamsValues.h"

using namespace Corvel::Audio::DSP;

namespace {

TEST(CParamsValuesTest, ConstructionCopiesOrZeroes)
{
  const double initial[3] = {1.5, -2.0, 3.25};
  CParamsValues given(3, initial);
  CParamsValues zeros(2, nullptr);
  // A negative count is taken as 0 and the array is ignored.
  CParamsValues none(-4, initial);
  ASSERT_EQ(given.GetCount(), 3);
  EXPECT_EQ(given.GetValue(1), -2.0);
  EXPECT_EQ(zeros.GetCount(), 2);
  EXPECT_EQ(zeros.GetValue(1), 0.0);
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetValue(0), 0.0);
}

TEST(CParamsValuesTest, OutOfRangeReadsZeroAndWritesNothing)
{
  const double initial[3] = {1, 2, 3};
  CParamsValues values(3, initial);
  EXPECT_EQ(values.GetValue(3), 0.0);
  EXPECT_EQ(values.GetValue(-1), 0.0);
  values.SetValue(-1, 9.0);
  values.SetValue(3, 9.0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(values.GetValue(i), 1.0 + i) << "value " << i;
  values.SetValue(2, 9.0);
  EXPECT_EQ(values.GetValue(2), 9.0);
}

TEST(CParamsValuesTest, CopiesAreIndependent)
{
  const double initial[2] = {4, 5};
  CParamsValues source(2, initial);
  CParamsValues copy(source);
  // The cast selects the constructor that takes the interface instead of the copy constructor.
  CParamsValues fromInterface(static_cast<Corvel::Containers::IConstValueVector<double> const&>(source));
  source.SetValue(0, -1.0);
  EXPECT_EQ(copy.GetValue(0), 4.0);
  EXPECT_EQ(fromInterface.GetCount(), 2);
  EXPECT_EQ(fromInterface.GetValue(1), 5.0);

  CParamsValues assigned(5, nullptr);
  // Assignment takes over the count too, so five values become two.
  assigned = source;
  EXPECT_EQ(assigned.GetCount(), 2);
  EXPECT_EQ(assigned.GetValue(0), -1.0);
}

TEST(CDynamicParamsValuesTest, OwnerResizesAndValuesFollow)
{
  CDynamicParamsValues values;
  EXPECT_EQ(values.GetCount(), 0);
  values.SetCount(5);
  EXPECT_EQ(values.GetCount(), 5);
  values.SetValue(4, 2.5);
  EXPECT_EQ(values.GetValue(4), 2.5);
  values.SetValue(0, 1.0);
  // Cuts off the 2.5 at index 4 but keeps the memory. Growing back to five must clear that entry,
  // or the old 2.5 would reappear.
  values.SetCount(2);
  EXPECT_EQ(values.GetCount(), 2);
  EXPECT_EQ(values.GetVector().GetCapacity(), 5) << "no shrink by default";
  values.SetCount(5);
  EXPECT_EQ(values.GetValue(0), 1.0) << "kept";
  EXPECT_EQ(values.GetValue(4), 0.0) << "added values read 0.0";
}

TEST(CDynamicParamsValuesTest, ConstructionAndCopies)
{
  const double initial[3] = {7, 8, 9};
  CDynamicParamsValues given(3, initial);
  CDynamicParamsValues unset(2, nullptr);
  EXPECT_EQ(given.GetValue(2), 9.0);
  EXPECT_EQ(unset.GetValue(1), 0.0);

  CDynamicParamsValues copy(given);
  given.SetValue(0, 0.0);
  EXPECT_EQ(copy.GetValue(0), 7.0);
  unset = copy;
  EXPECT_EQ(unset.GetCount(), 3);
  EXPECT_EQ(unset.GetValue(2), 9.0);
}

} // namespace
