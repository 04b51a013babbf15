// editor_menu_dump [--presets DIR] [--skins DIR]: prints the main menu and the presets menu of a plug-in
// editor connected to a fake core: the preset files found in DIR (no built-in presets), DIR as the user
// skins folder, program changes on all channels, a preset object and an undo history. One line per item,
// indented by sub-menu depth: the title, "[x]" when checked, "(disabled)" when disabled; "----" for a
// separator and ">" after a sub-menu's title.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/PresetFolders.h"
#include "Corvel/GUI/OSX/CMenu.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Platform/AppKit/AppKit.h"

namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;

// Copies the text with its terminator into a new char array, which whoever receives it must
// release with delete[]. An empty text still gives a one-byte array holding the terminator, never
// null.
char* NewText(std::string const& text)
{
  char* const copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Presets come only from the scanned folder. The factory getters return members that nothing here
// fills, and navigation, load and save do nothing or report failure.
class CDumpPresets : public IPresetsManager
{
public:
  // Scans at once, so the list and tree are ready before the editor asks for them. The call sits
  // in the body because RefreshPresets needs all the members constructed.
  explicit CDumpPresets(std::string folder) : mFolder(std::move(folder)) { RefreshPresets(); }
  Containers::IConstVector<IPreset> const& GetFactoryPresets() const override { return mNone; }
  Containers::IFolder<int> const& GetFactoryPresetsTree() const override { return mNoneTree; }
  Containers::IConstVector<IPreset> const& GetUserPresets() const override { return mFiles; }
  Containers::IFolder<int> const& GetUserPresetsTree() const override { return mTree; }
  void RefreshPresets() override
  {
    // Tree and list are emptied together because one scan fills both. A repeated refresh therefore
    // starts from nothing, and an empty folder name leaves both empty.
    mTree.Clear();
    mFiles.SetSize(0, true);
    if (!mFolder.empty())
      ScanPresetFolder(mFolder.c_str(), mTree, mFiles, nullptr, 0, nullptr);
  }
  char* GetCurrentPresetName() const override { return NewText(""); }
  char* GetCurrentPresetFilePath() const override { return NewText(""); }
  void PreviousPreset() override {}
  void NextPreset() override {}
  Core::IEventProvider& GetPresetChangedEvent() override { return mChanged; }
  bool SavePresetFile(char const*) override { return false; }
  bool LoadPresetFile(char const*) override { return false; }
  bool SaveDefaultPreset() override { return false; }
  bool LoadDefaultPreset() override { return false; }
  void DeleteDefaultPreset() override {}

private:
  std::string mFolder;
  CPresetFiles mNone;
  CPresetFolder mNoneTree;
  CPresetFiles mFiles;
  CPresetFolder mTree;
  Core::CEventProvider mChanged;
};

// Fixed answers for the editor: setters drop their argument, and Load and Save report success
// without touching a file. The four events are one shared object, which this class never raises.
class CDumpSettings : public IAudioPluginDefaultSettings
{
public:
  bool Load() override { return true; }
  bool Save() override { return true; }
  void SetSkinFile(char const*) override {}
  void SetInputCCSettings(Containers::IConstVector<IMIDICCSetting> const&) override {}
  void SetOutputCCSettings(Containers::IConstVector<IMIDICCSetting> const&) override {}
  void SetOutputRefreshRate(double) override {}
  void SetProgramChangeChannel(int) override {}
  // Overwrites the caller's pointer without releasing what it held, and hands over a new array on
  // each call.
  void GetSkinFile(char*& out) const override { out = NewText(""); }
  // Leaves the vector exactly as the caller passed it, as do the other three getters and resets of
  // this kind.
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  double GetOutputRefreshRate() const override { return 50.0; }
  int GetProgramChangeChannel() const override { return 0; }
  void GetDefaultSkinFile(char*& out) const override { out = NewText(""); }
  void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>&) const override {}
  double GetDefaultOutputRefreshRate() const override { return 50.0; }
  Core::IEventProvider& GetInputCCSettingsChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOutputCCSettingsChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOtherChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetOutputRefreshRateChangedEvent() override { return mEvent; }

private:
  Core::CEventProvider mEvent;
};

class CDumpPaths : public IAudioPluginDataPath
{
public:
  explicit CDumpPaths(std::string skins) : mSkins(std::move(skins))
  {
    // Ends the folder with one slash: "/tmp/skins" becomes "/tmp/skins/", while "/tmp/skins/"
    // stays as it is. The empty test comes first because back() needs a character, and because an
    // unset folder must not turn into "/", the root.
    if (!mSkins.empty() && mSkins.back() != '/')
      mSkins += '/';
  }
  char const* GetModelFilePath() const override { return ""; }
  char const* GetSharedModelFilePath() const override { return ""; }
  char const* GetGlobalModelFilePath() const override { return ""; }
  char const* GetManualFilePath() const override { return ""; }
  char const* GetAboutSkinFilePath() const override { return ""; }
  char const* GetDefaultSkinFilePath() const override { return ""; }
  char const* GetFactoryPresetsFolder() const override { return ""; }
  char const* GetFactorySkinsFolder() const override { return ""; }
  char const* GetLegalFolder() const override { return ""; }
  char const* GetGlobalSettingsFilePath() const override { return ""; }
  char const* GetSettingsFolder() const override { return ""; }
  char const* GetUserFolder() const override { return ""; }
  char const* GetUserPresetsFolder() const override { return ""; }
  // The pointer stays valid as long as this object lives, since mSkins is not changed after
  // construction.
  char const* GetUserSkinsFolder() const override { return mSkins.c_str(); }

private:
  std::string mSkins;
};

