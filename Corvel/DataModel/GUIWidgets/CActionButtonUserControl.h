#pragma once
// CActionButtonUserControl: the mouse and keyboard behaviour of the action buttons. A press pushes the
// button and a release over it runs the action (or the press does, with execute-on-mouse-down); a press
// dragged off the button and released outside runs nothing, and the button shows pushed again when the
// pointer comes back during the press. Return pushes the button and its release runs the action. Every
// run is bracketed by the action control's capture. GUI thread only.

#include "Corvel/DataModel/Controls/CActionControl.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CInputTargets.h"

namespace Corvel {
namespace GUI {
class ILightWidget;
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {

class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  // The delegates receive every event after this control's own handling (null: none). widget, control
  // and state are not owned and must outlive the control.
  CActionButtonUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keyboardDelegate,
                           GUI::ILightWidget* widget, Controls::CActionControl* control,
                           CPushableWidgetState* state);
  ~CActionButtonUserControl() override;

  void OnLeftButtonDown(GUI::IMouseEvent const& event) override;
  void OnLeftButtonUp(GUI::IMouseEvent const& event) override;
  void OnLeftDoubleClick(GUI::IMouseEvent const& event) override;
  void OnMouseEnter(GUI::IMouseEvent const& event) override;
  void OnMouseLeave(GUI::IMouseEvent const& event) override;

  bool WantsKey(GUI::IKeyEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;

  // Runs the action on the press instead of the release (attribute "execute_on_mouse_down").
  void SetExecuteOnMouseDown(bool on) { mExecuteOnMouseDown = on; }
  bool GetExecuteOnMouseDown() const { return mExecuteOnMouseDown; }

private:
  bool ShowsPushed() const;
  void Push();
  void Release();
  // Releases a button that shows pushed and then, when runAction holds and the action does not run on
  // the press, runs it.
  void Finish(bool runAction);
  void RunAction();

  GUI::ILightWidget* mWidget;  // not owned
  bool mRePushOnEnter;
  bool mExecuteOnMouseDown;
  Controls::CActionControl* mControl;  // not owned
  CPushableWidgetState* mState;        // not owned
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
