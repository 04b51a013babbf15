// VST3 modules in this platform's layout ("<Name>.vst3/Contents/x86_64-linux/<Name>.so", entered through
// "ModuleEntry"), the published interface identifiers, the load bounds, and any real module installed in
// the platform's VST3 folders.

#include <dirent.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Platform/VST3/IEditController.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "Platform/VST3/IPlugView.h"
#include "tests/Audio/VST3Host/VST3TestSupport.h"

namespace {

using namespace Corvel::Audio;
using namespace Corvel::Audio::VST3Host;
using namespace VST3Test;

typedef Corvel::CoreUtilities::TDynamicCollection<DSP::CDynamicAudioStream, DSP::IAudioStream> CStreams;

double Seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Host streams of one block and the context over them.
struct CBlock
{
  CBlock(int channels, int frames)
  {
    mInputs.SetSize(channels, false);
    mOutputs.SetSize(channels, false);
    for (int c = 0; c < channels; ++c)
    {
      mInputs.GetElement(c).SetLength(frames);
      mOutputs.GetElement(c).SetLength(frames);
    }
    mContext.mInputs = &mInputs;
    mContext.mOutputs = &mOutputs;
    mContext.mSampleCount = frames;
  }
  CStreams mInputs;
  CStreams mOutputs;
  DSP::CProcessContext mContext;
};

void InitStereo(Plugin::IAudioProcessor& processor, int block)
{
  Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = block;
  setup.mInputs = 2;
  setup.mOutputs = 2;
  processor.Init(setup, 48000.0);
}

// The identifiers as the VST3 SDK publishes them, most significant byte of each word first.
TEST(VST3Identifiers, ArePublishedOnes)
{
  using namespace Steinberg;
  const struct
  {
    char const* name;
    char const* iid;
    uint32 words[4];
  } rows[] = {
      {"FUnknown", FUnknown::iid, {0x00000000, 0x00000000, 0xC0000000, 0x00000046}},
      {"IAttributeList", Vst::IAttributeList::iid, {0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4}},
      {"IAudioProcessor", Vst::IAudioProcessor::iid, {0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D}},
      {"IBStream", IBStream::iid, {0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B}},
      {"IComponent", Vst::IComponent::iid, {0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802}},
      {"IComponentHandler", Vst::IComponentHandler::iid, {0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6}},
      {"IComponentHandler2", Vst::IComponentHandler2::iid, {0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC}},
      {"IConnectionPoint", Vst::IConnectionPoint::iid, {0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1}},
      {"IEditController", Vst::IEditController::iid, {0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E}},
      {"IEditController2", Vst::IEditController2::iid, {0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038}},
      {"IEventList", Vst::IEventList::iid, {0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44}},
      {"IHostApplication", Vst::IHostApplication::iid, {0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5}},
      {"IMessage", Vst::IMessage::iid, {0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613}},
      {"IMidiMapping", Vst::IMidiMapping::iid, {0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5}},
      {"IParamValueQueue", Vst::IParamValueQueue::iid, {0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA}},
      {"IParameterChanges", Vst::IParameterChanges::iid, {0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D}},
      {"IPlugFrame", IPlugFrame::iid, {0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3}},
      {"IPlugView", IPlugView::iid, {0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29}},
      {"IPluginBase", IPluginBase::iid, {0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625}},
      {"IPluginFactory", IPluginFactory::iid, {0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F}},
      {"IPluginFactory2", IPluginFactory2::iid, {0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB}},
      {"IUnitHandler", Vst::IUnitHandler::iid, {0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56}},
      {"IUnitInfo", Vst::IUnitInfo::iid, {0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1}},
  };
  for (auto const& row : rows)
    for (int w = 0; w < 4; ++w)
      for (int b = 0; b < 4; ++b)
        EXPECT_EQ(static_cast<unsigned char>(row.words[w] >> (24 - 8 * b)),
                  static_cast<unsigned char>(row.iid[4 * w + b]))
            << row.name << " byte " << 4 * w + b;
}

// A module of this platform's layout is entered with its code's handle, creates, processes and exits.
TEST(VST3PlatformModule, LoadsThroughModuleEntryAndThePublishedIdentifiers)
{
  const std::string path = VST3Path("LinuxGain");
  TestVST3State* state = ResetVST3State(path);
  ASSERT_NE(nullptr, state);
  EXPECT_EQ(3u, GetModuleClasses(path.c_str()).size());
  EXPECT_EQ(state->entries, state->exits);
  Corvel::System::CBundle* bundle = Corvel::System::LoadBundle(path.c_str());
  EXPECT_EQ(Corvel::System::GetBundleCodeHandle(bundle), state->entryArgument);
  Corvel::System::ReleaseBundle(bundle);

  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(path.c_str(), kGainCID));
  ASSERT_NE(nullptr, adapter);
  EXPECT_EQ(state->exits + 1, state->entries);
  state->gain = 0.25f;
  InitStereo(adapter->GetProcessor(), 64);
  CBlock block(2, 64);
  block.mInputs.GetElement(1).GetData()[3] = 2.0f;
  adapter->GetProcessor().Process(block.mContext);
  EXPECT_FLOAT_EQ(0.5f, block.mOutputs.GetElement(1).GetData()[3]);
  adapter.reset();
  EXPECT_EQ(state->entries, state->exits);
}