// Reports success both ways but writes and reads no data.
class CDumpState : public Serialization::ISerializable
{
public:
  bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return true; }
};

// A history with nothing to undo or redo; its three events are one object.
class CDumpHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return false; }
  void Redo() override {}
  void Undo() override {}
  void PushState() override {}
  void UpdateCurrentState() override {}
  void Clear() override {}
  bool IsRestoring() const override { return false; }
  Core::IEventProvider& GetRedoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetUndoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetHistoryChangedEvent() override { return mEvent; }

private:
  Core::CEventProvider mEvent;
};

// Walks the menu depth first: a sub-menu's items are printed right after its title and before the
// next item of the parent.
void PrintMenu(id menu, int depth)
{
  NSInteger const count = ObjCSend<NSInteger>(menu, "numberOfItems");
  for (NSInteger i = 0; i < count; ++i)
  {
    id const item = ObjCSend<id, NSInteger>(menu, "itemAtIndex:", i);
    // Two spaces per level: depth 1 gives 2 spaces, its sub-menus 4.
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    if (ObjCSend<BOOL>(item, "isSeparatorItem") == YES)
    {
      std::printf("%s----\n", line.c_str());
      continue;
    }
    char const* const title = NSStringUTF8(ObjCSend<id>(item, "title"));
    // Appending a null pointer to a std::string is undefined, so a missing title counts as empty.
    line += title != nullptr ? title : "";
    bool const submenu = ObjCSend<BOOL>(item, "hasSubmenu") == YES;
    if (submenu)
      line += " >";
    // Only the on state is marked; any other state prints like unchecked. The marks keep a fixed
    // order, as in "Name > [x] (disabled)".
    if (ObjCSend<NSInteger>(item, "state") == NSOnState)
      line += " [x]";
    if (ObjCSend<BOOL>(item, "isEnabled") != YES)
      line += " (disabled)";
    std::printf("%s\n", line.c_str());
    if (submenu)
      PrintMenu(ObjCSend<id>(item, "submenu"), depth + 1);
  }
}

int Usage()
{
  std::fprintf(stderr, "usage: editor_menu_dump [--presets DIR] [--skins DIR]\n");
  return 2;
}

} // namespace

int main(int argc, char** argv)
{
  std::string presetsFolder;
  std::string skinsFolder;
  for (int i = 1; i < argc; ++i)
  {
    // An option given last without a value fails both tests and ends in the usage message. The ++i
    // consumes the value, so it is never read as an option; a repeated option keeps its last
    // value.
    if (std::strcmp(argv[i], "--presets") == 0 && i + 1 < argc)
      presetsFolder = argv[++i];
    else if (std::strcmp(argv[i], "--skins") == 0 && i + 1 < argc)
      skinsFolder = argv[++i];
    else
      return Usage();
  }
  Platform::AppKit::SetHeadless(true);

  // The connections hold plain pointers to these objects, so they are declared before the editor:
  // locals are destroyed in reverse order, and the editor goes first.
  CDumpPresets presets(presetsFolder);
  CDumpSettings settings;
  CDumpPaths paths(skinsFolder);
  CDumpState state;
  CDumpHistory history;
  CGUIConnections connections;
  connections.presetsManager = &presets;
  connections.defaultSettings = &settings;
  connections.dataPath = &paths;
  connections.presetObject = &state;
  connections.historyManager = &history;

  std::unique_ptr<CAudioPluginSkinGUI> editor(new CAudioPluginSkinGUI());
  // Must precede both menu calls, which are to show what the connected objects report.
  editor->SetConnections(&connections);
  {
    GUI::CPopupMenu menu;
    editor->BuildMainMenu(menu);
    std::printf("Main menu\n");
    PrintMenu(static_cast<id>(menu.GetNativeMenu()), 1);
    // Done after printing, while the menu and the editor both still exist; the menu is destroyed
    // at the closing brace.
    menu.DetachListeners(true);
  }
  {
    GUI::CPopupMenu menu;
    editor->FillPresetsMenu(menu);
    std::printf("Presets menu\n");
    PrintMenu(static_cast<id>(menu.GetNativeMenu()), 1);
    menu.DetachListeners(true);
  }
  // Disconnects the editor while the connections and the objects behind them are still alive.
  editor->SetConnections(nullptr);
  // Pushes the text out before the editor and the other locals are destroyed.
  std::fflush(stdout);
  return 0;
}
