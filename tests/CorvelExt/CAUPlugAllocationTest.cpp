// Real-time safety of the adapter's render: after Initialize, a render call (with MIDI input, parameter
// changes between blocks and output refreshes) allocates nothing. Global operator new and delete are
// replaced for this test program by versions that count the allocations of the measuring thread; they
// forward to malloc and free, so AddressSanitizer still sees every block.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/HostView/CAUEditorHostView.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "Support/AUPlugTestSupport.h"

namespace {

// Per thread, so allocations made by other threads while a render is measured do not count.
thread_local bool tCounting = false;
// Only ever grows; a counter takes the difference between two readings, so it is not reset between
// tests.
std::atomic<long> gAllocations(0);

// Counts before it allocates, so a failed request counts too. It returns null on failure and
// leaves it to each operator new to throw or pass the null on.
void* Allocate(std::size_t size)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  // malloc(0) may return null, which the callers would take for a failure, so an empty request
  // becomes one byte.
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (tCounting)
    gAllocations.fetch_add(1);
  // posix_memalign accepts only multiples of the pointer size: with 8-byte pointers, a requested
  // alignment of 4 is raised to 8.
  const std::size_t align = static_cast<std::size_t>(alignment) < sizeof(void*) ? sizeof(void*)
                                                                                   : static_cast<std::size_t>(alignment);
  void* memory = nullptr;
  if (posix_memalign(&memory, align, size != 0 ? size : 1) != 0)
    return nullptr;
  return memory;
}

} // namespace

namespace {

// Counts the allocations the constructing thread makes while it lives.
class CAllocationCounter
{
public:
  CAllocationCounter();
  ~CAllocationCounter();
  long Count() const;

private:
  // The global count at construction, subtracted by Count.
  long mStart;
};

CAllocationCounter::CAllocationCounter() : mStart(gAllocations.load())
{
  tCounting = true;
}

// Clears the flag whatever it was before, so two counters must not overlap on one thread: the end
// of the inner one would stop the outer one's counting.
CAllocationCounter::~CAllocationCounter()
{
  tCounting = false;
}

long CAllocationCounter::Count() const
{
  return gAllocations.load() - mStart;
}

} // namespace

// The replacements pair malloc with free; GCC, seeing operator new inlined into its callers, cannot tell.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Replacements must stand in the global namespace, outside the unnamed ones. The throwing forms
// may not return null, so they turn a null into std::bad_alloc.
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
// The nothrow forms report failure as null, which is just what Allocate returns.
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
// Blocks from malloc and from posix_memalign both go back through free, so every form of delete
// can ignore the size and alignment it is given.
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

namespace {

TEST(AUPlugAllocationTest, RenderAllocatesNothingAfterInitialize)
{
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  // Bus 0 gets a repeating seven-step ramp from 0 to about 0.214 (0.25 * 6 / 7), so the main input
  // is not silent; the other bus gets zeros.
  ASSERT_EQ(noErr, host.ConnectInputs([](UInt32 bus, UInt32 channel, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = bus == 0 ? 0.25f * float((i + channel) % 7) / 7.0f : 0.0f;
  }));
  // Runs before any counter exists, so what it allocates is not measured.
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  constexpr UInt32 kFrames = 512;
  std::vector<Float32> left(kFrames);
  // AudioBufferList has a variable length, so raw bytes of the size needed for one buffer hold it.
  std::vector<unsigned char> storage(AudioBufferListSize(1));
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  AudioTimeStamp time{};
  time.mFlags = kAudioTimeStampSampleTimeValid;
  long allocations = 0;
  // Parameters 1 to 20 take turns and the values step from 0.0 to 0.9: block 23 writes 0.3 to
  // parameter 4. Parameter 0, the bypass, is left alone.
  for (int block = 0; block < 400; ++block) {
    // Between blocks, as a host does: parameter writes and MIDI for the next block.
    ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), 1 + UInt32(block % 20), kAudioUnitScope_Global, 0,
                                           float(block % 10) / 10.0f, 0));
    // Controller 7 on the first channel at frame 3; its value climbs by one per block and wraps to
    // 0 at block 128.
    ASSERT_EQ(noErr, MusicDeviceMIDIEvent(host.Unit(), 0xB0, 7, UInt32(block % 128), 3));
    // Filled in again for each block, because a render may change the buffer's size or data
    // pointer.
    list->mNumberBuffers = 1;
    list->mBuffers[0] = AudioBuffer{1, kFrames * sizeof(Float32), left.data()};
    AudioUnitRenderActionFlags flags = 0;
    {
      // The scope holds the render and nothing else, so the writes above are not counted. If the
      // assertion fails and leaves the test, the destructor still stops the counting.
      CAllocationCounter counter;
      ASSERT_EQ(noErr, AudioUnitRender(host.Unit(), &flags, &time, 0, kFrames, list));
      allocations += counter.Count();
    }
    // A repeated time stamp would not run the DSP again, and the blocks after the first would then
    // measure nothing.
    time.mSampleTime += kFrames;
  }
  EXPECT_EQ(0, allocations);
  // Shows that every render ran the DSP, so a count of zero does not come from skipped work.
  EXPECT_EQ(400u, host.Plug().GetBlockStats().blocks.load());
}

