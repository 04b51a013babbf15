/*
 * Lets a test drive the plug-in core step by step. CTestHost builds the core around a filter,
 * copies the core's parameter infos into its own adapters and connects them; the test then sets
 * adapter values, calls Initialize and runs blocks. What the core hands over is kept in the
 * filter's recording vectors, while values placed in the filter's atomics go the other way,
 * through its output vectors. The recording must be sized before the first block, because Record
 * does not grow its vectors.
 */
#pragma once
// Test doubles for the plug-in core: a small filter that records what reaches it, data paths and global
// settings in a temporary folder, a timer provider that never runs anything by itself, and a host that
// owns the parameter adapters ("Bypass" first) the core is connected to.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CDynamicParamsValues.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/DSP/IFilterPropertiesVariations.h"
#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/CAudioPluginInternals.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IParamChangeCount.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/System/ITimerProvider.h"

#include "PluginTestSupport.h"

namespace CoreTest {

namespace DSP = Corvel::Audio::DSP;
namespace Plugin = Corvel::Audio::Plugin;
namespace Objects = Corvel::DataModel::Objects;

// Parameters "P0".. (0 to 10, default 1), one input string, one custom property, one output parameter
// (value mOutput), one private output and one output string.
class CTestFilter : public DSP::CBaseCoreDSPFilter
{
public:
  class CStrings : public virtual Corvel::Containers::IConstValueVector<char const*>
  {
  public:
    int GetCount() const override { return 1; }
    // The pointer leads into mText, so it holds only until mText is changed or destroyed.
    char const* GetValue(int) const override { return mText.c_str(); }
    std::string mText = "out";
  };

  explicit CTestFilter(int params = 3) : mProcessInfo(2, 2), mOutputs(1), mOutputs2(1), mDirty(1)
  {
    // The vectors get their size first because the loop writes into existing elements. With the
    // default of 3 the names are P0, P1 and P2.
    mInputParamInfos.SetSize(params, false);
    for (int i = 0; i < params; ++i)
    {
      Objects::CParamInfo& info = mInputParamInfos.GetElement(i);
      info.SetType(Objects::kParamTypeReal);
      info.SetName(("P" + std::to_string(i)).c_str());
      info.SetMin(0.0);
      info.SetMax(10.0);
      info.SetDefault(1.0);
    }
    mInputStringInfos.SetSize(1, false);
    mInputStringInfos.GetElement(0).SetDefaultValue("text");
    mInputCustomPropertyInfos.SetSize(1, false);
    mOutputParamInfos.SetSize(1, false);
    // The public output ends at 1 and the private one at 100, so a mix-up of the two shows in the
    // infos.
    mOutputParamInfos.GetElement(0).SetMax(1.0);
    mOutputParamInfos2.SetSize(1, false);
    mOutputParamInfos2.GetElement(0).SetMax(100.0);
    mOutputStringInfos.SetSize(1, false);
  }
  // Members declared in this class start afresh in a copy: the recording vectors are empty, so a
  // clone records nothing until PrepareRecording runs on it, and mDeleted is null, so its
  // destruction is not logged.
  CTestFilter(CTestFilter const& other)
      : DSP::CBaseCoreDSPFilter(other), mProcessInfo(2, 2), mOutputs(1), mOutputs2(1), mDirty(1)
  {
  }
  // Adds "dsp" to the test's list, which shows when the filter died relative to other entries in
  // it.
  ~CTestFilter() override
  {
    if (mDeleted != nullptr)
      mDeleted->push_back("dsp");
  }

  Corvel::Audio::DSP::IFilter* Clone() const override { return new CTestFilter(*this); }
  DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  DSP::IProcessInfo const& GetProcessInfo() const override { return mProcessInfo; }
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues() const override { return mOutputs; }
  Corvel::Containers::IConstValueVector<double> const& GetOutputParamValues2() const override { return mOutputs2; }
  Corvel::Containers::IConstValueVector<char const*> const& GetOutputStrings() const override { return mStrings; }
  Corvel::Containers::IVector<Corvel::Core::IDirty>& GetOutputStringsDirty() override { return mDirty; }

