// The adapter's entry and lifecycle over the mono build: version, buses, channel pairs, stream formats,
// initialisation, element names, the host quirk and the entry's argument checks.

#include "CorvelExt/AUPlugin/CAUPlug.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <limits>

#include <gtest/gtest.h>

#include "Support/AUPlugTestSupport.h"

namespace {

using CorvelExt::AUPlugin::CAUPlug;
using AUPlugTest::CPlugHost;

// Restores the host executable path at the end of a test.
struct HostPathScope
{
  // The path is static and shared by all instances in the process, so the tests create this scope
  // before they open a host. Locals are destroyed in reverse order, which closes the host before
  // the path changes again.
  explicit HostPathScope(std::string const& path) { CAUPlug::SetHostExecutablePathForTesting(path); }
  // Sets an empty path and not the one that was there before, so scopes must not be nested: the
  // end of an inner one would also clear the outer one's path.
  ~HostPathScope() { CAUPlug::SetHostExecutablePathForTesting(""); }
};

TEST(AUPlugVersionTest, VersionTextsGiveVersionNumbers)
{
  struct Case
  {
    char const* text;
    UInt32 expected;
  };
  // The result holds the major number in the upper 16 bits and then one byte each for minor and
  // patch. Two digits after a single dot are split, so "2.54" gives 2, 5, 4 and "2.05" gives 2, 0,
  // 5, while "2.5" gives 2, 5, 0. With two dots each part is a whole number: the 30 of "10.2.30"
  // becomes 0x1E. Empty and null texts give 0.
  const Case cases[] = {
    {"2.54", 0x00020504}, {"2.05", 0x00020005}, {"1.2.3", 0x00010203}, {"", 0},
    {"3", 0x00030000},    {"2.5", 0x00020500},  {"10.2.30", 0x000A021E},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.expected, CAUPlug::VersionFromText(c.text)) << '"' << c.text << '"';
  EXPECT_EQ(0u, CAUPlug::VersionFromText(nullptr));

  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  UInt32 version = 0;
  ASSERT_EQ(noErr, AudioComponentGetVersion(host.Unit(), &version));
  EXPECT_EQ(0x00020504u, version) << "the product's \"2.54\"";
}

TEST(AUPlugTest, MonoBuildListsOnePairPerConfigurationAndTwoInputBuses)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  std::vector<AUChannelInfo> pairs;
  ASSERT_EQ(noErr, host.GetSupportedChannels(pairs));
  ASSERT_EQ(2u, pairs.size()) << "\"Mono SC\" and \"Mono\"";
  // Both configurations show the same pair, because a pair counts the channels of the main bus
  // only. The side chain of "Mono SC" appears as the second input bus instead.
  for (AUChannelInfo const& pair : pairs) {
    EXPECT_EQ(1, pair.inChannels);
    EXPECT_EQ(1, pair.outChannels);
  }
  UInt32 inputs = 0, outputs = 0;
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Input, inputs));
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Output, outputs));
  EXPECT_EQ(2u, inputs);
  EXPECT_EQ(1u, outputs);
  for (UInt32 bus = 0; bus < inputs; ++bus) {
    AudioStreamBasicDescription format{};
    ASSERT_EQ(noErr, host.GetStreamFormat(kAudioUnitScope_Input, bus, format));
    EXPECT_EQ(1u, format.mChannelsPerFrame) << "input " << bus;
    // One channel of 32-bit float samples makes four bytes per frame.
    EXPECT_EQ(4u, format.mBytesPerFrame);
  }

  // The bus count is fixed; stream formats only take listed channel counts.
  UInt32 count = 3;
  EXPECT_EQ(kAudioUnitErr_PropertyNotWritable,
            AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_ElementCount, kAudioUnitScope_Input, 0, &count,
                                 sizeof count));
  EXPECT_EQ(kAudioUnitErr_FormatNotSupported, host.SetChannelCount(kAudioUnitScope_Input, 0, 2));
  EXPECT_EQ(kAudioUnitErr_FormatNotSupported, host.SetChannelCount(kAudioUnitScope_Output, 0, 2));
  // The side-chain bus accepts the single channel it already has, so setting a format is possible
  // and only the unlisted count was refused above.
  EXPECT_EQ(noErr, host.SetChannelCount(kAudioUnitScope_Input, 1, 1));
}