// The same with the editor open on the build's default skin, as a host view opens it: between blocks the
// GUI runs its timers (the skin's proxies read the meters, curves and parameters the render writes).
TEST(AUPlugAllocationTest, RenderAllocatesNothingWithTheEditorOpen)
{
  namespace AK = Platform::AppKit;
  namespace CF = Platform::CoreFoundation;
  AK::SetHeadless(true);
  // Time stands at 100 s until the loop moves it, which makes the timer runs repeatable.
  CF::SetManualClock(true, 100.0);
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  ASSERT_EQ(noErr, host.ConnectInputs([](UInt32 bus, UInt32 channel, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = bus == 0 ? 0.5f * float((i + channel) % 11) / 11.0f - 0.25f : 0.0f;
  }));
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));

  std::string error;
  // The cast gives null both for no editor and for one of another type; error goes into the
  // failure message.
  auto* const editor = dynamic_cast<Corvel::Audio::Plugin::CAudioPluginSkinGUI*>(
      Platform::AUHostView::CAUEditorHostView::ReadEditor(host.Unit(), error));
  ASSERT_NE(nullptr, editor) << error;
  // The skin is chosen before Attach, so the view opens with this file and not with a global skin;
  // the width check after Attach relies on it.
  editor->SetUseGlobalSkin(false);
  editor->SetSkinFile(CORVEL_SOURCE_DIR "/data/TolvaneMixerMono/Skins/default.xml");
  id const window = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 100, 100), NSTitledWindowMask);
  {
    // The inner block ends the view's life before its window is closed and released.
    Platform::AUHostView::CAUEditorHostView view;
    ASSERT_TRUE(view.Attach(host.Unit(), ObjCSend<id>(window, "contentView"), error)) << error;
    EXPECT_GT(view.GetWidth(), 400) << "the default skin is loaded";

    constexpr UInt32 kFrames = 256;
    std::vector<Float32> left(kFrames);
    std::vector<unsigned char> storage(AudioBufferListSize(1));
    auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
    AudioTimeStamp time{};
    time.mFlags = kAudioTimeStampSampleTimeValid;
    long allocations = 0;
    for (int block = 0; block < 300; ++block) {
      ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), 1 + UInt32(block % 20), kAudioUnitScope_Global, 0,
                                             float(block % 10) / 10.0f, 0));
      list->mNumberBuffers = 1;
      list->mBuffers[0] = AudioBuffer{1, kFrames * sizeof(Float32), left.data()};
      AudioUnitRenderActionFlags flags = 0;
      {
        // Covers the render alone: the GUI pass at the end of the loop runs on this same thread
        // and may allocate freely.
        CAllocationCounter counter;
        ASSERT_EQ(noErr, AudioUnitRender(host.Unit(), &flags, &time, 0, kFrames, list));
        allocations += counter.Count();
      }
      time.mSampleTime += kFrames;
      // Moves the clock before the pass, so timers that have come due run in it. At 10 ms a block,
      // the 300 blocks cover 3 s of GUI time.
      CF::AdvanceManualClock(0.010);
      CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
    }
    EXPECT_EQ(0, allocations);
    // Takes the view out while the window and its content view still exist.
    view.Detach();
  }
  ObjCSend(window, "close");
  objc_release(window);
  CF::SetManualClock(false);
  AK::SetHeadless(false);
}

} // namespace
