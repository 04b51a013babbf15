// The parameter control elements: knob, slider, image and linear meters, parameter button, toggle switches
// and menu buttons. Each creates its widget on the model's not-found parameter, queues the link to
// "param_id", applies its own attributes and the shared parameter-control (or viewer) options, loads its
// state images, publishes "<id>.pushed" (controls) and "<id>.loop" (parameter button), and goes through
// the common widget tail; the generic close pops what the element pushed.

#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamMeter.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamToggleSwitch.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageSlider.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerParamControlElementsUnit {
namespace {

using Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;

// One state image of a set: the suffix added to the set's name parts and the slot it fills.
struct SStateImage
{
  // Empty for the plain state. Otherwise it is appended as a name part of its own, which lets the
  // lookup treat it either as part of the attribute name or as part of the file name.
  char const* mSuffix;
  // Index handed to the target's setters. The tables below agree on it: 0 disabled, 1 normal, 2
  // focus, 3 hover, 4 pushed. The order of the rows therefore does not matter, but the numbers do.
  int mSlot;
};

// Film strips of the knob and the parameter button: normal, disabled, hover, focus, pushed.
SStateImage const kPushableStrips[] = {{"", 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}};
// The image meter's strips and the linear meter's sets: normal and disabled.
SStateImage const kInactiveImages[] = {{"", 1}, {"_disabled", 0}};
// The slider's sets: normal, disabled, hover, focus (the light widget's states).
SStateImage const kWidgetStateImages[] = {{"", 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}};

// Joins the half-open range from..to, so equal bounds give an empty string. For {"image",
// "_selected", "_hover"}, the range 0..2 gives "image_selected".
std::string Join(std::vector<std::string> const& parts, std::size_t from, std::size_t to)
{
  std::string text;
  for (std::size_t i = from; i < to; ++i)
    text += parts[i];
  return text;
}

// Whether the set has an image of its own for these name parts: an attribute named by all parts joined,
// or an attribute named by a head of the parts whose file, with the remaining parts inserted before its
// extension, exists.
bool HasOwnImage(CSkinParser& parser, IConstNamedAttributes const& attributes, std::vector<std::string> const& parts)
{
  // The parts must not be empty: count is unsigned, and with 0 the start value count - 1 below
  // would wrap round.
  std::size_t const count = parts.size();
  // An attribute with the full name settles the matter by its presence; whether its file exists is
  // not checked at this point.
  if (attributes.GetValue(Join(parts, 0, count).c_str()) != nullptr)
    return true;
  // Tries the longest head first and stops at one part. For {"image", "_selected", "_hover"} it
  // looks at attribute "image_selected" with "_hover" added to the file name, then at "image" with
  // "_selected_hover" added. With a single part the loop does not run, so a plain image needs its
  // own attribute.
  for (std::size_t head = count - 1; head >= 1; --head)
  {
    std::string const name = Join(parts, 0, head);
    std::string const tail = Join(parts, head, count);
    // The path is an array that this function owns, and null means there is none. The existence
    // test is stored before the array is deleted, as it reads the path; delete[] on null does
    // nothing.
    char* const path = parser.GetAttributeFilePath(attributes, name.c_str(), tail.c_str(), tail.c_str());
    bool const exists = path != nullptr && parser.IsExistingFile(path);
    delete[] path;
    if (exists)
      return true;
  }
  return false;
}

// Loads the images of one set (base name parts plus each state's suffix) into target's slots; a state
// without an image of its own takes the set's plain image, so that the widget is drawn and hit in every
// state. TTarget has SetNormalImage and SetAlphaImage by slot.
template <class TTarget, std::size_t N>
void LoadImageSet(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes,
                  std::vector<std::string> const& base, SStateImage const (&states)[N], TTarget& target)
{
  // Without a parser neither attributes nor files can be resolved, so the target's slots stay as
  // they are.
  CSkinParser* const parser = handler.GetParser();
  if (parser == nullptr)
    return;
  // Looked up once for the whole set, as each state lacking its own image needs the answer.
  bool const hasPlain = HasOwnImage(*parser, attributes, base);
  for (SStateImage const& state : states)
  {
    // A fresh copy for each state, so that the suffix of one does not carry over into the next.
    // The plain state adds no part and searches for the base name itself.
    std::vector<std::string> parts = base;
    if (state.mSuffix[0] != '\0')
      parts.push_back(state.mSuffix);
    // With "image" and "image_hover" given and the knob's table, slot 1 gets the plain image, 3
    // the hover image, and 0, 2 and 4 fall back to the plain one. The fallback stays inside the
    // set: for the base {"image", "_selected"} it is "image_selected", never "image". If the set
    // has no plain image, such states are skipped and their slots are not set.
    if (!HasOwnImage(*parser, attributes, parts))
    {
      if (!hasPlain)
        continue;
      parts = base;
    }
    Graphics::ISharedImage* image = nullptr;
    Graphics::ISharedBitmap* mouseImage = nullptr;
    // On return the image and its mouse bitmap belong to this loop, and alpha tells which setter
    // fits. A null image means that nothing was loaded, in which case the slot keeps its former
    // content.
    bool const alpha = handler.LoadImageWithMasks(attributes, parts, image, mouseImage);
    if (image != nullptr)
    {
      if (alpha)
        target.SetAlphaImage(state.mSlot, *image, mouseImage, 255);
      else
        target.SetNormalImage(state.mSlot, *image, mouseImage);
    }
    // The targets keep copies of their own.
    delete image;
    // Both deletes run for each state that reached the load, successful or not; either pointer may
    // still be null, for which delete does nothing.
    delete mouseImage;
  }
}

// Without "param_id" no link is queued: the widget stays on the not-found parameter and nothing is logged.
bool HasParamId(IConstNamedAttributes const& attributes)
{
  return attributes.GetValue("param_id") != nullptr;
}

// An empty id is treated like a missing one, because the id is the stem of the published property
// names.
bool HasId(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0';
}

// "ctrl" gives the Control key (2); any other word or none the Alt key (0).
int ReadResetModifierKey(IConstNamedAttributes const& attributes)
{
  return Containers::AttributeEquals(attributes, "reset_modifier_key", "ctrl") ? 2 : 0;
}

// Any other word, or no attribute, gives false, so horizontal always has to be asked for
// explicitly.
bool ReadHorizontal(IConstNamedAttributes const& attributes, char const* name)
{
  return Containers::AttributeEquals(attributes, name, "horizontal");
}

// The strip drawer's frames count and layout; SetImagesCount takes counts below 1 as 1.
template <class TStrip>
void ApplyStripOptions(TStrip& strip, IConstNamedAttributes const& attributes, bool orientation)
{
  // The default count comes from the strip type itself, so different drawers can have different
  // ones.
  strip.SetImagesCount(Containers::GetIntAttribute(attributes, "images_count", TStrip::kDefaultImagesCount));
  // The caller passes false for orientation when it reads "image_orientation" itself, as the knob
  // does. The setter is called only for horizontal, with 0; otherwise the strip keeps its own
  // orientation.
  if (orientation && ReadHorizontal(attributes, "image_orientation"))
    strip.SetImageOrientation(0);
}

// The size of an invisible control: negative values become 0; an absent (-1) dimension is automatic.
struct SInvisibleSize
{
  // Only -1 means automatic. An absent width gives 0 with mAutoWidth true, whereas width="-5"
  // gives 0 with mAutoWidth false, that is, a fixed width of 0.
  explicit SInvisibleSize(IConstNamedAttributes const& attributes)
  {
    int const width = Containers::GetIntAttribute(attributes, "width", -1);
    int const height = Containers::GetIntAttribute(attributes, "height", -1);
    mSize = Core::C2DSize(width < 0 ? 0 : width, height < 0 ? 0 : height);
    mAutoWidth = width == -1;
    mAutoHeight = height == -1;
  }
  Core::C2DSize mSize;
  bool mAutoWidth;
  bool mAutoHeight;
};

// The linear drawers (slider, linear meter): the preferred size from the images, then "width" and "height"
// where given.
template <class TDrawer>
Core::C2DSize SizeLinearDrawer(TDrawer& drawer, IConstNamedAttributes const& attributes)
{
  // The images must be loaded before this, since the preferred size is taken from them.
  drawer.SetSize(drawer.GetPreferredSize());
  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  // A dimension that is not given keeps the preferred value: with a preferred size of 20 x 100 and
  // height="150" the drawer becomes 20 x 150. The result is read back from the drawer, so the
  // widget and its drawer agree on the size.
  if (width != -1 || height != -1)
  {
    Core::C2DSize const current = drawer.GetSize();
    drawer.SetSize(Core::C2DSize(width != -1 ? width : current.mWidth, height != -1 ? height : current.mHeight));
  }
  return drawer.GetSize();
}

// The track and thumb images of a linear drawer: "image", "image" + "_selected" and "thumb_image".
template <class TDrawer, std::size_t N>
void LoadLinearImages(CSkinUIElementsHandler& handler, IConstNamedAttributes const& attributes, TDrawer& drawer,
                      SStateImage const (&states)[N])
{
  // Three independent sets, each with its own fallback image. The states passed in decide how many
  // slots are filled: four for the slider, two for the linear meter.
  LoadImageSet(handler, attributes, {"image"}, states, drawer.GetTrack().mNormalImages);
  LoadImageSet(handler, attributes, {"image", "_selected"}, states, drawer.GetTrack().mSelectedImages);
  LoadImageSet(handler, attributes, {"thumb_image"}, states, drawer.GetThumb().mImages);
  // These two calls derive the track's and thumb's measures from the images just loaded, so they
  // have to follow the loads and precede SizeLinearDrawer.
  drawer.GetTrack().UpdateSize();
  drawer.GetThumb().FitToImages();
}

// The track margins of a linear drawer.
template <class TDrawer>
void ApplyMargins(TDrawer& drawer, IConstNamedAttributes const& attributes)
{
  // Both margins are always written: without the attributes they become 0, whatever the track held
  // before.
  drawer.GetTrack().SetMarginBefore(Containers::GetIntAttribute(attributes, "margin_before", 0));
  drawer.GetTrack().SetMarginAfter(Containers::GetIntAttribute(attributes, "margin_after", 0));
}

} // namespace
} // namespace CSkinUIElementsHandlerParamControlElementsUnit