TEST(AUPlugTest, InitializeNamesElementsAfterTheChosenConfigurationsBuses)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  std::string name;
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 0, name));
  EXPECT_EQ("", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 1, name));
  EXPECT_EQ("Side Chain", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Output, 0, name));
  EXPECT_EQ("Output", name) << "the configuration's own output bus";
  // Index 0 is the configuration with the side chain. Its count of 2 inputs below adds up both
  // input buses of one channel each, unlike the channel pairs, which show 1.
  EXPECT_EQ(0, host.Plug().FindBestIOConfiguration()) << "\"Mono SC\"";
  int inputs = 0, outputs = 0;
  host.Plug().GetConfigurationChannelCounts(0, inputs, outputs);
  EXPECT_EQ(2, inputs);
  EXPECT_EQ(1, outputs);
  // The rate of the stream format reaches the core during initialisation; the tests of failed
  // initialisation below find 0 there.
  EXPECT_EQ(44100.0, host.Plug().GetCore().GetSampleRate());
  // Once initialised, the unit no longer lets the host change the format.
  EXPECT_FALSE(host.Plug().StreamFormatWritable(kAudioUnitScope_Input, 0));
}

TEST(AUPlugTest, InitializeWithAnUnlistedPairFailsAndLeavesTheCoreUninitialised)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  // A format the stream-format check would refuse, set on the element directly.
  AUIOElement* input = host.Plug().GetInput(0);
  AudioStreamBasicDescription format = input->GetStreamFormat();
  // Two channels into one output is no listed pair. The rate is changed too, so a core that had
  // been set up in spite of the refusal would show 96000.
  AUBase::ChangeNumberChannels(format, 2);
  format.mSampleRate = 96000.0;
  input->SetStreamFormat(format);
  EXPECT_EQ(kAudioUnitErr_FormatNotSupported, AudioUnitInitialize(host.Unit()));
  EXPECT_FALSE(host.Plug().IsInitialized());
  EXPECT_EQ(0.0, host.Plug().GetCore().GetSampleRate()) << "the core's processing was never set up";
  std::vector<std::vector<Float32>> out;
  // Rendering is refused by status as well, since the failed call left the unit uninitialised.
  EXPECT_EQ(kAudioUnitErr_Uninitialized, host.RenderBlock(0, 64, out));
}

TEST(AUPlugTest, RatesOutsideOneHertzTo1536KilohertzAreRefusedAndNeverReachTheCore)
{
  // The list holds values that ordinary range comparisons can miss, NaN and the infinities, and
  // values just past both limits: 0.5 below 1 Hz and 1536000.5 above 1536 kHz.
  for (Float64 rate : {std::numeric_limits<Float64>::infinity(), -std::numeric_limits<Float64>::infinity(),
                       std::numeric_limits<Float64>::quiet_NaN(), 1e12, 1536000.5, 1e-300, 0.5, 0.0, -48000.0}) {
    // A new instance for each rate, because the last step leaves the bad rate on the output
    // element.
    CPlugHost host;
    ASSERT_EQ(noErr, host.Open());
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
                AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_SampleRate, scope, 0, &rate, sizeof rate))
        << rate;
    AudioStreamBasicDescription format{};
    ASSERT_EQ(noErr, host.GetStreamFormat(kAudioUnitScope_Output, 0, format));
    // The format is the unit's own with only the rate replaced, so nothing else in it can be the
    // reason for the refusal. The status differs from that of the sample-rate property.
    format.mSampleRate = rate;
    EXPECT_EQ(kAudioUnitErr_FormatNotSupported, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_StreamFormat,
                                                                     kAudioUnitScope_Output, 0, &format, sizeof format))
      << rate;
    // Set on the element directly, the rate is refused by Initialize with a status.
    AUIOElement* output = host.Plug().GetOutput(0);
    output->SetStreamFormat(format);
    EXPECT_EQ(kAudioUnitErr_FormatNotSupported, AudioUnitInitialize(host.Unit())) << rate;
    EXPECT_EQ(0.0, host.Plug().GetCore().GetSampleRate()) << rate;
  }
  // Both limits belong to the accepted range, and initialisation has to succeed with them too.
  for (Float64 rate : {1.0, 8000.0, 1536000.0}) {
    CPlugHost host;
    ASSERT_EQ(noErr, host.Open());
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
      EXPECT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_SampleRate, scope, 0, &rate, sizeof rate))
        << rate;
    EXPECT_EQ(noErr, AudioUnitInitialize(host.Unit())) << rate;
  }
}

