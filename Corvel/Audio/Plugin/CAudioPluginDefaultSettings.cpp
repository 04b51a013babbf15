/*
 * Keeps the plug-in's global settings in memory and moves them to and from an XML file.
 * SetParamInfos sizes the two controller lists and fills them with defaults; later copies in or
 * out cover only the entries both sides have. Save runs Serialize into a document and writes its
 * text, while Load first puts defaults in place and then lets DeSerialize replace them field by
 * field. Each group of values is locked separately, so a reader on another thread can see some
 * groups updated before others.
 */
#include "Corvel/Audio/Plugin/CAudioPluginDefaultSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Corvel/Audio/Plugin/PluginFolders.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TVectorSerializer.h"
#include "Corvel/System/AtomicFileWrite.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/PathConfinement.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// Has to be the type GetVector returns for both controller lists, because the reader below binds a
// non-const reference to it.
typedef Core::TDynamicVector<CMIDICCSetting, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> SettingsVector;

constexpr char const* kRootName = "GlobalSettings";
constexpr char const* kVectorPrefix = "item";
constexpr int kControllers = 128;
constexpr int kChannels = 16;

// Lets WriteObject treat a plain vector as a serialisable object. It holds only a reference, so it
// is used as a temporary while the caller has the list's lock.
class CSettingsVectorWriter : public virtual Serialization::ISerialize
{
public:
  explicit CSettingsVectorWriter(SettingsVector const& vector) : mVector(vector) {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    return Serialization::TVectorSerializer<SettingsVector>(&mVector, kVectorPrefix).Serialize(stream);
  }

private:
  SettingsVector const& mVector;
};

// Reads straight into the referenced vector, not into a copy, so the list's lock must be held
// until ReadObject returns.
class CSettingsVectorReader : public virtual Serialization::IDeSerialize
{
public:
  explicit CSettingsVectorReader(SettingsVector& vector) : mVector(vector) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    return Serialization::TVectorDeSerializer<SettingsVector>(&mVector, kVectorPrefix).DeSerialize(stream);
  }

private:
  SettingsVector& mVector;
};

void Copy(Core::CCharString& target, char const* text)
{
  target = text != nullptr ? text : "";
}

} // namespace

// dataPath is kept by reference and must outlive this object. The program change channel starts at
// -1, which is off.
CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(IAudioPluginDataPath const& dataPath, char const* dataFolder)
    : mDataPath(dataPath), mProgramChangeChannel(-1), mOutputRefreshRate(50.0), mDefaultOutputRefreshRate(50.0)
{
  Copy(mSkinFile, dataPath.GetDefaultSkinFilePath());
  if (dataFolder != nullptr)
    Copy(mDataFolder, dataFolder);
  else
  {
    // The returned array belongs to the caller; it is freed here once its text has been copied.
    std::unique_ptr<char[]> folder(GetPluginDataFolders());
    Copy(mDataFolder, folder.get());
  }
}

CAudioPluginDefaultSettings::~CAudioPluginDefaultSettings() {}

// Each list is handled in its own scope so that the input lock is released before the output lock
// is taken. The reset call inside each scope takes the same lock again on the same thread, so the
// critical section must be re-entrant.
void CAudioPluginDefaultSettings::SetParamInfos(
    Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& inputs,
    Containers::IConstVector<DataModel::Objects::IConstParamInfo> const& outputs)
{
  {
    Core::CAutoLock lock(mInputLock);
    // The infos are stored before the reset, which reads each range from them and stops at the
    // shorter of the two lists.
    mInputInfos.SetSize(inputs.GetCount(), true);
    for (int i = 0; i < inputs.GetCount(); ++i)
      mInputInfos.GetElement(i) = inputs.GetItem(i);
    mInputCCSettings.SetSize(inputs.GetCount(), true);
    ResetInputCCSettings(mInputCCSettings);
  }
  {
    Core::CAutoLock lock(mOutputLock);
    mOutputInfos.SetSize(outputs.GetCount(), true);
    for (int i = 0; i < outputs.GetCount(); ++i)
      mOutputInfos.GetElement(i) = outputs.GetItem(i);
    mOutputCCSettings.SetSize(outputs.GetCount(), true);
    ResetOutputCCSettings(mOutputCCSettings);
  }
}

