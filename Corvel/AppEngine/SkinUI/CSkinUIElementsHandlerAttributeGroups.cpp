// The attribute groups that the elements share: fonts, tooltips, 3-D objects, pushed states, text drawing,
// edit boxes, parameter controls, state images, meters, viewer configurations and window flags.

#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ParamKeywordReaders.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/SkinUIAttributeGroups.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"
#include "Corvel/DataModel/Bindings/Elements/ObjectStateBindings.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/Controls/ICurveViewer.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"
#include "Corvel/DataModel/Controls/IParamViewerConfig.h"
#include "Corvel/DataModel/Controls/ISurfaceViewer.h"
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/GUI/OSX/CTextEditBoxBase.h"
#include "Corvel/GUI/OSX/CTooltipBase.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerAttributeGroupsUnit {
namespace {

using Containers::IConstNamedAttributes;

// A null prefix counts as empty, so callers can pass on an optional prefix unchecked; the name
// itself must not be null.
std::string Prefixed(char const* prefix, char const* name)
{
  return std::string(prefix != nullptr ? prefix : "") + name;
}

// An empty id counts as no id. The methods below use this to decide whether an element's
// properties are published, and treat its absence as success.
bool HasId(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0';
}

// The lowest byte becomes the first colour component and bits 24 and above are dropped. For
// example, 0x102030 gives the components 0x30, 0x20, 0x10.
Graphics::CColor ToColor(int rgb)
{
  return Graphics::CColor(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                          static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

} // namespace
} // namespace CSkinUIElementsHandlerAttributeGroupsUnit

using namespace CSkinUIElementsHandlerAttributeGroupsUnit;
using Containers::IConstNamedAttributes;

// Solid is the result for an absent attribute as well as for an unrecognised value; neither is
// reported.
DataModel::GUIWidgets::E3DDrawStyle CSkinUIElementsHandler::Parse3DDrawStyle(IConstNamedAttributes const& attributes)
{
  if (Containers::AttributeEquals(attributes, "draw_style", "points"))
    return DataModel::GUIWidgets::k3DDrawPoints;
  if (Containers::AttributeEquals(attributes, "draw_style", "wireframe"))
    return DataModel::GUIWidgets::k3DDrawWireframe;
  return DataModel::GUIWidgets::k3DDrawSolid;
}

void CSkinUIElementsHandler::ParseFont(Graphics::IFontDescription& font, IConstNamedAttributes const& attributes)
{
  // The qualifier is required: a plain ParseFont would find this member first and call itself
  // without end.
  AppEngine::ParseFont(font, attributes);
}

void CSkinUIElementsHandler::ParseTooltip(GUI::Widgets::CTooltipBase& tooltip, IConstNamedAttributes const& attributes)
{
  // The tooltip's present colours serve as defaults, so an absent attribute leaves them as they
  // are. The delay and show time differ: when absent, they are set to -1.
  tooltip.SetBackgroundColor(Containers::GetColorAttribute(attributes, "background_color", tooltip.GetBackgroundColor()));
  tooltip.SetTextColor(Containers::GetColorAttribute(attributes, "text_color", tooltip.GetTextColor()));
  tooltip.SetDelay(Containers::GetIntAttribute(attributes, "delay_ms", -1));
  tooltip.SetShowTime(Containers::GetIntAttribute(attributes, "show_time_ms", -1));
  tooltip.SetShowOnClick(Containers::AttributeEquals(attributes, "show_on_click", "true"));

  // Created for the first tooltip and kept for later ones. Each tooltip starts from this default
  // font and not from the current text style, then has its own font attributes applied.
  if (!mTooltipBaseFont)
    mTooltipBaseFont.reset(new Graphics::CFont(Graphics::CFontDescription()));
  Graphics::CSharedFont font(Graphics::GetFontManager(), *mTooltipBaseFont);
  AppEngine::ParseFont(font, attributes);
  tooltip.SetFont(font);
}

bool CSkinUIElementsHandler::Parse3DObjectAttributes(GUI::OpenGL::I3DObject& object,
                                                     IConstNamedAttributes const& attributes)
{
  object.SetOpacity(Containers::GetFloatAttribute(attributes, "opacity", 1.0f));
  // Visible unless the attribute is exactly "false"; a missing or misspelt value leaves the object
  // shown.
  object.SetVisible(!Containers::AttributeEquals(attributes, "visible", "false"));
  float const position[3] = {Containers::GetFloatAttribute(attributes, "x_position", 0.0f),
                             Containers::GetFloatAttribute(attributes, "y_position", 0.0f),
                             Containers::GetFloatAttribute(attributes, "z_position", 0.0f)};
  object.SetPosition(position);
  // The attributes have been applied by now, so an object without an id is complete; it merely has
  // no properties that the skin can refer to.
  if (!HasId(attributes))
    return true;
  return DataModel::Bindings::Publish3DObjectProperties(GetModel(), attributes.GetValue("id"), object);
}

bool CSkinUIElementsHandler::ExposePushedState(DataModel::GUIWidgets::CPushableWidgetState& state,
                                               IConstNamedAttributes const& attributes)
{
  // The buttons combine this result with that of AddWidget, so having no id must count as success.
  if (!HasId(attributes))
    return true;
  // The state's change event goes along with the state, so that the published property can be tied
  // to changes of the pushed state.
  return DataModel::Bindings::PublishPushedProperty(GetModel(), attributes.GetValue("id"), state,
                                                    state.mPushedChangedEvent);
}

bool CSkinUIElementsHandler::ApplyTextDrawerOptions(Graphics::CTextDrawer& drawer, IConstNamedAttributes const& attributes)
{
  drawer.SetAutoSize(false);
  Graphics::CFont const font(GetCurrentFont());
  drawer.SetFont(font);
  drawer.SetTextColor(ToColor(GetCurrentTextColor()));
  drawer.SetTransparent(true);

  // There is no final else: an absent or unknown value leaves the drawer's fit mode as it was.
  if (Containers::AttributeEquals(attributes, "fit_text", "truncate"))
    drawer.SetFitMode(Graphics::CTextDrawer::eFitTruncate);
  else if (Containers::AttributeEquals(attributes, "fit_text", "ellipsis"))
    drawer.SetFitMode(Graphics::CTextDrawer::eFitEllipsis);
  else if (Containers::AttributeEquals(attributes, "fit_text", "abbreviate"))
    drawer.SetFitMode(Graphics::CTextDrawer::eFitAbbreviate);

  // The two flags are independent. With neither attribute the text is single-line only; with
  // multiline="true" and word_break="true" only the word-break flag is set; with word_break="true"
  // alone both are set.
  int32_t flags = 0;
  if (!Containers::AttributeEquals(attributes, "multiline", "true"))
    flags |= Graphics::CTextFormat::eSingleLine;
  if (Containers::AttributeEquals(attributes, "word_break", "true"))
    flags |= Graphics::CTextFormat::eWordBreak;
  // Both alignments default to the centre, and an unknown value gives the centre too.
  Core::Align::EHAlign hAlign = Core::Align::eHCenter;
  if (Containers::AttributeEquals(attributes, "text_h_align", "left"))
    hAlign = Core::Align::eLeft;
  else if (Containers::AttributeEquals(attributes, "text_h_align", "right"))
    hAlign = Core::Align::eRight;
  Core::Align::EVAlign vAlign = Core::Align::eVCenter;
  if (Containers::AttributeEquals(attributes, "text_v_align", "top"))
    vAlign = Core::Align::eTop;
  else if (Containers::AttributeEquals(attributes, "text_v_align", "bottom"))
    vAlign = Core::Align::eBottom;
  drawer.SetTextFormat(Graphics::CTextFormat(flags, vAlign, hAlign));
  return true;
}

bool CSkinUIElementsHandler::ApplyEditBoxOptions(GUI::Widgets::CTextEditBoxBase& box,
                                                 IConstNamedAttributes const& attributes)
{
  box.SetTextColor(ToColor(GetCurrentTextColor()));
  // The box keeps its colours when the attributes are absent; the editing background follows
  // "background_color" unless "background_edit_color" is given.
  Graphics::CColor const none;
  if (attributes.GetValue("background_color") != nullptr)
  {
    // Both backgrounds are written here. With only "background_color" given they end up equal;
    // with only "background_edit_color" given this block is skipped and the normal background
    // stays untouched.
    Graphics::CColor const background = Containers::GetColorAttribute(attributes, "background_color", none);
    box.SetBackgroundColor(background);
    box.SetEditBackgroundColor(background);
  }
  // Must follow the block above, which also writes the editing background and would otherwise
  // overwrite the more specific colour.
  if (attributes.GetValue("background_edit_color") != nullptr)
    box.SetEditBackgroundColor(Containers::GetColorAttribute(attributes, "background_edit_color", none));
  box.SetBordered(!Containers::AttributeEquals(attributes, "show_edges", "false"));
  Graphics::CFont const font(GetCurrentFont());
  box.SetFont(font);
  box.SetChangeOnType(Containers::AttributeEquals(attributes, "change_on_type", "true"));

  // The two results are kept in variables and combined at the end, so that the box is still
  // registered when applying the options failed.
  bool const options = ApplyWidgetOptions(box, attributes);
  // An edit box has no image to take its size from, so absent attributes give it 100 by 20.
  Core::C2DSize const size(Containers::GetIntAttribute(attributes, "width", 100),
                           Containers::GetIntAttribute(attributes, "height", 20));
  bool const placed = RegisterNativeWidget(box, attributes, size, false, false, true);
  return options && placed;
}

// The prefix lets one element carry the settings of a control under names of its own: with "x_"
// the fine ratio is read from "x_fine_ratio". Configuration and value are both handled even if the
// first fails, and the result is true only if both succeed.
bool CSkinUIElementsHandler::ApplyParamControlOptions(DataModel::Controls::CParamControl& control,
                                                      IConstNamedAttributes const& attributes, char const* prefix)
{
  bool const config = ApplyParamViewerConfig(control, attributes, prefix);
  control.SetFineRatio(Containers::GetIntAttribute(attributes, Prefixed(prefix, "fine_ratio").c_str(),
                                                   DataModel::Controls::CParamControl::kDefaultFineRatio));
  bool const exposed = ExposeControlValue(control, attributes, prefix);
  // The control is recorded only when there is skin data to hold it; without it the control is
  // still configured and exposed.
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&control);
  return config && exposed;
}

