// The elements that show a parameter's value as text (PARAM_TEXT, PARAM_TEXT_CONTROL, PARAM_TEXT_EDIT_BOX,
// PARAM_TOOLTIP) and the invisible parameter button.

#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/TConnectCommand.h"
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTooltip.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerParamTextElementsUnit {
namespace {

using Containers::IConstNamedAttributes;
using DataModel::Controls::CBaseParamTextViewer;
using DataModel::Objects::IConstCaptureParam;

// Points a text viewer back at the model's fallback parameter when the skin is disconnected.
class CResetTextViewerCommand : public Core::ICommand
{
public:
  CResetTextViewerCommand(CBaseParamTextViewer& viewer, IConstCaptureParam& fallback)
      : mViewer(viewer), mFallback(fallback)
  {
  }
  // The viewer gets the fallback's address rather than null, so it still has a parameter to read
  // after the reset.
  void Execute() override { mViewer.SetParam(&mFallback); }

private:
  // Both references are borrowed. The command runs at disconnection, so the viewer and the
  // fallback must still exist at that moment.
  CBaseParamTextViewer& mViewer;
  IConstCaptureParam& mFallback;
};

// The read-only link of a text viewer to the parameter named by "param_id", run when the skin's objects
// are linked, and its reset at disconnection.
void ConnectTextViewer(CSkinUIElementsHandler& handler, CBaseParamTextViewer& viewer,
                       IConstNamedAttributes const& attributes)
{
  ISkinModel& model = handler.GetModel();
  // The lookup of "param_id" waits until linking. Up to then the viewer keeps the not-found
  // parameter that its widget was constructed with.
  handler.GetModelFactory().AddLinkCommand(new TConnectCommand<CBaseParamTextViewer, IConstCaptureParam>(
      &model.GetObjects(), &viewer, &CBaseParamTextViewer::SetParam, attributes.GetValue("param_id")));
  Core::ICommand* const reset = new CResetTextViewerCommand(viewer, model.GetNotFoundParam());
  // The skin data takes the reset command over. Without skin data nothing would run or free it, so
  // it is deleted here unexecuted.
  if (handler.GetSkinData() != nullptr)
    handler.GetSkinData()->AddReleaseCommand(reset);
  else
    delete reset;
}

// Unpacks a colour number whose lowest byte is the first component: 0x336699 gives (0x99, 0x66,
// 0x33). Bits above the lower 24 are masked away.
Graphics::CColor ToColor(int rgb)
{
  return Graphics::CColor(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                          static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

// A missing id and an empty one both count as no id. The null test must come first, because the
// second test reads a character.
bool HasId(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0';
}

} // namespace
} // namespace CSkinUIElementsHandlerParamTextElementsUnit

namespace ParamTextElementsUnit = CSkinUIElementsHandlerParamTextElementsUnit;
using Containers::IConstNamedAttributes;
using DataModel::GUIWidgets::CGUIInvisibleParamButton;
using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUIParamTextWidget;
using DataModel::GUIWidgets::CGUISysParamTextEditBox;
using DataModel::GUIWidgets::CGUISysParamTooltip;

// The four widget tags share CloseElement. The tooltip has a close method of its own because
// opening it adds no widget.
void CSkinUIElementsHandler::RegisterParamTextElements()
{
  RegisterElement("PARAM_TEXT", &CSkinUIElementsHandler::OpenParamText, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("PARAM_TEXT_EDIT_BOX", &CSkinUIElementsHandler::OpenParamTextEditBox,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("INVISIBLE_PARAM_BUTTON", &CSkinUIElementsHandler::OpenInvisibleParamButton,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("PARAM_TEXT_CONTROL", &CSkinUIElementsHandler::OpenParamTextControl,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("PARAM_TOOLTIP", &CSkinUIElementsHandler::OpenParamTooltip,
                  &CSkinUIElementsHandler::CloseParamTooltip);
}

// Builds the widget on the not-found parameter, queues its link to the real one, then sets up
// drawer and value format before measuring and placing it.
bool CSkinUIElementsHandler::OpenParamText(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUIParamTextWidget* const widget = new CGUIParamTextWidget(&GetModel().GetNotFoundParam());
  ParamTextElementsUnit::ConnectTextViewer(*this, widget->GetTextViewer(), attributes);
  // The drawer options have to precede SizeTextDrawer, which measures with them and may clear the
  // word-break flag of the resulting format.
  ApplyTextDrawerOptions(widget->GetTextDrawer(), attributes);
  ParseValueFormat(mFactory, widget->GetTextViewer().GetValueToText(), attributes);
  // The viewer is not linked yet, so the text measured here cannot be the real parameter's. This
  // is why a measured width is not requested from the cell below.
  Core::C2DSize const size = SizeTextDrawer(widget->GetTextDrawer(), attributes);
  // Only a given width becomes the cell's requested size.
  bool const useSize = Containers::GetIntAttribute(attributes, "width", -1) != -1;
  return AddWidget(widget, attributes, false, size, false, false, useSize, 1);
}

// Works like OpenParamText, but the widget has two connections: ConnectParam serves the control
// that changes the parameter, ConnectTextViewer the read-only viewer that supplies the text.
bool CSkinUIElementsHandler::OpenParamTextControl(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUIParamTextControl* const widget = new CGUIParamTextControl(&GetModel().GetNotFoundParam(), true);
  ConnectParam(widget->GetControl(), attributes);
  ParamTextElementsUnit::ConnectTextViewer(*this, widget->GetTextViewer(), attributes);
  ApplyTextDrawerOptions(widget->GetTextDrawer(), attributes);
  ParseValueFormat(mFactory, widget->GetTextViewer().GetValueToText(), attributes);
  widget->GetMousePart().SetResetModifierKey(
      DataModel::GUIWidgets::ParamWidget::ReadResetModifierKey(attributes.GetValue("reset_modifier_key")));
  Core::C2DSize const size = SizeTextDrawer(widget->GetTextDrawer(), attributes);

  // Each state colour falls back to the one before it: disabled and hover to normal, focus to hover,
  // pushed to focus.
  Graphics::CColor const normal = ParamTextElementsUnit::ToColor(GetCurrentTextColor());
  // With only text_color_hover given, hover, focus and pushed all take that colour and disabled
  // stays normal. With only text_color_focus given, focus and pushed take it and hover stays
  // normal. The order of these lines matters, since a later default reads an earlier result.
  Graphics::CColor const disabled = Containers::GetColorAttribute(attributes, "text_color_disabled", normal);
  Graphics::CColor const hover = Containers::GetColorAttribute(attributes, "text_color_hover", normal);
  Graphics::CColor const focus = Containers::GetColorAttribute(attributes, "text_color_focus", hover);
  Graphics::CColor const pushed = Containers::GetColorAttribute(attributes, "text_color_pushed", focus);
  DataModel::GUIWidgets::CTextControlGraphics& drawer = widget->GetTextControlGraphics();
  // The state numbers do not follow the fallback order: 0 is disabled, 1 normal, 2 focus, 3 hover
  // and 4 pushed.
  drawer.SetStateTextColor(1, normal);
  drawer.SetStateTextColor(0, disabled);
  drawer.SetStateTextColor(3, hover);
  drawer.SetStateTextColor(2, focus);
  drawer.SetStateTextColor(4, pushed);

  // Here -1 stands for a missing attribute, in which case the widget keeps the pixel range it was
  // constructed with.
  int const pixelRange = Containers::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1)
    widget->SetPixelRange(pixelRange);
  // A missing orientation, or text other than "horizontal", passes false.
  widget->SetOrientation(Containers::AttributeEquals(attributes, "orientation", "horizontal"));

  bool const options = ApplyParamControlOptions(widget->GetControl(), attributes, "");
  bool const useSize = Containers::GetIntAttribute(attributes, "width", -1) != -1;
  // AddWidget stands on the left of && so that the widget is placed even when an option failed;
  // the failure still reaches the caller through the result.
  return AddWidget(widget, attributes, true, size, false, false, useSize, 1) && options;
}

// The edit box has no separate text viewer: its control both edits the parameter and holds the
// value-to-text conversion, so ConnectParam is the one connection needed.
bool CSkinUIElementsHandler::OpenParamTextEditBox(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUISysParamTextEditBox* const box = new CGUISysParamTextEditBox(&GetModel().GetNotFoundParam());
  ConnectParam(box->GetControl(), attributes);
  ParseValueFormat(mFactory, box->GetControl().GetValueToText(), attributes);
  bool const result = ApplyEditBoxOptions(*box, attributes);
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&box->GetControl());
  return result;
}

// Opens a button that has an area and a state but no picture or text to take a size from, so its
// size comes from the attributes alone.
bool CSkinUIElementsHandler::OpenInvisibleParamButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUIInvisibleParamButton* const button = new CGUIInvisibleParamButton(&GetModel().GetNotFoundParam());
  ConnectParam(button->GetControl(), attributes);
  // Only the exact text "false" switches wrapping off.
  button->SetLoop(!Containers::AttributeEquals(attributes, "loop", "false"));
  bool result = ApplyParamControlOptions(button->GetControl(), attributes, "");

  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  // Missing and negative sizes become 0. With width="40" and no height the size is 40 by 0, and
  // the flags passed to AddWidget mark the height as open. A width of -5 also becomes 0 but does
  // not count as missing, because the flags test for exactly -1.
  Core::C2DSize const size(width < 0 ? 0 : width, height < 0 ? 0 : height);
  // The pushed state and the loop property are published under the element's id, so a button
  // without one skips both.
  if (ParamTextElementsUnit::HasId(attributes))
  {
    // The call comes before "&& result" so that an earlier failure does not keep the property from
    // being published. The next line follows the same pattern.
    result = ExposePushedState(button->GetWidgetState(), attributes) && result;
    result = DataModel::Bindings::PublishButtonLoopProperty(GetModel(), attributes.GetValue("id"), *button) && result;
  }
  // The graphics gets the same clamped size as the cell, so both agree on the button's area.
  button->GetGraphics()->SetSize(size);
  return AddWidget(button, attributes, true, size, width == -1, height == -1, true, 1) && result;
}

// Creates a tooltip that shows the parameter's value and ties it to the element that is open
// around it. It takes no place in the layout, so AddWidget is not called.
bool CSkinUIElementsHandler::OpenParamTooltip(IConstNamedAttributes const& attributes)
{
  // The skin data owns the tooltip: without it there is nothing to attach to.
  if (mSkinData == nullptr)
    return true;
  CGUISysParamTooltip* const tooltip = new CGUISysParamTooltip(
      &GetModel().GetNotFoundParam(), Containers::AttributeEquals(attributes, "tip_style", "balloon"));
  ParamTextElementsUnit::ConnectTextViewer(*this, tooltip->GetViewer(), attributes);
  // Ownership passes to the skin data before the tooltip is attached, so it has an owner even if
  // AttachToCurrentWidget finds no target.
  mSkinData->AddChildObject(tooltip);
  ParseTooltip(*tooltip, attributes);
  ParseValueFormat(mFactory, tooltip->GetViewer().GetValueToText(), attributes);
  AttachToCurrentWidget(*tooltip);
  return true;
}

// OpenParamTooltip opened no widget, so there is nothing to finish here.
bool CSkinUIElementsHandler::CloseParamTooltip()
{
  return true;
}

} // namespace AppEngine
} // namespace Corvel
