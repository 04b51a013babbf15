#pragma once
// IDrawSurface: the one drawing interface of the toolkit, over a native drawing context or a bitmap.
// User coordinates are integer pixels, origin top-left, y downward; pixel (x, y) covers the square from
// (x, y) to (x + 1, y + 1). Lines and points go through pixel centres, rectangles are filled edge to edge.
// Callers bracket local changes of offset, clip and colours with SaveState / RestoreState; the font and the
// background flag are not part of the saved state.

#include "Corvel/Core/C2DFloatPair.h"
#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/CTextFormat.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

class IBitmap;
class IFont;
class IImage;

class IDrawSurface
{
public:
  virtual NativeContextRef GetNativeContext() = 0;
  // Colour of lines, points and text.
  virtual void SetColor(CColor const& color) = 0;
  // 0 solid, 1 dash, 2 dot, 3 dash_dot, 4 dash_dot_dot; no effect on the surfaces of this platform.
  virtual void SetPenStyle(int style) = 0;
  virtual void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) = 0;
  virtual void DrawPolyline(Core::C2DPoint const* points, int count) = 0;
  virtual void DrawPoint(Core::C2DPoint const& point) = 0;
  virtual void DrawPoints(Core::C2DPoint const* points, int count) = 0;
  // One-pixel outline through the corner pixels.
  virtual void DrawRectangle(Core::C2DRectangle const& rectangle) = 0;
  virtual void DrawLine(Core::C2DFloatPair const& from, Core::C2DFloatPair const& to) = 0;
  virtual void DrawPolyline(Core::C2DFloatPair const* points, int count) = 0;
  virtual void DrawPoint(Core::C2DFloatPair const& point) = 0;
  virtual void DrawPoints(Core::C2DFloatPair const* points, int count) = 0;
  virtual void SetFillColor(CColor const& color) = 0;
  virtual void FillRectangle(Core::C2DRectangle const& rectangle) = 0;
  virtual void DrawImage(IImage const& image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                         Core::C2DSize const& size) = 0;
  // opacity 0..255
  virtual void DrawImageWithOpacity(IImage const& image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                                    Core::C2DSize const& size, int opacity) = 0;
  virtual void StretchImage(IImage const& image, Core::C2DRectangle const& source,
                            Core::C2DRectangle const& destination) = 0;
  virtual void DrawBitmap(IBitmap const& bitmap, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                          Core::C2DSize const& size) = 0;
  virtual void DrawBitmapWithOpacity(IBitmap const& bitmap, Core::C2DPoint const& source,
                                     Core::C2DPoint const& destination, Core::C2DSize const& size, int opacity) = 0;
  virtual void StretchBitmap(IBitmap const& bitmap, Core::C2DRectangle const& source,
                             Core::C2DRectangle const& destination) = 0;
  // One line of UTF-8 text at position (its top-left corner).
  virtual void DrawText(char const* text, Core::C2DPoint const& position) = 0;
  virtual void DrawText(char const* text, Core::C2DRectangle const& area, CTextFormat const& format) = 0;
  virtual void SetFont(IFont const& font) = 0;
  // Whether text is drawn without filling its background.
  virtual void SetBackgroundTransparent(bool transparent) = 0;
  // Size of the text with the current font, rotation included.
  virtual Core::C2DSize GetTextSize(char const* text) = 0;
  virtual Core::C2DSize GetTextSize(char const* text, CTextFormat const& format, int width) = 0;
  // Moves the user origin.
  virtual void Translate(Core::C2DVector const& offset) = 0;
  virtual Core::C2DVector GetOffset() = 0;
  virtual Core::C2DRectangle GetClipRectangle() = 0;
  // Narrows the clip; only RestoreState widens it again.
  virtual void ClipToRectangle(Core::C2DRectangle const& rectangle) = 0;
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  // The bitmap of the pixels drawn into, or null; it belongs to the surface.
  virtual IBitmap* GetBitmap() = 0;
  virtual IBitmap const* GetBitmap() const = 0;
  virtual ~IDrawSurface() {}
};

// A surface wrapped around a native context that the caller may take back.
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
  // Returns the context, which the surface forgets without releasing it.
  virtual NativeContextRef DetachNativeContext() = 0;
};

} // namespace Graphics
} // namespace Corvel