TEST(AUPlugTest, LiveHostGetsLayoutElementsOthersDoNot)
{
  {
    HostPathScope path("/Applications/Ableton/Live 11 Suite");
    CPlugHost host;
    ASSERT_EQ(noErr, host.Open());
    // There is room for four tags, but the returned size must shrink to that of the single tag the
    // unit lists.
    AudioChannelLayoutTag tags[4] = {};
    UInt32 size = sizeof tags;
    ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_SupportedChannelLayoutTags,
                                          kAudioUnitScope_Input, 0, tags, &size));
    ASSERT_EQ(sizeof(AudioChannelLayoutTag), size);
    EXPECT_EQ(kAudioChannelLayoutTag_UseChannelDescriptions, tags[0]);

    AudioChannelLayout layout{};
    size = sizeof layout;
    Boolean writable = false;
    ASSERT_EQ(noErr, AudioUnitGetPropertyInfo(host.Unit(), kAudioUnitProperty_AudioChannelLayout,
                                              kAudioUnitScope_Output, 0, &size, &writable));
    EXPECT_TRUE(writable);
    ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Output,
                                          0, &layout, &size));
    EXPECT_EQ(1u, AudioChannelLayoutTag_GetNumberOfChannels(layout.mChannelLayoutTag)) << "rebuilt for one channel";

    layout = AudioChannelLayout{};
    // The bus has one channel, so a stereo layout does not fit and the mono layout below does.
    layout.mChannelLayoutTag = kAudioChannelLayoutTag_Stereo;
    EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
              AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Input, 0,
                                   &layout, sizeof layout));
    layout.mChannelLayoutTag = kAudioChannelLayoutTag_Mono;
    EXPECT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Input,
                                          0, &layout, sizeof layout));
  }
  // The word alone is not enough: it ends a longer name in the first and third path and belongs to
  // a folder in the second. The last path of the test shows that case does not matter.
  for (char const* path : {"/usr/bin/NotLive", "/opt/live-host/Host", "/Applications/MyLive"}) {
    HostPathScope scope(path);
    EXPECT_FALSE(CAUPlug::IsLiveHost()) << path;
    CPlugHost host;
    ASSERT_EQ(noErr, host.Open());
    UInt32 size = 0;
    Boolean writable = false;
    EXPECT_EQ(kAudioUnitErr_InvalidProperty,
              AudioUnitGetPropertyInfo(host.Unit(), kAudioUnitProperty_SupportedChannelLayoutTags,
                                       kAudioUnitScope_Input, 0, &size, &writable))
      << path;
  }
  HostPathScope lower("/usr/local/bin/live");
  EXPECT_TRUE(CAUPlug::IsLiveHost());
}

TEST(AUPlugTest, EntryChecksItsArgumentsBeforeUsingThem)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  // The entry receives the instance as this storage pointer, so calling it directly allows
  // arguments that the AudioUnit functions would not pass.
  void* storage = host.Unit()->storage;
  EXPECT_EQ(paramErr, CorvelExt::AUPlugin::CAUPlugEntry(nullptr, storage));
  ComponentParameters params{};
  params.what = 0x4242;
  EXPECT_EQ(badComponentSelector, CorvelExt::AUPlugin::CAUPlugEntry(&params, storage));
  params.what = kAudioUnitSetParameterSelect;
  // Room for two pointer-sized arguments is less than this selector needs, so the entry must
  // refuse before it reads the rest.
  params.paramSize = 2 * sizeof(intptr_t);
  EXPECT_EQ(paramErr, CorvelExt::AUPlugin::CAUPlugEntry(&params, storage));
  params.what = kAudioUnitInitializeSelect;
  params.paramSize = 0;
  EXPECT_EQ(paramErr, CorvelExt::AUPlugin::CAUPlugEntry(&params, nullptr)) << "no instance yet";

  // Property sizes: a short buffer or a short value is refused.
  AudioUnitParameterStringFromValue request{0, nullptr, nullptr};
  // Eight bytes short of the request, which leaves no room for the string the unit would write at
  // its end.
  UInt32 size = sizeof request - 8;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                                 &request, &size));
  AudioStreamBasicDescription format{};
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, 8));
  UInt32 flag = 1;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &flag, 2));
  size = sizeof request;
  // The size is now right and only the ID is out of range, so the status changes to the one for an
  // unknown element.
  request.inParamID = 100000;
  EXPECT_EQ(kAudioUnitErr_InvalidElement,
            AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0,
                                 &request, &size));
}

