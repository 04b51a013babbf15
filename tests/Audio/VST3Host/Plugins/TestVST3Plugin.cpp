// A test VST3 module: a gain plug-in with a separate controller (units, a program list, a view), a
// plug-in that is its own controller, a component naming no controller and a controller of no plug-in.
//
// Build switches: TEST_VST3_NO_ENTRY (no entry/exit), TEST_VST3_MODULE_ENTRY (ModuleEntry/ModuleExit, this
// platform's, instead of bundleEntry/bundleExit), TEST_VST3_ENTRY_FAILS (the entry returns false),
// TEST_VST3_NO_FACTORY2 (no extended class information), TEST_VST3_NO_X11_VIEW (views do not take X11
// embedding), TEST_VST3_SUBCATEGORIES (text), TEST_VST3_PROGRAMS (count), TEST_VST3_LATE_LATENCY (latency
// reported once processing ran), TEST_VST3_OUTPUT_BUSES (audio output bus count), TEST_VST3_BUS_CHANNELS
// (channels of the first bus), TEST_VST3_PARAMS (controller parameter count), TEST_VST3_CRASH_CREATE (faults,
// SIGSEGV, when a component is created), TEST_VST3_HANG_CREATE (never returns from creating a component),
// TEST_VST3_CRASH_PROCESS (faults, SIGSEGV, when it processes a block), TEST_VST3_CRASH_ATTACH (the view
// faults, SIGSEGV, when it is attached to a window), TEST_VST3_STACK_READ_FACTORY (the factory entry reads
// through a pointer from a stack slot it never wrote, which the module entry, called before at the same depth,
// leaves an address in).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/VST3/IEditController.h"
#include "Platform/VST3/IPlugView.h"
#include "tests/Audio/UnwrittenStackSlot.h"
#include "tests/Audio/VST3Host/Plugins/TestVST3State.h"

#ifndef TEST_VST3_SUBCATEGORIES
// The values in this block are defaults; a build that defines the macro itself gets another
// variant of the module from the same source.
#define TEST_VST3_SUBCATEGORIES "Fx|Reverb|Hall"
#endif
#ifndef TEST_VST3_PROGRAMS
#define TEST_VST3_PROGRAMS 5
#endif
#ifndef TEST_VST3_OUTPUT_BUSES
#define TEST_VST3_OUTPUT_BUSES 1
#endif
#ifndef TEST_VST3_BUS_CHANNELS
#define TEST_VST3_BUS_CHANNELS 2
#endif
#ifndef TEST_VST3_PARAMS
// Matches the two parameters getParameterInfo describes. With a larger count, getParameterInfo
// answers kInvalidArgument from index 2 on.
#define TEST_VST3_PARAMS 2
#endif

// C linkage keeps the plain function name, and default visibility exports it even from a build
// that hides symbols, so the host can look it up by name.
#define TEST_VST3_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;

