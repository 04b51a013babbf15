/*
 * Backs preset code with small real files and in-memory answers, and records what was asked of it.
 * A save or load is first noted in mCalls, then tried on the file; success makes that file current
 * under the lock and fires the change event after the lock is released. Text returned as a plain
 * char* is a fresh copy the caller must free, while the data paths point into the fake's own
 * strings.
 */
#pragma once
// Fakes for the editor's preset tests: a presets manager over files of a temporary folder (a preset file
// holds the word "preset"; anything else does not load), a data-path object naming the presets folders,
// global settings that keep MIDI CC settings, and a preset object holding one text.

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IPresetsManager.h"
#include "Corvel/Containers/Folder.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CMTEventProvider.h"

namespace SkinGUIPresetsTestSupport {

namespace Plugin = Corvel::Audio::Plugin;
namespace Containers = Corvel::Containers;

// The caller frees the copy with delete[]. The extra byte holds the terminator, so "ab" takes 3
// bytes and an empty text still gives a valid one-byte buffer, not null.
inline char* NewText(std::string const& text)
{
  char* const copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A list that is always empty: no index is valid, so callers must check GetCount before asking for
// an item.
class CNoPresets : public virtual Containers::IConstVector<Plugin::IPreset>
{
public:
  int GetCount() const override { return 0; }
  Plugin::IPreset const& GetItem(int) const override { return *static_cast<Plugin::IPreset const*>(nullptr); }
};

// Current preset name and file under a lock: another thread may change them.
class CFakePresetsManager : public Plugin::IPresetsManager
{
public:
  Containers::IConstVector<Plugin::IPreset> const& GetFactoryPresets() const override { return mNone; }
  Containers::IFolder<int> const& GetFactoryPresetsTree() const override { return mTree; }
  Containers::IConstVector<Plugin::IPreset> const& GetUserPresets() const override { return mNone; }
  Containers::IFolder<int> const& GetUserPresetsTree() const override { return mTree; }
  void RefreshPresets() override {}
  char* GetCurrentPresetName() const override
  {
    // The copy is made while the lock is held, so a Select on another thread cannot change the
    // text halfway. Name and file are locked separately, so two calls may fall on either side of a
    // Select.
    std::lock_guard<std::mutex> lock(mMutex);
    return NewText(mName);
  }
  char* GetCurrentPresetFilePath() const override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return NewText(mFile);
  }
  // Select comes first here, so listeners of the change event run before "previous" is in mCalls.
  // Saves and loads are recorded before their event.
  void PreviousPreset() override { Select("Previous", ""), mCalls.push_back("previous"); }
  void NextPreset() override { Select("Next", ""), mCalls.push_back("next"); }
  Corvel::Core::IEventProvider& GetPresetChangedEvent() override { return mChanged; }
  bool SavePresetFile(char const* path) override
  {
    // Recorded before the failure check, so a refused save shows up in mCalls too.
    mCalls.push_back(std::string("save ") + path);
    if (mSaveFails)
      return false;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Select notifies anyone who might read it.
    std::ofstream(path) << "preset";
    Select(Stem(path), path);
    return true;
  }
  bool LoadPresetFile(char const* path) override
  {
    mCalls.push_back(std::string("load ") + path);
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    // The content must match exactly; even a trailing newline makes the load fail. A failed load
    // leaves the current name and file as they were and fires no event.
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
      // The inner block releases the lock before Notify. A listener that asks for the current name
      // on this thread would otherwise lock the same non-recursive mutex twice and hang.
      std::lock_guard<std::mutex> lock(mMutex);
      mName = name;
      mFile = file;
    }
    mChanged.Notify();
  }
  static std::string Stem(std::string const& path)
  {
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. Only the last extension
    // goes: "/tmp/My.Lead.xml" gives "My.Lead", and a name without a dot stays whole.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
  }

  std::vector<std::string> mCalls;
  bool mSaveFails = false;
  Corvel::System::CMTEventProvider mChanged;

private:
  // Mutable because the const getters lock it as well.
  mutable std::mutex mMutex;
  std::string mName;
  std::string mFile;
  CNoPresets mNone;
  Containers::Folder<int> mTree;
};

