#pragma once
// The allocation counter of the pluginsfilters_tests program: AllocationCounterTest.cpp replaces global operator
// new and delete for the whole program, and a CAllocationCounter counts the allocations made by the
// constructing thread while it lives.

namespace CorvelTest {

class CAllocationCounter
{
public:
  CAllocationCounter();
  ~CAllocationCounter();
  CAllocationCounter(CAllocationCounter const&) = delete;
  CAllocationCounter& operator=(CAllocationCounter const&) = delete;

  long Count() const;

private:
  long mStart;
};

} // namespace CorvelTest
