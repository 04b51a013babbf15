#include "TestPicture.h"

#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/IImage.h"

namespace Corvel {
namespace Graphics {

namespace {

// An 8 x 8 tile: red and blue quarters over green and yellow ones.
std::unique_ptr<CDIBBitmap> MakeTestPictureTile()
{
  std::unique_ptr<CDIBBitmap> tile(new CDIBBitmap(Core::C2DSize(8, 8), 32));
  std::unique_ptr<IDrawSurface> surface(tile->CreateDrawSurface());
  if (!surface)
    return tile;
  CColor const colors[4] = {CColor(220, 30, 30), CColor(30, 30, 220), CColor(30, 180, 30), CColor(230, 210, 20)};
  for (int i = 0; i < 4; ++i)
  {
    surface->SetFillColor(colors[i]);
    surface->FillRectangle(Core::C2DRectangle((i % 2) * 4, (i / 2) * 4, 4, 4));
  }
  return tile;
}

} // namespace

void DrawTestPicture(IDrawSurface& surface)
{
  using Core::C2DFloatPair;
  using Core::C2DPoint;
  using Core::C2DRectangle;

  // Background and filled rectangles.
  surface.SetFillColor(CColor(255, 255, 255));
  surface.FillRectangle(C2DRectangle(0, 0, kTestPictureWidth, kTestPictureHeight));
  surface.SetFillColor(CColor(200, 220, 255));
  surface.FillRectangle(C2DRectangle(2, 2, 20, 12));

  // Outlines.
  surface.SetColor(CColor(0, 0, 0));
  surface.DrawRectangle(C2DRectangle(0, 0, kTestPictureWidth, kTestPictureHeight));
  surface.SetColor(CColor(200, 0, 0));
  surface.DrawRectangle(C2DRectangle(4, 4, 10, 6));

  // Integer lines: steep, shallow, polyline.
  surface.SetColor(CColor(0, 120, 0));
  surface.DrawLine(C2DPoint(24, 2), C2DPoint(30, 20));
  surface.DrawLine(C2DPoint(32, 2), C2DPoint(60, 9));
  C2DPoint const zigzag[4] = {C2DPoint(34, 12), C2DPoint(40, 18), C2DPoint(46, 12), C2DPoint(52, 18)};
  surface.DrawPolyline(zigzag, 4);

  // Fractional lines: a horizontal one between two rows, a diagonal one.
  surface.SetColor(CColor(0, 0, 160));
  surface.DrawLine(C2DFloatPair(3.0f, 20.5f), C2DFloatPair(20.0f, 20.5f));
  surface.DrawLine(C2DFloatPair(3.25f, 23.5f), C2DFloatPair(20.75f, 30.25f));

  // Points.
  surface.SetColor(CColor(160, 0, 160));
  C2DPoint const dots[3] = {C2DPoint(56, 14), C2DPoint(58, 14), C2DPoint(60, 14)};
  surface.DrawPoints(dots, 3);
  surface.DrawPoint(C2DFloatPair(57.5f, 17.5f));

  // A fill clipped to a smaller rectangle, moved by an offset.
  surface.SaveState();
  surface.Translate(Core::C2DVector(24, 24));
  surface.ClipToRectangle(C2DRectangle(2, 2, 10, 8));
  surface.SetFillColor(CColor(255, 160, 0));
  surface.FillRectangle(C2DRectangle(0, 0, 20, 20));
  surface.RestoreState();

  // An image drawn plainly and at half opacity.
  std::unique_ptr<CDIBBitmap> tile = MakeTestPictureTile();
  std::unique_ptr<IImage> image(tile->CreateImage());
  surface.DrawImage(*image, C2DPoint(0, 0), C2DPoint(40, 30), Core::C2DSize(8, 8));
  surface.DrawImageWithOpacity(*image, C2DPoint(0, 0), C2DPoint(50, 30), Core::C2DSize(8, 8), 128);
  // Its lower half only.
  surface.DrawImage(*image, C2DPoint(0, 4), C2DPoint(40, 40), Core::C2DSize(8, 4));
}

std::unique_ptr<CDIBBitmap> RenderTestPicture()
{
  std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(Core::C2DSize(kTestPictureWidth, kTestPictureHeight), 32));
  std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface());
  if (surface)
    DrawTestPicture(*surface);
  return bitmap;
}

} // namespace Graphics
} // namespace Corvel