// Buses, channels and parameters beyond the bounds are refused at once, with the reason; at the bus bound
// the configuration trials stay short.
// A module whose component faults or hangs when it is created, or faults when the host's adapter processes
// with it, is refused by the module check, before the host's process creates one; the host goes on.
TEST(VST3PlatformModule, ModulesThatFaultOrHangWhenAComponentIsCreatedOrProcessesAreRefused)
{
  const struct
  {
    char const* module;
    char const* reason;
  } rows[] = {{"Faulty/CrashingCreate", "the module crashed (Segmentation fault) while being opened"},
              {"Faulty/HangingCreate", "the module did not answer within 1 s while being opened"},
              {"Faulty/CrashingProcess", "the module crashed (Segmentation fault) while processing"}};
  Platform::SetModuleCheckTimeLimit(1.0);
  for (auto const& row : rows)
  {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(GetModuleClasses(VST3Path(row.module).c_str()).empty()) << row.module;
    std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path(row.module).c_str(), kGainCID));
    EXPECT_EQ(nullptr, adapter) << row.module;
    EXPECT_LT(Seconds(start), 5.0) << row.module;
    const std::string name = std::string(row.module).substr(7);
    std::string reason;
    EXPECT_FALSE(Platform::CheckModule(VST3Path(row.module) + "/Contents/MacOS/" + name + ".so", reason));
    EXPECT_EQ(0u, reason.find(row.reason)) << reason;
  }
  Platform::SetModuleCheckTimeLimit(0.0);
}

// A factory entry that reads through a pointer from a stack slot it never wrote takes whatever an earlier
// call left there: here an address the module entry left, so it passes; in a host, after other calls, it
// may be an address anywhere. The check fills the stack below each entry point with no address first, so it
// faults there, and the module is refused with the step named.
TEST(VST3PlatformModule, AFactoryEntryThatReadsAPointerItNeverWroteIsRefusedInItsEntryPoint)
{
  std::string reason;
  EXPECT_FALSE(Platform::CheckModule(VST3Path("Faulty/StackReadFactory") + "/Contents/MacOS/StackReadFactory.so",
                                     reason));
  EXPECT_EQ(0u, reason.find("the module crashed (Segmentation fault) in its entry point")) << reason;
}

// On a display the check attaches each audio class's view to the X11 window of a window that is never
// mapped, as the slot's editor window does: a module whose view faults when attached is refused in its
// editor before the host creates it, and the gain module passes with its views. The test needs a display
// (module_check_editor_xvfb.sh gives it a private Xvfb one) and is skipped without one.
TEST(VST3PlatformModule, OnADisplayAModuleWhoseViewFaultsWhenAttachedIsRefusedInItsEditor)
{
  char const* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0)
    GTEST_SKIP() << "needs a display (module_check_editor_xvfb.sh)";
  const struct
  {
    char const* module;
    bool passes;
    char const* reason;
  } rows[] = {{"Faulty/CrashingAttach", false, "the module crashed (Segmentation fault) in its editor"},
              {"TestGain", true, ""}};
  for (auto const& row : rows)
  {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path(row.module).c_str(), kGainCID));
    EXPECT_EQ(row.passes, adapter != nullptr) << row.module;
    adapter.reset();
    std::printf("[ figures  ] %s: created in %.2f s\n", row.module, Seconds(start));
    const std::string name = std::string(row.module).substr(std::string(row.module).rfind('/') + 1);
    std::string reason;
    EXPECT_EQ(row.passes, Platform::CheckModule(VST3Path(row.module) + "/Contents/MacOS/" + name + ".so", reason))
        << row.module << ": " << reason;
    EXPECT_EQ(0u, reason.find(row.reason)) << row.module << ": " << reason;
  }
}

