/*
 * Draws a space curve whose x and y come from two capture curves, with a half-transparent sheet
 * joining it to the line through the default outputs. Both inputs are walked in parallel from
 * start to end in the same number of positions, and their mean becomes z. Changes in either viewer
 * or in the settings go out through the base class.
 */
#include "Corvel/GUI/OpenGL/C3DXYZCurves.h"

#include <GL/gl.h>

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

C3DXYZCurves::C3DXYZCurves(Objects::IConstCaptureCurve* xCurve, Objects::IConstCaptureCurve* yCurve)
    : mXViewer(xCurve), mYViewer(yCurve), mColor(0, 0, 0), mPositionsCount(1024)
{
  mXViewer.GetChangedEvent().AddListener(&mChangedCommand);
  mYViewer.GetChangedEvent().AddListener(&mChangedCommand);
}

C3DXYZCurves::~C3DXYZCurves()
{
  mXViewer.GetChangedEvent().RemoveAllListenersOf(&mChangedCommand);
  mYViewer.GetChangedEvent().RemoveAllListenersOf(&mChangedCommand);
}

void C3DXYZCurves::SetColor(Graphics::CColor const& color)
{
  if (color == mColor)
    return;
  mColor = color;
  OnChanged();
}

void C3DXYZCurves::SetPositionsCount(int count)
{
  if (count == mPositionsCount)
    return;
  mPositionsCount = count;
  OnChanged();
}

void C3DXYZCurves::Draw()
{
  const int n = mPositionsCount;
  // Also keeps the divisor n - 1 below from being zero.
  if (n <= 1)
    return;
  Controls::IParamViewerConfig const& xInput = mXViewer.GetInputRange();
  Controls::IParamViewerConfig const& yInput = mYViewer.GetInputRange();
  const double t1Start = xInput.GetStartPosition(false);
  const double t1Step = (xInput.GetEndPosition(false) - t1Start) / (n - 1);
  const double t2Start = yInput.GetStartPosition(false);
  const double t2Step = (yInput.GetEndPosition(false) - t2Start) / (n - 1);
  const double red = mColor.mRed / 255.0, green = mColor.mGreen / 255.0, blue = mColor.mBlue / 255.0;
  const double opacity = GetOpacity();

  glColor4d(red, green, blue, opacity);
  glBegin(GL_LINES);
  for (int i = 0; i < n; ++i)
  {
    // Multiplying by i avoids the drift of repeated addition: over 0 to 1 with n = 5 the positions
    // are 0, 0.25, 0.5, 0.75 and 1.
    const double t1 = t1Start + t1Step * i, t2 = t2Start + t2Step * i;
    const double x = mXViewer.Evaluate(t1, false), y = mYViewer.Evaluate(t2, false), z = (t1 + t2) / 2;
    glVertex3d(x, y, z);
    // Inner points are sent twice because GL_LINES takes separate pairs: 1024 positions give 2046
    // vertices, or 1023 segments.
    if (i != 0 && i != n - 1)
      glVertex3d(x, y, z);  // the end of one segment and the start of the next
  }
  glEnd();

  const double axisX = mXViewer.GetOutputRange().GetDefaultPosition(false);
  const double axisY = mYViewer.GetOutputRange().GetDefaultPosition(false);
  glColor4d(red, green, blue, opacity / 2);
  glBegin(GL_QUADS);
  for (int i = 0; i < n; ++i)
  {
    const double t1 = t1Start + t1Step * i, t2 = t2Start + t2Step * i;
    const double x = mXViewer.Evaluate(t1, false), y = mYViewer.Evaluate(t2, false), z = (t1 + t2) / 2;
    if (i == 0)
    {
      glVertex3d(axisX, axisY, z);
      glVertex3d(x, y, z);
      continue;
    }
    // The first pair closes the quad begun at the previous position and the second begins the next
    // one. The pair left over after the last position forms no complete quad, and OpenGL ignores
    // it.
    glVertex3d(x, y, z);
    glVertex3d(axisX, axisY, z);
    glVertex3d(axisX, axisY, z);
    glVertex3d(x, y, z);
  }
  glEnd();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
