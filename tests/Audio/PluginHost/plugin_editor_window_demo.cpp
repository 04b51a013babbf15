// plugin_editor_window_demo: opens the own editor of a VST 2 plug-in in the plug-in editor window on the
// display, lets it run for a while, then writes a screenshot of the window (the plug-in's embedded view
// included) and prints what it saw.
//
//   plugin_editor_window_demo PLUGIN.so OUT.png [SECONDS]
//
// Prints "editor size: W x H", "ready" once the window shows, then "x11 children: N" (windows the plug-in
// made inside ours) and "colours: N" (distinct colours of the screenshot). Exit status 0 when the editor
// opened and the screenshot was written.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/PluginHost/CPluginEditorWindow.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

namespace {

// Writes the X window's picture (children included) to path; answers the number of distinct colours.
int Screenshot(unsigned long window, char const* path)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return -1;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  // Only the part on the screen can be read.
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  attributes.width = std::min(attributes.width, WidthOfScreen(attributes.screen) - std::max(0, x));
  attributes.height = std::min(attributes.height, HeightOfScreen(attributes.screen) - std::max(0, y));
  XImage* image = XGetImage(display, window, std::max(0, -x), std::max(0, -y), attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (image == nullptr)
  {
    XCloseDisplay(display);
    return -1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::set<unsigned long> colours;
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
    {
      const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFul;
      colours.insert(pixel);
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = static_cast<uint32_t>(pixel);
    }
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path);
  cairo_surface_destroy(surface);
  XDestroyImage(image);
  XCloseDisplay(display);
  return static_cast<int>(colours.size());
}

int CountChildren(unsigned long window)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return -1;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, window, &root, &parent, &children, &count);
  if (children != nullptr)
    XFree(children);
  XCloseDisplay(display);
  return static_cast<int>(count);
}

} // namespace

int main(int argc, char** argv)
{
  using namespace Corvel;
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: plugin_editor_window_demo PLUGIN.so OUT.png [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 3 ? std::atof(argv[3]) : 2.0;
  Core::CCharString refusal;
  std::unique_ptr<Audio::Plugin::IAudioPlugin> plugin(Audio::VSTHost::LoadPlugin(argv[1], 0, &refusal));
  if (!plugin)
  {
    std::fprintf(stderr, "not loaded: %s\n", refusal.GetText());
    return 1;
  }
  Audio::Plugin::IPluginEditor* const editor = plugin->GetEditor();
  if (editor == nullptr)
  {
    std::fprintf(stderr, "the plug-in has no editor\n");
    return 1;
  }
  int status = 1;
  {
    Audio::PluginHost::CPluginEditorWindow window;
    window.SetTitlePrefix("Slot 1: ");
    if (!window.SetEditor(editor, &plugin->GetProductInfo(), nullptr))
    {
      std::fprintf(stderr, "the editor did not open\n");
      return 1;
    }
    const Core::C2DSize size = editor->GetSize();
    std::printf("editor size: %d x %d\n", size.mWidth, size.mHeight);
    window.SetVisible(true);
    std::printf("ready\n");
    std::fflush(stdout);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false);
    const unsigned long x11 = Platform::AppKit::GetX11Window(static_cast<id>(window.GetNativeHandle()));
    std::printf("x11 children: %d\n", CountChildren(x11));
    const int colours = Screenshot(x11, argv[2]);
    std::printf("colours: %d\n", colours);
    std::fflush(stdout);
    status = colours > 0 ? 0 : 1;
    window.Destroy();
  }
  plugin.reset();
  return status;
}
