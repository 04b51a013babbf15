#pragma once
// CButton: the push button widget with a caption, an enabled state and a click event. Each click runs
// the OnClicked hook (for subclasses such as the action button), then the click event.
//
// No native button exists on this platform yet: the caption and the enabled state are kept by the
// object, nothing is drawn, and a click arrives only through Click, as the platform's click routing will
// deliver it.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

class CButton
{
public:
  // Empty caption, enabled.
  CButton();
  CButton(CButton const&) = delete;
  CButton& operator=(CButton const&) = delete;
  virtual ~CButton();

  // Stores the caption (null counts as empty).
  void SetText(char const* text);
  char const* GetText() const { return mCaption.GetText(); }

  // When the state changes: stores it and notifies the enable-changed event.
  void Enable(bool enabled);
  bool IsEnabled() const { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() { return mEnableChangedEvent; }

  // Notified after every click.
  Core::IEventProvider& GetClickEvent() { return mClickEvent; }
  // A click on the button: OnClicked, then the click event. A disabled button ignores clicks.
  void Click();

protected:
  // Called on every click before the click event fires; does nothing here.
  virtual void OnClicked();

private:
  Core::CEventProvider mClickEvent;
  Core::CEventProvider mEnableChangedEvent;
  Core::CCharString mCaption;
  bool mEnabled;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
