// image_compare: checks a picture against a reference PNG, per channel within a tolerance.
//
//   image_compare (--png FILE | --x11-window NAME) --compare REF.png [--tolerance N]
//                 [--max-differing-percent P] [--pixel X Y R G B]...
//
// --x11-window reads the named top-level window of the display (XGetImage). --pixel also checks single
// pixels (top-left origin). --max-differing-percent lets up to P % of the pixels differ by more than the
// tolerance (default 0). Exit status 0 when everything matches, 1 otherwise, 2 for bad use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

namespace {

// Pixels are stored row by row from the top without padding, so pixel (x, y) sits at index y *
// mWidth + x and mPixels holds mWidth * mHeight entries.
struct SImage
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;  // 0xRRGGBB
};

// Appends to image.mPixels without clearing it first, so the caller must pass an empty image. On
// failure the image is left untouched.
bool LoadPng(char const* path, SImage& image)
{
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
  {
    // Cairo returns a surface object even when the file can't be read, with the error held in its
    // status, so the failure path has to release it as well.
    cairo_surface_destroy(surface);
    return false;
  }
  image.mWidth = cairo_image_surface_get_width(surface);
  image.mHeight = cairo_image_surface_get_height(surface);
  // Rows may be padded, so the row offset uses the stride in bytes rather than width * 4. The mask
  // below drops the top byte of each 32-bit word, so alpha plays no part in the comparison.
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char const* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      image.mPixels.push_back(*reinterpret_cast<uint32_t const*>(data + y * stride + x * 4) & 0xFFFFFF);
  cairo_surface_destroy(surface);
  return true;
}

// Searches depth first: the window itself is tested before its children, and the first exact title
// match wins. Returns 0, which is no valid window ID, when nothing in the subtree matches.
Window FindWindow(Display* display, Window parent, char const* name)
{
  char* title = nullptr;
  if (XFetchName(display, parent, &title) != 0 && title != nullptr)
  {
    // The comparison result is kept in a variable because the title must be freed on both
    // outcomes, before the return.
    const bool match = std::strcmp(title, name) == 0;
    XFree(title);
    if (match)
      return parent;
  }
  Window root, up, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) != 0)
  {
    // The loop stops at the first hit instead of returning, so that the child list below is still
    // freed.
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = FindWindow(display, children[i], name);
    if (children != nullptr)
      XFree(children);
  }
  return found;
}

// Opens its own connection to the display named by the environment and closes it on every return
// path. Like LoadPng it appends, so the image must come in empty.
bool GrabWindow(char const* name, SImage& image)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  Window window = FindWindow(display, DefaultRootWindow(display), name);
  XWindowAttributes attributes;
  // The attributes are requested only once a window was found. They supply the size for the grab
  // below.
  if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
  {
    XCloseDisplay(display);
    return false;
  }
  // XGetPixel hides the image's byte order and row padding. Its value is used directly as
  // 0xRRGGBB, which relies on a visual with 8-bit channels in that order.
  XImage* shot = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (shot == nullptr)
  {
    XCloseDisplay(display);
    return false;
  }
  image.mWidth = attributes.width;
  image.mHeight = attributes.height;
  for (int y = 0; y < image.mHeight; ++y)
    for (int x = 0; x < image.mWidth; ++x)
      image.mPixels.push_back(static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xFFFFFF);
  XDestroyImage(shot);
  XCloseDisplay(display);
  return true;
}

