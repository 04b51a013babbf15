/*
 * Checks an array that keeps size and capacity apart. The constructor flag decides what survives
 * growth: with true only the elements below the size, with false everything up to the capacity.
 * CRecord owns a buffer and counts its live objects, which shows whether elements are constructed
 * and destroyed in matching numbers.
 */
#include "Corvel/Core/Array.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

using Corvel::Core::Array;

namespace {

// A record with an inner buffer, like the DSP's filter state records.
struct CRecord
{
  // Constructors add one, the destructor takes one away and assignment leaves it alone. A leak
  // leaves the count too high, a double destruction too low.
  static int sLive;
  CRecord() : mBuffer(new float[4]()) { ++sLive; }
  CRecord(CRecord const& other) : mBuffer(new float[4]) { std::copy(other.mBuffer, other.mBuffer + 4, mBuffer); ++sLive; }
  // Both sides already own four floats, so copying the contents is enough and no buffer changes
  // hands.
  CRecord& operator=(CRecord const& other)
  {
    std::copy(other.mBuffer, other.mBuffer + 4, mBuffer);
    return *this;
  }
  ~CRecord()
  {
    delete[] mBuffer;
    --sLive;
  }
  float* mBuffer;
};
int CRecord::sLive = 0;

TEST(ArrayTest, GrowingWithKeepOnlySizeZeroesNewElements)
{
  Array<double> array(true);
  array.SetSize(3);
  for (int i = 0; i < 3; ++i)
    array[i] = 1.0 + i;
  array.SetSize(8);
  EXPECT_EQ(array.GetCapacity(), 8);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(array[i], 1.0 + i) << "kept element " << i;
  for (int i = 3; i < 8; ++i)
    EXPECT_EQ(array[i], 0.0) << "new element " << i;

  array.SetSize(2);
  EXPECT_EQ(array.GetCapacity(), 8);
  // Element 2 held 3.0 before the array shrank to 2. The storage was never given up, so growing
  // back has to clear it.
  array.SetSize(5);
  for (int i = 2; i < 5; ++i)
    EXPECT_EQ(array[i], 0.0) << "regrown element " << i;
  EXPECT_EQ(array.GetCapacity(), 8) << "within capacity: no reallocation";
}

TEST(ArrayTest, WithoutKeepOnlySizeAllCapacityElementsAreKept)
{
  Array<int> array(false);
  array.SetSize(4);
  for (int i = 0; i < 4; ++i)
    array[i] = 10 + i;
  array.SetSize(2);
  array.SetSize(6); // live = capacity: all four old elements survive
  EXPECT_EQ(array.GetCapacity(), 6);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(array[i], 10 + i) << "element " << i;
  EXPECT_EQ(array[4], 0);
  EXPECT_EQ(array[5], 0);
}

TEST(ArrayTest, RecordsAreDestroyedExactlyOnce)
{
  CRecord::sLive = 0;
  {
    Array<CRecord> records(true);
    records.SetSize(3);
    records[1].mBuffer[2] = 5.0f;
    records.SetSize(1);
    // Shrinking from 3 to 1 destroys the two cut records at once.
    EXPECT_EQ(CRecord::sLive, 1);
    records.SetSize(6);
    EXPECT_EQ(CRecord::sLive, 6);
    Array<CRecord> copy(records);
    EXPECT_EQ(CRecord::sLive, 12);
    EXPECT_EQ(copy.GetSize(), 6);
    copy = records;
    // Assigning six records over six leaves 6 + 6 = 12 alive.
    EXPECT_EQ(CRecord::sLive, 12);
    Array<CRecord> all(false);
    all.SetSize(2);
    EXPECT_EQ(CRecord::sLive, 14);
    all.Free();
    EXPECT_EQ(CRecord::sLive, 12);
    EXPECT_EQ(all.GetCapacity(), 0);
  }
  EXPECT_EQ(CRecord::sLive, 0);
}

TEST(ArrayTest, CopyKeepsCapacitySizeAndFlag)
{
  Array<int> source(true);
  source.SetSize(5);
  source.SetSize(2);
  source[0] = 3;
  source[1] = 4;
  Array<int> copy(source);
  // The copy takes over the capacity of 5, although only two elements are in use.
  EXPECT_EQ(copy.GetCapacity(), 5);
  EXPECT_EQ(copy.GetSize(), 2);
  EXPECT_TRUE(copy.GetKeepOnlySize());
  EXPECT_EQ(copy[0], 3);
  EXPECT_EQ(copy[1], 4);
}

} // namespace
