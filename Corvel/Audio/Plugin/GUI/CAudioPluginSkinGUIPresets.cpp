// The editor's preset commands: load, save, save as, the user default, next and previous, copy and paste
// through the clipboard, the reset of the preset's MIDI settings, and the following of the current preset
// (brought back to the GUI thread by a 50 ms timer adapter).

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/Private/UserInputCommand.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/Serialization/CObjectClipboard.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CClipboard.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace SkinGUIPresetsPrivate {

// Carries out the preset commands and keeps the editor's idea of the current preset in step with
// the presets manager. InitPresetCommands binds the functions to the menu actions and creates the
// adapter that ConnectPresets then registers as a listener, so it must run first. When the manager
// announces a change, OnPresetChanged refreshes mPresetFile and mPresetName, which the file
// dialogs and SavePreset rely on. DisconnectPublished undoes the registration and takes the skin's
// objects away while the connections still stand.
char const* const kPresetFilter = "Presets Files (*.preset)";
char const* const kPresetPattern = "*.preset";

// "Paste": shown enabled only while the clipboard holds preset data of this plug-in.
class CPasteAction : public DataModel::Objects::CAction
{
public:
  explicit CPasteAction(CAudioPluginSkinGUI& editor)
      : DataModel::Objects::CAction(new Core::TCommand<CAudioPluginSkinGUI>(&editor, &CAudioPluginSkinGUI::PastePreset),
                                    1),
        mEditor(editor)
  {
  }
  // The base is asked first, so an action switched off does not touch the clipboard. The answer is
  // worked out anew at each call, as the clipboard can change without the editor being told.
  bool IsEnabled() override { return DataModel::Objects::CAction::IsEnabled() && mEditor.CanPastePreset(); }

private:
  CAudioPluginSkinGUI& mEditor;
};

std::string JoinPath(char const* folder, char const* name)
{
  // A null folder or name counts as empty. An empty folder gets no slash, which would turn a bare
  // name into a path from the root; "/a/b" and "c" give "/a/b/c".
  std::string path = folder != nullptr ? folder : "";
  if (!path.empty() && path.back() != '/')
    path += '/';
  return path + (name != nullptr ? name : "");
}

// Slashes only, no doubled separators.
std::string NormalizePath(char const* path)
{
  std::string result;
  for (char const* c = path; c != nullptr && *c != '\0'; ++c)
  {
    // Converted before the comparison, so a mixed run of separators also shrinks to one: a\/b
    // becomes a/b.
    char const ch = *c == '\\' ? '/' : *c;
    if (ch == '/' && !result.empty() && result.back() == '/')
      continue;
    result += ch;
  }
  return result;
}

// Whether file lies inside folder, without regard to case.
bool IsInFolder(char const* file, char const* folder)
{
  std::string prefix = NormalizePath(folder);
  // An empty prefix would match whatever file is given.
  if (prefix.empty())
    return false;
  // The closing slash makes the match end at a folder boundary. Without it "/Presets/Factory"
  // would also take in "/Presets/FactoryOld/A.preset".
  if (prefix.back() != '/')
    prefix += '/';
  std::string const path = NormalizePath(file);
  // Keeps path[i] within bounds in the loop, which runs over the length of the prefix.
  if (path.size() < prefix.size())
    return false;
  // The casts matter for bytes above 127: std::tolower is undefined for negative values other than
  // EOF, and a plain char may be signed.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// A text handed out by the presets manager, freed here.
std::string TakeText(char* text)
{
  // Released with delete[], so the text must come from new[]. The returned string is built before
  // the buffer goes.
  std::unique_ptr<char[]> owned(text);
  return text != nullptr ? text : "";
}

} // namespace SkinGUIPresetsPrivate

using namespace SkinGUIPresetsPrivate;

// The menu actions must exist before this runs: they are given their commands through the stored
// pointers. The paste action is replaced by a new object, so a pointer to it must be fetched after
// this call.
void CAudioPluginSkinGUI::InitPresetCommands()
{
  System::IThreadInvoker* const invoker = mContainer.GetThreadInvoker();
  // What opens a dialog or writes or removes the user's presets runs only on the user's command, never from a
  // skin's timer; stepping through the presets is the skin's to do.
  typedef Private::TUserInputCommand<CAudioPluginSkinGUI> CUserInput;
  Core::IMessageLog* const report = mSkinWidget.GetSkinData().GetSkinModel().GetRunReportLog();
  struct SBinding
  {
    EMenuAction mAction;
    void (CAudioPluginSkinGUI::*mFunction)();
    bool mAsync;
    char const* mUserOnly;  // the name a refusal gives, or null
  } const bindings[] = {
      {kLoadPresetAction, &CAudioPluginSkinGUI::LoadPresetFromFile, true, "LoadPreset"},
      {kNextPresetAction, &CAudioPluginSkinGUI::NextPreset, true, nullptr},
      {kPreviousPresetAction, &CAudioPluginSkinGUI::PreviousPreset, true, nullptr},
      {kSavePresetAction, &CAudioPluginSkinGUI::SavePreset, false, "SaveCurrentPreset"},
      {kSavePresetAsAction, &CAudioPluginSkinGUI::SavePresetAs, false, "SavePreset"},
      {kSaveAsUserDefaultAction, &CAudioPluginSkinGUI::SaveAsUserDefault, false, "SaveAsDefaultPreset"},
      {kClearUserDefaultAction, &CAudioPluginSkinGUI::ClearUserDefault, false, "Clear User Default"},
      {kResetPresetMIDISettingsAction, &CAudioPluginSkinGUI::ResetPresetMIDISettings, false, nullptr},
      {kCopyPresetAction, &CAudioPluginSkinGUI::CopyPreset, false, nullptr},
  };
  for (SBinding const& binding : bindings)
  {
    // The two kinds of command have different pointer types, so one is cast to the common
    // interface for the conditional to compile.
    Core::ICommand* command =
        binding.mUserOnly != nullptr
            ? static_cast<Core::ICommand*>(new CUserInput(this, binding.mFunction, CUserInput::kUserOnly,
                                                          binding.mUserOnly, report, &mSkinLoads))
            : new Core::TCommand<CAudioPluginSkinGUI>(this, binding.mFunction);
    // The invoker's wrapper goes on the outside: for LoadPreset it holds the user input command,
    // which in turn holds LoadPresetFromFile. Next and previous have just the plain command
    // inside.
    if (binding.mAsync)
      command = new Private::CPostEditorCommand(command, invoker);
    mMenuActions[binding.mAction]->SetCommand(command, 1);
  }
  // A command alone cannot make the enabled state depend on the clipboard, so the whole action is
  // exchanged. The new object starts without the old one's name, which is why it is set again.
  delete mMenuActions[kPastePresetAction];
  mMenuActions[kPastePresetAction] = new CPasteAction(*this);
  mMenuActions[kPastePresetAction]->GetActionInfo().SetName("Paste");

  mPresetChangedAdapter.reset(new System::CTimerCommandAdapter(
      mContainer.GetTimerProvider(), new Core::TCommand<CAudioPluginSkinGUI>(this, &CAudioPluginSkinGUI::OnPresetChanged),
      1));
}

// The listener is added before the state is read, so a change in between is not lost. The direct
// call fills in the preset that is already current, which the event would not announce.
void CAudioPluginSkinGUI::ConnectPresets()
{
  if (IPresetsManager* const presets = mConnections.GetPresetsManager())
  {
    presets->GetPresetChangedEvent().AddListener(mPresetChangedAdapter.get());
    OnPresetChanged();
  }
}

void CAudioPluginSkinGUI::DisconnectPublished()
{
  // The listener has to come off the same manager it was added to, so this must run before the
  // connections are changed or dropped.
  if (IPresetsManager* const presets = mConnections.GetPresetsManager())
  {
    Core::ICommand* listener = mPresetChangedAdapter.get();
    presets->GetPresetChangedEvent().RemoveListener(listener, false);
  }
  ClearSkinActions();
  // The preset objects listen to this editor's events: they go with the connections.
  AppEngine::ISkinModel& model = mSkinWidget.GetSkinUI().GetModel();
  // The names must match those used by PublishEditorObjects.
  model.RemoveObject("current_preset.name");
  model.RemoveObject("current_preset.modified");
}

// Listeners are notified on a real change from true to false, and after the flag is written, so
// that one reading it back sees the new value.
void CAudioPluginSkinGUI::ClearPresetModified()
{
  if (!mPresetModified)
    return;
  mPresetModified = false;
  mPresetModifiedChangedEvent.Notify();
}

void CAudioPluginSkinGUI::ShowPresetError(char const* text, char const* title)
{
  GUI::ShowErrorMessageBox(mSkinWidget.GetNativeHandle(), text, title);
}

void CAudioPluginSkinGUI::LoadPresetFromFile()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetTitle("Load Preset");
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
    dialog.SetInitialFile(mPresetFile.GetLength() > 0 ? mPresetFile.GetText()
                                                      : JoinPath(paths->GetUserPresetsFolder(), "Preset File").c_str());
  dialog.SetFilter(kPresetFilter, kPresetPattern);
  char* chosen = nullptr;
  if (!dialog.Show(&mSkinWidget, chosen))
    return;
  std::string const path = TakeText(chosen);
  if (!presets->LoadPresetFile(path.c_str()))
    ShowPresetError("Could not load preset file. Invalid preset file.", "Load Preset Error");
  ClearPresetModified();
  RequestUndoState();
}

