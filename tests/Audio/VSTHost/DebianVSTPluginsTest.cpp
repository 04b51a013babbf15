// VST 2 plug-ins we did not write: Debian's lsp-plugins-vst (installed by tools/setup.sh), in this
// platform's layout of plain ".so" files under /usr/lib/vst.

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/PluginHost/PlatformWindow.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/PluginsFilters/TolvaneTestSupport.h"

namespace {

using namespace Corvel::Audio;
using namespace Corvel::Audio::VSTHost;

typedef Corvel::CoreUtilities::TDynamicCollection<DSP::CDynamicAudioStream, DSP::IAudioStream> CStreams;
typedef PluginsFilters::TTolvaneMixerCore<PluginsFilters::CMixerChannel> CMonoCore;

constexpr char const* kFolder = "/usr/lib/vst/lsp-plugins";
constexpr char const* kEqualiser = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-mono.so";
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// The equaliser's linear-phase (FIR) latency at 48 kHz.
constexpr int kFIRLatency = 6144;

double Seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The equaliser, loaded and set up at 48 kHz for one input and one output.
class DebianVSTPluginTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(0, ::access(kEqualiser, R_OK)) << kEqualiser
                                             << " is missing: tools/setup.sh installs Debian's lsp-plugins-vst";
    KeepThePackagesLibraryLoaded();
  }
  // Each plug-in file loads the package's shared library and unloads it when its last instance closes,
  // with memory still held through that library's data; the leak checker then reports the plug-in's
  // memory as lost. Holding the library loaded for the whole run, as this host does with plug-in code,
  // keeps that memory reachable; the plug-ins' other memory stays checked.
  static void KeepThePackagesLibraryLoaded()
  {
    DIR* folder = ::opendir(kFolder);
    if (folder == nullptr)
      return;
    while (dirent* entry = ::readdir(folder))
    {
      const std::string name = entry->d_name;
      if (name.compare(0, 12, "lsp-plugins-") == 0)
        ::dlopen((std::string(kFolder) + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ::closedir(folder);
  }
  void Load()
  {
    const auto start = std::chrono::steady_clock::now();
    mPlugin.reset(LoadPlugin(kEqualiser, 0));
    mLoadSeconds = Seconds(start);
    ASSERT_NE(nullptr, mPlugin);
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = kBlock;
    setup.mInputs = 1;
    setup.mOutputs = 1;
    mPlugin->GetProcessor().Init(setup, kRate);
    mInputs.SetSize(1, false);
    mOutputs.SetSize(1, false);
    mInputs.GetElement(0).SetLength(kBlock);
    mOutputs.GetElement(0).SetLength(kBlock);
    mContext.mInputs = &mInputs;
    mContext.mOutputs = &mOutputs;
    mContext.mSampleCount = kBlock;
  }
  int Find(char const* name)
  {
    auto const& params = mPlugin->GetProcessor().GetParams();
    for (int i = 0; i < params.GetCount(); ++i)
      if (std::string(params.GetItem(i).GetInfo().GetName()) == name)
        return i;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
  }
  // The plug-in's display text of its parameter's current value.
  std::string Display(int index)
  {
    auto const& param = mPlugin->GetProcessor().GetParams().GetItem(index);
    char* text = nullptr;
    param.GetInfo().GetValueToText().ToText(text, param.GetValue());
    const std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
  }
  void Set(char const* name, double value) { mPlugin->GetProcessor().SetParamValue(Find(name), value); }
  // Sets the parameter to the value whose display (a number rising with the value) shows target.
  void SetShown(char const* name, double target)
  {
    const int index = Find(name);
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 40; ++step)
    {
      const double middle = 0.5 * (low + high);
      mPlugin->GetProcessor().SetParamValue(index, middle);
      (std::atof(Display(index).c_str()) < target ? low : high) = middle;
    }
    mPlugin->GetProcessor().SetParamValue(index, high);
    ASSERT_NEAR(target, std::atof(Display(index).c_str()), std::fabs(target) * 0.005) << name;
  }
  // A cut of gainDB at hertz in the first band.
  void SetBandCut(double hertz, double gainDB)
  {
    Set("ft_0", 0.15);  // "Bell"
    ASSERT_EQ("Bell", Display(Find("ft_0")));
    SetShown("f_0", hertz);
    SetShown("g_0", gainDB);
    SetShown("q_0", 1.0);
  }
  // Runs blocks of input (one sample per call of next) and returns the output.
  template <class Next>
  std::vector<float> Run(int blocks, Next next)
  {
    std::vector<float> output;
    for (int b = 0; b < blocks; ++b)
    {
      float* const in = mInputs.GetElement(0).GetData();
      for (int i = 0; i < kBlock; ++i)
        in[i] = next(b * kBlock + i);
      const auto start = std::chrono::steady_clock::now();
      mPlugin->GetProcessor().Process(mContext);
      mBlockSeconds = std::max(mBlockSeconds, Seconds(start));
      float const* const out = mOutputs.GetElement(0).GetData();
      output.insert(output.end(), out, out + kBlock);
    }
    return output;
  }
  // The level of a 1 kHz tone after the plug-in, relative to its input, in dB (the second half of 1 s).
  double ToneGainDB()
  {
    const std::vector<float> out =
        Run(94, [](int n) { return static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * n / kRate)); });
    double sum = 0.0;
    const size_t half = out.size() / 2;
    for (size_t n = half; n < out.size(); ++n)
      sum += static_cast<double>(out[n]) * out[n];
    const double rms = std::sqrt(sum / static_cast<double>(out.size() - half));
    return 20.0 * std::log10(rms / (0.5 / std::sqrt(2.0)));
  }
  void TearDown() override
  {
    if (mPlugin != nullptr)
      std::printf("[ figures  ] load %.1f ms, longest %d-sample block %.3f ms\n", mLoadSeconds * 1e3, kBlock,
                  mBlockSeconds * 1e3);
  }

  std::unique_ptr<CVSTPluginAdapter> mPlugin;
  CStreams mInputs;
  CStreams mOutputs;
  DSP::CProcessContext mContext;
  double mLoadSeconds = 0.0;
  double mBlockSeconds = 0.0;
};

