// draw_test_picture: draws the graphics test picture through the software surface and saves it as PNG.
// Usage: draw_test_picture <output.png>

#include <cstdio>

#include "Platform/CoreGraphics/CGCairo.h"

#include "TestPicture.h"

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: draw_test_picture <output.png>\n");
    return 2;
  }
  std::unique_ptr<Corvel::Graphics::CDIBBitmap> bitmap = Corvel::Graphics::RenderTestPicture();
  if (!CGBitmapContextWritePNG(bitmap->GetNativeBitmap(), argv[1]))
  {
    std::fprintf(stderr, "draw_test_picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
