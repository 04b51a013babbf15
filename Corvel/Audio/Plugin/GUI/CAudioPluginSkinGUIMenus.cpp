// The editor's main menu and presets menu, the skin choice behind the skin items, the MIDI program-change
// channel choice, preset loading from the list and the undo step recorded after such changes.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/Private/UserInputCommand.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CMenu.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/System/CDirectoryWalker.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// Builds the editor's pop-up menus and carries out what is chosen in them. BuildMainMenu and
// FillPresetsMenu create fresh items at each opening from the presets manager, the skin folders
// and the settings, and each item holds a command that calls back into the editor. Skin choices
// change mSkinFile and mUseGlobalSkin, go through the loading chain where needed, then set the
// modified flag and record an undo state. Preset choices load the preset, clear that flag and post
// the undo step.
typedef DataModel::Objects::CAction CMenusAction;

// A new action named text that runs command (owned).
CMenusAction* NewMenusAction(char const* text, Core::ICommand* command)
{
  CMenusAction* const action = new CMenusAction(command, 1);
  action->GetActionInfo().SetName(text);
  return action;
}

// A new action named text that runs function of the editor with argument.
template <class A>
CMenusAction* NewMenusArgAction(char const* text, CAudioPluginSkinGUI* editor,
                                void (CAudioPluginSkinGUI::*function)(A), A argument)
{
  // The argument is bound while the menu is built, so many items can share one method, each with
  // its own channel or preset.
  typedef Core::TArgCommand<CAudioPluginSkinGUI, A> Command;
  return NewMenusAction(text,
                        new Core::TArgCommandWrapper<Command>(Command(editor, function), argument));
}

// Opens the maker's skins page.
class CMenusSkinsPageCommand : public Core::ICommand
{
public:
  explicit CMenusSkinsPageCommand(CAudioPluginSkinGUI& editor) : mEditor(editor) {}
  void Execute() override { mEditor.OpenSkinsPage(); }

private:
  CAudioPluginSkinGUI& mEditor;
};

// Loads one skin file, whose path it keeps.
class CMenusLoadSkinCommand : public Core::ICommand
{
public:
  CMenusLoadSkinCommand(CAudioPluginSkinGUI& editor, char const* path) : mEditor(editor), mPath(path) {}
  void Execute() override { mEditor.LoadSkinFile(mPath.c_str()); }

private:
  CAudioPluginSkinGUI& mEditor;
  // A copy is needed: the folders the path comes from are locals of BuildMainMenu and are gone
  // before the menu is shown.
  std::string mPath;
};

void AddMenusDisabledItem(GUI::IMenu& menu, char const* text)
{
  menu.EnableItem(menu.AddItem(text, ""), false);
}

// Display name of a directory entry: without the text from its last dot, first character upper-cased.
Core::CCharString MenusDisplayName(char const* entry)
{
  std::string name(entry);
  // Only the last dot counts: "blue.steel.xml" becomes "Blue.steel". Directory names pass through
  // here too, so "set1.5" becomes "Set1".
  std::string::size_type const dot = name.rfind('.');
  if (dot != std::string::npos)
    name.erase(dot);
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return Core::CCharString(name.c_str());
}

bool MenusHasSkinExtension(char const* entry)
{
  char const* const dot = std::strrchr(entry, '.');
  // The comparison is case-sensitive, so "a.XML" is not taken as a skin.
  return dot != nullptr && std::strcmp(dot, ".xml") == 0;
}

bool MenusPathExists(char const* path)
{
  return path != nullptr && path[0] != '\0' && System::FileExists(path);
}

} // namespace