class CFakeDataPath : public Plugin::IAudioPluginDataPath
{
public:
  char const* GetModelFilePath() const override { return ""; }
  char const* GetSharedModelFilePath() const override { return ""; }
  char const* GetGlobalModelFilePath() const override { return ""; }
  char const* GetManualFilePath() const override { return ""; }
  char const* GetAboutSkinFilePath() const override { return ""; }
  char const* GetDefaultSkinFilePath() const override { return ""; }
  // The pointer refers to the member string, so it holds only until a test assigns a new folder.
  char const* GetFactoryPresetsFolder() const override { return mFactoryPresets.c_str(); }
  char const* GetFactorySkinsFolder() const override { return ""; }
  char const* GetLegalFolder() const override { return ""; }
  char const* GetGlobalSettingsFilePath() const override { return ""; }
  char const* GetSettingsFolder() const override { return ""; }
  char const* GetUserFolder() const override { return ""; }
  char const* GetUserPresetsFolder() const override { return mUserPresets.c_str(); }
  char const* GetUserSkinsFolder() const override { return ""; }

  std::string mFactoryPresets;
  std::string mUserPresets;
};

// Keeps the skin files; hands out MIDI CC settings whose controller numbers are base + index.
class CFakeSettings : public Plugin::IAudioPluginDefaultSettings
{
public:
  bool Load() override { return true; }
  bool Save() override { return true; }
  void SetSkinFile(char const* path) override { mSkinFile = path != nullptr ? path : ""; }
  void SetInputCCSettings(Containers::IConstVector<Plugin::IMIDICCSetting> const&) override {}
  void SetOutputCCSettings(Containers::IConstVector<Plugin::IMIDICCSetting> const&) override {}
  void SetOutputRefreshRate(double) override {}
  void SetProgramChangeChannel(int) override {}
  // The caller owns the new buffer; whatever out pointed to before is overwritten, not freed.
  void GetSkinFile(char*& out) const override { out = NewText(mSkinFile); }
  void GetInputCCSettings(Containers::IVector<Plugin::IMIDICCSetting>& settings) const override
  {
    Fill(settings, 20);
  }
  void GetOutputCCSettings(Containers::IVector<Plugin::IMIDICCSetting>& settings) const override
  {
    Fill(settings, 40);
  }
  double GetOutputRefreshRate() const override { return 50.0; }
  int GetProgramChangeChannel() const override { return -1; }
  void GetDefaultSkinFile(char*& out) const override { out = NewText(mSkinFile); }
  void ResetInputCCSettings(Containers::IVector<Plugin::IMIDICCSetting>&) const override {}
  void ResetOutputCCSettings(Containers::IVector<Plugin::IMIDICCSetting>&) const override {}
  double GetDefaultOutputRefreshRate() const override { return 50.0; }
  // The four event getters share one event, so a listener registered through several of them is
  // called once for each registration.
  Corvel::Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOtherChangedEvent() override { return mEvent; }
  Corvel::Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mEvent; }

  static void Fill(Containers::IVector<Plugin::IMIDICCSetting>& settings, int base)
  {
    // The caller's list decides how many are filled, and only the number is touched. Three inputs
    // get 20, 21 and 22, three outputs 40, 41 and 42, so the two kinds can be told apart.
    for (int i = 0; i < settings.GetCount(); ++i)
      settings.GetItem(i).SetNumber(base + i);
  }

  std::string mSkinFile;
  Corvel::Core::CEventProvider mEvent;
};

// The plug-in state of the preset tests: one text item "value".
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
    // A missing item returns false and leaves mValue unchanged. On success the text belongs to
    // this method, which copies it and frees it with delete[]; a null text is stored as empty.
    if (!stream.ReadString("value", text))
      return false;
    mValue = text != nullptr ? text : "";
    delete[] text;
    return true;
  }

  std::string mValue;
};

} // namespace SkinGUIPresetsTestSupport
