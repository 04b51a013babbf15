// The allocation counter of this test program: global operator new and delete are replaced (for the whole
// program) by versions that count the allocations made by the measuring thread while counting is on. They
// forward to malloc and free, so AddressSanitizer still sees every block. Tests that prove a render path
// allocates nothing include AllocationCounter.h.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
namespace {

thread_local bool tCounting = false;
std::atomic<long> gAllocations(0);

void* Allocate(std::size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  const std::size_t align = static_cast<std::size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                                                   : static_cast<std::size_t>(alignment);
  void* memory = nullptr;
  if (posix_memalign(&memory, align, size != 0 ? size : 1) != 0)
    return nullptr;
  return memory;
}

} // namespace

namespace CorvelTest {

CAllocationCounter::CAllocationCounter() : mStart(gAllocations.load())
{
  tCounting = true;
}

CAllocationCounter::~CAllocationCounter()
{
  tCounting = false;
}

long CAllocationCounter::Count() const
{
  return gAllocations.load() - mStart;
}

} // namespace CorvelTest

void* operator new(std::size_t size)
{
  void* memory = Allocate(size);
  if (memory == nullptr)
    throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size)
{
  void* memory = Allocate(size);
  if (memory == nullptr)
    throw std::bad_alloc();
  return memory;
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
  void* memory = AllocateAligned(size, alignment);
  if (memory == nullptr)
    throw std::bad_alloc();
  return memory;
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  void* memory = AllocateAligned(size, alignment);
  if (memory == nullptr)
    throw std::bad_alloc();
  return memory;
}
void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
  return AllocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, std::nothrow_t const&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, std::nothrow_t const&) noexcept { std::free(memory); }

TEST(AllocationCounterTest, CountsAllocationsOfTheMeasuringThread)
{
  // The block escapes through a volatile pointer, so the optimiser cannot remove the new and delete pair.
  CorvelTest::CAllocationCounter counter;
  int* volatile single = new int(3);
  delete single;
  EXPECT_EQ(counter.Count(), 1);
}
