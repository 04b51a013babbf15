/*
 * Wires input parts to controls and widget state behind an empty drawer, so that an area reacts
 * without showing anything. Constructors attach the input part and the drawer; destructors undo
 * both while the members still exist. The drop-down list builds on the action button, putting its
 * own input part in front of the button's.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction* action)
    : mControl(action),
      mState(this),
      mUserControl(nullptr, nullptr, this, &mControl, &mState),
      mEnableCommand(this, &CGUIInvisibleActionButton::OnActionEnabledChanged)
{
  ConnectGraphics();
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  mControl.GetEnableChangedEvent().AddListener(&mEnableCommand);
  // The event reports later changes only, so the action's present state is taken over once by
  // hand.
  OnActionEnabledChanged();
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
  // mEnableCommand is declared after mControl and so destroyed before it; the event must not keep
  // it until then.
  mControl.GetEnableChangedEvent().RemoveAllListenersOf(&mEnableCommand);
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

void CGUIInvisibleActionButton::OnActionEnabledChanged()
{
  Enable(mControl.IsEnabled());
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Objects::ICaptureParam* param)
    : mControl(param), mState(this), mUserControl(nullptr, nullptr, *this, mControl, mState)
{
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  ConnectGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Objects::ICaptureParam* param)
    : mControl(param), mState(this), mUserControl(nullptr, nullptr, *this, mControl, mState)
{
  ParamWidget::AttachInputParts(*this, &mUserControl, &mUserControl);
  // The two positions are the 0.0 and 1.0 that the input part sets.
  mControl.SetPositionsCount(2);
  ConnectGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
  ParamWidget::DetachInputParts(*this);
  DisconnectGraphics();
}

// The holder is the first base, so mAction exists before the button takes its address and outlives
// the button. mDropDownControl gets the button's input part as its delegate and replaces it as the
// widget's target.
CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(Objects::ICaptureParam* param)
    : Private::SDropDownActionHolder(param),
      CGUIInvisibleActionButton(&mAction),
      mDropDownControl(&GetUserControl(), &GetUserControl(), mAction.GetControl())
{
  ParamWidget::AttachInputParts(*this, &mDropDownControl, &mDropDownControl);
  mAction.SetOwner(this);
}

CGUIInvisibleParamDropDownList::~CGUIInvisibleParamDropDownList()
{
  // Puts the button's own part back, since mDropDownControl is destroyed before the base
  // destructor detaches the input.
  ParamWidget::AttachInputParts(*this, &GetUserControl(), &GetUserControl());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
