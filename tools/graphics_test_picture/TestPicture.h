#pragma once
// The graphics test picture: rectangles, integer and fractional lines, points, a clipped fill and an image
// drawn plainly and with opacity, on a 64 x 48 bitmap of 32 bits per pixel. draw_test_picture saves it as
// PNG; the graphics tests compare it with the checked-in reference.

#include <memory>

#include "Corvel/Graphics/CBitmap.h"

namespace Corvel {
namespace Graphics {

constexpr int kTestPictureWidth = 64;
constexpr int kTestPictureHeight = 48;

// Draws the picture on surface, whose origin is the picture's top-left corner.
void DrawTestPicture(IDrawSurface& surface);

// A new bitmap holding the picture.
std::unique_ptr<CDIBBitmap> RenderTestPicture();

} // namespace Graphics
} // namespace Corvel
