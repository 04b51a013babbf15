// The base classes behind the component entry: the entry's argument checks, property sizes, element and
// bus rules, and the stream-format channel rule.

#include "Platform/AudioUnit/AUBase.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace {

// The smallest effect unit that lets the tests reach the bus rules: two global parameters, a bus
// count that may change on the input scope only, and a public way to call SetBusCount.
class CBusUnit : public AUEffectBase
{
public:
  explicit CBusUnit(ComponentInstance instance) : AUEffectBase(instance)
  {
    // The elements must exist before the global one is fetched. Two indexed parameters make IDs 0
    // and 1 valid, which is why a later test uses ID 2 as the first invalid one.
    CreateElements();
    Globals().GetElement(0)->UseIndexedParameters(2);
  }
  bool BusCountWritable(AudioUnitScope scope) override { return scope == kAudioUnitScope_Input; }
  // Calls SetBusCount without going through the component entry, so a test sees the returned
  // status or the thrown OSStatus itself.
  OSStatus SetBusCountFromTest(AudioUnitScope scope, UInt32 count) { return SetBusCount(scope, count); }
};

// Wraps the template's dispatcher in a plain function, which the host instance takes by address
// and the tests can call with hand-made argument blocks.
OSStatus Entry(ComponentParameters* params, void* storage)
{
  return AUComponentEntry<CBusUnit>::Dispatch(params, storage);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own unit, opened but
// not initialised. Tests that need an initialised unit do that step themselves.
class AUBaseTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(noErr, mHost.Open()); }
  // The storage is an untyped pointer, so it is cast to ComponentBase first and only then down to
  // CBusUnit. Going straight from void* to the derived class would skip any pointer adjustment
  // between the two.
  CBusUnit& Unit() { return *static_cast<CBusUnit*>(static_cast<ComponentBase*>(mHost.Unit()->storage)); }

  Platform::AUHost::CAUHostInstance mHost{&Entry, kAudioUnitType_Effect};
};

TEST_F(AUBaseTest, EntryRefusesUnknownSelectorsAndShortArgumentBlocks)
{
  void* storage = mHost.Unit()->storage;
  EXPECT_EQ(paramErr, Entry(nullptr, storage));

  ComponentParameters params{};
  params.what = 0x7777;
  EXPECT_EQ(badComponentSelector, Entry(&params, storage));

  // GetProperty takes five arguments: four given are refused before any is read.
  AudioStreamBasicDescription format{};
  UInt32 size = sizeof format;
  params = ComponentParameters{};
  // The arguments are property, scope, element, data and size pointer. Element is params[2], left
  // at 0 by the reset above.
  params.what = kAudioUnitGetPropertySelect;
  params.params[0] = kAudioUnitProperty_StreamFormat;
  params.params[1] = kAudioUnitScope_Output;
  params.params[3] = reinterpret_cast<intptr_t>(&format);
  params.params[4] = reinterpret_cast<intptr_t>(&size);
  // paramSize counts bytes, not arguments. With 8-byte pointers this is 32 and is refused, while
  // 40 is accepted for the otherwise identical block, so the size alone decides.
  params.paramSize = 4 * sizeof(intptr_t);
  EXPECT_EQ(paramErr, Entry(&params, storage));
  params.paramSize = 5 * sizeof(intptr_t);
  EXPECT_EQ(noErr, Entry(&params, storage));
  EXPECT_EQ(2u, format.mChannelsPerFrame);

  // Selectors before open, and a close with the wrong storage.
  params = ComponentParameters{};
  // An ordinary selector needs an open instance, so null storage is refused.
  params.what = kAudioUnitInitializeSelect;
  EXPECT_EQ(paramErr, Entry(&params, nullptr));
  params.what = kComponentCloseSelect;
  EXPECT_EQ(paramErr, Entry(&params, storage)) << "no instance argument";
}

TEST_F(AUBaseTest, PropertySizesAreCheckedBeforeUse)
{
  AudioUnit unit = mHost.Unit();
  AudioStreamBasicDescription format{};
  // One byte too few for the structure must be refused rather than filled in part.
  UInt32 size = sizeof format - 1;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, &size));
  // A null data pointer turns the call into a size query. Size starts at 0 so that the value
  // checked afterwards can only come from the call.
  size = 0;
  EXPECT_EQ(noErr, AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, nullptr,
                                        &size));
  EXPECT_EQ(sizeof format, size);
  EXPECT_EQ(paramErr,
            AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, nullptr));

  // The format is a regular mono one, so the refusal comes from the size, which is 4 bytes short.
  format = AUBase::DefaultStreamFormat(1);
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue, AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat,
                                                                     kAudioUnitScope_Input, 0, &format,
                                                                     sizeof format - 4));
  // Data can also be too long: 8 bytes beyond the structure are refused just like a short block.
  std::vector<unsigned char> big(sizeof(HostCallbackInfo) + 8, 0);
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(unit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, big.data(),
                                 static_cast<UInt32>(big.size())));
  // A layout whose description count runs past the data.
  AudioChannelLayout layout{};
  // The structure has room for one description, so a count of 3 with sizeof layout bytes claims
  // more than was passed. Trusting the count would read past the end.
  layout.mNumberChannelDescriptions = 3;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(unit, kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Input, 0, &layout,
                                 sizeof layout));
  UInt32 frames = 512;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &frames,
                                 2));
}

