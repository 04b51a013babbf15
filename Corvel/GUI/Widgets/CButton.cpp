/*
 * Keeps a button's caption and enabled state, and turns each accepted click into a hook call and
 * an event.
 */
#include "Corvel/GUI/Widgets/CButton.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

CButton::CButton() : mEnabled(true) {}

CButton::~CButton() = default;

void CButton::SetText(char const* text)
{
  mCaption = text != nullptr ? text : "";
}

void CButton::Enable(bool enabled)
{
  // Repeating the current state notifies nobody.
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  mEnableChangedEvent.Notify();
}

void CButton::Click()
{
  if (!mEnabled)
    return;
  OnClicked();
  mClickEvent.Notify();
}

void CButton::OnClicked() {}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
