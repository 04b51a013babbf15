// The editor's settings dialogs (current preset and global) and the copies between MIDI CC setting
// collections. The dialogs edit local copies, written back only on Ok.

#include <memory>
#include <string>

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/GUI/CAudioPluginSkinGUI.h"
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"
#include "Corvel/Audio/Plugin/IAudioPluginDefaultSettings.h"
#include "Corvel/Audio/Plugin/IMIDIController.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/Serialization/IHistoryManager.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

// Runs the settings dialogs for the current preset and for the global defaults. Both methods fill
// local collections, open a modal dialog on them, and apply the result when it is accepted. The
// preset dialog writes to the MIDI controller and the preset's flags, the global one to the
// default settings, which it then saves. Both may change mSkinFile and reload the skin, then mark
// the preset modified and record an undo step. The dialog's own layout state is kept in a member
// between openings.
typedef DataModel::Objects::IConstCaptureParam CSettingsParam;

// The parameters of the connections seen as the dialog's read-only parameter list.
template <class V>
class TSettingsParamView : public Containers::IVector<CSettingsParam>
{
public:
  // The source is not owned and must outlive the view. A null source gives a count of 0, and
  // GetItem must then not be called, as it dereferences the pointer.
  explicit TSettingsParamView(V const* source) : mSource(source) {}
  int GetCount() const override { return mSource != nullptr ? mSource->GetCount() : 0; }
  CSettingsParam const& GetItem(int index) const override { return mSource->GetItem(index); }
  CSettingsParam& GetItem(int index) override
  {
    // The vector interface demands a non-const item, but the source may be const, as the output
    // parameters are here. Callers must not write through the result.
    return const_cast<CSettingsParam&>(static_cast<CSettingsParam const&>(mSource->GetItem(index)));
  }

private:
  V const* mSource;
};

std::string SettingsDialogTitle(DSP::IConstFilterProductInfo const* product, char const* what)
{
  // With a product named "Echo" the title reads "Echo Global Settings"; without product
  // information it is "Global Settings" alone.
  if (product == nullptr)
    return what;
  return std::string(product->GetName()) + " " + what;
}

} // namespace

void CAudioPluginSkinGUI::SetFromMIDICCSettings(CMIDICCSettingCollection& collection,
                                                Containers::IConstVector<IMIDICCSetting> const& source)
{
  int const count = source.GetCount();
  // The collection takes the size of the source, unlike in CopyMIDICCSettings, whose destination
  // keeps its own.
  collection.SetSize(count, true);
  for (int i = 0; i < count; ++i)
    collection.GetElement(i) = CMIDICCSetting(source.GetItem(i));
}

void CAudioPluginSkinGUI::CopyMIDICCSettings(Containers::IConstVector<IMIDICCSetting> const& source,
                                             Containers::IVector<IMIDICCSetting>& destination)
{
  // The smaller count keeps both sides in range: 8 source and 6 destination settings copy the
  // first 6. Destination settings beyond the count keep their values.
  int const count = source.GetCount() < destination.GetCount() ? source.GetCount() : destination.GetCount();
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting const& from = source.GetItem(i);
    IMIDICCSetting& to = destination.GetItem(i);
    to.SetType(from.GetType());
    to.SetChannel(from.GetChannel());
    to.SetMidiEnabled(from.IsMidiEnabled());
    to.SetAutomationEnabled(from.IsAutomationEnabled());
    to.SetNumber(from.GetNumber());
    to.SetCurve(from.GetCurve());
    to.SetMax(from.GetMax());
    to.SetMin(from.GetMin());
  }
}

void CAudioPluginSkinGUI::OpenPresetSettings()
{
  ShowPresetSettings(-1);
}

