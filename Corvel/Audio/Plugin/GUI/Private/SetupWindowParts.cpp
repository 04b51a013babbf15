/*
 * Makes the small pieces a code-built window is put together from. A window creates a host first,
 * then passes it to NewLabel, which puts the text widget into that host and hands back only the
 * layout cell. Nothing is kept between calls.
 */
#include "Corvel/Audio/Plugin/GUI/Private/SetupWindowParts.h"

#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/CWidgetLayoutCell.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Layout/ELayoutType.h"

namespace Corvel {
namespace Audio {
namespace Plugin {
namespace SetupWindow {

namespace {
// The position is the curve code: index 0 is "Fast 5", 6 is "Linear", 12 is "Slow 5". Dropping an
// entry would still compile and leave a null pointer at the end.
char const* const kResponseNames[kCurveCount] = {"Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1",
                                                 "Fast",   "Linear", "Slow",   "Slow 1", "Slow 2",
                                                 "Slow 3", "Slow 4", "Slow 5"};
} // namespace

char const* GetResponseName(int curve)
{
  // A code outside the table, such as -1 or 13, gets the fallback text instead of a read past the
  // end.
  return curve >= 0 && curve < kCurveCount ? kResponseNames[curve] : "";
}

char const* GetResponseItemName(int item, bool output)
{
  // On an output page item 0 shows code 12 and item 6 stays "Linear". An item out of range stays
  // out of range when mirrored (13 becomes -1), so the check in GetResponseName still catches it.
  return GetResponseName(output ? kCurveCount - 1 - item : item);
}

Graphics::CFontDescription MakeFont(bool bold, bool italic)
{
  Graphics::CFontDescription description(Graphics::GetDefaultFontObject());
  description.SetHeight(14);
  // A false flag leaves the default font's own weight or slant as it is; it does not force a
  // regular face.
  if (bold)
    description.SetWeight(700);
  if (italic)
    description.SetItalic(true);
  return description;
}

GUI::CLightWidgetAdapter* NewHost()
{
  // The packed colour is split from the low byte up: 0xC08040 gives 0x40, 0x80, 0xC0 in that
  // order.
  uint32_t const rgb = GUI::GetSystemColor(3);
  Graphics::CColor const colour(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                static_cast<uint8_t>((rgb >> 16) & 0xFF));
  return new GUI::CLightWidgetAdapter(
      new GUI::LightWidgets::CGraphicsLightWidget(new Graphics::CColorDrawer(colour, false), 1), 1);
}

GUI::CLightWidgetLayoutCell* NewLabel(GUI::CLightWidgetAdapter& host, char const* text, Graphics::IFont const& font)
{
  GUI::LightWidgets::CTextLightWidget* const label = new GUI::LightWidgets::CTextLightWidget(true);
  label->GetTextDrawer().SetFont(font);
  label->GetTextValue().SetValue(text);
  // The host takes the label here, while the cell below refers to the same widget.
  host.GetLightWidget()->AddChild(label, 1);
  return new GUI::CLightWidgetLayoutCell(label, 0, 0, 0, Layout::eVertical);
}

GUI::CWidgetLayoutCell* NewCell(GUI::IWidget* widget)
{
  return new GUI::CWidgetLayoutCell(widget, 0, 0, 0, Layout::eVertical);
}

Layout::CLayoutOptions Aligned(Core::Align::EHAlign hAlign, Core::Align::EVAlign vAlign)
{
  Layout::CLayoutOptions options;
  options.SetHAlign(hAlign);
  options.SetVAlign(vAlign);
  return options;
}

} // namespace SetupWindow
} // namespace Plugin
} // namespace Audio
} // namespace Corvel
