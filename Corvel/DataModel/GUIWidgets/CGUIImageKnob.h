#pragma once
// CGUIImageParamKnob: the widget of "IMAGE_PARAM_KNOB". A film strip per pushable state shows the frame
// nearest to the parameter's position; the user turns it by dragging up/down (or left/right), with the
// wheel and the keyboard, or resets it to its default (right click, the reset modifier key, "d").
//
// Its mouse part CParamKnobMouseControl and keyboard part CParamKnobKeyboardControl are also the slider's.
// A double click (or the key "e") opens a fine-edit dialog for the control at the click point (or the
// widget's top-left corner); each part keeps its last dialog until the next opening or its own end.
//
// Every change is one gesture on the parameter: a drag from press to release, a wheel step or reset in one
// handler, a key step from key down to its key up. Shift switches the control to fine mode. A drag is
// measured from where it started (restarted when Shift changes), so the knob follows the pointer exactly.
//
// GUI thread only.

#include <memory>

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CParamKnobGraphics.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUISysParamFineEditDialog;

class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
  // widget, control and state are not owned and must outlive the part.
  CParamKnobMouseControl(GUI::IMouseTarget* delegate, GUI::CLightWidget& widget, Controls::IParamControl& control,
                         CPushableWidgetState& state);
  ~CParamKnobMouseControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnRightButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseDrag(GUI::IMouseEvent const& event) override;
  void OnMouseWheel(GUI::IMouseEvent const& event) override;

  void SetResetModifierKey(int key) { mResetModifierKey = key; }
  int GetResetModifierKey() const { return mResetModifierKey; }
  // true: a drag to the right increases; false: a drag upwards increases.
  void SetOrientation(bool horizontal) { mHorizontal = horizontal; }
  bool IsHorizontal() const { return mHorizontal; }
  void SetPixelRange(int pixels) { mPixelRange = pixels; }
  double GetPixelRange() const { return mPixelRange; }
  bool IsDragging() const { return mDragging; }
  // The dialog opened by the last double click, or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return mFineEditDialog.get(); }

protected:
  // The knob's left press: a reset with the reset key down, else the start of a drag.
  void PressLeft(GUI::IMouseEvent const& event);

  GUI::CLightWidget& mWidget;           // not owned
  Controls::IParamControl& mControl;    // not owned
  CPushableWidgetState& mState;         // not owned
  bool mDragging;
  bool mLastFineMode;
  int32_t mResetModifierKey;
  Core::C2DPoint mStartPoint;
  Core::C2DPoint mLastPoint;
  double mBasePosition;
  double mPixelRange;
  bool mHorizontal;
  std::unique_ptr<CGUISysParamFineEditDialog> mFineEditDialog;
};

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
  // control and widget are not owned and must outlive the part.
  CParamKnobKeyboardControl(GUI::IKeyboardTarget* delegate, Controls::IParamControl& control,
                            GUI::CLightWidget& widget);
  ~CParamKnobKeyboardControl() override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;

  void SetPixelRange(int pixels) { mPixelRange = pixels; }
  double GetPixelRange() const { return mPixelRange; }
  // The dialog opened by the last "e", or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return mFineEditDialog.get(); }

private:
  void Step(double steps, bool page);

  Controls::IParamControl& mControl;  // not owned
  double mPixelRange;
  bool mKeyGesture;  // a key step opened the control's gesture; the next wanted key up ends it
  std::unique_ptr<CGUISysParamFineEditDialog> mFineEditDialog;
  GUI::CLightWidget& mWidget;         // not owned
};

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the knob.
  explicit CGUIImageParamKnob(Objects::ICaptureParam* param);
  ~CGUIImageParamKnob() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  // Drag direction of the mouse part.
  void SetOrientation(bool horizontal);
  // Pixels of a full-range drag or key step of a continuous parameter, for both parts.
  void SetPixelRange(int pixels);

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CParamKnobGraphics& GetKnobGraphics() { return mGraphics; }
  CParamKnobMouseControl& GetMousePart() { return mMousePart; }
  CParamKnobKeyboardControl& GetKeyboardPart() { return mKeyboardPart; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  CParamKnobGraphics mGraphics;
  CParamKnobMouseControl mMousePart;
  CParamKnobKeyboardControl mKeyboardPart;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
