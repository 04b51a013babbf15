// Skin loading of the plug-in editor: one attempt (LoadSkin), the fallback chain with its message boxes
// (LoadSkinWithFallback), the skin file dialog (ChooseSkinFile) and the defines of every load.

#include <memory>

#include "Corvel/AppEngine/ExportModelObjectsMT.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/PluginDefines.h"
#include "Corvel/Audio/Plugin/GUI/PluginObjects.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IAudioPluginModel.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// Finds and loads a skin for the editor, going from the wanted file to ever safer choices.
// LoadSkin makes one attempt: it clears the old skin, sets the defines, pre-parses the file,
// publishes the editor's and plug-in's objects and then loads. LoadSkinWithFallback runs it on the
// preset's or global file, on files the user picks, on the global file and at last on the factory
// default. The methods share mSkinFile and mUseGlobalSkin, which are changed along the way and
// tell the caller what was loaded in the end.
char const* const kCouldNotLoadSkin = "Could not load skin. Please choose a valid skin file or cancel.";
char const* const kLoadingGlobalSkin = "Loading global skin.";
char const* const kCouldNotLoadGlobalSkin = "Could not load global skin. Loading factory default skin instead.";
char const* const kCouldNotLoadDefaultSkin = "Could not load factory default skin. Please reinstall the software.";

} // namespace

void CAudioPluginSkinGUI::ShowError(char const* text)
{
  GUI::ShowErrorMessageBox(mContainer.GetNativeHandle(), text, "Error");
}

void CAudioPluginSkinGUI::ShowInfo(char const* text)
{
  GUI::ShowInfoMessageBox(mContainer.GetNativeHandle(), text, "Information");
}

// Returns false only when there are no default settings, and then leaves path untouched. With
// settings it returns true even if they name no file; path is then empty.
bool CAudioPluginSkinGUI::GetGlobalSkinFile(Core::CCharString& path) const
{
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  if (settings == nullptr)
    return false;
  char* file = nullptr;
  settings->GetSkinFile(file);
  // GetSkinFile hands over an array that must be freed with delete[], which the unique_ptr does on
  // return.
  std::unique_ptr<char[]> owned(file);
  path = file != nullptr ? file : "";
  return true;
}

void CAudioPluginSkinGUI::PublishDefines()
{
  Containers::CNamedAttributes& defines = mSkinWidget.GetFactory().GetHandler().GetModelFactory().GetDefines();
  SetPluginDefines(mConnections, defines);
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(mExtraDefines.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> values(mExtraDefines.CreateValuesIterator());
  if (names == nullptr || values == nullptr)
    return;
  // Names and values are paired by position, so both iterators must step together; the loop ends
  // with the shorter one.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    defines.SetValue(names->GetValue(), values->GetValue());
}

bool CAudioPluginSkinGUI::LoadSkin()
{
  ++mSkinLoads;
  // The old skin is gone from here on, so a failed attempt leaves the editor without a skin until
  // another one succeeds.
  mSkinWidget.Destroy();
  ClearSkinActions();
  PublishDefines();
  // The pre-parse returns the exposure that the publishing calls below need, so it comes before
  // them, and the real load comes after them.
  AppEngine::ISkinModelExposure* const exposure = mSkinWidget.PreParseSkinFile(mSkinFile.GetText());
  if (exposure == nullptr)
    return false;
  AppEngine::ISkinModel& model = mSkinWidget.GetSkinUI().GetModel();
  PublishEditorObjects(model, exposure);
  RegisterPluginObjects(mConnections, model, exposure, &mSkinWidget.mDeferredRefreshCommand,
                        &mSkinWidget.mPendingChangeCommand, &mUsePresetMIDIInputCommand,
                        &mUsePresetMIDIOutputCommand, mPollSourceValues);
  if (IAudioPluginModel* const pluginModel = mConnections.GetPluginModel())
  {
    AppEngine::ISkinModel* const sources[] = {pluginModel->GetModel(), pluginModel->GetSharedModel(),
                                              pluginModel->GetGlobalModel()};
    for (AppEngine::ISkinModel* source : sources)
      if (source != nullptr)
        AppEngine::ExportModelObjectsMT(&model, source, exposure);
  }
  return mSkinWidget.LoadSkinFile(mContainer.GetNativeHandle(), mSkinFile.GetText(), true);
}

bool CAudioPluginSkinGUI::LoadSkinWithFallback()
{
  // A preset without a skin path of its own is treated as using the global skin.
  if (mSkinFile.GetLength() == 0 || mUseGlobalSkin)
  {
    GetGlobalSkinFile(mSkinFile);
    mUseGlobalSkin = true;
  }
  bool loaded = LoadSkin();
  if (!loaded)
  {
    ShowError(kCouldNotLoadSkin);
    loaded = ChooseSkinFile();
  }
  // Skipped when the global skin was in use from the start, since that file was already tried
  // above.
  if (!loaded && !mUseGlobalSkin)
  {
    mUseGlobalSkin = true;
    ShowInfo(kLoadingGlobalSkin);
    GetGlobalSkinFile(mSkinFile);
    loaded = LoadSkin();
    if (!loaded)
      ShowError(kCouldNotLoadGlobalSkin);
  }
  // By now mUseGlobalSkin is true on every path. Without default settings mSkinFile stays as it
  // was and is tried once more.
  if (!loaded)
  {
    if (IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings())
    {
      char* file = nullptr;
      settings->GetDefaultSkinFile(file);
      std::unique_ptr<char[]> owned(file);
      mSkinFile = file != nullptr ? file : "";
    }
    loaded = LoadSkin();
    if (!loaded)
      ShowError(kCouldNotLoadDefaultSkin);
  }
  // Keeps the stored global skin in step with what was loaded. If the global skin was a.xml,
  // failed to load and the user picked b.xml, then b.xml is saved as the new global skin; the same
  // happens with the factory default.
  if (loaded && mUseGlobalSkin)
  {
    Core::CCharString global;
    GetGlobalSkinFile(global);
    IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
    if (settings != nullptr && !(global == mSkinFile))
    {
      settings->SetSkinFile(mSkinFile.GetText());
      settings->Save();
    }
  }
  return loaded;
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
  // mSkinFile is overwritten at each round, so the copy lets every dialog start from the same
  // file. After a cancel, mSkinFile may still hold the last choice that failed; LoadSkinFromDialog
  // relies on this.
  Core::CCharString const initial = mSkinFile;
  for (;;)
  {
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle(mUseGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
    dialog.SetFilter("Skin Files (*.xml)", "*.xml");
    if (initial.GetLength() > 0 && System::FileExists(initial.GetText()))
      dialog.SetInitialFile(initial.GetText());
    char* chosen = nullptr;
    if (!dialog.Show(&mContainer, chosen))
      return false;
    std::unique_ptr<char[]> owned(chosen);
    mSkinFile = chosen != nullptr ? chosen : "";
    if (LoadSkin())
      return true;
    ShowError(kCouldNotLoadSkin);
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
