#pragma once
// CAudioPluginInternals: the host-independent plug-in core. It owns the DSP and the editor object, keeps
// thread-safe captures of the DSP's input and output objects, hands changed values to the DSP once per
// block, refreshes the outputs, saves and restores the plug-in state document, manages the presets and
// reacts to MIDI. The host adapter drives it:
//
//   construct -> Connect(params, outputs, command) -> LoadDefaultPreset -> InitializeProcessing
//   per block (render thread): BeginProcessing, PrepareChanges, LockDSP / DSP / UnlockDSP,
//                              AddProcessedSamples, CommitChanges, [RefreshOutputs], EndProcessing
//   Close -> destroy
//
// Locks, outermost first: the processing lock (render thread for a whole block, initialisation; the
// message loop only try-locks it), the hand-off lock (input captures), the DSP lock (calls into the DSP;
// blocks take it only for a DSP with internal state), the output lock (output captures; try-locked by the
// render thread and the idle refresh). The presets lock guards the current preset and the lists and is taken
// outside the others. MIDI input takes no lock; program changes reach the message loop through atomic flags.
//
// A custom property value set while blocks run (a plug-in loaded into a slot) is handed to the DSP between
// two blocks, on the setting thread under the processing lock, so the DSP's ApplyChanges may make room for it.
//
// Upkeep: a DSP that offers DSP::IFilterUpkeep (room for a latency a hosted plug-in reports only once it
// processes, hosted plug-ins to reset after damage) is asked after every block, on the render thread, whether
// upkeep is due; the upkeep runs off the render thread under the processing lock: from the idle refresh
// (which only try-locks), from Reset and ResetDSP, and before the next hand-off of a custom property. With it
// the bypass manager's dry path gets room for the DSP's latency.
//
// The message loop runs three timer commands: the idle refresh (50 ms), the program change (50 ms) and the
// collection of retired input values (100 ms). A timer provider given at construction takes them instead
// (tests drive it by hand).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "Corvel/Audio/DSP/COutputDataSync.h"
#include "Corvel/Audio/DSP/CPackageInfo.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/MIDI/IMIDIEvent.h"
#include "Corvel/Audio/Plugin/AudioInitSettings.h"
#include "Corvel/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Corvel/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Corvel/Audio/Plugin/CAudioPluginLegacyPresets.h"
#include "Corvel/Audio/Plugin/CAudioPluginModel.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/Audio/Plugin/IParamChangeCount.h"
#include "Corvel/Audio/Plugin/IPresetsManager.h"
#include "Corvel/Audio/Plugin/PresetFolders.h"
#include "Corvel/Audio/Plugin/TAudioPluginConfig.h"
#include "Corvel/Containers/TConstVectorMux.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Serialization/CIncrementalHistoryManager.h"
#include "Corvel/Serialization/CXMLPresetFile.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CLockableBool.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Corvel/System/CMessageLoop.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IPluginGUI;

