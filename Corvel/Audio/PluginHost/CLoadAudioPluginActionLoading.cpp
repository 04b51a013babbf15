// Loading, relocating and reconfiguring the slot's plug-in: the load and relocate commands of the three
// formats, the audio I/O window and the editor-or-report operation.

#include <algorithm>
#include <cstring>
#include <memory>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Audio/PluginHost/CAudioPluginIOWindow.h"
#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"
#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/OSX/CDropDownDialog.h"
#include "Corvel/GUI/OSX/CFileDialog.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace LoadingCommands {

struct SFormatTexts
{
  // The dialogs append " (64-bit)" to this name.
  char const* mTypeName;
  char const* mPatterns;
  char const* mChoiceTitle;
  // Completes the sentence "Please check that this is a compatible 64-bit ...", hence the final
  // full stop.
  char const* mFailureEnd;
};

// Indexed by EPluginFormat. The VST 2 filter also accepts this platform's plain ".so" plug-ins.
SFormatTexts const kFormatTexts[] = {
    {"VST Plug-In", "*.vst;*.so", "VST Plug-In Shell - Select", "VST plug-in."},
    {"VST3 Plug-In", "*.vst3", "VST3 Plug-In Shell - Select", "VST3 plug-in."},
    {"Audio Unit", "*.component", "AU Plug-In Shell - Select", "Audio Unit plug-in."},
};

// The last path component without its extension.
std::string FileStem(std::string const& path)
{
  // Bundles are folders, so a path may end in slashes; these go first, or the last component would
  // come out empty. "/Plug-Ins/Foo.component/" gives "Foo".
  std::string name = path;
  while (name.size() > 1 && name.back() == '/')
    name.pop_back();
  std::size_t const slash = name.rfind('/');
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  // Drops just the last extension, so "Foo.1.component" gives "Foo.1". A dot in first place is
  // part of the name and stays.
  std::size_t const dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0)
    name = name.substr(0, dot);
  return name;
}

// The I/O window with its title applied once the native window exists.
class CTitledIOWindow : public CAudioPluginIOWindow
{
public:
  // The one channel count serves as both inputs and outputs of the base window. The title is
  // copied, so the caller's text need not outlive the constructor.
  CTitledIOWindow(DSP::CProcessorIOMap* map, Plugin::IAudioProcessor* processor, int channels, char const* title)
      : CAudioPluginIOWindow(map, processor, channels, channels), mTitleText(title)
  {
  }
  bool CreateNative(void* parentWindow) override
  {
    if (!CAudioPluginIOWindow::CreateNative(parentWindow))
      return false;
    SetTitle(mTitleText.c_str());
    return true;
  }

private:
  std::string mTitleText;
};

} // namespace LoadingCommands

using namespace LoadingCommands;

// Collects the host's current values from the bound parameters, with a fallback for each one that
// is not bound.
DSP::AudioInitSettings CLoadAudioPluginAction::GetAudioInitSettings() const
{
  // Drops the fraction, so 512.7 becomes 512.
  auto truncated = [](IConstCaptureParam const* param, int unbound) {
    return param != nullptr ? static_cast<int>(param->GetValue()) : unbound;
  };
  DSP::AudioInitSettings settings;
  settings.mSampleRate = mSampleRate != nullptr ? mSampleRate->GetValue() : 0.0;
  settings.mMaxBlockSize = truncated(mMaxBlockSize, 0);
  // An unbound channel count becomes -1, which keeps it apart from a bound count of 0.
  settings.mInputs = truncated(mConnectedInputs, -1);
  settings.mOutputs = truncated(mConnectedOutputs, -1);
  settings.mInputBusses = truncated(mInputBusses, 0);
  settings.mOutputBusses = truncated(mOutputBusses, 0);
  // Adds the offline bit and leaves the other bits of the word alone.
  if (mServices.IsOfflineRender())
    settings.mLastWord |= DSP::kAudioInitOffline;
  return settings;
}

// Callers run this on a new value before it loads or deserializes. Without a plug-in property the
// value gets null information but still the preferences and settings.
void CLoadAudioPluginAction::SetNewValueContext(DataModel::Objects::IDynamicPropertyValue& value,
                                                DSP::AudioInitSettings const& settings)
{
  Plugin::SetObjectContext(value, mPluginProperty != nullptr ? &mPluginProperty->GetInfo() : nullptr,
                           mServices.GetPreferences(), &settings);
}

// Needs a non-null mPluginProperty; LoadPlugin and Relocate check it before they get here. The
// bracket makes the replacement one edit.
void CLoadAudioPluginAction::SetSlotValue(DataModel::Objects::IDynamicPropertyValue const& value)
{
  mPluginProperty->BeginCapture();
  mPluginProperty->SetValue(value);
  mPluginProperty->EndCapture();
}

