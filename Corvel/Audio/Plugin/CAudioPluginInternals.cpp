/*
 * Implements the core of an audio plug-in between the host's calls, the DSP, the editor and the
 * preset files. Input values travel from the parameter collection and the captures through
 * CollectChanges into the tracker, which hands them to the DSP either with a block or through
 * ApplyChanges; outputs come back through RefreshOutputs. While no blocks arrive, the idle timer
 * stands in for the audio thread so that displays keep moving. State and presets share one
 * document, written by Serialize and read by DeSerialize, which restores the old state if a
 * document is rejected. Connect must follow construction before the editor and the idle timer have
 * anything to work with, and Close stops the timers before it deletes the DSP. Where locks nest
 * around the DSP, the processing lock is taken first, then the output lock, then the DSP lock.
 */
#include "Corvel/Audio/Plugin/CAudioPluginInternals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/CAudioPluginFilePaths.h"
#include "Corvel/Audio/Plugin/GUI/IPluginGUI.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IMetadataConnect.h"
#include "Corvel/Audio/Plugin/IPreferencesConnect.h"
#include "Corvel/Audio/Plugin/InputObjectSerializers.h"
#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"
#include "Corvel/Audio/Plugin/TAudioPluginConfig.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/AtomicFileWrite.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"
#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CAudioPluginInternalsBase::IStaticSettings* CAudioPluginInternalsBase::GetStaticSettings(IPackageInfo const* packageInfo)
{
  // Built on the first call and shared by every later caller in the process, so only the first
  // call's packageInfo shapes the settings and paths; later arguments are ignored.
  static TAudioPluginConfig<CAudioPluginDllFilePaths> settings(packageInfo);
  return &settings;
}

namespace {

// Written into each state document. ReadDocument branches on the stored number: below 3 the input
// objects are reset instead of read, and below 4 the internal DSP state is skipped, unless the
// document is incremental.
constexpr int kStateVersion = 4;
constexpr char const* kSettingPrefix = "setting";

// An empty list, for building output captures that then refer to the DSP's objects one by one.
template <class V>
class TEmptyVector : public Containers::IConstVector<V>
{
public:
  int GetCount() const override { return 0; }
  typename std::add_lvalue_reference<typename std::add_const<V>::type>::type GetItem(int) const override
  {
    return *static_cast<typename std::remove_reference<V>::type const*>(nullptr);
  }
};

// GetItem returns a reference to a pointer, so this specialisation keeps a null pointer as a
// member to refer to.
template <>
class TEmptyVector<char const*> : public Containers::IConstVector<char const*>
{
public:
  int GetCount() const override { return 0; }
  char const* const& GetItem(int) const override { return mNull; }

private:
  char const* mNull = nullptr;
};

// The caller owns the result; the constructor holds it in a unique_ptr while it copies it into its
// own parameter list.
DataModel::Objects::CParamInfo* MakeBypassInfo()
{
  return new DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeBoolean, "Bypass", "", "",
                                            new DataModel::Objects::CEnumToText("Off;On", 0), nullptr, 0.0, 1.0,
                                            0.0);
}

// The product information that stands in once the DSP is gone.
DSP::IConstFilterProductInfo const& EmptyProductInfo()
{
  // A function static, so the reference stays valid for connections that still point at it after
  // the DSP is deleted.
  static DSP::CFilterProductInfo info;
  return info;
}

// Points factory i of an output collection at the DSP's output object i.
template <class TFactories, class TValues>
void ReferenceOutputs(TFactories& factories, TValues const& values)
{
  // The smaller count bounds the loop, so a DSP that offers fewer output objects than it describes
  // leaves the remaining factories unreferenced.
  const int count = std::min(factories.GetCount(), values.GetCount());
  for (int i = 0; i < count; ++i)
    factories.GetFactory(i).SetValueReference(values.GetValue(i));
}

// Moves every changed input capture's item into the pending set; returns whether one was marked.
template <class TFactories, class TItem>
bool HandOff(TFactories& factories, Containers::IValueVector<TItem*>& pending, Containers::IVector<Core::IDirty>& dirty)
{
  // Both callers hold the hand-off lock, because the captures' current items can be replaced from
  // another thread while this loop reads them.
  bool changed = false;
  const int count = std::min(factories.GetCount(), pending.GetCount());
  for (int i = 0; i < count; ++i)
  {
    auto& factory = factories.GetFactory(i);
    if (!factory.IsChanged())
      continue;
    // The set adds its own reference to the stored item and releases the one it held.
    pending.SetValue(i, factory.GetCurrentItem());
    // The dirty flag tells the DSP which entry to take, and clearing the capture's own flag keeps
    // the same item from being handed over again in the next walk.
    dirty.GetItem(i).SetDirty();
    factory.ClearChanged();
    changed = true;
  }
  return changed;
}

// Releases values the captures have replaced. It runs from the message loop or the editor rather
// than from the block, so that freeing them costs no time while rendering.
template <class TFactories>
void Collect(TFactories& factories)
{
  for (int i = 0; i < factories.GetCount(); ++i)
    factories.GetFactory(i).CollectRetiredValues();
}

// Marks every output whose dirty flag the DSP set, pointing the capture at the DSP's object.
template <class TFactories, class TValues>
void TakeDirtyOutputs(TFactories& factories, TValues const& values, Containers::IVector<Core::IDirty>& dirty)
{
  // Limited by the shortest of the three lists, as the factories, the DSP's values and its dirty
  // flags are separate collections indexed alike.
  const int count = std::min(std::min(factories.GetCount(), values.GetCount()), dirty.GetCount());
  for (int i = 0; i < count; ++i)
  {
    Core::IDirty& flag = dirty.GetItem(i);
    if (!flag.IsDirty())
      continue;
    // Cleared here rather than by the DSP. When RefreshOutputs cannot get its lock this function
    // does not run, so the flags stay set and the next refresh picks them up.
    flag.ClearDirty();
    factories.GetFactory(i).SetValueReference(values.GetValue(i));
  }
}

// Separate from TakeDirtyOutputs so that listeners are called after the output lock has been
// released; the captures are built with that same lock.
template <class TFactories>
void NotifyChangedOutputs(TFactories& factories)
{
  for (int i = 0; i < factories.GetCount(); ++i)
  {
    auto& factory = factories.GetFactory(i);
    if (!factory.IsChanged())
      continue;
    // Cleared before the listeners run, so a change made during the notification sets the flag
    // again instead of being lost.
    factory.ClearChanged();
    factory.NotifyValueChanged();
  }
}

// Reads one object item and tells whether it was present: ReadObject is false both for a missing item and
// for one that failed, and only a present one calls DeSerialize.
class CPresenceReader : public virtual Serialization::IDeSerialize
{
public:
  explicit CPresenceReader(Serialization::IDeSerialize& target) : mTarget(target), mPresent(false) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    // Set before the target reads, so an item that exists but fails still counts as present;
    // callers reject the document in that case but tolerate a missing item.
    mPresent = true;
    return mTarget.DeSerialize(stream);
  }
  bool IsPresent() const { return mPresent; }

private:
  Serialization::IDeSerialize& mTarget;
  bool mPresent;
};

// The MIDI CC settings of the state document: "settingCount", then "setting0", ...
class CSettingsWriter : public virtual Serialization::ISerialize
{
public:
  explicit CSettingsWriter(Containers::IConstVector<IMIDICCSetting> const& settings) : mSettings(settings) {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    const int count = mSettings.GetCount();
    // Writes the count for the document only: CSettingsReader goes by the number of settings the
    // plug-in has and never asks for this item.
    bool result = stream.WriteInt(Serialization::CItemName(kSettingPrefix, "Count"), count);
    for (int i = 0; i < count; ++i)
    {
      Serialization::ISerialize const* item = dynamic_cast<Serialization::ISerialize const*>(&mSettings.GetItem(i));
      // The write stands before "&& result", so one failed item does not stop the later ones from
      // being written. An item that cannot be serialized counts as a failure.
      result = item != nullptr && stream.WriteObject(Serialization::CItemName(kSettingPrefix, i), *item) && result;
    }
    return result;
  }

private:
  Containers::IConstVector<IMIDICCSetting> const& mSettings;
};

// Copies field by field through the interface, so the setting objects owned by the MIDI controller
// stay in place and only their contents change.
void CopySetting(IMIDICCSetting& to, IMIDICCSetting const& from)
{
  to.SetMidiEnabled(from.IsMidiEnabled());
  to.SetType(from.GetType());
  to.SetChannel(from.GetChannel());
  to.SetNumber(from.GetNumber());
  to.SetAutomationEnabled(from.IsAutomationEnabled());
  to.SetCurve(from.GetCurve());
  to.SetMin(from.GetMin());
  to.SetMax(from.GetMax());
}

// Reads into a copy of the settings; the settings take it only when every item read.
class CSettingsReader : public virtual Serialization::IDeSerialize
{
public:
  explicit CSettingsReader(Containers::IVector<IMIDICCSetting>& settings) : mSettings(settings) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    const int count = mSettings.GetCount();
    std::vector<CMIDICCSetting> copies;
    // Reserved up front for the known count, so adding the copies does not reallocate the vector.
    copies.reserve(count);
    for (int i = 0; i < count; ++i)
      copies.emplace_back(mSettings.GetItem(i));
    bool result = true;
    for (int i = 0; i < count; ++i)
    {
      CPresenceReader reader(copies[i]);
      // A setting missing from the document keeps the value its copy started with and does not
      // fail the read. Only a setting that is present and unreadable turns the result to false,
      // after the loop has gone through the rest.
      if (!stream.ReadObject(Serialization::CItemName(kSettingPrefix, i), reader) &&
          (reader.IsPresent() || !stream.IsIncremental()))
        result = reader.IsPresent() ? false : result;
    }
    if (!result)
      return false;
    // Reached only when no item failed, so a partly readable list never leaves a mix of old and
    // new settings behind.
    for (int i = 0; i < count; ++i)
      CopySetting(mSettings.GetItem(i), copies[i]);
    return true;
  }

private:
  Containers::IVector<IMIDICCSetting>& mSettings;
};

// A preset file's mark of the build that wrote it: "<manufacturer>|<product>|<variant>" of the package.
char const* const kPresetBuildItem = "build";

// The stored parameter count of a document's "inputParams" object, when there is one.
class CParamCountReader : public virtual Serialization::IDeSerialize
{
public:
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    // A missing count is not an error: the reader returns true either way and mHasCount tells the
    // caller whether mCount means anything.
    mHasCount = stream.ReadInt("count", mCount);
    return true;
  }
  bool mHasCount = false;
  int mCount = 0;
};

// Undo documents carry the path of the current preset, which ordinary state and preset documents
// leave out; both Serialize and ReadDocument ask this to decide. No context, or one without the
// attribute, means no undo.
bool IsUndoContext(Containers::IConstNamedAttributes const* context)
{
  if (context == nullptr)
    return false;
  char const* value = context->GetValue("ApplicativeContext");
  return value != nullptr && std::strcmp(value, "Undo") == 0;
}

