#pragma once
// The VST 2.4 plug-in interface as the host side uses it: the effect record a plug-in's entry point
// returns, the dispatcher opcodes the host sends, the host callback opcodes a plug-in sends, and the
// records passed through them (events, time information, speaker arrangements, pin properties, editor
// rectangle). Only what the hosting code and its test plug-ins use is defined. Records keep the published
// binary layout, since plug-in binaries read them directly.

#include <cstddef>
#include <cstdint>

namespace Platform {
namespace VST2 {

typedef std::intptr_t VstIntPtr;

struct AEffect;

typedef VstIntPtr (*HostCallbackProc)(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                      void* ptr, float opt);
typedef VstIntPtr (*DispatcherProc)(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                    void* ptr, float opt);
typedef void (*ProcessProc)(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
typedef void (*ProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs, std::int32_t sampleFrames);
typedef void (*SetParameterProc)(AEffect* effect, std::int32_t index, float value);
typedef float (*GetParameterProc)(AEffect* effect, std::int32_t index);

// Entry point ("VSTPluginMain", or "main" in older plug-ins).
typedef AEffect* (*PluginEntryProc)(HostCallbackProc hostCallback);

// 'VstP'
constexpr std::int32_t kEffectMagic = 0x56737450;

// The effect record.
struct AEffect
{
  std::int32_t magic;
  DispatcherProc dispatcher;
  ProcessProc process;  // accumulating; never called by this host
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  std::int32_t numPrograms;
  std::int32_t numParams;
  std::int32_t numInputs;
  std::int32_t numOutputs;
  std::int32_t flags;
  VstIntPtr resvd1;  // the host's object
  VstIntPtr resvd2;
  std::int32_t initialDelay;
  std::int32_t realQualities;
  std::int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  std::int32_t uniqueID;
  std::int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// AEffect::flags
enum
{
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
};

// Dispatcher opcodes (host to plug-in).
enum
{
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,  // of earlier versions of the interface
  effShellGetNextPlugin = 70,
};

// Host callback opcodes (plug-in to host).
enum
{
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetInputLatency = 18,
  audioMasterGetOutputLatency = 19,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetAutomationState = 24,
  audioMasterGetVendorString = 32,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterGetLanguage = 38,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
  audioMasterOpenFileSelector = 45,
  audioMasterCloseFileSelector = 46,
};

constexpr std::int32_t kVstLangEnglish = 1;

// Plug-in categories (effGetPlugCategory).
enum
{
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
  kPlugCategAnalysis = 3,
  kPlugCategMastering = 4,
  kPlugCategSpacializer = 5,
  kPlugCategRoomFx = 6,
  kPlugSurroundFx = 7,
  kPlugCategRestoration = 8,
  kPlugCategOfflineProcess = 9,
  kPlugCategShell = 10,
  kPlugCategGenerator = 11,
};

// Events.
constexpr std::int32_t kVstMidiType = 1;

struct VstEvent
{
  std::int32_t type;
  std::int32_t byteSize;
  std::int32_t deltaFrames;
  std::int32_t flags;
  char data[16];
};

struct VstMidiEvent
{
  std::int32_t type;
  std::int32_t byteSize;
  std::int32_t deltaFrames;
  std::int32_t flags;
  std::int32_t noteLength;
  std::int32_t noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent is 32 bytes");

// A block of events; the event pointer array is extended past 2 entries by the sender.
struct VstEvents
{
  std::int32_t numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];
};

// Time information (audioMasterGetTime).
struct VstTimeInfo
{
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  std::int32_t timeSigNumerator;
  std::int32_t timeSigDenominator;
  std::int32_t smpteOffset;
  std::int32_t smpteFrameRate;
  std::int32_t samplesToNextClock;
  std::int32_t flags;
};

// VstTimeInfo::flags
enum
{
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
};

// VstTimeInfo::smpteFrameRate
enum
{
  kVstSmpte24fps = 0,
  kVstSmpte25fps = 1,
  kVstSmpte2997fps = 2,
  kVstSmpte30fps = 3,
  kVstSmpte2997dfps = 4,
  kVstSmpte30dfps = 5,
  kVstSmpteFilm16mm = 6,
  kVstSmpteFilm35mm = 7,
  kVstSmpte239fps = 10,
  kVstSmpte249fps = 11,
  kVstSmpte599fps = 12,
  kVstSmpte60fps = 13,
};

// Speaker arrangements (effSetSpeakerArrangement).
struct VstSpeakerProperties
{
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  std::int32_t type;
  char future[28];
};

// Holds 8 speakers; larger arrangements are allocated with room for more.
struct VstSpeakerArrangement
{
  std::int32_t type;
  std::int32_t numChannels;
  VstSpeakerProperties speakers[8];
};

enum
{
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

constexpr std::int32_t kSpeakerUndefined = 0x7fffffff;

// Pin properties (effGetInputProperties, effGetOutputProperties).
struct VstPinProperties
{
  char label[64];
  std::int32_t flags;
  std::int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

// Editor rectangle (effEditGetRect).
struct ERect
{
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

// The published x86-64 layouts.
#if defined(__x86_64__)
static_assert(sizeof(AEffect) == 192, "AEffect is 192 bytes");
static_assert(offsetof(AEffect, numPrograms) == 40 && offsetof(AEffect, flags) == 56, "AEffect counts and flags");
static_assert(offsetof(AEffect, resvd1) == 64 && offsetof(AEffect, initialDelay) == 80, "AEffect host fields");
static_assert(offsetof(AEffect, object) == 96 && offsetof(AEffect, uniqueID) == 112, "AEffect object and identifier");
static_assert(offsetof(AEffect, processReplacing) == 120 && offsetof(AEffect, future) == 136, "AEffect procedures");
static_assert(sizeof(VstEvent) == 32 && offsetof(VstMidiEvent, midiData) == 24, "VstEvent and VstMidiEvent");
static_assert(sizeof(VstEvents) == 32 && offsetof(VstEvents, events) == 16, "VstEvents");
static_assert(sizeof(VstTimeInfo) == 88 && offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo");
static_assert(sizeof(VstSpeakerProperties) == 112 && offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties");
static_assert(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement");
static_assert(sizeof(VstPinProperties) == 128 && sizeof(ERect) == 8, "VstPinProperties and ERect");
#endif

} // namespace VST2
} // namespace Platform
