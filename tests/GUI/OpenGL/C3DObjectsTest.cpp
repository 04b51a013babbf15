// The 3D objects, drawn on a Mesa context and read back through OpenGL's feedback mode: an orthographic
// projection over -2..2 on every axis and a 4x4 viewport make each window coordinate the object
// coordinate plus 2 (depth: 2 - 4 z).

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/GUI/OpenGL/C3DColorSurface.h"
#include "Corvel/GUI/OpenGL/C3DCompositeObject.h"
#include "Corvel/GUI/OpenGL/C3DGrid.h"
#include "Corvel/GUI/OpenGL/C3DXYZCurves.h"
#include "Corvel/GUI/OpenGL/Private/GridLines.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Platform/AppKit/OpenGL.h"

namespace Corvel {
namespace C3DObjectsTestUnit {
namespace {

using DataModel::GUIWidgets::C3DColorSurface;
using DataModel::GUIWidgets::C3DGrid;
using DataModel::GUIWidgets::C3DXYZCurves;
using DataModel::Objects::CParamInfo;
using GUI::OpenGL::C3DCompositeObject;

// One vertex from the feedback buffer, turned back into object coordinates, with its colour as
// red, green, blue and alpha.
struct SVertex
{
  double mX, mY, mZ;
  double mColor[4];
};

struct SPrimitive
{
  GLfloat mToken;  // GL_POINT_TOKEN, GL_LINE_TOKEN (also for GL_LINE_RESET_TOKEN) or GL_POLYGON_TOKEN
  std::vector<SVertex> mVertices;
};

// An axis parameter with the range 0 to 1, so that drawn coordinates can be compared directly with
// parameter values.
CParamInfo Axis(double defaultValue)
{
  return CParamInfo(DataModel::Objects::kParamTypeReal, "axis", "", "", nullptr, nullptr, 0.0, 1.0, defaultValue);
}

// Gives each test a current context with the fixed projection that Feedback relies on to undo the
// window transform. A test that changes the matrices or the viewport would break that conversion.
class C3DObjectsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Skipping here leaves mContext null, which is how TearDown knows there is nothing to undo.
    if (!Platform::AppKit::IsOpenGLAvailable())
      GTEST_SKIP() << "no EGL display with a desktop-GL context here";
    // The attribute list must end with a zero.
    const NSOpenGLPixelFormatAttribute attributes[] = {73, 5, 12, 32, 0};
    id format = NSOpenGLPixelFormatNew(attributes);
    ASSERT_NE(nullptr, format);
    mContext = NSOpenGLContextNew(format, nullptr);
    objc_release(format);
    mView = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 8, 8));
    ObjCSend<void, id>(mContext, "setView:", mView);
    ObjCSend(mContext, "makeCurrentContext");
    glViewport(0, 0, 4, 4);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Four units across four pixels gives a scale of one. For depth, z = 0.5 becomes window depth
    // 0.375, and 2 - 4 * 0.375 gives 0.5 again.
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override
  {
    if (mContext == nullptr)
      return;
    // The context stops being current and lets go of its view before either object is released.
    NSOpenGLContextClearCurrentContext();
    ObjCSend(mContext, "clearDrawable");
    objc_release(mContext);
    objc_release(mView);
  }

