/*
 * Checks how a vector chooses its capacity, which elements survive a reallocation and when
 * elements are destroyed. A resize may change the capacity by the rule of the growth strategy; the
 * copying variants then carry the old elements over, while TNCDynamicVector starts with fresh
 * ones. Size and capacity are checked separately, since a step above 1 lets them differ.
 */
#include "Corvel/Core/TDynamicVector.h"

#include <gtest/gtest.h>

using namespace Corvel::Core;

namespace {

// Counts live instances so that destruction and default construction can be checked.
struct CTracked
{
  static int sLive;
  CTracked() : mValue(0) { ++sLive; }
  CTracked(CTracked const& other) : mValue(other.mValue) { ++sLive; }
  CTracked& operator=(CTracked const& other)
  {
    mValue = other.mValue;
    return *this;
  }
  ~CTracked() { --sLive; }
  int mValue;
};
int CTracked::sLive = 0;

TEST(TDynamicVectorTest, StepGrowthRule)
{
  struct Step
  {
    int size;
    bool shrink;
    int capacity;
  };
  // Step 4, starting empty.
  const Step steps[] = {
      {1, false, 4}, {9, false, 9}, {3, false, 9}, {3, true, 3}, {6, true, 7}, {6, true, 7}, {2, true, 2},
  };
  // Growth takes the larger of capacity plus step and the size: 1 gives 0 + 4 = 4, but 9 exceeds 4
  // + 4 and gives 9. A shrink happens if it is allowed and capacity minus step is above the size:
  // 9 - 4 = 5 is above 3 and gives 3.
  TDynamicVector<int> vector;
  vector.SetStep(4);
  int row = 0;
  for (Step const& s : steps)
  {
    vector.SetSize(s.size, s.shrink);
    EXPECT_EQ(vector.GetSize(), s.size) << "row " << row;
    EXPECT_EQ(vector.GetCapacity(), s.capacity) << "row " << row;
    ++row;
  }
}

TEST(TDynamicVectorTest, ShrinkWithinStepKeepsCapacity)
{
  TDynamicVector<int> vector;
  vector.SetStep(4);
  vector.SetSize(9, false);
  vector.SetSize(6, true);
  EXPECT_EQ(vector.GetCapacity(), 9) << "9 - 4 = 5 is not above 6";
  vector.SetSize(4, true);
  EXPECT_EQ(vector.GetCapacity(), 4);
}

TEST(TDynamicVectorTest, CopyingVectorKeepsElementsNonCopyingDiscardsThem)
{
  TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> copying;
  TNCDynamicVector<int> discarding;
  copying.SetSize(3, false);
  discarding.SetSize(3, false);
  for (int i = 0; i < 3; ++i)
  {
    copying[i] = 10 + i;
    discarding[i] = 10 + i;
  }
  // Growing from 3 to 5 reallocates. The discarding vector ends up with fresh elements, so even
  // its first three read 0.
  copying.SetSize(5, false);
  discarding.SetSize(5, false);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(copying[i], 10 + i) << "element " << i;
    EXPECT_EQ(discarding[i], 0) << "element " << i;
  }

  TDynamicVector<double> assigned(4);
  assigned[0] = 1.5;
  assigned[1] = 2.5;
  assigned.SetSize(1, true);
  EXPECT_EQ(assigned.GetCapacity(), 1);
  EXPECT_EQ(assigned[0], 1.5);
}

TEST(TDynamicVectorTest, ShrinkingWithoutReallocationDestroysNothing)
{
  TDynamicVector<int> vector;
  vector.SetStep(10);
  vector.SetSize(5, false);
  vector[4] = 44;
  // The capacity stays 10, so element 4 remains in the storage behind the size and still holds 44
  // when the size returns to 5.
  vector.SetSize(2, false);
  vector.SetSize(5, false);
  EXPECT_EQ(vector[4], 44);
}

TEST(TDynamicVectorTest, CopyHasExactCapacityAndStepOne)
{
  TDynamicVector<int> source;
  source.SetStep(10);
  source.SetSize(5, false);
  ASSERT_EQ(source.GetCapacity(), 10);
  for (int i = 0; i < 5; ++i)
    source[i] = i * i;
  // Spare room and step are not copied: the source has capacity 10 and step 10, the copy 5 and 1.
  TDynamicVector<int> copy(source);
  EXPECT_EQ(copy.GetSize(), 5);
  EXPECT_EQ(copy.GetCapacity(), 5);
  EXPECT_EQ(copy.GetStep(), 1);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(copy[i], i * i);

  TDynamicVector<int> assigned;
  assigned = source;
  EXPECT_EQ(assigned.GetSize(), 5);
  EXPECT_EQ(assigned[4], 16);

  TDynamicVector<int> counted(7);
  EXPECT_EQ(counted.GetSize(), 7);
  EXPECT_EQ(counted.GetCapacity(), 7);
  EXPECT_EQ(counted.GetStep(), 1);
}

TEST(TDynamicVectorTest, ConstructionFromSourceElements)
{
  const double sources[] = {1.0, 2.0, 3.0};
  TDynamicVector<double> copied(3, sources);
  EXPECT_EQ(copied.GetCapacity(), 3);
  EXPECT_EQ(copied.GetStep(), 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(copied[i], sources[i]) << "element " << i;
  // A null source is allowed and leaves default elements.
  TDynamicVector<double> defaults(2, static_cast<double const*>(nullptr));
  EXPECT_EQ(defaults[0], 0.0);
  EXPECT_EQ(defaults[1], 0.0);
}

TEST(TDynamicVectorTest, ElementsAreDestroyedWithTheArray)
{
  CTracked::sLive = 0;
  {
    TDynamicVector<CTracked> vector;
    vector.SetSize(3, false);
    EXPECT_EQ(CTracked::sLive, 3);
    vector[0].mValue = 7;
    vector.SetSize(8, false);
    // The three old elements are gone after the move to new storage, so 8 are alive and not 11.
    EXPECT_EQ(CTracked::sLive, 8);
    EXPECT_EQ(vector[0].mValue, 7);
    TNCDynamicVector<CTracked> other(4);
    EXPECT_EQ(CTracked::sLive, 12);
  }
  EXPECT_EQ(CTracked::sLive, 0);
}

TEST(TDynamicVectorTest, ExpGrowthStrategyRule)
{
  struct Case
  {
    int capacity;
    int size;
    int expected;
  };
  // The rows that grow from 4 upward fit one and a half times the capacity, rounded up to a
  // multiple of four: 12 gives 18, then 20. The capacity is kept while two thirds are in use, so
  // 48 stays for 32 but drops to 32 for 31.
  const Case cases[] = {
      {0, 1, 4},   {0, 0, 0},   {4, 5, 8},    {8, 9, 12},  {12, 13, 20}, {20, 21, 32},
      {32, 33, 48}, {48, 10, 12}, {48, 40, 48}, {48, 32, 48}, {48, 31, 32}, {4, 0, 0},
  };
  for (Case const& c : cases)
    EXPECT_EQ(CExpGrowthStrategy::GetNewCapacity(c.capacity, c.size), c.expected)
        << "capacity " << c.capacity << " size " << c.size;
}

} // namespace
