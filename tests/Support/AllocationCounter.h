#pragma once
// Counts the allocations made by one thread. A test program that uses it compiles Support/AllocationCounter.cpp
// once: that file replaces global operator new and delete for the whole program, and a CAllocationCounter
// counts the allocations made by the constructing thread while it lives.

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