namespace {

// One record for the whole module: the objects below count their calls here and keep some values
// here too, so instances of one class share them. Tests read it through TestVST3GetState.
TestVST3State gState;
// The last view that was given a frame, and its frame.
IPlugView* gFramedView = nullptr;
// A plain pointer without a reference of its own, so the host's frame must outlive its use in
// TestVST3RequestResize.
IPlugFrame* gFrame = nullptr;

const FUID kGainCID(0x7E570001, 0x11112222, 0x33334444, 0x55556666);
// The class id that CTestComponent::getControllerClassId hands out, so it must stay listed in
// kClasses for the host to create the controller.
const FUID kControllerCID(0x7E570002, 0x11112222, 0x33334444, 0x55556666);
const FUID kSingleCID(0x7E570003, 0x11112222, 0x33334444, 0x55556666);
const FUID kOrphanCID(0x7E570004, 0x11112222, 0x33334444, 0x55556666);
// Creates the same class as kControllerCID, but no component names this id.
const FUID kStrayControllerCID(0x7E570005, 0x11112222, 0x33334444, 0x55556666);

// Parameter ids differ from parameter indexes: index 0 has id 100 and index 1 has id 1, so a host
// that mixes them up is noticed.
constexpr Vst::ParamID kProgramParam = 100;
constexpr Vst::ParamID kGainParam = 1;
constexpr Vst::ProgramListID kProgramList = 7;

// Clears the record but carries the three alive counts over. Objects that exist during a reset
// still lower those counts in their destructors, so zeroing them would make the counts negative
// later. The memset also means TestVST3State has to stay plain data.
void ResetState()
{
  const int componentsAlive = gState.componentsAlive;
  const int controllersAlive = gState.controllersAlive;
  const int viewsAlive = gState.viewsAlive;
  std::memset(&gState, 0, sizeof(gState));
  gState.componentsAlive = componentsAlive;
  gState.controllersAlive = controllersAlive;
  gState.viewsAlive = viewsAlive;
  // Values that differ from zero at the start: -1 marks a knob mode or controller gain not yet
  // received, and a gain of 1 passes audio unchanged.
  gState.knobMode = -1;
  gState.gain = 1.0f;
  gState.controllerGain = -1.0f;
}

// Its constructor runs while the module is being loaded, so the starting values are in place
// before any entry function is called. It must stay below gState, since globals in one source file
// are constructed in order of definition.
struct CInitialState
{
  CInitialState() { ResetState(); }
} gInitialState;

// Widens one byte to one 16-bit unit, which leaves ASCII text unchanged. At most 127 units and the
// terminator are written, so out needs room for 128, the size of a String128.
void CopyText(char const* text, char16* out)
{
  int i = 0;
  for (; text[i] != 0 && i < 127; ++i)
    out[i] = static_cast<char16>(text[i]);
  out[i] = 0;
}

// A short read counts as failure even when the stream answers kResultOk, because a stream may
// report success with fewer bytes at its end. A null stream fails too. On failure data may be
// partly filled, so callers read into a local variable first.
bool ReadAll(IBStream* stream, void* data, int32 size)
{
  int32 read = 0;
  return stream != nullptr && stream->read(data, size, &read) == kResultOk && read == size;
}

bool WriteAll(IBStream* stream, void* data, int32 size)
{
  int32 written = 0;
  return stream != nullptr && stream->write(data, size, &written) == kResultOk && written == size;
}

// In a host program, the component's state after its gain, from the environment: TEST_VST3_STATE_BYTES=N
// more bytes (byte i is i * 7 & 255), written 64 KB at a time; TEST_VST3_STATE_CLAIM=N one write claiming N
// bytes of a 16-byte buffer; TEST_VST3_STATE_UNREADABLE=N one write of N bytes that cannot be read. What the
// stream answers is not looked at, as careless plug-ins do.
void WriteStateExtra(IBStream* stream)
{
  if (char const* bytes = std::getenv("TEST_VST3_STATE_BYTES")) {
    // Static, so the buffer outlives the call and later calls reuse its memory.
    static std::vector<unsigned char> extra;
    extra.resize(static_cast<size_t>(std::strtoull(bytes, nullptr, 10)));
    // The cast keeps the low 8 bits: byte 37 is 259 - 256 = 3. A test can therefore recompute any
    // byte from its position alone.
    for (size_t i = 0; i < extra.size(); ++i)
      extra[i] = static_cast<unsigned char>(i * 7);
    // The last piece is cut to what remains: 150000 bytes go out as 65536, 65536 and 18928.
    for (size_t at = 0; at < extra.size(); at += 65536)
      stream->write(extra.data() + at, static_cast<int32>(std::min<size_t>(65536, extra.size() - at)), nullptr);
  }
  if (char const* claim = std::getenv("TEST_VST3_STATE_CLAIM")) {
    unsigned char buffer[16] = {};
    stream->write(buffer, static_cast<int32>(std::strtol(claim, nullptr, 10)), nullptr);
  }
  if (char const* unreadable = std::getenv("TEST_VST3_STATE_UNREADABLE")) {
    const size_t size = static_cast<size_t>(std::strtoull(unreadable, nullptr, 10));
    // PROT_NONE reserves the address range without any access rights, so the pointer is valid as a
    // mapping but touching a byte behind it faults.
    void* const memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A size of 0, also the result of text that is not a number, makes mmap fail, and then nothing
    // is written.
    if (memory != MAP_FAILED) {
      stream->write(memory, static_cast<int32>(size), nullptr);
      munmap(memory, size);
    }
  }
}

// Taking T* makes the call convert the object to that interface before the address is stored as
// void*. It adds no reference and leaves obj alone on a mismatch; both are up to the caller.
template <class T>
bool Answer(T* object, TUID const iid, void** obj)
{
  if (!IIDEqual(iid, T::iid))
    return false;
  *obj = object;
  return true;
}

// The editor view. It draws nothing and records in gState what the host did to it. It starts with
// one reference, which createView passes to its caller, and deletes itself when the last one is
// released.
class CTestView : public IPlugView
{
public:
  CTestView() { ++gState.viewsAlive; }
  virtual ~CTestView()
  {
    --gState.viewsAlive;
    // Keeps TestVST3RequestResize from using a destroyed view. A view framed later than this one
    // stays registered.
    if (gFramedView == this)
      gFramedView = nullptr;
  }