// Reads a whole regular file (links followed); a FIFO, device or folder is refused without blocking.
bool ReadRegularFile(char const* path, std::string& text)
{
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat status;
  // The check is made on the open descriptor rather than on the path, so the file that was tested
  // is the one that is read.
  bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  text.clear();
  char buffer[65536];
  while (ok)
  {
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    // A read interrupted by a signal has not failed; it is tried again.
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
    {
      // Zero means the end of the file and success; a negative count is a read error. On an error
      // the text may hold the part read so far, so callers must go by the return value.
      ok = got == 0;
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return ok;
}

bool IsSameFolder(Containers::IFolder<int> const& a, Containers::IFolder<int> const& b)
{
  // The cheap comparisons of name and counts come first, which also makes the index loops below
  // valid for both folders.
  if (std::strcmp(a.GetName(), b.GetName()) != 0 || a.GetItems().GetCount() != b.GetItems().GetCount() ||
      a.GetSubFolders().GetCount() != b.GetSubFolders().GetCount())
    return false;
  for (int i = 0; i < a.GetItems().GetCount(); ++i)
    if (a.GetItems().GetItem(i) != b.GetItems().GetItem(i))
      return false;
  for (int i = 0; i < a.GetSubFolders().GetCount(); ++i)
    if (!IsSameFolder(a.GetSubFolders().GetItem(i), b.GetSubFolders().GetItem(i)))
      return false;
  // Order counts: two folders with the same entries in another order are different, since the
  // entries are positions in the preset list.
  return true;
}

} // namespace

// Tells RefreshPresets whether a new scan can be dropped. It compares the lists, the bank starts,
// the tree and each preset's index and path, but not file contents, so rewriting a preset in place
// counts as the same scan.
bool CAudioPluginInternals::IsSameScan(SUserPresetsScan const& a, SUserPresetsScan const& b)
{
  if (a.presets.GetCount() != b.presets.GetCount() || a.bankStarts.GetSize() != b.bankStarts.GetSize() ||
      !IsSameFolder(a.tree, b.tree))
    return false;
  for (int i = 0; i < a.bankStarts.GetSize(); ++i)
    if (a.bankStarts[i] != b.bankStarts[i])
      return false;
  for (int i = 0; i < a.presets.GetCount(); ++i)
  {
    CXMLPresetFile const& x = a.presets.GetElement(i);
    CXMLPresetFile const& y = b.presets.GetElement(i);
    if (x.GetIndex() != y.GetIndex() || std::strcmp(x.GetPath(), y.GetPath()) != 0)
      return false;
  }
  return true;
}

// Recursion-safe scoped lock on a critical section.
struct CAudioPluginInternals::SRecursiveGuard
{
  // Preset code locks in layers: LoadPresetEntry holds this guard while GetSelection and
  // SetCurrentPresetIndex lock the same section. That relies on the critical section letting its
  // owning thread enter again.
  explicit SRecursiveGuard(System::CCriticalSection& lock) : mLock(lock) { mLock.Lock(); }
  ~SRecursiveGuard() { mLock.Unlock(); }
  System::CCriticalSection& mLock;
};

// ---- Construction ----

CAudioPluginInternals::CAudioPluginInternals(CAudioPluginCreationInfo const& info, System::ITimerProvider* timers)
    : CAudioPluginInternals(info, GetStaticSettings(info.packageInfo), timers)
{
}

// The input list is the core's own bypass parameter followed by the DSP's inputs, so DSP parameter
// i is parameter i + 1 here and the MIDI controller gets one more input setting than the DSP has
// inputs. The order of the body matters: the factory presets must exist before RefreshPresets
// numbers the user presets after them, and the timers are registered last because their handlers
// use what was set up before.
CAudioPluginInternals::CAudioPluginInternals(CAudioPluginCreationInfo const& info, IStaticSettings* staticSettings,
                                             System::ITimerProvider* timers)
    : mFilter(info.filter), mPluginGUI(info.pluginGUI), mOwnParamInfos(),
      mInputParamInfos(&mOwnParamInfos, &info.filter->GetInputParamInfos()), mProductInfo(nullptr),
      mMIDIController(info.filter->GetInputParamInfos().GetCount() + 1, info.filter->GetOutputParamInfos().GetCount()),
      mMIDIInputDefault(true), mMIDIOutputDefault(true), mConnectedInputs(0), mConnectedOutputs(0), mInputBuses(0),
      mOutputBuses(0), mSampleRate(0.0), mMaxBlockSize(0.0), mBank(0), mBankMSB(-1), mBankLSB(-1),
      mPendingProgram(-1), mProgramPending(0), mBankSelectReceived(0), mUndoHistory(this),
      mStaticSettings(staticSettings), mIdleRefreshFailed(false), mPresetName("Default Settings"), mPresetIndex(-1),
      mDSPHasState(false), mInputCurves(info.filter->GetInputCurveInfos(), &mHandOffLock),
      mInputStrings(info.filter->GetInputStringInfos(), &mHandOffLock),
      mInputSurfaces(info.filter->GetInputSurfaceInfos(), &mHandOffLock),
      mInputCustomProperties(info.filter->GetInputCustomPropertyInfos(), &mHandOffLock),
      mOutputCurves(info.filter->GetOutputCurveInfos(), TEmptyVector<Math::IFunction const&>(), &mOutputLock),
      mOutputStrings(info.filter->GetOutputStringInfos(), TEmptyVector<char const*>(), &mOutputLock),
      mOutputSurfaces(info.filter->GetOutputSurfaceInfos(), TEmptyVector<Math::IBinaryFunction const&>(),
                      &mOutputLock),
      mOutputCustomProperties(info.filter->GetOutputCustomPropertyInfos(),
                              TEmptyVector<DataModel::Objects::IDynamicPropertyValue const&>(), &mOutputLock),
      mInputCCListener(this, &CAudioPluginInternals::OnGlobalInputCCSettingsChanged),
      mOutputCCListener(this, &CAudioPluginInternals::OnGlobalOutputCCSettingsChanged),
      mRefreshRateListener(this, &CAudioPluginInternals::OnOutputRefreshRateChanged),
      mCustomPropertyListener(this, &CAudioPluginInternals::OnInputCustomPropertyChanged),
      mInputObjectListener(this, &CAudioPluginInternals::OnInputObjectChanged), mInputObjectsChanged(true),
      mFactoryPresets(nullptr),
      mUserScan(nullptr), mUserPresetsView(*this), mUserTreeView(*this), mDefaultPreset(nullptr), mChangesApplied(false), mOptions(info.options),
      mTimers(timers != nullptr ? timers : &mMessageLoop), mCollectTimer(nullptr), mIdleTimer(nullptr),
      mProgramChangeTimer(nullptr), mEditorIdleCommand(this, &CAudioPluginInternals::OnEditorIdle), mBlockSeen(false),
      mProcessingLock(true), mProcessingActive(true), mIdleTicks(0), mOutputCommand(nullptr), mClosed(false),
      mLoadingState(false), mProcessingInitialized(false), mInputParams(nullptr), mOutputParams(nullptr),
      mInputParamChanges(nullptr), mParamsWalkedAt(0), mParamsWalked(false), mBlockHasChanges(false)
{
  // Null when the DSP does not offer the interface; EndProcessing and RunUpkeep test for that and
  // then do nothing.
  mUpkeep = dynamic_cast<DSP::IFilterUpkeep*>(mFilter);
  mOwnParamInfos.SetSize(1, true);
  std::unique_ptr<DataModel::Objects::CParamInfo> bypass(MakeBypassInfo());
  mOwnParamInfos.GetElement(0) = *bypass;
  mFactoryTree.SetName("Factory Presets");
  // An empty first scan, so mUserScan points at something from the start and RefreshPresets has a
  // scan to compare its first result with.
  mUserScans.emplace_back(new SUserPresetsScan);
  mUserScan = mUserScans.back().get();
  mUserScan->tree.SetName("User Presets");

  if (info.packageInfo != nullptr)
  {
    // The connections point at the core's own member rather than at the caller's object, which
    // need not outlive the constructor.
    mPackageInfo.Assign(*info.packageInfo);
    mConnections.packageInfo = &mPackageInfo;
  }

  // Private outputs start at their defaults.
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& privateInfos = mFilter->GetOutputParamInfos2();
  mPrivateOutputs.SetSize(privateInfos.GetCount(), true);
  for (int i = 0; i < privateInfos.GetCount(); ++i)
  {
    mPrivateOutputs.GetElement(i).GetParamInfo() = privateInfos.GetItem(i);
    mPrivateOutputs.GetElement(i).SetValue(privateInfos.GetItem(i).GetDefault());
  }

  // Output captures refer to the DSP's own objects.
  {
    Core::CAutoLock lock(mOutputLock);
    ReferenceOutputs(mOutputStrings, mFilter->GetOutputStrings());
    ReferenceOutputs(mOutputCurves, mFilter->GetOutputCurves());
    ReferenceOutputs(mOutputSurfaces, mFilter->GetOutputSurfaces());
    ReferenceOutputs(mOutputCustomProperties, mFilter->GetOutputCustomProperties());
  }

  // Settings from GetStaticSettings are shared by the cores of the process and outlive this one,
  // so the destructor has to remove each listener added here.
  CAudioPluginDefaultSettings& settings = mStaticSettings->GetDefaultSettings();
  settings.GetInputCCSettingsChangedEvent().AddListener(&mInputCCListener);
  settings.GetOutputCCSettingsChangedEvent().AddListener(&mOutputCCListener);
  settings.GetOutputRefreshRateChangedEvent().AddListener(&mRefreshRateListener);
  for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    mInputCustomProperties.GetFactory(i).GetValueChangedEvent().AddListener(&mCustomPropertyListener);
  for (int i = 0; i < mInputStrings.GetCount(); ++i)
    mInputStrings.GetFactory(i).GetValueChangedEvent().AddListener(&mInputObjectListener);
  for (int i = 0; i < mInputCurves.GetCount(); ++i)
    mInputCurves.GetFactory(i).GetValueChangedEvent().AddListener(&mInputObjectListener);
  for (int i = 0; i < mInputSurfaces.GetCount(); ++i)
    mInputSurfaces.GetFactory(i).GetValueChangedEvent().AddListener(&mInputObjectListener);

  // Owned by the core and deleted in the destructor. When it is null, GetEffectiveProductInfo
  // falls back to what the DSP reports.
  if (info.productInfo != nullptr)
    mProductInfo = new DSP::CFilterProductInfo(*info.productInfo);

  // A first size only; InitializeProcessing resizes the tracker to the variation count of the
  // set-up.
  mTracker.InitForFilter(*mFilter, 2);

  mUndoHistory.SetMaxSize(mOptions.undoHistorySize);
  mUndoHistory.SetApplyDifferencesOnly(true);

  settings.SetDefaultOutputRefreshRate(info.defaultOutputRefreshRate);
  mStaticSettings->Initialize(mInputParamInfos, mFilter->GetOutputParamInfos());

  settings.GetInputCCSettings(mMIDIController.GetInputMIDISettings());
  settings.GetOutputCCSettings(mMIDIController.GetOutputMIDISettings());

  // The rate is given to both counters, the core's and the DSP's if it has one, since
  // GetOutputDataSync prefers the DSP's while it exists.
  mOutputDataSync.SetRefreshRate(settings.GetOutputRefreshRate());
  if (DSP::IOutputDataSync* own = mFilter->GetOutputDataSync())
    own->SetRefreshRate(settings.GetOutputRefreshRate());

  // Factory presets: the DSP's built-in presets, or the factory presets folder.
  if (mFilter->GetLegacyPresets().GetCount() > 0)
  {
    // Built-in presets have no folders, so each is listed directly in the root of the factory tree
    // under its own index.
    CAudioPluginLegacyPresets* legacy = new CAudioPluginLegacyPresets(this);
    for (int i = 0; i < legacy->GetCount(); ++i)
      mFactoryTree.AddItem(i);
    mFactoryPresets = legacy;
  }
  else
  {
    // Numbering starts at 0, and no list of bank starts is passed because bank 0 covers the
    // factory presets as a whole.
    CPresetFiles* files = new CPresetFiles();
    ScanPresetFolder(mStaticSettings->GetDataPath().GetFactoryPresetsFolder(), mFactoryTree, *files, this, 0,
                     nullptr);
    mFactoryPresets = files;
  }
  // Needs mFactoryPresets to be set, as its count is the index of the first user preset.
  RefreshPresets();

  // Remembered once, so that saving and loading take the DSP lock for the internal state only when
  // the DSP has some.
  mDSPHasState = mFilter->GetInternalState() != nullptr;

  // The core's own message loop runs only when no timer provider was passed; otherwise the timers
  // below belong to the caller's provider.
  if (timers == nullptr)
    mMessageLoop.Start();

  if (HasInputObjects())
  {
    if (mOptions.notifyCapturesOnGUIThread)
      for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
        mInputCustomProperties.GetFactory(i).SetOwnerThread();
    // Without input objects there are no replaced values to release, so the timer is not
    // registered and its handle stays null.
    RegisterTimer(kCollectPeriodMs, mCollectTimer, &CAudioPluginInternals::OnCollectTimer);
  }

  DSP::IProcessInfo const& process = mFilter->GetProcessInfo();
  // Starting values from the DSP's process information; InitializeProcessing replaces them with
  // the channel counts of the actual set-up.
  mConnectedInputs.SetValue(process.GetInputInfos().GetCount());
  mConnectedOutputs.SetValue(process.GetOutputInfos().GetCount());

  RegisterTimer(kIdlePeriodMs, mIdleTimer, &CAudioPluginInternals::OnIdleTimer);
  // With programChangeOnGUIThread set no timer is needed, because OnEditorIdle polls for pending
  // programs itself.
  if (!mOptions.programChangeOnGUIThread)
    RegisterTimer(kProgramChangePeriodMs, mProgramChangeTimer, &CAudioPluginInternals::OnProgramChangeTimer);
}

CAudioPluginInternals::~CAudioPluginInternals()
{
  // Has to come first: it stops the timers and detaches the editor and the DSP while the members
  // they refer to still exist. If the host has already closed the core, the call returns at once.
  Close();
  delete mPluginGUI;
  mPluginGUI = nullptr;
  delete mProductInfo;
  delete mFactoryPresets;
  // The event lists belong to the settings, which can outlive this core; a listener left in them
  // would be called through a dangling pointer.
  CAudioPluginDefaultSettings& settings = mStaticSettings->GetDefaultSettings();
  Core::ICommand* listener = &mInputCCListener;
  settings.GetInputCCSettingsChangedEvent().RemoveListener(listener, false);
  listener = &mOutputCCListener;
  settings.GetOutputCCSettingsChangedEvent().RemoveListener(listener, false);
  listener = &mRefreshRateListener;
  settings.GetOutputRefreshRateChangedEvent().RemoveListener(listener, false);
  for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    mInputCustomProperties.GetFactory(i).GetValueChangedEvent().RemoveAllListenersOf(&mCustomPropertyListener);
  for (int i = 0; i < mInputStrings.GetCount(); ++i)
    mInputStrings.GetFactory(i).GetValueChangedEvent().RemoveAllListenersOf(&mInputObjectListener);
  for (int i = 0; i < mInputCurves.GetCount(); ++i)
    mInputCurves.GetFactory(i).GetValueChangedEvent().RemoveAllListenersOf(&mInputObjectListener);
  for (int i = 0; i < mInputSurfaces.GetCount(); ++i)
    mInputSurfaces.GetFactory(i).GetValueChangedEvent().RemoveAllListenersOf(&mInputObjectListener);
  // The user preset entries point back at this core; drop them before the members they use.
  mDefaultPreset = nullptr;
  mUserScan = nullptr;
  mUserScans.clear();
}

void CAudioPluginInternals::RegisterTimer(int periodMs, Core::ICommand*& handle,
                                          void (CAudioPluginInternals::*function)())
{
  // The handle identifies the registration later on. Each handle must be null or unregistered
  // before it is passed here, as the old pointer is overwritten.
  handle = new Core::TCommand<CAudioPluginInternals>(this, function);
  mTimers->RegisterTimer(periodMs, handle);
}

void CAudioPluginInternals::UnregisterTimer(Core::ICommand*& handle)
{
  // Some timers are optional, so Close passes each handle without checking whether it was ever
  // registered.
  if (handle == nullptr)
    return;
  mTimers->UnregisterTimer(handle, true);
  handle = nullptr;
}

bool CAudioPluginInternals::HasInputObjects() const
{
  return mInputStrings.GetCount() + mInputCurves.GetCount() + mInputSurfaces.GetCount() +
             mInputCustomProperties.GetCount() >
         0;
}

bool CAudioPluginInternals::HasOutputObjects() const
{
  return mOutputStrings.GetCount() + mOutputCurves.GetCount() + mOutputSurfaces.GetCount() +
             mOutputCustomProperties.GetCount() >
         0;
}

Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& CAudioPluginInternals::GetOutputParamInfos() const
{
  // Stands in once Close has deleted the DSP, so callers always get a list they can count.
  static CParamInfos empty;
  return mFilter != nullptr ? mFilter->GetOutputParamInfos() : empty;
}

DSP::IConstFilterProductInfo const& CAudioPluginInternals::GetEffectiveProductInfo() const
{
  // The caller's product information goes before the DSP's, and the empty one is the last resort
  // after Close. Close calls this again because the earlier answer may have pointed into the DSP.
  if (mProductInfo != nullptr)
    return *mProductInfo;
  if (mFilter != nullptr)
    return mFilter->GetProductInfo();
  return EmptyProductInfo();
}

DSP::ILegacyPresets const* CAudioPluginInternals::GetDSPLegacyPresets() const
{
  return mFilter != nullptr ? &mFilter->GetLegacyPresets() : nullptr;
}

// Must be called while the DSP exists, since its process information is read without a check. The
// connection structure is filled in full before the model and the editor get a pointer to it.
void CAudioPluginInternals::Connect(CInputParams* inputParams, COutputParams const* outputParams,
                                    Core::ICommand* outputCommand)
{
  mInputParams = inputParams;
  // Null when the collection does not count its changes; CollectChanges then walks the parameters
  // on each call instead of skipping unchanged ones.
  mInputParamChanges = dynamic_cast<IParamChangeCount const*>(inputParams);
  // Forces a full walk of the new collection, whose count could by chance equal the one remembered
  // from the previous collection.
  mParamsWalked = false;
  mOutputParams = outputParams;
  mConnections.productInfo = &GetEffectiveProductInfo();
  mConnections.processInfo = &mFilter->GetProcessInfo();
  mConnections.connectedInputsCount = &mConnectedInputs;
  mConnections.connectedOutputsCount = &mConnectedOutputs;
  mConnections.inputBussesCount = &mInputBuses;
  mConnections.outputBussesCount = &mOutputBuses;
  mConnections.inputParams = inputParams;
  mConnections.inputStrings = &mInputStrings;
  mConnections.inputCurves = &mInputCurves;
  mConnections.inputSurfaces = &mInputSurfaces;
  mConnections.inputCustomProperties = &mInputCustomProperties;
  mConnections.outputParams = outputParams;
  mConnections.privateOutputParams = &mPrivateOutputs;
  mConnections.outputStrings = &mOutputStrings;
  mConnections.outputCurves = &mOutputCurves;
  mConnections.outputSurfaces = &mOutputSurfaces;
  mConnections.outputCustomProperties = &mOutputCustomProperties;
  mConnections.pluginModel = &mModel;
  mConnections.presetObject = this;
  mConnections.historyManager = &mUndoHistory;
  mConnections.midiController = &mMIDIController;
  mConnections.defaultSettings = &mStaticSettings->GetDefaultSettings();
  mConnections.midiInputUseDefault = &mMIDIInputDefault;
  mConnections.midiOutputUseDefault = &mMIDIOutputDefault;
  mConnections.presetsManager = this;
  mConnections.dataPath = &mStaticSettings->GetDataPath();
  mConnections.sampleRate = &mSampleRate;
  mConnections.maxBlockSize = &mMaxBlockSize;
  mConnections.offlineRender = &mOfflineRender;
  mConnections.options = mOptions;
  // The editor needs to call back only if captures or program changes were assigned to its thread;
  // otherwise the timers do that work and the command stays null.
  mConnections.refreshCommand =
      (mOptions.notifyCapturesOnGUIThread || mOptions.programChangeOnGUIThread) ? &mEditorIdleCommand : nullptr;
  mModel.SetGUIConnections(&mConnections);
  if (mPluginGUI != nullptr)
    mPluginGUI->SetConnections(&mConnections);
  // Stored last on purpose: OnIdleTimer does nothing while this is null, so it cannot start
  // refreshing before the connections are complete.
  mOutputCommand.store(outputCommand);
}

void CAudioPluginInternals::Close()
{
  // Makes a second call harmless; the destructor calls Close even when the host already did.
  if (mClosed)
    return;
  // The timers go first, because their handlers use the captures and the DSP that are taken apart
  // below.
  UnregisterTimer(mCollectTimer);
  UnregisterTimer(mIdleTimer);
  UnregisterTimer(mProgramChangeTimer);
  mMessageLoop.Stop();

  {
    // Disconnect the values the captures hold from the plug-in's preferences and metadata.
    Core::CAutoLock lock(mHandOffLock);
    for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    {
      auto* item = mInputCustomProperties.GetFactory(i).GetCurrentItem();
      if (item == nullptr)
        continue;
      Runtime::IDynamicObject& object = const_cast<DataModel::Objects::IDynamicPropertyValue&>(item->GetValue());
      if (IPreferencesConnect* connect =
              dynamic_cast<IPreferencesConnect*>(object.GetMember(IPreferencesConnect::kInterfaceID)))
        connect->DisconnectPreferences();
      if (IMetadataConnect* connect = dynamic_cast<IMetadataConnect*>(object.GetMember(IMetadataConnect::kInterfaceID)))
        connect->DisconnectMetadata();
    }
  }
  if (mFilter != nullptr)
  {
    Core::CAutoLock lock(mOutputLock);
    auto const& values = mFilter->GetOutputCustomProperties();
    for (int i = 0; i < values.GetCount(); ++i)
    {
      Runtime::IDynamicObject& object = const_cast<DataModel::Objects::IDynamicPropertyValue&>(values.GetValue(i));
      if (IPreferencesConnect* connect =
              dynamic_cast<IPreferencesConnect*>(object.GetMember(IPreferencesConnect::kInterfaceID)))
        connect->DisconnectPreferences();
    }
  }
  // From here on OnIdleTimer returns early and IdleRefresh has no command to run.
  mOutputCommand.store(nullptr);
  if (mPluginGUI != nullptr)
    mPluginGUI->SetConnections(nullptr);
  {
    // Holding both locks means that no block and no single DSP call is under way while the DSP is
    // deleted. Code that later takes the processing lock finds mFilter null and must test for it.
    Core::CAutoLock processing(mProcessingLock);
    Core::CAutoLock dsp(mDSPLock);
    delete mFilter;
    mFilter = nullptr;
    mUpkeep = nullptr;
    // Entries that pointed into the DSP.
    mConnections.productInfo = &GetEffectiveProductInfo();
    // The process information lived inside the DSP, so the entry is cleared rather than left
    // pointing at deleted memory.
    mConnections.processInfo = nullptr;
    // The tracker still refers to values handed over for the DSP. With its flags cleared and its
    // references released, the final collection below can let go of the replaced ones.
    mTracker.GetStartSet().ClearDirtyFlags();
    mTracker.GetEndSet().ClearDirtyFlags();
    mTracker.ReleaseValues();
  }
  const bool notifyOnGUI = mOptions.notifyCapturesOnGUIThread;
  // Switched off for the moment so that OnCollectTimer also collects the custom properties on this
  // thread, which it otherwise leaves to the editor. The owner thread is cleared for the same
  // reason, and the option is put back afterwards.
  mOptions.notifyCapturesOnGUIThread = false;
  for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    mInputCustomProperties.GetFactory(i).ClearOwnerThread();
  OnCollectTimer();
  mOptions.notifyCapturesOnGUIThread = notifyOnGUI;
  mModel.SetGUIConnections(nullptr);
  mClosed = true;
}

// ---- Processing ----

AudioInitSettings CAudioPluginInternals::MakeAudioInitSettings() const
{
  AudioInitSettings settings;
  settings.mSampleRate = mSampleRate.GetValue();
  // The block size is kept as a double like the other connected values, so it is rounded to the
  // nearest whole number instead of cut off.
  settings.mMaxBlockSize = static_cast<int>(std::lround(mMaxBlockSize.GetValue()));
  settings.mInputs = mConnectedInputs.GetValue();
  settings.mOutputs = mConnectedOutputs.GetValue();
  settings.mInputBusses = mInputBuses.GetValue();
  settings.mOutputBusses = mOutputBuses.GetValue();
  // The offline mark is combined with the word's other bits rather than assigned over them.
  if (mOfflineRender.load())
    settings.mLastWord |= DSP::kAudioInitOffline;
  return settings;
}

void CAudioPluginInternals::InitHostedValues(AudioInitSettings const& audio)
{
  // Replaces each hosted value that takes audio settings by a clone that has been initialised with
  // them, so the value in use by the DSP is never re-initialised under it. Values without that
  // interface are left alone.
  for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
  {
    auto& factory = mInputCustomProperties.GetFactory(i);
    DataModel::Objects::IDynamicPropertyValue* clone = nullptr;
    {
      // The lock covers only the look-up and the cloning. Init runs outside it, because setting up
      // a hosted value can take long and CollectChanges needs the same lock.
      Core::CAutoLock lock(mHandOffLock);
      auto* item = factory.GetCurrentItem();
      if (item == nullptr)
        continue;
      if (item->GetValue().GetMember(DSP::IAudioInit::kInterfaceID) == nullptr)
        continue;
      clone = item->GetValue().Clone();
    }
    if (DSP::IAudioInit* init = dynamic_cast<DSP::IAudioInit*>(clone->GetMember(DSP::IAudioInit::kInterfaceID)))
    {
      init->Init(audio);
      // The capture takes over the clone, so it must not be deleted here; the other branch keeps
      // ownership and deletes it.
      factory.AdoptValue(clone);
    }
    else
    {
      delete clone;
    }
  }
}

void CAudioPluginInternals::InitializeProcessing(double sampleRate, DSP::CFilterSetup const& setup)
{
  // Marks activity before the lock is taken, so the idle timer does not count a long set-up as
  // silence.
  mBlockSeen.store(true);
  Core::CAutoLock processing(mProcessingLock);
  mProcessingActive.store(true);
  mSampleRate.SetValue(sampleRate);
  mMaxBlockSize.SetValue(setup.mMaxBlockSize > 0 ? static_cast<double>(setup.mMaxBlockSize) : 0.0);
  mTracker.ResizeForFilter(*mFilter, setup.mVariationsCount > 0 ? setup.mVariationsCount : 1);
  // The tracker has just been resized, so the parameters have to be walked again even if their
  // change count has not moved.
  mParamsWalked = false;
  mOutputDataSync.SetSampleRate(sampleRate);

  // Loaded before the DSP is initialised and outside the DSP lock, so the first hand-over below
  // already carries the preset's values.
  if (setup.mApplyDefaults)
    LoadDefaultPreset();

  if (mFilter != nullptr)
  {
    DSP::CFilterSetup copy = setup;
    // The defaults were applied above as a preset; the DSP is told not to apply its own over them.
    copy.mApplyDefaults = false;
    {
      Core::CAutoLock dsp(mDSPLock);
      mFilter->Initialize(copy, sampleRate);
    }
    DSP::IIOConfiguration const& configuration = mFilter->GetCurrentIOConfiguration();
    // A channel count of -1 means that the set-up leaves the choice to the DSP, so the count comes
    // from its current configuration. That is read after Initialize, which may have changed it. A
    // set-up with 2 inputs and -1 outputs gives 2 inputs and the configuration's own number of
    // outputs.
    mConnectedInputs.SetValue(setup.mInputChannels == -1 ? configuration.GetInputInfos().GetCount()
                                                         : setup.mInputChannels);
    mConnectedOutputs.SetValue(setup.mOutputChannels == -1 ? configuration.GetOutputInfos().GetCount()
                                                           : setup.mOutputChannels);
    mInputBuses.SetValue(DSP::GetInputBusesCount(configuration));
    mOutputBuses.SetValue(DSP::GetOutputBusesCount(configuration));
    mBypassManager.Initialize(sampleRate, mFilter, setup.mMaxBlockSize);
    mBypassManager.SetRampTime(10.0);
  }
  // Makes the next CollectChanges mark every entry dirty, so the freshly initialised DSP receives
  // a complete set and not just what differs from before.
  mChangesApplied = false;

  // Hosted values that depend on the sample rate get a re-initialised clone.
  InitHostedValues(MakeAudioInitSettings());

  if (mFilter != nullptr)
  {
    // The values go in whole through ApplyChanges rather than as ramps, as there is no block yet
    // for a ramp to run over.
    if (CollectChanges() != nullptr)
    {
      mChangesApplied = true;
      Core::CAutoLock dsp(mDSPLock);
      mFilter->ApplyChanges(mTracker.GetEndValues());
    }
    mTracker.EndBlock();
    {
      Core::CAutoLock dsp(mDSPLock);
      mFilter->UpdateOutputValues();
    }
    // Waits for the output lock, which a set-up may do; ProcessBlock passes false instead.
    RefreshOutputs(true);
  }
  mMIDIController.ResetOutputValues();
  // Opens the gate for the idle timer and for direct hand-overs of custom properties, so it is set
  // only after the first complete set has been applied.
  mProcessingInitialized.store(true);
  mBlockSeen.store(true);
}

// The flags need no ordering with each other (a late one costs the message loop one tick at most).
void CAudioPluginInternals::BeginProcessing()
{
  mBlockSeen.store(true, std::memory_order_relaxed);
  // Held until EndProcessing, so the two calls must come in pairs. Set-up, reset and Close take
  // the same lock and wait until the block is over.
  mProcessingLock.Lock();
  // Read first and written only on a change, which spares a store in the ordinary case where
  // blocks arrive one after another.
  if (!mProcessingActive.load(std::memory_order_relaxed))
    mProcessingActive.store(true, std::memory_order_relaxed);
}

void CAudioPluginInternals::EndProcessing()
{
  // Only noted here. The work itself runs from a reset, the idle timer or another call outside the
  // block.
  if (mUpkeep != nullptr && mUpkeep->IsUpkeepDue())
    mUpkeepDue.store(true, std::memory_order_relaxed);
  mProcessingLock.Unlock();
  mBlockSeen.store(true, std::memory_order_relaxed);
}

// Copies what changed since the last walk into the tracker's end set and returns it, or null when
// there is nothing new. It does not set mChangesApplied: the caller does so once it goes on to
// hand the set over, and follows with EndBlock. Callers hold the processing lock.
DSP::IConstFilterProperties const* CAudioPluginInternals::CollectChanges() noexcept
{
  if (mFilter == nullptr)
    return nullptr;
  DSP::CFilterProperties& pending = mTracker.GetEndSet();
  bool changed = false;
  // A counted collection whose count has not moved since the last walk holds no new value (a value stored
  // after the count is read moves it again, so the next walk takes it).
  const uint32_t changeCount =
      mInputParamChanges != nullptr ? mInputParamChanges->GetParamChangeCount() : 0;
  // Four cases need a walk: no change count to rely on, no walk yet, a moved count, or a DSP that
  // is still owed a complete set.
  if (mInputParams != nullptr &&
      (mInputParamChanges == nullptr || !mParamsWalked || changeCount != mParamsWalkedAt || !mChangesApplied))
  {
    mParamsWalkedAt = changeCount;
    mParamsWalked = true;
    Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos = mFilter->GetInputParamInfos();
    const int count = std::min(infos.GetCount(), pending.GetCount(DSP::kPropertyParams));
    // The collection has the bypass parameter in front, so 11 collected parameters stand for 10
    // DSP parameters, and fewer if the DSP or the tracker has fewer.
    const int available = std::min(count, mInputParams->GetCount() - 1);
    Containers::IValueVector<double>& values = pending.GetParamsValues();
    Containers::IVector<Core::IDirty>& dirty = pending.GetDirtyFlags(DSP::kPropertyParams);
    for (int i = 0; i < available; ++i)
    {
      // Entry 0 is the bypass, which ProcessBlock passes to the bypass manager, so DSP parameter 0
      // is read from entry 1.
      double value = mInputParams->GetItem(i + 1).GetValue();
      // Values from outside: a value that is not a number never reaches the DSP, others stay in range.
      if (!std::isfinite(value))
        continue;
      DataModel::Objects::IConstParamInfo const& info = infos.GetItem(i);
      // The limits are ordered first, because a parameter may be described with its minimum above
      // its maximum. With a minimum of 10 and a maximum of 0, a value of 12 becomes 10 and a value
      // of -1 becomes 0.
      value = std::min(std::max(value, std::min(info.GetMin(), info.GetMax())), std::max(info.GetMin(), info.GetMax()));
      // Compared after clamping, so a value moving about beyond the limit is not reported as a
      // change each time.
      if (value != values.GetValue(i))
      {
        values.SetValue(i, value);
        dirty.GetItem(i).SetDirty();
        changed = true;
      }
    }
  }
  // The flag is cleared before the walk: a value stored during the walk sets it again for the next one.
  if (HasInputObjects() && (!mChangesApplied || mInputObjectsChanged.exchange(false, std::memory_order_acq_rel)))
  {
    // Guards the captures' items against a setting thread for the length of the four hand-overs.
    // HandOff stands before "|| changed" in each line, so an earlier change does not keep the
    // later kinds from being taken.
    Core::CAutoLock lock(mHandOffLock);
    changed = HandOff(mInputStrings, pending.GetStrings(), pending.GetDirtyFlags(DSP::kPropertyStrings)) || changed;
    changed = HandOff(mInputCurves, pending.GetCurves(), pending.GetDirtyFlags(DSP::kPropertyCurves)) || changed;
    changed = HandOff(mInputSurfaces, pending.GetSurfaces(), pending.GetDirtyFlags(DSP::kPropertySurfaces)) || changed;
    changed = HandOff(mInputCustomProperties, pending.GetCustomProperties(),
                      pending.GetDirtyFlags(DSP::kPropertyCustomProperties)) ||
              changed;
  }
  if (!mChangesApplied)
  {
    // The first set after a set-up is complete: flags are raised for every kind, including entries
    // whose value equals what the tracker already held.
    for (int kind = 0; kind < DSP::kPropertyKindCount; ++kind)
    {
      Containers::IVector<Core::IDirty>& dirty = pending.GetDirtyFlags(kind);
      for (int i = 0; i < dirty.GetCount(); ++i)
        dirty.GetItem(i).SetDirty();
    }
  }
  else if (!changed)
  {
    return nullptr;
  }
  DSP::IConstFilterProperties const& result = pending;
  return &result;
}

DSP::IConstFilterPropertiesVariations const* CAudioPluginInternals::PrepareChanges(int32_t frames) noexcept
{
  // Remembered for CommitChanges, so that the tracker is closed only for a block that had changes.
  mBlockHasChanges = CollectChanges() != nullptr;
  if (!mBlockHasChanges)
    return nullptr;
  mChangesApplied = true;
  // The ramps run over the length of this block. At least one frame is assumed, so a block of 0
  // frames does not ask for a ramp of no length.
  mTracker.ComputeRamps(frames > 0 ? frames : 1);
  return &mTracker;
}

void CAudioPluginInternals::CommitChanges() noexcept
{
  if (!mBlockHasChanges)
    return;
  mBlockHasChanges = false;
  // Must follow the processing of the block: until then the DSP may still read the ramps through
  // the pointer PrepareChanges returned.
  mTracker.EndBlock();
}

void CAudioPluginInternals::AddProcessedSamples(int32_t frames) noexcept
{
  // A DSP with its own counter is not counted a second time here.
  if (mFilter != nullptr && mFilter->GetOutputDataSync() != nullptr)
    return;
  mOutputDataSync.AddSamples(frames);
}

DSP::IOutputDataSync& CAudioPluginInternals::GetOutputDataSync()
{
  if (mFilter != nullptr)
    if (DSP::IOutputDataSync* own = mFilter->GetOutputDataSync())
      return *own;
  return mOutputDataSync;
}

// Returns false only if it may not wait and another thread holds the output lock. Nothing is lost
// then, as the DSP's dirty flags remain set for the next attempt.
bool CAudioPluginInternals::RefreshOutputs(bool wait)
{
  if (mFilter == nullptr)
    return true;
  // The private values are copied before the output lock is tried, so meters held in them move
  // even when the objects cannot be refreshed.
  Containers::IConstValueVector<double> const& privateValues = mFilter->GetOutputParamValues2();
  const int privateCount = std::min(privateValues.GetCount(), mPrivateOutputs.GetCount());
  for (int i = 0; i < privateCount; ++i)
    mPrivateOutputs.GetElement(i).SetValue(privateValues.GetValue(i));
  if (!HasOutputObjects())
    return true;
  if (wait)
    mOutputLock.Lock();
  else if (!mOutputLock.TryLock())
    return false;
  // The DSP lock is taken inside the output lock; taking them the other way round elsewhere could
  // deadlock.
  LockDSP();
  mFilter->UpdateOutputCurves();
  UnlockDSP();
  TakeDirtyOutputs(mOutputStrings, mFilter->GetOutputStrings(), mFilter->GetOutputStringsDirty());
  TakeDirtyOutputs(mOutputCurves, mFilter->GetOutputCurves(), mFilter->GetOutputCurvesDirty());
  TakeDirtyOutputs(mOutputSurfaces, mFilter->GetOutputSurfaces(), mFilter->GetOutputSurfacesDirty());
  TakeDirtyOutputs(mOutputCustomProperties, mFilter->GetOutputCustomProperties(),
                   mFilter->GetOutputCustomPropertiesDirty());
  // Released before the notifications, so a listener that reads a capture does not meet a lock
  // this thread still holds.
  mOutputLock.Unlock();
  NotifyChangedOutputs(mOutputStrings);
  NotifyChangedOutputs(mOutputCurves);
  NotifyChangedOutputs(mOutputSurfaces);
  NotifyChangedOutputs(mOutputCustomProperties);
  return true;
}

void CAudioPluginInternals::Reset()
{
  Core::CAutoLock processing(mProcessingLock);
  {
    // The DSP and the bypass ramp are reset under one lock, so no DSP call falls between the two.
    Core::CAutoLock dsp(mDSPLock);
    if (mFilter != nullptr)
      mFilter->Reset();
    mBypassManager.ResetRamp();
  }
  // Runs after the inner lock is released, because RunUpkeep takes the DSP lock itself.
  RunUpkeep();
}

void CAudioPluginInternals::RunUpkeep()
{
  // The exchange claims the work, so it is done once however many callers arrive. Each caller
  // already holds the processing lock, which keeps blocks out meanwhile.
  if (mUpkeep == nullptr || !mUpkeepDue.exchange(false))
    return;
  Core::CAutoLock dsp(mDSPLock);
  mUpkeep->Upkeep();
  mBypassManager.ReserveDryPath();
}

void CAudioPluginInternals::RunDeferredWork()
{
  OnProgramChangeTimer();
  // Tested before locking, so a call with nothing due does not wait for a running block.
  if (mUpkeepDue.load())
  {
    Core::CAutoLock processing(mProcessingLock);
    RunUpkeep();
  }
}

void CAudioPluginInternals::SetOfflineRender(bool offline)
{
  // Before the first set-up it is enough to store the flag, because InitializeProcessing builds
  // its audio settings from it. Setting the same mode again does nothing, which spares cloning the
  // hosted values.
  if (mOfflineRender.exchange(offline) == offline || !mProcessingInitialized.load())
    return;
  Core::CAutoLock processing(mProcessingLock);
  InitHostedValues(MakeAudioInitSettings());
}

int CAudioPluginInternals::ReadTailLength()
{
  Core::CAutoLock processing(mProcessingLock);
  LockDSP();
  // After Close there is no DSP and the tail is 0.
  const int tail = mFilter != nullptr ? mFilter->GetTailLength() : 0;
  UnlockDSP();
  return tail;
}

// Values set since the last block are handed over whole before the reset, so that processing starts with
// them in place instead of ramping from the old ones.
void CAudioPluginInternals::ResetDSP()
{
  Core::CAutoLock processing(mProcessingLock);
  // Before the first set-up there is nothing to hand over; InitializeProcessing will send a
  // complete set in any case.
  if (mFilter != nullptr && mProcessingInitialized.load() && CollectChanges() != nullptr)
  {
    mChangesApplied = true;
    LockDSP();
    mFilter->ApplyChanges(mTracker.GetEndValues());
    UnlockDSP();
    // Makes the applied values the new starting point, which is what keeps the next block from
    // ramping up from the old ones.
    mTracker.EndBlock();
  }
  LockDSP();
  if (mFilter != nullptr)
    mFilter->Reset();
  UnlockDSP();
  RunUpkeep();
}

void CAudioPluginInternals::ProcessBlock(DSP::CProcessContext& context, bool bypassed)
{
  // The order inside a block is fixed: take the processing lock, collect changes and ramps,
  // process under the DSP lock, count the samples, then close the ramps. Only after that are
  // outputs published, if their interval has passed.
  BeginProcessing();
  mBypassManager.SetBypassed(bypassed);
  context.mChanges = PrepareChanges(context.mSampleCount);
  LockDSP();
  if (mFilter != nullptr)
    mBypassManager.Process(context);
  UnlockDSP();
  AddProcessedSamples(context.mSampleCount);
  CommitChanges();
  // The changes belong to this block only; the context is the caller's and must not keep pointing
  // at the tracker.
  context.mChanges = nullptr;
  DSP::IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue())
  {
    sync.Reset();
    LockDSP();
    if (mFilter != nullptr)
      mFilter->UpdateOutputValues();
    UnlockDSP();
    // Never waits on the audio thread. If an editor holds the output lock the result is ignored,
    // and the dirty flags carry the update over to a later refresh.
    RefreshOutputs(false);
  }
  EndProcessing();
}

