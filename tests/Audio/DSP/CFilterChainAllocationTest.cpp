// Proves that a set-up chain allocates nothing while it processes: global operator new and delete are
// replaced (for this whole test program) by versions that count the allocations made by the measuring
// thread while counting is on. They forward to malloc and free, so AddressSanitizer still sees every block.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"
#include "AllocationCounter.h"
#include "FilterTestSupport.h"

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

using namespace Corvel::Audio::DSP;
using CorvelTest::CAllocationCounter;
using CorvelTest::CChannelBuffers;

TEST(CFilterChainAllocationTest, CounterSeesAllocations)
{
  // The blocks escape through volatile pointers, so the optimiser cannot remove the pairs of new and delete.
  CAllocationCounter counter;
  int* volatile single = new int(3);
  delete single;
  double* volatile block = new double[16];
  delete[] block;
  EXPECT_EQ(2, counter.Count());
}

TEST(CFilterChainAllocationTest, BlocksOfASetUpChainAllocateNothing)
{
  // Stereo output stage as the products build it: gain, a switchable second gain, a peak meter; the whole
  // chain behind the plug-in's own bypass manager, and the core's block changes.
  constexpr int kBlock = 256;
  constexpr double kRate = 48000.0;
  CFilterChain chain(3);
  chain.AddFilter(new Filters::CGain(2));
  chain.MapInputParams(nullptr, nullptr);
  chain.AddFilter(new Filters::CGain(2));
  const int switchIndex = chain.AddBypassParam("Trim", true);
  chain.MapInputParams("Trim ", nullptr);
  chain.AddFilter(new Filters::CPeakMeter(2));
  chain.MapInputParam(Filters::CPeakMeter::kRelease);
  chain.MapOutputParams(nullptr, nullptr);
  chain.Initialize(CorvelTest::MakeSetup(kBlock, true), kRate);
  CFilterBypassManager bypass;
  bypass.Initialize(kRate, &chain, kBlock);
  bypass.SetRampTime(10.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(chain, 2);
  chain.ApplyChanges(changes.GetStartValues());
  changes.EndBlock();

  CChannelBuffers inputs(2, kBlock), outputs(2, kBlock);
  for (int n = 0; n < kBlock; ++n)
  {
    inputs.At(0, n) = 0.5f * static_cast<float>(std::sin(0.05 * n));
    inputs.At(1, n) = 0.25f * static_cast<float>(std::cos(0.03 * n));
  }
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = kBlock;

  CAllocationCounter counter;
  for (int block = 0; block < 40; ++block)
  {
    // The core: changed values into the end set, ramps, the block, the end of the block.
    const bool changed = block % 3 == 0;
    if (changed)
    {
      changes.GetEndSet().GetParamsValues().SetValue(0, -6.0 + block * 0.5);
      changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
      changes.GetEndSet().GetParamsValues().SetValue(switchIndex, block % 6 == 0 ? 0.0 : 1.0);
      changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(switchIndex).SetDirty();
      changes.ComputeRamps(kBlock);
    }
    if (block == 10 || block == 20)
      bypass.SetBypassed(block == 10);
    context.mChanges = changed ? &changes : nullptr;
    if (block >= 30 && block < 35)
      bypass.ProcessSilentInput(context);
    else
      bypass.Process(context);
    if (changed)
      changes.EndBlock();
    chain.UpdateOutputValues();
    chain.UpdateOutputCurves();
  }
  chain.Reset();
  EXPECT_EQ(0, counter.Count());
  EXPECT_GT(chain.GetOutputParamValues().GetValue(Filters::CPeakMeter::kPeak), -60.0) << "the chain did run";
}