  void Initialize(DSP::CFilterSetup const& setup, double sampleRate) override
  {
    ++mInitializeCount;
    DSP::CBaseCoreDSPFilter::Initialize(setup, sampleRate);
  }
  void ApplyChanges(DSP::IConstFilterProperties const& values) override
  {
    ++mApplyCount;
    // Recording comes before the base class call, so the flags are read just as they were handed
    // over.
    Record(values);
    DSP::CBaseCoreDSPFilter::ApplyChanges(values);
  }
  // Copies the atomics, which a test may set from another thread, into the vectors that the
  // getters expose. A new mOutput is not visible there before this call.
  void UpdateOutputValues() override
  {
    mOutputs.SetValue(0, mOutput.load());
    mOutputs2.SetValue(0, mPrivateOutput.load());
  }
  void UpdateOutputCurves() override
  {
    // The exchange reads and clears in one step, so one request marks the string dirty once, and a
    // request that arrives just afterwards is kept for the next call.
    if (mStringChanged.exchange(false))
      mDirty.GetItem(0).SetDirty();
  }
  // Holds mInProcess true for the whole block so that ResetState can detect an overlap. Blocks
  // without changes are counted but leave the recording untouched, so mLastRamps still shows the
  // last block that had some.
  void ProcessBlock(DSP::CProcessContext const& context) noexcept override
  {
    mInProcess.store(true);
    ++mBlocks;
    if (context.mChanges != nullptr)
    {
      ++mBlocksWithChanges;
      Record(context.mChanges->GetEndValues());
      auto const& ramps = context.mChanges->GetVariations(DSP::kPropertyParams);
      // Cleared first, so a parameter without a ramp entry in this block reads 0 instead of an
      // older value. Only the first variation item is copied, up to the shorter of the two sizes.
      mLastRamps.assign(mLastRamps.size(), 0.0);
      if (ramps.GetCount() > 0)
        for (int i = 0; i < ramps.GetItem(0).GetCount() && i < static_cast<int>(mLastRamps.size()); ++i)
          mLastRamps[i] = ramps.GetItem(0).GetValue(i);
    }
    // Give a concurrent Reset a chance to overlap.
    for (volatile int spin = 0; spin < 2000; ++spin)
    {
    }
    // Cleared last, so a reset that lands during the loop above still counts. The loop counter is
    // volatile because the compiler could otherwise drop the empty loop.
    mInProcess.store(false);
  }
  // Only counts: a reset from another thread that sees a block in progress adds one to mOverlaps,
  // for the test to read afterwards.
  void ResetState() noexcept override
  {
    if (mInProcess.load())
      ++mOverlaps;
  }

  // Per parameter: how many times it was marked changed and its last value, as handed over.
  void Record(DSP::IConstFilterProperties const& values) noexcept
  {
    auto const& params = values.GetParamsValues();
    auto const& dirty = values.GetDirtyFlags(DSP::kPropertyParams);
    // Without PrepareRecording this leaves before strings and custom properties too, so all the
    // counts stay at 0.
    if (mReceived.size() < static_cast<size_t>(params.GetCount()))
      return;  // sized by the test before any block
    for (int i = 0; i < params.GetCount(); ++i)
      if (dirty.GetItem(i).IsDirty())
      {
        // If P1 is marked in two hand-overs, its count is 2 and its last value is the one from the
        // second. Unmarked parameters keep their old entries.
        ++mReceived[i];
        mLastValues[i] = params.GetValue(i);
      }
    // Strings and custom properties get one total each, not a count per element.
    auto const& strings = values.GetDirtyFlags(DSP::kPropertyStrings);
    for (int i = 0; i < strings.GetCount(); ++i)
      if (strings.GetItem(i).IsDirty())
        ++mStringsReceived;
    auto const& custom = values.GetDirtyFlags(DSP::kPropertyCustomProperties);
    for (int i = 0; i < custom.GetCount(); ++i)
      if (custom.GetItem(i).IsDirty())
        ++mCustomReceived;
  }
  // Sizes and resets the recording. The start value -1.0 lies outside the range 0 to 10, so it
  // cannot be taken for a received value. It replaces contents that a block writes to, so no block
  // may be running meanwhile.
  void PrepareRecording()
  {
    const size_t count = static_cast<size_t>(mInputParamInfos.GetCount());
    mReceived.assign(count, 0);
    mLastValues.assign(count, -1.0);
    mLastRamps.assign(count, 0.0);
    mStringsReceived = 0;
    mCustomReceived = 0;
  }

