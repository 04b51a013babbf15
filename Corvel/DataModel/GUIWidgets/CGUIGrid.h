#pragma once
// The grid drawn behind graphs: main lines at every step of an axis's positions, starting from the position
// of the axis's default value (the origin) and going both ways to the edges, subdivision lines between
// them and one origin line per axis, each kind in its own colour and pen style. CGridGraphics draws it for
// two viewer configurations; CGUIGrid is the display-only widget of a grid over two parameter descriptions
// (CGUICurveGridViewer, in its own file, takes the axes from a curve).
//
// The work is bounded by the size: at most one line per pixel of an axis, whatever the positions count.
// GUI thread only.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
  // Both configurations must outlive the drawer.
  CGridGraphics(Controls::IParamViewerConfig* xConfig, Controls::IParamViewerConfig* yConfig);
  ~CGridGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // The whole rectangle hits.
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return true; }

  // The x lines are the vertical lines placed along the x axis, the y lines the horizontal ones.
  void SetShowXLines(bool show);
  void SetShowYLines(bool show);
  void SetColor(Graphics::CColor const& color);
  void SetPenStyle(int32_t style);
  void SetOriginColor(Graphics::CColor const& color);
  void SetOriginPenStyle(int32_t style);
  void SetSubdivColor(Graphics::CColor const& color);
  void SetSubdivPenStyle(int32_t style);
  // Subdivision lines between two main lines.
  void SetXSubdivCount(int32_t count);
  void SetYSubdivCount(int32_t count);
  double GetXExtraPixels();
  double GetYExtraPixels();
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChangedEvent; }

private:
  void OnExtraPixelsChanged() { mExtraPixelsChangedEvent.Notify(); }
  void OnConfigChanged() { InvalidateAll(); }
  void SelectMain(Graphics::IDrawSurface& surface);
  void SelectSubdiv(Graphics::IDrawSurface& surface);
  void SelectOrigin(Graphics::IDrawSurface& surface);
  void DrawXLines(Graphics::IDrawSurface& surface, double count);
  void DrawYLines(Graphics::IDrawSurface& surface, double count);
  template <class T>
  void Store(T& field, T const& value)
  {
    if (field == value)
      return;
    field = value;
    InvalidateAll();
  }

  Controls::IParamViewerConfig* mXConfig;
  Controls::IParamViewerConfig* mYConfig;
  bool mShowXLines;
  bool mShowYLines;
  Graphics::CColor mColor;
  int32_t mPenStyle;
  Graphics::CColor mOriginColor;
  int32_t mOriginPenStyle;
  Graphics::CColor mSubdivColor;
  int32_t mSubdivPenStyle;
  Core::CEventProvider mExtraPixelsChangedEvent;
  int32_t mXSubdivCount;
  int32_t mYSubdivCount;
  Core::TCommand<CGridGraphics> mExtraPixelsCommand;
  Core::TCommand<CGridGraphics> mInvalidateCommand;
};

class CGUIGrid : public GUI::CLightWidget
{
public:
  // Both descriptions must outlive the widget.
  CGUIGrid(Objects::IConstParamInfo const& xInfo, Objects::IConstParamInfo const& yInfo);
  ~CGUIGrid() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CGridGraphics& GetGridGraphics() { return mGraphics; }
  Controls::CParamViewerConfig& GetXConfig() { return mXConfig; }
  Controls::CParamViewerConfig& GetYConfig() { return mYConfig; }

private:
  Controls::CParamViewerConfig mXConfig;
  Controls::CParamViewerConfig mYConfig;
  CGridGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
