#pragma once
// Factories that wrap a native drawing context into the right draw surface, and text measuring with an
// optional surface.

#include "Corvel/Core/C2DSize.h"
#include "Corvel/Graphics/CTextFormat.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

class CBitmapSurface;
class IDrawSurface;
class IFont;

// The surface for context (null for null): the bitmap surface of CreateSurfaceForContext for a bitmap
// context, else a CDrawSurface. The surface takes over one reference of context; a caller that holds none
// of its own calls DetachNativeContext before deleting the surface.
IDrawSurface* CreateDrawSurface(NativeContextRef context);

// For a bitmap context with pixels, the software surface of its depth (8, 16, 24, 32 bits per pixel) or a
// CBitmapSurface for other depths; null otherwise. Takes over one reference of context when it gives a surface.
CBitmapSurface* CreateSurfaceForContext(NativeContextRef context);

// Measures text on surface, or on a scratch 2 x 2 bitmap surface when surface is null. The font, when
// given, stays selected on a given surface.
Core::C2DSize GetTextSize(char const* text, CTextFormat const& format, int width, IFont const* font,
                          IDrawSurface* surface);

} // namespace Graphics
} // namespace Corvel
