/*
 * Translates in both directions between a font description and a native font. The two directions
 * are not exact inverses, because heights are whole pixels and underline has no native trait here.
 */
#include "Corvel/Graphics/FontConversion.h"

#include <cstring>

#include "Platform/CoreText/CoreText.h"

namespace Corvel {
namespace Graphics {

namespace {

bool IsASCII(char const* text)
{
  // The cast matters where char is signed: bytes from 128 up would be negative and pass the test.
  for (; *text != 0; ++text)
    if (static_cast<unsigned char>(*text) > 127)
      return false;
  return true;
}

} // namespace

void ReadFontDescription(NativeFontRef font, IFontDescription& description)
{
  description.SetUnderline(false);
  description.SetStyleFlag(false);
  description.SetQuality(2);
  description.SetEscapement(0.0f);
  description.SetWidth(0);
  description.SetFaceName("");
  char const* family = CTFontGetFamilyName(font);
  if (family != nullptr && IsASCII(family))
    description.SetFaceName(family);
  // Truncation can lose size: 10 points give 13 pixels, which CreateNativeFont turns into 9.75
  // points.
  description.SetHeight(static_cast<int32_t>(CTFontGetSize(font) * 1.3333333333333333));
  CTFontSymbolicTraits const traits = CTFontGetSymbolicTraits(font);
  description.SetItalic((traits & kCTFontItalicTrait) != 0);
  description.SetWeight((traits & kCTFontBoldTrait) != 0 ? 700 : 400);
}

NativeFontRef CreateNativeFont(IFontDescription const& description)
{
  char const* name = description.GetFaceName();
  if (name == nullptr)
    return nullptr;
  CTFontRef font = CTFontCreateWithName(name, description.GetHeight() * 0.75, nullptr);
  if (font == nullptr)
    return nullptr;
  bool const bold = description.GetWeight() == 700;
  if (!description.IsItalic() && !description.IsUnderline() && !bold)
    return font;
  CTFontSymbolicTraits const traits = (description.IsItalic() ? kCTFontItalicTrait : 0u) | (bold ? kCTFontBoldTrait : 0u);
  // The traits serve as both value and mask, so they are only added, never cleared. If no such
  // variant exists, the plain font is returned instead of null.
  CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(font, 0.0, nullptr, traits, traits);
  if (copy == nullptr)
    return font;
  CTFontRelease(font);
  return copy;
}

void ReleaseNativeFont(NativeFontRef font)
{
  CTFontRelease(font);
}

} // namespace Graphics
} // namespace Corvel