// ---- Message-loop commands ----

void CAudioPluginInternals::OnIdleTimer()
{
  // Stays away until the core is connected and set up, and while a document is being read, when
  // values are only partly in place.
  if (mOutputCommand.load() == nullptr || !mProcessingInitialized.load() || mLoadingState.load())
    return;
  // The lock is only tried, so the message loop does not wait for a block and no block waits
  // behind this queue; a missed try is repeated on the next tick.
  if (mUpkeepDue.load() && mProcessingLock.TryLock())
  {
    RunUpkeep();
    mProcessingLock.Unlock();
  }
  // Taking the flag and clearing it in one step means a block that starts right now is either seen
  // here or on the next tick.
  if (mBlockSeen.exchange(false))
  {
    mIdleTicks.store(0);
  }
  else if (mProcessingActive.load())
  {
    const int ticks = mIdleTicks.fetch_add(1) + 1;
    // Processing counts as stopped after enough ticks in a row without a block. With a period of
    // 50 and a limit of 500, for example, that is the tenth tick. If the lock is taken a block is
    // running after all, and the state is left as it is.
    if (ticks * kIdlePeriodMs >= kIdleTimeoutMs && mProcessingLock.TryLock())
    {
      mIdleTicks.store(0);
      mProcessingActive.store(false);
      mProcessingLock.Unlock();
    }
  }
  else
  {
    mIdleTicks.store(0);
  }
  if (!mProcessingActive.load() && mProcessingLock.TryLock())
  {
    // Asked again under the lock, because a block may have begun and ended between the first test
    // and the lock.
    if (!mProcessingActive.load())
    {
      // Advances the output clock by 0.05 seconds of audio for this tick, as no block counts
      // samples now: 2400 samples at 48000 Hz. This keeps the refresh interval passing while the
      // host is silent.
      if (mFilter != nullptr && mFilter->GetOutputDataSync() == nullptr)
        mOutputDataSync.AddSamples(static_cast<int32_t>(mSampleRate.GetValue() * 0.05));
      IdleRefresh();
    }
    mProcessingLock.Unlock();
  }
}