// Returns an empty string when the dialog is cancelled, which callers take as the end of the
// command. For VST a non-empty user path wins over the default folder; the other two formats use
// their default folder.
std::string CLoadAudioPluginAction::AskForPluginFile(EPluginFormat format, char const* title)
{
  std::string folder;
  switch (format)
  {
  case kFormatVST:
    if (mVSTPath != nullptr && mVSTPath->GetValue() != nullptr && *mVSTPath->GetValue() != '\0')
      folder = mVSTPath->GetValue();
    else
      folder = GetDefaultVSTFolder();
    break;
  case kFormatVST3:
    folder = VST3Host::GetDefaultVST3Folder();
    break;
  case kFormatAU:
    folder = AUHost::GetDefaultComponentsFolder();
    break;
  }
  std::string const typeName = std::string(kFormatTexts[format].mTypeName) + " (64-bit)";
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetTitle(title);
  // A bundle is a folder on disk, but it has to be chosen as one item.
  dialog.SetTreatPackagesAsFolders(false);
  dialog.SetPlatformOption(true);
  dialog.SetInitialFolder(folder.c_str());
  dialog.SetFilter(typeName.c_str(), kFormatTexts[format].mPatterns);
  char* path = nullptr;
  std::string chosen;
  if (dialog.Show(mWidget, path) && path != nullptr)
    chosen = path;
  // The dialog hands over an array that is freed here, after the copy into chosen. If no path was
  // set the pointer is null, and delete[] does nothing.
  delete[] path;
  return chosen;
}

// The index set on acceptance refers to the order of names. A dialog that cannot be created counts
// as a cancel.
bool CLoadAudioPluginAction::RunChoiceDialog(char const* title, char const* message,
                                             std::vector<std::string> const& names, int& index)
{
  GUI::Dialogs::CDropDownDialog dialog;
  dialog.SetMessage(message);
  for (std::string const& name : names)
    dialog.AddItem(name.c_str());
  if (!dialog.Create(GetParentWindow()))
    return false;
  // Set after Create, as CTitledIOWindow does for its title, because the native window must exist.
  dialog.SetTitle(title);
  bool const accepted = dialog.ShowModal(index);
  dialog.Destroy();
  return accepted;
}

// The window works directly on map, so the caller passes a copy and looks at it only when this
// returns true.
bool CLoadAudioPluginAction::RunIOWindow(DSP::CProcessorIOMap& map, Plugin::IAudioProcessor& processor, int channels,
                                         char const* title)
{
  CTitledIOWindow window(&map, &processor, channels, title);
  bool const accepted = window.ShowModal(mWidget, 0);
  window.Destroy();
  return accepted;
}

void CLoadAudioPluginAction::LoadVST() { LoadPlugin(kFormatVST); }
void CLoadAudioPluginAction::LoadVST3() { LoadPlugin(kFormatVST3); }
void CLoadAudioPluginAction::LoadAU() { LoadPlugin(kFormatAU); }
void CLoadAudioPluginAction::RelocateVST() { Relocate(kFormatVST); }
void CLoadAudioPluginAction::RelocateVST3() { Relocate(kFormatVST3); }