// Calls set once for each state that has an image, with the state's index, the image, an optional
// mouse bitmap and the alpha flag. The images are deleted right after each call, so set must not
// keep the pointers or references it receives.
void CSkinUIElementsHandler::LoadStateImageSet(
    IConstNamedAttributes const& attributes, char const* name,
    std::function<void(int, Graphics::ISharedImage&, Graphics::ISharedBitmap*, bool)> const& set)
{
  struct SState
  {
    char const* mSuffix;
    int mIndex;
  };
  // The indexes are the ones passed on to the drawer and do not follow the order of this table, so
  // a new state needs its index given explicitly. The empty suffix marks the plain image.
  static SState const kStates[] = {{"", 1}, {"_disabled", 0}, {"_hover", 3}, {"_focus", 2}, {"_pushed", 4}};
  for (SState const& state : kStates)
  {
    std::vector<std::string> parts{name};
    // With a "_hover" file present, parts becomes {name, "_hover"} and that image goes to index 3.
    // Without the file, or without a parser to look for it, parts stays {name} and index 3
    // receives the plain image.
    if (state.mSuffix[0] != '\0' && mParser != nullptr)
    {
      // The state's own file, else the plain image (and its masks) stands in for the state.
      char* const path = mParser->GetAttributeFilePath(attributes, name, state.mSuffix, state.mSuffix);
      // The path is an array owned by this code, so the test must be made before the delete[]
      // below. A null path counts as a missing file, and deleting null does nothing.
      bool const exists = path != nullptr && mParser->IsExistingFile(path);
      delete[] path;
      if (exists)
        parts.push_back(state.mSuffix);
    }
    Graphics::ISharedImage* image = nullptr;
    Graphics::ISharedBitmap* mouseImage = nullptr;
    bool const alpha = LoadImageWithMasks(attributes, parts, image, mouseImage);
    // If even the plain image cannot be loaded, set is not called and the state keeps whatever it
    // had. This is not reported to the caller.
    if (image != nullptr)
      set(state.mIndex, *image, mouseImage, alpha);
    // The drawers keep copies of their own.
    delete image;
    // The mouse bitmap may be null when the image is not; deleting null is harmless, so neither
    // delete needs a check.
    delete mouseImage;
  }
}

