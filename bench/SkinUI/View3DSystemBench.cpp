// Painting a 640 x 480 skin 3-D viewer whose GL_OBJECT_3D render script draws 1,000 vertices, against the
// same viewer drawing the same vertices from C++ (an object added to its scene). Each iteration paints
// both through the skin snapshot (Mesa headless), so the "ratio" counter comes from one run. Skipped with
// an error where no OpenGL context can be made.

#include <GL/gl.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/OpenGL.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace {

using namespace Corvel;
using Clock = std::chrono::steady_clock;

// Times two skin viewers that draw the same red line strip, one from a script held in the skin,
// one from a C++ scene object. The skins pass through temporary files into separate snapshots, and
// the C++ object joins the second viewer's root after loading. One untimed paint of each is
// checked for red pixels, so a blank picture can't pass as a fast one. The loop then paints the
// two in turn into one shared image and sums their times separately for the counters.
constexpr int kVertices = 1000;

// The script sits in a single-quoted XML attribute, so its less-than sign is an entity and it can
// hold no single quote. Its 1000 and 0.001f are literals that must match kVertices and
// CLineStrip::Draw, or the two sides draw different work.
char const* const kScriptSkin =
    "<SKIN width='640' height='480' background_color='#000000'><VIEW_3D id='v' width='640' height='480'>"
    "<GL_OBJECT_3D id='lines' render_script='glColor3f(1, 0, 0); glBegin(GL_LINE_STRIP);"
    " for (int i = 0; i &lt; 1000; ++i) { float t = float(i) * 0.001f; glVertex3f(t - 0.5f, 0.5f - t, t); }"
    " glEnd();'/></VIEW_3D></SKIN>";
char const* const kEmptySkin = "<SKIN width='640' height='480' background_color='#000000'>"
                               "<VIEW_3D id='v' width='640' height='480'/></SKIN>";

// The render script's drawing in C++.
class CLineStrip : public GUI::OpenGL::C3DObjectBase
{
public:
  void Draw() override
  {
    glColor3f(1, 0, 0);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < kVertices; ++i)
    {
      // t runs from 0 to 0.999, so the strip goes from (-0.5, 0.5, 0) to (0.499, -0.499, 0.999).
      float const t = static_cast<float>(i) * 0.001f;
      glVertex3f(t - 0.5f, 0.5f - t, t);
    }
    glEnd();
  }
};

// Depth-first search that tests the view itself before its children. A null or different widget
// fails the cast, and the search goes on below it; null means the whole tree holds no viewer.
GUI::OpenGL::CGUI3DObjectViewer* FindViewer(id view)
{
  if (auto* const found = dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(GUI::Private::OSXGetWidgetFromView(view)))
    return found;
  for (id child : NSViewSubviews(view))
    if (GUI::OpenGL::CGUI3DObjectViewer* const found = FindViewer(child))
      return found;
  return nullptr;
}

std::string WriteSkin(char const* name, char const* text)
{
  std::string const path = "/tmp/corvel-view3d-bench-" + std::to_string(getpid()) + "-" + name;
  FILE* const file = std::fopen(path.c_str(), "w");
  if (file != nullptr)
  {
    std::fputs(text, file);
    std::fclose(file);
  }
  return path;
}

int RedPixels(AppEngine::SSnapshotImage const& image)
{
  int count = 0;
  // Red must be at least 0x80 with green and blue both zero; the top byte is ignored. 0xFFFF0000
  // counts, 0xFF7F0000 and 0xFFFF0100 do not.
  for (uint32_t const pixel : image.mPixels)
    count += (pixel & 0xFF0000u) >= 0x800000u && (pixel & 0xFFFFu) == 0 ? 1 : 0;
  return count;
}

double Seconds(Clock::duration duration)
{
  return std::chrono::duration<double>(duration).count();
}

void BM_ScriptVersusCppDrawing(benchmark::State& state)
{
  Platform::AppKit::SetHeadless(true);
  if (!Platform::AppKit::IsOpenGLAvailable())
  {
    state.SkipWithError("no OpenGL context can be made");
    return;
  }
  std::string const scriptPath = WriteSkin("script.xml", kScriptSkin);
  std::string const emptyPath = WriteSkin("empty.xml", kEmptySkin);
  AppEngine::CSkinSnapshot script;
  AppEngine::CSkinSnapshot cpp;
  bool const loaded = script.Load(scriptPath.c_str()) && cpp.Load(emptyPath.c_str());
  // Removed before the result is looked at, so a failed load leaves no files behind either.
  std::remove(scriptPath.c_str());
  std::remove(emptyPath.c_str());
  GUI::OpenGL::CGUI3DObjectViewer* const viewer =
      loaded ? FindViewer(ObjCSend<id>(static_cast<id>(cpp.GetWindow()), "contentView")) : nullptr;
  if (viewer == nullptr || viewer->GetRoot() == nullptr)
  {
    state.SkipWithError("the skins did not load");
    return;
  }
  viewer->GetRoot()->AddChild(new CLineStrip);
  AppEngine::SSnapshotImage image;
  // Both pictures show the red line: the script ran.
  int const scriptRed = script.Paint(image) ? RedPixels(image) : 0;
  int const cppRed = cpp.Paint(image) ? RedPixels(image) : 0;
  if (scriptRed == 0 || cppRed == 0)
  {
    state.SkipWithError("a picture lacks the line");
    return;
  }
  double scriptSeconds = 0.0;
  double cppSeconds = 0.0;
  for (auto _ : state)
  {
    Clock::time_point const start = Clock::now();
    bool const scriptPainted = script.Paint(image);
    // This one reading ends the script's time and starts the C++ time, so no gap falls between
    // them.
    Clock::time_point const scriptAt = Clock::now();
    bool const cppPainted = cpp.Paint(image);
    Clock::time_point const cppAt = Clock::now();
    if (!scriptPainted || !cppPainted)
    {
      state.SkipWithError("a paint failed");
      break;
    }
    benchmark::DoNotOptimize(image.mPixels.data());
    scriptSeconds += Seconds(scriptAt - start);
    cppSeconds += Seconds(cppAt - scriptAt);
  }
  double const iterations = static_cast<double>(state.iterations());
  // No counters are set when the loop completed no paint, which also keeps the divisions from
  // zero. Sums of 0.6 s and 0.3 s over 100 iterations give 6 ms, 3 ms and a ratio of 2.
  if (iterations > 0 && cppSeconds > 0.0)
  {
    state.counters["script_ms"] = 1000.0 * scriptSeconds / iterations;
    state.counters["cpp_ms"] = 1000.0 * cppSeconds / iterations;
    state.counters["ratio"] = scriptSeconds / cppSeconds;
    state.counters["red_pixels"] = scriptRed;
  }
}
BENCHMARK(BM_ScriptVersusCppDrawing)->Unit(benchmark::kMillisecond);

} // namespace
