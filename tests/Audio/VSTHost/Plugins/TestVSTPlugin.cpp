// A VST 2 test plug-in. Compile-time switches pick the bundle's kind:
//   TEST_VST_SHELL   a shell listing three plug-ins (101 "Alpha", 102 "Beta", 103 "Gamma")
//   TEST_VST_CHUNKS  saves its state as a chunk
//   TEST_VST_BYPASS  answers effCanDo "bypass" with 1
//   TEST_VST_LATENCY initial delay (samples) and tail answer
//   TEST_VST_LATE_LATENCY delay (samples, below 65536) at unity gain, whose initial delay is set only once it
//                    processes (0 until then)
//   TEST_VST_MAIN_ONLY exports only "main"
//   TEST_VST_CRASH   faults (SIGSEGV) when it is opened (effOpen)
//   TEST_VST_HANG    never returns from effOpen
//   TEST_VST_FORK    starts a child process when loaded (living 20 s) and writes "<child pid> <process group>"
//                    to the file named by CORVEL_TEST_FORK_RECORD
//   TEST_VST_SLOW_LOAD takes 1.5 s to load
//   TEST_VST_LIBRARY takes its name from the library beside it (TestVSTLibrary.cpp, found through $ORIGIN)
//   TEST_VST_SETSID  with TEST_VST_FORK: the child starts a session of its own
//   TEST_VST_LOAD_FAULT faults (SIGSEGV) in its constructor, when it is loaded
//   TEST_VST_EXIT_FAULT registers an exit handler that faults (run at the process's exit, or when the module
//                    is unloaded)
//   TEST_VST_NO_PLUGIN its entry answers no plug-in
//   TEST_VST_EDITOR  has an editor (effFlagsHasEditor), whose effEditOpen takes TEST_VST_EDITOR_MS
//                    milliseconds (from the environment; none when unset)
//   TEST_VST_EDITOR_CRASH has an editor that faults (SIGSEGV) when it is opened (effEditOpen)
//   TEST_VST_EDITOR_HANG has an editor that never returns from effEditOpen
// Processing: output channel c = input channel c delayed by the initial delay, times the gain.

#include <dlfcn.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/VST2/VST2.h"
#include "tests/Audio/VSTHost/Plugins/TestVSTState.h"

using namespace Platform::VST2;
using CorvelTest::TestVSTState;

#ifndef TEST_VST_LATENCY
#define TEST_VST_LATENCY 0
#define TEST_VST_TAIL 0
#endif
#if defined(TEST_VST_EDITOR) || defined(TEST_VST_EDITOR_CRASH) || defined(TEST_VST_EDITOR_HANG)
constexpr int32_t kEditorFlags = effFlagsHasEditor;
#else
constexpr int32_t kEditorFlags = 0;
#endif
#ifdef TEST_VST_LATE_LATENCY
constexpr int kDelaySize = 65536;
#else
constexpr int kDelaySize = 4096;
#endif

namespace {

TestVSTState gState;
AEffect gEffect;

#ifdef TEST_VST_FORK
__attribute__((constructor)) void StartChild()
{
  const pid_t child = fork();
  if (child == 0) {
#ifdef TEST_VST_SETSID
    setsid();
#endif
    sleep(20);
    _exit(0);
  }
  if (char const* record = std::getenv("CORVEL_TEST_FORK_RECORD"))
    if (FILE* file = std::fopen(record, "w")) {
      std::fprintf(file, "%d %d\n", static_cast<int>(child), static_cast<int>(getpgrp()));
      std::fclose(file);
    }
}
#endif
#ifdef TEST_VST_LOAD_FAULT
__attribute__((constructor)) void FaultWhenLoaded()
{
  std::raise(SIGSEGV);
}
#endif
#ifdef TEST_VST_EXIT_FAULT
void FaultAtExit()
{
  std::raise(SIGSEGV);
}
__attribute__((constructor)) void RegisterExitFault()
{
  std::atexit(FaultAtExit);
}
#endif
#ifdef TEST_VST_LIBRARY
extern "C" char const* TestVSTLibraryName();
#endif
#ifdef TEST_VST_SLOW_LOAD
__attribute__((constructor)) void LoadSlowly()
{
  usleep(1500000);
}
#endif
HostCallbackProc gHost = nullptr;
bool gInitialized = false;
// The chunk made from TEST_VST_CHUNK_BYTES, its first byte's seed, and TEST_VST_CHUNK_GROW.
std::vector<unsigned char> gChunk;
unsigned long gChunkSeed = 0;
size_t gChunkGrowth = 0;
float gDelay[2][kDelaySize];
int gDelayPos = 0;
int gShellIndex = 0;

// The variable name + "_" + this module's file name without ".so", else the variable name itself.
char const* ModuleSetting(char const* name)
{
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&ModuleSetting), &info) != 0 && info.dli_fname != nullptr) {
    std::string stem = info.dli_fname;
    stem.erase(0, stem.find_last_of('/') + 1);
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".so") == 0)
      stem.erase(stem.size() - 3);
    if (char const* own = std::getenv((std::string(name) + "_" + stem).c_str()))
      return own;
  }
  return std::getenv(name);
}

