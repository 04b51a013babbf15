// draw_light_widgets: paints the light-widget picture through the root's recursive drawer and saves it as PNG.
// Usage: draw_light_widgets <output.png>

#include <cstdio>

#include "Platform/CoreGraphics/CGCairo.h"

#include "LightWidgetsPicture.h"

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: draw_light_widgets <output.png>\n");
    return 2;
  }
  std::unique_ptr<Corvel::Graphics::CDIBBitmap> bitmap = Corvel::GUI::RenderLightWidgetsPicture();
  if (!CGBitmapContextWritePNG(bitmap->GetNativeBitmap(), argv[1]))
  {
    std::fprintf(stderr, "draw_light_widgets: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
