#pragma once
// CGUIColorScaleViewer: the display-only, opaque bar that shows along its length the colour each value of a
// parameter's range gets in a colour map running from a low to a high colour through HSV. Its drawer,
// CColorScaleGraphics, fills a one-pixel-thick strip with one pixel per position of the parameter's viewer
// configuration (low end left, or at the bottom when vertical) and stretches it over the widget.
//
// The strip only grows; a length the toolkit refuses to allocate draws nothing. GUI thread only.

#include <cstdint>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CHSVColorGradient.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
  // config must outlive the drawer.
  explicit CColorScaleGraphics(Controls::IParamViewerConfig* config);
  ~CColorScaleGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return false; }

  // Both colour setters redraw, also when the colour is unchanged.
  void SetLowColor(Graphics::CColor const& color);
  void SetHighColor(Graphics::CColor const& color);
  // 0 horizontal, 1 vertical.
  void SetOrientation(int32_t orientation);
  // The strip computed by the last drawing (read by tests).
  Graphics::CDIBBitmap const& GetStrip() const { return mStrip; }

private:
  void OnConfigChanged() { InvalidateAll(); }
  Graphics::CColor ColorAtPosition(double position) const;

  Core::TCommand<CColorScaleGraphics> mInvalidateCommand;
  int32_t mOrientation;
  Controls::IParamViewerConfig* mConfig;
  Graphics::CHSVColorGradient mGradient;
  Graphics::CDIBBitmap mStrip;
};

class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
  // info must outlive the widget.
  explicit CGUIColorScaleViewer(Objects::IConstParamInfo const& info);
  ~CGUIColorScaleViewer() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CColorScaleGraphics& GetColorScaleGraphics() { return mGraphics; }
  Controls::CParamViewerConfig& GetConfig() { return mConfig; }

private:
  Controls::CParamViewerConfig mConfig;
  CColorScaleGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