  tresult queryInterface(TUID const iid, void** obj) override
  {
    // The assignment inside the condition is intended: this is never null, so a query for FUnknown
    // stores the pointer and counts as answered.
    if (Answer<IPlugView>(this, iid, obj) || (IIDEqual(iid, FUnknown::iid) && (*obj = this)))
    {
      addRef();
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 addRef() override { return ++mRefs; }
  uint32 release() override
  {
    const uint32 count = --mRefs;
    if (count == 0)
      delete this;
    return count;
  }
  tresult isPlatformTypeSupported(FIDString type) override
  {
#ifdef TEST_VST3_NO_X11_VIEW
    (void)type;
    return kResultFalse;
#else
    return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
#endif
  }
  // TEST_VST3_NO_X11_VIEW does not change this method. A host that attaches without heeding
  // isPlatformTypeSupported still succeeds here, and the attach count shows it.
  tresult attached(void* parent, FIDString type) override
  {
    if (type == nullptr || std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0)
      return kResultFalse;
#ifdef TEST_VST3_CRASH_ATTACH
    // Placed after the type check and before the counter, so a refused type does not fault and the
    // faulting attach is not counted.
    std::raise(SIGSEGV);
#endif
    ++gState.attaches;
    gState.lastParent = parent;
    mAttached = true;
    return kResultOk;
  }
  tresult removed() override
  {
    ++gState.removes;
    mAttached = false;
    return kResultOk;
  }
  tresult onWheel(float) override { return kResultFalse; }
  tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult getSize(ViewRect* size) override
  {
    *size = ViewRect{0, 0, 400, 300};
    return kResultOk;
  }
  tresult onSize(ViewRect*) override { return kResultOk; }
  tresult onFocus(TBool) override { return kResultOk; }
  // Makes this the view that TestVST3RequestResize acts on, replacing any earlier one. A null
  // frame registers the view as well, and a resize request then returns -1.
  tresult setFrame(IPlugFrame* frame) override
  {
    mFrame = frame;
    gFramedView = this;
    gFrame = frame;
    return kResultOk;
  }
  tresult canResize() override { return kResultTrue; }
  tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

private:
  uint32 mRefs = 1;
  IPlugFrame* mFrame = nullptr;
  bool mAttached = false;
};

// The processing side: stereo in, stereo out = in * gain; the gain parameter (normalized * 2) and the
// component state (the gain as a float).
class CTestComponent : public Vst::IComponent, public Vst::IAudioProcessor, public Vst::IConnectionPoint
{
public:
  // With namesController false the component gives no controller id; the orphan and the single
  // plug-in are built that way.
  explicit CTestComponent(bool namesController) : mNamesController(namesController) { ++gState.componentsAlive; }
  virtual ~CTestComponent() { --gState.componentsAlive; }

  // Each interface is a separate base with its own address, so the cast must match the id asked
  // for. FUnknown and IPluginBase both go through IComponent, which gives the object one stable
  // identity pointer.
  tresult queryInterface(TUID const iid, void** obj) override
  {
    if (IIDEqual(iid, Vst::IComponent::iid) || IIDEqual(iid, IPluginBase::iid) || IIDEqual(iid, FUnknown::iid))
      *obj = static_cast<Vst::IComponent*>(this);
    else if (IIDEqual(iid, Vst::IAudioProcessor::iid))
      *obj = static_cast<Vst::IAudioProcessor*>(this);
    else if (IIDEqual(iid, Vst::IConnectionPoint::iid))
      *obj = static_cast<Vst::IConnectionPoint*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return ++mRefs; }
  uint32 release() override
  {
    const uint32 count = --mRefs;
    if (count == 0)
      delete this;
    return count;
  }

  // Succeeds only when the context offers IHostApplication. The counter rises first, so refused
  // attempts are counted as well.
  tresult initialize(FUnknown* context) override
  {
    ++gState.componentInitializes;
    Vst::IHostApplication* host = nullptr;
    if (context == nullptr || context->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&host)) !=
                                  kResultOk)
      return kResultFalse;
    // Only the presence of the interface is of interest, so the reference gained by the query is
    // given back at once.
    host->release();
    return kResultOk;
  }
  tresult terminate() override
  {
    ++gState.terminates;
    return kResultOk;
  }
  // On kResultFalse classId is left unwritten, so the caller must look at the result before using
  // it.
  tresult getControllerClassId(TUID classId) override
  {
    if (!mNamesController)
      return kResultFalse;
    kControllerCID.toTUID(classId);
    return kResultOk;
  }
  tresult setIoMode(Vst::IoMode) override { return kResultOk; }
  // There are audio buses only; event buses are reported as none. getBusInfo uses this count as
  // its index limit, so the two agree for any TEST_VST3_OUTPUT_BUSES.
  int32 getBusCount(Vst::MediaType type, Vst::BusDirection dir) override
  {
    if (type != Vst::kAudio)
      return 0;
    return dir == Vst::kOutput ? TEST_VST3_OUTPUT_BUSES : 1;
  }
  tresult getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
  {
    if (type != Vst::kAudio || index < 0 || index >= getBusCount(type, dir))
      return kInvalidArgument;
    bus.mediaType = type;
    bus.direction = dir;
    // The switch applies to the first bus of either direction; further output buses are stereo.
    bus.channelCount = index == 0 ? TEST_VST3_BUS_CHANNELS : 2;
    CopyText(dir == Vst::kInput ? "In" : "Out", bus.name);
    bus.busType = Vst::kMain;
    bus.flags = Vst::BusInfo::kDefaultActive;
    return kResultOk;
  }
  tresult getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) override { return kNotImplemented; }
  tresult activateBus(Vst::MediaType, Vst::BusDirection, int32, TBool) override { return kResultOk; }
  tresult setActive(TBool) override { return kResultOk; }
  // Takes the leading float and leaves whatever follows it unread, so a state lengthened by
  // WriteStateExtra still loads. If fewer than four bytes arrive, the current gain stays.
  tresult setState(IBStream* state) override
  {
    float gain = 0.0f;
    if (!ReadAll(state, &gain, sizeof(gain)))
      return kResultFalse;
    gState.gain = gain;
    return kResultOk;
  }
  // The gain has to come first, because both setState here and CTestController::setComponentState
  // read it from the start of the stream.
  tresult getState(IBStream* state) override
  {
    float gain = gState.gain;
    if (!WriteAll(state, &gain, sizeof(gain)))
      return kResultFalse;
    WriteStateExtra(state);
    return kResultOk;
  }

