// Own cairo states for the controls' drawing and valid UTF-8 for their texts (see ControlDrawing.h).
#include "Platform/AppKit/Private/ControlDrawing.h"

#include "Platform/CoreGraphics/CGCairo.h"

namespace Platform {
namespace AppKit {
namespace Private {

cairo_t* BeginControlDrawing(CGContextRef context)
{
  cairo_t* shared = CGContextBeginCairoDrawing(context);
  if (shared == nullptr)
    return nullptr;
  cairo_t* cr = cairo_create(cairo_get_target(shared));
  cairo_matrix_t matrix;
  cairo_get_matrix(shared, &matrix);
  cairo_set_matrix(cr, &matrix);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(shared);
  if (clip->status == CAIRO_STATUS_SUCCESS)
  {
    for (int i = 0; i < clip->num_rectangles; ++i)
      cairo_rectangle(cr, clip->rectangles[i].x, clip->rectangles[i].y, clip->rectangles[i].width,
                      clip->rectangles[i].height);
    if (clip->num_rectangles == 0)
      cairo_rectangle(cr, 0, 0, 0, 0);
  }
  else
  {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(shared, &x0, &y0, &x1, &y1);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  }
  cairo_rectangle_list_destroy(clip);
  cairo_clip(cr);
  cairo_set_antialias(cr, cairo_get_antialias(shared));
  return cr;
}

void EndControlDrawing(CGContextRef context, cairo_t* cr)
{
  if (cr == nullptr)
    return;
  cairo_destroy(cr);
  CGContextEndCairoDrawing(context);
}

std::string ValidUtf8(std::string const& text)
{
  static char const kReplacement[] = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned long c = 0, minimum = 0;
    if (lead < 0x80)
      length = 1, c = lead;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4, c = lead & 0x07, minimum = 0x10000;
    std::size_t consumed = 1;  // a bad lead byte alone
    bool good = length != 0;
    for (std::size_t k = 1; good && k < length; ++k)
    {
      if (i + k >= size || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
      {
        good = false;
        consumed = k;  // the byte that breaks the sequence starts the next one
      }
      else
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (good && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
    {
      good = false;
      consumed = length;
    }
    if (good)
      valid.append(text, i, length);
    else
      valid += kReplacement;
    i += good ? length : consumed;
  }
  return valid;
}

} // namespace Private
} // namespace AppKit
} // namespace Platform
