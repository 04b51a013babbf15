#pragma once
// COpenGLWidget: an OpenGL view of a 3D scene under a camera the mouse moves: a drag rotates it like a
// trackball, a drag with Control (or with both buttons) pans it, the wheel moves it nearer or farther and a
// right click restores the default view. Translation and rotation fire change events; mouse-driven changes
// are bracketed by the viewpoint capture. Subclasses draw their scene in DrawScene.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/CCapture.h"
#include "Corvel/GUI/CInputTargets.h"
#include "Corvel/GUI/OpenGL/COpenGLWidgetBase.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class COpenGLWidget : public COpenGLWidgetBase
{
public:
  class CMouseTarget : public GUI::CMouseTarget
  {
  public:
    CMouseTarget(COpenGLWidget& widget, IMouseTarget* delegate);
    void OnLeftButtonDown(IMouseEvent const& event) override;
    void OnLeftButtonUp(IMouseEvent const& event) override;
    void OnRightButtonDown(IMouseEvent const& event) override;
    void OnMouseWheel(IMouseEvent const& event) override;
    void OnMouseDrag(IMouseEvent const& event) override;
    bool IsDragging() const { return mDragging; }

  private:
    COpenGLWidget& mWidget;
    bool mDragging;
    Core::C2DPoint mLast;
  };

  COpenGLWidget();
  ~COpenGLWidget() override;

  void SetupGL() override;
  void PaintGL() override;
  // Draws the scene in model coordinates; here a pyramid and a cube.
  virtual void DrawScene();
  IMouseTarget* GetMouseTarget() override { return &mOpenGLMouseTarget; }

  void SetXRatio(float ratio);
  void SetYRatio(float ratio);
  void SetZRatio(float ratio);
  float GetXRatio() const { return mRatio[0]; }
  float GetYRatio() const { return mRatio[1]; }
  float GetZRatio() const { return mRatio[2]; }

  void SetTranslationX(float value) { SetTranslation(0, value); }
  void SetTranslationY(float value) { SetTranslation(1, value); }
  void SetTranslationZ(float value) { SetTranslation(2, value); }
  float GetTranslationX() const { return mTranslation[0]; }
  float GetTranslationY() const { return mTranslation[1]; }
  float GetTranslationZ() const { return mTranslation[2]; }
  Core::IEventProvider& GetTranslationXChangedEvent() { return mChanged[0]; }
  Core::IEventProvider& GetTranslationYChangedEvent() { return mChanged[1]; }
  Core::IEventProvider& GetTranslationZChangedEvent() { return mChanged[2]; }

  // Degrees; stored in radians.
  void SetRotationX(float degrees) { SetRotation(0, degrees); }
  void SetRotationY(float degrees) { SetRotation(1, degrees); }
  void SetRotationZ(float degrees) { SetRotation(2, degrees); }
  float GetRotationX() const { return Degrees(mRotation[0]); }
  float GetRotationY() const { return Degrees(mRotation[1]); }
  float GetRotationZ() const { return Degrees(mRotation[2]); }
  Core::IEventProvider& GetRotationXChangedEvent() { return mChanged[3]; }
  Core::IEventProvider& GetRotationYChangedEvent() { return mChanged[4]; }
  Core::IEventProvider& GetRotationZChangedEvent() { return mChanged[5]; }

  // Stored only: no redraw, no event.
  void SetDefaultTranslationX(float value) { mDefaultTranslation[0] = value; }
  void SetDefaultTranslationY(float value) { mDefaultTranslation[1] = value; }
  void SetDefaultTranslationZ(float value) { mDefaultTranslation[2] = value; }
  void SetDefaultRotationX(float degrees) { mDefaultRotation[0] = Radians(degrees); }
  void SetDefaultRotationY(float degrees) { mDefaultRotation[1] = Radians(degrees); }
  void SetDefaultRotationZ(float degrees) { mDefaultRotation[2] = Radians(degrees); }

  // The defaults become current; redraws and fires all six events.
  void ResetView();
  Core::ICapture& GetViewpointCapture() { return mViewpointCapture; }

  // The rotation matrix R(rx, ry, rz), column-major; and the angles of a rotation matrix.
  static void RotationMatrix(float rx, float ry, float rz, double matrix[16]);
  static void AnglesOfMatrix(double const matrix[16], float& rx, float& ry, float& rz);

private:
  friend class CMouseTarget;
  static float Radians(float degrees);
  static float Degrees(float radians);
  void SetTranslation(int axis, float value);
  void SetRotation(int axis, float degrees);
  // Stores value as component index (0-2 translation, 3-5 rotation in radians); redraws and fires on a change.
  void Change(int index, float value);
  void Wheel(int delta, bool fine);
  void Drag(Core::C2DPoint const& last, Core::C2DPoint const& current, bool pan);

  float mTranslation[3];
  float mDefaultTranslation[3];
  float mRatio[3];
  float mRotation[3];
  float mDefaultRotation[3];
  CMouseTarget mOpenGLMouseTarget;
  Core::CEventProvider mChanged[6];
  Core::CCapture mViewpointCapture;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