void InitState()
{
  if (gInitialized)
    return;
  gInitialized = true;
  std::memset(&gState, 0, sizeof(gState));
#ifdef TEST_VST_LIBRARY
  std::strcpy(gState.config.effectName, TestVSTLibraryName());
#else
  std::strcpy(gState.config.effectName, "Test Effect");
#endif
  gState.config.category = kPlugCategEffect;
  gState.config.tailAnswer = TEST_VST_TAIL;
  gState.config.initialDelay = TEST_VST_LATENCY;
  gState.config.numInputs = 2;
  gState.config.numOutputs = 2;
  gState.config.numParams = 3;
  gState.config.numPrograms = 2;
  gState.config.uniqueID = 0x54657374;
  gState.config.acceptArrangement = 1;
#ifdef TEST_VST_LATE_LATENCY
  gState.config.gain = 1.0f;
#else
  gState.config.gain = 0.5f;
#endif
  gState.params[0] = 0.5f;
  std::strcpy(gState.programName, "Init");
  for (int i = 0; i < 8; ++i)
    gState.chunk[i] = static_cast<unsigned char>(i + 1);
  // In a process of its own (a host program), settings from the environment: TEST_VST_PARAMS=N gives N
  // parameters; TEST_VST_CHUNK_BYTES=N a chunk of N bytes whose byte i is (i * 131 + TEST_VST_CHUNK_SEED)
  // & 255 (a chunk of that size set by the host is kept).
  // TEST_VST_CHUNK_BYTES_<name> and TEST_VST_CHUNK_SEED_<name>, <name> being the module's file name
  // without ".so", stand in for both in that copy of the module.
  if (char const* params = std::getenv("TEST_VST_PARAMS"))
    gState.config.numParams = static_cast<int32_t>(std::strtol(params, nullptr, 10));
  // TEST_VST_CHUNK_GROW=N makes that chunk N bytes longer at each effGetChunk after the first (a plug-in
  // whose state changes while it is saved).
  if (char const* bytes = ModuleSetting("TEST_VST_CHUNK_BYTES")) {
    char const* seed = ModuleSetting("TEST_VST_CHUNK_SEED");
    gChunk.resize(static_cast<size_t>(std::strtoull(bytes, nullptr, 10)));
    gChunkSeed = seed != nullptr ? std::strtoul(seed, nullptr, 10) : 0;
    for (size_t i = 0; i < gChunk.size(); ++i)
      gChunk[i] = static_cast<unsigned char>(i * 131 + gChunkSeed);
    gState.config.chunkData = gChunk.data();
    gState.config.chunkClaim64 = static_cast<int64_t>(gChunk.size());
    if (char const* growth = ModuleSetting("TEST_VST_CHUNK_GROW"))
      gChunkGrowth = static_cast<size_t>(std::strtoull(growth, nullptr, 10));
  }
  // TEST_VST_CHUNK_CLAIM=N answers effGetChunk with N whatever the chunk; TEST_VST_CHUNK_UNREADABLE=N points
  // it at N bytes of memory that cannot be read.
  if (char const* claim = ModuleSetting("TEST_VST_CHUNK_CLAIM"))
    gState.config.chunkClaim64 = static_cast<int64_t>(std::strtoull(claim, nullptr, 10));
  if (char const* unreadable = ModuleSetting("TEST_VST_CHUNK_UNREADABLE")) {
    const size_t size = static_cast<size_t>(std::strtoull(unreadable, nullptr, 10));
    void* const memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
      gState.config.chunkData = static_cast<unsigned char const*>(memory);
      gState.config.chunkClaim64 = static_cast<int64_t>(size);
    }
  }
}

