// The program's allocation counter (Support/AllocationCounter.cpp) counts the allocations of the measuring
// thread.

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"

TEST(AllocationCounterTest, CountsAllocationsOfTheMeasuringThread)
{
  // The block escapes through a volatile pointer, so the optimiser cannot remove the new and delete pair.
  CorvelTest::CAllocationCounter counter;
  int* volatile single = new int(3);
  delete single;
  EXPECT_EQ(counter.Count(), 1);
}
