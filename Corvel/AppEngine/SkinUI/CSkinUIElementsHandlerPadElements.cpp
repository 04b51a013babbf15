// The pad and joystick elements: XYZ_PARAM_SCRATCH_PAD, XYZ_IMAGE_PARAM_JOYSTICK, XY_PARAM_PAD and
// XY_ZOOM_SELECT_PAD, each a light widget driving one parameter control per axis.

#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamJoystick.h"
#include "Corvel/DataModel/GUIWidgets/CGUIParamMouseCoordinates.h"
#include "Corvel/DataModel/GUIWidgets/CGUIXYZoomSelector.h"
#include "Corvel/DataModel/GUIWidgets/CParamScratchPad.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerPadElementsUnit {
namespace {

using Containers::IConstNamedAttributes;

// Presence alone is tested, not content: a value that is an empty string still counts, and only a
// null result from the attributes means absent.
bool HasAttribute(IConstNamedAttributes const& attributes, std::string const& name)
{
  return attributes.GetValue(name.c_str()) != nullptr;
}

// "width" and "height" (-1 when absent): the size with -1 read as 0, and which dimensions are automatic.
struct SPadSize
{
  // Reads both dimensions once. An explicit "-1" cannot be told from a missing attribute, so
  // either one makes the dimension automatic.
  explicit SPadSize(IConstNamedAttributes const& attributes)
      : mWidth(Containers::GetIntAttribute(attributes, "width", -1)),
        mHeight(Containers::GetIntAttribute(attributes, "height", -1))
  {
  }
  // With width="120" and no height this gives 120 x 0, while AutoWidth() is false and AutoHeight()
  // is true. The 0 is a placeholder, so the size has to travel together with the two flags, as the
  // calls to AddWidget below do.
  Core::C2DSize Size() const { return Core::C2DSize(mWidth == -1 ? 0 : mWidth, mHeight == -1 ? 0 : mHeight); }
  bool AutoWidth() const { return mWidth == -1; }
  bool AutoHeight() const { return mHeight == -1; }

  int mWidth;
  int mHeight;
};

// Hands the raw attribute value, null when it is absent, to the reader shared by the parameter
// widgets, so the mapping from word to key lives there and not in this file.
int ReadResetKey(IConstNamedAttributes const& attributes)
{
  return DataModel::GUIWidgets::ParamWidget::ReadResetModifierKey(attributes.GetValue("reset_modifier_key"));
}

} // namespace
} // namespace CSkinUIElementsHandlerPadElementsUnit

namespace PadElementsUnit = CSkinUIElementsHandlerPadElementsUnit;
using Containers::IConstNamedAttributes;
using DataModel::Controls::CParamControl;

