/*
 * Gives host and plug-in one shared vocabulary of fixed-width numbers, ids and plain structs, with
 * no behaviour beyond a few constexpr helpers. A property or parameter is addressed by id, scope
 * and element; its data travels as one of the structs here and the answer comes back as an
 * OSStatus. Buffer lists, channel layouts and MIDI packet lists declare one trailing entry that
 * stands for a run of them, so sizeof does not give their real size. Callback structs pair a
 * function with a user pointer that goes back to it as an argument.
 */
#pragma once
// Audio Unit API stand-in: the plain types, constants and status codes that Audio Unit hosts and plug-ins
// exchange. Layouts are fixed (they cross the plug-in boundary); only what this system uses is declared.

#include <cstdint>

#include "Platform/CoreFoundation/CoreFoundation.h"

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int16_t SInt16;
typedef uint16_t UInt16;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef uint32_t OSType;
typedef uint32_t FourCharCode;

typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AudioChannelLayoutTag;
typedef UInt32 AudioChannelLabel;
typedef UInt32 AudioFormatID;
typedef UInt32 AudioFormatFlags;

// Status codes.
enum : OSStatus {
  // Zero is the only success value and the errors listed here are negative, so callers compare
  // with noErr.
  noErr = 0,
  paramErr = -50,
  fnfErr = -43,
  kAudioUnitErr_InvalidParameterValue = -66743,
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_NoConnection = -10876,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_TooManyFramesToProcess = -10874,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_PropertyNotWritable = -10865,
  kAudioUnitErr_CannotDoInCurrentContext = -10863,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_PropertyNotInUse = -10850,
  kAudioUnitErr_Initialized = -10849,
};
// The Component Manager's answer to a selector a component does not handle.
constexpr OSStatus badComponentSelector = static_cast<OSStatus>(0x80008002u);

// Packs four characters with the first in the highest byte: "aufx" gives 0x61756678. The parameter
// is a reference to an array of five (four characters and the terminator), so a literal of another
// length does not compile.
constexpr OSType MakeFourCharCode(char const (&code)[5])
{
  // The step through unsigned char matters where char is signed: a character above 0x7F would
  // otherwise sign-extend and set the bits of the characters before it.
  return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

// Component types.
constexpr OSType kAudioUnitType_Effect = MakeFourCharCode("aufx");
constexpr OSType kAudioUnitType_MusicEffect = MakeFourCharCode("aumf");
constexpr OSType kAudioUnitType_MusicDevice = MakeFourCharCode("aumu");
constexpr OSType kAudioUnitType_MIDIProcessor = MakeFourCharCode("aumi");

// Scopes.
enum : AudioUnitScope {
  // Scope and element together pick the target, for example output scope with element 0 for the
  // first output bus.
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};

// Properties.
enum : AudioUnitPropertyID {
  // These numbers cross the plug-in boundary, so an existing value must not change; the order of
  // the lines has no meaning.
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
};

// Render action flags.
enum : AudioUnitRenderActionFlags {
  // A single bit (16) in a word that render calls pass by pointer, so set it with OR and test it
  // with AND to keep the other bits.
  kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
};

// Parameter units and flags.
enum : UInt32 {
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  kAudioUnitParameterUnit_Percent = 3,
  kAudioUnitParameterUnit_Seconds = 4,
  kAudioUnitParameterUnit_SampleFrames = 5,
  kAudioUnitParameterUnit_Phase = 6,
  kAudioUnitParameterUnit_Rate = 7,
  kAudioUnitParameterUnit_Hertz = 8,
  kAudioUnitParameterUnit_Cents = 9,
  kAudioUnitParameterUnit_RelativeSemiTones = 10,
  kAudioUnitParameterUnit_MIDINoteNumber = 11,
  kAudioUnitParameterUnit_MIDIController = 12,
  kAudioUnitParameterUnit_Decibels = 13,
  kAudioUnitParameterUnit_LinearGain = 14,
  kAudioUnitParameterUnit_Degrees = 15,
  kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
  kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
  kAudioUnitParameterUnit_Pan = 18,
  kAudioUnitParameterUnit_Meters = 19,
  kAudioUnitParameterUnit_AbsoluteCents = 20,
  kAudioUnitParameterUnit_Octaves = 21,
  kAudioUnitParameterUnit_BPM = 22,
  kAudioUnitParameterUnit_Beats = 23,
  kAudioUnitParameterUnit_Milliseconds = 24,
  kAudioUnitParameterUnit_Ratio = 25,
  kAudioUnitParameterUnit_CustomUnit = 26,
};
enum : UInt32 {
  // Bits to be combined with OR: readable and writable together give 0xC0000000. The unsigned 1u
  // is needed because bit 31 does not fit a signed int.
  kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  kAudioUnitParameterFlag_IsWritable = 1u << 31,
  kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
  kAudioUnitParameterFlag_CanRamp = 1u << 25,
  kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
  kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22,
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
};

// Audio formats.
constexpr AudioFormatID kAudioFormatLinearPCM = MakeFourCharCode("lpcm");
enum : AudioFormatFlags {
  // Packed, non-interleaved float is 1 + 8 + 32 = 41 (0x29).
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

// Describes one stream format in 40 bytes without padding. For non-interleaved data the byte
// counts cover a single channel: 32-bit float stereo has 4 bytes per frame when non-interleaved
// and 8 when interleaved.
struct AudioStreamBasicDescription
{
  Float64 mSampleRate;
  AudioFormatID mFormatID;
  AudioFormatFlags mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};

// With interleaved data one buffer holds several channels; with non-interleaved data each channel
// has a buffer of its own and mNumberChannels is 1.
struct AudioBuffer
{
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void* mData;
};

// Variable length: storage for more than one buffer must be allocated by size and not declared as
// a plain AudioBufferList.
struct AudioBufferList
{
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];  // mNumberBuffers entries
};

// Bytes of a buffer list with count buffers.
constexpr UInt32 AudioBufferListSize(UInt32 count)
{
  // Starting from sizeof keeps the padding before mBuffers in the sum. With 8-byte pointers, two
  // buffers take 24 - 16 + 2 * 16 = 40 bytes, and a count of 0 leaves the 8-byte header.
  return static_cast<UInt32>(sizeof(AudioBufferList) - sizeof(AudioBuffer) + count * sizeof(AudioBuffer));
}

struct SMPTETime
{
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};

// Tell which AudioTimeStamp fields hold real data; sample time and host time together give mFlags
// = 3. A field whose bit is clear must not be read as a time.
enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
  kAudioTimeStampRateScalarValid = 1u << 2,
  kAudioTimeStampWordClockTimeValid = 1u << 3,
  kAudioTimeStampSMPTETimeValid = 1u << 4,
};

