#pragma once
// Conversion between font descriptions and native fonts. Sizes: points = pixels x 0.75; only italic and a
// weight of exactly 700 become native traits.

#include "Corvel/Graphics/IFont.h"

namespace Corvel {
namespace Graphics {

// Fills description from a native font: family name, height (points x 4/3, truncated), italic and bold
// (weight 700, else 400); quality 2, escapement 0, width 0, underline and style flag cleared.
void ReadFontDescription(NativeFontRef font, IFontDescription& description);

// A new native font for the description (the caller owns it), or null.
NativeFontRef CreateNativeFont(IFontDescription const& description);

// Releases a native font (null is allowed).
void ReleaseNativeFont(NativeFontRef font);

} // namespace Graphics
} // namespace Corvel