TEST(VST3PlatformModule, CountsBeyondTheBoundsAreRefused)
{
  const struct
  {
    char const* module;
    char const* reason;
  } rows[] = {{"ManyOuts", "declares 128 audio output buses; at most 16 are supported"},
              {"WideBus", "declares 1000000 channels on audio input bus 0; at most 64 are supported"},
              {"ManyParams", "declares 1000000000 parameters; at most 65536 are supported"}};
  for (auto const& row : rows)
  {
    TestVST3State* state = ResetVST3State(VST3Path(row.module));
    ASSERT_NE(nullptr, state) << row.module;
    Corvel::Core::CCharString refusal;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path(row.module).c_str(), kGainCID, &refusal));
    const double seconds = Seconds(start);
    EXPECT_EQ(nullptr, adapter) << row.module;
    EXPECT_EQ("The plug-in \"Test Gain\" " + std::string(row.reason) + ". It is not loaded.", refusal.GetText());
    EXPECT_LT(seconds, 5.0) << row.module;
    EXPECT_EQ(state->entries, state->exits) << row.module;
    EXPECT_EQ(0, state->componentsAlive) << row.module;
    EXPECT_EQ(0, state->controllersAlive) << row.module;
  }
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path("SixteenOuts").c_str(), kGainCID));
  const double seconds = Seconds(start);
  ASSERT_NE(nullptr, adapter);
  std::printf("[ figures  ] 16 output buses: created in %.3f s\n", seconds);
  EXPECT_LT(seconds, 30.0);
}

// A latency reported only once processing ran is followed by the host bypass (the plug-in has no bypass
// parameter), without a new set-up.
TEST(VST3PlatformModule, HostBypassFollowsALatencyReportedAfterInit)
{
  TestVST3State* state = ResetVST3State(VST3Path("LateLatency"));
  ASSERT_NE(nullptr, state);
  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path("LateLatency").c_str(), kGainCID));
  ASSERT_NE(nullptr, adapter);
  Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  InitStereo(processor, 256);
  ASSERT_EQ(0, processor.GetLatencySamples());
  CBlock block(2, 256);
  const int latency = 6144;
  for (int b = 0; b < 30; ++b)
  {
    if (b == 1)
    {
      ASSERT_EQ(latency, processor.GetLatencySamples());
    }
    if (b == 29)
      processor.SetBypass(true);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 256; ++i)
        block.mInputs.GetElement(c).GetData()[i] = static_cast<float>(b * 256 + i + 1);
    processor.Process(block.mContext);
  }
  float const* const out = block.mOutputs.GetElement(0).GetData();
  for (int i : {0, 255})
    EXPECT_FLOAT_EQ(static_cast<float>(29 * 256 + i - latency + 1), out[i]) << i;
}

// The ".vst3" bundles directly inside a folder.
std::vector<std::string> FindModules(std::string const& folder)
{
  std::vector<std::string> modules;
  if (DIR* dir = ::opendir(folder.c_str()))
  {
    while (dirent* entry = ::readdir(dir))
    {
      const std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        modules.push_back(folder + "/" + name);
    }
    ::closedir(dir);
  }
  return modules;
}

// Every real module in the platform's VST3 folders lists its classes, and its first audio class creates,
// sets up and processes a block of silence into finite output.
TEST(VST3PlatformModule, InstalledModulesLoadAndProcess)
{
  std::vector<std::string> modules;
  std::string folders;
  for (std::string const& folder : GetDefaultVST3Folders())
  {
    const std::vector<std::string> found = FindModules(folder);
    modules.insert(modules.end(), found.begin(), found.end());
    folders += (folders.empty() ? "" : ", ") + folder;
  }
  if (modules.empty())
    GTEST_SKIP() << "no VST3 module is installed in " << folders;
  for (std::string const& module : modules)
  {
    const std::vector<CVST3ModuleClass> classes = GetModuleClasses(module.c_str());
    ASSERT_FALSE(classes.empty()) << module;
    std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(module.c_str(), classes[0].mClassID));
    ASSERT_NE(nullptr, adapter) << module;
    InitStereo(adapter->GetProcessor(), 256);
    CBlock block(2, 256);
    adapter->GetProcessor().Process(block.mContext);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(std::isfinite(block.mOutputs.GetElement(c).GetData()[i])) << module;
  }
}

} // namespace