void CAudioPluginSkinGUI::BindMenuActions()
{
  // A menu pops up only on the user's click, key or menu choice, never from a skin's timer.
  typedef Private::TUserInputCommand<CAudioPluginSkinGUI> CUserInput;
  Core::IMessageLog* const report = mSkinWidget.GetSkinData().GetSkinModel().GetRunReportLog();
  System::IThreadInvoker* const invoker = mContainer.GetThreadInvoker();
  mMenuActions[kMainMenuAction]->SetCommand(
      new Private::CPostEditorCommand(new CUserInput(this, &CAudioPluginSkinGUI::ShowMainMenu, CUserInput::kUserOnly,
                                                     "OpenMenu", report, &mSkinLoads),
                                      invoker),
      1);
  mMenuActions[kPresetsAction]->SetCommand(
      new Private::CPostEditorCommand(new CUserInput(this, &CAudioPluginSkinGUI::ShowPresetsMenu,
                                                     CUserInput::kUserOnly, "OpenPresetsMenu", report, &mSkinLoads),
                                      invoker),
      1);
}

void CAudioPluginSkinGUI::SetPresetModifiedFlag(bool modified)
{
  // Listeners are told only of real changes; setting the same value again does nothing.
  if (mPresetModified == modified)
    return;
  mPresetModified = modified;
  mPresetModifiedChangedEvent.Notify();
}

// Pushes at once, unlike RequestUndoState, which posts the step to the thread invoker.
void CAudioPluginSkinGUI::RecordUndoState()
{
  if (Serialization::IHistoryManager* const history = mConnections.GetHistoryManager())
    history->PushState();
}

// ---- Menus ----

void CAudioPluginSkinGUI::ShowMainMenu()
{
  GUI::CPopupMenu menu;
  BuildMainMenu(menu);
  GUI::CCustomWidget& widget = mSkinWidget;
  menu.ShowAt(&widget, GUI::GetMouseScreenPosition());
  // The menu is a local object, while actions added with 0 belong to the editor and live on, so
  // its listeners are detached before it goes.
  menu.DetachListeners(true);
}

void CAudioPluginSkinGUI::ShowPresetsMenu()
{
  GUI::CPopupMenu menu;
  FillPresetsMenu(menu);
  GUI::CCustomWidget& widget = mSkinWidget;
  menu.ShowAt(&widget, GUI::GetMouseScreenPosition());
  menu.DetachListeners(true);
}

