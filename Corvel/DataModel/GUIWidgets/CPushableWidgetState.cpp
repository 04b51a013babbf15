/*
 * Reduces the widget's enabled, mouse-over and focus flags and a pushed flag kept here to one
 * state value. Changes on the widget arrive through a listener and changes of the pushed flag
 * through SetPushed; both end in Update, which works the value out afresh.
 */
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"

#include "Corvel/GUI/ILightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace PushableWidget {

char const* GetStateSuffix(int state)
{
  // The order must match EStateValue, since the state is the index: 3 gives "_hover".
  static char const* const kSuffixes[kStatesCount] = {"_disabled", "", "_focus", "_hover", "_pushed"};
  return state >= 0 && state < kStatesCount ? kSuffixes[state] : nullptr;
}

} // namespace PushableWidget

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget* widget)
    : Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>(PushableWidget::kNormal),
      mUpdateCommand(this, &CPushableWidgetState::Update),
      mWidget(widget),
      mPushed(false)
{
  mWidget->GetState().GetValueChangedEvent().AddListener(&mUpdateCommand);
  Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
  mWidget->GetState().GetValueChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
}

// The first test that holds wins. The pushed flag itself is not cleared while disabled, so a
// widget enabled again with it still set shows as pushed.
void CPushableWidgetState::Update()
{
  PushableWidget::EStateValue value = PushableWidget::kNormal;
  if (!mWidget->IsEnabled())
    value = PushableWidget::kDisabled;
  else if (mPushed)
    value = PushableWidget::kPushed;
  else if (mWidget->IsMouseOver())
    value = PushableWidget::kMouseOver;
  else if (mWidget->HasFocus())
    value = PushableWidget::kFocused;
  SetValue(value);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
  // Setting the same flag again fires no event.
  if (pushed == mPushed)
    return;
  mPushed = pushed;
  Update();
  mPushedChangedEvent.Notify();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