// Qualified: other element groups of the same unity batch bring helpers of the same names.
namespace ParamControlUnit = CSkinUIElementsHandlerParamControlElementsUnit;
using Containers::IConstNamedAttributes;

// Visible and invisible forms have open methods of their own, while CloseElement serves all nine
// tags. A new element that pushes more than the others would need a close to match.
void CSkinUIElementsHandler::RegisterParamControlElements()
{
  RegisterElement("IMAGE_PARAM_BUTTON", &CSkinUIElementsHandler::OpenImageParamButton,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_TOGGLE_SWITCH", &CSkinUIElementsHandler::OpenImageParamToggleSwitch,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("INVISIBLE_PARAM_TOGGLE_SWITCH", &CSkinUIElementsHandler::OpenInvisibleParamToggleSwitch,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_SLIDER", &CSkinUIElementsHandler::OpenImageParamSlider,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_METER", &CSkinUIElementsHandler::OpenImageParamMeter,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_LINEAR_METER", &CSkinUIElementsHandler::OpenImageParamLinearMeter,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_KNOB", &CSkinUIElementsHandler::OpenImageParamKnob,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE_PARAM_MENU_BUTTON", &CSkinUIElementsHandler::OpenImageParamMenuButton,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("INVISIBLE_PARAM_MENU_BUTTON", &CSkinUIElementsHandler::OpenInvisibleParamMenuButton,
                  &CSkinUIElementsHandler::CloseElement);
}

// The strip's frame count and layout are set first, then the images are loaded, then the size is
// computed, because AddWidget is given the size that the strip graphics report at the end.
bool CSkinUIElementsHandler::OpenImageParamButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamButton* const button =
      new DataModel::GUIWidgets::CGUIImageParamButton(&GetModel().GetNotFoundParam());
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(button->GetControl(), attributes);
  ParamControlUnit::ApplyStripOptions(button->GetButtonGraphics(), attributes, true);
  // Looping is on unless the attribute is exactly "false"; a missing attribute or any other word
  // leaves it on.
  button->SetLoop(!Containers::AttributeEquals(attributes, "loop", "false"));
  button->GetUserControl().SetResetModifierKey(ParamControlUnit::ReadResetModifierKey(attributes));
  bool result = ApplyParamControlOptions(button->GetControl(), attributes, "");
  ParamControlUnit::LoadImageSet(*this, attributes, {"image"}, ParamControlUnit::kPushableStrips,
                                 button->GetButtonGraphics());
  // Needed after the load: GetSize() below is what the widget is laid out with, and it depends on
  // the strips and their frame count.
  button->GetButtonGraphics().UpdateSize();
  // The id is passed on as a raw pointer to build the property name, so it is checked for null and
  // empty first. Both calls stand before "&& result", so the loop property is published even if
  // exposing the pushed state failed.
  if (ParamControlUnit::HasId(attributes))
  {
    result = ExposePushedState(button->GetWidgetState(), attributes) && result;
    result = DataModel::Bindings::PublishButtonLoopProperty(GetModel(), attributes.GetValue("id"), *button) && result;
  }
  // The size is fixed by the images, hence false for both automatic flags. AddWidget comes first
  // in the expression so that the button is handed over even when an earlier step failed; the
  // other elements below end the same way.
  return AddWidget(button, attributes, true, button->GetButtonGraphics().GetSize(), false, false, true, 1) && result;
}

