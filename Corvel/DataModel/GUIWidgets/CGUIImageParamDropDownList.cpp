/*
 * Lets the user pick a parameter position from a popup menu or step through the positions by key.
 * The action builds the menu afresh on each run, using mItemValue as a scratch parameter whose
 * text the viewer formats, so the real parameter changes only when an entry is chosen. The input
 * part works on the action's own control and forwards events to the button's user control.
 * Construction and destruction order matter, because the button holds a pointer to the action.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamDropDownList.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetKeys.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/GUI/OSX/CMenu.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CDropDownListButtonAction::CDropDownListButtonAction(GUI::CLightWidget* owner, Objects::ICaptureParam* param)
    : mEnabled(true),
      mExecutingCount(0),
      mOwner(owner),
      mControl(param),
      mTextViewer(&mItemValue)
{
}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

// Listeners are notified only of a real change, after the new value is in place.
void CDropDownListButtonAction::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  mEnableChangedEvent.Notify();
}

void CDropDownListButtonAction::Execute()
{
  // A count rather than a flag, so that a nested run neither announces a second start nor ends the
  // executing state early. The event fires only on the way from 0 to 1 and back to 0.
  if (mExecutingCount++ == 0)
    mExecutingChangedEvent.Notify();

  GUI::IWidget* host = mOwner != nullptr ? mOwner->GetHost() : nullptr;
  int const count = mControl.GetZoomedPositionsCount();
  Objects::ICaptureParam* param = mControl.GetParam();
  if (host != nullptr && count > 0 && param != nullptr)
  {
    // The scratch parameter takes over the real one's info first, so that the entry texts are
    // formatted from the same description.
    mItemValue.GetParamInfo().CopyFrom(param->GetInfo());
    // One position is one entry at position 0 (no division by count - 1 = 0).
    double const steps = count > 1 ? count - 1.0 : 1.0;
    GUI::CPopupMenu menu;
    for (int i = 0; i < count; ++i)
    {
      mItemValue.SetValue(mControl.PositionToValue(i / steps));
      Objects::CAction* item = new Objects::CAction();
      item->GetActionInfo().SetName(mTextViewer.GetValue());
      menu.AddActionItem(item, 1, "");
    }
    // Rounds to the nearest entry: with 5 positions, 0.5 gives trunc(0.5 * 4 + 0.5) = 2, the third
    // entry. With one position the result is 0.
    menu.CheckItem(static_cast<int>(std::trunc(mControl.GetPosition() * (count - 1) + 0.5)), true);
    // The capture spans the time the menu is shown. A result outside the entries, such as a
    // negative one, leaves the position as it was, but the capture is still closed.
    mControl.BeginCapture();
    Core::C2DSize const size = mOwner->GetSize();
    int const chosen = menu.ShowAt(host, mOwner->ClientToScreen(Core::C2DPoint(size.mWidth / 2, size.mHeight / 2)));
    if (chosen >= 0 && chosen < count)
      mControl.SetPosition(chosen / steps);
    mControl.EndCapture();
  }

  if (--mExecutingCount == 0)
    mExecutingChangedEvent.Notify();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* mouseDelegate,
                                                             GUI::IKeyboardTarget* keyboardDelegate,
                                                             Controls::IParamControl& control)
    : GUI::CMouseTarget(mouseDelegate), GUI::CKeyboardTarget(keyboardDelegate), mControl(control)
{
}

// The button's own handling runs first. The reset completes within this call, so no handler for
// the right release is needed.
void CSkinParamDropDownUserControl::OnRightButtonDown(GUI::IMouseEvent const& event)
{
  CMouseTarget::OnRightButtonDown(event);
  ParamWidget::ResetToDefaultInGesture(mControl);
}

// With 5 positions one step moves by 1 / 4 = 0.25. The capture is opened even with fewer than two
// positions, because OnKeyUp closes it without looking at the count.
void CSkinParamDropDownUserControl::Step(double steps)
{
  mControl.BeginCapture();
  int const positions = mControl.GetPositionsCount();
  if (positions >= 2)
    mControl.SetPosition(mControl.GetPosition() + steps / (positions - 1));
}

void CSkinParamDropDownUserControl::OnKeyDown(GUI::IKeyEvent const& event)
{
  double const n = 1.0;  // the platform repeats a held key as separate key downs
  double const towardsMax = mControl.IsReversed() ? -n : n;
  switch (event.GetKeyCode())
  {
  // Up and Left step towards position 0 because the menu lists that entry first; on the knob these
  // two keys move in opposite directions.
  case ParamWidget::kKeyUp:
  case ParamWidget::kKeyLeft:
    Step(-n);
    break;
  case ParamWidget::kKeyDown:
  case ParamWidget::kKeyRight:
    Step(n);
    break;
  case ParamWidget::kKeyCharacter:
    switch (event.GetCharacter())
    {
    case 'd':
    case 'D':
      mControl.ResetToDefault();
      break;
    case '+':
      Step(towardsMax);
      break;
    case '-':
      Step(-towardsMax);
      break;
    default:
      break;
    }
    break;
  default:
    break;
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(GUI::IKeyEvent const& event)
{
  if (WantsKey(event))
    mControl.EndCapture();
  CKeyboardTarget::OnKeyUp(event);
}

// Must cover each key that steps in OnKeyDown: OnKeyUp closes the capture only for wanted keys, so
// a key left out here could leave its gesture open.
bool CSkinParamDropDownUserControl::WantsKey(GUI::IKeyEvent const& event)
{
  switch (event.GetKeyCode())
  {
  case ParamWidget::kKeyUp:
  case ParamWidget::kKeyDown:
  case ParamWidget::kKeyLeft:
  case ParamWidget::kKeyRight:
    return true;
  case ParamWidget::kKeyCharacter:
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
    case 'd':
    case 'D':
      return true;
    default:
      break;
    }
    break;
  default:
    break;
  }
  return CKeyboardTarget::WantsKey(event);
}

CGUIImageParamDropDownList::CGUIImageParamDropDownList(Objects::ICaptureParam* param)
    : Private::SDropDownActionHolder(param),
      CGUIImageActionButton(&mAction),
      mDropDownControl(&GetUserControl(), &GetUserControl(), mAction.GetControl())
{
  // The holder base had to build the action with a null owner, since the widget did not exist yet.
  // Until this call Execute would find no host and show no menu.
  mAction.SetOwner(this);
  ParamWidget::AttachInputParts(*this, &mDropDownControl, &mDropDownControl);
}

CGUIImageParamDropDownList::~CGUIImageParamDropDownList()
{
  // mDropDownControl is destroyed right after this body, while the button base lives on for a
  // while. Its own user control is therefore attached again, so that the base is not left with a
  // dangling part.
  ParamWidget::AttachInputParts(*this, &GetUserControl(), &GetUserControl());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
