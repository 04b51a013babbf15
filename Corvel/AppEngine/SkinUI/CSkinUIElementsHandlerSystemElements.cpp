// The system widget elements: native check box, drop-down list and action button, each bound to a model
// object and placed as a native widget of a fixed size.

#include <memory>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysActionButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/GUI/CDefaultButtonManager.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerSystemElementsUnit {
namespace {

using Containers::IConstNamedAttributes;
using DataModel::Controls::CBaseParamTextViewer;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::Objects::IConstCaptureParam;

// An action button whose click is one gesture of its control, so the skin reports it as an edit.
class CSkinSysActionButton : public DataModel::GUIWidgets::CGUISysActionButton
{
public:
  explicit CSkinSysActionButton(DataModel::Objects::IConstAction* action) : CGUISysActionButton(action) {}

protected:
  void OnClicked() override
  {
    GetControl().BeginCapture();
    CGUISysActionButton::OnClicked();
    GetControl().EndCapture();
  }
};

// Pauses the list's item rebuilds while its model is disabled: a skin being released rebuilds no list.
class CPauseListRebuilds : public Core::ICommand
{
public:
  CPauseListRebuilds(CGUISysParamDropDownList& list, ISkinModel& model) : mList(list), mModel(model)
  {
    mModel.GetEnableChangedEvent().AddListener(this);
  }
  ~CPauseListRebuilds() override { mModel.GetEnableChangedEvent().RemoveAllListenersOf(this); }
  CPauseListRebuilds(CPauseListRebuilds const&) = delete;
  CPauseListRebuilds& operator=(CPauseListRebuilds const&) = delete;
  void Execute() override { mList.PauseItemRebuilds(!mModel.IsEnabled()); }

private:
  CGUISysParamDropDownList& mList;
  ISkinModel& mModel;
};

// Points the list's text viewer back at the model's fallback parameter when the skin is disconnected (the
// list's rebuilds stay paused from the model's release on).
class CReleaseListTextViewer : public Core::ICommand
{
public:
  CReleaseListTextViewer(CGUISysParamDropDownList& list, ISkinModel& model, IConstCaptureParam& fallback)
      : mViewer(list.GetTextViewer()), mFallback(fallback), mPause(new CPauseListRebuilds(list, model)), mList(list)
  {
  }
  void Execute() override
  {
    mPause.reset();
    mList.PauseItemRebuilds(true);
    mViewer.SetParam(&mFallback);
  }

private:
  CBaseParamTextViewer& mViewer;
  IConstCaptureParam& mFallback;
  std::unique_ptr<CPauseListRebuilds> mPause;
  CGUISysParamDropDownList& mList;
};

// "width" and "height", defaulting to the widget's current size; negative values become 0.
Core::C2DSize ReadNativeSize(GUI::CWidget& widget, IConstNamedAttributes const& attributes)
{
  Core::C2DSize const current = widget.GetSize();
  int const width = Containers::GetIntAttribute(attributes, "width", current.GetWidth());
  int const height = Containers::GetIntAttribute(attributes, "height", current.GetHeight());
  return Core::C2DSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
}

} // namespace
} // namespace CSkinUIElementsHandlerSystemElementsUnit

namespace SystemElementsUnit = CSkinUIElementsHandlerSystemElementsUnit;
using Containers::IConstNamedAttributes;
using DataModel::GUIWidgets::CGUISysParamCheckBox;
using DataModel::GUIWidgets::CGUISysParamDropDownList;

void CSkinUIElementsHandler::RegisterSystemElements()
{
  RegisterElement("SYSTEM_PARAM_CHECKBOX", &CSkinUIElementsHandler::OnSystemParamCheckBoxStart,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("SYSTEM_PARAM_DROPDOWN_LIST", &CSkinUIElementsHandler::OnSystemParamDropDownListStart,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("SYSTEM_ACTION_BUTTON", &CSkinUIElementsHandler::OnSystemActionButtonStart,
                  &CSkinUIElementsHandler::CloseElement);
}

bool CSkinUIElementsHandler::OnSystemParamCheckBoxStart(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUISysParamCheckBox* const box = new CGUISysParamCheckBox(&GetModel().GetNotFoundParam());
  ConnectParam(box->GetControl(), attributes);
  bool const options = ApplyParamControlOptions(box->GetControl(), attributes, "");
  // Only the exact text "true" switches to the push-button look.
  if (Containers::AttributeEquals(attributes, "button_style", "true"))
    box->SetPushButtonLook(true);
  Core::C2DSize const size = SystemElementsUnit::ReadNativeSize(*box, attributes);
  bool const placed = RegisterNativeWidget(*box, attributes, size, false, false, true);
  return options && placed;
}

bool CSkinUIElementsHandler::OnSystemParamDropDownListStart(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  ISkinModel& model = GetModel();
  CGUISysParamDropDownList* const list = new CGUISysParamDropDownList(&model.GetNotFoundParam(), true);
  ConnectParam(list->GetControl(), attributes);
  // The value-text viewer follows the same parameter, read-only.
  typedef DataModel::Controls::CBaseParamTextViewer CTextViewer;
  CTextViewer& viewer = list->GetTextViewer();
  mFactory.AddLinkCommand(new TConnectCommand<CTextViewer, DataModel::Objects::IConstCaptureParam>(
      &model.GetObjects(), &viewer, &CTextViewer::SetParam, attributes.GetValue("param_id")));
  if (mSkinData != nullptr)
    mSkinData->AddReleaseCommand(new SystemElementsUnit::CReleaseListTextViewer(*list, model, model.GetNotFoundParam()));

  bool const options = ApplyParamControlOptions(list->GetControl(), attributes, "");
  bool const format = ParseValueFormat(mFactory, viewer.GetValueToText(), attributes);
  Core::C2DSize const size = SystemElementsUnit::ReadNativeSize(*list, attributes);
  bool const placed = RegisterNativeWidget(*list, attributes, size, false, false, true);
  return options && format && placed;
}

bool CSkinUIElementsHandler::OnSystemActionButtonStart(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  SystemElementsUnit::CSkinSysActionButton* const button =
      new SystemElementsUnit::CSkinSysActionButton(&GetModel().GetNotFoundAction());
  ConnectAction(button->GetControl(), attributes);

  GUI::IWindow* const window = GetCurrentLevel().mWindow;
  if (window != nullptr)
    window->GetDefaultButtonManager().AddButton(*button);
  if (Containers::AttributeEquals(attributes, "default_button", "true"))
  {
    if (window != nullptr)
      window->GetDefaultButtonManager().SetDefaultButton(button);
    else
      button->SetDefault(true);
  }

  Core::C2DSize const size = SystemElementsUnit::ReadNativeSize(*button, attributes);
  bool const placed = RegisterNativeWidget(*button, attributes, size, false, false, true);
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&button->GetControl());
  return placed;
}

} // namespace AppEngine
} // namespace Corvel