// A visible switch sized by its images. There is no strip here: the state images go through the
// handler's own LoadStateImages, and the size is read from the graphics only after that.
bool CSkinUIElementsHandler::OpenImageParamToggleSwitch(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamToggleSwitch* const toggle =
      new DataModel::GUIWidgets::CGUIImageParamToggleSwitch(&GetModel().GetNotFoundParam());
  bool result = ApplyParamControlOptions(toggle->GetControl(), attributes, "");
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(toggle->GetControl(), attributes);
  LoadStateImages(toggle->GetSwitchGraphics(), attributes);
  result = ExposePushedState(toggle->GetWidgetState(), attributes) && result;
  return AddWidget(toggle, attributes, true, toggle->GetSwitchGraphics().GetSize(), false, false, true, 1) && result;
}

// Has the behaviour of the image switch but no graphics to measure, so its size can come only from
// "width" and "height", or be left automatic.
bool CSkinUIElementsHandler::OpenInvisibleParamToggleSwitch(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch* const toggle =
      new DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch(&GetModel().GetNotFoundParam());
  bool result = ApplyParamControlOptions(toggle->GetControl(), attributes, "");
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(toggle->GetControl(), attributes);
  ParamControlUnit::SInvisibleSize const size(attributes);
  result = ExposePushedState(toggle->GetWidgetState(), attributes) && result;
  return AddWidget(toggle, attributes, true, size.mSize, size.mAutoWidth, size.mAutoHeight, true, 1) && result;
}

