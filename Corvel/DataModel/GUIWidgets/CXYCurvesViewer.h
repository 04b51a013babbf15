#pragma once
// CXYCurvesViewer: the display-only widget that plots one curve against another. Both curves are sampled
// at the same input positions; each sample is the point (x curve's output, y curve's output), drawn as a
// dot or joined into a polyline (a Lissajous figure, a transfer characteristic). The x curve's output axis
// runs from the left column to the right one, the y curve's from the bottom row to the top one.
//
// At most 65,536 samples are drawn, whatever the positions count. GUI thread only.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
  enum EGraphStyle
  {
    eDots = 0,
    eCurve = 1
  };

  // Both viewers must outlive the drawer.
  CXYCurvesGraphics(Controls::ICurveViewer* xViewer, Controls::ICurveViewer* yViewer);
  ~CXYCurvesGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // The whole rectangle hits, even where nothing is drawn.
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return true; }

  void SetColor(Graphics::CColor const& color);
  void SetPenStyle(int32_t style);
  void SetGraphStyle(int32_t style);
  int32_t GetGraphStyle() const { return mGraphStyle; }
  void SetAntiAlias(bool antiAlias);
  bool GetAntiAlias() const { return mAntiAlias; }
  // Number of samples; below 2 nothing is drawn.
  void SetPositionsCount(int32_t count);
  int32_t GetPositionsCount() const { return mPositionsCount; }
  double GetXExtraPixels();
  double GetYExtraPixels();
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChangedEvent; }

private:
  void OnZoomChanged() { mExtraPixelsChangedEvent.Notify(); }
  void OnCurveChanged() { InvalidateAll(); }
  template <class T>
  void Store(T& field, T const& value)
  {
    if (field == value)
      return;
    field = value;
    InvalidateAll();
  }

  Controls::ICurveViewer* mXViewer;
  Controls::ICurveViewer* mYViewer;
  Graphics::CColor mColor;
  int32_t mPenStyle;
  int32_t mGraphStyle;
  Core::CEventProvider mExtraPixelsChangedEvent;
  bool mAntiAlias;
  int32_t mPositionsCount;
  Core::TCommand<CXYCurvesGraphics> mZoomCommand;
  Core::TCommand<CXYCurvesGraphics> mCurveCommand;
};

class CXYCurvesViewer : public GUI::CLightWidget
{
public:
  // Both curves must outlive the widget.
  CXYCurvesViewer(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve);
  ~CXYCurvesViewer() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CXYCurvesGraphics& GetXYCurvesGraphics() { return mGraphics; }
  Controls::CCurveViewer& GetXViewer() { return mXViewer; }
  Controls::CCurveViewer& GetYViewer() { return mYViewer; }

private:
  Controls::CCurveViewer mXViewer;
  Controls::CCurveViewer mYViewer;
  CXYCurvesGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