void CAudioPluginInternals::IdleRefresh()
{
  if (mFilter == nullptr)
    return;
  DSP::IOutputDataSync& sync = GetOutputDataSync();
  if (sync.IsDue())
  {
    sync.Reset();
    // Without blocks nobody else hands values over, so changed parameters are applied here and the
    // displays follow them even when the host is stopped.
    if (CollectChanges() != nullptr)
    {
      mChangesApplied = true;
      Core::CAutoLock dsp(mDSPLock);
      mFilter->ApplyChanges(mTracker.GetEndValues());
    }
    mTracker.EndBlock();
    {
      Core::CAutoLock dsp(mDSPLock);
      mFilter->UpdateOutputValues();
    }
    // Run after UpdateOutputValues, so whoever reads the outputs in response sees the values of
    // this refresh.
    if (Core::ICommand* command = mOutputCommand.load())
      command->Execute();
    mIdleRefreshFailed = !RefreshOutputs(false);
  }
  else if (mIdleRefreshFailed)
  {
    // Retries a refresh that missed the lock without waiting for the next due time.
    mIdleRefreshFailed = !RefreshOutputs(false);
  }
}

// The setting thread (never the render thread): a new custom property value, such as a plug-in loaded into a
// band slot, reaches the DSP between blocks through ApplyChanges, where the DSP may allocate (alignment lines
// that must hold the plug-in's latency); a value handed over with a block could not make room. Before the
// first hand-off (or during a set-up) the next one takes every value anyway.
void CAudioPluginInternals::OnInputCustomPropertyChanged()
{
  // Set before any early return, so a value that cannot be handed over now is still found by the
  // next walk.
  OnInputObjectChanged();
  if (mFilter == nullptr || !mProcessingInitialized.load())
    return;
  Core::CAutoLock processing(mProcessingLock);
  // Asked again under the lock, as Close or a new set-up may have run while this thread waited for
  // it.
  if (mFilter == nullptr || !mChangesApplied)
    return;
  DSP::CFilterProperties& pending = mTracker.GetEndSet();
  bool changed = false;
  {
    Core::CAutoLock lock(mHandOffLock);
    // Only the custom properties are taken, leaving parameters to ramp with the next block.
    // HandOff clears their changed flags, so the next walk does not deliver them a second time.
    changed = HandOff(mInputCustomProperties, pending.GetCustomProperties(),
                      pending.GetDirtyFlags(DSP::kPropertyCustomProperties));
  }
  if (!changed)
    return;
  RunUpkeep();
  {
    Core::CAutoLock dsp(mDSPLock);
    mFilter->ApplyChanges(mTracker.GetEndValues());
  }
  mTracker.EndBlock();
}