  // What draw sends down the pipeline.
  static std::vector<SPrimitive> Feedback(std::function<void()> const& draw)
  {
    std::vector<GLfloat> buffer(1 << 20);
    // The buffer has to be set before entering feedback mode, and it must live until the mode is
    // left, because OpenGL writes straight into it.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number on
    // overflow. In that case the loop below does not run and the result is empty.
    const GLint count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflow";
    std::vector<SPrimitive> primitives;
    auto vertex = [&](GLint& i) {
      // GL_3D_COLOR gives seven values per vertex: x, y and depth, then four colour components. A
      // window x of 2.5 becomes 0.5.
      SVertex v{buffer[i] - 2.0, buffer[i + 1] - 2.0, 2.0 - 4.0 * buffer[i + 2],
                {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]}};
      i += 7;
      return v;
    };
    // There is no step in the loop header: reading the token, the polygon's vertex count and each
    // vertex moves i forward.
    for (GLint i = 0; i < count;)
    {
      const GLfloat token = buffer[i++];
      SPrimitive primitive{token, {}};
      // A point has one vertex and a line two, while a polygon stores its own count in the value
      // after the token.
      int vertices = 0;
      if (token == GL_POINT_TOKEN)
        vertices = 1;
      else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
      {
        // OpenGL marks a line whose stipple pattern restarts with a token of its own. Folding both
        // into one lets callers filter lines by a single value.
        primitive.mToken = GL_LINE_TOKEN;
        vertices = 2;
      }
      else if (token == GL_POLYGON_TOKEN)
        vertices = static_cast<int>(buffer[i++]);
      else
      {
        // The length of an unknown record can't be told, so parsing stops and returns what was
        // read so far.
        ADD_FAILURE() << "unexpected feedback token " << token;
        break;
      }
      for (int k = 0; k < vertices; ++k)
        primitive.mVertices.push_back(vertex(i));
      primitives.push_back(primitive);
    }
    return primitives;
  }

  // Picks the primitives of one kind and keeps their drawing order.
  static std::vector<SPrimitive> Of(std::vector<SPrimitive> const& all, GLfloat token)
  {
    std::vector<SPrimitive> result;
    std::copy_if(all.begin(), all.end(), std::back_inserter(result),
                 [token](SPrimitive const& p) { return p.mToken == token; });
    return result;
  }

  // The x of the lines that run from y start to y end in the plane z = zDefault, rounded to 1e-4.
  static std::set<long> XLines(std::vector<SPrimitive> const& lines, double yStart, double yEnd, double zDefault)
  {
    // A set drops lines drawn twice at the same x. Scaling before rounding keeps four decimals, so
    // 0.25 is stored as 2500.
    std::set<long> xs;
    for (SPrimitive const& line : Of(lines, GL_LINE_TOKEN))
    {
      SVertex const& a = line.mVertices[0];
      SVertex const& b = line.mVertices[1];
      // The direction counts: a line running from yEnd to yStart is not matched. Lines along x or
      // z fail the tests on equal x or on the y ends.
      if (std::fabs(a.mX - b.mX) < 1e-4 && std::fabs(a.mY - yStart) < 1e-4 && std::fabs(b.mY - yEnd) < 1e-4 &&
          std::fabs(a.mZ - zDefault) < 1e-4 && std::fabs(b.mZ - zDefault) < 1e-4)
        xs.insert(std::lround(a.mX * 1e4));
    }
    return xs;
  }

  id mContext = nullptr;
  id mView = nullptr;
};

// Receives the changed event through a TCommand and counts the calls.
struct SCounter
{
  void Count() { ++mCount; }
  int mCount = 0;
};

TEST_F(C3DObjectsTest, GridLinesAreAnchoredAtTheDefault)
{
  using DataModel::GUIWidgets::Private::SGridAxis;
  struct SCase
  {
    char const* mName;
    double mDefault;
    std::set<long> mExpected;  // x * 1e4
  } const cases[] = {
      {"default 0.5", 0.5, {0, 2500, 5000, 7500, 10000}},
      {"default 0.4", 0.4, {1500, 4000, 6500, 9000}},
  };
  for (SCase const& c : cases)
  {
    const SGridAxis axis{5, 5.0, 0.0, 1.0, c.mDefault};
    const SGridAxis axes[3] = {axis, axis, axis};
    const std::vector<SPrimitive> lines = Feedback([&] { DataModel::GUIWidgets::Private::DrawGridLines(axes); });
    // All three axes share one default, so the same value also names the z plane in which the
    // lines are looked for.
    EXPECT_EQ(c.mExpected, XLines(lines, 0.0, 1.0, c.mDefault)) << c.mName;
  }
  const SGridAxis one{1, 1.0, 0.0, 1.0, 0.5};
  // Only x has a single position, yet nothing at all may be drawn, not even the lines of the other
  // two axes.
  const SGridAxis axes[3] = {one, SGridAxis{5, 5.0, 0.0, 1.0, 0.5}, SGridAxis{5, 5.0, 0.0, 1.0, 0.5}};
  EXPECT_TRUE(Feedback([&] { DataModel::GUIWidgets::Private::DrawGridLines(axes); }).empty())
      << "an axis of one position draws nothing";
}