  // Refuses the whole request as soon as one bus has more than two speakers. Nothing is stored, so
  // an accepted arrangement does not alter what getBusArrangement or getBusInfo report.
  tresult setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                             int32 numOuts) override
  {
    for (int32 i = 0; i < numIns; ++i)
      if (Vst::GetSpeakerCount(inputs[i]) > 2)
        return kResultFalse;
    for (int32 i = 0; i < numOuts; ++i)
      if (Vst::GetSpeakerCount(outputs[i]) > 2)
        return kResultFalse;
    return kResultOk;
  }
  tresult getBusArrangement(Vst::BusDirection, int32, Vst::SpeakerArrangement& arrangement) override
  {
    arrangement = 0x3;
    return kResultOk;
  }
  tresult canProcessSampleSize(int32 size) override { return size == Vst::kSample32 ? kResultOk : kResultFalse; }
#ifdef TEST_VST3_LATE_LATENCY
  // Stays 0 until process has handled a block with samples and an output, then gives the switch's
  // value until a reset clears processCalls. The counter is shared, so a block in one instance
  // changes the answer of all of them.
  uint32 getLatencySamples() override { return gState.processCalls > 0 ? TEST_VST3_LATE_LATENCY : 0; }
#else
  uint32 getLatencySamples() override { return 0; }
#endif
  tresult setupProcessing(Vst::ProcessSetup&) override { return kResultOk; }
  tresult setProcessing(TBool) override { return kResultOk; }
  // Applies parameter changes first and renders afterwards, so a new gain holds for the whole
  // block. The gain lives in gState, where getState picks it up.
  tresult process(Vst::ProcessData& data) override
  {
#ifdef TEST_VST3_CRASH_PROCESS
    // A call without samples, which only delivers parameters, gets through.
    if (data.numSamples > 0)
      std::raise(SIGSEGV);
#endif
    if (data.inputParameterChanges != nullptr)
      for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q)
      {
        Vst::IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
        int32 offset = 0;
        double value = 0.0;
        // Only the last point of the queue counts; earlier points and the offset are ignored. A
        // normalized 0.5 gives a gain of 1.0, and 1.0 gives 2.0.
        if (queue != nullptr && queue->getParameterId() == kGainParam && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
          gState.gain = static_cast<float>(value * 2.0);
      }
    // Comes after the parameter loop so that a call without samples or outputs still updates the
    // gain. Such calls are not counted in processCalls.
    if (data.numSamples <= 0 || data.numOutputs < 1)
      return kResultOk;
    ++gState.processCalls;
    Vst::AudioBusBuffers& out = data.outputs[0];
    for (int32 c = 0; c < out.numChannels; ++c)
    {
      float const* in = nullptr;
      // Output channels beyond the input's last one reuse that last channel: with mono input,
      // output channels 0 and 1 both read channel 0. Without input the pointer stays null and
      // silence is written.
      if (data.numInputs > 0 && data.inputs[0].numChannels > 0)
        in = data.inputs[0].channelBuffers32[c < data.inputs[0].numChannels ? c : data.inputs[0].numChannels - 1];
      for (int32 i = 0; i < data.numSamples; ++i)
        out.channelBuffers32[c][i] = in != nullptr ? in[i] * gState.gain : 0.0f;
    }
    return kResultOk;
  }
  uint32 getTailSamples() override { return 0; }

  // Adds to the same counter as CTestController::connect, so joining a component and its
  // controller in both directions gives 2. A null peer is refused but still counted.
  tresult connect(IConnectionPoint* other) override
  {
    ++gState.connects;
    return other != nullptr ? kResultOk : kInvalidArgument;
  }
  tresult disconnect(IConnectionPoint*) override
  {
    ++gState.disconnects;
    return kResultOk;
  }
  tresult notify(Vst::IMessage*) override { return kResultOk; }