void CopyText(void* ptr, char const* text, size_t capacity)
{
  std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
  static_cast<char*>(ptr)[capacity - 1] = 0;
}

VstIntPtr Dispatch(AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, void* ptr, float opt)
{
  static ERect rect;
  static bool editorOpen = false;
  switch (opcode)
  {
  case effOpen:
#ifdef TEST_VST_CRASH
    std::raise(SIGSEGV);
#endif
#ifdef TEST_VST_HANG
    for (;;)
      pause();
#endif
    ++gState.openCount;
    gState.openBlockSize = static_cast<int32_t>(gHost(effect, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f));
    gState.openSampleRate = static_cast<int32_t>(gHost(effect, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f));
    return 0;
  case effClose:
    ++gState.closeCount;
    return 0;
  case effSetProgram:
    ++gState.setProgramCount;
    gState.program = static_cast<int32_t>(value);
    return 0;
  case effGetProgram:
    return gState.program;
  case effSetProgramName:
    CopyText(gState.programName, static_cast<char const*>(ptr), sizeof(gState.programName));
    return 0;
  case effGetProgramName:
    CopyText(ptr, gState.programName, 24);
    return 0;
  case effGetParamLabel:
    CopyText(ptr, "dB", 8);
    return 0;
  case effGetParamDisplay:
    CopyText(ptr, "-6.0", 8);
    return 0;
  case effGetParamName:
    CopyText(ptr, index == 0 ? "Gain" : "Param", 16);
    return 0;
  case effSetSampleRate:
    gState.sampleRate = opt;
    return 0;
  case effSetBlockSize:
    gState.blockSize = static_cast<int32_t>(value);
    return 0;
  case effMainsChanged:
    if (gState.mainsChangedCount < 8)
      gState.mainsChanged[gState.mainsChangedCount] = static_cast<int32_t>(value);
    ++gState.mainsChangedCount;
    if (value != 0)
      gState.resumeProcessLevel =
          static_cast<int32_t>(gHost(effect, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
    return 0;
  case effEditGetRect:
    ++gState.editGetRectCount;
    if (!editorOpen && !gState.config.rectBeforeOpen)
      return 0;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 300;
    rect.right = 400;
    *static_cast<ERect**>(ptr) = &rect;
    return 1;
  case effEditOpen:
#ifdef TEST_VST_EDITOR_CRASH
    std::raise(SIGSEGV);
#endif
#ifdef TEST_VST_EDITOR_HANG
    for (;;)
      pause();
#endif
#ifdef TEST_VST_EDITOR
    if (char const* text = ModuleSetting("TEST_VST_EDITOR_MS")) {
      const unsigned long milliseconds = std::strtoul(text, nullptr, 10);
      struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                              static_cast<long>(milliseconds % 1000) * 1000000};
      while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
      }
    }
#endif
    ++gState.editOpenCount;
    gState.editOpenWindow = reinterpret_cast<intptr_t>(ptr);
    editorOpen = true;
    return 1;
  case effEditClose:
    ++gState.editCloseCount;
    editorOpen = false;
    return 0;
  case effEditIdle:
  case effIdle:
    ++gState.idleCount;
    return 0;
  case effGetChunk:
    if (gChunkGrowth > 0 && gState.config.chunkData == gChunk.data()) {
      static bool first = true;
      if (!first) {
        const size_t size = gChunk.size();
        gChunk.resize(size + gChunkGrowth);
        for (size_t i = size; i < gChunk.size(); ++i)
          gChunk[i] = static_cast<unsigned char>(i * 131 + gChunkSeed);
        gState.config.chunkData = gChunk.data();
        gState.config.chunkClaim64 = static_cast<int64_t>(gChunk.size());
      }
      first = false;
    }
    *static_cast<void const**>(ptr) = gState.config.chunkData != nullptr ? gState.config.chunkData : gState.chunk;
    if (gState.config.chunkClaim64 != 0)
      return static_cast<VstIntPtr>(gState.config.chunkClaim64);
    return gState.config.chunkClaim != 0 ? gState.config.chunkClaim : static_cast<VstIntPtr>(sizeof(gState.chunk));
  case effSetChunk:
    ++gState.setChunkCount;
    gState.setChunkIndex = index;
    gState.setChunkSize = static_cast<int32_t>(value);
    gState.setChunkSize64 = static_cast<int64_t>(value);
    gState.setChunkSum = 0;
    for (VstIntPtr i = 0; i < value; ++i)
      gState.setChunkSum += static_cast<unsigned char const*>(ptr)[i];
    if (value == static_cast<VstIntPtr>(sizeof(gState.chunk)))
      std::memcpy(gState.chunk, ptr, sizeof(gState.chunk));
    else if (gState.config.chunkData != nullptr && value == static_cast<VstIntPtr>(gState.config.chunkClaim64))
      std::memcpy(const_cast<unsigned char*>(gState.config.chunkData), ptr, static_cast<size_t>(value));
    return 0;
  case effProcessEvents:
  {
    VstEvents const* events = static_cast<VstEvents*>(ptr);
    gState.eventsReceived = events->numEvents;
    VstEvent* const* slots = events->events;
    for (int32_t i = 0; i < events->numEvents && gState.eventCount < 32; ++i, ++gState.eventCount)
    {
      gState.eventCall[gState.eventCount] = gState.processCalls;
      gState.eventDelta[gState.eventCount] = slots[i]->deltaFrames;
      gState.eventNote[gState.eventCount] = reinterpret_cast<VstMidiEvent const*>(slots[i])->midiData[1];
    }
    return 1;
  }
  case effGetProgramNameIndexed:
    if (index < 0 || index >= effect->numPrograms)
      return 0;
    CopyText(ptr, index == 0 ? "Init" : "Bright", 24);
    return 1;
  case effGetInputProperties:
  case effGetOutputProperties:
  {
    VstPinProperties* pin = static_cast<VstPinProperties*>(ptr);
    CopyText(pin->label, opcode == effGetInputProperties ? "Pin In" : "Pin Out", 64);
    return 1;
  }
  case effGetPlugCategory:
#ifdef TEST_VST_SHELL
    return kPlugCategShell;
#else
    return gState.config.category;
#endif
  case effSetSpeakerArrangement:
  {
    VstSpeakerArrangement* in = reinterpret_cast<VstSpeakerArrangement*>(value);
    VstSpeakerArrangement* out = static_cast<VstSpeakerArrangement*>(ptr);
    gState.inputArrangementType = in->type;
    gState.inputArrangementChannels = in->numChannels;
    gState.inputArrangementLastSpeakerType = in->numChannels > 0 ? in->speakers[in->numChannels - 1].type : 0;
    gState.outputArrangementType = out->type;
    gState.outputArrangementChannels = out->numChannels;
    return gState.config.acceptArrangement;
  }
  case effSetBypass:
    ++gState.bypassCalls;
    gState.lastBypass = static_cast<int32_t>(value);
    return 1;
  case effGetEffectName:
    CopyText(ptr, gState.config.effectName, 64);
    return 1;
  case effGetVendorString:
    CopyText(ptr, "Corvel Tests", 64);
    return 1;
  case effGetProductString:
    CopyText(ptr, "Test Product", 64);
    return 1;
  case effCanDo:
    if (std::strcmp(static_cast<char const*>(ptr), "bypass") == 0)
    {
#ifdef TEST_VST_BYPASS
      return 1;
#else
      return 0;
#endif
    }
    if (std::strcmp(static_cast<char const*>(ptr), "receiveTimeInfo") == 0)
      return gState.config.receiveTimeInfo;
    return 0;
  case effGetTailSize:
    return gState.config.tailAnswer;
  case effShellGetNextPlugin:
  {
    ++gState.shellCalls;
    static char const* const names[3] = {"Alpha", "Beta", "Gamma"};
    if (gState.config.shellNeverEnds)
    {
      CopyText(ptr, "Again", 64);
      return 7;
    }
    if (gShellIndex >= 3)
    {
      gShellIndex = 0;
      return 0;
    }
    CopyText(ptr, names[gShellIndex], 64);
    return 101 + gShellIndex++;
  }
  default:
    return 0;
  }
}