void CAudioPluginInternals::OnInputObjectChanged()
{
  // The release pairs with the exchange in CollectChanges: a walk that sees the flag also sees the
  // value stored before it.
  mInputObjectsChanged.store(true, std::memory_order_release);
}

void CAudioPluginInternals::OnCollectTimer()
{
  Collect(mInputStrings);
  Collect(mInputCurves);
  Collect(mInputSurfaces);
  // With the option set, custom properties are released on the editor's thread in OnEditorIdle and
  // must not be touched from the message loop.
  if (!mOptions.notifyCapturesOnGUIThread)
    Collect(mInputCustomProperties);
}

void CAudioPluginInternals::OnEditorIdle()
{
  if (mOptions.notifyCapturesOnGUIThread)
  {
    for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    {
      // Repeated on each idle call, so the thread that now runs the editor is the one on record
      // before it collects.
      mInputCustomProperties.GetFactory(i).SetOwnerThread();
      mInputCustomProperties.GetFactory(i).CollectRetiredValues();
    }
  }
  if (mOptions.programChangeOnGUIThread)
    OnProgramChangeTimer();
}

void CAudioPluginInternals::OnOutputRefreshRateChanged()
{
  // Goes to whichever counter is in use, so a DSP with its own follows the setting as well.
  GetOutputDataSync().SetRefreshRate(mStaticSettings->GetDefaultSettings().GetOutputRefreshRate());
}