struct AudioTimeStamp
{
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  UInt32 mFlags;
  UInt32 mReserved;
};
// Four 8-byte fields (32), the SMPTE time (24) and two 4-byte fields (8) make up the sum; a
// changed field type that alters it stops the build.
static_assert(sizeof(AudioTimeStamp) == 64, "AudioTimeStamp is 64 bytes");

// The counts are signed because, by Audio Unit convention, negative numbers act as wildcards and
// not as channel counts.
struct AUChannelInfo
{
  SInt16 inChannels;
  SInt16 outChannels;
};

struct AudioChannelDescription
{
  AudioChannelLabel mChannelLabel;
  UInt32 mChannelFlags;
  Float32 mCoordinates[3];
};

// Variable length like AudioBufferList. The descriptions count only when the tag is
// kAudioChannelLayoutTag_UseChannelDescriptions; other tags name the layout by themselves.
struct AudioChannelLayout
{
  AudioChannelLayoutTag mChannelLayoutTag;
  UInt32 mChannelBitmap;
  UInt32 mNumberChannelDescriptions;
  AudioChannelDescription mChannelDescriptions[1];  // mNumberChannelDescriptions entries
};

// Layout tags carry their channel count in the low 16 bits.
enum : AudioChannelLayoutTag {
  kAudioChannelLayoutTag_UseChannelDescriptions = 0,
  kAudioChannelLayoutTag_Mono = (100u << 16) | 1,
  kAudioChannelLayoutTag_Stereo = (101u << 16) | 2,
  kAudioChannelLayoutTag_Unknown = 0xFFFF0000u,
};
// Stereo is 0x00650002 and gives 2. UseChannelDescriptions and Unknown both give 0, so a zero here
// means that the tag does not carry a count, not that there are no channels.
constexpr UInt32 AudioChannelLayoutTag_GetNumberOfChannels(AudioChannelLayoutTag tag)
{
  return tag & 0xFFFFu;
}

