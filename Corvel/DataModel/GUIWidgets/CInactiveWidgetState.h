#pragma once
// CInactiveWidgetState: the state value of a display-only widget (image meter): 1 active (plain image)
// while the widget is enabled, 0 inactive ("_disabled" image) otherwise. GUI thread only.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IUpdate.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"

namespace Corvel {
namespace GUI {
class ILightWidget;
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {

namespace InactiveWidget {

enum EStateValue : int32_t
{
  kInactive = 0,
  kActive = 1
};

constexpr int kStatesCount = 2;

// The image-name suffix of a state ("" for active); null outside 0..1.
char const* GetStateSuffix(int state);

} // namespace InactiveWidget

class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate
{
public:
  // widget is not owned and must outlive the state; the value is computed once here.
  explicit CInactiveWidgetState(GUI::ILightWidget* widget);
  ~CInactiveWidgetState() override;
  CInactiveWidgetState(CInactiveWidgetState const&) = delete;
  CInactiveWidgetState& operator=(CInactiveWidgetState const&) = delete;

  // 1 when the widget is enabled, else 0.
  void Update() override;

private:
  Core::TCommand<CInactiveWidgetState> mUpdateCommand;  // on the widget's state-changed event
  GUI::ILightWidget* mWidget;                           // not owned
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
