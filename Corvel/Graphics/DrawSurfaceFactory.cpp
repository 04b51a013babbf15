/*
 * Chooses a surface class from the context itself: bitmap contexts are sorted by depth, and one
 * turned down there gets the general native surface. Text measuring works on the caller's surface
 * or on one that lives only for the call.
 */
#include "Corvel/Graphics/DrawSurfaceFactory.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/TDIBSurface.h"

namespace Corvel {
namespace Graphics {

IDrawSurface* CreateDrawSurface(NativeContextRef context)
{
  if (context == nullptr)
    return nullptr;
  // Null here is no failure: it only means that the context is not handled as a bitmap.
  if (CBitmapSurface* surface = CreateSurfaceForContext(context))
    return surface;
  return new CDrawSurface(context);
}

CBitmapSurface* CreateSurfaceForContext(NativeContextRef context)
{
  if (AsBitmapContext(context) == nullptr)
    return nullptr;
  switch (GetBitmapContextBitsPerPixel(context))
  {
  case 8: return new TDIBSurface<CDIB8MonoIterator>(context, context);
  case 16: return new TDIBSurface<CDIB16BGRIterator>(context, context);
  case 24: return new TDIBSurface<CDIB24BGRIterator>(context, context);
  case 32: return new TDIBSurface<CDIB32BGRIterator>(context, context);
  default: return new CBitmapSurface(context, context);
  }
}

Core::C2DSize GetTextSize(char const* text, CTextFormat const& format, int width, IFont const* font,
                          IDrawSurface* surface)
{
  CDIBBitmap* scratch = nullptr;
  IDrawSurface* own = nullptr;
  if (surface == nullptr)
  {
    scratch = new CDIBBitmap(Core::C2DSize(2, 2), 32);
    own = scratch->CreateDrawSurface();
    surface = own;
  }
  Core::C2DSize size(0, 0);
  if (surface != nullptr)
  {
    surface->SaveState();
    if (font != nullptr)
      surface->SetFont(*font);
    size = surface->GetTextSize(text, format, width);
    surface->RestoreState();
  }
  // The surface draws into the scratch bitmap's pixels, so it must go first. Both pointers are
  // null when the caller gave a surface, and deleting null does nothing.
  delete own;
  delete scratch;
  return size;
}

} // namespace Graphics
} // namespace Corvel
