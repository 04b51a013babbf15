#pragma once
// The invisible controls: mouse- and keyboard-sensitive areas that draw nothing and otherwise behave
// exactly like their image counterparts (same input part, control, widget state and gestures). The
// element sizes them from "width" and "height".
//
//   CGUIInvisibleActionButton        "INVISIBLE_ACTION_BUTTON"        CActionButtonUserControl
//   CGUIInvisibleParamButton         "INVISIBLE_PARAM_BUTTON"         CButtonUserControl
//   CGUIInvisibleParamDropDownList   "INVISIBLE_PARAM_MENU_BUTTON"    CDropDownListButtonAction
//   CGUIInvisibleParamToggleSwitch   "INVISIBLE_PARAM_TOGGLE_SWITCH"  CToggleSwitchUserControl
//
// The invisible parameter button sets no positions count: it steps through the positions of its viewer
// configuration, so on a real parameter without one it never steps.
//
// GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CActionControl.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CActionButtonUserControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamToggleSwitch.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DEmptyGraphics.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUIInvisibleActionButton : public GUI::CLightWidget
{
public:
  // action is not owned and must outlive the button.
  explicit CGUIInvisibleActionButton(Objects::IConstAction* action);
  ~CGUIInvisibleActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  // The widget is enabled exactly while the action is.
  void OnActionEnabledChanged();

  Controls::CActionControl& GetControl() { return mControl; }
  CPushableWidgetState& GetPushableState() { return mState; }
  CActionButtonUserControl& GetUserControl() { return mUserControl; }

private:
  Controls::CActionControl mControl;
  CPushableWidgetState mState;
  Graphics::C2DEmptyGraphics mGraphics{true, true};  // transparent, hits its whole area
  CActionButtonUserControl mUserControl;
  Core::TCommand<CGUIInvisibleActionButton> mEnableCommand;
};

class CGUIInvisibleParamButton : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the button.
  explicit CGUIInvisibleParamButton(Objects::ICaptureParam* param);
  ~CGUIInvisibleParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  void SetLoop(bool loop) { mUserControl.SetLoop(loop); }
  bool GetLoop() const { return mUserControl.GetLoop(); }

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }
  CButtonUserControl& GetUserControl() { return mUserControl; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  Graphics::C2DEmptyGraphics mGraphics{true, true};  // transparent, hits its whole area
  CButtonUserControl mUserControl;
};

class CGUIInvisibleParamToggleSwitch : public GUI::CLightWidget
{
public:
  // param is not owned and must outlive the switch.
  explicit CGUIInvisibleParamToggleSwitch(Objects::ICaptureParam* param);
  ~CGUIInvisibleParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &mGraphics; }

  Controls::CParamControl& GetControl() { return mControl; }
  CPushableWidgetState& GetWidgetState() { return mState; }

private:
  Controls::CParamControl mControl;
  CPushableWidgetState mState;
  Graphics::C2DEmptyGraphics mGraphics{true, true};  // transparent, hits its whole area
  CToggleSwitchUserControl mUserControl;
};

class CGUIInvisibleParamDropDownList : private Private::SDropDownActionHolder, public CGUIInvisibleActionButton
{
public:
  // param is not owned and must outlive the widget.
  explicit CGUIInvisibleParamDropDownList(Objects::ICaptureParam* param);
  ~CGUIInvisibleParamDropDownList() override;

  CDropDownListButtonAction& GetAction() { return mAction; }
  Controls::CParamControl& GetParamControl() { return mAction.GetControl(); }

private:
  CSkinParamDropDownUserControl mDropDownControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
