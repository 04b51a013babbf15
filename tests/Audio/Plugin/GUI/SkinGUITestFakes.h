#pragma once
// The fakes the skin editor's tests share: presets, global settings in memory, data paths, an undo history, a
// plug-in state, a counting command, a recorder of message boxes and the test data folder.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/System/AtomicFileWrite.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IPresetsManager.h"
#include "Corvel/Containers/Folder.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Platform/AppKit/AppKit.h"
#include "../../../Support/TestData.h"

namespace SkinGUITestFakes {

typedef Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IMIDICCSetting> ConstMIDICCSettings;
typedef Corvel::Containers::IVector<Corvel::Audio::Plugin::IMIDICCSetting> MIDICCSettings;

// A copy of text the caller frees with delete[].
inline char* NewText(std::string const& text)
{
  char* const copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A file of the editor's test data folder.
inline std::string DataFile(char const* name)
{
  return CorvelTest::TestDataFolder() + "/Audio/Plugin/GUI/" + name;
}

template <class T>
class TOwnedVector : public Corvel::Containers::IVector<T>
{
public:
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  T const& GetItem(int index) const override { return *mItems[static_cast<size_t>(index)]; }
  T& GetItem(int index) override { return *mItems[static_cast<size_t>(index)]; }
  std::vector<std::unique_ptr<T>> mItems;
};

// A preset of a list: counts its loads.
class CFakePreset : public Corvel::Audio::Plugin::IPreset
{
public:
  explicit CFakePreset(std::string name) : mName(std::move(name)) {}
  char const* GetName() const override { return mName.c_str(); }
  bool Load() override
  {
    ++mLoads;
    return !mFails;
  }
  std::string mName;
  int mLoads = 0;
  bool mFails = false;  // a damaged preset file, or one of another build
};

typedef Corvel::Containers::Folder<int, int> CFakeFolder;

// Built-in presets and preset files listed in memory, each with its folder tree, over preset files of a
// folder: a preset file holds the word "preset"; anything else does not load. The current preset's name and
// file are under a lock: another thread may change them.
class CFakePresetsManager : public Corvel::Audio::Plugin::IPresetsManager
{
public:
  typedef Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IPreset> Presets;

  // Appends a preset to the list and its index to folder.
  static void Add(TOwnedVector<Corvel::Audio::Plugin::IPreset>& list, CFakeFolder& folder, std::string const& name)
  {
    list.mItems.emplace_back(new CFakePreset(name));
    folder.AddItem(list.GetCount() - 1);
  }
  Presets const& GetFactoryPresets() const override { return mLegacy; }
  Corvel::Containers::IFolder<int> const& GetFactoryPresetsTree() const override { return mLegacyTree; }
  Presets const& GetUserPresets() const override { return mFiles; }
  Corvel::Containers::IFolder<int> const& GetUserPresetsTree() const override { return mFilesTree; }
  void RefreshPresets() override { ++mRescans; }
  char* GetCurrentPresetName() const override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return NewText(mName);
  }
  char* GetCurrentPresetFilePath() const override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return NewText(mFile);
  }
  void PreviousPreset() override { Select("Previous", ""), mCalls.push_back("previous"); }
  void NextPreset() override { Select("Next", ""), mCalls.push_back("next"); }
  Corvel::Core::IEventProvider& GetPresetChangedEvent() override { return mChanged; }
  bool SavePresetFile(char const* path) override
  {
    mCalls.push_back(std::string("save ") + path);
    if (mSaveFails)
      return false;
    // The product's writer: a refused write leaves its reason in errno.
    if (!Corvel::System::WriteFileAtomically(path, "preset", 6))
      return false;
    Select(Stem(path), path);
    return true;
  }
  bool LoadPresetFile(char const* path) override
  {
    mCalls.push_back(std::string("load ") + path);
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    if (!file || content.str() != "preset")
      return false;
    Select(Stem(path), path);
    return true;
  }
  bool SaveDefaultPreset() override
  {
    mCalls.push_back("save default");
    return true;
  }
  bool LoadDefaultPreset() override { return false; }
  void DeleteDefaultPreset() override { mCalls.push_back("delete default"); }

