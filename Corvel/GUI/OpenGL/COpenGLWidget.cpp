/*
 * Keeps a camera as translation, rotation angles and scale ratios, and turns them into a modelview
 * matrix for each frame. Mouse events enter through the nested target, which calls Drag, Wheel or
 * ResetView; these and the translation and rotation setters store into the same arrays, ask for a
 * redraw and notify the matching events. Drag reads back the projection that SetupGL loaded and
 * does nothing without a context. Angles are held in radians; a drag that rotates goes through
 * RotationMatrix and AnglesOfMatrix to combine the new turn with the old one.
 */
#include "Corvel/GUI/OpenGL/COpenGLWidget.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "Corvel/GUI/IEvent.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

namespace {

const double kSmallLength = 4.37114e-05;

struct SVector
{
  double mX, mY, mZ;
};

double Length(SVector const& v)
{
  return std::sqrt(v.mX * v.mX + v.mY * v.mY + v.mZ * v.mZ);
}

// The line through the window point at depths 0 and 1 met with the plane z = planeZ.
SVector UnprojectOnPlane(Core::C2DPoint const& point, double planeZ, double const projection[16],
                         GLint const viewport[4])
{
  // With an identity modelview the results are in eye space, the space in which mTranslation is
  // expressed.
  static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  SVector nearPoint{0, 0, 0}, farPoint{0, 0, 0};
  gluUnProject(point.GetX(), point.GetY(), 0.0, kIdentity, projection, viewport, &nearPoint.mX, &nearPoint.mY,
               &nearPoint.mZ);
  gluUnProject(point.GetX(), point.GetY(), 1.0, kIdentity, projection, viewport, &farPoint.mX, &farPoint.mY, &farPoint.mZ);
  const double dz = farPoint.mZ - nearPoint.mZ;
  // A line parallel to the plane has no single crossing. Both ends of a pan then give the same
  // point, so the scene does not move.
  if (dz == 0.0)
    return SVector{0, 0, planeZ};
  const double t = (planeZ - nearPoint.mZ) / dz;
  return SVector{nearPoint.mX + t * (farPoint.mX - nearPoint.mX), nearPoint.mY + t * (farPoint.mY - nearPoint.mY),
                 planeZ};
}

// A point of the widget on the virtual trackball around centre.
SVector TrackballPoint(Core::C2DPoint const& point, double centreX, double centreY, int width, int height)
{
  // Offsets are scaled so that half the widget is about 1, and y is negated because widget y grows
  // downward. In a widget 201 wide, 50 pixels right of the centre gives 2 * 50 / 200 = 0.5, and z
  // becomes sqrt(1 - 0.25) = 0.866. Width and height must exceed 1, which Drag checks.
  SVector a{2.0 * (point.GetX() - centreX) / (width - 1), -2.0 * (point.GetY() - centreY) / (height - 1), 0.0};
  const double rest = 1.0 - a.mX * a.mX - a.mY * a.mY;
  // Points outside the unit circle get z = 0 and are then normalised onto its rim, so dragging
  // there rolls the scene about the viewing axis.
  a.mZ = rest > 0.0 ? std::sqrt(rest) : 0.0;
  const double length = Length(a);
  if (length <= kSmallLength)
    return SVector{0, 0, 0};
  return SVector{a.mX / length, a.mY / length, a.mZ / length};
}

// Computes a * b for column-major matrices. The result must be a different array from a and b,
// because its elements are written while the inputs are still being read.
void Multiply(double const a[16], double const b[16], double result[16])
{
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
    {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += a[k * 4 + row] * b[column * 4 + k];
      result[column * 4 + row] = sum;
    }
}

// A 4x4 column-major matrix from a 3x3 one given by rows.
void FromRows(double const rows[3][3], double matrix[16])
{
  std::fill(matrix, matrix + 16, 0.0);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      matrix[column * 4 + row] = rows[row][column];
  matrix[15] = 1.0;
}

} // namespace