  // These fields are not atomic, so read them only when no other thread can be in ProcessBlock or
  // ApplyChanges. The atomics below may be polled at any time.
  std::vector<int> mReceived;
  std::vector<double> mLastValues;
  std::vector<double> mLastRamps;
  int mStringsReceived = 0;
  int mCustomReceived = 0;
  std::atomic<int> mInitializeCount{0};
  std::atomic<int> mApplyCount{0};
  std::atomic<int> mBlocks{0};
  std::atomic<int> mBlocksWithChanges{0};
  std::atomic<int> mOverlaps{0};
  std::atomic<bool> mInProcess{false};
  std::atomic<double> mOutput{0.0};
  std::atomic<double> mPrivateOutput{0.0};
  std::atomic<bool> mStringChanged{false};
  CStrings mStrings;
  // Belongs to the test and must outlive the filter; null turns the log off.
  std::vector<std::string>* mDeleted = nullptr;

private:
  DSP::CFilterProductInfo mProductInfo;
  DSP::CProcessInfo mProcessInfo;
  // One value per vector, matching the single output info set up in the constructor.
  DSP::CDynamicParamsValues mOutputs;
  DSP::CDynamicParamsValues mOutputs2;
  Corvel::CoreUtilities::TDynamicCollection<Corvel::Core::CDirty, Corvel::Core::IDirty> mDirty;
};

// Every folder inside one temporary folder.
class CTestDataPath : public Plugin::IAudioPluginDataPath
{
public:
  // Only builds the strings and creates no folders. A root of "/tmp/t" gives
  // "/tmp/t/Data/Model/model.model" as the model path.
  explicit CTestDataPath(std::string const& root)
      : mModel(root + "/Data/Model/model.model"), mShared(root + "/Data/Model/shared.model"),
        mGlobal(root + "/Data/Model/global.model"), mFactory(root + "/Data/Presets"),
        mSettings(root + "/Settings"), mUser(root + "/User"), mUserPresets(root + "/User/Presets")
  {
  }
  char const* GetModelFilePath() const override { return mModel.c_str(); }
  char const* GetSharedModelFilePath() const override { return mShared.c_str(); }
  char const* GetGlobalModelFilePath() const override { return mGlobal.c_str(); }
  char const* GetManualFilePath() const override { return ""; }
  char const* GetAboutSkinFilePath() const override { return ""; }
  char const* GetDefaultSkinFilePath() const override { return ""; }
  char const* GetFactoryPresetsFolder() const override { return mFactory.c_str(); }
  char const* GetFactorySkinsFolder() const override { return ""; }
  char const* GetLegalFolder() const override { return ""; }
  char const* GetGlobalSettingsFilePath() const override { return mSettingsFile.c_str(); }
  char const* GetSettingsFolder() const override { return mSettings.c_str(); }
  char const* GetUserFolder() const override { return mUser.c_str(); }
  char const* GetUserPresetsFolder() const override { return mUserPresets.c_str(); }
  char const* GetUserSkinsFolder() const override { return ""; }

  std::string mModel, mShared, mGlobal, mFactory, mSettings, mUser, mUserPresets;
  // Built from mSettings, so it must stay declared after it. Changing mSettings later does not
  // move this path, and a test can set it on its own.
  std::string mSettingsFile = mSettings + "/global.pref";
};

class CTestStaticSettings : public Plugin::CAudioPluginInternalsBase::IStaticSettings
{
public:
  explicit CTestStaticSettings(std::string const& root) : mPaths(root), mSettings(mPaths) {}
  void Initialize(Corvel::Containers::IConstVector<Objects::IConstParamInfo> const& inputs,
                  Corvel::Containers::IConstVector<Objects::IConstParamInfo> const& outputs) override
  {
    // Only the first call has an effect, so a second core built on the same object keeps working
    // with the infos of the first.
    if (mInitialized)
      return;
    mSettings.SetParamInfos(inputs, outputs);
    mInitialized = true;
  }
  Plugin::CAudioPluginDefaultSettings& GetDefaultSettings() override { return mSettings; }
  Plugin::IAudioPluginDataPath const& GetDataPath() const override { return mPaths; }