TEST_F(C3DObjectsTest, GridDrawsItsAxesConfigurationsInItsColour)
{
  const CParamInfo info = Axis(0.5);
  C3DCompositeObject root;
  C3DGrid* grid = new C3DGrid(info, info, info);
  root.AddChild(grid);
  // All three configurations get five positions, since one axis left at a single position would
  // empty the whole grid.
  for (auto* config : {&grid->GetXConfig(), &grid->GetYConfig(), &grid->GetZConfig()})
    config->SetPositionsCount(5);
  grid->SetOpacity(0.5f);
  const std::vector<SPrimitive> lines = Feedback([&] { root.Render(); });
  EXPECT_EQ((std::set<long>{0, 2500, 5000, 7500, 10000}), XLines(lines, 0.0, 1.0, 0.5));
  ASSERT_FALSE(lines.empty());
  // The red component of the grid's default colour is 225 of 255, about 0.882, and the opacity
  // arrives as alpha.
  EXPECT_NEAR(225.0 / 255.0, lines[0].mVertices[0].mColor[0], 1e-3);
  EXPECT_NEAR(0.5, lines[0].mVertices[0].mColor[3], 1e-3);

  grid->SetVisible(false);
  EXPECT_TRUE(Feedback([&] { root.Render(); }).empty()) << "a hidden sub-object is not rendered";
}

TEST_F(C3DObjectsTest, ColourSurface)
{
  DataModel::Objects::CCaptureSurface surface;
  const CParamInfo info = Axis(0.5);
  surface.GetSurfaceInfo().SetXInfo(info);
  surface.GetSurfaceInfo().SetYInfo(info);
  surface.GetSurfaceInfo().SetZInfo(info);
  // The value 1.5 lies above the axis range of 0 to 1, which separates the two rules checked
  // below: the height keeps 1.5, while the colour is that of 1.0.
  surface.SetValue(Math::CConstantBinaryFunction(1.5));
  C3DColorSurface object(&surface);
  // Two positions on each axis make a single cell with its corners at 0 and 1.
  object.GetSurfaceViewer().GetXConfig().SetPositionsCount(2);
  object.GetSurfaceViewer().GetYConfig().SetPositionsCount(2);
  object.SetOpacity(0.75f);

  const std::vector<SPrimitive> polygons = Of(Feedback([&] { object.Render(); }), GL_POLYGON_TOKEN);
  ASSERT_FALSE(polygons.empty());
  // Corners shared between polygons collapse in the set, so the check holds whether the cell
  // arrives as one quad or as two triangles.
  std::set<std::pair<long, long>> corners;
  for (SPrimitive const& polygon : polygons)
    for (SVertex const& v : polygon.mVertices)
    {
      EXPECT_NEAR(1.5, v.mZ, 1e-4) << "heights are drawn unclamped";
      EXPECT_NEAR(1.0, v.mColor[0], 1e-3) << "with the colour of 1.0";
      EXPECT_NEAR(1.0, v.mColor[1], 1e-3);
      EXPECT_NEAR(1.0, v.mColor[2], 1e-3);
      EXPECT_NEAR(0.75, v.mColor[3], 1e-3);
      corners.insert({std::lround(v.mX), std::lround(v.mY)});
    }
  EXPECT_EQ((std::set<std::pair<long, long>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}), corners) << "one quad";

  object.SetDrawStyle(DataModel::GUIWidgets::k3DDrawWireframe);
  EXPECT_FALSE(Of(Feedback([&] { object.Render(); }), GL_LINE_TOKEN).empty()) << "wireframe";
  GLint mode[2] = {0, 0};
  // The query returns two values, for front and back faces, so the array needs room for both.
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(GL_FILL, mode[0]) << "the polygon mode is left as it was";

  object.GetSurfaceViewer().GetXConfig().SetPositionsCount(1);
  EXPECT_TRUE(Feedback([&] { object.Render(); }).empty()) << "x count 1 draws nothing";
}