  // Makes name and file current and fires the change event, on the calling thread.
  void Select(std::string const& name, std::string const& file)
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mName = name;
      mFile = file;
    }
    mChanged.Notify();
  }
  static std::string Stem(std::string const& path)
  {
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
  }

  TOwnedVector<Corvel::Audio::Plugin::IPreset> mLegacy;
  CFakeFolder mLegacyTree;
  TOwnedVector<Corvel::Audio::Plugin::IPreset> mFiles;
  CFakeFolder mFilesTree;
  int mRescans = 0;
  std::vector<std::string> mCalls;
  bool mSaveFails = false;
  Corvel::System::CMTEventProvider mChanged;

private:
  mutable std::mutex mMutex;
  std::string mName;
  std::string mFile;
};

// Global settings held in memory; counts the saves. The default skin is the skin file unless set. MIDI CC
// settings are kept (inputs and outputs given at construction), or, with a base of 0 or more, read as
// controller numbers base + index.
class CFakeSettings : public Corvel::Audio::Plugin::IAudioPluginDefaultSettings
{
public:
  explicit CFakeSettings(int inputs = 0, int outputs = 0)
  {
    for (int i = 0; i < inputs; ++i)
      mInput.mItems.emplace_back(new Corvel::Audio::Plugin::CMIDICCSetting);
    for (int i = 0; i < outputs; ++i)
      mOutput.mItems.emplace_back(new Corvel::Audio::Plugin::CMIDICCSetting);
  }
  bool Load() override { return true; }
  bool Save() override
  {
    ++mSaves;
    return true;
  }
  void SetSkinFile(char const* path) override { mSkinFile = path != nullptr ? path : ""; }
  void SetInputCCSettings(ConstMIDICCSettings const& settings) override { Copy(settings, mInput); }
  void SetOutputCCSettings(ConstMIDICCSettings const& settings) override { Copy(settings, mOutput); }
  void SetOutputRefreshRate(double rate) override { mRate = rate; }
  void SetProgramChangeChannel(int channel) override { mChannel = channel; }
  void GetSkinFile(char*& out) const override { out = NewText(mSkinFile); }
  void GetInputCCSettings(MIDICCSettings& settings) const override { Read(mInput, mInputBase, settings); }
  void GetOutputCCSettings(MIDICCSettings& settings) const override { Read(mOutput, mOutputBase, settings); }
  double GetOutputRefreshRate() const override { return mRate; }
  int GetProgramChangeChannel() const override { return mChannel; }
  void GetDefaultSkinFile(char*& out) const override
  {
    out = NewText(mDefaultSkinFile.empty() ? mSkinFile : mDefaultSkinFile);
  }
  void ResetInputCCSettings(MIDICCSettings&) const override {}
  void ResetOutputCCSettings(MIDICCSettings&) const override {}
  double GetDefaultOutputRefreshRate() const override { return mDefaultRate; }
  Corvel::Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOtherChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mEvent; }

  static void Copy(ConstMIDICCSettings const& from, MIDICCSettings& to)
  {
    for (int i = 0; i < from.GetCount() && i < to.GetCount(); ++i)
    {
      to.GetItem(i).SetChannel(from.GetItem(i).GetChannel());
      to.GetItem(i).SetNumber(from.GetItem(i).GetNumber());
      to.GetItem(i).SetMidiEnabled(from.GetItem(i).IsMidiEnabled());
    }
  }
  static void Read(ConstMIDICCSettings const& kept, int base, MIDICCSettings& settings)
  {
    if (base < 0)
      return Copy(kept, settings);
    for (int i = 0; i < settings.GetCount(); ++i)
      settings.GetItem(i).SetNumber(base + i);
  }

  std::string mSkinFile;
  std::string mDefaultSkinFile;
  int mChannel = -1;
  double mRate = 50.0;
  double mDefaultRate = 50.0;
  int mSaves = 0;
  int mInputBase = -1;
  int mOutputBase = -1;
  TOwnedVector<Corvel::Audio::Plugin::IMIDICCSetting> mInput;
  TOwnedVector<Corvel::Audio::Plugin::IMIDICCSetting> mOutput;
  Corvel::Core::CEventProvider mEvent;
};