// Ownership follows the number given to AddActionItem: actions made here are passed with 1 and go
// with the menu, while those kept by the editor, such as undo or About, are passed with 0.
void CAudioPluginSkinGUI::BuildMainMenu(GUI::IMenu& menu)
{
  typedef Core::TCommand<CAudioPluginSkinGUI> Command;
  CMenusAction* const moreSkins = NewMenusAction("Get More Skins", new CMenusSkinsPageCommand(*this));
  CMenusAction* const loadSkin = NewMenusAction("Load...", new Command(this, &CAudioPluginSkinGUI::LoadSkinFromDialog));
  CMenusAction* const saveGlobal =
      NewMenusAction("Save As Global Skin", new Command(this, &CAudioPluginSkinGUI::SaveAsGlobalSkin));
  CMenusAction* const useGlobal =
      NewMenusAction("Use Global Skin", new Command(this, &CAudioPluginSkinGUI::UseGlobalSkin));
  CMenusAction* const presetSettings =
      NewMenusAction("Preset Settings...", new Command(this, &CAudioPluginSkinGUI::OpenPresetSettings));
  CMenusAction* const globalSettings =
      NewMenusAction("Global Settings...", new Command(this, &CAudioPluginSkinGUI::ShowGlobalSettings));
  // Both items make sense only while the preset has a skin of its own.
  saveGlobal->Enable(!mUseGlobalSkin);
  useGlobal->Enable(!mUseGlobalSkin);

  if (mConnections.GetPresetsManager() != nullptr)
  {
    GUI::CMenu* const presets = new GUI::CMenu("Presets");
    FillPresetsMenu(*presets);
    menu.AddSubMenu(presets, 1);
    menu.AddSeparator();
  }

  GUI::CMenu* const skins = new GUI::CMenu("Preset Skin");
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
  {
    SkinFolder factory;
    SkinFolder user;
    // The factory folder is read flat, while the user folder is also searched one level down.
    int const found = ScanSkinFolder(paths->GetFactorySkinsFolder(), factory, false) +
                      ScanSkinFolder(paths->GetUserSkinsFolder(), user, true);
    if (found > 0)
    {
      // The separator follows only a group that put something in the menu, so an empty folder
      // leaves no stray line.
      if (AddSkinItems(*skins, factory) > 0)
        skins->AddSeparator();
      if (AddSkinItems(*skins, user) > 0)
        skins->AddSeparator();
    }
  }
  // While the global skin is in use this item is ticked and disabled at once.
  skins->CheckItem(skins->AddActionItem(useGlobal, 1, ""), mUseGlobalSkin);
  skins->AddActionItem(loadSkin, 1, "");
  skins->AddSeparator();
  skins->AddActionItem(saveGlobal, 1, "");
  menu.AddSubMenu(skins, 1);

  menu.AddSeparator();
  if (mUndoAction != nullptr)
    menu.AddActionItem(mUndoAction, 0, "");
  if (mRedoAction != nullptr)
    menu.AddActionItem(mRedoAction, 0, "");
  menu.AddSeparator();

  menu.AddActionItem(presetSettings, 1, "");
  menu.AddActionItem(globalSettings, 1, "");
  menu.AddSeparator();

  IAudioPluginDataPath const* const paths = mConnections.GetDataPath();
  // The manual, like the legal information below, is offered only when its path exists on disk.
  if (paths != nullptr && MenusPathExists(paths->GetManualFilePath()))
    menu.AddActionItem(mMenuActions[kUserManualAction], 0, "");
  menu.AddActionItem(mMenuActions[kCheckForUpdatesAction], 0, "");
  menu.AddActionItem(moreSkins, 1, "");
  menu.AddSeparator();

  if (paths != nullptr && MenusPathExists(paths->GetLegalFolder()))
    menu.AddActionItem(mMenuActions[kLegalInformationAction], 0, "");
  menu.AddActionItem(mMenuActions[kAboutAction], 0, "");
}

void CAudioPluginSkinGUI::FillPresetsMenu(GUI::IMenu& menu)
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  // A channel of -1 means program changes are off, 0 means all channels and 1 to 16 a single one,
  // so 0 and above turns the numbering on.
  bool const programChanges = settings != nullptr && settings->GetProgramChangeChannel() >= 0;
  // Bank -1 stands for no numbering throughout the preset menu methods.
  int const firstBank = programChanges ? 0 : -1;

  Containers::IConstVector<IPreset> const& legacy = presets->GetFactoryPresets();
  if (legacy.GetCount() == 0 && presets->GetUserPresets().GetCount() == 0)
    AddMenusDisabledItem(menu, "(None)");
  if (legacy.GetCount() > 0)
    AddPresetFolderMenu(menu, presets->GetFactoryPresetsTree(), legacy, firstBank, 0);
  // Refreshed before the user tree and list are fetched, since the tree holds indices into that
  // list and the two must match.
  presets->RefreshPresets();
  // Factory presets take bank 0, so user presets start at 0 + 1 = 1, even when there are no
  // factory presets. With numbering off the sum is -1 + 0 = -1, which keeps it off.
  AddPresetFolderItems(menu, presets->GetUserPresetsTree(), presets->GetUserPresets(),
                       firstBank + (programChanges ? 1 : 0), 0, true);
  menu.AddSeparator();

  if (settings != nullptr)
  {
    GUI::CMenu* const channels = new GUI::CMenu("MIDI Program Change");
    int const current = settings->GetProgramChangeChannel();
    // Runs from -1 to 16, which are the values SetProgramChangeChannel stores.
    for (int channel = -1; channel <= 16; ++channel)
    {
      char text[32];
      if (channel == -1)
        std::snprintf(text, sizeof(text), "Disabled");
      else if (channel == 0)
        std::snprintf(text, sizeof(text), "All Channels");
      else
        std::snprintf(text, sizeof(text), "Channel %d", channel);
      int const index = channels->AddActionItem(
          NewMenusArgAction<int>(text, this, &CAudioPluginSkinGUI::SetProgramChangeChannel, channel), 1, "");
      if (channel == current)
        channels->CheckItem(index, true);
    }
    menu.AddSubMenu(channels, 1);
    menu.AddSeparator();
  }

  if (mConnections.GetPresetObject() != nullptr)
  {
    for (EMenuAction action : {kLoadPresetAction, kSavePresetAction, kSavePresetAsAction})
      menu.AddActionItem(mMenuActions[action], 0, "");
    menu.AddSeparator();
    for (EMenuAction action : {kCopyPresetAction, kPastePresetAction})
      menu.AddActionItem(mMenuActions[action], 0, "");
    menu.AddSeparator();
    for (EMenuAction action : {kSaveAsUserDefaultAction, kClearUserDefaultAction})
      menu.AddActionItem(mMenuActions[action], 0, "");
  }
}

