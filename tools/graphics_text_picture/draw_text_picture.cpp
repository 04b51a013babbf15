// draw_text_picture OUTPUT.png: draws the text and image picture of the graphics toolkit: one text drawer
// per fit mode (none, truncate, ellipsis, abbreviate) showing a text wider than itself, a two-line text,
// an image tiled and stretched, and one frame of a film strip.

#include <cstdio>
#include <memory>

#include "Platform/CoreGraphics/CGCairo.h"

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Corvel/Graphics/IDrawSurface.h"

using namespace Corvel;
using namespace Corvel::Graphics;

namespace {

typedef Core::TValue<char const*, Core::CEventProvider> CTextValue;

// A 24 x 24 image: a blue square with a yellow quarter and a red border.
std::unique_ptr<ISharedImage> MakeTile()
{
  CDIBBitmap bitmap(Core::C2DSize(24, 24), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
    {
      bool const border = x == 0 || y == 0 || x == 23 || y == 23;
      bool const quarter = x < 12 && y < 12;
      access->SetPixel(Core::C2DPoint(x, y), border ? CColor(200, 30, 30) : quarter ? CColor(240, 220, 40) : CColor(40, 80, 200));
    }
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// A strip of 8 frames of 32 x 32 stacked vertically: frame f shows a bar f + 1 eighths long.
std::unique_ptr<ISharedImage> MakeStrip()
{
  CDIBBitmap bitmap(Core::C2DSize(32, 256), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 32; ++x)
    {
      int const frame = y / 32;
      bool const bar = (y % 32) >= 12 && (y % 32) < 20 && x < (frame + 1) * 4;
      access->SetPixel(Core::C2DPoint(x, y), bar ? CColor(30, 160, 60) : CColor(230, 230, 230));
    }
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

void DrawAt(IDrawSurface& surface, I2DGraphics& drawer, int x, int y)
{
  surface.SaveState();
  surface.Translate(Core::C2DVector(x, y));
  drawer.Draw(surface, nullptr);
  surface.RestoreState();
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: draw_text_picture OUTPUT.png\n");
    return 2;
  }
  CDIBBitmap picture(Core::C2DSize(400, 240), 32);
  std::unique_ptr<IDrawSurface> surface(picture.CreateDrawSurface());
  surface->SetFillColor(CColor(255, 255, 255));
  surface->FillRectangle(Core::C2DRectangle(0, 0, 400, 240));

  // One drawer per fit mode, each 70 pixels narrower than its text needs.
  CTextValue text("Low Frequency Gain");
  char const* const modes[] = {"none", "truncate", "ellipsis", "abbreviate"};
  for (int mode = 0; mode < 4; ++mode)
  {
    CTextDrawer label(text);
    label.SetAutoSize(false);
    label.SetTextFormat(CTextFormat(CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eLeft));
    label.SetFitMode(mode);
    label.SetBackgroundColor(CColor(225, 235, 250));
    label.SetSize(Core::C2DSize(90, 20));
    DrawAt(*surface, label, 10, 10 + mode * 26);

    CTextValue name(modes[mode]);
    CTextDrawer caption(name);
    caption.SetTransparent(true);
    DrawAt(*surface, caption, 140, 10 + mode * 26);
  }

  CTextValue lines("multiline text\nwraps at line feeds");
  CTextDrawer multiline(lines);
  multiline.SetTextFormat(CTextFormat(0, Core::Align::eTop, Core::Align::eLeft));
  multiline.SetTransparent(true);
  DrawAt(*surface, multiline, 10, 120);

  std::unique_ptr<ISharedImage> tile = MakeTile();
  CImageGraphics tiled(false);
  tiled.SetImage(*tile, nullptr);
  tiled.SetDrawMode(CImageGraphics::eRepeat);
  tiled.SetSize(Core::C2DSize(100, 60));
  DrawAt(*surface, tiled, 240, 10);

  CImageGraphics stretched(false);
  stretched.SetImage(*tile, nullptr);
  stretched.SetDrawMode(CImageGraphics::eStretch);
  stretched.SetSize(Core::C2DSize(100, 60));
  DrawAt(*surface, stretched, 240, 80);

  std::unique_ptr<ISharedImage> strip = MakeStrip();
  CMultiFilmStripDrawer knob;
  knob.mStrips.SetCount(1);
  knob.mStrips.SetNormalImage(0, *strip, nullptr);
  knob.mFramesCount = 8;
  knob.FitToImages();
  knob.SetCurrentFrame(5);
  DrawAt(*surface, knob, 240, 160);

  surface.reset();
  if (!CGBitmapContextWritePNG(picture.GetNativeBitmap(), argv[1]))
  {
    std::fprintf(stderr, "draw_text_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