// Sets up the control first and the drawer second. Within the drawer the order is fixed: margins
// and centers, then images, then size, since each later step builds on what the earlier ones
// stored.
bool CSkinUIElementsHandler::OpenImageParamSlider(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CSkinLinearParamSlider* const slider =
      new DataModel::GUIWidgets::CSkinLinearParamSlider(&GetModel().GetNotFoundParam());
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(slider->GetControl(), attributes);
  // Unlike "pixel_range" further down, an absent value is not skipped: the control receives the -1
  // itself.
  int const positions = Containers::GetIntAttribute(attributes, "positions_count", -1);
  slider->GetControl().SetPositionsCount(positions);
  // True stands for horizontal here, whereas the strip drawers take 0 for horizontal in
  // SetImageOrientation. The two conventions must not be mixed up.
  slider->SetOrientation(ParamControlUnit::ReadHorizontal(attributes, "orientation"));
  slider->GetMousePart().SetResetModifierKey(ParamControlUnit::ReadResetModifierKey(attributes));
  bool result = ApplyParamControlOptions(slider->GetControl(), attributes, "");

  DataModel::GUIWidgets::CSkinParamLinearSliderGraphics& drawer = slider->GetSliderGraphics();
  ParamControlUnit::ApplyMargins(drawer, attributes);
  // Each coordinate defaults to -1 separately, so an element may give one center coordinate and
  // leave out the other.
  drawer.mTrackCenter = Core::C2DPoint(Containers::GetIntAttribute(attributes, "h_center", -1),
                                       Containers::GetIntAttribute(attributes, "v_center", -1));
  drawer.mThumbCenter = Core::C2DPoint(Containers::GetIntAttribute(attributes, "thumb_h_center", -1),
                                       Containers::GetIntAttribute(attributes, "thumb_v_center", -1));
  // Uses the four-state table without a pushed row, so a "_pushed" image of a slider is not looked
  // for.
  ParamControlUnit::LoadLinearImages(*this, attributes, drawer, ParamControlUnit::kWidgetStateImages);
  Core::C2DSize const size = ParamControlUnit::SizeLinearDrawer(drawer, attributes);
  // Absent leaves the slider's own range in place; -1 is never passed to the setter.
  int const pixelRange = Containers::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1)
    slider->SetPixelRange(pixelRange);

  result = ExposePushedState(slider->GetWidgetState(), attributes) && result;
  return AddWidget(slider, attributes, true, size, false, false, true, 1) && result;
}

