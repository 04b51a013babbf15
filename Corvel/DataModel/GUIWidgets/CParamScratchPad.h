#pragma once
// CParamScratchPad: the widget of "XYZ_PARAM_SCRATCH_PAD", an invisible rectangle that changes up to three
// parameters at once. A left drag moves x (to the right) and y (upwards) from where it started, the wheel
// and "+"/"-" step z, the arrows and page keys step x and y; a right click or a click with the reset key
// resets all three, "d" too (without a gesture); a double click or "e" opens the fine-edit dialog of z.
//
// Its mouse and keyboard parts are also those of the image joystick. Shift is fine mode; a drag restarts
// from the current point when fine mode changes, so nothing jumps.
//
// GUI thread only.

#include <memory>

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamFineEditDialog;

namespace ScratchPad {
// Pixels of a full-range move of each axis.
constexpr double kDefaultPixelRange = 40.0;
} // namespace ScratchPad

class CScratchPadMouseControl : public GUI::CMouseTarget
{
public:
  // widget and the controls are not owned and must outlive the part.
  CScratchPadMouseControl(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget, Controls::IParamControl& x,
                          Controls::IParamControl& y, Controls::IParamControl& z);
  ~CScratchPadMouseControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnRightButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseDrag(GUI::IMouseEvent const& event) override;
  void OnMouseWheel(GUI::IMouseEvent const& event) override;

  void SetResetModifierKey(int key) { mResetModifierKey = key; }
  int GetResetModifierKey() const { return mResetModifierKey; }
  void SetXPixelRange(int pixels) { mXPixelRange = pixels; }
  void SetYPixelRange(int pixels) { mYPixelRange = pixels; }
  void SetZPixelRange(int pixels) { mZPixelRange = pixels; }
  double GetXPixelRange() const { return mXPixelRange; }
  double GetYPixelRange() const { return mYPixelRange; }
  double GetZPixelRange() const { return mZPixelRange; }
  void EnableFineEditDialog(bool enabled) { mFineEditDialogEnabled = enabled; }
  bool IsDragging() const { return mDragging; }
  // The dialog opened by the last double click, or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return mFineEditDialog.get(); }

private:
  GUI::CLightWidget& mWidget;  // not owned
  Controls::IParamControl& mX;  // not owned
  Controls::IParamControl& mY;  // not owned
  Controls::IParamControl& mZ;  // not owned
  bool mDragging;
  bool mLastFineMode;
  int32_t mResetModifierKey;
  Core::C2DPoint mStartPoint;
  Core::C2DPoint mLastPoint;
  double mBaseX;
  double mBaseY;
  double mXPixelRange;
  double mYPixelRange;
  double mZPixelRange;
  bool mFineEditDialogEnabled;
  std::unique_ptr<CGUISysParamFineEditDialog> mFineEditDialog;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget
{
public:
  // widget and the controls are not owned and must outlive the part.
  CScratchPadKeyboardControl(GUI::IKeyboardTarget* delegate, GUI::CLightWidget& widget, Controls::IParamControl& x,
                             Controls::IParamControl& y, Controls::IParamControl& z);
  ~CScratchPadKeyboardControl() override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;

  void SetXPixelRange(int pixels) { mXPixelRange = pixels; }
  void SetYPixelRange(int pixels) { mYPixelRange = pixels; }
  void SetZPixelRange(int pixels) { mZPixelRange = pixels; }
  void EnableFineEditDialog(bool enabled) { mFineEditDialogEnabled = enabled; }
  // The dialog opened by the last "e", or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return mFineEditDialog.get(); }

private:
  // Opens the control's gesture and moves it by steps key steps of pixelRange.
  static void Step(Controls::IParamControl& control, double steps, double pixelRange, bool page);

  GUI::CLightWidget& mWidget;  // not owned
  Controls::IParamControl& mX;  // not owned
  Controls::IParamControl& mY;  // not owned
  Controls::IParamControl& mZ;  // not owned
  double mXPixelRange;
  double mYPixelRange;
  double mZPixelRange;
  bool mFineEditDialogEnabled;
  std::unique_ptr<CGUISysParamFineEditDialog> mFineEditDialog;
};

class CParamScratchPad : public GUI::CLightWidget
{
public:
  // The parameters are not owned and must outlive the pad; an axis without a parameter of its own gets
  // the skin model's placeholder parameter.
  CParamScratchPad(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z);
  ~CParamScratchPad() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }

  // Each sets the axis' pixel range of both parts.
  void SetXPixelRange(int pixels);
  void SetYPixelRange(int pixels);
  void SetZPixelRange(int pixels);
  // The mouse part's pixel ranges, rounded.
  int GetXPixelRange() const;
  int GetYPixelRange() const;
  int GetZPixelRange() const;
  void EnableFineEditDialog(bool enabled);

  Controls::CParamControl& GetXControl() { return mXControl; }
  Controls::CParamControl& GetYControl() { return mYControl; }
  Controls::CParamControl& GetZControl() { return mZControl; }
  CScratchPadMouseControl& GetMousePart() { return mMousePart; }
  CScratchPadKeyboardControl& GetKeyboardPart() { return mKeyboardPart; }

private:
  Controls::CParamControl mXControl;
  Controls::CParamControl mYControl;
  Controls::CParamControl mZControl;
  Graphics::C2DEmptyGraphics mDrawer;
  CScratchPadMouseControl mMousePart;
  CScratchPadKeyboardControl mKeyboardPart;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
