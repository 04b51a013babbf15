/*
 * Renders a picture of light widgets and compares it with a stored PNG in two ways. The byte
 * comparison finds any drift from the reference, while the key pixels hold both images to fixed
 * colours, so a reference replaced by a wrong picture fails as well. The sizes must agree before
 * any bytes are compared, because the loops index both buffers by the picture's size.
 */
#include "draw_light_widgets/LightWidgetsPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <cairo.h>

#include "Corvel/Graphics/IBitmap.h"
#include "Support/TestData.h"

namespace LightWidgetsPictureTestUnit {
namespace {

using namespace Corvel;
using Core::C2DPoint;
using Graphics::CColor;

CColor PixelOf(Graphics::IBitmap const& bitmap, int x, int y)
{
  return std::unique_ptr<Graphics::IRGBPixelAccess>(bitmap.CreatePixelAccess())->GetPixel(C2DPoint(x, y));
}

// The picture against the checked-in reference: every byte of every pixel within 2; key pixels by value.
TEST(LightWidgetsPicture, MatchesTheReferencePNG)
{
  std::string const path = CorvelTest::TestDataFolder() + "/GUI/light_widgets.png";
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  // Cairo reports a missing or unreadable file through the status of the surface it returns, not
  // through a null pointer.
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  int const width = GUI::kLightWidgetsPictureWidth;
  int const height = GUI::kLightWidgetsPictureHeight;
  std::unique_ptr<Graphics::CDIBBitmap> picture = GUI::RenderLightWidgetsPicture();
  ASSERT_EQ(width, cairo_image_surface_get_width(reference));
  ASSERT_EQ(height, cairo_image_surface_get_height(reference));
  // Cairo asks for a flush before the pixel memory is read directly.
  cairo_surface_flush(reference);
  auto const* referenceBytes = cairo_image_surface_get_data(reference);
  int const stride = cairo_image_surface_get_stride(reference);
  auto const* pictureBytes = static_cast<uint8_t const*>(picture->GetPixels());
  // The largest difference over all four channels, alpha included. The rows are addressed
  // differently: the reference by cairo's stride, which may include padding, the picture by
  // exactly width * 4 bytes.
  int worst = 0;
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < width * 4; ++i)
      worst = std::max(worst, std::abs(referenceBytes[y * stride + i] - pictureBytes[y * width * 4 + i]));
  EXPECT_LE(worst, 2);

  struct SKey
  {
    char const* mWhat;
    int mX, mY;
    CColor mColor;
    int mAlpha;
  };
  // The half-opacity values follow from the 235 background: black gives 235 / 2 = 117.5, listed as
  // 117, and white gives (235 + 255) / 2 = 245. The last entry expects alpha 0, since nothing is
  // painted outside the update region.
  SKey const keys[] = {
    {"background", 2, 2, CColor(235, 235, 235), 255},
    {"opaque fill", 20, 20, CColor(200, 30, 30), 255},
    {"frame edge", 56, 20, CColor(20, 20, 160), 255},
    {"inside the transparent frame", 60, 12, CColor(235, 235, 235), 255},
    {"fill inside the frame", 70, 22, CColor(30, 160, 60), 255},
    {"opaque edge of the image", 112, 10, CColor(0, 0, 255), 255},
    {"transparent edge of the image", 143, 10, CColor(235, 235, 235), 255},
    {"buffered parent", 10, 50, CColor(240, 200, 40), 255},
    {"buffered child", 25, 65, CColor(120, 40, 160), 255},
    {"black at opacity 0.5", 58, 50, CColor(117, 117, 117), 255},
    {"white at opacity 0.5", 75, 68, CColor(245, 245, 245), 255},
    {"holder", 106, 50, CColor(40, 180, 200), 255},
    {"sticking-out child inside its parent", 130, 70, CColor(250, 130, 0), 255},
    {"sticking-out child outside its parent", 140, 70, CColor(235, 235, 235), 255},
    {"hidden widget", 20, 100, CColor(235, 235, 235), 255},
    {"outside the update region", 20, 115, CColor(0, 0, 0), 0},
  };
  for (SKey const& key : keys)
  {
    uint8_t const* r = referenceBytes + key.mY * stride + key.mX * 4;  // B, G, R, A
    CColor const fromReference(r[2], r[1], r[0]);
    CColor const fromPicture = PixelOf(*picture, key.mX, key.mY);
    // The reference is checked first, then the picture, under the same message; compare the
    // reported values to see which one failed.
    for (CColor const& seen : {fromReference, fromPicture})
    {
      EXPECT_NEAR(key.mColor.mRed, seen.mRed, 2) << key.mWhat;
      EXPECT_NEAR(key.mColor.mGreen, seen.mGreen, 2) << key.mWhat;
      EXPECT_NEAR(key.mColor.mBlue, seen.mBlue, 2) << key.mWhat;
    }
    // Alpha is checked exactly, but in the reference only; the picture's alpha is covered by the
    // byte comparison, within 2.
    EXPECT_EQ(key.mAlpha, r[3]) << key.mWhat;
  }
  cairo_surface_destroy(reference);
}

} // namespace
} // namespace LightWidgetsPictureTestUnit