// A meter shows a value without editing it, so it links its viewer through ConnectConstParam and
// takes ApplyMeterOptions in place of the control options. It reads no reset key and exposes no
// pushed state.
bool CSkinUIElementsHandler::OpenImageParamMeter(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamMeter* const meter =
      new DataModel::GUIWidgets::CGUIImageParamMeter(&GetModel().GetNotFoundParam());
  if (ParamControlUnit::HasParamId(attributes))
    ConnectConstParam(meter->GetViewer(), attributes);
  ParamControlUnit::ApplyStripOptions(meter->GetMeterGraphics(), attributes, true);
  bool const result = ApplyMeterOptions(meter->GetViewer(), attributes);
  // Two slots are filled, normal and disabled. If only "image" is given, the disabled slot gets
  // that same image.
  ParamControlUnit::LoadImageSet(*this, attributes, {"image"}, ParamControlUnit::kInactiveImages,
                                 meter->GetMeterGraphics());
  meter->GetMeterGraphics().UpdateSize();
  // The third argument is false for both meters and true for all the elements here that edit their
  // parameter.
  return AddWidget(meter, attributes, false, meter->GetMeterGraphics().GetSize(), false, false, true, 1) && result;
}

// Combines the meter's read-only viewer with the slider's drawing helpers: margins, the three
// image sets and the sizing are shared, but only the normal and disabled states are loaded.
bool CSkinUIElementsHandler::OpenImageParamLinearMeter(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamLinearMeter* const meter =
      new DataModel::GUIWidgets::CGUIImageParamLinearMeter(&GetModel().GetNotFoundParam());
  if (ParamControlUnit::HasParamId(attributes))
    ConnectConstParam(meter->GetViewer(), attributes);
  DataModel::GUIWidgets::CGUIImageParamLinearMeterGraphics& drawer = meter->GetMeterGraphics();
  // The orientation goes straight to the track, where the slider sets it on the widget. It is set
  // before the images are loaded and the size is computed.
  drawer.GetTrack().SetOrientation(ParamControlUnit::ReadHorizontal(attributes, "orientation"));
  bool const result = ApplyMeterOptions(meter->GetViewer(), attributes);
  ParamControlUnit::ApplyMargins(drawer, attributes);
  ParamControlUnit::LoadLinearImages(*this, attributes, drawer, ParamControlUnit::kInactiveImages);
  Core::C2DSize const size = ParamControlUnit::SizeLinearDrawer(drawer, attributes);
  return AddWidget(meter, attributes, false, size, false, false, true, 1) && result;
}

