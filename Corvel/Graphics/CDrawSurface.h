#pragma once
// CDrawSurface draws with the platform's 2D library into any native drawing context; CBitmapSurface is the
// same on a bitmap context, whose pixels it exposes as a bitmap. The software surfaces (TDIBSurface) derive
// from CBitmapSurface and rasterise lines and points themselves.

#include <deque>

#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace Graphics {

class CBitmapAdapter;

class CDrawSurface : public virtual IAdaptedDrawSurface
{
public:
  // Takes over one reference of context (which may be null).
  explicit CDrawSurface(NativeContextRef context);
  ~CDrawSurface() override;
  CDrawSurface(CDrawSurface const&) = delete;
  CDrawSurface& operator=(CDrawSurface const&) = delete;

  NativeContextRef GetNativeContext() override;
  void SetColor(CColor const& color) override;
  void SetPenStyle(int style) override;
  void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) override;
  void DrawPolyline(Core::C2DPoint const* points, int count) override;
  void DrawPoint(Core::C2DPoint const& point) override;
  void DrawPoints(Core::C2DPoint const* points, int count) override;
  void DrawRectangle(Core::C2DRectangle const& rectangle) override;
  void DrawLine(Core::C2DFloatPair const& from, Core::C2DFloatPair const& to) override;
  void DrawPolyline(Core::C2DFloatPair const* points, int count) override;
  void DrawPoint(Core::C2DFloatPair const& point) override;
  void DrawPoints(Core::C2DFloatPair const* points, int count) override;
  void SetFillColor(CColor const& color) override;
  void FillRectangle(Core::C2DRectangle const& rectangle) override;
  void DrawImage(IImage const& image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                 Core::C2DSize const& size) override;
  void DrawImageWithOpacity(IImage const& image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                            Core::C2DSize const& size, int opacity) override;
  void StretchImage(IImage const& image, Core::C2DRectangle const& source, Core::C2DRectangle const& destination) override;
  void DrawBitmap(IBitmap const& bitmap, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                  Core::C2DSize const& size) override;
  void DrawBitmapWithOpacity(IBitmap const& bitmap, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                             Core::C2DSize const& size, int opacity) override;
  void StretchBitmap(IBitmap const& bitmap, Core::C2DRectangle const& source,
                     Core::C2DRectangle const& destination) override;
  void DrawText(char const* text, Core::C2DPoint const& position) override;
  void DrawText(char const* text, Core::C2DRectangle const& area, CTextFormat const& format) override;
  void SetFont(IFont const& font) override;
  void SetBackgroundTransparent(bool transparent) override;
  Core::C2DSize GetTextSize(char const* text) override;
  Core::C2DSize GetTextSize(char const* text, CTextFormat const& format, int width) override;
  void Translate(Core::C2DVector const& offset) override;
  Core::C2DVector GetOffset() override;
  Core::C2DRectangle GetClipRectangle() override;
  void ClipToRectangle(Core::C2DRectangle const& rectangle) override;
  void SaveState() override;
  void RestoreState() override;
  IBitmap* GetBitmap() override;
  IBitmap const* GetBitmap() const override;
  NativeContextRef DetachNativeContext() override;

  // Size of the text with the current font, without rotation.
  virtual Core::C2DSize MeasureText(char const* text);

  // Drops the bitmap view, releases the current context and stores context (taking over its reference).
  void AttachNativeContext(NativeContextRef context);

  CColor const& GetCurrentColor() const { return mColor; }

protected:
  // The translation of the current transformation, each part rounded as (int)(t + 0.5).
  Core::C2DVector GetTransformTranslation() const;

private:
  void DrawNativeImage(NativeImageRef image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                       Core::C2DSize const& size);
  void StretchNativeImage(NativeImageRef image, Core::C2DRectangle const& source, Core::C2DRectangle const& destination);
  void DrawNativeImageWithOpacity(NativeImageRef image, Core::C2DPoint const& source, Core::C2DPoint const& destination,
                                  Core::C2DSize const& size, int opacity);
  void DropBitmapView();

  NativeContextRef mContext;
  CBitmapAdapter* mBitmapView;
  std::deque<CColor> mColorStack;
  CColor mColor;
  int32_t mBackgroundTransparent;
  IFont* mFont; // owned copy; text operations (CDrawSurfaceText.cpp) need one
};

class CBitmapSurface : public CDrawSurface
{
public:
  // Draws through drawingContext into the pixels of bitmapContext (usually the same context; the surface
  // takes over one reference of drawingContext and none of bitmapContext).
  CBitmapSurface(NativeContextRef bitmapContext, NativeContextRef drawingContext);
  ~CBitmapSurface() override;

  // The sum of the translations in effect: user point p lies at pixel p + offset.
  Core::C2DVector GetOffset() override;
  IBitmap* GetBitmap() override;
  IBitmap const* GetBitmap() const override;

private:
  CBitmapAdapter* mPixels;
};

} // namespace Graphics
} // namespace Corvel