TEST(AUPlugTest, ParametersStartWithBypassAndReportTheirDefaults)
{
  CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  UInt32 size = 0;
  Boolean writable = false;
  ASSERT_EQ(noErr, AudioUnitGetPropertyInfo(host.Unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0,
                                            &size, &writable));
  // That is 76 IDs of four bytes each, 304 bytes.
  EXPECT_EQ((1u + 51u + 24u) * sizeof(AudioUnitParameterID), size) << "Bypass, 51 inputs, 24 outputs";

  AudioUnitParameterInfo info{};
  size = sizeof info;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 0,
                                        &info, &size));
  EXPECT_STREQ("Bypass", info.name);
  EXPECT_EQ(0.0f, info.defaultValue);
  EXPECT_EQ(1.0f, info.maxValue);
  ASSERT_NE(nullptr, info.cfNameString);
  CFRelease(info.cfNameString);

  // The element carries the parameter ID. Bypass is 0 and the inputs are 1 to 51, so 52 is the
  // first output; the last is 75, and 76 is refused below.
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 52,
                                        &info, &size));
  EXPECT_EQ(0, std::strncmp(info.name, "OUT:", 4)) << info.name;
  CFRelease(info.cfNameString);
  EXPECT_EQ(kAudioUnitErr_InvalidParameter,
            AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, 76, &info,
                                 &size));

  AudioUnitParameterValue value = 0.0f;
  // The request points at the value to convert, here 0, and the unit answers with a string that
  // the caller releases.
  AudioUnitParameterStringFromValue request{0, &value, nullptr};
  size = sizeof request;
  ASSERT_EQ(noErr, AudioUnitGetProperty(host.Unit(), kAudioUnitProperty_ParameterStringFromValue,
                                        kAudioUnitScope_Global, 0, &request, &size));
  ASSERT_NE(nullptr, request.outString);
  EXPECT_EQ("Off", request.outString->mText);
  CFRelease(request.outString);

  // The host's bypass switch drives "Bypass" and the host sees the new value.
  UInt32 bypass = 1;
  ASSERT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                        &bypass, sizeof bypass));
  EXPECT_EQ(1.0, host.Plug().GetInputParams().GetAdapter(0).GetValue());
  ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), 0, kAudioUnitScope_Global, 0, &value));
  EXPECT_EQ(1.0f, value);
}

TEST(AUPlugTest, OneBuildOpenedTwiceGivesIndependentInstances)
{
  CPlugHost first, second;
  ASSERT_EQ(noErr, first.Open());
  ASSERT_EQ(noErr, second.Open());
  ASSERT_EQ(noErr, AudioUnitSetParameter(first.Unit(), 0, kAudioUnitScope_Global, 0, 1.0f, 0));
  EXPECT_EQ(1.0, first.Plug().GetInputParams().GetAdapter(0).GetValue());
  EXPECT_EQ(0.0, second.Plug().GetInputParams().GetAdapter(0).GetValue());

  for (CPlugHost* host : {&first, &second}) {
    // The main input gets a constant 0.25 and the side chain silence. What comes out is not
    // compared; the test asks only that both instances render without an error.
    ASSERT_EQ(noErr, host->ConnectInputs([](UInt32 bus, UInt32, UInt32 frames, Float32* samples) {
      for (UInt32 i = 0; i < frames; ++i)
        samples[i] = bus == 0 ? 0.25f : 0.0f;
    }));
    ASSERT_EQ(noErr, AudioUnitInitialize(host->Unit()));
    std::vector<std::vector<Float32>> out;
    // Four blocks of 512 frames, so 2048 frames in a row pass through each instance.
    for (int block = 0; block < 4; ++block)
      ASSERT_EQ(noErr, host->RenderBlock(0, 512, out));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(noErr, AudioUnitReset(host->Unit(), kAudioUnitScope_Global, 0));
  }
  // The first instance is closed while the second is still initialised. The second must then still
  // uninitialise without an error, which it could not be relied on to do if the two shared state.
  EXPECT_EQ(noErr, first.Close());
  EXPECT_EQ(noErr, AudioUnitUninitialize(second.Unit()));
}

} // namespace