void CAudioPluginInternals::OnGlobalInputCCSettingsChanged()
{
  // A plug-in with its own MIDI settings keeps them; only one that follows the defaults copies the
  // new ones.
  if (mMIDIInputDefault.GetValue())
    mStaticSettings->GetDefaultSettings().GetInputCCSettings(mMIDIController.GetInputMIDISettings());
}

void CAudioPluginInternals::OnGlobalOutputCCSettingsChanged()
{
  if (mMIDIOutputDefault.GetValue())
    mStaticSettings->GetDefaultSettings().GetOutputCCSettings(mMIDIController.GetOutputMIDISettings());
}

// ---- State document ----

bool CAudioPluginInternals::WriteState(Serialization::IWriteDataStream& stream) const
{
  // A plug-in that saves no state reports success with an empty document, so the host does not
  // treat it as a failed save.
  if (!mOptions.saveState)
    return true;
  return Serialize(stream);
}

bool CAudioPluginInternals::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kStateVersion);
  {
    Core::CAutoLock lock(mPresetsLock);
    // Each write in this method comes before "&& result", so a failure is remembered while the
    // remaining items are still written.
    result = stream.WriteString("progName", mPresetName.GetText()) && result;
    if (IsUndoContext(stream.GetApplicativeContext()))
      stream.WriteString("currentPresetFilePath", mPresetPath.GetText());
  }
  const bool inputDefault = mMIDIInputDefault.GetValue();
  result = stream.WriteBool("MIDIInputDefault", inputDefault) && result;
  // The settings are written only if they differ from the global ones by choice. Otherwise the
  // flag alone makes ReadDocument copy the defaults of the machine it is loaded on.
  if (!inputDefault)
    result = stream.WriteObject("MIDIInputSettings", CSettingsWriter(mMIDIController.GetInputMIDISettings())) && result;
  const bool outputDefault = mMIDIOutputDefault.GetValue();
  result = stream.WriteBool("MIDIOutputDefault", outputDefault) && result;
  if (!outputDefault)
    result =
        stream.WriteObject("MIDIOutputSettings", CSettingsWriter(mMIDIController.GetOutputMIDISettings())) && result;
  if (mInputParams != nullptr)
    result = stream.WriteObject("inputParams", CInputParamsSerializer(mInputParams)) && result;
  result = stream.WriteObject("inputStrings", CInputStringsSerializer(&mInputStrings)) && result;
  result = stream.WriteObject("inputCurves", CInputCurvesSerializer(&mInputCurves)) && result;
  result = stream.WriteObject("inputSurfaces", CInputSurfacesSerializer(&mInputSurfaces)) && result;
  result = stream.WriteObject("inputCustomProperties", CInputCustomPropertiesSerializer(&mInputCustomProperties)) &&
           result;
  if (mFilter != nullptr && mDSPHasState)
  {
    // Keeps the DSP from processing while its internal state is being written.
    Core::CAutoLock dsp(mDSPLock);
    if (Serialization::ISerializable* state = mFilter->GetInternalState())
      result = stream.WriteObject("internalDSPState", *state) && result;
  }
  result = stream.WriteObject("model", mModel) && result;
  if (mPluginGUI != nullptr)
    result = stream.WriteObject("GUI", *mPluginGUI) && result;
  return result;
}

bool CAudioPluginInternals::DeSerialize(Serialization::IReadDataStream const& stream)
{
  System::CNoUserGestureScope noGesture;  // what a state or preset load sets is no user's input
  // A rejected document leaves the state as it was: keep a copy to go back to.
  Serialization::CMemDataObject before(stream.GetApplicativeContext());
  // Uses the same applicative context as the incoming document, so in an undo the copy also
  // carries the preset path.
  Serialize(before);
  const SSelection selection = GetSelection();
  if (ReadDocument(stream))
    return true;
  ReadDocument(before);
  // The index and the bank are not part of a document, and the path is cleared by an ordinary one,
  // so reading the copy back does not restore them.
  RestoreSelection(selection);
  return false;
}

// Returns false if a MIDI, parameter or input object item was present but unreadable; it goes on
// to the end even then, so the closing calls to the model and the editor are always made. Missing
// items keep their value in an incremental document and fall back to defaults in a full one.
bool CAudioPluginInternals::ReadDocument(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  bool accepted = true;
  mLoadingState.store(true);
  mMIDIController.ResetOutputValues();
  if (mPluginGUI != nullptr)
    mPluginGUI->BeginModelUpdate();
  mModel.Enable(false);

  int version = 0;
  // A document without a version counts as version 0 and takes the path of the oldest ones.
  if (!stream.ReadInt("version", version))
    version = 0;
  {
    Core::CAutoLock lock(mPresetsLock);
    char* text = nullptr;
    if (stream.ReadString("progName", text))
      mPresetName.Adopt(text);
    else if (!incremental)
      mPresetName = "Default";
    if (IsUndoContext(stream.GetApplicativeContext()))
    {
      char* readPath = nullptr;
      if (stream.ReadString("currentPresetFilePath", readPath))
        mPresetPath.Adopt(readPath);
      else if (!incremental)
        mPresetPath.Clear(false);
    }
    else
    {
      // Ordinary documents do not say which file they came from. LoadPresetFile sets the path
      // itself once the read has succeeded.
      mPresetPath.Clear(false);
    }
  }
  // Sent after the block above has released its lock, so listeners can ask for the new name.
  mPresetChangedEvent.Notify();

  CAudioPluginDefaultSettings& settings = mStaticSettings->GetDefaultSettings();
  // Starts from the present value, so a document without the item leaves the choice unchanged.
  bool flag = mMIDIInputDefault.GetValue();
  stream.ReadBool("MIDIInputDefault", flag);
  mMIDIInputDefault.SetValue(flag);
  if (flag)
  {
    settings.GetInputCCSettings(mMIDIController.GetInputMIDISettings());
  }
  else
  {
    CSettingsReader reader(mMIDIController.GetInputMIDISettings());
    // The presence reader tells a missing list, which is tolerated, from one that is there but
    // fails, which rejects the document.
    CPresenceReader presence(reader);
    if (!stream.ReadObject("MIDIInputSettings", presence) && presence.IsPresent())
      accepted = false;
  }
  flag = mMIDIOutputDefault.GetValue();
  stream.ReadBool("MIDIOutputDefault", flag);
  mMIDIOutputDefault.SetValue(flag);
  if (flag)
  {
    settings.GetOutputCCSettings(mMIDIController.GetOutputMIDISettings());
  }
  else
  {
    CSettingsReader reader(mMIDIController.GetOutputMIDISettings());
    CPresenceReader presence(reader);
    if (!stream.ReadObject("MIDIOutputSettings", presence) && presence.IsPresent())
      accepted = false;
  }

  if (mInputParams != nullptr)
  {
    CInputParamsSerializer params(mInputParams);
    CPresenceReader presence(params);
    if (!stream.ReadObject("inputParams", presence))
    {
      if (presence.IsPresent())
        accepted = false;
      else if (!incremental)
      {
        // Reading from an empty document lets the serializer treat each parameter as missing, so
        // no second routine for that case is needed here.
        Serialization::CMemDataObject empty;
        params.DeSerialize(empty);
      }
    }
  }

  if (version < 3 && !incremental)
  {
    // Full documents older than version 3 do not have their input objects read at all; a state
    // saved by such a version loads with the default ones.
    ResetInputObjects();
  }
  else
  {
    CInputStringsDeSerializer strings(&mInputStrings);
    CInputCurvesDeSerializer curves(&mInputCurves, nullptr);
    CInputSurfacesDeSerializer surfaces(&mInputSurfaces, nullptr);
    const AudioInitSettings audio = MakeAudioInitSettings();
    // Restored values that host a plug-in read their folders from the global model's preferences.
    std::unique_ptr<Runtime::INamedObjectsFactory> preferences(mModel.CreatePreferencesFactory());
    // Gets the current audio settings, so a hosted value created during the read can be prepared
    // for the sample rate and block size already in use.
    CCustomPropertyValuePostCreateCallback callback(preferences.get(), &audio);
    CInputCustomPropertiesDeSerializer properties(&mInputCustomProperties, &callback);
    Serialization::IDeSerialize* readers[] = {&strings, &curves, &surfaces, &properties};
    // Paired with the readers above by index; a change to one list needs the same change in the
    // other.
    char const* names[] = {"inputStrings", "inputCurves", "inputSurfaces", "inputCustomProperties"};
    for (int i = 0; i < 4; ++i)
    {
      CPresenceReader presence(*readers[i]);
      if (!stream.ReadObject(names[i], presence))
      {
        if (presence.IsPresent())
          accepted = false;
        else if (!incremental)
        {
          Serialization::CMemDataObject empty;
          readers[i]->DeSerialize(empty);
        }
      }
    }
  }

  // Takes the DSP lock so the state is not replaced during processing. The result of the read is
  // not counted, so an unreadable internal state does not reject the document.
  if (mFilter != nullptr && mDSPHasState && (version >= 4 || incremental))
  {
    Core::CAutoLock dsp(mDSPLock);
    if (Serialization::ISerializable* state = mFilter->GetInternalState())
      stream.ReadObject("internalDSPState", *state);
  }

  // Unlike the items above, a model that fails to read is treated like a missing one: it is reset
  // from an empty document and the load goes on.
  if (!stream.ReadObject("model", mModel) && !incremental)
  {
    Serialization::CMemDataObject empty;
    mModel.DeSerialize(empty);
  }
  if (mPluginGUI != nullptr && !stream.ReadObject("GUI", *mPluginGUI) && !incremental)
  {
    Serialization::CMemDataObject empty;
    mPluginGUI->DeSerialize(empty);
  }

  mModel.Enable(true);
  if (mPluginGUI != nullptr)
    mPluginGUI->EndModelUpdate();
  // Lets the idle timer work again, now that the values are complete.
  mLoadingState.store(false);
  return accepted;
}

