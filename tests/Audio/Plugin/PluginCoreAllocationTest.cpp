// Proves that the plug-in core allocates nothing on the render thread once processing is initialised: global operator new and delete are
// replaced (for this whole test program) by versions that count the allocations made by the measuring
// thread while counting is on. They forward to malloc and free, so AddressSanitizer still sees every block.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "Audio/DSP/AllocationCounter.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"

namespace {
thread_local bool tCounting = false;
std::atomic<long> gAllocations(0);

void* Allocate(std::size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  return std::malloc(size != 0 ? size : 1);
}

// Out of line, so that the compiler does not pair a visible free with an operator new.
[[gnu::noinline]] void Release(void* memory)
{
  std::free(memory);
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

namespace {

// A block with parameter changes, an input object change, MIDI in and out and an output refresh, on a
// render thread of its own (the test thread), once processing is initialised.
TEST(PluginCoreAllocation, RenderBlockAllocatesNothing)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), 4);
  host.mCore->GetMIDIOutputDefault().SetValue(false);
  auto& out = host.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0);
  out.SetMidiEnabled(true);
  out.SetMax(1.0);
  auto& in = host.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1);
  in.SetMidiEnabled(true);
  in.SetType(0);
  in.SetNumber(11);
  in.SetMax(10.0);
  host.Initialize(128);
  host.Block(128);
  Corvel::Audio::MIDI::CMIDIEvent cc(0xB0, 11, 64, 0.0);
  Corvel::Audio::MIDI::CMIDIEvent outEvent;
  Corvel::Audio::Plugin::CMIDICCMessage message;

  // Values set from other threads before the block (their allocations are theirs).
  host.Param(2).SetValue(7.0);
  host.Param(3).SetValue(2.0);
  host.mCore->GetInputStrings().GetFactory(0).SetValue("changed");
  host.mFilter->mOutput.store(0.5);
  host.mFilter->mStringChanged.store(true);

  long allocations = 0;
  {
    CorvelTest::CAllocationCounter counter;
    host.mCore->HandleMIDIInput(cc, message);
    for (int i = 0; i < 8; ++i)
      host.Block(128);
    host.mFilter->UpdateOutputValues();
    host.mCore->MakeMIDIOutputEvent(0, outEvent);
    host.mCore->RefreshOutputs(false);
    allocations = counter.Count();
  }
  EXPECT_EQ(0, allocations);
  EXPECT_EQ(7.0, host.mFilter->mLastValues[1]);
  EXPECT_GE(host.mFilter->mStringsReceived, 1);
}

} // namespace