protected:
  // Protected because CTestSingle uses this as the one count for the whole object.
  uint32 mRefs = 1;
  bool mNamesController;
};

// The control side: the program-change parameter (first, root unit), the gain parameter, a root unit with
// a program list, the controller's own state (an int) and a view.
class CTestController : public Vst::IEditController,
                        public Vst::IEditController2,
                        public Vst::IUnitInfo,
                        public Vst::IConnectionPoint
{
public:
  CTestController() { ++gState.controllersAlive; }
  virtual ~CTestController() { --gState.controllersAlive; }

  // Works like the component's version, with FUnknown and IPluginBase answered through
  // IEditController.
  tresult queryInterface(TUID const iid, void** obj) override
  {
    if (IIDEqual(iid, Vst::IEditController::iid) || IIDEqual(iid, IPluginBase::iid) || IIDEqual(iid, FUnknown::iid))
      *obj = static_cast<Vst::IEditController*>(this);
    else if (IIDEqual(iid, Vst::IEditController2::iid))
      *obj = static_cast<Vst::IEditController2*>(this);
    else if (IIDEqual(iid, Vst::IUnitInfo::iid))
      *obj = static_cast<Vst::IUnitInfo*>(this);
    else if (IIDEqual(iid, Vst::IConnectionPoint::iid))
      *obj = static_cast<Vst::IConnectionPoint*>(this);
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return ++mRefs; }
  uint32 release() override
  {
    const uint32 count = --mRefs;
    if (count == 0)
      delete this;
    return count;
  }

  // Accepts any context, even null, unlike the component. It has its own counter, whereas
  // terminate shares one with the component.
  tresult initialize(FUnknown*) override
  {
    ++gState.controllerInitializes;
    return kResultOk;
  }
  tresult terminate() override
  {
    ++gState.terminates;
    return kResultOk;
  }
  // Reads the component's state and turns the gain back into a normalized value, the reverse of
  // the doubling in process: a gain of 1.5 becomes 0.75. A short state changes nothing.
  tresult setComponentState(IBStream* state) override
  {
    float gain = 0.0f;
    if (!ReadAll(state, &gain, sizeof(gain)))
      return kResultFalse;
    ++gState.componentStatesToController;
    gState.controllerGain = gain;
    mGain = gain / 2.0;
    return kResultOk;
  }
  // The controller's own state is one int32, separate from the component's. It is kept in gState,
  // so it outlives this controller and is cleared by a reset.
  tresult setState(IBStream* state) override
  {
    int32 extra = 0;
    if (!ReadAll(state, &extra, sizeof(extra)))
      return kResultFalse;
    gState.controllerExtra = extra;
    return kResultOk;
  }
  tresult getState(IBStream* state) override
  {
    int32 extra = gState.controllerExtra;
    return WriteAll(state, &extra, sizeof(extra)) ? kResultOk : kResultFalse;
  }
  int32 getParameterCount() override { return TEST_VST3_PARAMS; }
  // Index 0 is the program change and index 1 the gain. The memset leaves fields not set below,
  // such as the unit text, at zero.
  tresult getParameterInfo(int32 index, Vst::ParameterInfo& info) override
  {
    if (index < 0 || index > 1)
      return kInvalidArgument;
    std::memset(&info, 0, sizeof(info));
    info.id = index == 0 ? kProgramParam : kGainParam;
    CopyText(index == 0 ? "Program" : "Gain", info.title);
    CopyText(index == 0 ? "Program" : "Gain", info.shortTitle);
    // Steps are one fewer than values: 5 programs give 4 steps, so program index 1 sits at 0.25. A
    // single program still reports 1, because a step count of 0 means a continuous parameter.
    info.stepCount = index == 0 ? (TEST_VST3_PROGRAMS > 1 ? TEST_VST3_PROGRAMS - 1 : 1) : 0;
    // 0.5 is a gain of 1.0, in line with the initial mGain and the gain set by ResetState.
    info.defaultNormalizedValue = index == 0 ? 0.0 : 0.5;
    info.unitId = 0;
    info.flags = index == 0 ? Vst::ParameterInfo::kIsProgramChange : Vst::ParameterInfo::kCanAutomate;
    return kResultOk;
  }
  tresult getParamStringByValue(Vst::ParamID, Vst::ParamValue, String128 string) override
  {
    CopyText("", string);
    return kResultOk;
  }
  tresult getParamValueByString(Vst::ParamID, TChar*, Vst::ParamValue&) override { return kResultFalse; }
  // Plain and normalized values are the same here, so the host sees the gain as 0 to 1 and not as
  // the factor used in process.
  Vst::ParamValue normalizedParamToPlain(Vst::ParamID, Vst::ParamValue value) override { return value; }
  Vst::ParamValue plainParamToNormalized(Vst::ParamID, Vst::ParamValue value) override { return value; }
  Vst::ParamValue getParamNormalized(Vst::ParamID id) override
  {
    return id == kProgramParam ? gState.programValue : mGain;
  }
  // Changes only the controller's view of a parameter. The audible gain moves when the host passes
  // the change to process or loads a component state.
  tresult setParamNormalized(Vst::ParamID id, Vst::ParamValue value) override
  {
    if (id == kProgramParam)
      gState.programValue = value;
    else if (id == kGainParam)
      mGain = value;
    else
      return kResultFalse;
    return kResultOk;
  }
  // The handler is counted but not kept, so no reference is taken and the controller never calls
  // back. Clearing it with null is accepted without counting.
  tresult setComponentHandler(Vst::IComponentHandler* handler) override
  {
    if (handler != nullptr)
      ++gState.handlersSet;
    return kResultOk;
  }
  // Only the name "editor" gives a view. The caller receives the view's first reference and must
  // release it.
  IPlugView* createView(FIDString name) override
  {
    return name != nullptr && std::strcmp(name, "editor") == 0 ? new CTestView() : nullptr;
  }

  tresult setKnobMode(Vst::KnobMode mode) override
  {
    gState.knobMode = mode;
    return kResultOk;
  }
  tresult openHelp(TBool) override { return kResultFalse; }
  tresult openAboutBox(TBool) override { return kResultFalse; }

  int32 getUnitCount() override { return 1; }
  // The root unit has id 0, the unitId both parameters carry, and -1 says it has no parent.
  // programListId links it to the list described by getProgramListInfo, so the ids must agree.
  tresult getUnitInfo(int32 index, Vst::UnitInfo& info) override
  {
    if (index != 0)
      return kInvalidArgument;
    info.id = 0;
    info.parentUnitId = -1;
    CopyText("Root", info.name);
    info.programListId = kProgramList;
    return kResultOk;
  }
  int32 getProgramListCount() override { return 1; }
  tresult getProgramListInfo(int32 index, Vst::ProgramListInfo& info) override
  {
    if (index != 0)
      return kInvalidArgument;
    info.id = kProgramList;
    CopyText("Programs", info.name);
    info.programCount = TEST_VST3_PROGRAMS;
    return kResultOk;
  }
  tresult getProgramName(Vst::ProgramListID list, int32 index, String128 name) override
  {
    if (list != kProgramList || index < 0 || index >= TEST_VST3_PROGRAMS)
      return kInvalidArgument;
    // The prefix is 8 characters long, so the digit goes to position 8 and the terminator to 9:
    // index 4 gives "Program 5".
    char text[32] = "Program ";
    text[8] = static_cast<char>('1' + index % 10);
    text[9] = 0;
    CopyText(text, name);
    return kResultOk;
  }
  tresult getProgramInfo(Vst::ProgramListID, int32, FIDString, String128) override { return kResultFalse; }
  tresult hasProgramPitchNames(Vst::ProgramListID, int32) override { return kResultFalse; }
  tresult getProgramPitchName(Vst::ProgramListID, int32, int16, String128) override { return kResultFalse; }
  Vst::UnitID getSelectedUnit() override { return 0; }
  tresult selectUnit(Vst::UnitID) override { return kResultOk; }
  tresult getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID&) override { return kResultFalse; }
  tresult setUnitProgramData(int32, int32, IBStream*) override { return kResultFalse; }

  tresult connect(IConnectionPoint* other) override
  {
    ++gState.connects;
    return other != nullptr ? kResultOk : kInvalidArgument;
  }
  tresult disconnect(IConnectionPoint*) override
  {
    ++gState.disconnects;
    return kResultOk;
  }
  tresult notify(Vst::IMessage*) override { return kResultOk; }

