// Global operator new and delete, replaced for the whole test program by versions that count the allocations
// made by the measuring thread while counting is on. They forward to malloc and free, so AddressSanitizer
// still sees every block. Compiled once into each program that includes AllocationCounter.h.

#include "Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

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

// Out of line, so that the compiler does not pair a visible free with an operator new.
[[gnu::noinline]] void Release(void* memory)
{
  std::free(memory);
}

void* AllocateOrThrow(std::size_t size)
{
  void* memory = Allocate(size);
  if (memory == nullptr)
    throw std::bad_alloc();
  return memory;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
  void* memory = AllocateAligned(size, alignment);
  if (memory == nullptr)
    throw std::bad_alloc();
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

// The replacements pair malloc with free; GCC, seeing operator new inlined into its callers, cannot tell.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAlignedOrThrow(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
  return AllocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete[](void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Release(memory); }
void operator delete(void* memory, std::nothrow_t const&) noexcept { Release(memory); }
void operator delete[](void* memory, std::nothrow_t const&) noexcept { Release(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Release(memory); }
void operator delete(void* memory, std::align_val_t, std::nothrow_t const&) noexcept { Release(memory); }
void operator delete[](void* memory, std::align_val_t, std::nothrow_t const&) noexcept { Release(memory); }