// Bytes of a channel layout with count channel descriptions.
constexpr UInt32 AudioChannelLayoutSize(UInt32 count)
{
  // Two descriptions take 32 - 20 + 2 * 20 = 52 bytes; a count of 0 leaves the 12-byte header.
  return static_cast<UInt32>(sizeof(AudioChannelLayout) - sizeof(AudioChannelDescription) +
                             count * sizeof(AudioChannelDescription));
}

// cfNameString is meaningful only with kAudioUnitParameterFlag_HasCFNameString set in flags, and
// kAudioUnitParameterFlag_CFNameRelease hands its release to the receiver. The fixed name field
// has room for 51 characters and a terminator.
struct AudioUnitParameterInfo
{
  char name[52];
  CFStringRef unitName;
  UInt32 clumpID;
  CFStringRef cfNameString;
  UInt32 unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  UInt32 flags;
};

// The caller fills the "in" fields and the answering side fills outString in the same block. The
// value is passed by pointer here, while the reverse request below holds its result directly.
struct AudioUnitParameterStringFromValue
{
  AudioUnitParameterID inParamID;
  AudioUnitParameterValue const* inValue;
  CFStringRef outString;
};

struct AudioUnitParameterValueFromString
{
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
};

// The Cocoa view property (31): where the view bundle lies and its factory class.
struct AudioUnitCocoaViewInfo
{
  CFURLRef mCocoaAUViewBundleLocation;
  CFStringRef mCocoaAUViewClass[1];
};

// By Audio Unit convention a negative presetNumber marks a user preset and zero or above a factory
// preset, hence the signed type.
struct AUPreset
{
  SInt32 presetNumber;
  CFStringRef presetName;
};

struct AudioComponentDescription
{
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

// An instance as the host sees it (see ComponentEntry.h).
struct ComponentInstanceRecord;
// The record is only forward-declared here, so code that reads its fields needs ComponentEntry.h.
// AudioUnit is the same pointer type, and the two names can be used for each other without a cast.
typedef ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance AudioUnit;

typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     AudioTimeStamp const* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);
// inputProcRefCon is passed back as the callback's inRefCon, which is how a plain function finds
// its object.
struct AURenderCallbackStruct
{
  AURenderCallback inputProc;
  void* inputProcRefCon;
};

typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// Host callbacks for tempo, musical time and transport; each answers noErr when it filled its outputs.
// Any output pointer may be null.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator, UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
// hostUserData belongs in the first argument of each of the three procs.
struct HostCallbackInfo
{
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
};

// MIDI packets (CoreMIDI layout: packed, packets follow each other).
typedef UInt64 MIDITimeStamp;
#pragma pack(push, 4)
// With 4-byte packing the struct takes 268 bytes (8 + 2 + 256, rounded up to a multiple of 4);
// natural alignment would make it 272. Only the first length bytes of data are in use.
struct MIDIPacket
{
  MIDITimeStamp timeStamp;
  UInt16 length;
  uint8_t data[256];
};
// The packing puts the first packet at offset 4, directly after numPackets, where natural
// alignment would put it at 8. Packets vary in length, so the next one is found from the current
// packet's length and not by indexing packet.
struct MIDIPacketList
{
  UInt32 numPackets;
  MIDIPacket packet[1];
};
#pragma pack(pop)

typedef OSStatus (*AUMIDIOutputCallback)(void* userData, AudioTimeStamp const* timeStamp, UInt32 midiOutNum,
                                         MIDIPacketList const* pktlist);
struct AUMIDIOutputCallbackStruct
{
  AUMIDIOutputCallback midiOutputCallback;
  void* userData;
};

// Parameter events for the host's listeners.
enum : UInt32 {
  // The begin and end gesture events bracket the value changes of one user action, such as a drag
  // on a control.
  kAudioUnitEvent_ParameterValueChange = 0,
  kAudioUnitEvent_BeginParameterChangeGesture = 1,
  kAudioUnitEvent_EndParameterChangeGesture = 2,
  kAudioUnitEvent_PropertyChange = 3,
};
struct AudioUnitParameter
{
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};
// Has the same shape as AudioUnitParameter, but property ids and parameter ids are separate number
// ranges.
struct AudioUnitProperty
{
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};
// A tagged union: kAudioUnitEvent_PropertyChange goes with mProperty, and the value change and
// both gesture events go with mParameter. Set mEventType to match the member filled, because
// readers choose the member by it.
struct AudioUnitEvent
{
  UInt32 mEventType;
  union {
    AudioUnitParameter mParameter;
    AudioUnitProperty mProperty;
  } mArgument;
};