// A shift of 16 gives red, 8 green and 0 blue: 0x3380CC with shift 8 gives 0x80, which is 128. The
// result is signed so that callers can subtract two channels and take the absolute value.
int Channel(uint32_t pixel, int shift)
{
  return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace

int main(int argc, char** argv)
{
  char const* png = nullptr;
  char const* window = nullptr;
  char const* reference = nullptr;
  int tolerance = 0;
  double maxDifferingPercent = 0.0;
  std::vector<std::vector<int>> pixels;
  for (int i = 1; i < argc; ++i)
  {
    // Each branch checks that its values exist before it consumes them with ++i. An option at the
    // end of the line without its value therefore matches no branch and falls through to the usage
    // message.
    const std::string option = argv[i];
    if (option == "--png" && i + 1 < argc)
      png = argv[++i];
    else if (option == "--x11-window" && i + 1 < argc)
      window = argv[++i];
    else if (option == "--compare" && i + 1 < argc)
      reference = argv[++i];
    else if (option == "--tolerance" && i + 1 < argc)
      tolerance = std::atoi(argv[++i]);
    else if (option == "--max-differing-percent" && i + 1 < argc)
      maxDifferingPercent = std::atof(argv[++i]);
    else if (option == "--pixel" && i + 5 < argc)
    {
      // One row holds X, Y, R, G, B in that order, and the checks at the end index it as p[0] to
      // p[4].
      std::vector<int> row;
      for (int k = 0; k < 5; ++k)
        row.push_back(std::atoi(argv[++i]));
      pixels.push_back(row);
    }
    else
    {
      std::fprintf(stderr, "usage: image_compare (--png FILE | --x11-window NAME) --compare REF.png "
                           "[--tolerance N] [--max-differing-percent P] [--pixel X Y R G B]...\n");
      return 2;
    }
  }
  SImage image, expected;
  if ((png != nullptr && !LoadPng(png, image)) || (window != nullptr && !GrabWindow(window, image)) ||
      (png == nullptr && window == nullptr))
  {
    std::fprintf(stderr, "image_compare: cannot read the picture\n");
    return 1;
  }
  // The reference is optional here: without --compare only the single-pixel checks decide the
  // result.
  if (reference != nullptr)
  {
    if (!LoadPng(reference, expected))
    {
      std::fprintf(stderr, "image_compare: cannot read %s\n", reference);
      return 1;
    }
    // Equal sizes are required before the loop below, which uses one index for both pixel vectors.
    if (expected.mWidth != image.mWidth || expected.mHeight != image.mHeight)
    {
      std::fprintf(stderr, "image_compare: size %dx%d, reference %dx%d\n", image.mWidth, image.mHeight,
                   expected.mWidth, expected.mHeight);
      return 1;
    }
    // A pixel counts once however many of its channels differ, because the inner loop breaks at
    // the first one. Only the first differing pixel is printed; in a picture 240 wide, index 500
    // is reported as (20, 2).
    int differing = 0;
    for (std::size_t i = 0; i < image.mPixels.size(); ++i)
      for (int shift : {0, 8, 16})
        if (std::abs(Channel(image.mPixels[i], shift) - Channel(expected.mPixels[i], shift)) > tolerance)
        {
          if (differing++ == 0)
            std::fprintf(stderr, "image_compare: first difference at (%d, %d): %06X, reference %06X\n",
                         static_cast<int>(i % image.mWidth), static_cast<int>(i / image.mWidth), image.mPixels[i],
                         expected.mPixels[i]);
          break;
        }
    // The limit stays fractional for the test, and only the message truncates it. For 0.5 percent
    // of 240 x 120 pixels it is 144, so 144 differing pixels pass and 145 fail. The count is
    // printed even when it is within the limit.
    const double allowed = maxDifferingPercent / 100.0 * static_cast<double>(image.mPixels.size());
    if (differing > 0)
      std::fprintf(stderr, "image_compare: %d pixels differ by more than %d (%d allowed)\n", differing, tolerance,
                   static_cast<int>(allowed));
    if (static_cast<double>(differing) > allowed)
      return 1;
  }
  for (std::vector<int> const& p : pixels)
  {
    // The bounds check must come before the index is computed. A point outside the picture counts
    // as a failed check.
    if (p[0] < 0 || p[1] < 0 || p[0] >= image.mWidth || p[1] >= image.mHeight)
      return 1;
    const uint32_t value = image.mPixels[static_cast<std::size_t>(p[1] * image.mWidth + p[0])];
    // Single pixels get one step more than the tolerance: with tolerance 0, an expected 51 accepts
    // 50 to 52.
    if (std::abs(Channel(value, 16) - p[2]) > tolerance + 1 || std::abs(Channel(value, 8) - p[3]) > tolerance + 1 ||
        std::abs(Channel(value, 0) - p[4]) > tolerance + 1)
    {
      std::fprintf(stderr, "image_compare: pixel (%d, %d) is %06X, expected %02X%02X%02X\n", p[0], p[1], value, p[2],
                   p[3], p[4]);
      return 1;
    }
  }
  return 0;
}
