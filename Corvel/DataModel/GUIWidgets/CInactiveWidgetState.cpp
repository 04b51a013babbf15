/*
 * Turns a widget's enabled flag into a value that can select an image suffix, computed by Update
 * at construction and again on each state-changed event of the widget.
 */
#include "Corvel/DataModel/GUIWidgets/CInactiveWidgetState.h"

#include "Corvel/GUI/ILightWidget.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace InactiveWidget {

char const* GetStateSuffix(int state)
{
  static char const* const kSuffixes[kStatesCount] = {"_disabled", ""};
  return state >= 0 && state < kStatesCount ? kSuffixes[state] : nullptr;
}

} // namespace InactiveWidget

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget* widget)
    : Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>(InactiveWidget::kActive),
      mUpdateCommand(this, &CInactiveWidgetState::Update),
      mWidget(widget)
{
  mWidget->GetState().GetValueChangedEvent().AddListener(&mUpdateCommand);
  Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
  // The command is a member and dies with this object, so it must leave the event first; this uses
  // mWidget, which must still exist.
  mWidget->GetState().GetValueChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
}

void CInactiveWidgetState::Update()
{
  SetValue(mWidget->IsEnabled() ? InactiveWidget::kActive : InactiveWidget::kInactive);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