// Adds one folder as a submenu and returns how many presets it listed, so that the caller can go
// on counting. With numbering on the title starts with the bank in three digits, such as "001 - ".
int CAudioPluginSkinGUI::AddPresetFolderMenu(GUI::IMenu& menu, Containers::IFolder<int> const& folder,
                                             Containers::IConstVector<IPreset> const& presets, int bank, int counter)
{
  std::string title;
  if (bank != -1)
  {
    char number[32];
    std::snprintf(number, sizeof(number), "%.3d - ", bank);
    title = number;
  }
  title += folder.GetName();
  GUI::CMenu* const submenu = new GUI::CMenu(title.c_str());
  menu.AddSubMenu(submenu, 1);
  if (folder.GetSubFolders().GetCount() == 0 && folder.GetItems().GetCount() == 0)
  {
    AddMenusDisabledItem(*submenu, "(None)");
    return 0;
  }
  return AddPresetFolderItems(*submenu, folder, presets, bank, counter, false);
}

// Lists subfolders first, then the folder's own presets. At the top level each subfolder gets a
// bank of its own. Starting at bank 1 with subfolders of 3 and 2 presets, they are numbered
// 001/000 to 001/002 and 002/000 to 002/001, and loose presets follow from 003/000.
int CAudioPluginSkinGUI::AddPresetFolderItems(GUI::IMenu& menu, Containers::IFolder<int> const& folder,
                                              Containers::IConstVector<IPreset> const& presets, int bank,
                                              int counter, bool topLevel)
{
  int listed = 0;
  bool const banks = topLevel && bank != -1;
  Containers::IConstVector<Containers::IFolder<int>> const& subFolders = folder.GetSubFolders();
  for (int i = 0; i < subFolders.GetCount(); ++i)
  {
    int const count = AddPresetFolderMenu(menu, subFolders.GetItem(i), presets, bank, counter);
    listed += count;
    if (banks)
    {
      ++bank;
      counter = 0;
    }
    else
    {
      // Below the top level, nested folders share the bank of their parent: after a nested folder
      // with 4 presets the next number is 4.
      counter += count;
    }
  }
  Containers::IConstVector<int> const& items = folder.GetItems();
  for (int i = 0; i < items.GetCount(); ++i)
  {
    int const index = items.GetItem(i);
    // An index outside the preset list is skipped and uses up no number.
    if (index < 0 || index >= presets.GetCount())
      continue;
    // LoadPreset needs a non-const preset. The item keeps only this pointer, so the preset must
    // stay in the manager's list until the menu is done.
    IPreset* const preset = const_cast<IPreset*>(&presets.GetItem(index));
    std::string text;
    // A MIDI program change can select only programs 0 to 127, so later presets in a bank are
    // listed without a number.
    if (bank != -1 && counter < 128)
    {
      char number[32];
      std::snprintf(number, sizeof(number), "%.3d/%.3d - ", bank, counter);
      text = number;
    }
    text += preset->GetName();
    menu.AddActionItem(NewMenusArgAction<IPreset*>(text.c_str(), this, &CAudioPluginSkinGUI::LoadPreset, preset), 1,
                       "");
    if (bank != -1)
      ++counter;
    ++listed;
  }
  return listed;
}