// Data paths: the folders and files set, "" for the others.
class CFakeDataPath : public Corvel::Audio::Plugin::IAudioPluginDataPath
{
public:
  CFakeDataPath() = default;
  CFakeDataPath(std::string factorySkins, std::string userSkins)
      : mFactorySkins(std::move(factorySkins)), mUserSkins(std::move(userSkins))
  {
  }
  char const* GetModelFilePath() const override { return ""; }
  char const* GetSharedModelFilePath() const override { return ""; }
  char const* GetGlobalModelFilePath() const override { return ""; }
  char const* GetManualFilePath() const override { return mManual.c_str(); }
  char const* GetAboutSkinFilePath() const override { return mAboutSkin.c_str(); }
  char const* GetDefaultSkinFilePath() const override { return ""; }
  char const* GetFactoryPresetsFolder() const override { return mFactoryPresets.c_str(); }
  char const* GetFactorySkinsFolder() const override { return mFactorySkins.c_str(); }
  char const* GetLegalFolder() const override { return mLegal.c_str(); }
  char const* GetGlobalSettingsFilePath() const override { return ""; }
  char const* GetSettingsFolder() const override { return ""; }
  char const* GetUserFolder() const override { return mUser.c_str(); }
  char const* GetUserPresetsFolder() const override { return mUserPresets.c_str(); }
  char const* GetUserSkinsFolder() const override { return mUserSkins.c_str(); }

  std::string mFactorySkins, mUserSkins, mManual, mAboutSkin, mFactoryPresets, mLegal, mUserPresets, mUser;
};

// Counts the states pushed, the undos, redos and updates; undo is possible once a state was pushed or when
// set.
class CFakeHistory : public Corvel::Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return mCanRedo; }
  bool CanUndo() const override { return mCanUndo || mPushes > 0; }
  void Redo() override { ++mRedos; }
  void Undo() override { ++mUndos; }
  void PushState() override { ++mPushes; }
  void UpdateCurrentState() override { ++mUpdates; }
  void Clear() override {}
  bool IsRestoring() const override { return mRestoring; }
  Corvel::Core::IEventProvider& GetRedoStateChangedEvent() override { return mRedoEvent; }
  Corvel::Core::IEventProvider& GetUndoStateChangedEvent() override { return mUndoEvent; }
  Corvel::Core::IEventProvider& GetHistoryChangedEvent() override { return mHistoryEvent; }

  bool mCanUndo = false;
  bool mCanRedo = false;
  bool mRestoring = false;
  int mPushes = 0;
  int mUndos = 0;
  int mRedos = 0;
  int mUpdates = 0;
  Corvel::Core::CEventProvider mRedoEvent;
  Corvel::Core::CEventProvider mUndoEvent;
  Corvel::Core::CEventProvider mHistoryEvent;
};

struct SCount : Corvel::Core::ICommand
{
  void Execute() override { ++mRuns; }
  int mRuns = 0;
};

// A plug-in state of one text item "value".
class CFakePresetObject : public Corvel::Serialization::ISerializable
{
public:
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    stream.WriteString("value", mValue.c_str());
    return true;
  }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    char* text = nullptr;
    if (!stream.ReadString("value", text))
      return false;
    mValue = text != nullptr ? text : "";
    delete[] text;
    return true;
  }

  std::string mValue;
};

// What the message boxes showed, in order: title and text.
typedef std::vector<std::pair<std::string, std::string>> Boxes;

// A modal script for the next message box: records it into the Boxes at context and clicks its first button.
inline void RecordBox(id window, void* context)
{
  ::Platform::AppKit::SAlertInfo info;
  if (::Platform::AppKit::GetAlertInfo(window, info))
    static_cast<Boxes*>(context)->emplace_back(info.mMessageText, info.mInformativeText);
  ::Platform::AppKit::ClickAlertButton(window, 0);
}

} // namespace SkinGUITestFakes
