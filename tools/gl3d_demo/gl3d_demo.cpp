// gl3d_demo: a 3D object viewer of 640 x 480 in a frame window, showing a grid, the colour surface of a
// fixture surface (x times y) and the curves of two fixture curves (x squared against the square root).
//
//   gl3d_demo [--out FILE.png]
//
// --out draws one frame headless and writes the window's display pass as PNG; without it, on a display,
// the window stays up until it is closed: dragging rotates the scene, Control-dragging pans it, the wheel
// moves it nearer or farther and a right click restores the view.

#include <cstdio>
#include <cstring>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/GUI/OSX/CFrameWindow.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/GUI/OpenGL/C3DColorSurface.h"
#include "Corvel/GUI/OpenGL/C3DCompositeObject.h"
#include "Corvel/GUI/OpenGL/C3DGrid.h"
#include "Corvel/GUI/OpenGL/C3DXYZCurves.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/OpenGL.h"

namespace {

namespace Objects = Corvel::DataModel::Objects;
namespace Widgets = Corvel::DataModel::GUIWidgets;
namespace Math = Corvel::Math;
using Corvel::Graphics::CColor;

const int kWidth = 640;
const int kHeight = 480;

Objects::CParamInfo UnitAxis(char const* name, double defaultValue)
{
  return Objects::CParamInfo(Objects::kParamTypeReal, name, "", "", nullptr, nullptr, 0.0, 1.0, defaultValue);
}

} // namespace

int main(int argc, char** argv)
{
  char const* out = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
    else
    {
      std::fprintf(stderr, "usage: gl3d_demo [--out FILE.png]\n");
      return 2;
    }
  }
  if (out != nullptr)
    Platform::AppKit::SetHeadless(true);
  else if (Platform::AppKit::IsHeadless())
  {
    std::fprintf(stderr, "gl3d_demo: no display (DISPLAY is not set); use --out FILE.png\n");
    return 1;
  }
  if (!Platform::AppKit::IsOpenGLAvailable())
  {
    std::fprintf(stderr, "gl3d_demo: no OpenGL here (an EGL display with a desktop-GL context is needed)\n");
    return 1;
  }
  Corvel::GUI::Private::CAutoreleasePool pool;

  // The fixtures: they outlive the objects that show them.
  const Objects::CParamInfo x = UnitAxis("x", 0.5), y = UnitAxis("y", 0.5), z = UnitAxis("z", 0.0);
  Objects::CCaptureSurface surface;
  surface.GetSurfaceInfo().SetXInfo(x);
  surface.GetSurfaceInfo().SetYInfo(y);
  surface.GetSurfaceInfo().SetZInfo(z);
  surface.SetValue(Math::TBinaryFunction<&Math::FunctionsLibrary::Product>::GetInstance());
  Objects::CCaptureCurve xCurve, yCurve;
  for (Objects::CCaptureCurve* curve : {&xCurve, &yCurve})
  {
    curve->GetCurveInfo().SetXInfo(x);
    curve->GetCurveInfo().SetYInfo(y);
  }
  xCurve.SetValue(Math::TFunction<&Math::FunctionsLibrary::Square>::GetInstance());
  yCurve.SetValue(Math::TFunction<&Math::FunctionsLibrary::SquareRoot>::GetInstance());

  auto* root = new Corvel::GUI::OpenGL::C3DCompositeObject;
  const float centre[3] = {-0.5f, -0.5f, -0.5f};
  root->SetPosition(centre);
  auto* grid = new Widgets::C3DGrid(x, y, z);
  grid->SetColor(160, 160, 160);
  root->AddChild(grid);
  auto* colours = new Widgets::C3DColorSurface(&surface);
  colours->GetSurfaceViewer().GetXConfig().SetPositionsCount(24);
  colours->GetSurfaceViewer().GetYConfig().SetPositionsCount(24);
  colours->SetLowColor(CColor(20, 60, 200));
  colours->SetHighColor(CColor(250, 200, 30));
  colours->SetOpacity(0.85f);
  root->AddChild(colours);
  auto* curves = new Widgets::C3DXYZCurves(&xCurve, &yCurve);
  curves->SetPositionsCount(32);
  curves->SetColor(CColor(230, 40, 60));
  root->AddChild(curves);

  // The viewer is the window's lent content: the window goes first.
  Corvel::GUI::OpenGL::CGUI3DObjectViewer viewer(root);
  Corvel::GUI::CFrameWindow window;
  window.SetTitle("gl3d_demo");
  window.SetSize(Corvel::Core::C2DSize(kWidth, kHeight));
  if (!window.Create(static_cast<void*>(nullptr)))
  {
    std::fprintf(stderr, "gl3d_demo: cannot create the window\n");
    return 1;
  }
  viewer.SetSize(Corvel::Core::C2DSize(kWidth, kHeight));
  viewer.SetDefaultTranslationZ(-2.4f);
  viewer.SetDefaultRotationX(-55.0f);
  viewer.SetDefaultRotationZ(-30.0f);
  viewer.ResetView();
  if (!viewer.Create(static_cast<Corvel::GUI::IWindow*>(&window)) || viewer.GetContext() == nullptr)
  {
    std::fprintf(stderr, "gl3d_demo: cannot create the OpenGL view\n");
    return 1;
  }
  id native = static_cast<id>(window.GetNativeHandle());
  if (out != nullptr)
  {
    if (!Platform::AppKit::WriteWindowPNG(native, out))
    {
      std::fprintf(stderr, "gl3d_demo: cannot write %s\n", out);
      return 1;
    }
    return 0;
  }
  ObjCSend<void, id>(native, "makeKeyAndOrderFront:", nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  while (window.IsCreated())
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
  return 0;
}
