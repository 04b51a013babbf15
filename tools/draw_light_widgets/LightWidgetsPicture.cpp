/*
 * Builds a fixed tree of widgets, each showing one drawer, and paints it into a 32-bit bitmap.
 * BuildLightWidgetsTree nests the widgets through AddDrawerChild, whose returned reference is used
 * to add children or set buffering, opacity and visibility. RenderLightWidgetsPicture then draws
 * the whole tree through the root's recursive graphics. A child's rectangle is relative to its
 * parent: the fill at (10, 10) in the frame at (56, 8) appears at (66, 18) in the picture.
 */
#include "LightWidgetsPicture.h"

#include <cstdint>

#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace GUI {

using Core::C2DRectangle;
using Graphics::CColor;

// Splits the rectangle: its size goes to the drawer, its position to the widget. The graphics are
// connected last, when both are set.
CDrawerLightWidget::CDrawerLightWidget(Graphics::I2DGraphics* drawer, C2DRectangle const& rect) : mDrawer(drawer)
{
  mDrawer->SetSize(Core::C2DSize(rect.mWidth, rect.mHeight));
  SetPosition(Core::C2DPoint(rect.mX, rect.mY));
  ConnectGraphics();
}

CDrawerLightWidget::~CDrawerLightWidget()
{
  // Done in the destructor body, while mDrawer still exists; members are destroyed only after it.
  DisconnectGraphics();
}

CDrawerLightWidget& CDrawerLightWidget::AddDrawerChild(Graphics::I2DGraphics* drawer, C2DRectangle const& rect)
{
  CDrawerLightWidget* child = new CDrawerLightWidget(drawer, rect);
  AddChild(child, 1);
  return *child;
}

namespace LightWidgetsPictureUnit {
namespace {

Graphics::CColorDrawer* Fill(CColor const& color)
{
  return new Graphics::CColorDrawer(color, true);
}

Graphics::C2DRectangleGraphics* Frame(CColor const& color)
{
  auto* frame = new Graphics::C2DRectangleGraphics();
  frame->SetColor(color);
  return frame;
}

// 32 x 24: a blue-to-green ramp whose alpha falls from 255 on the left to 0 on the right.
Graphics::CImageGraphics* AlphaImage()
{
  Core::C2DSize const size(32, 24);
  Graphics::CDIBBitmap pixels(size, 32);
  auto* words = static_cast<uint32_t*>(pixels.GetPixels());
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
    {
      uint32_t const alpha = 255u - static_cast<uint32_t>(x) * 255u / 31u;
      uint32_t const green = static_cast<uint32_t>(y) * 255u / 23u;
      // Green and blue add up to 255 in each row before the alpha is applied. At x = 16, y = 12,
      // alpha is 255 - 131 = 124, green 133 and blue 122; premultiplied they become 64 and 59, so
      // the word is 0x7C00403B.
      uint32_t const blue = 255u - green;
      // premultiplied A R G B
      words[y * size.mWidth + x] = alpha << 24 | (green * alpha / 255u) << 8 | (blue * alpha / 255u);
    }
  std::unique_ptr<Graphics::IImage> image(pixels.CreateImage());
  std::unique_ptr<Graphics::ISharedImage> shared(dynamic_cast<Graphics::ISharedImage*>(image.release()));
  auto* drawer = new Graphics::CImageGraphics(true);
  if (shared)
    drawer->SetAlphaImage(*shared, nullptr, 255);
  return drawer;
}

} // namespace
} // namespace LightWidgetsPictureUnit

std::unique_ptr<CDrawerLightWidget> BuildLightWidgetsTree()
{
  using namespace LightWidgetsPictureUnit;
  std::unique_ptr<CDrawerLightWidget> root(new CDrawerLightWidget(
    Fill(CColor(235, 235, 235)), C2DRectangle(0, 0, kLightWidgetsPictureWidth, kLightWidgetsPictureHeight)));

  // Top row: an opaque fill, a transparent frame holding a fill, an image with alpha.
  root->AddDrawerChild(Fill(CColor(200, 30, 30)), C2DRectangle(8, 8, 40, 30));
  CDrawerLightWidget& frame = root->AddDrawerChild(Frame(CColor(20, 20, 160)), C2DRectangle(56, 8, 40, 30));
  frame.AddDrawerChild(Fill(CColor(30, 160, 60)), C2DRectangle(10, 10, 20, 10));
  root->AddDrawerChild(AlphaImage(), C2DRectangle(112, 10, 32, 24));

  // Middle row: a buffered subtree, a subtree at opacity 0.5, a child sticking out of its parent.
  CDrawerLightWidget& buffered = root->AddDrawerChild(Fill(CColor(240, 200, 40)), C2DRectangle(8, 48, 40, 40));
  buffered.AddDrawerChild(Fill(CColor(120, 40, 160)), C2DRectangle(10, 10, 20, 20));
  buffered.SetBuffered(true);
  CDrawerLightWidget& faded = root->AddDrawerChild(Fill(CColor(0, 0, 0)), C2DRectangle(56, 48, 40, 40));
  faded.AddDrawerChild(Fill(CColor(255, 255, 255)), C2DRectangle(10, 10, 20, 20));
  // Black and white tell two ways of blending apart: over the grey 235, the inner square comes to
  // 245 if the subtree is blended as one, but to about 186 if each widget is blended by itself.
  faded.SetOpacity(0.5f);
  CDrawerLightWidget& holder = root->AddDrawerChild(Fill(CColor(40, 180, 200)), C2DRectangle(104, 48, 30, 30));
  // Spans 15 to 45 in a parent 30 wide and high, so it sticks out by 15 to the right and below.
  holder.AddDrawerChild(Fill(CColor(250, 130, 0)), C2DRectangle(15, 15, 30, 30));

  // Bottom row: a hidden widget.
  CDrawerLightWidget& hidden = root->AddDrawerChild(Fill(CColor(255, 0, 255)), C2DRectangle(8, 96, 40, 20));
  hidden.SetVisible(false);
  return root;
}

std::unique_ptr<Graphics::CDIBBitmap> RenderLightWidgetsPicture()
{
  std::unique_ptr<Graphics::CDIBBitmap> bitmap(
    new Graphics::CDIBBitmap(Core::C2DSize(kLightWidgetsPictureWidth, kLightWidgetsPictureHeight), 32));
  std::unique_ptr<CDrawerLightWidget> root = BuildLightWidgetsTree();
  Graphics::CSimple2DRegion region(C2DRectangle(0, 0, kLightWidgetsPictureWidth, kLightWidgetsPictureUpdateHeight));
  std::unique_ptr<Graphics::IDrawSurface> surface(bitmap->CreateDrawSurface());
  // Without a surface the bitmap is returned undrawn, so a non-null result does not prove that the
  // tree was painted.
  if (surface)
    root->GetRecursiveGraphics()->Draw(*surface, &region);
  return bitmap;
}

} // namespace GUI
} // namespace Corvel
