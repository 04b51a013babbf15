#pragma once
// CGUIImageParamDropDownList: the widget of "IMAGE_PARAM_MENU_BUTTON", an image action button whose action
// (CDropDownListButtonAction) pops up a menu of every position of a parameter by its value text, the
// current one checked, and sets the parameter to the chosen entry in one gesture. CSkinParamDropDownUserControl,
// in front of the button's own input handling, adds key steps through the entries and reset to default.
//
// GUI thread only.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Controls/CBaseParamTextViewer.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageActionButton.h"
#include "Corvel/DataModel/Objects/CActionInfo.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CDropDownListButtonAction : public virtual Objects::IConstAction, public virtual Core::IEnable
{
public:
  // param is not owned and must outlive the action; owner (not owned) is where the menu pops up.
  CDropDownListButtonAction(GUI::CLightWidget* owner, Objects::ICaptureParam* param);
  ~CDropDownListButtonAction() override;
  CDropDownListButtonAction(CDropDownListButtonAction const&) = delete;
  CDropDownListButtonAction& operator=(CDropDownListButtonAction const&) = delete;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  void Enable(bool enabled) override;
  Objects::IConstActionInfo const& GetInfo() const override { return mInfo; }
  // Pops up the menu of the positions at the owner's centre and sets the chosen one, in one gesture.
  // Nothing is shown without a hosting native widget or without positions.
  void Execute() override;
  bool IsExecuting() const override { return mExecutingCount != 0; }
  Core::IEventProvider& GetExecutingChangedEvent() override { return mExecutingChangedEvent; }

  void SetOwner(GUI::CLightWidget* owner) { mOwner = owner; }
  Controls::CParamControl& GetControl() { return mControl; }
  // Formats the entries; its converter is the widget's value format.
  Controls::CBaseParamTextViewer& GetTextViewer() { return mTextViewer; }

private:
  bool mEnabled;
  Core::CEventProvider mEnableChangedEvent;
  Objects::CActionInfo mInfo;
  Objects::CCaptureParam mItemValue;
  int32_t mExecutingCount;
  Core::CEventProvider mExecutingChangedEvent;
  GUI::CLightWidget* mOwner;  // not owned
  Controls::CParamControl mControl;
  Controls::CBaseParamTextViewer mTextViewer;
};

// Key steps through the entries and resets, in front of the action button's own handling.
class CSkinParamDropDownUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  // control is not owned and must outlive the part.
  CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseDelegate, GUI::IKeyboardTarget* keyboardDelegate,
                                Controls::IParamControl& control);

  void OnRightButtonDown(GUI::IMouseEvent const& event) override;
  void OnKeyDown(GUI::IKeyEvent const& event) override;
  void OnKeyUp(GUI::IKeyEvent const& event) override;
  bool WantsKey(GUI::IKeyEvent const& event) override;

private:
  // Opens the gesture and moves by steps entries when there are at least two.
  void Step(double steps);

  Controls::IParamControl& mControl;  // not owned
};

namespace Private {

// Holds the action so that it exists before the action button built on it.
struct SDropDownActionHolder
{
  explicit SDropDownActionHolder(Objects::ICaptureParam* param) : mAction(nullptr, param) {}
  CDropDownListButtonAction mAction;
};

} // namespace Private

class CGUIImageParamDropDownList : private Private::SDropDownActionHolder, public CGUIImageActionButton
{
public:
  // param is not owned and must outlive the widget.
  explicit CGUIImageParamDropDownList(Objects::ICaptureParam* param);
  ~CGUIImageParamDropDownList() override;

  CDropDownListButtonAction& GetAction() { return mAction; }
  Controls::CParamControl& GetParamControl() { return mAction.GetControl(); }

private:
  CSkinParamDropDownUserControl mDropDownControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