void SetParameter(AEffect*, int32_t index, float value)
{
  ++gState.setParameterCount;
  if (index >= 0 && index < 65536)
    gState.params[index] = value;
}

float GetParameter(AEffect*, int32_t index)
{
  return index >= 0 && index < 65536 ? gState.params[index] : 0.0f;
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
  if (gState.processCalls < 16)
    gState.processFrames[gState.processCalls] = frames;
  ++gState.processCalls;
#ifdef TEST_VST_LATE_LATENCY
  effect->initialDelay = TEST_VST_LATE_LATENCY;
#endif
  const int delay = effect->initialDelay;
  for (int i = 0; i < frames; ++i)
  {
    for (int c = 0; c < effect->numOutputs && c < 2; ++c)
    {
      const float x = c < effect->numInputs ? inputs[c][i] : 0.0f;
      gDelay[c][gDelayPos] = x;
      outputs[c][i] = gDelay[c][(gDelayPos - delay + kDelaySize) & (kDelaySize - 1)] * gState.config.gain;
    }
    gDelayPos = (gDelayPos + 1) & (kDelaySize - 1);
  }
}

AEffect* Entry(HostCallbackProc host)
{
#ifdef TEST_VST_NO_PLUGIN
  (void)host;
  return nullptr;
#endif
  InitState();
  gHost = host;
  gState.entryCurrentId = static_cast<int32_t>(host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f));
  std::memset(&gEffect, 0, sizeof(gEffect));
  gEffect.magic = kEffectMagic;
  gEffect.dispatcher = Dispatch;
  gEffect.setParameter = SetParameter;
  gEffect.getParameter = GetParameter;
  gEffect.numPrograms = gState.config.numPrograms;
  gEffect.numParams = gState.config.numParams;
  gEffect.numInputs = gState.config.numInputs;
  gEffect.numOutputs = gState.config.numOutputs;
  gEffect.flags = effFlagsCanReplacing | kEditorFlags | gState.config.flags;