namespace {

// Saves the preset file; on failure, what the box says: why, from the writer's errno, when it is known.
bool SavePresetSaying(IPresetsManager& presets, std::string const& path, std::string& text)
{
  // Library calls need not reset errno when they succeed, so an old value would otherwise be
  // reported as the reason for this failure.
  errno = 0;
  if (presets.SavePresetFile(path.c_str()))
    return true;
  // Copied at once, since building the text below may itself change errno.
  const int error = errno;
  text = "Could not save preset file";
  // EACCES gives "Could not save preset file: the folder is read-only.", ENOSPC names the full
  // disk, other codes use the system's text, and 0 leaves the bare sentence with its full stop.
  if (error == EROFS || error == EACCES || error == EPERM)
    text += ": the folder is read-only";
  else if (error == ENOSPC || error == EDQUOT)
    text += ": the disk is full";
  else if (error != 0)
    text += std::string(": ") + std::strerror(error);
  text += ".";
  return false;
}

} // namespace

void CAudioPluginSkinGUI::SavePreset()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  // OnPresetChanged leaves mPresetFile empty for a factory preset, so this test also keeps such a
  // file from being overwritten.
  if (presets == nullptr || mPresetFile.GetLength() == 0)
    return;
  ClearPresetModified();
  // A copy: saving makes the presets manager announce the preset, which may rewrite the path.
  std::string const path = mPresetFile.GetText();
  std::string text;
  if (!SavePresetSaying(*presets, path, text))
    ShowPresetError(text.c_str(), "Save Preset Error");
}