void CAudioPluginSkinGUI::ShowPresetSettings(int tab)
{
  IMIDIController* const midi = mConnections.GetMIDIController();
  if (midi == nullptr)
    return;
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  CMTBoolValue* const useGlobalInputSource = mConnections.GetMIDIInputUseDefault();
  CMTBoolValue* const useGlobalOutputSource = mConnections.GetMIDIOutputUseDefault();

  CMIDICCSettingCollection inputSettings;
  CMIDICCSettingCollection outputSettings;
  SetFromMIDICCSettings(inputSettings, midi->GetInputMIDISettings());
  SetFromMIDICCSettings(outputSettings, midi->GetOutputMIDISettings());
  // A connection without the flag counts as not using the global settings.
  CPluginSettingsDialog::FlagValue useGlobalInput(useGlobalInputSource != nullptr && useGlobalInputSource->GetValue());
  CPluginSettingsDialog::FlagValue useGlobalOutput(useGlobalOutputSource != nullptr &&
                                                   useGlobalOutputSource->GetValue());
  CPluginSettingsDialog::FlagValue useGlobalSkin(mUseGlobalSkin);
  DataModel::CCaptureText skinPath;
  skinPath.SetValue(mSkinFile.GetText());
  GUI::CCustomWidget& parent = mSkinWidget;
  // The proxy, the views and the values are declared before the dialog that refers to them, so
  // they are destroyed after it.
  CConstMIDICCMessageTimerProxy message(midi->GetLastCCMessage(), *parent.GetTimerProvider());
  TSettingsParamView<CInputParams> inputParams(mConnections.GetInputParams());
  TSettingsParamView<COutputParams> outputParams(mConnections.GetOutputParams());

  CPluginSettingsDialog dialog(message, skinPath, inputParams, inputSettings, outputParams, outputSettings, nullptr,
                               &useGlobalSkin, &useGlobalInput, &useGlobalOutput);
  dialog.SetVisible(false);
  // Leaves before the state is written back, so the remembered layout survives a failed creation.
  if (!dialog.Create(static_cast<GUI::IWidget*>(&parent)))
    return;
  dialog.SetTitle(SettingsDialogTitle(mConnections.GetProductInfo(), "Current Preset Settings").c_str());
  dialog.Center();
  // The remembered state comes first, so that a requested tab overrides the stored one. The dialog
  // stays hidden until title, position and tab are set.
  dialog.DeSerialize(mPresetDialogState);
  if (tab >= 0)
    dialog.SelectTab(tab);
  dialog.SetVisible(true);
  if (dialog.ShowModal())
  {
    // Without global settings (a hosted plug-in's editor) the local settings are kept.
    if (useGlobalInput.GetValue() && settings != nullptr)
      settings->GetInputCCSettings(midi->GetInputMIDISettings());
    else
      CopyMIDICCSettings(inputSettings, midi->GetInputMIDISettings());
    // With the global choice on, the defaults replace the controller's settings and the edits made
    // to the local copy are dropped. Inputs and outputs are decided separately.
    if (useGlobalOutput.GetValue() && settings != nullptr)
      settings->GetOutputCCSettings(midi->GetOutputMIDISettings());
    else
      CopyMIDICCSettings(outputSettings, midi->GetOutputMIDISettings());
    if (useGlobalInputSource != nullptr)
      useGlobalInputSource->SetValue(useGlobalInput.GetValue());
    if (useGlobalOutputSource != nullptr)
      useGlobalOutputSource->SetValue(useGlobalOutput.GetValue());

    mUseGlobalSkin = useGlobalSkin.GetValue();
    Core::CCharString newSkin;
    if (!mUseGlobalSkin)
    {
      char const* const local = skinPath.GetValue();
      newSkin = local != nullptr ? local : "";
    }
    else
    {
      GetGlobalSkinFile(newSkin);
    }
    // An unchanged path costs no reload. While the widget is not created, mSkinFile keeps its old
    // value as well.
    if (!(newSkin == mSkinFile) && mSkinWidget.IsCreated())
    {
      mSkinFile = newSkin;
      LoadSkinWithFallback();
    }
    SetPresetModifiedFlag(true);
    Serialization::IHistoryManager* const history = mConnections.GetHistoryManager();
    // Pushed after the settings, flags and skin are in place, so that the recorded state contains
    // them; skipped while the history is itself restoring.
    if (history != nullptr && !history->IsRestoring())
      history->PushState();
    mEditEvent.Notify();
  }
  // Done after a cancel too, and before Destroy, while the dialog can still be asked for its
  // layout.
  mPresetDialogState.Clear();
  dialog.Serialize(mPresetDialogState);
  dialog.Destroy();
}

