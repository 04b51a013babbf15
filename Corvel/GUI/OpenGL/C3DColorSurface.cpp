/*
 * Draws a sampled height field as coloured quads and asks for a redraw when its look or its data
 * changes. The setters and the viewer's event both end in OnChanged of the base class, which tells
 * listeners while the object is visible. Draw walks the zoomed range of both axes column by
 * column, taking height and colour from Sample and keeping the previous column in two member
 * buffers, so that each grid point is evaluated once.
 */
#include "Corvel/GUI/OpenGL/C3DColorSurface.h"

#include <algorithm>

#include <GL/gl.h>

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

C3DColorSurface::C3DColorSurface(Objects::IConstCaptureSurface* surface)
    : mViewer(surface), mLowColor(0, 0, 0), mHighColor(255, 255, 255), mDrawStyle(k3DDrawSolid)
{
  mGradient.SetStartColor(mLowColor);
  mGradient.SetEndColor(mHighColor);
  mViewer.GetChangedEvent().AddListener(&mChangedCommand);
}

// Unhooks the command while both sides still exist: the viewer member and the base class's command
// are destroyed after this body.
C3DColorSurface::~C3DColorSurface()
{
  mViewer.GetChangedEvent().RemoveAllListenersOf(&mChangedCommand);
}

void C3DColorSurface::SetLowColor(Graphics::CColor const& color)
{
  if (color == mLowColor)
    return;
  mLowColor = color;
  // The gradient keeps its own end colours, so it has to be updated together with the member, and
  // before listeners are told and may redraw.
  mGradient.SetStartColor(color);
  OnChanged();
}

void C3DColorSurface::SetHighColor(Graphics::CColor const& color)
{
  if (color == mHighColor)
    return;
  mHighColor = color;
  mGradient.SetEndColor(color);
  OnChanged();
}

void C3DColorSurface::SetDrawStyle(int style)
{
  if (style == mDrawStyle)
    return;
  mDrawStyle = style;
  OnChanged();
}

void C3DColorSurface::Sample(double x, double y, double& z, double* rgb)
{
  z = mViewer.Evaluate(x, y, false);
  // A height of 1.5 takes the colour at 1.0, and -0.2 the colour at 0.0, while z keeps its value.
  mGradient.GetColorAtUnit(std::min(std::max(z, 0.0), 1.0), rgb);
}

void C3DColorSurface::Draw()
{
  Controls::IParamViewerConfig const& xAxis = mViewer.GetXConfig();
  Controls::IParamViewerConfig const& yAxis = mViewer.GetYConfig();
  const int xCount = xAxis.GetZoomedPositionsCount();
  const int yCount = yAxis.GetZoomedPositionsCount();
  // A count of -1 stands for an axis without a fixed number of positions and is drawn with 128.
  // Fewer than two positions give no quad, and returning here also keeps nx - 1 and ny - 1 above
  // zero for the divisions below.
  const int nx = xCount == -1 ? 128 : xCount;
  const int ny = yCount == -1 ? 128 : yCount;
  if (nx < 2 || ny < 2)
    return;
  const double xSpan = xAxis.GetZoomedPositionsSpan();
  const double ySpan = yAxis.GetZoomedPositionsSpan();
  // The step follows the span when there is one: 3 positions with a span of 5 step by 1 / 4 and
  // cover 0.5. Without a span, 128 positions step by 1 / 127 and cover 1.
  const double dx = 1.0 / (xSpan > 1 ? xSpan - 1 : nx - 1);
  const double dy = 1.0 / (ySpan > 1 ? ySpan - 1 : ny - 1);
  const double alpha = GetOpacity();

  glPushAttrib(GL_POLYGON_BIT);
  glPolygonMode(GL_FRONT_AND_BACK, mDrawStyle == k3DDrawPoints      ? GL_POINT
                                   : mDrawStyle == k3DDrawWireframe ? GL_LINE
                                                                    : GL_FILL);
  const std::size_t rows = static_cast<std::size_t>(ny);
  mColumnHeights.assign(rows, 0.0);
  mColumnColors.assign(rows * 3, 0.0);
  const double yStart = yAxis.GetStartPosition(false);
  double x = xAxis.GetStartPosition(false);
  double y = yStart;
  for (std::size_t j = 0; j < rows; ++j, y += dy)
    Sample(x, y, mColumnHeights[j], &mColumnColors[j * 3]);

  glBegin(GL_QUADS);
  for (int i = 1; i < nx; ++i)
  {
    const double x2 = x + dx;
    y = yStart;
    double z1, c1[3];
    Sample(x2, y, z1, c1);
    for (std::size_t j = 0; j + 1 < rows; ++j)
    {
      const double y2 = y + dy;
      double z2, c2[3];
      Sample(x2, y2, z2, c2);
      double const* previous = &mColumnColors[j * 3];
      double const* previousNext = &mColumnColors[(j + 1) * 3];
      glColor4d(previous[0], previous[1], previous[2], alpha);
      glVertex3d(x, y, mColumnHeights[j]);
      glColor4d(c1[0], c1[1], c1[2], alpha);
      glVertex3d(x2, y, z1);
      glColor4d(c2[0], c2[1], c2[2], alpha);
      glVertex3d(x2, y2, z2);
      glColor4d(previousNext[0], previousNext[1], previousNext[2], alpha);
      glVertex3d(x, y2, mColumnHeights[j + 1]);
      // The finished quad was the last to need the old entry j, so it can now hold the new
      // column's value; entry j + 1 is still old for the next quad.
      mColumnHeights[j] = z1;
      std::copy(c1, c1 + 3, &mColumnColors[j * 3]);
      z1 = z2;
      std::copy(c2, c2 + 3, c1);
      y = y2;
    }
    // The inner loop stops one row early, so the top point of the new column is stored here.
    mColumnHeights[rows - 1] = z1;
    std::copy(c1, c1 + 3, &mColumnColors[(rows - 1) * 3]);
    x = x2;
  }
  glEnd();
  glPopAttrib();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