void CAudioPluginDefaultSettings::ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  // Guards the infos and also the target when it is the member list, which ResetDefaults passes
  // without holding the lock.
  Core::CAutoLock lock(mInputLock);
  const int count = std::min(settings.GetCount(), mInputInfos.GetCount());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting& setting = settings.GetItem(i);
    DataModel::Objects::IConstParamInfo const& info = mInputInfos.GetItem(i);
    // Decided by the size of the whole list, not by the index. Up to 128 parameters each get their
    // own controller number on channel 0. With 200, index 130 gets channel 1 + 130 / 128 = 2 and
    // number 2. From index 2048 on, the channel and number pairs repeat.
    const bool allChannels = count <= kControllers;
    setting.SetChannel(allChannels ? 0 : 1 + (i / kControllers) % kChannels);
    setting.SetMidiEnabled(false);
    setting.SetAutomationEnabled(true);
    setting.SetNumber(allChannels ? i : i % kControllers);
    setting.SetMin(info.GetMin());
    setting.SetMax(info.GetMax());
  }
}

void CAudioPluginDefaultSettings::ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CAutoLock lock(mOutputLock);
  const int count = std::min(settings.GetCount(), mOutputInfos.GetCount());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting& setting = settings.GetItem(i);
    DataModel::Objects::IConstParamInfo const& info = mOutputInfos.GetItem(i);
    // Counts from i + 1, so index 0 gets channel 1, number 1, and index 127 gets channel 2, number
    // 0. Unlike inputs, outputs are spread over channels even in a short list.
    setting.SetChannel(1 + ((i + 1) / kControllers) % kChannels);
    setting.SetMidiEnabled(false);
    setting.SetAutomationEnabled(false);
    setting.SetNumber((i + 1) % kControllers);
    setting.SetMin(info.GetMin());
    setting.SetMax(info.GetMax());
  }
}

void CAudioPluginDefaultSettings::CopySettings(Containers::IConstVector<IMIDICCSetting> const& from,
                                               Containers::IVector<IMIDICCSetting>& to)
{
  // Lists of different length are allowed: surplus source entries are ignored and surplus target
  // entries keep their values.
  const int count = std::min(from.GetCount(), to.GetCount());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting const& source = from.GetItem(i);
    IMIDICCSetting& target = to.GetItem(i);
    target.SetType(source.GetType());
    target.SetChannel(source.GetChannel());
    target.SetMidiEnabled(source.IsMidiEnabled());
    target.SetAutomationEnabled(source.IsAutomationEnabled());
    target.SetNumber(source.GetNumber());
    target.SetCurve(source.GetCurve());
    target.SetMax(source.GetMax());
    target.SetMin(source.GetMin());
  }
}

void CAudioPluginDefaultSettings::SetInputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings)
{
  Core::CAutoLock lock(mInputLock);
  CopySettings(settings, mInputCCSettings);
  // Fires after the copy, so a listener that reads the list gets the new values. As the lock is
  // still held, a listener must not wait for another thread that needs it.
  mInputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings)
{
  Core::CAutoLock lock(mOutputLock);
  CopySettings(settings, mOutputCCSettings);
  mOutputChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CAutoLock lock(mInputLock);
  CopySettings(mInputCCSettings, settings);
}

void CAudioPluginDefaultSettings::GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const
{
  Core::CAutoLock lock(mOutputLock);
  CopySettings(mOutputCCSettings, settings);
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
  // The exchange returns the previous rate in one atomic step, so two threads setting the same new
  // rate cause one notification, not two.
  if (mOutputRefreshRate.exchange(rate) != rate)
    mRefreshRateChangedEvent.Notify();
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int channel)
{
  mProgramChangeChannel.store(channel);
}

void CAudioPluginDefaultSettings::SetSkinFile(char const* path)
{
  Core::CAutoLock lock(mSkinLock);
  Copy(mSkinFile, path);
}

