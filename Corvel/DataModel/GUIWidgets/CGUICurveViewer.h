#pragma once
// CGUICurveViewer: the display-only widget that draws a curve of the data model across its rectangle, as
// a line or as bars from the output axis's default value. CCurveGraphics does the drawing: it samples the
// curve through a curve viewer (one sample per pixel times the sample rate on a continuous input axis, one
// per position on a stepped one) and maps the output positions to pixels, with integer or fractional
// coordinates. Positions beyond 0..1 (a zoomed output) are drawn outside and left to the surface's clip.
//
// GUI thread only.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
  // viewer must outlive the drawer.
  explicit CCurveGraphics(Controls::ICurveViewer* viewer);
  ~CCurveGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // Line: a band four rows high around the curve; bars: between the base line and the curve.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override { return true; }

  void SetColor(Graphics::CColor const& color);
  // 0 solid, 1 dash, 2 dot, 3 dash_dot, 4 dash_dot_dot.
  void SetPenStyle(int32_t style);
  // 0 line, 1 bar graph.
  void SetGraphStyle(int32_t style);
  // Samples per pixel on a continuous input axis; an equal value or NaN changes nothing.
  void SetSampleRate(float rate);
  void SetAntiAlias(bool antiAlias);
  bool GetAntiAlias() const { return mAntiAlias; }
  // By how many pixels the zoomed curve overflows the drawer along each axis.
  double GetXExtraPixels();
  double GetYExtraPixels();
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChangedEvent; }

private:
  void OnExtraPixelsChanged() { mExtraPixelsChangedEvent.Notify(); }
  void OnCurveChanged() { InvalidateAll(); }
  void DrawLine(Graphics::IDrawSurface& surface, int count, double xStep, double yStep);
  void DrawLineAntiAliased(Graphics::IDrawSurface& surface, int count, double xStep, double yStep);
  void DrawBars(Graphics::IDrawSurface& surface, double xStep, double yStep);
  void DrawBarsAntiAliased(Graphics::IDrawSurface& surface, double xStep, double yStep);

  Controls::ICurveViewer* mViewer;
  Graphics::CColor mColor;
  int32_t mPenStyle;
  int32_t mGraphStyle;
  Core::CEventProvider mExtraPixelsChangedEvent;
  float mSampleRate;
  bool mAntiAlias;
  Core::TCommand<CCurveGraphics> mExtraPixelsCommand;
  Core::TCommand<CCurveGraphics> mInvalidateCommand;
};

class CGUICurveViewer : public GUI::CLightWidget
{
public:
  // curve must outlive the widget.
  explicit CGUICurveViewer(Objects::IConstCaptureCurve* curve);
  ~CGUICurveViewer() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CCurveGraphics& GetCurveGraphics() { return mGraphics; }
  // Axis configurations and orientation, set by the skin element.
  Controls::CCurveViewer& GetCurveViewer() { return mViewer; }

private:
  Controls::CCurveViewer mViewer;
  CCurveGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