// Goes through the unit's two states: bus counts are set while it is uninitialised, then the same
// kind of change is refused once it is initialised.
TEST_F(AUBaseTest, ElementsScopesAndBusCounts)
{
  AudioUnit unit = mHost.Unit();
  AudioStreamBasicDescription format{};
  UInt32 size = sizeof format;
  EXPECT_EQ(kAudioUnitErr_InvalidElement,
            AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 5, &format, &size));
  EXPECT_EQ(kAudioUnitErr_InvalidScope,
            AudioUnitGetProperty(unit, kAudioUnitProperty_StreamFormat, 7, 0, &format, &size));
  AudioUnitParameterValue value = 0.0f;
  EXPECT_EQ(kAudioUnitErr_InvalidParameter, AudioUnitGetParameter(unit, 2, kAudioUnitScope_Global, 0, &value));

  // Input accepts the new count because BusCountWritable says so for that scope; the same request
  // on the output is refused. The count is then read back through the host.
  UInt32 count = 2;
  EXPECT_EQ(noErr, AudioUnitSetProperty(unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, &count,
                                        sizeof count));
  EXPECT_EQ(kAudioUnitErr_PropertyNotWritable,
            AudioUnitSetProperty(unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, &count,
                                 sizeof count));
  UInt32 inputs = 0;
  ASSERT_EQ(noErr, mHost.GetElementCount(kAudioUnitScope_Input, inputs));
  EXPECT_EQ(2u, inputs);
  // The global scope has no buses to count, and this error arrives as a thrown OSStatus, unlike
  // the returned status checked after initialisation below.
  EXPECT_THROW(Unit().SetBusCountFromTest(kAudioUnitScope_Global, 1), OSStatus);

  ASSERT_EQ(noErr, AudioUnitInitialize(unit));
  EXPECT_EQ(kAudioUnitErr_Initialized, Unit().SetBusCountFromTest(kAudioUnitScope_Input, 1));
  format = AUBase::DefaultStreamFormat(1);
  EXPECT_EQ(kAudioUnitErr_PropertyNotWritable,
            AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format,
                                 sizeof format));
}

// The order of the calls matters, as each step removes one obstacle: first no initialisation, then
// no input, then a working render, and last a block that is too long.
TEST_F(AUBaseTest, RenderNeedsInitialisationAndAnInput)
{
  std::vector<std::vector<Float32>> out;
  EXPECT_EQ(kAudioUnitErr_Uninitialized, mHost.RenderBlock(0, 16, out));
  ASSERT_EQ(noErr, AudioUnitInitialize(mHost.Unit()));
  EXPECT_EQ(kAudioUnitErr_NoConnection, mHost.RenderBlock(0, 16, out));
  // Channel 0 is filled with 1 and channel 1 with 2, so swapped or duplicated channels would show.
  // Index 15 is the last of the 16 frames, which also catches a render that stops early.
  ASSERT_EQ(noErr, mHost.ConnectInputs([](UInt32, UInt32 channel, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = static_cast<Float32>(channel + 1);
  }));
  ASSERT_EQ(noErr, mHost.RenderBlock(0, 16, out));
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(1.0f, out[0][15]);
  EXPECT_EQ(2.0f, out[1][15]);
  EXPECT_EQ(kAudioUnitErr_TooManyFramesToProcess, mHost.RenderBlock(0, 100000, out));
}

TEST_F(AUBaseTest, RenderFollowsAChangedOutputFormat)
{
  ASSERT_EQ(noErr, mHost.ConnectInputs([](UInt32, UInt32 channel, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = static_cast<Float32>(channel + 1);
  }));
  std::vector<std::vector<Float32>> out;
  ASSERT_EQ(noErr, AudioUnitInitialize(mHost.Unit()));
  ASSERT_EQ(noErr, mHost.RenderBlock(0, 16, out));
  ASSERT_EQ(2u, out.size());

  // Changed behind the host's back, through the entry.
  ASSERT_EQ(noErr, AudioUnitUninitialize(mHost.Unit()));
  // The unit is uninitialised first because stream formats can't be set while it is initialised.
  // Both scopes are made mono so that input and output agree.
  const AudioStreamBasicDescription mono = AUBase::DefaultStreamFormat(1);
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
    ASSERT_EQ(noErr, AudioUnitSetProperty(mHost.Unit(), kAudioUnitProperty_StreamFormat, scope, 0, &mono,
                                          sizeof mono));
  ASSERT_EQ(noErr, AudioUnitInitialize(mHost.Unit()));
  ASSERT_EQ(noErr, mHost.RenderBlock(0, 16, out));
  // The output must shrink from two channels to one although the host object was never told about
  // the change.
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(1.0f, out[0][15]);
}

TEST(AUBaseFormatTest, ChangingChannelsFollowsThePackedFormatRule)
{
  AudioStreamBasicDescription format = AUBase::DefaultStreamFormat(2);
  // Without interleaving a frame is counted per channel, so 6 channels still give 4 bytes, the
  // size of one Float32.
  AUBase::ChangeNumberChannels(format, 6);
  EXPECT_EQ(4u, format.mBytesPerFrame) << "non-interleaved PCM keeps the per-channel size";
  EXPECT_EQ(4u, format.mBytesPerPacket);
  EXPECT_EQ(6u, format.mChannelsPerFrame);
  format.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
  // Once interleaved, a frame holds all channels: 3 * 4 = 12 bytes. The sample size can't be
  // derived from the previous 4 bytes and 6 channels here, so this also checks that it is not
  // taken from them.
  AUBase::ChangeNumberChannels(format, 3);
  EXPECT_EQ(12u, format.mBytesPerFrame);
  EXPECT_EQ(12u, format.mBytesPerPacket);
  EXPECT_EQ(1u, format.mFramesPerPacket);
}

} // namespace