#ifdef TEST_VST_CHUNKS
  gEffect.flags |= effFlagsProgramChunks;
#endif
  gEffect.initialDelay = gState.config.initialDelay;
  gEffect.uniqueID = gState.config.uniqueID;
#ifdef TEST_VST_SHELL
  if (gState.entryCurrentId != 0)
    gEffect.uniqueID = gState.entryCurrentId;
#endif
  gEffect.version = 1;
  gEffect.processReplacing = ProcessReplacing;
  std::memset(gDelay, 0, sizeof(gDelay));
  gDelayPos = 0;
  return &gEffect;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) TestVSTState* TestVSTGetState()
{
  InitState();
  return &gState;
}

// Back to the bundle's defaults, with every record cleared.
__attribute__((visibility("default"))) void TestVSTReset()
{
  gInitialized = false;
  gShellIndex = 0;
  InitState();
}

#ifndef TEST_VST_MAIN_ONLY
__attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallbackProc host)
{
  return Entry(host);
}
#endif

__attribute__((visibility("default"))) AEffect* main_entry(HostCallbackProc host) __asm__("main");
AEffect* main_entry(HostCallbackProc host)
{
#ifdef TEST_VST_MAIN_ONLY
  return Entry(host);
#else
  (void)host;
  return nullptr;  // a bundle with both entry points must be entered through VSTPluginMain
#endif
}
}