protected:
  uint32 mRefs = 1;
  double mGain = 0.5;
};

// A plug-in that is its own controller.
class CTestSingle : public CTestComponent, public CTestController
{
public:
  // Names no controller, so the host has to find IEditController by querying the component itself.
  // Both base constructors run, which raises the component and the controller count.
  CTestSingle() : CTestComponent(false) {}

  // The component side is asked first, so ids both sides know (FUnknown, IPluginBase,
  // IConnectionPoint) always lead to the same base. The inherited versions call the virtual
  // addRef, which lands in the override below.
  tresult queryInterface(TUID const iid, void** obj) override
  {
    if (CTestComponent::queryInterface(iid, obj) == kResultOk)
      return kResultOk;
    if (CTestController::queryInterface(iid, obj) == kResultOk)
      return kResultOk;
    return kNoInterface;
  }
  // Overrides the method of both bases so that references taken through any interface share one
  // count. Otherwise each side would count for itself and delete the object on its own. The
  // controller's mRefs stays unused at 1.
  uint32 addRef() override { return ++CTestComponent::mRefs; }
  uint32 release() override
  {
    const uint32 count = --CTestComponent::mRefs;
    if (count == 0)
      delete this;
    return count;
  }
  // From here on, calls through either side go to the component's version. A terminate is thus
  // counted once per call, and setState and getState handle the gain even when reached through
  // IEditController.
  tresult initialize(FUnknown* context) override { return CTestComponent::initialize(context); }
  tresult terminate() override { return CTestComponent::terminate(); }
  tresult setState(IBStream* state) override { return CTestComponent::setState(state); }
  tresult getState(IBStream* state) override { return CTestComponent::getState(state); }
  tresult connect(IConnectionPoint* other) override { return CTestComponent::connect(other); }
  tresult disconnect(IConnectionPoint* other) override { return CTestComponent::disconnect(other); }
  tresult notify(Vst::IMessage* message) override { return CTestComponent::notify(message); }
};