  // Must stay declared before mSettings, which is constructed from it.
  CTestDataPath mPaths;
  Plugin::CAudioPluginDefaultSettings mSettings;
  bool mInitialized = false;
};

// Keeps the registrations; nothing runs unless the test ticks the core itself.
class CManualTimers : public Corvel::System::ITimerProvider
{
public:
  void RegisterTimer(int periodMs, Corvel::Core::ICommand* command) override
  {
    // Only the period is kept. The command is not stored, so this provider has no means of running
    // it.
    mPeriods.push_back(periodMs);
    ++mRegistered;
    (void)command;
  }
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    // mRegistered returns to 0 once each registration has been removed, while mPeriods keeps the
    // full history. With destroy set, the command is deleted here, so the caller must not use it
    // again.
    --mRegistered;
    if (destroy)
      delete command;
  }
  std::vector<int> mPeriods;
  int mRegistered = 0;
};

typedef Corvel::CoreUtilities::TDynamicCollection<Objects::CMTCaptureParam, Objects::ICaptureParam,
                                                  Corvel::Containers::IVector<Objects::ICaptureParam>,
                                                  Corvel::Core::TNCDynamicVector<Objects::CMTCaptureParam>>
    CParams;

// Parameter adapters over the core's infos and a counting output command.
class CTestHost
{
public:
  // With realTimers the core runs its own message loop.
  CTestHost(std::string const& root, int params = 3, Plugin::CAudioPluginOptions const& options = {},
            bool realTimers = false, Plugin::IPluginGUI* gui = nullptr)
      : mStatic(root)
  {
    mFilter = new CTestFilter(params);
    // Done before the core is built, so hand-overs made during construction or connection would be
    // recorded as well.
    mFilter->PrepareRecording();
    Build(mFilter, options, realTimers, gui);
  }
  // With the package information of a build (its presets carry that build's mark).
  CTestHost(std::string const& root, int params, Plugin::IPackageInfo const& package) : mStatic(root)
  {
    mFilter = new CTestFilter(params);
    mFilter->PrepareRecording();
    // Set before Build, which copies the pointer into the creation information.
    mPackage = &package;
    Build(mFilter, {}, false, nullptr);
  }
  // Around any filter (a build's processor); mFilter stays null.
  CTestHost(std::string const& root, DSP::IFilter* filter, Plugin::CAudioPluginOptions const& options = {})
      : mStatic(root), mFilter(nullptr)
  {
    Build(filter, options, false, nullptr);
  }

  // Keeps a fixed order: the core comes first because its infos give the number and ranges of the
  // adapters, and Connect comes last, when the adapters are complete. The host hands the filter
  // over and does not delete it.
  void Build(DSP::IFilter* filter, Plugin::CAudioPluginOptions const& options, bool realTimers,
             Plugin::IPluginGUI* gui)
  {
    Plugin::CAudioPluginCreationInfo info;
    info.filter = filter;
    info.pluginGUI = gui;
    info.options = options;
    info.packageInfo = mPackage;
    mCore.reset(new Plugin::CAudioPluginInternals(info, &mStatic, realTimers ? nullptr : &mTimers));
    auto const& infos = mCore->GetInputParamInfos();
    mParams.SetSize(infos.GetCount(), true);
    for (int i = 0; i < infos.GetCount(); ++i)
    {
      // The info goes in before the value, so the default is set on a parameter that already has
      // its own range.
      mParams.GetElement(i).GetParamInfo() = infos.GetItem(i);
      mParams.GetElement(i).SetValue(infos.GetItem(i).GetDefault());
    }
    auto const& outputInfos = mCore->GetOutputParamInfos();
    mOutputs.SetSize(outputInfos.GetCount(), true);
    for (int i = 0; i < outputInfos.GetCount(); ++i)
      mOutputs.GetElement(i).GetParamInfo() = outputInfos.GetItem(i);
    // Made once the outputs are sized; it refers to mOutputs and copies nothing.
    mOutputsView.reset(new COutputsView(mOutputs));
    mCore->Connect(&mParams, mOutputsView.get(), &mOutputCommand);
  }