// ---- Presets ----

CAudioPluginInternals::SSelection CAudioPluginInternals::GetSelection() const
{
  // Index, bank, name and path are copied under one lock, so the snapshot cannot mix two presets.
  Core::CAutoLock lock(mPresetsLock);
  return SSelection{mPresetIndex, mBank.load(), mPresetName, mPresetPath};
}

void CAudioPluginInternals::RestoreSelection(SSelection const& selection)
{
  {
    Core::CAutoLock lock(mPresetsLock);
    mPresetIndex = selection.index;
    mPresetName = selection.name;
    mPresetPath = selection.path;
    mBank.store(selection.bank);
  }
  // Sent once the lock taken here is released.
  mPresetChangedEvent.Notify();
}

int CAudioPluginInternals::CUserPresetsView::GetCount() const
{
  Core::CAutoLock lock(mCore.mPresetsLock);
  return mCore.mUserScan->presets.GetCount();
}

IPreset const& CAudioPluginInternals::CUserPresetsView::GetItem(int index) const
{
  // Returned for an index that no longer exists. A rescan on another thread can shorten the list
  // between a caller's GetCount and GetItem, so a stale index must still get a valid reference.
  static const CXMLPresetFile kNoPreset;
  Core::CAutoLock lock(mCore.mPresetsLock);
  CPresetFiles const& presets = mCore.mUserScan->presets;
  if (index < 0 || index >= presets.GetCount())
    return kNoPreset;
  // The reference outlives the lock because RefreshPresets keeps earlier scans instead of deleting
  // them.
  return presets.GetItem(index);
}

Containers::IConstVector<int> const& CAudioPluginInternals::CUserTreeView::GetItems() const
{
  Core::CAutoLock lock(mCore.mPresetsLock);
  // Refers to the current scan; after a rescan the caller still reads the older folder, whose
  // storage is kept.
  return mCore.mUserScan->tree.GetItems();
}

Containers::IConstVector<Containers::IFolder<int>> const& CAudioPluginInternals::CUserTreeView::GetSubFolders() const
{
  Core::CAutoLock lock(mCore.mPresetsLock);
  return mCore.mUserScan->tree.GetSubFolders();
}

char* CAudioPluginInternals::GetCurrentPresetName() const
{
  Core::CAutoLock lock(mPresetsLock);
  // A duplicate is made under the lock, as another thread may change the name as soon as the lock
  // is released.
  return mPresetName.Duplicate();
}

char* CAudioPluginInternals::GetCurrentPresetFilePath() const
{
  Core::CAutoLock lock(mPresetsLock);
  return mPresetPath.Duplicate();
}

int CAudioPluginInternals::GetCurrentPresetIndex() const
{
  Core::CAutoLock lock(mPresetsLock);
  return mPresetIndex;
}

void CAudioPluginInternals::SetCurrentPresetIndex(int index)
{
  {
    Core::CAutoLock lock(mPresetsLock);
    const int factoryCount = mFactoryPresets->GetCount();
    // Stored even when it fits neither list; the name and the bank then stay as they were, and
    // LoadCurrentPreset wraps the index before using it.
    mPresetIndex = index;
    if (index >= factoryCount)
    {
      if (index - factoryCount < mUserScan->presets.GetCount())
      {
        mPresetName = mUserScan->presets.GetItem(index - factoryCount).GetName();
        // Counts the user banks that start at or before the index. With 10 factory presets and
        // banks starting at 10 and 14, index 12 gives bank 1 and index 14 gives bank 2.
        int bank = 0;
        for (int i = 0; i < mUserScan->bankStarts.GetSize(); ++i)
          if (mUserScan->bankStarts[i] <= index)
            ++bank;
        mBank.store(bank);
      }
    }
    else if (index >= 0)
    {
      // Bank 0 stands for the factory presets; user banks count from 1, as LoadProgram expects.
      mBank.store(0);
      mPresetName = mFactoryPresets->GetItem(index).GetName();
    }
  }
  mPresetChangedEvent.Notify();
}

// Loads the preset at the current index (wrapped into the lists); false when there is none or it fails.
bool CAudioPluginInternals::LoadCurrentPreset()
{
  SRecursiveGuard lock(mPresetsLock);
  const int factoryCount = mFactoryPresets->GetCount();
  const int total = factoryCount + mUserScan->presets.GetCount();
  // Stepping past either end comes round to the other. With 15 presets, index 15 becomes 0 and
  // index -1 becomes 14; with none the index is 0 and the method returns false.
  if (mPresetIndex >= total)
    mPresetIndex = 0;
  else if (mPresetIndex < 0)
    mPresetIndex = total > 0 ? total - 1 : 0;
  const int index = mPresetIndex;
  if (index < factoryCount)
    return const_cast<IPreset&>(mFactoryPresets->GetItem(index)).Load();
  if (index - factoryCount < mUserScan->presets.GetCount())
    return mUserScan->presets.GetElement(index - factoryCount).Load();
  return false;
}

void CAudioPluginInternals::NextPreset()
{
  SRecursiveGuard lock(mPresetsLock);
  // Taken before the step, so a preset that fails to load leaves the old one selected rather than
  // the failed one.
  const SSelection selection = GetSelection();
  ++mPresetIndex;
  if (!LoadCurrentPreset())
    RestoreSelection(selection);
}

void CAudioPluginInternals::PreviousPreset()
{
  SRecursiveGuard lock(mPresetsLock);
  const SSelection selection = GetSelection();
  --mPresetIndex;
  if (!LoadCurrentPreset())
    RestoreSelection(selection);
}

bool CAudioPluginInternals::LoadPresetEntry(int index, char const* path)
{
  SRecursiveGuard lock(mPresetsLock);
  const SSelection selection = GetSelection();
  // Selected before loading, so the index is in place when the load sends its notifications; a
  // failure puts the whole selection back.
  SetCurrentPresetIndex(index);
  if (LoadPresetFile(path))
    return true;
  RestoreSelection(selection);
  return false;
}

bool CAudioPluginInternals::LoadPresetFile(char const* path)
{
  System::CNoUserGestureScope noGesture;
  Serialization::CXmlDataObject document("Preset");
  std::string text;
  // The tests run from left to right and stop at the first failure, so a null path is never opened
  // and a file that did not parse is never asked for its root.
  const bool parsed = path != nullptr && ReadRegularFile(path, text) && document.Parse(text.data(), text.size()) &&
                      document.GetRootName() != nullptr && std::strcmp(document.GetRootName(), "Preset") == 0;
  // A preset of another build, or of another parameter count, is refused before anything changes; a
  // rejected document puts the state and the selection back itself.
  if (!parsed || !PresetFitsThisBuild(document) || !DeSerialize(document))
    return false;
  {
    Core::CAutoLock lock(mPresetsLock);
    // Has to follow DeSerialize, which clears the path for a document outside the undo history.
    mPresetPath = path;
  }
  mPresetChangedEvent.Notify();
  return true;
}

std::string CAudioPluginInternals::PresetBuildMark() const
{
  // Without a product name there is no mark: SavePresetFile then writes none, and a preset that
  // does carry one does not match and is refused.
  if (mPackageInfo.GetProductName()[0] == '\0')
    return std::string();
  return std::string(mPackageInfo.GetManufacturer()) + "|" + mPackageInfo.GetProductName() + "|" +
         mPackageInfo.GetVariant();
}

bool CAudioPluginInternals::PresetFitsThisBuild(Serialization::IReadDataStream const& document) const
{
  char* stored = nullptr;
  if (document.ReadString(kPresetBuildItem, stored))
  {
    // Takes over the text that ReadString allocated, so it is freed on each way out.
    std::unique_ptr<char[]> owned(stored);
    if (stored == nullptr || PresetBuildMark() != stored)
      return false;
  }
  // Presets written before the mark load when their parameter count is this build's.
  CParamCountReader params;
  const int count = mInputParams != nullptr ? mInputParams->GetCount() : 0;
  // Refuses only when a stored count was found and differs: 20 stored parameters do not fit a
  // build with 21. A document without a count passes, and a matching mark does not spare a preset
  // this test.
  return !(document.ReadObject("inputParams", params) && params.mHasCount && params.mCount != count);
}

bool CAudioPluginInternals::SavePresetFile(char const* path)
{
  if (path == nullptr || path[0] == '\0')
    return false;
  Core::CCharString previousName;
  {
    Core::CAutoLock lock(mPresetsLock);
    previousName = mPresetName;
    // The document carries the name the preset is saved under.
    System::CFilePath filePath(path);
    // Set before Serialize runs, since that writes the current name into the document. The old
    // name is kept above and returns if saving fails.
    mPresetName.Adopt(filePath.GetFileNameWithoutExtension());
  }
  bool result = true;
  Serialization::CXmlDataObject document("Preset");
  const std::string build = PresetBuildMark();
  if (!build.empty())
    result = document.WriteString(kPresetBuildItem, build.c_str());
  // If the plug-in saves no state, the file holds at most the build mark.
  if (mOptions.saveState)
    result = Serialize(document) && result;
  if (result)
  {
    char* text = nullptr;
    // Written in one atomic step, so a failure part of the way does not leave a damaged preset in
    // place of the old one.
    result = document.Print(text) && text != nullptr && System::WriteFileAtomically(path, text, std::strlen(text));
    delete[] text;
  }
  const int error = errno;  // why the write failed, kept for the caller past the rescan
  {
    Core::CAutoLock lock(mPresetsLock);
    if (result)
      mPresetPath = path;
    else
      mPresetName = previousName;
  }
  // Runs after a failure too and makes file calls of its own, which can overwrite errno; that is
  // why it is put back below.
  RefreshPresets();
  mPresetChangedEvent.Notify();
  if (!result)
    errno = error;
  return result;
}