// Lists the file's plug-ins, lets the user choose if there are several, then loads into a separate
// value. The slot, its mapping and its name change only after the load has succeeded, so a cancel
// or a failure keeps the old plug-in.
void CLoadAudioPluginAction::LoadPlugin(EPluginFormat format)
{
  if (mPluginProperty == nullptr)
    return;
  SFormatTexts const& texts = kFormatTexts[format];
  std::string const typeName = std::string(texts.mTypeName) + " (64-bit)";
  std::string const path = AskForPluginFile(format, ("Open " + typeName).c_str());
  if (path.empty())
    return;

  // One list is filled, depending on the format. The names are pushed in the same order, so an
  // index into names is also an index into that list.
  std::vector<VSTHost::CVSTPluginListEntry> vstEntries;
  std::vector<VST3Host::CVST3ModuleClass> vst3Entries;
  std::vector<AUHost::ComponentInfo> auEntries;
  std::vector<std::string> names;
  // Why the plug-in was refused, where the format's loader tells it.
  std::string refusal;
  switch (format)
  {
  case kFormatVST:
    vstEntries = VSTHost::ListPlugins(path.c_str());
    for (auto const& entry : vstEntries)
      names.push_back(entry.mName.GetText());
    break;
  case kFormatVST3:
    vst3Entries = VST3Host::GetModuleClasses(path.c_str());
    for (auto const& entry : vst3Entries)
      names.push_back(entry.mName.GetText());
    break;
  case kFormatAU:
    auEntries = AUHost::GetBundleComponents(path.c_str(), &refusal);
    for (auto const& entry : auEntries)
      names.push_back(entry.name.GetText());
    break;
  }
  // Stays -1 when there are fewer than two names or no widget to ask with; the load below then
  // falls back to a default for the format.
  int choice = -1;
  if (names.size() >= 2 && mWidget != nullptr)
  {
    int index = -1;
    // The range check matters even after acceptance, since the dialog may be confirmed with
    // nothing selected and leave index at -1.
    if (!RunChoiceDialog(texts.mChoiceTitle, "Please select the plug-in to insert:", names, index) || index < 0 ||
        index >= static_cast<int>(names.size()))
      return;
    choice = index;
  }

  DSP::AudioInitSettings const settings = GetAudioInitSettings();
  std::unique_ptr<CAudioPluginPropertyValue> value;
  bool loaded = false;
  switch (format)
  {
  case kFormatVST:
  {
    // The typed pointer is kept for the format's own load call, while value owns the object from
    // the next line on.
    auto* const vst = new VSTHost::CVSTPluginPropertyValue;
    value.reset(vst);
    SetNewValueContext(*vst, settings);
    // Without a choice the shell ID is 0, even if the list holds one entry.
    loaded = vst->Load(path.c_str(), choice >= 0 ? vstEntries[static_cast<std::size_t>(choice)].mShellID : 0);
    break;
  }
  case kFormatVST3:
  {
    auto* const vst3 = new VST3Host::CVST3PluginPropertyValue;
    value.reset(vst3);
    SetNewValueContext(*vst3, settings);
    // Without a choice the first class found is taken. With no classes the default-constructed ID
    // is passed, and LoadPlugin decides the outcome.
    Steinberg::FUID classID;
    if (choice >= 0)
      classID = vst3Entries[static_cast<std::size_t>(choice)].mClassID;
    else if (!vst3Entries.empty())
      classID = vst3Entries.front().mClassID;
    loaded = vst3->LoadPlugin(path.c_str(), classID);
    break;
  }
  case kFormatAU:
  {
    auto* const au = new AUHost::CAUPluginPropertyValue;
    value.reset(au);
    SetNewValueContext(*au, settings);
    AUHost::ComponentInfo info;
    if (choice >= 0)
      info = auEntries[static_cast<std::size_t>(choice)];
    else if (!auEntries.empty())
      info = auEntries.front();
    else
      info.name = Core::CCharString(FileStem(path).c_str());
    loaded = au->LoadPlugin(info.componentType, info.componentSubType, info.componentManufacturer, info.name.GetText(),
                            &refusal);
    break;
  }
  }

  if (!loaded)
  {
    // With a reason the text starts: Could not load "Foo": reason. Without one the colon is left
    // out too. When there is no widget, the command ends silently.
    if (mWidget != nullptr)
    {
      std::string const text = std::string("Could not load \"") + value->GetPluginName().GetText() + "\"" +
                               (refusal.empty() ? std::string() : ": " + refusal) +
                               "\n\nPlease check that this is a compatible 64-bit " + texts.mFailureEnd;
      GUI::ShowErrorMessageBox(GetParentWindow(), text.c_str(), "Error Loading the Plug-In");
    }
    return;
  }

  // The same order as in PastePlugin: mapping and name are dealt with before the new value goes
  // in. The emptied name belonged to the old plug-in.
  SetParamMapping(-1);
  SetGesture(mCustomName, "");
  SetSlotValue(*value);
  // The slot has been given the value, so the local one is released before the editor opens.
  value.reset();
  if (mEditorWindow == nullptr || !mEditorWindow->IsVisible())
    ShowEditorOrReport(true, true);
}

// Tries new files on a copy of the slot's value, so the slot keeps its state until one of them
// works. If the current value is not of the requested format, copy stays null and nothing happens.
void CLoadAudioPluginAction::Relocate(EPluginFormat format)
{
  if (mPluginProperty == nullptr)
    return;
  DataModel::Objects::IDynamicPropertyValue const& current = mPluginProperty->GetValue();
  std::unique_ptr<CAudioPluginPropertyValue> copy;
  if (format == kFormatVST)
  {
    if (auto const* vst = dynamic_cast<VSTHost::CVSTPluginPropertyValue const*>(&current))
      copy.reset(new VSTHost::CVSTPluginPropertyValue(*vst));
  }
  else if (auto const* vst3 = dynamic_cast<VST3Host::CVST3PluginPropertyValue const*>(&current))
    copy.reset(new VST3Host::CVST3PluginPropertyValue(*vst3));
  if (copy == nullptr)
    return;

  std::string const name = std::string(copy->GetPluginName().GetText()) + " (64-bit)";
  std::string const title = "Locate " + name;
  // Asks again after each file that fails, and ends on success or when the file dialog is
  // cancelled.
  for (;;)
  {
    std::string const path = AskForPluginFile(format, title.c_str());
    if (path.empty())
      return;
    // The casts hold because copy was created above with the type that belongs to format.
    bool const relocated = format == kFormatVST
                               ? static_cast<VSTHost::CVSTPluginPropertyValue&>(*copy).Relocate(path.c_str())
                               : static_cast<VST3Host::CVST3PluginPropertyValue&>(*copy).Relocate(path.c_str());
    if (relocated)
    {
      // Unlike LoadPlugin, this leaves mapping and custom name alone: it is the same plug-in found
      // in another place.
      SetSlotValue(*copy);
      return;
    }
    std::string const text =
        "Could not reload \"" + name + "\" from this file.\n\nPlease select a compatible plug-in.";
    GUI::ShowErrorMessageBox(GetParentWindow(), text.c_str(), "Error Relocating the Plug-In");
  }
}

