// The elements that show fixed or string content: TEXT, TEXT_FIELD, TEXT_EDIT_BOX, IMAGE and TOOLTIP.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/DataModel/Bindings/Elements/ElementCommands.h"
#include "Corvel/DataModel/GUIWidgets/CGUIStringEditableViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIStringViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringEditBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringTooltip.h"
#include "Corvel/GUI/CTooltip.h"
#include "Corvel/GUI/IObject.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Layout/CGroupLayoutCell.h"
#include "Corvel/Layout/ELayoutType.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerTextElementsUnit {
namespace {

using Containers::IConstNamedAttributes;

// An attach command as an open list holds it.
class CAttachCommand : public Core::ICommand
{
public:
  // Takes ownership of the command, which is freed together with this wrapper.
  explicit CAttachCommand(Core::TIReturnCommand<bool>* command) : mCommand(command) {}
  // The open list expects a command without a result, so the wrapped command's bool is dropped
  // here.
  void Execute() override { mCommand->Execute(); }

private:
  std::unique_ptr<Core::TIReturnCommand<bool>> mCommand;
};

// A missing tip_style, or any text other than "balloon", gives the plain style.
bool IsBalloon(IConstNamedAttributes const& attributes)
{
  return Containers::AttributeEquals(attributes, "tip_style", "balloon");
}

} // namespace
} // namespace CSkinUIElementsHandlerTextElementsUnit

using Containers::IConstNamedAttributes;
using DataModel::GUIWidgets::CGUIStringEditableViewer;
using DataModel::GUIWidgets::CGUIStringViewer;
using DataModel::GUIWidgets::CGUISysStringEditBox;
using DataModel::GUIWidgets::CGUISysStringTooltip;

