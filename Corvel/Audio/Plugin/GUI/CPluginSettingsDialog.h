#pragma once
// CPluginSettingsDialog: the modal settings window: the tabs "General", "Control Input" and "Control
// Output" (a MIDI tab only when its CC settings list is not empty) over "Ok" and "Cancel". It edits the
// values it is given in place and only reports whether Ok was pressed; the opener makes the working copies
// and commits them. Its serialised state ("v", "tab") remembers the selected tab.
//
// The arguments are not owned and must outlive the window. GUI thread only.

#include "Corvel/Audio/Plugin/GUI/CGeneralSettingsPane.h"
#include "Corvel/Audio/Plugin/GUI/CMIDICCSettingsPane.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CButton.h"
#include "Corvel/GUI/OSX/CTabWidget.h"
#include "Corvel/GUI/OSX/CWindow.h"
#include "Corvel/Layout/ILayoutCell.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CPluginSettingsDialog : public virtual Serialization::ISerializable,
                              public GUI::CWindow,
                              public GUI::CWidgetEventsTarget
{
public:
  typedef CMIDICCSettingsPane::ParamList ParamList;
  typedef CMIDICCSettingsPane::SettingList SettingList;
  typedef Core::TValue<double, Core::CEventProvider> RateValue;
  typedef Core::TValue<bool, Core::CEventProvider> FlagValue;

  CPluginSettingsDialog(IConstMIDICCMessage const& message, DataModel::TICaptureValue<char const*>& skinPath,
                        ParamList& inputParams, SettingList& inputSettings, ParamList& outputParams,
                        SettingList& outputSettings, RateValue* refreshRate, FlagValue* useGlobalSkin,
                        FlagValue* useGlobalInput, FlagValue* useGlobalOutput);
  ~CPluginSettingsDialog() override;

  CPluginSettingsDialog(CPluginSettingsDialog const&) = delete;
  CPluginSettingsDialog& operator=(CPluginSettingsDialog const&) = delete;

  // A titled window with a close box.
  bool CreateNative(void* parentWindow) override { return CreateNativeWindow(parentWindow); }
  virtual bool CreateNativeWindow(void* parentWindow);
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  // Runs the window modally: true when it was closed with Ok.
  virtual bool ShowModal();
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  virtual bool BuildContent();
  virtual void ClearContent();

  // Selects the tab of index; a negative index is ignored.
  void SelectTab(int index);
  void OnOk();
  void OnCancel();

  GUI::Widgets::CTabWidget& GetTabWidget() { return mTabs; }
  CGeneralSettingsPane& GetGeneralPage() { return mGeneral; }
  CMIDICCSettingsPane& GetInputPage() { return mInput; }
  CMIDICCSettingsPane& GetOutputPage() { return mOutput; }
  GUI::Widgets::CButton& GetOkButton() { return mOk; }
  GUI::Widgets::CButton& GetCancelButton() { return mCancel; }

private:
  SettingList& mInputSettings;
  SettingList& mOutputSettings;
  GUI::Widgets::CTabWidget mTabs;
  CGeneralSettingsPane mGeneral;
  CMIDICCSettingsPane mInput;
  CMIDICCSettingsPane mOutput;
  GUI::Widgets::CButton mOk;
  GUI::Widgets::CButton mCancel;
  bool mResult;
  Core::TCommand<CPluginSettingsDialog>* mOkCommand;
  Core::TCommand<CPluginSettingsDialog>* mCancelCommand;
  std::unique_ptr<Layout::ILayoutCell> mLayout;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
