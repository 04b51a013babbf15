#pragma once
// CGUIImageParamButton: the widget of "IMAGE_PARAM_BUTTON". It shows the frame of the parameter's current
// position (the knob's drawer, one strip per pushable state) and advances the parameter to its next
// position on each click, wrapping from the last to the first while looping is on. Like a push button the
// step is taken on release and only while the pointer is still over the button; each press is one gesture.
//
// CButtonUserControl is its mouse and keyboard part (shared by the invisible parameter button).
//
// GUI thread only.

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CParamKnobGraphics.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  // widget, control and state are not owned and must outlive the part.
  CButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keyboardDelegate,
                     GUI::ILightWidget& widget, Controls::IParamControl& control, CPushableWidgetState& state);
  ~CButtonUserControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnRightButtonUp(GUI::IMouseEvent const& event) override;
  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IMouseEvent const& event) override;

  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;
  void OnFocusLost(GUI::IEvent const& event) override;

  // Pressing opens a gesture; releasing takes a step when commit is set and closes it. Nothing when the
  // state's pushed flag already is pushed.
  void SetPushed(bool pushed, bool commit);

  void SetLoop(bool loop) { mLoop = loop; }
  bool GetLoop() const { return mLoop; }
  void SetResetModifierKey(int key) { mResetModifierKey = key; }
  int GetResetModifierKey() const { return mResetModifierKey; }

private:
  void PressLeft(GUI::IMouseEvent const& event);
  void ReleaseLeft(GUI::IMouseEvent const& event);
  // Moves to the next position (wrapping when looping); nothing without at least two positions.
  void Step();

  GUI::ILightWidget& mWidget;  // not owned
  bool mPushedWhenLeft;
  Controls::IParamControl& mControl;  // not owned
  CPushableWidgetState& mState;       // not owned
  bool mLoop;
  int32_t mResetModifierKey;
};

class CGUIImageParamButton : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the button.
  explicit CGUIImageParamButton(Objects::ICaptureParam* param);
  ~CGUIImageParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  void SetLoop(bool loop) { mUserControl.SetLoop(loop); }
  bool GetLoop() const { return mUserControl.GetLoop(); }

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CParamKnobGraphics& GetButtonGraphics() { return mGraphics; }
  CButtonUserControl& GetUserControl() { return mUserControl; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  CParamKnobGraphics mGraphics;
  CButtonUserControl mUserControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