// ---- the mouse target ----

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& widget, IMouseTarget* delegate)
    : GUI::CMouseTarget(delegate), mWidget(widget), mDragging(false), mLast(0, 0)
{
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(IMouseEvent const& event)
{
  mWidget.mViewpointCapture.BeginCapture();
  // The position is kept so that the first drag event has a start point to measure from.
  mLast = event.GetPosition();
  mDragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(IMouseEvent const&)
{
  mDragging = false;
  mWidget.mViewpointCapture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(IMouseEvent const&)
{
  mWidget.mViewpointCapture.BeginCapture();
  mWidget.ResetView();
  mWidget.mViewpointCapture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(IMouseEvent const& event)
{
  auto const* wheel = dynamic_cast<IMouseWheelEvent const*>(&event);
  // An event that carries no wheel delta is left to the base class and makes no capture.
  if (wheel == nullptr)
  {
    GUI::CMouseTarget::OnMouseWheel(event);
    return;
  }
  mWidget.mViewpointCapture.BeginCapture();
  mWidget.Wheel(wheel->GetWheelDelta(), event.IsModifierKeyDown(IMouseEvent::kShiftKey));
  mWidget.mViewpointCapture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnMouseDrag(IMouseEvent const& event)
{
  // A drag that did not begin with a left press on this target has no valid mLast, so the base
  // class handles it.
  if (!mDragging)
  {
    GUI::CMouseTarget::OnMouseDrag(event);
    return;
  }
  const Core::C2DPoint current = event.GetPosition();
  const bool pan = event.IsModifierKeyDown(IMouseEvent::kControlKey) ||
                   (event.IsButtonDown(IMouseEvent::kLeftButton) && event.IsButtonDown(IMouseEvent::kRightButton));
  mWidget.Drag(mLast, current, pan);
  // Each drag event applies only the step since the previous one, so pressing or releasing Control
  // midway switches between turning and panning without a jump.
  mLast = current;
}

// ---- the widget ----

COpenGLWidget::COpenGLWidget()
    : mTranslation{0, 0, 0},
      mDefaultTranslation{0, 0, 0},
      mRatio{1.0f, 1.0f, 1.0f},
      mRotation{0, 0, 0},
      mDefaultRotation{0, 0, 0},
      mOpenGLMouseTarget(*this, CWidget::GetMouseTarget())
{
}

COpenGLWidget::~COpenGLWidget() = default;

float COpenGLWidget::Radians(float degrees)
{
  return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

float COpenGLWidget::Degrees(float radians)
{
  return static_cast<float>(static_cast<double>(radians * 180.0f) * 0.3183098861837907);
}

void COpenGLWidget::SetupGL()
{
  const Core::C2DSize size = GetSize();
  const int width = size.GetWidth(), height = size.GetHeight();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The fallback of 1 avoids dividing by zero while the widget has no height.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  gluPerspective(45.0, aspect, 0.1f, 100.0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(0x809D);  // multisampling
}

void COpenGLWidget::PaintGL()
{
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // OpenGL applies the last transform to the vertices first: the scene is scaled along its own
  // axes, then rotated, then moved. Another order would make the ratios stretch along screen axes
  // or the rotation swing the scene around the eye.
  glTranslatef(mTranslation[0], mTranslation[1], mTranslation[2]);
  double rotation[16];
  RotationMatrix(mRotation[0], mRotation[1], mRotation[2], rotation);
  glMultMatrixd(rotation);
  glScalef(mRatio[0], mRatio[1], mRatio[2]);
  DrawScene();
  // DrawScene may leave another matrix mode selected, and the pop must hit the stack that was
  // pushed.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
  glTranslatef(-1.5f, 0.0f, 0.0f);
  glBegin(GL_TRIANGLES);
  const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int side = 0; side < 4; ++side)
  {
    float const* a = corners[side];
    float const* b = corners[(side + 1) % 4];
    glColor3f(1, 0, 0);
    glVertex3f(0, 1, 0);
    // The two base colours swap on every other side, so neighbouring sides agree at their shared
    // corner: side 0 ends in blue where side 1 starts in blue.
    glColor3f(0, side % 2 == 0 ? 1.0f : 0.0f, side % 2 == 0 ? 0.0f : 1.0f);
    glVertex3f(a[0], -1, a[1]);
    glColor3f(0, side % 2 == 0 ? 0.0f : 1.0f, side % 2 == 0 ? 1.0f : 0.0f);
    glVertex3f(b[0], -1, b[1]);
  }
  glEnd();
  // Undoes the earlier shift of -1.5 and goes as far to the other side, so the cube is centred at
  // x = 1.5.
  glTranslatef(3.0f, 0.0f, 0.0f);
  glColor3f(0.5f, 0.5f, 1.0f);
  glBegin(GL_QUADS);
  const float faces[6][4][3] = {
      {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},     {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
      {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}};
  for (auto const& face : faces)
    for (auto const& v : face)
      glVertex3f(v[0], v[1], v[2]);
  glEnd();
}

void COpenGLWidget::SetXRatio(float ratio)
{
  // An unchanged ratio costs no redraw. Ratios have no change event, unlike translation and
  // rotation.
  if (ratio != mRatio[0])
  {
    mRatio[0] = ratio;
    Redraw();
  }
}

void COpenGLWidget::SetYRatio(float ratio)
{
  if (ratio != mRatio[1])
  {
    mRatio[1] = ratio;
    Redraw();
  }
}

void COpenGLWidget::SetZRatio(float ratio)
{
  if (ratio != mRatio[2])
  {
    mRatio[2] = ratio;
    Redraw();
  }
}

void COpenGLWidget::Change(int index, float value)
{
  float& stored = index < 3 ? mTranslation[index] : mRotation[index - 3];
  // Besides saving a redraw, this ends the loop when a listener writes the same value back from
  // the event.
  if (stored == value)
    return;
  stored = value;
  Redraw();
  mChanged[index].Notify();
}

void COpenGLWidget::SetTranslation(int axis, float value)
{
  Change(axis, value);
}

void COpenGLWidget::SetRotation(int axis, float degrees)
{
  Change(3 + axis, Radians(degrees));
}

void COpenGLWidget::ResetView()
{
  // Both arrays are complete before the first event, so a listener on one component already reads
  // the whole restored view.
  std::copy(mDefaultTranslation, mDefaultTranslation + 3, mTranslation);
  std::copy(mDefaultRotation, mDefaultRotation + 3, mRotation);
  Redraw();
  for (Core::CEventProvider& event : mChanged)
    event.Notify();
}

void COpenGLWidget::Wheel(int delta, bool fine)
{
  const float step = fine ? 0.03f : 0.3f;
  // The distance is held between -10 and 0. From -5, a delta of 1 gives -5.3, or -5.03 with the
  // fine step; from -9.9 it stops at -10. A value set outside this range by SetTranslationZ is
  // pulled back in by the next wheel event.
  const float z = std::min(0.0f, std::max(-10.0f, mTranslation[2] - static_cast<float>(delta) * step));
  Change(2, z);
}

void COpenGLWidget::Drag(Core::C2DPoint const& last, Core::C2DPoint const& current, bool pan)
{
  const Core::C2DSize size = GetSize();
  const int width = size.GetWidth(), height = size.GetHeight();
  // TrackballPoint divides by width - 1 and height - 1, and the queries below need a context.
  if (width <= 1 || height <= 1 || GetContext() == nullptr)
    return;
  GLint viewport[4] = {0, 0, 0, 0};
  double projection[16];
  MakeCurrent();
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  if (pan)
  {
    // The matrices are already copied, so the context can be released before Change runs
    // listeners.
    ClearCurrent();
    const SVector from = UnprojectOnPlane(last, mTranslation[2], projection, viewport);
    const SVector to = UnprojectOnPlane(current, mTranslation[2], projection, viewport);
    Change(0, static_cast<float>(mTranslation[0] + (to.mX - from.mX)));
    // The y difference is reversed because the points are in widget coordinates, where y grows
    // downward, while eye-space y grows upward.
    Change(1, static_cast<float>(mTranslation[1] + (from.mY - to.mY)));
    return;
  }
  static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double centreX = 0, centreY = 0, centreZ = 0;
  // The trackball is centred where the scene's origin appears on screen, so a panned scene still
  // turns about itself.
  gluProject(mTranslation[0], mTranslation[1], mTranslation[2], kIdentity, projection, viewport, &centreX, &centreY,
             &centreZ);
  // gluProject counts y from the bottom and mouse positions count from the top.
  centreY = height - centreY;
  const SVector a = TrackballPoint(last, centreX, centreY, width, height);
  const SVector b = TrackballPoint(current, centreX, centreY, width, height);
  // The cross product is perpendicular to both points, which makes it the axis that carries a to
  // b. Its length nears zero when they coincide, and then there is no axis to turn about.
  SVector axis{a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX};
  const double length = Length(axis);
  if (length <= kSmallLength)
  {
    ClearCurrent();
    return;
  }
  // Rounding can push the product just past 1, where acos would return NaN and spoil the stored
  // angles. Going from (0, 0, 1) to (0.5, 0, 0.866) gives a product of 0.866, so a turn of 30
  // degrees about (0, 1, 0).
  const double dot = std::max(-1.0, std::min(1.0, a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ));
  const double angle = std::acos(dot) * 180.0 * 0.31830987;
  axis = SVector{axis.mX / length, axis.mY / length, axis.mZ / length};
  double rotation[16], matrix[16];
  RotationMatrix(mRotation[0], mRotation[1], mRotation[2], rotation);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The new turn stands to the left of the old rotation, so it acts about screen axes however the
  // scene is already turned. The matrix stack does the product and is then restored, which needs
  // the context to be current.
  glRotated(angle, axis.mX, axis.mY, axis.mZ);
  glMultMatrixd(rotation);
  glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
  glPopMatrix();
  ClearCurrent();
  AnglesOfMatrix(matrix, mRotation[0], mRotation[1], mRotation[2]);
  Redraw();
  for (int index = 3; index < 6; ++index)
    mChanged[index].Notify();
}

// Builds X * Y * Z, so the z rotation acts on a vertex first. Positive angles turn opposite to
// glRotate: rx of 90 degrees takes (0, 1, 0) to (0, 0, -1).
void COpenGLWidget::RotationMatrix(float rx, float ry, float rz, double matrix[16])
{
  const double cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry), cz = std::cos(rz),
               sz = std::sin(rz);
  const double xRows[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  const double yRows[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  const double zRows[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  double x[16], y[16], z[16], xy[16];
  FromRows(xRows, x);
  FromRows(yRows, y);
  FromRows(zRows, z);
  Multiply(x, y, xy);
  Multiply(xy, z, matrix);
}

void COpenGLWidget::AnglesOfMatrix(double const m[16], float& rx, float& ry, float& rz)
{
  auto at = [m](int row, int column) { return m[column * 4 + row]; };
  const double s = at(0, 2);
  if (s != 1.0 && s != -1.0)
  {
    // Row 0 of the product is (cos y cos z, cos y sin z, -sin y), so its last element yields ry
    // and the other two yield rz. The arcsine keeps ry within 90 degrees either way: 120 about y
    // comes back as 60 about y with half turns about x and z, which is the same orientation.
    const double y = -std::asin(s);
    const double k = std::cos(y) >= 0.0 ? 1.0 : -1.0;
    ry = static_cast<float>(y);
    rx = static_cast<float>(std::atan2(at(1, 2) * k, at(2, 2) * k));
    rz = static_cast<float>(std::atan2(at(0, 1) * k, at(0, 0) * k));
  }
  else
  {
    rz = 0.0f;
    ry = static_cast<float>(s * 1.5707963267948966);
    rx = static_cast<float>(std::atan2(at(1, 0), at(2, 0)));
  }
}

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