// Ties each pad tag to its own open method. All four share CloseElement, so an open method must
// leave the handler in the state that this generic close expects, which it does by ending in
// AddWidget.
void CSkinUIElementsHandler::RegisterPadElements()
{
  RegisterElement("XYZ_PARAM_SCRATCH_PAD", &CSkinUIElementsHandler::OpenXYZParamScratchPad,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("XYZ_IMAGE_PARAM_JOYSTICK", &CSkinUIElementsHandler::OpenXYZImageParamJoystick,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("XY_PARAM_PAD", &CSkinUIElementsHandler::OpenXYParamPad, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("XY_ZOOM_SELECT_PAD", &CSkinUIElementsHandler::OpenXYZoomSelectPad,
                  &CSkinUIElementsHandler::CloseElement);
}

// One present id is enough to stay silent. The test looks at the attribute and not at the
// parameter it names, so an id that matches nothing in the model does not trigger this warning.
// The ids are full attribute names, prefix included, and axes is only text for the message.
void CSkinUIElementsHandler::WarnIfNotConnected(IConstNamedAttributes const& attributes,
                                                std::vector<char const*> const& ids, char const* axes)
{
  for (char const* id : ids)
    if (attributes.GetValue(id) != nullptr)
      return;
  // Both the parser and the element name may be null here, and building a std::string from a null
  // pointer is undefined, hence the empty text in their place. For an XY_PARAM_PAD without ids the
  // message reads "XY_PARAM_PAD, not connected to any parameter (x or y)".
  char const* const element = mParser != nullptr ? mParser->GetCurrentElementName() : nullptr;
  AddMessage(Core::IMessageLog::kWarning, std::string(element != nullptr ? element : "") +
                                              ", not connected to any parameter (" + axes + ")");
}

// Builds the pad with all three axes on the not-found parameter, links the axes that name a
// parameter, then applies options, pixel ranges and size before AddWidget takes the finished
// widget. Failures are gathered in result and do not stop the work, so a bad option still leaves a
// pad in the skin.
bool CSkinUIElementsHandler::OpenXYZParamScratchPad(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  // The constructor wants a parameter for each axis, and this one fills the place of those that
  // are never connected.
  DataModel::Objects::ICaptureParam* const notFound = &GetModel().GetNotFoundParam();
  DataModel::GUIWidgets::CParamScratchPad* const pad =
      new DataModel::GUIWidgets::CParamScratchPad(notFound, notFound, notFound);

  char const* const prefixes[3] = {"x_", "y_", "z_"};
  // Same order as prefixes: the loops use one index for both arrays, so an axis must be added or
  // moved in both.
  CParamControl* const controls[3] = {&pad->GetXControl(), &pad->GetYControl(), &pad->GetZControl()};
  // An axis without its id is skipped and keeps the not-found parameter. Unlike the joystick
  // below, the pad does not disable such an axis.
  for (int axis = 0; axis < 3; ++axis)
    if (PadElementsUnit::HasAttribute(attributes, std::string(prefixes[axis]) + "param_id"))
      ConnectParam(*controls[axis], attributes, prefixes[axis]);
  // The fine-edit dialog edits z.
  if (!PadElementsUnit::HasAttribute(attributes, "z_param_id"))
    pad->EnableFineEditDialog(false);
  pad->GetMousePart().SetResetModifierKey(PadElementsUnit::ReadResetKey(attributes));
  WarnIfNotConnected(attributes, {"x_param_id", "y_param_id", "z_param_id"}, "x, y or z");

  // The call stands before "&& result" on purpose: the other way round, a failure on x would
  // short-circuit and leave y and z without their options.
  bool result = true;
  for (int axis = 0; axis < 3; ++axis)
    result = ApplyParamControlOptions(*controls[axis], attributes, prefixes[axis]) && result;

  // Reads a range with -1 meaning absent. The three tests below then leave the pad's own range
  // untouched, so that -1 never reaches a setter.
  auto const pixelRange = [&attributes](char const* name) { return Containers::GetIntAttribute(attributes, name, -1); };
  if (int const range = pixelRange("x_pixel_range"); range != -1)
    pad->SetXPixelRange(range);
  if (int const range = pixelRange("y_pixel_range"); range != -1)
    pad->SetYPixelRange(range);
  if (int const range = pixelRange("z_pixel_range"); range != -1)
    pad->SetZPixelRange(range);
  // Published properties are named after the id, so an element with a missing or empty id
  // publishes none. This comes after the ranges from the attributes have been set, so the pad
  // already holds them when its getters are published.
  char const* const id = attributes.GetValue("id");
  if (id != nullptr && id[0] != '\0')
    result = DataModel::Bindings::PublishScratchPadPixelRanges(
                 GetModel(), id, *pad, &DataModel::GUIWidgets::CParamScratchPad::GetXPixelRange,
                 &DataModel::GUIWidgets::CParamScratchPad::SetXPixelRange,
                 &DataModel::GUIWidgets::CParamScratchPad::GetYPixelRange,
                 &DataModel::GUIWidgets::CParamScratchPad::SetYPixelRange,
                 &DataModel::GUIWidgets::CParamScratchPad::GetZPixelRange,
                 &DataModel::GUIWidgets::CParamScratchPad::SetZPixelRange) &&
             result;

  // The same size goes to the drawer and to AddWidget, and an automatic dimension starts at 0 in
  // both.
  PadElementsUnit::SPadSize const size(attributes);
  pad->GetGraphics()->SetSize(size.Size());
  // AddWidget is the left operand so that it runs even when result is already false. Swapping the
  // operands would leave the pad allocated but not handed over, as nothing here deletes it.
  return AddWidget(pad, attributes, true, size.Size(), size.AutoWidth(), size.AutoHeight(), true, 1) && result;
}

// Follows the scratch pad's steps with two differences: an axis that names no parameter is
// disabled, and the thumb is drawn from images loaded out of the skin.
bool CSkinUIElementsHandler::OpenXYZImageParamJoystick(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::Objects::ICaptureParam* const notFound = &GetModel().GetNotFoundParam();
  DataModel::GUIWidgets::CGUIImageParamJoystick* const joystick =
      new DataModel::GUIWidgets::CGUIImageParamJoystick(notFound, notFound, notFound);

  char const* const prefixes[3] = {"x_", "y_", "z_"};
  CParamControl* const controls[3] = {&joystick->GetXControl(), &joystick->GetYControl(),
                                      &joystick->GetZControl()};
  bool result = true;
  // ParseEnabled runs only for a connected axis. For the others the attributes have no say: the
  // control is disabled outright, and for z (index 2) the fine-edit dialog goes too.
  for (int axis = 0; axis < 3; ++axis)
  {
    if (PadElementsUnit::HasAttribute(attributes, std::string(prefixes[axis]) + "param_id"))
    {
      ConnectParam(*controls[axis], attributes, prefixes[axis]);
      result = ParseEnabled(mFactory, controls[axis], attributes, prefixes[axis]) && result;
      continue;
    }
    controls[axis]->Enable(false);
    if (axis == 2)
      joystick->EnableFineEditDialog(false);
  }
  joystick->GetMousePart().SetResetModifierKey(PadElementsUnit::ReadResetKey(attributes));
  WarnIfNotConnected(attributes, {"x_param_id", "y_param_id", "z_param_id"}, "x, y or z");

  // Runs over all three axes, the disabled ones included, and after the enabled state has been
  // settled above.
  for (int axis = 0; axis < 3; ++axis)
    result = ApplyParamControlOptions(*controls[axis], attributes, prefixes[axis]) && result;

  // The thumb of each widget state, from "thumb_image" and its state variants where they exist.
  DataModel::GUIWidgets::CImageJoystickGraphics& drawer = joystick->GetJoystickGraphics();
  // The callback receives the state's slot, the image, its mouse bitmap and whether the image has
  // alpha, and picks the matching setter of the drawer. It holds the drawer by reference, which
  // stays valid because the joystick owns it.
  LoadStateImageSet(attributes, "thumb_image",
                    [&drawer](int index, Graphics::ISharedImage& image, Graphics::ISharedBitmap* mouse, bool alpha) {
                      if (alpha)
                        drawer.SetAlphaImage(index, image, mouse, 255);
                      else
                        drawer.SetNormalImage(index, image, mouse);
                    });
  // The drawer's current margins serve as defaults, so an absent attribute writes back the value
  // that was already there.
  drawer.SetHMargin(Containers::GetIntAttribute(attributes, "h_margin", drawer.GetHMargin()));
  drawer.SetVMargin(Containers::GetIntAttribute(attributes, "v_margin", drawer.GetVMargin()));

  PadElementsUnit::SPadSize const size(attributes);
  result = ExposePushedState(joystick->GetWidgetState(), attributes) && result;
  drawer.SetSize(size.Size());
  return AddWidget(joystick, attributes, true, size.Size(), size.AutoWidth(), size.AutoHeight(), true, 1) && result;
}

// The two-axis form: no z control, fine-edit switch, reset key or pixel range is handled here. An
// axis without an id stays on the not-found parameter and still gets its options.
bool CSkinUIElementsHandler::OpenXYParamPad(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::Objects::ICaptureParam* const notFound = &GetModel().GetNotFoundParam();
  DataModel::GUIWidgets::CGUIParamMouseCoordinates* const pad =
      new DataModel::GUIWidgets::CGUIParamMouseCoordinates(notFound, notFound);

  char const* const prefixes[2] = {"x_", "y_"};
  CParamControl* const controls[2] = {&pad->GetXControl(), &pad->GetYControl()};
  for (int axis = 0; axis < 2; ++axis)
    if (PadElementsUnit::HasAttribute(attributes, std::string(prefixes[axis]) + "param_id"))
      ConnectParam(*controls[axis], attributes, prefixes[axis]);
  WarnIfNotConnected(attributes, {"x_param_id", "y_param_id"}, "x or y");

  bool result = true;
  for (int axis = 0; axis < 2; ++axis)
    result = ApplyParamControlOptions(*controls[axis], attributes, prefixes[axis]) && result;

  PadElementsUnit::SPadSize const size(attributes);
  pad->GetGraphics()->SetSize(size.Size());
  return AddWidget(pad, attributes, true, size.Size(), size.AutoWidth(), size.AutoHeight(), true, 1) && result;
}

// Drives six controls from one widget: position, zoom and offset, each for x and y. As with the
// pads above, the ones that name no parameter stay on the not-found parameter.
bool CSkinUIElementsHandler::OpenXYZoomSelectPad(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::Objects::ICaptureParam* const notFound = &GetModel().GetNotFoundParam();
  DataModel::GUIWidgets::CGUIXYZoomSelector* const selector = new DataModel::GUIWidgets::CGUIXYZoomSelector(
      notFound, notFound, notFound, notFound, notFound, notFound);

  // Each prefix is put before the common attribute names: "x_zoom_" with "param_id" gives
  // "x_zoom_param_id". The order must match controls below, since both arrays are read with the
  // same index.
  char const* const prefixes[6] = {"x_", "y_", "x_zoom_", "y_zoom_", "x_offset_", "y_offset_"};
  CParamControl* const controls[6] = {&selector->GetXControl(),      &selector->GetYControl(),
                                      &selector->GetXZoomControl(),  &selector->GetYZoomControl(),
                                      &selector->GetXOffsetControl(), &selector->GetYOffsetControl()};
  for (int axis = 0; axis < 6; ++axis)
    if (PadElementsUnit::HasAttribute(attributes, std::string(prefixes[axis]) + "param_id"))
      ConnectParam(*controls[axis], attributes, prefixes[axis]);

  // Used when the element gives no "color".
  Graphics::CColor const white(255, 255, 255);
  selector->GetSelectorGraphics().GetSelectionDrawer().SetColor(
      Containers::GetColorAttribute(attributes, "color", white));
  selector->GetMousePart().SetResetModifierKey(PadElementsUnit::ReadResetKey(attributes));

  bool result = true;
  for (int axis = 0; axis < 6; ++axis)
    result = ApplyParamControlOptions(*controls[axis], attributes, prefixes[axis]) && result;

  PadElementsUnit::SPadSize const size(attributes);
  selector->GetGraphics()->SetSize(size.Size());
  return AddWidget(selector, attributes, true, size.Size(), size.AutoWidth(), size.AutoHeight(), true, 1) && result;
}

} // namespace AppEngine
} // namespace Corvel