void CAudioPluginSkinGUI::LoadPreset(IPreset* preset)
{
  if (preset == nullptr)
    return;
  // A preset that cannot be loaded (damaged, or of another build) changed nothing: say so, as "Load..." does.
  if (!preset->Load())
  {
    ShowPresetError("Could not load preset file. Invalid preset file.", "Load Preset Error");
    return;
  }
  // Reached only after a successful load: the editor now matches the stored preset, so it counts
  // as unmodified.
  SetPresetModifiedFlag(false);
  RequestUndoState();
}

void CAudioPluginSkinGUI::SetProgramChangeChannel(int channel)
{
  if (IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings())
  {
    // Saved at once, so the choice does not depend on a later save of the settings.
    settings->SetProgramChangeChannel(channel);
    settings->Save();
  }
}

void CAudioPluginSkinGUI::RequestUndoState()
{
  Core::CAutoLock lock(mLock);
  Serialization::IHistoryManager* const history = mConnections.GetHistoryManager();
  // A state recorded while the history is restoring one would add the restore itself as a new
  // step.
  if (!mSkinWidget.IsCreated() || history == nullptr || history->IsRestoring())
    return;
  if (System::IThreadInvoker* const invoker = mContainer.GetThreadInvoker())
    invoker->Post(new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::PushUndoState), 1);
}

void CAudioPluginSkinGUI::PushUndoState()
{
  // Checked again because this runs later from the thread invoker, and a restore may have begun
  // since the post.
  Serialization::IHistoryManager* const history = mConnections.GetHistoryManager();
  if (history != nullptr && !history->IsRestoring())
    history->PushState();
}

// ---- Skin choice ----

int CAudioPluginSkinGUI::ScanSkinFolder(char const* path, SkinFolder& folder, bool descend)
{
  if (path == nullptr || path[0] == '\0')
    return 0;
  std::string base(path);
  // Entries are appended to base, so it must end in exactly one slash, whether or not the path
  // came with one.
  if (base.back() != '/')
    base += '/';
  int found = 0;
  System::CDirectoryWalker walker(path);
  for (walker.First(); !walker.IsDone(); walker.Next())
  {
    char const* const entry = walker.GetValue();
    std::string const full = base + entry;
    bool const directory = walker.IsDirectory() || System::IsDirectory(full.c_str());
    if (directory && descend)
    {
      // These two entries would lead back to the same folder or to its parent.
      if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
        continue;
      SkinFolder sub;
      Core::CCharString const name = MenusDisplayName(entry);
      sub.SetName(name.GetText());
      // Passing false stops the descent after one level.
      int const count = ScanSkinFolder(full.c_str(), sub, false);
      // A directory "retro" with two or more skins becomes a submenu "Retro"; with one skin it
      // becomes a single item "Retro"; with none it adds nothing.
      if (count >= 2)
      {
        SkinFolder& added = folder.AddSubFolder(name.GetText());
        added = sub;
      }
      else if (count == 1)
      {
        SkinFile file = sub.GetItemList().GetElement(0);
        // A lone skin is shown under its directory's name, not that of its file.
        file.mName = name;
        folder.AddItem(file);
      }
      found += count;
    }
    else if (MenusHasSkinExtension(entry))
    {
      SkinFile file;
      file.mName = MenusDisplayName(entry);
      file.mPath = full.c_str();
      folder.AddItem(file);
      ++found;
    }
  }
  return found;
}