  // Sets the largest block the core must expect. The default of 64 matches that of Block, so a
  // test with longer blocks passes a larger size here first.
  void Initialize(int blockSize = 64, double sampleRate = 48000.0)
  {
    DSP::CFilterSetup setup;
    setup.mMaxBlockSize = blockSize;
    mCore->InitializeProcessing(sampleRate, setup);
  }
  // One block of silence through the core, as the adapter runs it.
  void Block(int frames = 64)
  {
    DSP::CProcessContext context;
    context.mSampleCount = frames;
    // Adapter 0 is the bypass switch, and a value above 0.5 counts as on. It is read anew for each
    // block.
    mCore->ProcessBlock(context, mParams.GetElement(0).GetValue() > 0.5);
  }
  // Takes the adapter's index, not the filter's: index 0 is "Bypass", not P0.
  Objects::CMTCaptureParam& Param(int adapterIndex) { return mParams.GetElement(adapterIndex); }

  // Presents the output adapters through the read-only interface that Connect takes. It holds a
  // reference, so it must not outlive them.
  class COutputsView : public Plugin::COutputParams
  {
  public:
    explicit COutputsView(CParams& params) : mParams(params) {}
    int GetCount() const override { return mParams.GetCount(); }
    Objects::IConstCaptureParam const& GetItem(int index) const override { return mParams.GetElement(index); }

  private:
    CParams& mParams;
  };

  CTestStaticSettings mStatic;
  CManualTimers mTimers;
  CTestFilter* mFilter;
  Plugin::IPackageInfo const* mPackage = nullptr;
  CParams mParams;
  CParams mOutputs;
  std::unique_ptr<COutputsView> mOutputsView;
  PluginTest::CountingCommand mOutputCommand;
  // Declared last so that it is destroyed first: the core was given pointers to the settings,
  // timers, parameters, output view and command above.
  std::unique_ptr<Plugin::CAudioPluginInternals> mCore;
};

// The test host's parameters as a collection that counts their changes, as the Audio Unit adapters do: the
// count moves after each changed value is stored (on its value-changed event). onItem runs whenever the core
// takes a parameter (its index), so a test can change another one in the middle of the core's walk.
class CCountedParams : public Corvel::Containers::IVector<Objects::ICaptureParam>, public Plugin::IParamChangeCount
{
public:
  explicit CCountedParams(CParams& params) : mParams(params), mCountCommand(this, &CCountedParams::Count)
  {
    // One command listens to all the parameters, so the count tells that something changed but not
    // which one.
    for (int i = 0; i < mParams.GetCount(); ++i)
      mParams.GetElement(i).GetValueChangedEvent().AddListener(&mCountCommand);
  }
  ~CCountedParams() override
  {
    // The parameters belong to someone else and can outlive this object, so its command must be
    // taken off their events before it goes.
    for (int i = 0; i < mParams.GetCount(); ++i)
      mParams.GetElement(i).GetValueChangedEvent().RemoveAllListenersOf(&mCountCommand);
  }
  int GetCount() const override { return mParams.GetCount(); }
  Objects::ICaptureParam const& GetItem(int index) const override
  {
    // Runs before the reference is returned, so a change made here is already in place when the
    // core reads the value. The callback should reach parameters through the host, because calling
    // GetItem here would run it again.
    if (onItem)
      onItem(index);
    return mParams.GetElement(index);
  }
  Objects::ICaptureParam& GetItem(int index) override
  {
    if (onItem)
      onItem(index);
    return mParams.GetElement(index);
  }
  // The acquire pairs with the release in Count: a reader that sees the new count also sees the
  // value stored before it.
  uint32_t GetParamChangeCount() const noexcept override { return mCount.load(std::memory_order_acquire); }

  std::function<void(int)> onItem;

private:
  void Count() { mCount.fetch_add(1, std::memory_order_release); }

  CParams& mParams;
  Corvel::Core::TCommand<CCountedParams> mCountCommand;
  // Wraps to 0 after the largest 32-bit value, so compare two readings for being different, not
  // for being larger.
  std::atomic<uint32_t> mCount{0};
};

} // namespace CoreTest
