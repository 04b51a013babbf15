/*
 * Turns the text attributes of skin elements into font settings, window style flags and the
 * attribute set of a window's content widget. The functions keep no state between calls: the
 * attributes are read and not changed, and results go to the font, the window or the return value.
 * Font sizes pass through one text reader, are computed in 64 bits and are limited just before
 * they are stored. Because a font is changed in place, a relative size depends on what the font
 * held before and on the attributes applied earlier in the same call.
 */
#include "Corvel/AppEngine/SkinUIAttributeGroups.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Graphics/IFont.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace {

// The size text's leading base-10 integer (sign kept, limited to the int range) and its "%" and sign marks
// (anywhere in the text); false when no digit is read.
struct SFontSizeText
{
  int64_t value;
  bool percent;
  bool relative;
};

bool ReadFontSizeText(char const* text, SFontSizeText& size)
{
  if (text == nullptr)
    return false;
  char* end = nullptr;
  long long const value = std::strtoll(text, &end, 10);
  // No digits were consumed, as in "large" or "%"; size keeps its earlier content, so callers must
  // test the result before using it.
  if (end == text)
    return false;
  // With both factors inside the int range, the product in FontSizePercent fits in 64 bits. A text
  // too long for strtoll saturates there first and then ends at the int limit.
  size.value = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value);
  size.percent = std::strchr(text, '%') != nullptr;
  // The sign is already part of value, so "-3" reads as value -3 and relative true; callers add it
  // and never subtract.
  size.relative = std::strchr(text, '+') != nullptr || std::strchr(text, '-') != nullptr;
  return true;
}

// Maps 5000 to 4096 and -5000 to -4096, which also makes the narrowing cast lossless.
int32_t LimitFontExtent(int64_t value)
{
  if (value > kMaxFontExtent)
    return kMaxFontExtent;
  if (value < -kMaxFontExtent)
    return -kMaxFontExtent;
  return static_cast<int32_t>(value);
}

// current x n / 100, truncated toward zero.
int64_t FontSizePercent(int32_t current, int64_t n)
{
  // Multiplies before dividing to keep precision: 15 at 50 percent gives 750 / 100 = 7.
  return static_cast<int64_t>(current) * n / 100;
}

bool GroupAttributeIs(Containers::IConstNamedAttributes const& attributes, char const* name, char const* text)
{
  return Containers::AttributeEquals(attributes, name, text);
}

} // namespace

void ParseFont(Graphics::IFontDescription& font, Containers::IConstNamedAttributes const& attributes)
{
  if (char const* const face = attributes.GetValue("font_face"))
    font.SetFaceName(face);

  SFontSizeText size{};
  if (ReadFontSizeText(attributes.GetValue("font_size"), size))
  {
    int64_t height = size.value;
    int64_t width = 0;
    if (size.percent)
    {
      // Both extents are scaled from the font's old values, before either setter runs. A plain
      // number skips this and leaves width at 0.
      width = FontSizePercent(font.GetWidth(), size.value);
      height = FontSizePercent(font.GetHeight(), size.value);
    }
    if (size.relative)
    {
      // A sign overrides the percent result here: with a height of 20, "+10%" gives 30, not 22.
      height = static_cast<int64_t>(font.GetHeight()) + size.value;
      if (height < 0)
        height = 0;
      width = 0;
    }
    font.SetHeight(LimitFontExtent(height));
    font.SetWidth(LimitFontExtent(width));
  }
  // Starts from the height font_size may just have set: font_size "20" with font_height "50%"
  // gives 10. Percent and sign combine here, so "+10%" on 20 gives 2 + 20 = 22, and there is no
  // lower limit of 0.
  if (ReadFontSizeText(attributes.GetValue("font_height"), size))
  {
    int64_t height = size.value;
    if (size.percent)
      height = FontSizePercent(font.GetHeight(), height);
    if (size.relative)
      height += font.GetHeight();
    font.SetHeight(LimitFontExtent(height));
  }
  if (ReadFontSizeText(attributes.GetValue("font_width"), size))
  {
    int64_t width = size.value;
    if (size.percent)
      width = FontSizePercent(font.GetWidth(), width);
    if (size.relative)
      width += font.GetWidth();
    font.SetWidth(LimitFontExtent(width));
  }

  // Any other text, or a missing attribute, matches neither branch and leaves the font's setting
  // alone. The groups below work the same way.
  if (GroupAttributeIs(attributes, "font_weight", "bold"))
    font.SetWeight(700);
  else if (GroupAttributeIs(attributes, "font_weight", "normal"))
    font.SetWeight(400);
  if (GroupAttributeIs(attributes, "text_decoration", "underline"))
    font.SetUnderline(true);
  else if (GroupAttributeIs(attributes, "text_decoration", "none"))
    font.SetUnderline(false);
  if (GroupAttributeIs(attributes, "font_style", "italic"))
    font.SetItalic(true);
  else if (GroupAttributeIs(attributes, "font_style", "normal"))
    font.SetItalic(false);
  if (GroupAttributeIs(attributes, "font_quality", "cleartype"))
    font.SetQuality(2);
  else if (GroupAttributeIs(attributes, "font_quality", "anti_alias"))
    font.SetQuality(1);
  else if (GroupAttributeIs(attributes, "font_quality", "no_anti_alias"))
    font.SetQuality(3);
  else if (GroupAttributeIs(attributes, "font_quality", "default"))
    font.SetQuality(0);
  if (attributes.GetValue("font_escapement") != nullptr)
    font.SetEscapement(Containers::GetFloatAttribute(attributes, "font_escapement", font.GetEscapement()));
}

int ReadWindowFlags(Containers::IConstNamedAttributes const& attributes)
{
  struct SFlag
  {
    char const* name;
    int bit;
    // Picks the default: true means the flag is set unless the text is "false", false means it is
    // set only by the text "true".
    bool onUnlessFalse;
  };
  static SFlag const kFlags[] = {{"enable_close", 1, true},     {"enable_minimize", 2, true},
                                 {"enable_maximize", 4, true},  {"borderless", 8, false},
                                 {"enable_sys_menu", 16, true}, {"enable_titlebar", 32, true},
                                 {"floating", 64, false},       {"enable_resize", 128, false}};
  int flags = 0;
  for (SFlag const& flag : kFlags)
  {
    // With enable_close "false" and borderless "true" the result is 55 - 1 + 8 = 62.
    bool const on = flag.onUnlessFalse ? !GroupAttributeIs(attributes, flag.name, "false") : GroupAttributeIs(attributes, flag.name, "true");
    if (on)
      flags |= flag.bit;
  }
  return flags;
}

bool ReadWindowFlags(GUI::CGenericWindow& window, Containers::IConstNamedAttributes const& attributes)
{
  // Replaces the window's flags as a whole, so bits set earlier do not survive unless the
  // attributes ask for them.
  window.SetFlags(ReadWindowFlags(attributes));
  return true;
}

Containers::CNamedAttributes MakeWindowContentAttributes(Containers::IConstNamedAttributes const& attributes)
{
  Containers::CNamedAttributes content(attributes);
  char const* const id = attributes.GetValue("id");
  // The window "main" gets the content id "main.content", which keeps the two ids distinct. A
  // missing or empty id stays as it is, so no bare ".content" appears.
  if (id != nullptr && id[0] != '\0')
    content.SetValue("id", (std::string(id) + ".content").c_str());
  for (char const* name : {"display", "visible", "opacity", "h_position", "v_position"})
    content.RemoveValue(name);
  content.SetValue("mouse_sensitive", "true");
  return content;
}

} // namespace AppEngine
} // namespace Corvel