// Edits a copy of the routing, then puts a rebuilt value with the new routing into the slot.
void CLoadAudioPluginAction::ShowIOWindow()
{
  IAudioPluginPropertyValue const* const value = GetSlotValue();
  if (value == nullptr)
    return;
  // Both channel counts and a loaded plug-in are needed; without them there is nothing to route.
  if (mConnectedInputs == nullptr || mConnectedOutputs == nullptr)
    return;
  CPluginHolder* const holder = value->GetPlugin();
  if (holder == nullptr || holder->GetValue() == nullptr)
    return;

  DSP::CProcessorIOMap map(value->GetIOMap());
  // The window shows one count for both directions, so the larger is used: 2 inputs and 6 outputs
  // give 6. Adding 0.5 rounds a stored 1.9999 to 2 instead of cutting it to 1.
  int const channels = std::max(static_cast<int>(mConnectedInputs->GetValue() + 0.5),
                                static_cast<int>(mConnectedOutputs->GetValue() + 0.5));
  std::string title;
  if (mCustomName != nullptr && mCustomName->GetValue() != nullptr && *mCustomName->GetValue() != '\0')
    title = mCustomName->GetValue();
  else
    title = value->GetPluginName().GetText();
  title += " Audio I/O";
  if (!RunIOWindow(map, holder->GetValue()->GetProcessor(), channels, title.c_str()))
    return;
  // Accepting without a change stops here, so the plug-in value is not rebuilt for nothing.
  if (!(map != value->GetIOMap()))
    return;

  // The property gives const access, so the change needs a second object. Serializing to memory
  // and creating by class ID clones the value in its real type, without a branch for each format.
  DataModel::Objects::IDynamicPropertyValue const& current = mPluginProperty->GetValue();
  Serialization::CMemDataObject data;
  if (!current.Serialize(data))
    return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> created(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(current.GetClassID(), DataModel::Objects::IDynamicPropertyValue::kInterfaceID)));
  if (created == nullptr)
    return;
  // The context must be set before DeSerialize, as for a newly loaded plug-in.
  SetNewValueContext(*created, GetAudioInitSettings());
  created->DeSerialize(data);
  // A value without this interface cannot take a routing; the clone is then discarded and the slot
  // stays as it is.
  if (auto* const replacement = dynamic_cast<IAudioPluginPropertyValue*>(created.get()))
  {
    replacement->SetIOMap(map);
    SetSlotValue(*created);
  }
}

// Success is judged after ShowEditor, by whether a plug-in is loaded then. If one is, or there is
// no widget to report on, no message appears.
void CLoadAudioPluginAction::ShowEditorOrReport(bool show, bool updateParameter)
{
  ShowEditor(show, updateParameter);
  if (GetLoadedPlugin() != nullptr || mPluginProperty == nullptr || mWidget == nullptr)
    return;
  DataModel::Objects::IDynamicPropertyValue const& current = mPluginProperty->GetValue();
  std::string title;
  std::string text;
  // Tested before the general type because a VST value is also a CAudioPluginPropertyValue and
  // would lose its text with the file path and the folder hint.
  if (auto const* vst = dynamic_cast<VSTHost::CVSTPluginPropertyValue const*>(&current))
  {
    title = std::string("Error Loading ") + vst->GetPluginName().GetText();
    text = std::string("Could not load the following plug-in:\n") + vst->GetPath().GetText() +
           "\n\nPlease check that your VST plug-in is properly installed and 64-bit compatible.\n\nYou may also "
           "want to verify your vst plug-ins directory in the preferences.";
  }
  else if (auto const* other = dynamic_cast<CAudioPluginPropertyValue const*>(&current))
  {
    std::string const name = other->GetPluginName().GetText();
    title = "Error Loading " + name;
    text = "Could not load the following plug-in:\n" + name +
           "\n\nPlease check that your plug-in is properly installed and 64-bit compatible.\n";
  }
  else
    return;
  GUI::ShowInfoMessageBox(GetParentWindow(), text.c_str(), title.c_str());
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
