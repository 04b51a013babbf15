#pragma once
// CGUISurfaceColorMap: the display-only, opaque colour plot of a surface z = f(x, y). Its drawer samples the
// surface on a grid (one sample per pixel times the sample rate on a continuous axis, one per position on a
// stepped one), writes one pixel per sample into a cell bitmap with the HSV gradient's colour of the z
// position, and stretches the cells over the widget. x runs along the width and y up the height; in
// vertical orientation x runs up the height and y along the width.
//
// At most 65,536 samples per axis; cells beyond what the toolkit allocates are neither computed nor drawn.
// GUI thread only.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CSurfaceViewer.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CHSVColorGradient.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
  // viewer must outlive the drawer.
  explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer* viewer);
  ~CGUISurfaceColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return false; }

  // The colour, sample-rate and anti-alias setters announce a change through the settings-changed event
  // and show at the next drawing; they ask for no redraw themselves.
  void SetLowColor(Graphics::CColor const& color);
  void SetHighColor(Graphics::CColor const& color);
  // An equal value or NaN changes nothing.
  void SetSampleRate(float rate);
  // Stored only: the cells are stretched the surface's own way.
  void SetAntiAlias(bool antiAlias);
  // 0 horizontal, 1 vertical; redraws on a change.
  void SetOrientation(int32_t orientation);
  double GetXExtraPixels();
  double GetYExtraPixels();
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return mExtraPixelsChangedEvent; }
  Core::IEventProvider& GetSettingsChangedEvent() { return mSettingsChangedEvent; }
  // The cells of the last drawing (read by tests).
  Graphics::CDIBBitmap const& GetCells() const { return mCells; }

private:
  void OnZoomChanged() { mExtraPixelsChangedEvent.Notify(); }
  void OnSurfaceChanged() { InvalidateAll(); }
  // Samples along an axis of length pixels.
  double SampleCount(Controls::IParamViewerConfig const& config, int length) const;

  Controls::ISurfaceViewer* mViewer;
  Graphics::CColor mLowColor;
  Graphics::CColor mHighColor;
  Core::CEventProvider mSettingsChangedEvent;
  Core::CEventProvider mExtraPixelsChangedEvent;
  float mSampleRate;
  bool mAntiAlias;
  Graphics::CDIBBitmap mCells;
  Core::TCommand<CGUISurfaceColorMapDrawer> mZoomCommand;
  Core::TCommand<CGUISurfaceColorMapDrawer> mSurfaceCommand;
  Graphics::CHSVColorGradient mGradient;
  int32_t mOrientation;
};

class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
  // surface must outlive the widget.
  explicit CGUISurfaceColorMap(Objects::IConstCaptureSurface* surface);
  ~CGUISurfaceColorMap() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  CGUISurfaceColorMapDrawer& GetDrawer() { return mDrawer; }
  Controls::CSurfaceViewer& GetSurfaceViewer() { return mViewer; }

private:
  Controls::CSurfaceViewer mViewer;
  CGUISurfaceColorMapDrawer mDrawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
