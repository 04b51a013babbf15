#pragma once
// Test Audio Units on the SDK base-class stand-in, opened in process through the Component Manager. A set-up
// chooses buses and their channels (supported pairs or stream formats), bypass property, latency, tail,
// parameters (units, value strings, logarithmic display, long or CF names) and failures. The unit records
// the MIDI it receives (with offsets), SysEx and every render call's frame count, and can send MIDI packets
// and parameter gestures as its view would.
//
// Render: every output bus copies the input bus of the same number (input 0 when there is no such bus),
// channel by channel, times the gain; missing input channels give silence. With its own bypass property
// set, the gain is not applied.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioUnit/AUBase.h"

namespace CorvelTest {
namespace AUHostTest {

struct TestParameter
{
  std::string mName;
  bool mCFName = false;  // the name as a CFString (else the 52-character field)
  UInt32 mUnit = kAudioUnitParameterUnit_Generic;
  std::string mUnitName;  // for the custom unit
  float mMin = 0.0f;
  float mMax = 1.0f;
  float mDefault = 0.0f;
  bool mLogarithmic = false;
  std::vector<std::string> mValueStrings;  // for indexed parameters
};

struct TestUnitSetup
{
  int mInputBuses = 1;
  int mOutputBuses = 1;
  // Supported channel pairs; empty: the unit does not answer kAudioUnitProperty_SupportedNumChannels.
  std::vector<AUChannelInfo> mPairs;
  // Channels per input and output bus (missing entries: 2).
  std::vector<UInt32> mInputChannels;
  std::vector<UInt32> mOutputChannels;
  bool mBypassProperty = false;
  double mLatency = 0.0;
  bool mHasTail = true;
  double mTail = 0.0;
  std::vector<TestParameter> mParameters;
  // Answers kAudioUnitProperty_ParameterStringFromValue ("<value>u", "%g") and ...ValueFromString.
  bool mStringConversion = false;
  float mGain = 1.0f;
  bool mRefuseFormats = false;
  bool mFailInitialize = false;
  OSStatus mRenderError = noErr;
  // Element counts the unit reports, when not -1 (the scopes keep their real elements).
  int mReportedInputBuses = -1;
  int mReportedOutputBuses = -1;
  // The Cocoa view property: the view bundle's URL text and the factory class names; without a URL the
  // unit does not answer it.
  std::string mCocoaViewURL;
  std::vector<std::string> mCocoaViewClasses;
  // The class info: when not noErr, the error its read answers; else with mClassInfoBytes, the base
  // classes' one holding that many more bytes ("extra").
  OSStatus mClassInfoError = noErr;
  size_t mClassInfoBytes = 0;
};

struct ReceivedMIDI
{
  UInt32 mStatus;
  UInt32 mData1;
  UInt32 mData2;
  UInt32 mOffset;
  int mRenderCalls;  // render calls made before it arrived
};

struct RenderCall
{
  UInt32 mBus;
  UInt32 mFrames;
  double mSampleTime;
};

class CTestAudioUnit : public AUBase, public AUMIDIBase
{
public:
  explicit CTestAudioUnit(ComponentInstance instance);
  ~CTestAudioUnit() override;

  void PostConstructor() override;
  OSStatus Initialize() override;
  OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                           UInt32& outDataSize, Boolean& outWritable) override;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData) override;
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void const* data,
                       UInt32 dataSize) override;
  OSStatus SaveState(CFPropertyListRef* outData) override;
  OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& outInfo) override;
  OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings) override;
  UInt32 SupportedNumChannels(AUChannelInfo const** outPairs) override;
  OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                              AudioStreamBasicDescription const& previous,
                              AudioStreamBasicDescription const& format) override;
  Float64 GetLatency() override { return mSetup.mLatency; }
  Float64 GetTailTime() override { return mSetup.mTail; }
  bool SupportsTail() override { return mSetup.mHasTail; }
  OSStatus RenderBus(AudioUnitRenderActionFlags& ioActionFlags, AudioTimeStamp const& timeStamp, UInt32 bus,
                     UInt32 frames) override;
  OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) override;
  OSStatus SysEx(UInt8 const* data, UInt32 length) override;

  // Sends one packet per message through the host's MIDI output callback (as from outside a render call).
  OSStatus SendMIDIPackets(std::vector<std::vector<uint8_t>> const& messages);
  // A gesture as the unit's view makes it: begin, the values set and announced, end.
  void ViewGesture(AudioUnitParameterID id, std::vector<float> const& values);
  // Sets and announces one value as the view would, without a gesture.
  void ViewSetValue(AudioUnitParameterID id, float value);

  TestUnitSetup const& Setup() const { return mSetup; }
  bool Bypassed() const { return mBypass; }
  std::vector<ReceivedMIDI> mMIDI;
  std::vector<std::vector<uint8_t>> mSysEx;
  std::vector<RenderCall> mRenders;
  std::vector<AudioStreamBasicDescription> mFormatsSet;  // every accepted format change
  int mInitializeCalls = 0;
  bool mOfflineRender = false;                // kAudioUnitProperty_OfflineRender as last set
  std::vector<bool> mOfflineAtInitialize;     // that flag at each Initialize

private:
  void Announce(UInt32 type, AudioUnitParameterID id);

  TestUnitSetup mSetup;
  bool mBypass = false;
  AUMIDIOutputCallbackStruct mMIDIOutput{nullptr, nullptr};
  std::vector<CFStringRef> mUnitNames;
};

// Opens a test unit of setup through the Component Manager; null when the open fails.
AudioUnit OpenTestUnit(TestUnitSetup const& setup);
// The unit object behind an instance opened by OpenTestUnit.
CTestAudioUnit& TestUnitOf(AudioUnit unit);

} // namespace AUHostTest
} // namespace CorvelTest
