#pragma once
// C3DColorSurface: a surface object drawn as a grid of quads over the x-y plane, each vertex at the
// surface's height and shaded by a gradient from the low colour (height 0) to the high colour (height 1).
// Heights are drawn as they are; only their colours are clamped. The surface must outlive the object.

#include <vector>

#include "Corvel/DataModel/Controls/CSurfaceViewer.h"
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"
#include "Corvel/Graphics/CHSVColorGradient.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

enum E3DDrawStyle { k3DDrawPoints = 0, k3DDrawWireframe = 1, k3DDrawSolid = 2 };

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
  // surface must not be null.
  explicit C3DColorSurface(Objects::IConstCaptureSurface* surface);
  ~C3DColorSurface() override;

  Controls::CSurfaceViewer& GetSurfaceViewer() { return mViewer; }
  void SetLowColor(Graphics::CColor const& color);
  void SetHighColor(Graphics::CColor const& color);
  // E3DDrawStyle.
  void SetDrawStyle(int style);
  int GetDrawStyle() const { return mDrawStyle; }

  void Draw() override;

private:
  void Sample(double x, double y, double& z, double* rgb);

  Controls::CSurfaceViewer mViewer;
  Graphics::CColor mLowColor;
  Graphics::CColor mHighColor;
  int mDrawStyle;
  Graphics::CHSVColorGradient mGradient;
  std::vector<double> mColumnHeights;  // the previous column
  std::vector<double> mColumnColors;   // red, green, blue per entry
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