void CAudioPluginDefaultSettings::GetSkinFile(char*& out) const
{
  Core::CAutoLock lock(mSkinLock);
  // The copy is made under the lock; handing out the member's own text would let a later
  // SetSkinFile change it under the reader.
  out = mSkinFile.Duplicate();
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(char*& out) const
{
  out = Core::CCharString(mDataPath.GetDefaultSkinFilePath()).Duplicate();
}

void CAudioPluginDefaultSettings::ResetDefaults()
{
  SetSkinFile(mDataPath.GetDefaultSkinFilePath());
  ResetInputCCSettings(mInputCCSettings);
  ResetOutputCCSettings(mOutputCCSettings);
  // Stored directly instead of through SetOutputRefreshRate, so a reset raises no rate event.
  mOutputRefreshRate.store(mDefaultOutputRefreshRate.load());
}

bool CAudioPluginDefaultSettings::Load()
{
  char const* path = mDataPath.GetGlobalSettingsFilePath();
  if (path == nullptr || path[0] == '\0')
    return false;
  // Comes after the path check, so without a path the current settings stay. Once there is a path,
  // a file that cannot be loaded leaves the defaults in place and the result is false.
  ResetDefaults();
  Serialization::CXmlDataObject document(kRootName);
  if (!document.LoadFile(path))
    return false;
  return DeSerialize(document);
}

bool CAudioPluginDefaultSettings::Save()
{
  char const* path = mDataPath.GetGlobalSettingsFilePath();
  if (path == nullptr || path[0] == '\0')
    return false;
  Serialization::CXmlDataObject document(kRootName, Serialization::CXmlDataObject::kAttributesMode);
  Serialize(document);
  char* text = nullptr;
  if (!document.Print(text))
    return false;
  // Takes over the printed text so that it is freed on return, whether or not the write succeeds.
  std::unique_ptr<char[]> owned(text);
  return System::WriteFileAtomically(path, owned.get(), std::strlen(owned.get()));
}

bool CAudioPluginDefaultSettings::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kVersion);
  {
    Core::CAutoLock lock(mSkinLock);
    // Both paths are normalised before they are compared. A skin at /P/Data/Skins/a.xml with data
    // folder /P/Data/ is stored as Skins/a.xml, and DeSerialize joins it to whatever the data
    // folder is then, so the setting still resolves if that folder has moved.
    System::CFilePath skin(mSkinFile.GetText());
    skin.Normalize();
    System::CFilePath dataFolder(mDataFolder.GetText());
    dataFolder.Normalize();
    skin.MakeRelativeTo(dataFolder.GetText());
    // The write stands left of && so that it runs even after an earlier failure; the other order
    // would skip the remaining fields.
    result = stream.WriteString("skinFile", skin.GetText()) && result;
  }
  {
    Core::CAutoLock lock(mInputLock);
    result = stream.WriteObject("inputCCSettings", CSettingsVectorWriter(mInputCCSettings.GetVector())) && result;
  }
  {
    Core::CAutoLock lock(mOutputLock);
    result = stream.WriteObject("outputCCSettings", CSettingsVectorWriter(mOutputCCSettings.GetVector())) && result;
  }
  result = stream.WriteDouble("outputRefreshRate", mOutputRefreshRate.load()) && result;
  result = stream.WriteInt("programChangeChannel", mProgramChangeChannel.load()) && result;
  return result;
}

bool CAudioPluginDefaultSettings::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // An incremental stream may carry only some fields. Those it lacks keep their current values.
  const bool incremental = stream.IsIncremental();
  bool result = true;
  // Stays 0 when the field is missing, so a full document without a version is treated as older
  // than every version check below.
  int version = 0;
  result = stream.ReadInt("version", version) && result;

  char* text = nullptr;
  if (stream.ReadString("skinFile", text))
  {
    std::unique_ptr<char[]> owned(text);
    char const* skin = owned.get() != nullptr ? owned.get() : "";
    // Three forms are accepted: empty, absolute, and relative to the data folder. The relative
    // form is checked before it is joined, so "../a.xml" is refused and the current skin stays.
    if (skin[0] == 0)
      SetSkinFile(mDataPath.GetDefaultSkinFilePath());  // no skin named: the default one
    else if (skin[0] == '/')
      SetSkinFile(skin);
    else if (System::IsPathInsideFolder(skin, mDataFolder.GetText()))
    {
      System::CFilePath joined(mDataFolder.GetText());
      joined.Normalize();
      joined.Append(skin);
      SetSkinFile(joined.GetText());
    }
    else
      result = false;  // a relative path that leaves the data folder
  }
  else
    result = false;

  {
    Core::CAutoLock lock(mInputLock);
    CSettingsVectorReader reader(mInputCCSettings.GetVector());
    result = stream.ReadObject("inputCCSettings", reader) && result;
  }
  {
    Core::CAutoLock lock(mOutputLock);
    CSettingsVectorReader reader(mOutputCCSettings.GetVector());
    result = stream.ReadObject("outputCCSettings", reader) && result;
  }

  // Full documents before version 3 have no rate, so the default is used without counting as an
  // error. An incremental stream may omit its version, so there the field itself is tried.
  if (version < 3 && !incremental)
    mOutputRefreshRate.store(mDefaultOutputRefreshRate.load());
  else
  {
    double rate = 0.0;
    if (!stream.ReadDouble("outputRefreshRate", rate))
      result = false;
    else if (std::isfinite(rate) && rate > 0.0 && rate <= kMaxRefreshRate)
      mOutputRefreshRate.store(rate);
    else
      result = false;
  }

  // Same scheme as the rate, with -1 (off) for full documents older than the field.
  if (version < 4 && !incremental)
    mProgramChangeChannel.store(-1);
  else
  {
    int channel = 0;
    if (!stream.ReadInt("programChangeChannel", channel))
      result = false;
    else if (channel >= -1 && channel <= 16)
      mProgramChangeChannel.store(channel);
    else
      result = false;
  }
  // Missing fields are normal in an incremental stream, so it reports success whatever result
  // holds. A full document succeeds only if no field failed.
  return result || incremental;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
