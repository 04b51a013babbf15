/*
 * Returns a window move to the platform's default handling, but only if the event carries a native
 * event.
 */
#include "Corvel/GUI/CNativeTargets.h"

#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

void CNativeWidgetEventsHandler::OnMovedToWindow(IEvent const& event)
{
  if (INativeEvent* native = event.GetNativeEvent())
    mWindowProc->CallNativeDefault(*native);
}

} // namespace GUI
} // namespace Corvel
