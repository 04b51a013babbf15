#pragma once
// Shared between the test VST 2 plug-ins and the tests: the settings a test gives a plug-in before it
// loads it and the record of what the host did to it. Each plug-in bundle exports
// "TestVSTGetState" returning its one TestVSTState (the bundle stays loaded, so the record persists).

#include <cstddef>
#include <cstdint>

namespace CorvelTest {

struct TestVSTConfig
{
  char effectName[64];
  int32_t category;
  int32_t flags;  // effFlags... added to the bundle's own
  int32_t tailAnswer;
  int32_t initialDelay;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t numParams;
  int32_t numPrograms;
  int32_t uniqueID;
  int32_t acceptArrangement;    // answer to effSetSpeakerArrangement
  int32_t receiveTimeInfo;      // answer to effCanDo "receiveTimeInfo"
  int32_t rectBeforeOpen;       // effEditGetRect answers before effEditOpen
  int32_t shellNeverEnds;       // effShellGetNextPlugin never answers 0
  float gain;                   // output = delayed input x gain
  int32_t chunkClaim;           // effGetChunk's size answer when not 0 (the chunk has 8 bytes)
  int64_t chunkClaim64;         // effGetChunk's size answer when not 0, before chunkClaim
  const unsigned char* chunkData;  // effGetChunk's chunk when not null (its size: chunkClaim64)
};

struct TestVSTState
{
  TestVSTConfig config;
  // Calls received.
  int32_t openCount;
  int32_t closeCount;
  int32_t entryCurrentId;       // audioMasterCurrentId asked from the entry point
  int32_t openBlockSize;        // audioMasterGetBlockSize asked during effOpen
  int32_t openSampleRate;
  int32_t shellCalls;
  int32_t setParameterCount;
  int32_t blockSize;            // last effSetBlockSize
  float sampleRate;             // last effSetSampleRate
  int32_t mainsChanged[8];
  int32_t mainsChangedCount;
  int32_t resumeProcessLevel;   // audioMasterGetCurrentProcessLevel asked when turned on (effMainsChanged 1)
  int32_t inputArrangementType;
  int32_t inputArrangementChannels;
  int32_t outputArrangementType;
  int32_t outputArrangementChannels;
  int32_t inputArrangementLastSpeakerType;  // type of the last speaker of the input arrangement
  int32_t bypassCalls;
  int32_t lastBypass;
  int32_t processCalls;
  int32_t processFrames[16];
  int32_t eventsReceived;       // numEvents of the last effProcessEvents
  int32_t setChunkCount;
  int32_t setChunkIndex;
  int32_t setChunkSize;
  int64_t setChunkSize64;       // the whole size of the last effSetChunk
  uint64_t setChunkSum;         // the sum of its bytes
  int32_t setProgramCount;
  int32_t editOpenCount;
  int32_t editCloseCount;
  int32_t editGetRectCount;
  int32_t idleCount;
  intptr_t editOpenWindow;      // the pointer effEditOpen was given
  // Events received: the processReplacing calls made before, the offset and the note of each.
  int32_t eventCount;
  int32_t eventCall[32];
  int32_t eventDelta[32];
  int32_t eventNote[32];
  // Plug-in values.
  float params[65536];
  int32_t program;
  char programName[32];
  unsigned char chunk[8];
};

typedef TestVSTState* (*TestVSTGetStateProc)();
typedef void (*TestVSTResetProc)();

} // namespace CorvelTest