bool CAudioPluginInternals::SaveDefaultPreset()
{
  System::CFilePath path(mStaticSettings->GetDataPath().GetUserPresetsFolder());
  // Without a home folder the user path is empty and there is nowhere to save, so the caller gets
  // false and no file lands in the working folder.
  if (path.GetLength() == 0)
    return false;
  // The user may have removed the folder since the paths were computed; the write needs it to
  // exist.
  System::CreateFolders(path.GetText());
  path.Append("Default.preset");
  return SavePresetFile(path.GetText());
}

void CAudioPluginInternals::DeleteDefaultPreset()
{
  System::CFilePath path(mStaticSettings->GetDataPath().GetUserPresetsFolder());
  if (path.GetLength() > 0)
  {
    path.Append("Default.preset");
    std::remove(path.GetText());
  }
  // Looks for the default again, which falls back to a factory preset named "Default" if there is
  // one in the root.
  RefreshPresets();
}

void CAudioPluginInternals::RefreshPresets()
{
  Core::CAutoLock lock(mPresetsLock);
  // The new scan is filled aside and becomes current only when complete and different; otherwise
  // it is discarded on return.
  std::unique_ptr<SUserPresetsScan> scan(new SUserPresetsScan);
  scan->tree.SetName("User Presets");
  const int factoryCount = mFactoryPresets != nullptr ? mFactoryPresets->GetCount() : 0;
  // User presets are numbered after the factory ones: with 10 factory presets the first user
  // preset has index 10. The bank starts use the same numbering.
  ScanPresetFolder(mStaticSettings->GetDataPath().GetUserPresetsFolder(), scan->tree, scan->presets, this,
                   factoryCount, &scan->bankStarts);
  // Readers may hold entries or folders of earlier scans: those stay, and an unchanged scan is not added.
  if (!IsSameScan(*scan, *mUserScan))
  {
    mUserScans.push_back(std::move(scan));
    mUserScan = mUserScans.back().get();
  }
  // Searched again even if the scan is unchanged. A user preset named "Default" wins over a
  // factory one, and only presets directly in the root folder are considered, so one in a
  // subfolder does not become the default.
  mDefaultPreset = nullptr;
  CPresetFiles& userPresets = mUserScan->presets;
  Containers::IConstVector<int> const& userItems = mUserScan->tree.GetItems();
  for (int i = 0; i < userItems.GetCount(); ++i)
  {
    const int position = userItems.GetItem(i);
    if (position >= 0 && position < userPresets.GetCount() &&
        std::strcmp(userPresets.GetItem(position).GetName(), "Default") == 0)
    {
      mDefaultPreset = &userPresets.GetElement(position);
      break;
    }
  }
  if (mDefaultPreset == nullptr && mFactoryPresets != nullptr)
  {
    Containers::IConstVector<int> const& factoryItems = mFactoryTree.GetItems();
    for (int i = 0; i < factoryItems.GetCount(); ++i)
    {
      const int position = factoryItems.GetItem(i);
      if (position >= 0 && position < factoryCount &&
          std::strcmp(mFactoryPresets->GetItem(position).GetName(), "Default") == 0)
      {
        mDefaultPreset = const_cast<IPreset*>(&mFactoryPresets->GetItem(position));
        break;
      }
    }
  }
}

bool CAudioPluginInternals::LoadDefaultPreset()
{
  // Loaded under the lock, as a rescan on another thread replaces the default preset.
  SRecursiveGuard lock(mPresetsLock);
  if (mDefaultPreset != nullptr)
    mDefaultPreset->Load();
  else
    ResetParameters();
  // Reports true even if the preset did not load; a caller cannot tell from this result whether
  // the default was applied.
  return true;
}

void CAudioPluginInternals::ResetParameters()
{
  if (mInputParams != nullptr)
  {
    // Starts at 0, so the bypass parameter goes back to its default together with the DSP's
    // parameters.
    for (int i = 0; i < mInputParams->GetCount(); ++i)
    {
      DataModel::Objects::ICaptureParam& param = mInputParams->GetItem(i);
      param.SetValue(param.GetInfo().GetDefault());
    }
  }
  ResetInputObjects();
}

void CAudioPluginInternals::ResetInputObjects()
{
  // Sets values through the captures, so they reach the DSP like any other change.
  for (int i = 0; i < mInputStrings.GetCount(); ++i)
    mInputStrings.GetFactory(i).SetValue(mInputStrings.GetFactory(i).GetInfo().GetDefaultValue());
  for (int i = 0; i < mInputCurves.GetCount(); ++i)
    mInputCurves.GetFactory(i).SetValue(mInputCurves.GetFactory(i).GetInfo().GetDefaultCurve());
  for (int i = 0; i < mInputSurfaces.GetCount(); ++i)
    mInputSurfaces.GetFactory(i).SetValue(mInputSurfaces.GetFactory(i).GetInfo().GetDefaultSurface());
  for (int i = 0; i < mInputCustomProperties.GetCount(); ++i)
    mInputCustomProperties.GetFactory(i).SetValue(mInputCustomProperties.GetFactory(i).GetInfo().GetDefaultValue());
}

// ---- MIDI ----

bool CAudioPluginInternals::HandleMIDIInput(MIDI::IConstMIDIEvent const& event, IMIDICCMessage& message)
{
  const int type = MIDI::GetEventType(event);
  const int channel = MIDI::GetChannel(event);
  const int programChannel = mStaticSettings->GetDefaultSettings().GetProgramChangeChannel();
  // A program channel of -1 turns program changes off, 0 listens on all channels, and any other
  // number must equal the event's channel.
  if (programChannel != -1 && (programChannel == 0 || programChannel == channel))
  {
    if (type == MIDI::kProgramChange)
    {
      // Only stored here. Loading reads files and takes locks, so it is left to
      // OnProgramChangeTimer.
      mPendingProgram.store(MIDI::GetProgramNumber(event));
      int32_t expected = 1;
      // The bank changes only if a bank select came in since the last program change; otherwise
      // the program is taken from the bank already selected.
      if (mBankSelectReceived.compare_exchange_strong(expected, 0))
      {
        const int msb = mBankMSB.load();
        const int lsb = mBankLSB.load();
        if (msb >= 0 && lsb >= 0)
          mBank.store(msb * 128 + lsb);
        else if (lsb < 0)
          mBank.store(msb);
        else
          mBank.store(lsb);
        // Forgotten after use, so half of an old bank select is not combined with half of a later
        // one.
        mBankMSB.store(-1);
        mBankLSB.store(-1);
      }
      // Raised last, after program and bank are stored, so the loading side does not pick up an
      // incomplete pair.
      mProgramPending.exchange(1);
    }
    else if (type == MIDI::kControlChange)
    {
      // A control change on the program channel withdraws a program that has not been loaded yet,
      // so a bank select that follows does not get applied to the earlier program.
      mProgramPending.exchange(0);
      const int controller = MIDI::GetControllerNumber(event);
      if (controller == 0)
      {
        mBankMSB.store(MIDI::GetControllerValue(event));
        mBankSelectReceived.exchange(1);
      }
      else if (controller == 32)
      {
        mBankLSB.store(MIDI::GetControllerValue(event));
        mBankSelectReceived.exchange(1);
      }
    }
  }
  // Comes after the program handling, which therefore works without a parameter collection. False
  // tells the caller that the message was not filled in.
  if (mInputParams == nullptr || type != MIDI::kControlChange)
    return false;
  const int controller = MIDI::GetControllerNumber(event);
  const int value = MIDI::GetControllerValue(event);
  message.SetChannel(channel);
  message.SetControllerNumber(controller);
  message.SetValue(value);
  if (controller < 0 || value < 0)
    return true;
  // Every matching parameter in index order; the adapter records the message itself.
  Containers::IVector<IMIDICCSetting>& settings = mMIDIController.GetInputMIDISettings();
  // The settings and the parameters both start with the bypass, so the same index fits both lists
  // and a controller can be assigned to the bypass too.
  const int count = std::min(settings.GetCount(), mInputParams->GetCount());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting const& setting = settings.GetItem(i);
    if (!CMIDIController::MatchesInput(setting, channel, controller))
      continue;
    DataModel::Objects::ICaptureParam& param = mInputParams->GetItem(i);
    // If the user is already holding the parameter, the capture is left open; ending it here would
    // cut off that gesture.
    const bool wasCaptured = param.IsCaptured();
    param.BeginCapture();
    // Controller values run from 0 to 127 and are scaled to 0 to 1 first, so 127 gives 1.0 and 64
    // about 0.504; the setting and the parameter's range then decide the final value.
    param.SetValue(NormalizedToParamValue(mInputParamInfos.GetItem(i), setting, value * (1.0 / 127.0)));
    if (!wasCaptured)
      param.EndCapture();
  }
  return true;
}

bool CAudioPluginInternals::MakeMIDIOutputEvent(int index, MIDI::IMIDIEvent& event)
{
  if (mFilter == nullptr)
    return false;
  Containers::IConstValueVector<double> const& values = mFilter->GetOutputParamValues();
  Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& infos = mFilter->GetOutputParamInfos();
  // Checked against both lists, since the DSP keeps the values and their descriptions separately.
  if (index < 0 || index >= values.GetCount() || index >= infos.GetCount())
    return false;
  return mMIDIController.MakeOutputEvent(index, values.GetValue(index), infos.GetItem(index), event);
}

void CAudioPluginInternals::OnProgramChangeTimer()
{
  int32_t expected = 1;
  // The compare and exchange takes the request, so one program change is loaded once even if the
  // timer and RunDeferredWork both get here.
  if (mProgramPending.compare_exchange_strong(expected, 0))
    LoadProgram(mBank.load(), mPendingProgram.load());
}

void CAudioPluginInternals::LoadProgram(int bank, int program)
{
  if (bank < 0 || program < 0)
    return;
  SRecursiveGuard lock(mPresetsLock);
  const int factoryCount = mFactoryPresets->GetCount();
  int start = 0;
  int end = 0;
  if (bank == 0)
  {
    end = factoryCount;
  }
  else
  {
    // User banks follow the folders on disk, which may have changed, so they are scanned again
    // before the bank number is looked up. For the factory bank this is not needed.
    RefreshPresets();
    CFolderStartList const& starts = mUserScan->bankStarts;
    const int groups = starts.GetSize();
    // A bank beyond the last one leaves start and end at 0, so nothing is loaded.
    if (bank <= groups)
    {
      start = starts[bank - 1];
      // A bank ends where the next begins, the last one at the end of the user presets. With
      // starts at 10 and 14, bank 1 holds indices 10 to 13: program 2 gives 12, while program 4
      // gives 14 and is ignored.
      end = bank < groups ? starts[bank] : factoryCount + mUserScan->presets.GetCount();
    }
  }
  const int index = start + program;
  if (index < end)
  {
    const SSelection selection = GetSelection();
    SetCurrentPresetIndex(index);
    if (!LoadCurrentPreset())
      RestoreSelection(selection);
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