void CAudioPluginSkinGUI::ShowGlobalSettings()
{
  IAudioPluginDefaultSettings* const settings = mConnections.GetDefaultSettings();
  if (settings == nullptr)
    return;
  CInputParams* const inputSource = mConnections.GetInputParams();
  COutputParams const* const outputSource = mConnections.GetOutputParams();
  CMIDICCSettingCollection inputSettings;
  CMIDICCSettingCollection outputSettings;
  // Sized by the plug-in's parameters before the stored settings are read in, with 0 entries when
  // there are no parameters.
  inputSettings.SetSize(inputSource != nullptr ? inputSource->GetCount() : 0, true);
  outputSettings.SetSize(outputSource != nullptr ? outputSource->GetCount() : 0, true);
  settings->GetInputCCSettings(inputSettings);
  settings->GetOutputCCSettings(outputSettings);
  CPluginSettingsDialog::RateValue refreshRate(settings->GetOutputRefreshRate());
  DataModel::CCaptureText skinPath;
  Core::CCharString global;
  GetGlobalSkinFile(global);
  skinPath.SetValue(global.GetText());

  // Without a MIDI controller the learn buttons listen to a message that never changes.
  CMIDICCMessage silent;
  // The controller is optional here, unlike in ShowPresetSettings, because the edited values come
  // from the default settings.
  IMIDIController* const midi = mConnections.GetMIDIController();
  GUI::CCustomWidget& parent = mSkinWidget;
  IConstMIDICCMessage const& source = midi != nullptr ? midi->GetLastCCMessage() : silent;
  CConstMIDICCMessageTimerProxy message(source, *parent.GetTimerProvider());
  TSettingsParamView<CInputParams> inputParams(inputSource);
  TSettingsParamView<COutputParams> outputParams(outputSource);

  // The refresh rate is offered in place of the three flags for using global values, which the
  // preset dialog passes instead.
  CPluginSettingsDialog dialog(message, skinPath, inputParams, inputSettings, outputParams, outputSettings,
                               &refreshRate, nullptr, nullptr, nullptr);
  dialog.SetVisible(false);
  if (!dialog.Create(static_cast<GUI::IWidget*>(&parent)))
    return;
  dialog.SetTitle(SettingsDialogTitle(mConnections.GetProductInfo(), "Global Settings").c_str());
  dialog.Center();
  dialog.DeSerialize(mGlobalDialogState);
  dialog.SetVisible(true);
  if (dialog.ShowModal())
  {
    settings->SetInputCCSettings(inputSettings);
    settings->SetOutputCCSettings(outputSettings);
    char const* const path = skinPath.GetValue();
    Core::CCharString const newSkin(path != nullptr ? path : "");
    settings->SetSkinFile(newSkin.GetText());
    settings->SetOutputRefreshRate(refreshRate.GetValue());
    // Saves after the setters, so the settings, skin path and refresh rate go out together.
    settings->Save();
    // The new global path concerns this editor just when it follows the global skin. With
    // mUseGlobalSkin false it is stored, but the skin on screen stays.
    if (mUseGlobalSkin && !(newSkin == mSkinFile) && mSkinWidget.IsCreated())
    {
      mSkinFile = newSkin;
      LoadSkinWithFallback();
      SetPresetModifiedFlag(true);
      RecordUndoState();
    }
  }
  mGlobalDialogState.Clear();
  dialog.Serialize(mGlobalDialogState);
  dialog.Destroy();
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