class CAudioPluginInternals : public CAudioPluginInternalsBase,
                              public virtual Serialization::ISerializable,
                              public virtual IPresetsManager,
                              public virtual ILegacyPresetsOwner
{
public:
  typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
      CParamInfos;
  typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CMTCaptureParam, DataModel::Objects::ICaptureParam,
                                            Containers::IVector<DataModel::Objects::ICaptureParam>,
                                            Core::TNCDynamicVector<DataModel::Objects::CMTCaptureParam>>
      CPrivateOutputs;

  static constexpr int kIdlePeriodMs = 50;
  static constexpr int kIdleTimeoutMs = 1500;
  static constexpr int kProgramChangePeriodMs = 50;
  static constexpr int kCollectPeriodMs = 100;

  // Takes over info.filter and info.pluginGUI. timers: where the three timer commands run; null: the
  // core's own message loop.
  // Requires: info.filter is not null.
  explicit CAudioPluginInternals(CAudioPluginCreationInfo const& info, System::ITimerProvider* timers = nullptr);
  // With the given process-wide settings in place of GetStaticSettings (test hosts).
  CAudioPluginInternals(CAudioPluginCreationInfo const& info, IStaticSettings* staticSettings,
                        System::ITimerProvider* timers);
  ~CAudioPluginInternals() override;
  CAudioPluginInternals(CAudioPluginInternals const&) = delete;
  CAudioPluginInternals& operator=(CAudioPluginInternals const&) = delete;

  // ---- Construction and connection ----
  // The adapter's parameter collections ("Bypass" first) and its output command; kept, never deleted.
  void Connect(CInputParams* inputParams, COutputParams const* outputParams, Core::ICommand* outputCommand);
  // Stops the timers and the loop, deletes the DSP, unloads the models; idempotent.
  void Close();
  DSP::IConstFilterProductInfo const& GetEffectiveProductInfo() const;
  IPluginGUIConnections const& GetConnections() const { return mConnections; }
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetInputParamInfos() const
  {
    return mInputParamInfos;
  }
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& GetOutputParamInfos() const;
  DSP::IFilter* GetFilter() const { return mFilter; }
  IPluginGUI* GetPluginGUI() const { return mPluginGUI; }
  CAudioPluginModel& GetPluginModel() { return mModel; }
  CMIDIController& GetMIDIController() { return mMIDIController; }
  Serialization::CIncrementalHistoryManager& GetUndoHistory() { return mUndoHistory; }
  CMTInputStringFactories& GetInputStrings() { return mInputStrings; }
  CMTInputCurveFactories& GetInputCurves() { return mInputCurves; }
  CMTInputSurfaceFactories& GetInputSurfaces() { return mInputSurfaces; }
  CMTInputCustomPropertyFactories& GetInputCustomProperties() { return mInputCustomProperties; }
  CMTOutputStringFactories& GetOutputStrings() { return mOutputStrings; }
  CMTOutputCurveFactories& GetOutputCurves() { return mOutputCurves; }
  CMTOutputSurfaceFactories& GetOutputSurfaces() { return mOutputSurfaces; }
  CMTOutputCustomPropertyFactories& GetOutputCustomProperties() { return mOutputCustomProperties; }
  CPrivateOutputs& GetPrivateOutputs() { return mPrivateOutputs; }
  CAudioPluginOptions const& GetOptions() const { return mOptions; }
  CMTBoolValue& GetMIDIInputDefault() { return mMIDIInputDefault; }
  CMTBoolValue& GetMIDIOutputDefault() { return mMIDIOutputDefault; }
  bool IsClosed() const { return mClosed; }
  bool IsProcessingActive() const { return mProcessingActive.load(); }

  // ---- Processing (render thread unless noted) ----
  // Host main thread: sets up the DSP and hands it every value once.
  void InitializeProcessing(double sampleRate, DSP::CFilterSetup const& setup);
  void BeginProcessing();
  void EndProcessing();
  // Around every call into the DSP made by the adapter. Only a DSP with internal state is locked (against the
  // state document): blocks and the other calls into the DSP already exclude each other by the processing
  // lock (ResetDSP too).
  void LockDSP()
  {
    if (mDSPHasState)
      mDSPLock.Lock();
  }
  void UnlockDSP()
  {
    if (mDSPHasState)
      mDSPLock.Unlock();
  }
  // The DSP's Reset from the host, under the processing lock and LockDSP: it never overlaps a block.
  void ResetDSP();
  // The block's changes, or null when nothing changed.
  DSP::IConstFilterPropertiesVariations const* PrepareChanges(int32_t frames) noexcept;
  // After the block that PrepareChanges returned changes for: the pending values become the applied ones.
  void CommitChanges() noexcept;
  void AddProcessedSamples(int32_t frames) noexcept;
  DSP::IOutputDataSync& GetOutputDataSync();
  // Refreshes the output captures; without waiting, false when the output lock is busy.
  bool RefreshOutputs(bool wait);
  DSP::CFilterBypassManager& GetBypassManager() { return mBypassManager; }
  // Host main thread: clears the DSP's processing state; waits for a running block.
  void Reset();
  // Off the render thread, under the processing lock: the DSP's upkeep when it was due after a block, and
  // room in the bypass manager's dry path for the latency it then reports.
  void RunUpkeep();
  // Outside a block, on the calling thread: what the message loop would carry out at its next ticks (a
  // pending program change, due upkeep). For a host that renders offline, between blocks; it loads presets,
  // so never on a real-time thread.
  void RunDeferredWork();
  // Host main thread: the host renders offline (or live again). The hosted plug-ins learn it with their
  // audio set-up; once processing is set up, a change sets them up again between blocks.
  void SetOfflineRender(bool offline);
  // Any thread outside a block: the DSP's tail (samples, -1 endless), read between blocks (waits for a
  // running one); 0 without a DSP.
  int ReadTailLength();
  // Runs one whole block the way the adapter does (test hosts and the headless harness).
  void ProcessBlock(DSP::CProcessContext& context, bool bypassed);
  double GetSampleRate() const { return mSampleRate.GetValue(); }

  // ---- Commands (message loop; public so that test hosts can tick them) ----
  void OnIdleTimer();
  void OnCollectTimer();
  void OnProgramChangeTimer();
  void OnEditorIdle();

  // ---- State document ----
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // False when the document holds an item that is present but unusable; the state is then left as it was.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // Host state: nothing written when the product does not save its state.
  bool WriteState(Serialization::IWriteDataStream& stream) const;
  bool ReadState(Serialization::IReadDataStream const& stream) { return DeSerialize(stream); }

  // ---- Presets ----
  Containers::IConstVector<IPreset> const& GetFactoryPresets() const override { return *mFactoryPresets; }
  Containers::IFolder<int> const& GetFactoryPresetsTree() const override { return mFactoryTree; }
  // Views of the latest scan of the user presets folder, safe to read while another thread rescans it.
  Containers::IConstVector<IPreset> const& GetUserPresets() const override { return mUserPresetsView; }
  Containers::IFolder<int> const& GetUserPresetsTree() const override { return mUserTreeView; }
  void RefreshPresets() override;
  char* GetCurrentPresetName() const override;
  char* GetCurrentPresetFilePath() const override;
  void PreviousPreset() override;
  void NextPreset() override;
  Core::IEventProvider& GetPresetChangedEvent() override { return mPresetChangedEvent; }
  bool SavePresetFile(char const* path) override;
  bool LoadPresetFile(char const* path) override;
  bool SaveDefaultPreset() override;
  bool LoadDefaultPreset() override;
  void DeleteDefaultPreset() override;
  void SetCurrentPresetIndex(int index) override;
  // Selects and loads a preset file entry; when the file cannot be loaded the selection is put back.
  bool LoadPresetEntry(int index, char const* path) override;
  int GetCurrentPresetIndex() const;
  IPreset const* GetDefaultPreset() const { return mDefaultPreset; }
  void ResetParameters();
  void ResetInputObjects();

  // ILegacyPresetsOwner
  DSP::ILegacyPresets const* GetDSPLegacyPresets() const override;
  CInputParams* GetPluginInputParams() override { return mInputParams; }

  // ---- MIDI ----
  // Any thread that delivers MIDI; no lock. True for a control change once connected (message filled).
  bool HandleMIDIInput(MIDI::IConstMIDIEvent const& event, IMIDICCMessage& message);
  // Render thread: the control change mirroring output index, when due.
  bool MakeMIDIOutputEvent(int index, MIDI::IMIDIEvent& event);
  void LoadProgram(int bank, int program);
  int GetCurrentBank() const { return mBank.load(); }

private:
  struct SRecursiveGuard;
  // The current preset: what a failed load puts back.
  struct SSelection
  {
    int index;
    int bank;
    Core::CCharString name;
    Core::CCharString path;
  };
  // One scan of the user presets folder. Every scan is kept until the core is destroyed (a rescan that
  // finds the same files reuses the current one), so entries and folders handed out stay valid.
  struct SUserPresetsScan
  {
    CPresetFiles presets;
    CPresetFolder tree;
    CFolderStartList bankStarts;
  };
  class CUserPresetsView : public virtual Containers::IConstVector<IPreset>
  {
  public:
    explicit CUserPresetsView(CAudioPluginInternals const& core) : mCore(core) {}
    int GetCount() const override;
    // An index past the current scan gives an empty entry that loads nothing.
    IPreset const& GetItem(int index) const override;

  private:
    CAudioPluginInternals const& mCore;
  };
  class CUserTreeView : public virtual Containers::IFolder<int>
  {
  public:
    explicit CUserTreeView(CAudioPluginInternals const& core) : mCore(core) {}
    char const* GetName() const override { return "User Presets"; }
    Containers::IConstVector<int> const& GetItems() const override;
    Containers::IConstVector<Containers::IFolder<int>> const& GetSubFolders() const override;

  private:
    CAudioPluginInternals const& mCore;
  };
  static bool IsSameScan(SUserPresetsScan const& a, SUserPresetsScan const& b);
  SSelection GetSelection() const;
  void RestoreSelection(SSelection const& selection);
  bool LoadCurrentPreset();
  DSP::IConstFilterProperties const* CollectChanges() noexcept;
  void IdleRefresh();
  void OnInputCustomPropertyChanged();
  void OnInputObjectChanged();
  void ApplyPendingToDSP();
  void OnGlobalInputCCSettingsChanged();
  void OnGlobalOutputCCSettingsChanged();
  void OnOutputRefreshRateChanged();
  bool HasInputObjects() const;
  bool HasOutputObjects() const;
  AudioInitSettings MakeAudioInitSettings() const;
  // Under the processing lock: the hosted values that take an audio set-up get a clone set up with audio.
  void InitHostedValues(AudioInitSettings const& audio);
  void RegisterTimer(int periodMs, Core::ICommand*& handle, void (CAudioPluginInternals::*function)());
  void UnregisterTimer(Core::ICommand*& handle);
  bool ReadDocument(Serialization::IReadDataStream const& stream);
  // The mark a preset file carries of the build that wrote it; empty without package information.
  std::string PresetBuildMark() const;
  // False for a preset document marked by another build, or storing another number of parameters.
  bool PresetFitsThisBuild(Serialization::IReadDataStream const& document) const;

  DSP::IFilter* mFilter;
  IPluginGUI* mPluginGUI;
  DSP::CFilterBypassManager mBypassManager;
  CParamInfos mOwnParamInfos;
  Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> mInputParamInfos;
  CGUIConnections mConnections;
  CAudioPluginModel mModel;
  DSP::CFilterProductInfo* mProductInfo;
  CMIDIController mMIDIController;
  CMTBoolValue mMIDIInputDefault;
  CMTBoolValue mMIDIOutputDefault;
  CMTIntValue mConnectedInputs;
  CMTIntValue mConnectedOutputs;
  CMTIntValue mInputBuses;
  CMTIntValue mOutputBuses;
  CMTDoubleValue mSampleRate;
  CMTDoubleValue mMaxBlockSize;
  // Program change state: atomics shared by the MIDI thread and the message loop.
  std::atomic<int32_t> mBank;
  std::atomic<int32_t> mBankMSB;
  std::atomic<int32_t> mBankLSB;
  std::atomic<int32_t> mPendingProgram;
  std::atomic<int32_t> mProgramPending;
  std::atomic<int32_t> mBankSelectReceived;
  mutable Serialization::CIncrementalHistoryManager mUndoHistory;
  IStaticSettings* mStaticSettings;
  DSP::CFilterPropertiesVariations mTracker;
  bool mIdleRefreshFailed;
  CPackageInfo mPackageInfo;
  Core::CCharString mPresetName;
  Core::CCharString mPresetPath;
  int mPresetIndex;
  mutable System::CCriticalSection mHandOffLock;
  mutable System::CCriticalSection mDSPLock;
  bool mDSPHasState;
  System::CCriticalSection mOutputLock;
  mutable System::CCriticalSection mPresetsLock;
  System::CMTEventProvider mPresetChangedEvent;
  CMTInputCurveFactories mInputCurves;
  CMTInputStringFactories mInputStrings;
  CMTInputSurfaceFactories mInputSurfaces;
  CMTInputCustomPropertyFactories mInputCustomProperties;
  CPrivateOutputs mPrivateOutputs;
  CMTOutputCurveFactories mOutputCurves;
  CMTOutputStringFactories mOutputStrings;
  CMTOutputSurfaceFactories mOutputSurfaces;
  CMTOutputCustomPropertyFactories mOutputCustomProperties;
  Core::TCommand<CAudioPluginInternals> mInputCCListener;
  Core::TCommand<CAudioPluginInternals> mOutputCCListener;
  Core::TCommand<CAudioPluginInternals> mRefreshRateListener;
  // On every input custom property's value-changed event.
  Core::TCommand<CAudioPluginInternals> mCustomPropertyListener;
  // On every input string's, curve's and surface's value-changed event.
  Core::TCommand<CAudioPluginInternals> mInputObjectListener;
  // Set after any input object took a new value (after its changed flag): while it stays clear, the
  // hand-off has no capture to walk.
  std::atomic<bool> mInputObjectsChanged;
  DSP::COutputDataSync mOutputDataSync;
  Containers::IConstVector<IPreset>* mFactoryPresets;
  CPresetFolder mFactoryTree;
  std::vector<std::unique_ptr<SUserPresetsScan>> mUserScans;  // the last one is current
  SUserPresetsScan* mUserScan;
  CUserPresetsView mUserPresetsView;
  CUserTreeView mUserTreeView;
  IPreset* mDefaultPreset;
  bool mChangesApplied;
  CAudioPluginOptions mOptions;
  System::CMessageLoop mMessageLoop;
  System::ITimerProvider* mTimers;
  Core::ICommand* mCollectTimer;
  Core::ICommand* mIdleTimer;
  Core::ICommand* mProgramChangeTimer;
  Core::TCommand<CAudioPluginInternals> mEditorIdleCommand;
  std::atomic<bool> mBlockSeen;
  System::CLockableBool mProcessingLock;
  std::atomic<bool> mProcessingActive;
  std::atomic<int32_t> mIdleTicks;
  std::atomic<Core::ICommand*> mOutputCommand;
  bool mClosed;
  std::atomic<bool> mLoadingState;
  std::atomic<bool> mProcessingInitialized;
  std::atomic<bool> mOfflineRender{false};
  CInputParams* mInputParams;
  COutputParams const* mOutputParams;
  // The input parameters' change count when they offer one; the walk over them is skipped while it stays
  // at the count read before the last walk. Render side, under the processing lock.
  IParamChangeCount const* mInputParamChanges;
  uint32_t mParamsWalkedAt;
  bool mParamsWalked;
  // Whether changes were handed over in the block under way.
  bool mBlockHasChanges;
  // The DSP's upkeep (null when it has none) and whether it was due after the last block.
  DSP::IFilterUpkeep* mUpkeep = nullptr;
  std::atomic<bool> mUpkeepDue{false};
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
