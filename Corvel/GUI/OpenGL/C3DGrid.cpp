/*
 * Draws line grids in the three planes that pass through the default point of three axes. Draw
 * takes a fresh snapshot of each axis configuration, sets the colour and hands the snapshots to
 * DrawGridLines, which works out a step per axis and emits the lines. Changes to a configuration
 * or to the colour reach listeners through the base class's changed command.
 */
#include "Corvel/GUI/OpenGL/C3DGrid.h"

#include <GL/gl.h>

#include "Corvel/GUI/OpenGL/Private/GridLines.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {
namespace Private {
namespace {

// The positions of one axis, walked from the default upwards to the end, then downwards to the start.
template <class F>
void ForEachLine(SGridAxis const& axis, double step, F const& line)
{
  // Starting at the default keeps a line exactly on it. The margin of a quarter step absorbs
  // rounding from repeated addition: from 0.5 to 1 by 0.1, a last value slightly above 1 is still
  // drawn, while 1.1 is beyond 1.025. The step must be positive, or the loops would not end.
  for (double p = axis.mDefault; p < axis.mEnd + step / 4; p += step)
    line(p);
  for (double p = axis.mDefault - step; p > axis.mStart - step / 4; p -= step)
    line(p);
}

void GridVertex(double x, double y, double z)
{
  glVertex3d(x, y, z);
}

} // namespace

SGridAxis ReadGridAxis(Controls::IParamViewerConfig const& config)
{
  return SGridAxis{config.GetZoomedPositionsCount(), config.GetZoomedPositionsSpan(), config.GetStartPosition(false),
                   config.GetEndPosition(false), config.GetDefaultPosition(false)};
}

void DrawGridLines(SGridAxis const (&axes)[3])
{
  double step[3];
  for (int i = 0; i < 3; ++i)
  {
    // An axis given as -1 gets 11 positions, a step of 0.1. A span above 1 takes precedence: 3
    // positions with a span of 9 step by 0.125. One axis with a single position or none suppresses
    // the whole grid, before glBegin is called.
    double n = axes[i].mCount == -1 ? 11 : axes[i].mCount;
    if (n <= 1)
      return;
    if (axes[i].mSpan > 1)
      n = axes[i].mSpan;
    step[i] = 1.0 / (n - 1);
  }
  SGridAxis const& x = axes[0];
  SGridAxis const& y = axes[1];
  SGridAxis const& z = axes[2];
  glBegin(GL_LINES);
  // Each position yields two lines, one in each of the two planes that the axis lies in.
  ForEachLine(x, step[0], [&](double p) {
    GridVertex(p, y.mStart, z.mDefault);
    GridVertex(p, y.mEnd, z.mDefault);
    GridVertex(p, y.mDefault, z.mStart);
    GridVertex(p, y.mDefault, z.mEnd);
  });
  ForEachLine(y, step[1], [&](double p) {
    GridVertex(x.mStart, p, z.mDefault);
    GridVertex(x.mEnd, p, z.mDefault);
    GridVertex(x.mDefault, p, z.mStart);
    GridVertex(x.mDefault, p, z.mEnd);
  });
  ForEachLine(z, step[2], [&](double p) {
    GridVertex(x.mDefault, y.mStart, p);
    GridVertex(x.mDefault, y.mEnd, p);
    GridVertex(x.mStart, y.mDefault, p);
    GridVertex(x.mEnd, y.mDefault, p);
  });
  glEnd();
}

} // namespace Private

C3DGrid::C3DGrid(Objects::IConstParamInfo const& x, Objects::IConstParamInfo const& y,
                 Objects::IConstParamInfo const& z)
    : mXConfig(x), mYConfig(y), mZConfig(z), mColor{225, 225, 225}
{
  for (Controls::CParamViewerConfig* config : {&mXConfig, &mYConfig, &mZConfig})
    config->GetConfigChangedEvent().AddListener(&mChangedCommand);
}

C3DGrid::~C3DGrid()
{
  // The configurations are members and still exist here; they are destroyed after this body.
  for (Controls::CParamViewerConfig* config : {&mXConfig, &mYConfig, &mZConfig})
    config->GetConfigChangedEvent().RemoveAllListenersOf(&mChangedCommand);
}

void C3DGrid::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
  if (mColor[0] == red && mColor[1] == green && mColor[2] == blue)
    return;
  mColor[0] = red;
  mColor[1] = green;
  mColor[2] = blue;
  OnChanged();
}

void C3DGrid::Draw()
{
  const Private::SGridAxis axes[3] = {Private::ReadGridAxis(mXConfig), Private::ReadGridAxis(mYConfig),
                                      Private::ReadGridAxis(mZConfig)};
  glColor4d(mColor[0] / 255.0, mColor[1] / 255.0, mColor[2] / 255.0, GetOpacity());
  Private::DrawGridLines(axes);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
