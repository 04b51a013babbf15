#pragma once
// Test helpers of the editor's menus and settings dialogs: fake global settings, presets, data paths and
// undo history, a reader of native menus (titles, check marks, enabled state, sub-menus) and a scripted
// menu choice.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IPresetsManager.h"
#include "Corvel/Containers/Folder.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Platform/AppKit/AppKit.h"

namespace SkinGUIMenusTestSupport {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;

inline char* NewText(std::string const& text)
{
  char* const copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

inline std::string TestDataFile(char const* name)
{
  char const* const data = std::getenv("CORVEL_TEST_DATA");
  return std::string(data != nullptr ? data : "") + "/Audio/Plugin/GUI/" + name;
}

template <class T>
class TOwnedVector : public Containers::IVector<T>
{
public:
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  T const& GetItem(int index) const override { return *mItems[static_cast<size_t>(index)]; }
  T& GetItem(int index) override { return *mItems[static_cast<size_t>(index)]; }
  std::vector<std::unique_ptr<T>> mItems;
};

// Global settings held in memory; counts the saves.
class CFakeSettings : public IAudioPluginDefaultSettings
{
public:
  explicit CFakeSettings(int inputs = 0, int outputs = 0)
  {
    for (int i = 0; i < inputs; ++i)
      mInput.mItems.emplace_back(new CMIDICCSetting);
    for (int i = 0; i < outputs; ++i)
      mOutput.mItems.emplace_back(new CMIDICCSetting);
  }
  bool Load() override { return true; }
  bool Save() override
  {
    ++mSaves;
    return true;
  }
  void SetSkinFile(char const* path) override { mSkinFile = path != nullptr ? path : ""; }
  void SetInputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) override
  {
    Copy(settings, mInput);
  }
  void SetOutputCCSettings(Containers::IConstVector<IMIDICCSetting> const& settings) override
  {
    Copy(settings, mOutput);
  }
  void SetOutputRefreshRate(double rate) override { mRate = rate; }
  void SetProgramChangeChannel(int channel) override { mChannel = channel; }
  void GetSkinFile(char*& out) const override { out = NewText(mSkinFile); }
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override { Copy(mInput, settings); }
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) const override
  {
    Copy(mOutput, settings);
  }
  double GetOutputRefreshRate() const override { return mRate; }
  int GetProgramChangeChannel() const override { return mChannel; }
  void GetDefaultSkinFile(char*& out) const override { out = NewText(mDefaultSkinFile); }
  void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  double GetDefaultOutputRefreshRate() const override { return 20.0; }
  Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOtherChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mEvent; }

  static void Copy(Containers::IConstVector<IMIDICCSetting> const& from, Containers::IVector<IMIDICCSetting>& to)
  {
    for (int i = 0; i < from.GetCount() && i < to.GetCount(); ++i)
    {
      to.GetItem(i).SetChannel(from.GetItem(i).GetChannel());
      to.GetItem(i).SetNumber(from.GetItem(i).GetNumber());
      to.GetItem(i).SetMidiEnabled(from.GetItem(i).IsMidiEnabled());
    }
  }

  std::string mSkinFile;
  std::string mDefaultSkinFile;
  int mChannel = -1;
  double mRate = 20.0;
  int mSaves = 0;
  TOwnedVector<IMIDICCSetting> mInput;
  TOwnedVector<IMIDICCSetting> mOutput;
  Core::CEventProvider mEvent;
};

class CFakePreset : public IPreset
{
public:
  explicit CFakePreset(std::string name) : mName(std::move(name)) {}
  char const* GetName() const override { return mName.c_str(); }
  bool Load() override
  {
    ++mLoads;
    return true;
  }
  std::string mName;
  int mLoads = 0;
};

typedef Containers::Folder<int, int> CFakeFolder;

// Presets held in memory: built-in presets and preset files, each with its folder tree.
class CFakePresetsManager : public IPresetsManager
{
public:
  // Appends a preset to the list and its index to folder.
  static void Add(TOwnedVector<IPreset>& list, CFakeFolder& folder, std::string const& name)
  {
    list.mItems.emplace_back(new CFakePreset(name));
    folder.AddItem(list.GetCount() - 1);
  }
  Containers::IConstVector<IPreset> const& GetFactoryPresets() const override { return mLegacy; }
  Containers::IFolder<int> const& GetFactoryPresetsTree() const override { return mLegacyTree; }
  Containers::IConstVector<IPreset> const& GetUserPresets() const override { return mFiles; }
  Containers::IFolder<int> const& GetUserPresetsTree() const override { return mFilesTree; }
  void RefreshPresets() override { ++mRescans; }
  char* GetCurrentPresetName() const override { return NewText(mName); }
  char* GetCurrentPresetFilePath() const override { return NewText(mPath); }
  void PreviousPreset() override {}
  void NextPreset() override {}
  Core::IEventProvider& GetPresetChangedEvent() override { return mChanged; }
  bool SavePresetFile(char const*) override { return true; }
  bool LoadPresetFile(char const*) override { return true; }
  bool SaveDefaultPreset() override { return true; }
  bool LoadDefaultPreset() override { return true; }
  void DeleteDefaultPreset() override {}

