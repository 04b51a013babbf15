#pragma once
// CGeneralSettingsPane: the "General" page of the settings window: the skin file path with "Browse...", the
// "Use global skin" flag (only with a use-global-skin value; while on, the path box and "Browse..." are
// disabled and keep their text) and the output data refresh rate in Hz (only with a refresh rate value).
// Edits go straight into the values given (the opener's working values), which are not owned and must
// outlive the pane. GUI thread only.

#include <memory>
#include <vector>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CButton.h"
#include "Corvel/GUI/OSX/CScrollablePane.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
class CGUISysParamCheckBox;
class CGUISysParamTextEditBox;
} // namespace GUIWidgets
} // namespace DataModel
namespace Audio {
namespace Plugin {


class CGeneralSettingsPane : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
  typedef Core::TValue<bool, Core::CEventProvider> FlagValue;
  typedef Core::TValue<double, Core::CEventProvider> RateValue;

  // useGlobalSkin and refreshRate may be null (their rows are not shown).
  CGeneralSettingsPane(DataModel::TICaptureValue<char const*>& skinPath, FlagValue* useGlobalSkin,
                       RateValue* refreshRate);
  ~CGeneralSettingsPane() override;

  CGeneralSettingsPane(CGeneralSettingsPane const&) = delete;
  CGeneralSettingsPane& operator=(CGeneralSettingsPane const&) = delete;

  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  // The host of the page's windowless widgets (labels, value texts).
  GUI::CLightWidgetAdapter& GetHost() { return *mHost; }
  void OnDestroy(GUI::IEvent const& event) override;

  virtual bool BuildContent();
  virtual void ClearContent();
  // "Browse...": picks a skin file into the path.
  void OnBrowse();

  GUI::Widgets::CTextEditBoxBase& GetPathBox() { return mPathBox; }
  GUI::Widgets::CButton& GetBrowseButton() { return mBrowse; }
  DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalSkinBox() const { return mUseGlobalSkinBox.get(); }
  DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshRateBox() const { return mRefreshRateBox.get(); }

private:
  void BindToUseGlobalSkin(GUI::IObject& control);

  DataModel::TICaptureValue<char const*>& mSkinPath;
  FlagValue* mUseGlobalSkin;
  RateValue* mRefreshRate;

  std::unique_ptr<GUI::CLightWidgetAdapter> mHost;
  GUI::Widgets::CTextEditBoxBase mPathBox;
  GUI::Widgets::CButton mBrowse;
  Core::TCommand<CGeneralSettingsPane> mBrowseCommand;

  std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> mLink;
  std::unique_ptr<DataModel::Objects::ICaptureParam> mUseGlobalSkinBinding;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamCheckBox> mUseGlobalSkinBox;
  std::unique_ptr<DataModel::Objects::ICaptureParam> mRefreshRateBinding;
  std::unique_ptr<DataModel::GUIWidgets::CGUISysParamTextEditBox> mRefreshRateBox;
  std::vector<std::unique_ptr<DataModel::Objects::ICaptureParam>> mEnableBindings;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