void CAudioPluginSkinGUI::SavePresetAs()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  // The current user file is proposed first. When there is none, the preset's name is put into the
  // user's folder: "/U/Presets" and "Bass" give "/U/Presets/Bass".
  std::string initial = mPresetFile.GetText();
  if (IAudioPluginDataPath const* const paths = mConnections.GetDataPath())
    if (initial.empty())
      initial = JoinPath(paths->GetUserPresetsFolder(), mPresetName.GetText());
  // A save that fails says why, and the panel comes back with the name chosen.
  for (;;)
  {
    // Made anew in each round, so the path from a failed attempt becomes the initial file. The
    // loop ends on a successful save; a cancelled dialog leaves the function without requesting an
    // undo state.
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    if (!initial.empty())
      dialog.SetInitialFile(initial.c_str());
    dialog.SetFilter(kPresetFilter, kPresetPattern);
    dialog.SetDefaultExtension("preset");
    char* chosen = nullptr;
    if (!dialog.Show(&mSkinWidget, chosen))
      return;
    std::string const path = TakeText(chosen);
    ClearPresetModified();
    std::string text;
    if (SavePresetSaying(*presets, path, text))
      break;
    ShowPresetError(text.c_str(), "Save Preset Error");
    initial = path;
  }
  RequestUndoState();
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  ClearPresetModified();
  presets->SaveDefaultPreset();
  RequestUndoState();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
  if (IPresetsManager* const presets = mConnections.GetPresetsManager())
    presets->DeleteDefaultPreset();
}

void CAudioPluginSkinGUI::NextPreset()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  // The path and name are not set here: they follow through the manager's change event and
  // OnPresetChanged.
  presets->NextPreset();
  ClearPresetModified();
  RequestUndoState();
}

void CAudioPluginSkinGUI::PreviousPreset()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  presets->PreviousPreset();
  ClearPresetModified();
  RequestUndoState();
}

// The type name marks the data on the clipboard. Copy, paste and CanPastePreset get it from the
// same function, and must go on doing so for a copied preset to be recognised.
void CAudioPluginSkinGUI::CopyPreset()
{
  Serialization::ISerializable* const preset = mConnections.GetPresetObject();
  if (preset == nullptr)
    return;
  Core::CCharString type;
  PresetClipboardTypeName(mConnections, type);
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  if (!clipboard.CopyObject(*preset, type.GetText(), nullptr))
    ShowPresetError("Failed to copy preset to clipboard.", "Copy Preset Error");
}