bool CSkinUIElementsHandler::LoadStateImages(DataModel::GUIWidgets::CPushableImageWidgetGraphics& drawer,
                                             IConstNamedAttributes const& attributes)
{
  LoadStateImageSet(attributes, "image",
                    [&drawer](int index, Graphics::ISharedImage& image, Graphics::ISharedBitmap* mouse, bool alpha) {
                      // The alpha flag reported by the loader chooses the drawing method, so
                      // states of one widget can differ: a plain image without alpha can stand
                      // beside a hover image with it.
                      if (alpha)
                        drawer.SetAlphaImage(index, image, mouse, 255);
                      else
                        drawer.SetNormalImage(index, image, mouse);
                    });
  // Done once, after the states are loaded; OpenImageActionButton reads the resulting size to
  // place the widget. The result is true even when no image was found.
  drawer.UpdateSize();
  return true;
}

bool CSkinUIElementsHandler::ApplyMeterOptions(DataModel::Controls::IParamViewer& meter,
                                               IConstNamedAttributes const& attributes)
{
  // A meter has one range, so its attributes are read without a prefix. The value property is then
  // published even if the configuration failed, because the call stands before && result.
  bool result = ApplyParamViewerConfig(meter, attributes, "");
  if (HasId(attributes))
    result = DataModel::Bindings::PublishMeterValueProperty(GetModel(), attributes.GetValue("id"), meter) && result;
  return result;
}