TEST_F(C3DObjectsTest, CurvesOfTwoPositionsGiveOneSegmentAndOneRibbonQuad)
{
  DataModel::Objects::CCaptureCurve xCurve, yCurve;
  const CParamInfo info = Axis(0.5);
  // Both curves get the same input range and default, so the line through the defaults lies at x =
  // y = 0.5.
  for (auto* curve : {&xCurve, &yCurve})
  {
    curve->GetCurveInfo().SetXInfo(info);
    curve->GetCurveInfo().SetYInfo(info);
  }
  C3DXYZCurves curves(&xCurve, &yCurve);
  // Positions at inputs 0 and 1 give one segment, from (0, 0, 0) to (1, 1, 1).
  curves.SetPositionsCount(2);
  curves.SetColor(Graphics::CColor(255, 0, 0));
  const std::vector<SPrimitive> all = Feedback([&] { curves.Render(); });
  const std::vector<SPrimitive> lines = Of(all, GL_LINE_TOKEN);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NEAR(0.0, lines[0].mVertices[0].mX, 1e-4);
  EXPECT_NEAR(1.0, lines[0].mVertices[1].mX, 1e-4);
  EXPECT_NEAR(1.0, lines[0].mVertices[1].mZ, 1e-4) << "z is the mean of the inputs";
  EXPECT_NEAR(1.0, lines[0].mVertices[0].mColor[3], 1e-3);
  // Coordinates are multiplied by ten before rounding so that 0.5 stays exact as 5. The corner {5,
  // 5, 10} therefore means (0.5, 0.5, 1).
  std::set<std::vector<long>> corners;
  for (SPrimitive const& polygon : Of(all, GL_POLYGON_TOKEN))
    for (SVertex const& v : polygon.mVertices)
    {
      corners.insert({std::lround(v.mX * 10), std::lround(v.mY * 10), std::lround(v.mZ * 10)});
      EXPECT_NEAR(0.5, v.mColor[3], 1e-3) << "the ribbon at half the opacity";
    }
  EXPECT_EQ((std::set<std::vector<long>>{{5, 5, 0}, {0, 0, 0}, {10, 10, 10}, {5, 5, 10}}), corners)
      << "one quad from the curve to the line through the defaults";

  // One position has no neighbour to join, so neither a segment nor a ribbon is drawn.
  curves.SetPositionsCount(1);
  EXPECT_TRUE(Feedback([&] { curves.Render(); }).empty());
}

// Needs no context, because nothing is rendered, and so it also runs where the fixture would skip.
TEST(C3DObjectEvents, ChangedEventFollowsVisibility)
{
  C3DCompositeObject object;
  SCounter counter;
  Core::TCommand<SCounter> listener(&counter, &SCounter::Count);
  object.GetChangedEvent().AddListener(&listener);
  const float origin[3] = {0.0f, 0.0f, 0.0f};

  object.SetPosition(origin);
  EXPECT_EQ(1, counter.mCount) << "SetPosition with unchanged values fires once while visible";
  object.SetVisible(false);
  EXPECT_EQ(2, counter.mCount) << "hiding fires once";
  object.SetVisible(false);
  // The opacity is stored while hidden although no event fires. That is why setting 0.5 again
  // after showing the object counts as no change.
  object.SetOpacity(0.5f);
  object.SetPosition(origin);
  EXPECT_EQ(2, counter.mCount) << "nothing fires while hidden";
  object.SetVisible(true);
  EXPECT_EQ(3, counter.mCount);
  object.SetOpacity(0.5f);
  EXPECT_EQ(3, counter.mCount) << "the same opacity again";

  C3DCompositeObject* child = new C3DCompositeObject;
  object.AddChild(child);
  EXPECT_EQ(4, counter.mCount);
  child->SetOpacity(0.25f);
  EXPECT_EQ(5, counter.mCount) << "a sub-object's change reaches the parent's event";
  // The counter and the listener are destroyed before the object, being declared after it, so the
  // event must not keep a pointer to them.
  object.GetChangedEvent().RemoveAllListenersOf(&listener);
}

} // namespace
} // namespace C3DObjectsTestUnit
} // namespace Corvel