TEST_F(DebianVSTPluginTest, ListsThePluginsOfItsFolder)
{
  DIR* folder = ::opendir(kFolder);
  ASSERT_NE(nullptr, folder);
  int files = 0;
  int listed = 0;
  bool equaliser = false;
  while (dirent* entry = ::readdir(folder))
  {
    const std::string name = entry->d_name;
    if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0)
      continue;
    ++files;
    const std::vector<CVSTPluginListEntry> plugins = ListPlugins((std::string(kFolder) + "/" + name).c_str());
    // The package's shared library exports no entry point; every other file is one plug-in.
    if (name.compare(0, 12, "lsp-plugins-") == 0)
    {
      EXPECT_TRUE(plugins.empty()) << name;
      continue;
    }
    ASSERT_EQ(1u, plugins.size()) << name;
    EXPECT_EQ(name.substr(0, name.size() - 3), plugins[0].mName.GetText());
    ++listed;
    equaliser |= name == "para-equalizer-x16-mono.so";
  }
  ::closedir(folder);
  EXPECT_GT(listed, 100);
  EXPECT_EQ(files - 1, listed);
  EXPECT_TRUE(equaliser);
}

TEST_F(DebianVSTPluginTest, EqualiserNamesParametersAndDisplayTexts)
{
  Load();
  EXPECT_STREQ("Parametric Equalizer x16 Mono", mPlugin->GetProductInfo().GetName());
  EXPECT_STREQ("LSP VST", mPlugin->GetProductInfo().GetManufacturer());
  EXPECT_EQ(154, mPlugin->GetProcessor().GetParams().GetCount());
  EXPECT_EQ(1, mPlugin->GetProcessor().GetIOInfo().GetInputInfos().GetCount());
  EXPECT_EQ(1, mPlugin->GetProcessor().GetIOInfo().GetOutputInfos().GetCount());
  // Its editor is never handed anything but a window of the platform; there is none here.
  Plugin::IPluginEditor* const editor = mPlugin->GetEditor();
  ASSERT_NE(nullptr, editor);
  PluginHost::CPlatformWindow none;
  EXPECT_FALSE(editor->Open(&none));
  EXPECT_FALSE(editor->Open(nullptr));

  auto const& params = mPlugin->GetProcessor().GetParams();
  const struct
  {
    int index;
    char const* name;
    char const* unit;
    double value;
    char const* display;
  } rows[] = {{1, "g_in", "dB", -1.0, "0.00"},     {3, "mode", "", 0.5, "FIR"},     {10, "ft_0", "", 0.15, "Bell"},
              {15, "f_0", "Hz", 0.0, "10.0"},      {15, "f_0", "Hz", 1.0, "24000"}, {16, "g_0", "dB", 0.25, "-18.00"},
              {17, "q_0", "", 0.5, "50.0"}};
  for (auto const& row : rows)
  {
    auto const& info = params.GetItem(row.index).GetInfo();
    EXPECT_STREQ(row.name, info.GetName());
    EXPECT_STREQ(row.unit, info.GetUnit()) << row.name;
    if (row.value >= 0.0)
      mPlugin->GetProcessor().SetParamValue(row.index, row.value);
    EXPECT_EQ(row.display, Display(row.index)) << row.name << " at " << row.value;
  }
}

