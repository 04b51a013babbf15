#pragma once
// Attribute groups that many skin elements share and that need no element handler: the font attributes of
// a text style, the style flags of a window element and the attributes of a window's content widget.

#include <cstdint>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Containers/IConstNamedAttributes.h"

namespace Corvel {
namespace Graphics {
class IFontDescription;
} // namespace Graphics
namespace GUI {
class CGenericWindow;
} // namespace GUI

namespace AppEngine {

// The largest font height or width, in either direction, that a skin can ask for.
constexpr int32_t kMaxFontExtent = 4096;

// Applies the font attributes to font, in order: "font_face"; "font_size" (n, "%" relative to the current
// size, "+"/"-" added to the current height, never below 0, width automatic); "font_height" and "font_width"
// (n, "%" relative, "+"/"-" added); "font_weight" (bold/normal); "text_decoration" (underline/none);
// "font_style" (italic/normal); "font_quality" (cleartype 2, anti_alias 1, no_anti_alias 3, default 0);
// "font_escapement" (when present). A size without a leading integer leaves the size as it was. Sizes are
// computed in 64 bits and limited to +-kMaxFontExtent.
void ParseFont(Graphics::IFontDescription& font, Containers::IConstNamedAttributes const& attributes);

// The window style flags of a window element, rebuilt from zero: close 1, minimize 2, maximize 4, system
// menu 16 and title bar 32 unless their "enable_" attribute is "false"; borderless 8, floating 64 and
// resizable 128 only when "borderless", "floating" or "enable_resize" is "true". 55 without attributes.
int ReadWindowFlags(Containers::IConstNamedAttributes const& attributes);
// Gives window the flags above; true.
bool ReadWindowFlags(GUI::CGenericWindow& window, Containers::IConstNamedAttributes const& attributes);

// The attributes of a window element's content widget: a copy whose non-empty "id" becomes id + ".content",
// without "display", "visible", "opacity", "h_position" and "v_position", with "mouse_sensitive" "true".
Containers::CNamedAttributes MakeWindowContentAttributes(Containers::IConstNamedAttributes const& attributes);

} // namespace AppEngine
} // namespace Corvel