void CSkinUIElementsHandler::RegisterTextElements()
{
  RegisterElement("TEXT", &CSkinUIElementsHandler::OpenText, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("TEXT_FIELD", &CSkinUIElementsHandler::OpenTextField, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("TEXT_EDIT_BOX", &CSkinUIElementsHandler::OpenTextEditBox, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("IMAGE", &CSkinUIElementsHandler::OpenImage, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("TOOLTIP", &CSkinUIElementsHandler::OpenTooltip, &CSkinUIElementsHandler::CloseTooltip);
}

// Returns the size for a text element: a given axis is taken as it is, a missing one (-1) is
// measured. Callers apply the text options first, since the measurement depends on them. If the
// text measures 62 by 30, width="80" alone returns 80 by 30; if it measures 140 by 14, height="20"
// alone returns 140 by 20.
Core::C2DSize CSkinUIElementsHandler::SizeTextDrawer(Graphics::CTextDrawer& drawer,
                                                     IConstNamedAttributes const& attributes)
{
  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  if (width == -1)
  {
    // Without a width there is no edge to wrap at, so word break is switched off. The format is
    // changed in a local variable and has to be set back to take effect.
    Graphics::CTextFormat format = drawer.GetTextFormat();
    format.mFlags &= ~Graphics::CTextFormat::eWordBreak;
    drawer.SetTextFormat(format);
  }
  // The drawer goes on sizing itself on the axes that were not given, so later text can still
  // change those.
  drawer.SetAutoSize(width == -1, height == -1);
  // A given width limits the measurement, so the height found includes the wrapped lines. That is
  // why the height is measured before the given values replace the measured ones.
  Core::C2DSize size = drawer.MeasureText(width != -1 ? width : 0, nullptr);
  if (height != -1)
    size.SetHeight(height);
  if (width != -1)
    size.SetWidth(width);
  return size;
}

// Queues the attachment of a tooltip to the innermost open element instead of doing it at once.
// The command goes to the current open list and runs when that list does.
void CSkinUIElementsHandler::AttachToCurrentWidget(GUI::IChildCreate& child)
{
  // A template build gets no attach command, so the child stays unattached.
  if (IsTemplateBuild())
    return;
  SWidgetLevel const level = GetCurrentLevel();
  Core::TIReturnCommand<bool>* command = nullptr;
  // The first target present wins, in the order light widget, widget, window. A tooltip inside a
  // widget therefore belongs to that widget and not to the window around it.
  if (level.mLightWidget != nullptr)
    command = DataModel::Bindings::CreateOpenCommand(child, level.mLightWidget, nullptr, nullptr);
  else if (level.mWidget != nullptr)
    command = DataModel::Bindings::CreateOpenCommand(child, nullptr, level.mWidget, nullptr);
  else if (level.mWindow != nullptr)
    command = DataModel::Bindings::CreateOpenCommand(child, nullptr, nullptr, level.mWindow);
  // With no target at all there is nothing to attach to, and an empty wrapper would dereference
  // null when executed.
  if (command == nullptr)
    return;
  // The child is listed as a GUI::IObject, reached by a cross-cast from IChildCreate. The cast
  // yields null for a child that does not implement both interfaces.
  GetCurrentOpenList()->AddOpenCommand(dynamic_cast<GUI::IObject*>(&child),
                                       new CSkinUIElementsHandlerTextElementsUnit::CAttachCommand(command));
}

// Shows either a string object of the model or the fixed "value" text. Both branches leave their
// widget and drawer in the same two pointers, so options, measuring and placing are shared.
bool CSkinUIElementsHandler::OpenText(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  char const* const stringId = attributes.GetValue("string_id");
  GUI::ILightWidget* widget = nullptr;
  Graphics::CTextDrawer* drawer = nullptr;
  // An empty string_id counts as none and selects the fixed text.
  if (stringId != nullptr && stringId[0] != '\0')
  {
    CGUIStringViewer* const viewer = new CGUIStringViewer(&GetModel().GetNotFoundString(), true);
    ConnectConstString(viewer->GetViewer(), attributes);
    widget = viewer;
    drawer = &viewer->GetTextDrawer();
  }
  else
  {
    GUI::LightWidgets::CTextLightWidget* const text = new GUI::LightWidgets::CTextLightWidget(true);
    text->GetTextValue().SetValue(attributes.GetValue("value"));
    widget = text;
    drawer = &text->GetTextDrawer();
  }
  ApplyTextDrawerOptions(*drawer, attributes);
  Core::C2DSize const size = SizeTextDrawer(*drawer, attributes);
  // A text on a string without a size is measured at its cell's first layout, once linked to its string:
  // measured now, it would keep the size of the not-found string's text.
  bool const onString = stringId != nullptr && stringId[0] != '\0';
  // This checks that an attribute is present, whatever its value. A text on a string with
  // height="20" uses its size at once, one with neither attribute waits for layout, and a fixed
  // text uses its size in both cases.
  bool const sized = attributes.GetValue("width") != nullptr || attributes.GetValue("height") != nullptr;
  return AddWidget(widget, attributes, false, size, false, false, !onString || sized, 1);
}

// Opens an editable text drawn by a light widget. It connects through ConnectString, since its
// control changes the string, where TEXT uses the read-only ConnectConstString.
bool CSkinUIElementsHandler::OpenTextField(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUIStringEditableViewer* const field = new CGUIStringEditableViewer(&GetModel().GetNotFoundString(), true);
  ConnectString(field->GetControl(), attributes);
  ApplyTextDrawerOptions(field->GetTextDrawer(), attributes);
  Core::C2DSize const size = SizeTextDrawer(field->GetTextDrawer(), attributes);
  bool const result = AddWidget(field, attributes, true, size, false, false, true, 1);
  // The control is handed to the skin data for its captures; without skin data the field still
  // works as a widget but is not registered.
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&field->GetControl());
  return result;
}

// The string counterpart of OpenParamTextEditBox: size and placing are left to
// ApplyEditBoxOptions, which both share.
bool CSkinUIElementsHandler::OpenTextEditBox(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUISysStringEditBox* const box = new CGUISysStringEditBox(&GetModel().GetNotFoundString());
  ConnectString(box->GetControl(), attributes);
  bool const result = ApplyEditBoxOptions(*box, attributes);
  if (mSkinData != nullptr)
    mSkinData->AddCapture(&box->GetControl());
  return result;
}

// Loads the picture, chooses how it is drawn, then works out the size. An element whose picture
// did not load is still added, with nothing set in its drawer.
bool CSkinUIElementsHandler::OpenImage(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  GUI::LightWidgets::CBitmapLightWidget* const widget = new GUI::LightWidgets::CBitmapLightWidget();
  Graphics::CImageGraphics& drawer = widget->GetImageGraphics();

  // LoadImageWithMasks fills both pointers, and the objects it returns belong to this method,
  // which deletes them after the drawer has taken its references.
  Graphics::ISharedImage* image = nullptr;
  Graphics::ISharedBitmap* mouseImage = nullptr;
  bool const alpha = LoadImageWithMasks(attributes, std::vector<std::string>{"image"}, image, mouseImage);
  if (image != nullptr)
  {
    if (alpha)
      drawer.SetAlphaImage(*image, mouseImage, 255);
    else
      drawer.SetImage(*image, mouseImage);
  }
  // The drawer keeps references of its own.
  delete image;
  // The mouse image is released on its own, since it may be null when the picture is not. Deleting
  // null does nothing.
  delete mouseImage;

  bool const repeat = Containers::AttributeEquals(attributes, "repeat", "true");
  if (repeat)
    drawer.SetDrawMode(Graphics::CImageGraphics::eRepeat);
  // Stretch is tested last, so it replaces the repeat mode when both are "true". The repeat flag
  // still steers the layout further down.
  if (Containers::AttributeEquals(attributes, "stretch", "true"))
    drawer.SetDrawMode(Graphics::CImageGraphics::eStretch);
  // The drawer must be fitted before its size is read. A 32 by 16 picture with width="100" then
  // gives 100 by 16.
  drawer.FitToImage();

  int const width = Containers::GetIntAttribute(attributes, "width", -1);
  int const height = Containers::GetIntAttribute(attributes, "height", -1);
  Core::C2DSize size = drawer.GetSize();
  if (width != -1)
    size.SetWidth(width);
  if (height != -1)
    size.SetHeight(height);
  // Only a tiled picture follows the layout on an axis without a given size: across a column or a row it
  // takes the line's whole width or height.
  Containers::CNamedAttributes laidOut(attributes);
  if (repeat)
  {
    // A current cell that is not a group counts as a stack, for which neither of the tests below
    // applies.
    Layout::CGroupLayoutCell const* const line = dynamic_cast<Layout::CGroupLayoutCell const*>(GetCurrentCell());
    int const type = line != nullptr ? line->GetLayoutType() : Layout::eStack;
    // In a column, a tiled picture without a width is given "100%" and keeps its picture height
    // unless one was set. In a row the roles of the axes are swapped.
    if (type == Layout::eVertical && width == -1)
      laidOut.SetValue("width", "100%");
    if (type == Layout::eHorizontal && height == -1)
      laidOut.SetValue("height", "100%");
  }
  // The copied attributes are passed, so the percentages set above take effect. The two flags are
  // true just for a tiled picture's axes without a given size.
  return AddWidget(widget, laidOut, false, size, width == -1 && repeat, height == -1 && repeat, true, 1);
}

bool CSkinUIElementsHandler::OpenTooltip(IConstNamedAttributes const& attributes)
{
  // The skin data owns the tooltip: without it there is nothing to attach to.
  if (mSkinData == nullptr)
    return true;
  bool const balloon = CSkinUIElementsHandlerTextElementsUnit::IsBalloon(attributes);
  GUI::Widgets::CTooltipBase* tooltip = nullptr;
  // Presence alone decides here: even an empty string_id selects the string tooltip, while
  // OpenText treats an empty one as missing.
  if (attributes.GetValue("string_id") != nullptr)
  {
    CGUISysStringTooltip* const stringTooltip = new CGUISysStringTooltip(&GetModel().GetNotFoundString(), balloon);
    ConnectConstString(stringTooltip->GetViewer(), attributes);
    tooltip = stringTooltip;
  }
  else
  {
    GUI::Widgets::CTooltip* const textTooltip = new GUI::Widgets::CTooltip(balloon ? 1 : 0);
    textTooltip->SetText(attributes.GetValue("text"));
    tooltip = textTooltip;
  }
  // The skin data becomes the owner first. The tooltip is then filled from the attributes, and its
  // attachment is queued last.
  mSkinData->AddChildObject(tooltip);
  ParseTooltip(*tooltip, attributes);
  AttachToCurrentWidget(*tooltip);
  return true;
}

} // namespace AppEngine
} // namespace Corvel