// One row of the factory's class table. It stores the address of the id, which must therefore be
// an object that lasts as long as the module.
struct SClass
{
  FUID const* mCID;
  char const* mCategory;
  char const* mName;
};

// The position in this table is the class index the factory reports. A new entry also needs a
// branch in createInstance, or creating it answers kInvalidArgument.
const SClass kClasses[] = {{&kGainCID, kVstAudioEffectClass, "Test Gain"},
                           {&kControllerCID, kVstComponentControllerClass, "Test Gain Controller"},
                           {&kSingleCID, kVstAudioEffectClass, "Test Single"},
                           {&kOrphanCID, kVstAudioEffectClass, "Test Orphan"},
                           {&kStrayControllerCID, kVstComponentControllerClass, "Stray Controller"}};
constexpr int32 kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

class CTestFactory : public IPluginFactory2
{
public:
  // With TEST_VST3_NO_FACTORY2 a query for IPluginFactory2 is refused, and the host has to make do
  // with getClassInfo.
  tresult queryInterface(TUID const iid, void** obj) override
  {
    if (IIDEqual(iid, IPluginFactory::iid) || IIDEqual(iid, FUnknown::iid))
      *obj = static_cast<IPluginFactory*>(this);
#ifndef TEST_VST3_NO_FACTORY2
    else if (IIDEqual(iid, IPluginFactory2::iid))
      *obj = static_cast<IPluginFactory2*>(this);
#endif
    else
    {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  // A static object: the count is kept only for the look of it.
  uint32 addRef() override { return ++mRefs; }
  uint32 release() override { return --mRefs; }

  tresult getFactoryInfo(PFactoryInfo* info) override
  {
    std::memset(info, 0, sizeof(*info));
    std::strcpy(info->vendor, "Quorvane Factory");
    return kResultOk;
  }
  int32 countClasses() override { return kClassCount; }
  tresult getClassInfo(int32 index, PClassInfo* info) override
  {
    if (index < 0 || index >= kClassCount)
      return kInvalidArgument;
    // Clearing first leaves no stale bytes behind the copied strings. The table's texts must fit
    // the fixed-size fields, since strcpy does not check.
    std::memset(info, 0, sizeof(*info));
    kClasses[index].mCID->toTUID(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    std::strcpy(info->category, kClasses[index].mCategory);
    std::strcpy(info->name, kClasses[index].mName);
    return kResultOk;
  }
  tresult getClassInfo2(int32 index, PClassInfo2* info) override
  {
    if (index < 0 || index >= kClassCount)
      return kInvalidArgument;
    std::memset(info, 0, sizeof(*info));
    kClasses[index].mCID->toTUID(info->cid);
    info->cardinality = PClassInfo::kManyInstances;
    std::strcpy(info->category, kClasses[index].mCategory);
    std::strcpy(info->name, kClasses[index].mName);
    // Text given through TEST_VST3_SUBCATEGORIES must fit this field with its terminator.
    std::strcpy(info->subCategories, TEST_VST3_SUBCATEGORIES);
    std::strcpy(info->vendor, "Quorvane Test");
    std::strcpy(info->version, "1.2.3");
    return kResultOk;
  }
  // Builds the object for a class id and returns it as the interface asked for. obj is cleared
  // first, so an unknown id leaves null behind.
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override
  {
    *obj = nullptr;
    FUnknown* object = nullptr;
#ifdef TEST_VST3_CRASH_CREATE
    // Acts before the class id is looked at, so a request for a controller faults as well, and so
    // does an unknown id.
    std::raise(SIGSEGV);
#endif
#ifdef TEST_VST3_HANG_CREATE
    // pause returns after a handled signal, so the loop is needed to stay here for good.
    for (;;)
      pause();
#endif
    if (IIDEqual(cid, kGainCID))
      object = static_cast<Vst::IComponent*>(new CTestComponent(true));
    else if (IIDEqual(cid, kOrphanCID))
      object = static_cast<Vst::IComponent*>(new CTestComponent(false));
    else if (IIDEqual(cid, kSingleCID))
      object = static_cast<Vst::IComponent*>(new CTestSingle());
    else if (IIDEqual(cid, kControllerCID) || IIDEqual(cid, kStrayControllerCID))
    {
      // Counts controllers requested from the factory. CTestSingle is not included, so a test can
      // tell whether the host wrongly asked for a separate controller.
      ++gState.factoryControllerInstances;
      object = static_cast<Vst::IEditController*>(new CTestController());
    }
    if (object == nullptr)
      return kInvalidArgument;
    const tresult result = object->queryInterface(iid, obj);
    // The new object starts with one reference and a successful query adds the caller's. Dropping
    // the first leaves the caller as sole owner, or destroys the object when the interface is
    // unknown.
    object->release();
    return result;
  }

private:
  uint32 mRefs = 1;
};

CTestFactory gFactory;

} // namespace

#if defined(TEST_VST3_MODULE_ENTRY)
// Taken when TEST_VST3_MODULE_ENTRY is defined, even together with TEST_VST3_NO_ENTRY. The handle
// is recorded so a test can check what the host passed.
TEST_VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
  ++gState.entries;
  gState.entryArgument = sharedLibraryHandle;
  return true;
}

TEST_VST3_EXPORT bool ModuleExit()
{
  ++gState.exits;
  return true;
}
#elif !defined(TEST_VST3_NO_ENTRY)
TEST_VST3_EXPORT bool bundleEntry(void* bundle)
{
#ifdef TEST_VST3_STACK_READ_FACTORY
  // Has to be called directly from this function, as its counterpart is from GetPluginFactory; an
  // extra call level on one side would shift the stack slot.
  CorvelTest::LeaveAPointerOnTheStack();
#endif
  // Counted before the result is chosen, so an entry that fails is still recorded with its
  // argument.
  ++gState.entries;
  gState.entryArgument = bundle;
#ifdef TEST_VST3_ENTRY_FAILS
  return false;
#else
  return true;
#endif
}

TEST_VST3_EXPORT bool bundleExit()
{
  ++gState.exits;
  return true;
}
#endif

TEST_VST3_EXPORT IPluginFactory* GetPluginFactory()
{
#ifdef TEST_VST3_STACK_READ_FACTORY
  CorvelTest::ReadThroughUnwrittenStackSlot();
#endif
  // Each call hands out a reference that the host is expected to release. The factory itself is
  // static and is not deleted when the count falls.
  gFactory.addRef();
  return &gFactory;
}

// Points at the live record, not a copy, so the values change as the plug-in runs. The pointer is
// valid only while the module stays loaded.
TEST_VST3_EXPORT TestVST3State* TestVST3GetState()
{
  return &gState;
}

// The last framed view asks its frame for a new size; the frame's answer, or -1 without view.
TEST_VST3_EXPORT int TestVST3RequestResize(int width, int height)
{
  if (gFramedView == nullptr || gFrame == nullptr)
    return -1;
  // The rectangle starts at the origin, so right and bottom equal the width and height.
  ViewRect rect{0, 0, width, height};
  return gFrame->resizeView(gFramedView, &rect);
}

// The alive counts survive, as does the registered view with its frame, so a resize can still be
// requested after a reset.
TEST_VST3_EXPORT void TestVST3Reset()
{
  ResetState();
}
