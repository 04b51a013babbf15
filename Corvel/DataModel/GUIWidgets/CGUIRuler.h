#pragma once
// CGUIRuler: the display-only row (or column) of graduation labels for a parameter. Each label is the text
// of the parameter's value at one position of its viewer configuration, formatted the way the parameter
// formats its own values; the labels start at the default value's position and repeat every 1 / (N - 1)
// of the length both ways, N being the configuration's zoomed positions span (the width on a continuous
// configuration). CGUIRulerGraphics does the work; the curve scales use it with a curve's axis range.
//
// At most one label per pixel of the ruler's length is drawn. GUI thread only.

#include <cstdint>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
  // config must outlive the drawer.
  explicit CGUIRulerGraphics(Controls::IParamViewerConfig* config);
  ~CGUIRulerGraphics() override;

  // Moves the surface's origin from label to label inside a saved surface state.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return true; }

  void SetTextColor(Graphics::CColor const& color);
  // Always redraws.
  void SetFont(Graphics::IFont const& font);
  // 0 horizontal (labels along x), 1 vertical (labels along y).
  void SetOrientation(int32_t orientation);
  // Pixels left out at both ends of the scale.
  void SetMargin(int32_t margin);
  // Labels centred on their graduation along the ruler.
  void SetTextAlign(bool centred);
  // The drawer takes the height of one label, keeping its width.
  void UpdateSize();
  // The label text's template and value format, set by the skin element.
  Controls::CBaseParamTextViewer& GetLabelText() { return mLabelText; }
  Graphics::CTextDrawer& GetTextDrawer() { return mTextDrawer; }

private:
  void OnConfigChanged() { InvalidateAll(); }
  template <class T>
  void Store(T& field, T const& value)
  {
    if (field == value)
      return;
    field = value;
    InvalidateAll();
  }

  int32_t mOrientation;
  Controls::IParamViewerConfig* mConfig;
  Objects::CCaptureParam mLabelParam;
  int32_t mMargin;
  bool mCentred;
  Controls::CBaseParamTextViewer mLabelText;
  Graphics::CTextDrawer mTextDrawer;
  Core::TCommand<CGUIRulerGraphics> mConfigCommand;
};

class CGUIRuler : public GUI::CLightWidget
{
public:
  // info must outlive the widget.
  explicit CGUIRuler(Objects::IConstParamInfo const& info);
  ~CGUIRuler() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }
  CGUIRulerGraphics& GetRulerGraphics() { return mGraphics; }
  Controls::CParamViewerConfig& GetConfig() { return mConfig; }

private:
  Controls::CParamViewerConfig mConfig;
  CGUIRulerGraphics mGraphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