// Adds subfolders as submenus before the files and returns the number of skins added at all
// levels, which BuildMainMenu uses to decide on a separator.
int CAudioPluginSkinGUI::AddSkinItems(GUI::IMenu& menu, Containers::IFolder<SkinFile> const& folder)
{
  int added = 0;
  Containers::IConstVector<Containers::IFolder<SkinFile>> const& subFolders = folder.GetSubFolders();
  for (int i = 0; i < subFolders.GetCount(); ++i)
  {
    Containers::IFolder<SkinFile> const& sub = subFolders.GetItem(i);
    GUI::CMenu* const submenu = new GUI::CMenu(sub.GetName());
    menu.AddSubMenu(submenu, 1);
    added += AddSkinItems(*submenu, sub);
  }
  Containers::IConstVector<SkinFile> const& files = folder.GetItems();
  for (int i = 0; i < files.GetCount(); ++i)
  {
    SkinFile const& file = files.GetItem(i);
    menu.AddActionItem(NewMenusAction(file.mName.GetText(), new CMenusLoadSkinCommand(*this, file.mPath.GetText())), 1,
                       "");
    ++added;
  }
  return added;
}

void CAudioPluginSkinGUI::LoadSkinFile(char const* path)
{
  Core::CCharString const chosen(path != nullptr ? path : "");
  // Read before loading, because LoadSkin destroys the widget; it is put back once the new skin is
  // up.
  Core::C2DPoint const position = mSkinWidget.GetPositionInWindow();
  mSkinFile = chosen;
  mUseGlobalSkin = false;
  // If every fallback failed, neither the modified flag nor the undo history is touched.
  if (!LoadSkinWithFallback())
    return;
  mSkinWidget.SetPosition(position);
  SetPresetModifiedFlag(true);
  RecordUndoState();
}

// Only notes the new file for the preset and loads nothing. Both paths are normalized first, so
// another spelling of the same path is not taken as a change.
void CAudioPluginSkinGUI::SetSkinFile(char const* path)
{
  System::CFilePath chosen(path != nullptr ? path : "");
  chosen.Normalize();
  System::CFilePath current(mSkinFile.GetText());
  current.Normalize();
  if (chosen == current)
    return;
  mSkinFile = chosen.GetText();
  mUseGlobalSkin = false;
  SetPresetModifiedFlag(true);
  RecordUndoState();
}

void CAudioPluginSkinGUI::LoadSkinFromDialog()
{
  Core::CCharString const previousFile = mSkinFile;
  bool const previousUseGlobal = mUseGlobalSkin;
  Core::C2DPoint const position = mSkinWidget.GetPositionInWindow();
  // Makes the dialog ask for a skin for the current preset; the old value is put back below if the
  // user cancels.
  mUseGlobalSkin = false;
  bool const loaded = ChooseSkinFile();
  // mSkinFile differs only if a chosen file failed before the cancel. The old skin is then already
  // destroyed and has to be loaded again; after a plain cancel it is still on screen.
  if (!loaded && !(mSkinFile == previousFile))
  {
    mSkinFile = previousFile;
    LoadSkinWithFallback();
  }
  mUseGlobalSkin = loaded ? false : previousUseGlobal;
  if (!loaded)
    return;
  mSkinWidget.SetPosition(position);
  SetPresetModifiedFlag(true);
  RecordUndoState();
}

void CAudioPluginSkinGUI::UseGlobalSkin()
{
  if (mUseGlobalSkin)
    return;
  mUseGlobalSkin = true;
  Core::CCharString global;
  // If the global skin is the file already in use, switching the flag is enough and no reload is
  // needed.
  if (!GetGlobalSkinFile(global) || global == mSkinFile)
    return;
  mSkinFile = global;
  LoadSkinWithFallback();
  SetPresetModifiedFlag(true);
  RecordUndoState();
}

void CAudioPluginSkinGUI::SaveAsGlobalSkin()
{
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  if (settings == nullptr)
    return;
  // Must come before the next line, since it reads the old value: a preset that had its own skin
  // now follows the global one and so counts as modified.
  SetPresetModifiedFlag(!mUseGlobalSkin);
  mUseGlobalSkin = true;
  Core::CCharString global;
  GetGlobalSkinFile(global);
  // The settings are written only when the global file really changes.
  if (!(global == mSkinFile))
  {
    settings->SetSkinFile(mSkinFile.GetText());
    settings->Save();
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