  TOwnedVector<IPreset> mLegacy;
  CFakeFolder mLegacyTree;
  TOwnedVector<IPreset> mFiles;
  CFakeFolder mFilesTree;
  int mRescans = 0;
  std::string mName;
  std::string mPath;
  Core::CEventProvider mChanged;
};

class CFakeDataPath : public IAudioPluginDataPath
{
public:
  char const* GetModelFilePath() const override { return ""; }
  char const* GetSharedModelFilePath() const override { return ""; }
  char const* GetGlobalModelFilePath() const override { return ""; }
  char const* GetManualFilePath() const override { return mManual.c_str(); }
  char const* GetAboutSkinFilePath() const override { return ""; }
  char const* GetDefaultSkinFilePath() const override { return ""; }
  char const* GetFactoryPresetsFolder() const override { return mFactoryPresets.c_str(); }
  char const* GetFactorySkinsFolder() const override { return mFactorySkins.c_str(); }
  char const* GetLegalFolder() const override { return mLegal.c_str(); }
  char const* GetGlobalSettingsFilePath() const override { return ""; }
  char const* GetSettingsFolder() const override { return ""; }
  char const* GetUserFolder() const override { return ""; }
  char const* GetUserPresetsFolder() const override { return mUserPresets.c_str(); }
  char const* GetUserSkinsFolder() const override { return mUserSkins.c_str(); }

  std::string mManual, mFactoryPresets, mFactorySkins, mLegal, mUserPresets, mUserSkins;
};

// Counts the states pushed.
class CFakeHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return mPushes > 0; }
  void Redo() override {}
  void Undo() override {}
  void PushState() override { ++mPushes; }
  void UpdateCurrentState() override {}
  void Clear() override {}
  bool IsRestoring() const override { return mRestoring; }
  Core::IEventProvider& GetRedoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetUndoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetHistoryChangedEvent() override { return mEvent; }
  int mPushes = 0;
  bool mRestoring = false;
  Core::CEventProvider mEvent;
};

struct SCounter : Core::ICommand
{
  void Execute() override { ++mRuns; }
  int mRuns = 0;
};

// A plug-in state that writes and reads nothing.
class CFakePresetObject : public Serialization::ISerializable
{
public:
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return true; }
};

// One item of a native menu, with its sub-menu's items.
struct SRow
{
  std::string mTitle;
  bool mSeparator = false;
  bool mEnabled = true;
  bool mChecked = false;
  std::vector<SRow> mSubmenu;
};

inline std::vector<SRow> ReadMenu(id menu)
{
  std::vector<SRow> rows;
  NSInteger const count = ObjCSend<NSInteger>(menu, "numberOfItems");
  for (NSInteger i = 0; i < count; ++i)
  {
    id const item = ObjCSend<id, NSInteger>(menu, "itemAtIndex:", i);
    SRow row;
    row.mSeparator = ObjCSend<BOOL>(item, "isSeparatorItem") == YES;
    if (!row.mSeparator)
    {
      char const* const title = NSStringUTF8(ObjCSend<id>(item, "title"));
      row.mTitle = title != nullptr ? title : "";
      row.mEnabled = ObjCSend<BOOL>(item, "isEnabled") == YES;
      row.mChecked = ObjCSend<NSInteger>(item, "state") == NSOnState;
      if (ObjCSend<BOOL>(item, "hasSubmenu") == YES)
        row.mSubmenu = ReadMenu(ObjCSend<id>(item, "submenu"));
    }
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> Titles(std::vector<SRow> const& rows)
{
  std::vector<std::string> titles;
  for (SRow const& row : rows)
    titles.push_back(row.mSeparator ? "-" : row.mTitle);
  return titles;
}

// The row titled title (null when none).
inline SRow const* Find(std::vector<SRow> const& rows, std::string const& title)
{
  for (SRow const& row : rows)
    if (!row.mSeparator && row.mTitle == title)
      return &row;
  return nullptr;
}

// A scripted answer to the next pop-up menu: records what it showed at the top level, then chooses the
// item at mPath (empty: dismisses it).
struct SMenuAnswer
{
  std::vector<int> mPath;
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
  int mAnswered = 0;
};

inline void AnswerMenu(id window, void* context)
{
  SMenuAnswer* const answer = static_cast<SMenuAnswer*>(context);
  ++answer->mAnswered;
  Platform::AppKit::GetMenuInfo(window, answer->mShown);
  if (answer->mPath.empty() || !Platform::AppKit::ChooseMenuItem(window, answer->mPath))
    Platform::AppKit::DismissMenu(window);
}

inline void PushMenuAnswer(SMenuAnswer& answer)
{
  Platform::AppKit::PushModalScript(&AnswerMenu, &answer);
}

} // namespace SkinGUIMenusTestSupport
