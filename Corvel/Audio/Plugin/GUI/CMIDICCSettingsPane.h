#pragma once
// CMIDICCSettingsPane: one MIDI page of the settings window: a scrollable table with one row per parameter
// of one direction, showing the parameter's MIDI CC assignment as editable controls. The "All Parameters "
// row holds masters whose changes are written to the same column of every row (opening the page changes
// no row). Each row's "Learn" copies the channel and controller number of the last received message and of
// every further one into the row while it is on; at most one row learns at a time. "Use global setting"
// (only with a use-global value) disables every master and row control while it is on.
//
// Edits go straight into the assignment objects given (the opener's working copies). Rows are shown for
// the first min(settings, parameters) entries. The arguments are not owned and must outlive the pane.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureParamLink.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CScrollablePane.h"
#include "Corvel/Graphics/CFont.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
class CGUISysParamCheckBox;
class CGUISysParamTextEditBox;
class CGUISysParamDropDownList;
class CGUIParamTextControl;
} // namespace GUIWidgets
} // namespace DataModel
namespace Audio {
namespace Plugin {

class CMIDICCSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
  typedef Containers::IVector<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>
      ParamList;
  typedef Containers::IVector<IMIDICCSetting> SettingList;
  typedef Core::TValue<bool, Core::CEventProvider> UseGlobalValue;

  // useGlobal may be null (no "Use global setting" row).
  CMIDICCSettingsPane(IConstMIDICCMessage const& message, ParamList& params, SettingList& settings,
                      UseGlobalValue* useGlobal);
  ~CMIDICCSettingsPane() override;

  CMIDICCSettingsPane(CMIDICCSettingsPane const&) = delete;
  CMIDICCSettingsPane& operator=(CMIDICCSettingsPane const&) = delete;

  // Selects the output variant ("Autom." column, channels 1..16, reversed response names); before building.
  void SetOutput(bool output) { mOutput = output; }
  bool IsOutput() const { return mOutput; }

  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  // The host of the page's windowless widgets (labels, value texts).
  GUI::CLightWidgetAdapter& GetHost() { return *mHost; }
  void OnDestroy(GUI::IEvent const& event) override;

  virtual bool BuildContent();
  virtual void ClearContent();

  // The controls of one row (null where the row has none); the masters are row -1.
  struct SRow
  {
    DataModel::GUIWidgets::CGUISysParamCheckBox* mAutom = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* mMidi = nullptr;
    DataModel::GUIWidgets::CGUISysParamTextEditBox* mChannel = nullptr;
    DataModel::GUIWidgets::CGUISysParamTextEditBox* mNumber = nullptr;
    DataModel::GUIWidgets::CGUISysParamCheckBox* mLearn = nullptr;
    DataModel::GUIWidgets::CGUISysParamDropDownList* mCurve = nullptr;
    DataModel::GUIWidgets::CGUIParamTextControl* mMin = nullptr;
    DataModel::GUIWidgets::CGUIParamTextControl* mMax = nullptr;
    DataModel::Objects::CCaptureParam* mLearnValue = nullptr;
  };
  int GetRowCount() const { return static_cast<int>(mRows.size()); }
  SRow const& GetRow(int index) const { return index < 0 ? mMasters : mRows[static_cast<size_t>(index)]; }
  // The header columns of the last build ("first/second" line texts, "" for an empty column).
  std::vector<std::string> const& GetHeaderColumns() const { return mHeaderColumns; }
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalBox() const { return mUseGlobalBox; }

private:
  template <class T>
  T* Keep(T* value);
  template <class T>
  T* AddNative(T* control);
  void BindEnabled(GUI::IObject& control);

  IConstMIDICCMessage const& mMessage;
  ParamList& mParams;
  SettingList& mSettings;
  UseGlobalValue* mUseGlobal;
  bool mOutput;

  std::unique_ptr<GUI::CLightWidgetAdapter> mHost;
  Graphics::CSharedFont mNormalFont;
  Graphics::CSharedFont mBoldFont;
  Graphics::CSharedFont mMasterFont;

  std::vector<std::unique_ptr<GUI::CWidget>> mNativeControls;
  std::vector<std::unique_ptr<DataModel::Objects::IConstCaptureParam>> mValues;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> mLearnLinks;
  std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> mMultipleLinks;

  DataModel::Objects::CMultipleCaptureParamLink* mUseGlobalLink;
  DataModel::GUIWidgets::CGUISysParamCheckBox* mUseGlobalBox;
  SRow mMasters;
  std::vector<SRow> mRows;
  std::vector<std::string> mHeaderColumns;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
