#pragma once
// The light-widget picture: a tree of light widgets over the graphics drawers (opaque and transparent
// fills, an image with alpha, a buffered subtree, a subtree at opacity 0.5, a child sticking out of its
// parent, a hidden widget), painted through the root's recursive drawer with an update region into a
// 32-bit bitmap. draw_light_widgets saves it as PNG; the GUI tests compare it with the checked-in reference.

#include <memory>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace GUI {

constexpr int kLightWidgetsPictureWidth = 160;
constexpr int kLightWidgetsPictureHeight = 120;
// The update region: the bottom rows outside it stay as the bitmap was (transparent black).
constexpr int kLightWidgetsPictureUpdateHeight = 112;

// A light widget drawn by a drawer it owns.
class CDrawerLightWidget : public CLightWidget
{
public:
  CDrawerLightWidget(Graphics::I2DGraphics* drawer, Core::C2DRectangle const& rect);
  ~CDrawerLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return mDrawer.get(); }

  // Adds a new child over drawer at rect (owned by this widget) and returns it.
  CDrawerLightWidget& AddDrawerChild(Graphics::I2DGraphics* drawer, Core::C2DRectangle const& rect);

private:
  std::unique_ptr<Graphics::I2DGraphics> mDrawer;
};

// Builds the picture's tree (the caller owns the root).
std::unique_ptr<CDrawerLightWidget> BuildLightWidgetsTree();

// A new bitmap holding the picture.
std::unique_ptr<Graphics::CDIBBitmap> RenderLightWidgetsPicture();

} // namespace GUI
} // namespace Corvel