// The linear-phase mode reports its latency once it processes; the host bypass then delays by it.
TEST_F(DebianVSTPluginTest, EqualiserCutsA1kHzToneAndTheHostBypassFollowsItsLatency)
{
  Load();
  EXPECT_NEAR(0.0, ToneGainDB(), 0.05);
  SetBandCut(1000.0, -12.0);
  EXPECT_NEAR(-12.0, ToneGainDB(), 0.5);

  Set("mode", 0.5);  // "FIR"
  Run(4, [](int) { return 0.0f; });
  ASSERT_EQ(kFIRLatency, mPlugin->GetProcessor().GetLatencySamples());
  mPlugin->GetProcessor().SetBypass(true);
  const std::vector<float> out = Run(16, [](int n) { return static_cast<float>(n + 1); });
  for (int n : {kFIRLatency, kFIRLatency + 1000, 16 * kBlock - 1})
    EXPECT_FLOAT_EQ(static_cast<float>(n - kFIRLatency + 1), out[static_cast<size_t>(n)]) << n;
  EXPECT_FLOAT_EQ(0.0f, out[kFIRLatency - 1]);
}

TEST_F(DebianVSTPluginTest, EqualiserStateIsSavedAndRestored)
{
  Load();
  SetBandCut(1000.0, -12.0);
  Corvel::Serialization::CMemDataObject saved;
  ASSERT_TRUE(mPlugin->Serialize(saved));

  Load();
  ASSERT_EQ("Off", Display(Find("ft_0")));
  ASSERT_TRUE(mPlugin->DeSerialize(saved));
  EXPECT_EQ("Bell", Display(Find("ft_0")));
  EXPECT_NEAR(1000.0, std::atof(Display(Find("f_0")).c_str()), 5.0);
  EXPECT_EQ("-12.00", Display(Find("g_0")));
  EXPECT_NEAR(-12.0, ToneGainDB(), 0.5);
}

// In band 2 of the mono processor, linear-phase: the processor aligns the other bands to its latency.
TEST_F(DebianVSTPluginTest, EqualiserInABandSlotHasItsLatencyAligned)
{
  const int length = kFIRLatency + 4096;
  const int block = 256;
  CMonoCore referenceCore(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost referenceHost(referenceCore, kRate, block, 1, 1);
  referenceHost.Set(0, 3.0);
  const TolvaneTest::CSignal reference = referenceHost.Render({TolvaneTest::Impulse(length)}, length);

  CMonoCore core(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost host(core, kRate, block, 1, 1);
  host.Set(0, 3.0);
  VSTHost::CVSTPluginPropertyValue* value = new VSTHost::CVSTPluginPropertyValue();
  ASSERT_TRUE(value->Load(kEqualiser, 0));
  CVSTPluginAdapter* const plugin = value->GetAdapter();
  ASSERT_NE(nullptr, plugin);
  plugin->GetProcessor().SetParamValue(3, 0.5);  // "mode" "FIR"
  value->Init(CorvelTest::BandSlotSettings(kRate, block, 1));
  // Its latency appears once it has processed.
  {
    CStreams streams;
    streams.SetSize(1, false);
    streams.GetElement(0).SetLength(block);
    DSP::CProcessContext context;
    context.mInputs = &streams;
    context.mOutputs = &streams;
    context.mSampleCount = block;
    plugin->GetProcessor().Process(context);
  }
  ASSERT_EQ(kFIRLatency, plugin->GetProcessor().GetLatencySamples());

  const int slot = 1 * 4 + 0;
  CorvelTest::InstallInBandSlot(core, host.GetValues(), slot, value);
  EXPECT_EQ(kFIRLatency, core.GetLatency());

  const TolvaneTest::CSignal delayed = host.Render({TolvaneTest::Impulse(length)}, length);
  double before = 0.0;
  for (int n = 0; n < kFIRLatency - 64; ++n)
    before = std::max(before, std::fabs(static_cast<double>(delayed[0][n])));
  EXPECT_LT(before, 1e-4);
  for (int n = kFIRLatency; n < length; ++n)
    ASSERT_NEAR(reference[0][n - kFIRLatency], delayed[0][n], 2e-3) << n;
}

} // namespace
