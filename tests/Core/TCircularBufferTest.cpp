/*
 * Checks a ring whose size is a power of two, so that an index wraps with a bit mask of size minus
 * one. The tests read the buffer, mask and position directly and cover rounding, the one-element
 * default, resizing and copying.
 */
#include "Corvel/Core/TCircularBuffer.h"

#include <gtest/gtest.h>

using Corvel::Core::TCircularBuffer;

namespace {

TEST(TCircularBufferTest, SetCountRoundsUpToAPowerOfTwo)
{
  struct Case
  {
    int count;
    int size;
  };
  // Zero and negative counts give one element and 1 gives 2. Higher counts go up to the next power
  // of two unless they are one already: 5 becomes 8, 64 stays.
  const Case cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128}, {100, 128}, {-4, 1}};
  for (Case const& c : cases)
  {
    TCircularBuffer<float> ring;
    ring.SetCount(c.count);
    EXPECT_EQ(ring.GetCount(), c.size) << "count " << c.count;
    EXPECT_EQ(ring.mMask, c.size - 1) << "count " << c.count;
  }
}

TEST(TCircularBufferTest, NewRingHoldsOneElement)
{
  TCircularBuffer<float> ring;
  ASSERT_EQ(ring.GetCount(), 1);
  ASSERT_NE(ring.mBuffer, nullptr);
  EXPECT_EQ(ring.mMask, 0);
  EXPECT_EQ(ring[7], 0.0f);
  ring[3] = 2.5f;
  EXPECT_EQ(ring[0], 2.5f) << "every index wraps onto the one element";
  const TCircularBuffer<float> copy(ring);
  ASSERT_NE(copy.mBuffer, nullptr);
  EXPECT_EQ(copy[0], 2.5f);
}

TEST(TCircularBufferTest, ResizeKeepsPositionAndIndicesWrap)
{
  TCircularBuffer<float> ring(4);
  ring.mPosition = 3;
  // Size 4 has mask 3, so index 5 lands on 5 & 3 = 1.
  ring[5] = 2.5f;
  EXPECT_EQ(ring.mBuffer[1], 2.5f);
  ring.SetCount(4);
  EXPECT_EQ(ring.mBuffer[1], 2.5f) << "same size: buffer kept";
  ring.SetCount(9);
  EXPECT_EQ(ring.GetCount(), 16);
  EXPECT_EQ(ring.mPosition, 3);
}

TEST(TCircularBufferTest, CopyTakesElementsAndPosition)
{
  TCircularBuffer<float> ring(8);
  for (int i = 0; i < 8; ++i)
    ring.mBuffer[i] = static_cast<float>(i);
  ring.mPosition = 6;
  TCircularBuffer<float> copy(ring);
  EXPECT_EQ(copy.GetCount(), 8);
  EXPECT_EQ(copy.mPosition, 6);
  EXPECT_NE(copy.mBuffer, ring.mBuffer);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(copy.mBuffer[i], static_cast<float>(i));
  TCircularBuffer<float> assigned(2);
  assigned = ring;
  EXPECT_EQ(assigned.GetCount(), 8);
  EXPECT_EQ(assigned.mBuffer[7], 7.0f);
}

} // namespace
