// widgets_demo: a dialog panel whose content holds a light-widget adapter (an image, a toggle that flips
// on a click, a label) and a plain native widget with its own drawer, placed by widget layout cells.
//
//   widgets_demo [--out FILE.png]
//
// --out clicks the toggle by script and writes the window's display pass headless as PNG; without it, on
// a display, the window stays up until it is closed.

#include <cstdio>
#include <cstring>

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"
#include "widgets_demo/WidgetsDemoScene.h"

int main(int argc, char** argv)
{
  char const* out = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
    else
    {
      std::fprintf(stderr, "usage: widgets_demo [--out FILE.png]\n");
      return 2;
    }
  }
  if (out != nullptr)
    Platform::AppKit::SetHeadless(true);
  else if (Platform::AppKit::IsHeadless())
  {
    std::fprintf(stderr, "widgets_demo: no display (DISPLAY is not set); use --out FILE.png\n");
    return 1;
  }
  Corvel::GUI::Private::CAutoreleasePool pool;
  Corvel::GUI::CWidgetsDemo demo;
  id window = static_cast<id>(demo.GetWindow());
  if (out != nullptr)
  {
    demo.ClickToggle();
    if (!Platform::AppKit::WriteWindowPNG(window, out))
    {
      std::fprintf(stderr, "widgets_demo: cannot write %s\n", out);
      return 1;
    }
    return 0;
  }
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  while (demo.IsOpen())
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
  return 0;
}