void CAudioPluginSkinGUI::PastePreset()
{
  Serialization::ISerializable* const preset = mConnections.GetPresetObject();
  if (preset == nullptr)
    return;
  Core::CCharString type;
  PresetClipboardTypeName(mConnections, type);
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  // Pastes straight into the live preset object. The file path and name are left as they were, and
  // the modified flag is not cleared as it is after a load.
  if (!clipboard.PasteObject(*preset, type.GetText(), nullptr))
    ShowPresetError("Could not paste preset from clipboard.", "Paste Preset Error");
  RequestUndoState();
}

// Asked by the paste action for its enabled state; it queries the clipboard and leaves the preset
// alone.
bool CAudioPluginSkinGUI::CanPastePreset() const
{
  if (mConnections.GetPresetObject() == nullptr)
    return false;
  Core::CCharString type;
  PresetClipboardTypeName(mConnections, type);
  Serialization::CObjectClipboard clipboard(&System::CClipboard::GetInstance());
  return clipboard.CanPaste(type.GetText(), nullptr);
}

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
  IMIDIController* const midi = mConnections.GetMIDIController();
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  CMTBoolValue* const useGlobalInput = mConnections.GetMIDIInputUseDefault();
  CMTBoolValue* const useGlobalOutput = mConnections.GetMIDIOutputUseDefault();
  // The four are tested together before the first change, so the reset is not carried out by
  // halves.
  if (midi == nullptr || settings == nullptr || useGlobalInput == nullptr || useGlobalOutput == nullptr)
    return;
  // The default settings write into the controller's own collections; the two flags then mark both
  // sides as using the defaults.
  settings->GetInputCCSettings(midi->GetInputMIDISettings());
  settings->GetOutputCCSettings(midi->GetOutputMIDISettings());
  useGlobalInput->SetValue(true);
  useGlobalOutput->SetValue(true);
  Serialization::IHistoryManager* const history = mConnections.GetHistoryManager();
  // During a restore the history is putting an old state back, and a push would record that as a
  // new step.
  if (history != nullptr && !history->IsRestoring())
    history->PushState();
}

void CAudioPluginSkinGUI::UsePresetMIDIInputSettings()
{
  if (CMTBoolValue* const useGlobal = mConnections.GetMIDIInputUseDefault())
    useGlobal->SetValue(false);
}

void CAudioPluginSkinGUI::UsePresetMIDIOutputSettings()
{
  if (CMTBoolValue* const useGlobal = mConnections.GetMIDIOutputUseDefault())
    useGlobal->SetValue(false);
}

void CAudioPluginSkinGUI::ShowInputMIDISettings()
{
  // The argument is the tab to open: 1 here and 2 for the outputs, while OpenPresetSettings passes
  // -1 to keep the remembered one.
  ShowPresetSettings(1);
}

void CAudioPluginSkinGUI::ShowOutputMIDISettings()
{
  ShowPresetSettings(2);
}

void CAudioPluginSkinGUI::OnPresetChanged()
{
  IPresetsManager* const presets = mConnections.GetPresetsManager();
  if (presets == nullptr)
    return;
  // Held to the end of the function, so listeners of the name event run with mLock taken.
  Core::CAutoLock lock(mLock);
  // Emptied first, so a preset without a file, or with a factory file, ends with no path to save
  // to. With the factory folder "/Lib/Factory", the file "/lib/factory/Bass.preset" leaves it
  // empty.
  mPresetFile = "";
  std::string const file = TakeText(presets->GetCurrentPresetFilePath());
  if (!file.empty())
  {
    IAudioPluginDataPath const* const paths = mConnections.GetDataPath();
    // Without a data-path object the factory folder is unknown: the file counts as the user's.
    if (paths == nullptr || !IsInFolder(file.c_str(), paths->GetFactoryPresetsFolder()))
      mPresetFile = file.c_str();
  }
  // Needs the path settled above, so it must stay after that block.
  mMenuActions[kSavePresetAction]->Enable(mConnections.GetOptions().saveState && mPresetFile.GetLength() > 0);
  std::string const name = TakeText(presets->GetCurrentPresetName());
  // Compared before it is stored, so a new file with the same preset name does not trigger the
  // event.
  if (!(mPresetName == name.c_str()))
  {
    mPresetName = name.c_str();
    mPresetNameChangedEvent.Notify();
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
