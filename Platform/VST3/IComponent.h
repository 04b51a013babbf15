/*
 * Records and pure virtual interfaces form the binary contract between host and plug-in, so the
 * order of fields and of virtual methods can't change without breaking binaries on the other side.
 * The host describes each block in one ProcessData, whose pointers lead to the audio buffers,
 * parameter queues, events and transport state, and passes it to process. Buses, arrangements and
 * the ProcessSetup are agreed beforehand through IComponent and IAudioProcessor. The assertions
 * near the end guard record layouts on x86-64, but not the order of virtual methods.
 */
#pragma once
// The processing side of a VST3 plug-in as this project declares it: bus descriptions, speaker
// arrangements, the component (buses, activation, state), the audio processor (arrangements, set-up,
// process) and the records of one process call (buffers, events, parameter changes, context).

#include <cstddef>

#include "Platform/VST3/FUnknown.h"

namespace Steinberg {
namespace Vst {

typedef uint32 ParamID;
// Used for normalized values (0 to 1) as well as plain ones; the type doesn't tell them apart.
typedef double ParamValue;
// One bit per speaker, so 0x3 means two channels and 0 means none.
typedef uint64 SpeakerArrangement;
// The enumerations below travel as int32, which fixes their width in records and calls whatever
// type the compiler gives an enum.
typedef int32 MediaType;
typedef int32 BusDirection;
typedef int32 BusType;
typedef int32 IoMode;
typedef int32 UnitID;
typedef int32 ProgramListID;
typedef int16 CtrlNumber;
typedef int64 TSamples;
typedef double TQuarterNotes;
typedef float Sample32;
typedef double Sample64;

enum MediaTypes
{
  kAudio = 0,
  kEvent,
  // Counts the entries above, so a new media type has to go before it.
  kNumMediaTypes
};

enum BusDirections
{
  kInput = 0,
  kOutput
};

enum BusTypes
{
  kMain = 0,
  kAux
};

struct BusInfo
{
  enum BusFlags
  {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1
  };

  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo
{
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

class IComponent : public IPluginBase
{
public:
  // The array parameter is really a pointer: the callee writes 16 bytes into the caller's buffer.
  virtual tresult getControllerClassId(TUID classId) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
  // Indices count separately for each media type and direction, so audio input 0 and audio output
  // 0 are different buses.
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;

  CORVEL_VST3_IID(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

enum ProcessModes
{
  kRealtime = 0,
  kPrefetch,
  kOffline
};

enum SymbolicSampleSizes
{
  kSample32 = 0,
  kSample64
};

struct ProcessSetup
{
  int32 processMode;
  int32 symbolicSampleSize;
  // The upper limit for numSamples in later process calls, and so the size to allocate buffers
  // for.
  int32 maxSamplesPerBlock;
  double sampleRate;
};

struct AudioBusBuffers
{
  int32 numChannels;
  // One bit per channel: 0x3 marks both channels of a stereo bus as silent.
  uint64 silenceFlags;
  // symbolicSampleSize in ProcessData tells which member is valid. Both are pointers, so a wrong
  // choice compiles and misreads the samples.
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

struct NoteOnEvent
{
  int16 channel;
  int16 pitch;
  float tuning;
  float velocity;
  int32 length;
  int32 noteId;
};

// The fields are not in the order of NoteOnEvent: velocity sits at byte 4 here and at byte 8
// there, so the two can't be read through each other.
struct NoteOffEvent
{
  int16 channel;
  int16 pitch;
  float velocity;
  int32 noteId;
  float tuning;
};

struct PolyPressureEvent
{
  int16 channel;
  int16 pitch;
  float pressure;
  int32 noteId;
};

struct DataEvent
{
  uint32 size;
  uint32 type;
  uint8 const* bytes;
};

struct Event
{
  enum EventFlags
  {
    kIsLive = 1 << 0
  };

  enum EventTypes
  {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3
  };

  int32 busIndex;
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  // type selects the member to read. The pointer in DataEvent aligns the union to 8 bytes, which
  // moves its start from 20 to 24.
  union
  {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
  };
};

class IEventList : public FUnknown
{
public:
  virtual int32 getEventCount() = 0;
  virtual tresult getEvent(int32 index, Event& e) = 0;
  // EventList appends in call order without sorting, so a sender that needs offset order must add
  // events that way.
  virtual tresult addEvent(Event& e) = 0;

  CORVEL_VST3_IID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

// The changes of one parameter within a block: points (sample offset, normalized value) in offset order.
class IParamValueQueue : public FUnknown
{
public:
  virtual ParamID getParameterId() = 0;
  virtual int32 getPointCount() = 0;
  virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

  CORVEL_VST3_IID(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

class IParameterChanges : public FUnknown
{
public:
  virtual int32 getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32 index) = 0;
  // The queue of parameter id (created when there is none yet); index receives its position.
  virtual IParamValueQueue* addParameterData(ParamID const& id, int32& index) = 0;

  CORVEL_VST3_IID(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

struct Chord
{
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate
{
  uint32 framesPerSecond;
  uint32 flags;
};

// The Valid bits in state say which optional fields hold data, so tempo counts only when
// kTempoValid is set. sampleRate and projectTimeSamples have no such bit. The gaps in the bit
// numbers belong to the interface and must stay.
struct ProcessContext
{
  enum StatesAndFlags
  {
    kPlaying = 1 << 1,
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18
  };

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;
  TQuarterNotes projectTimeMusic;
  TQuarterNotes barPositionMusic;
  TQuarterNotes cycleStartMusic;
  TQuarterNotes cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

struct ProcessData
{
  int32 processMode;
  int32 symbolicSampleSize;
  // Can be 0 when the host only delivers parameter changes; such a call has no audio to touch.
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  // This and the pointers below may be null when the host has nothing to pass, so test each before
  // use.
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown
{
public:
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                     int32 numOuts) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  // Compare the answer with kResultTrue. That is 0, so using the result directly as a condition
  // inverts it.
  virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32 getTailSamples() = 0;

  CORVEL_VST3_IID(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// The published x86-64 layouts.
#if defined(__x86_64__)
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268, "BusInfo");
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, channelBuffers32) == 16, "AudioBusBuffers");
static_assert(sizeof(Event) == 48 && offsetof(Event, ppqPosition) == 8 && offsetof(Event, type) == 18 &&
                  offsetof(Event, noteOn) == 24,
              "Event");
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup");
// The last field ends at byte 108; the 8-byte alignment of the doubles pads the record to 112.
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, tempo) == 72 &&
                  offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext");
// Five int32 fields take 20 bytes and 4 bytes of padding follow, so the seven pointers start at 24
// and end at 80.
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, processContext) == 72,
              "ProcessData");
#endif

// Returns the number of speakers (set bits) of an arrangement.
inline int32 GetSpeakerCount(SpeakerArrangement arrangement)
{
  int32 count = 0;
  // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, giving 3. The loop runs
  // once per speaker, not once per bit.
  for (; arrangement != 0; arrangement &= arrangement - 1)
    ++count;
  return count;
}

} // namespace Vst
} // namespace Steinberg