// Reads the range settings shared by controls, meters and the axes of the viewers. With the prefix
// "x_" the zoom comes from "x_zoom" and the offset from "x_offset"; a null prefix reads the plain
// names.
bool CSkinUIElementsHandler::ApplyParamViewerConfig(DataModel::Controls::IParamViewerConfig& config,
                                                    IConstNamedAttributes const& attributes, char const* prefix)
{
  std::string const p = prefix != nullptr ? prefix : "";
  // Returns a temporary string, so the c_str() taken from it is valid only until the end of the
  // statement that uses it; do not store the pointer.
  auto name = [&p](char const* attribute) { return p + attribute; };

  int const positions = Containers::GetIntAttribute(attributes, name("positions_count").c_str(), -1);
  // The positions count is written only when given, so the object keeps its own. The settings
  // below are written in either case, and an absent attribute resets them to the default named
  // there.
  if (positions != -1)
    config.SetPositionsCount(positions);
  config.SetResponseCurve(ParseResponseCurve(attributes, name("response_curve").c_str()));
  bool result = ParseReverse(mFactory, &config, attributes, p.c_str());
  config.SetZoom(Containers::GetDoubleAttribute(attributes, name("zoom").c_str(), 1.0));
  config.SetOffset(Containers::GetDoubleAttribute(attributes, name("offset").c_str(), 0.0));
  config.EnablePositionsZoom(Containers::AttributeEquals(attributes, name("enable_positions_zoom").c_str(), "true"));
  config.SetPositionsZoomBaseFactor(
      Containers::GetIntAttribute(attributes, name("positions_zoom_base_factor").c_str(), 1));
  config.SetMaxPositionsZoom(Containers::GetIntAttribute(attributes, name("max_positions_zoom").c_str(), -1));
  config.SetLogScale(Containers::AttributeEquals(attributes, name("scale").c_str(), "log"));
  // On by default: only "false" turns it off, whereas the positions zoom above needs "true" to
  // turn on.
  config.SetUseParameterCurve(!Containers::AttributeEquals(attributes, name("use_parameter_curve").c_str(), "false"));

  // Published after the settings are applied, under the id and the same prefix, so that two axes
  // of one element get distinct names.
  if (HasId(attributes))
    result = DataModel::Bindings::PublishViewerConfigProperties(GetModel(), attributes.GetValue("id"), p.c_str(), config,
                                                                DataModel::Bindings::ReadMaxZoom(attributes, p.c_str())) &&
             result;
  return result;
}

bool CSkinUIElementsHandler::ApplyCurveViewerOptions(DataModel::Controls::ICurveViewer& viewer,
                                                     IConstNamedAttributes const& attributes, char const* prefix)
{
  // The axis letter follows the caller's prefix: with "curve_" the input range reads
  // "curve_x_zoom" and the output range "curve_y_zoom". The temporary string lives until the call
  // returns.
  bool result = ApplyParamViewerConfig(viewer.GetInputRange(), attributes, Prefixed(prefix, "x_").c_str());
  result = ApplyParamViewerConfig(viewer.GetOutputRange(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  // The orientation is read without the prefix, unlike the range settings, although the prefix is
  // passed on when the property is published.
  viewer.SetVertical(Containers::AttributeEquals(attributes, "orientation", "vertical"));
  if (HasId(attributes))
    result = DataModel::Bindings::PublishCurveOrientationProperty(GetModel(), attributes.GetValue("id"),
                                                                  prefix != nullptr ? prefix : "", viewer) &&
             result;
  return result;
}

bool CSkinUIElementsHandler::ApplySurfaceViewerOptions(DataModel::Controls::ISurfaceViewer& viewer,
                                                       IConstNamedAttributes const& attributes, char const* prefix)
{
  // Each axis is configured even if an earlier one failed. Nothing is published here directly:
  // ApplyParamViewerConfig publishes the properties of each axis when the element has an id.
  bool result = ApplyParamViewerConfig(viewer.GetXConfig(), attributes, Prefixed(prefix, "x_").c_str());
  result = ApplyParamViewerConfig(viewer.GetYConfig(), attributes, Prefixed(prefix, "y_").c_str()) && result;
  result = ApplyParamViewerConfig(viewer.GetZConfig(), attributes, Prefixed(prefix, "z_").c_str()) && result;
  return result;
}

bool CSkinUIElementsHandler::ReadWindowFlags(GUI::CGenericWindow& window, IConstNamedAttributes const& attributes)
{
  // The namespace qualifier selects the free function; without it the member's own name would be
  // found and the call would recurse.
  return AppEngine::ReadWindowFlags(window, attributes);
}

Containers::CNamedAttributes CSkinUIElementsHandler::MakeWindowContentAttributes(IConstNamedAttributes const& attributes)
{
  // Qualified for the same reason as in ReadWindowFlags. The result is a new attribute set
  // returned by value, and the attributes passed in are only read.
  return AppEngine::MakeWindowContentAttributes(attributes);
}

} // namespace AppEngine
} // namespace Corvel