// Like the parameter button a film-strip control, but with a pixel range for dragging and without
// the loop option. Strip layout, images and UpdateSize keep the same order, because the widget's
// size is read from the graphics last.
bool CSkinUIElementsHandler::OpenImageParamKnob(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamKnob* const knob =
      new DataModel::GUIWidgets::CGUIImageParamKnob(&GetModel().GetNotFoundParam());
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(knob->GetControl(), attributes);
  // False here, since "image_orientation" is read separately below; the helper then sets just the
  // number of frames.
  ParamControlUnit::ApplyStripOptions(knob->GetKnobGraphics(), attributes, false);
  bool result = ApplyParamControlOptions(knob->GetControl(), attributes, "");
  // An absent range keeps the knob's own default.
  int const pixelRange = Containers::GetIntAttribute(attributes, "pixel_range", -1);
  if (pixelRange != -1)
    knob->SetPixelRange(pixelRange);
  knob->GetMousePart().SetResetModifierKey(ParamControlUnit::ReadResetModifierKey(attributes));
  // Two separate attributes: "orientation" goes to the knob itself, "image_orientation" to the
  // layout of frames in its strip. Either can be horizontal without the other.
  knob->SetOrientation(ParamControlUnit::ReadHorizontal(attributes, "orientation"));
  if (ParamControlUnit::ReadHorizontal(attributes, "image_orientation"))
    knob->GetKnobGraphics().SetImageOrientation(0);
  ParamControlUnit::LoadImageSet(*this, attributes, {"image"}, ParamControlUnit::kPushableStrips,
                                 knob->GetKnobGraphics());
  knob->GetKnobGraphics().UpdateSize();
  result = ExposePushedState(knob->GetWidgetState(), attributes) && result;
  return AddWidget(knob, attributes, true, knob->GetKnobGraphics().GetSize(), false, false, true, 1) && result;
}

// The parameter is edited by a control and its value is turned into text by the menu action's
// viewer, so options and value format are applied to two different objects of the same widget.
bool CSkinUIElementsHandler::OpenImageParamMenuButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIImageParamDropDownList* const menu =
      new DataModel::GUIWidgets::CGUIImageParamDropDownList(&GetModel().GetNotFoundParam());
  bool result = ApplyParamControlOptions(menu->GetParamControl(), attributes, "");
  // The format has to be set on the text viewer inside the menu's action, as the parameter control
  // does not hold it. The call does not contribute to result.
  ParseValueFormat(mFactory, menu->GetAction().GetTextViewer().GetValueToText(), attributes);
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(menu->GetParamControl(), attributes);
  LoadStateImages(menu->GetImageGraphics(), attributes);
  result = ExposePushedState(menu->GetPushableState(), attributes) && result;
  return AddWidget(menu, attributes, true, menu->GetImageGraphics().GetSize(), false, false, true, 1) && result;
}

// Mirrors the image menu button step by step, except that it loads no images and takes its size
// from the attributes, where an absent dimension is automatic and a negative one other than -1
// becomes a fixed 0.
bool CSkinUIElementsHandler::OpenInvisibleParamMenuButton(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::GUIWidgets::CGUIInvisibleParamDropDownList* const menu =
      new DataModel::GUIWidgets::CGUIInvisibleParamDropDownList(&GetModel().GetNotFoundParam());
  bool result = ApplyParamControlOptions(menu->GetParamControl(), attributes, "");
  ParseValueFormat(mFactory, menu->GetAction().GetTextViewer().GetValueToText(), attributes);
  if (ParamControlUnit::HasParamId(attributes))
    ConnectParam(menu->GetParamControl(), attributes);
  ParamControlUnit::SInvisibleSize const size(attributes);
  result = ExposePushedState(menu->GetPushableState(), attributes) && result;
  return AddWidget(menu, attributes, true, size.mSize, size.mAutoWidth, size.mAutoHeight, true, 1) && result;
}

} // namespace AppEngine
} // namespace Corvel
