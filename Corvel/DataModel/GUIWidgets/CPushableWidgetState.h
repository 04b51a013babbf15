#pragma once
// CPushableWidgetState: the state value of a widget that can be pushed (knob, slider, parameter button,
// joystick, action button). The value is the index of the state image to draw; it follows the light
// widget's own state and the widget's pushed flag:
//
//   0 disabled  "_disabled"   the widget is not enabled (even while pushed)
//   1 normal    (plain)       none of the below
//   2 focused   "_focus"      the widget has the keyboard focus
//   3 hover     "_hover"      the mouse is over the widget (shows before focus)
//   4 pushed    "_pushed"     a gesture is in progress, or the skin set it (shows before both)
//
// GUI thread only.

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

namespace PushableWidget {

enum EStateValue : int32_t
{
  kDisabled = 0,
  kNormal = 1,
  kFocused = 2,
  kMouseOver = 3,
  kPushed = 4
};

constexpr int kStatesCount = 5;

// The image-name suffix of a state ("" for normal); null outside 0..4.
char const* GetStateSuffix(int state);

} // namespace PushableWidget

// Suffixes of the image sets beside the state images: the filled part of linear widgets, the transparency
// mask and the mouse-hit mask.
constexpr char const* kSelectedImageSuffix = "_selected";
constexpr char const* kMaskImageSuffix = "_mask";
constexpr char const* kMouseMaskImageSuffix = "_mouse";

class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>,
                             public virtual Core::IUpdate
{
public:
  // widget is not owned and must outlive the state; the value is computed once here.
  explicit CPushableWidgetState(GUI::ILightWidget* widget);
  ~CPushableWidgetState() override;
  CPushableWidgetState(CPushableWidgetState const&) = delete;
  CPushableWidgetState& operator=(CPushableWidgetState const&) = delete;

  // Recomputes the value from the widget's state and the pushed flag.
  void Update() override;

  bool IsPushed() const { return mPushed; }
  // A change stores the flag, updates the value (its event first) and then fires the pushed-changed event.
  void SetPushed(bool pushed);

private:
  Core::TCommand<CPushableWidgetState> mUpdateCommand;  // on the widget's state-changed event
  GUI::ILightWidget* mWidget;                           // not owned
  bool mPushed;

public:
  Core::CEventProvider mPushedChangedEvent;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
