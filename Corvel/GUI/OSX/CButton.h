#pragma once
// CButton: the native push button (an NSButton of the run-time class "CButton") with a caption, a click
// event and the default-button role of its window. CCheckBoxBase: the native two-state check box, drawn as
// a switch or as a push-on/push-off button, reporting clicks to the handler of its subclass. Both reach
// their owner through an action target whose "onAction:" runs the widget's click command. Setters called
// before the view exists store their value; creating the view applies the stored caption, look and
// default flag.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/IButton.h"
#include "Corvel/GUI/OSX/CWidget.h"

namespace Corvel {
namespace GUI {

// What a check box tells its owner about a click.
class IButtonEventsHandler
{
public:
  virtual void OnButtonClicked() = 0;
  virtual ~IButtonEventsHandler() = default;
};

namespace Widgets {

class CButton : public CWidget, public virtual IButton
{
public:
  // Empty caption, not default, 80 by 25 pixels, able to take the keyboard focus.
  CButton();
  ~CButton() override;

  // Virtual operations added to CWidget's, in slot order.
  void SetDefault(bool isDefault) override;
  // A real click on the native button: its action runs. Without a view the click handling runs directly
  // (an enabled button only).
  virtual void Click();
  // Called on every click before the click event fires; does nothing here.
  virtual void OnClicked();

  bool CreateNative(IWidget* parent) override;
  // Stores the caption (null counts as empty) and shows it as the title.
  void SetText(char const* text);
  char const* GetText() const { return mCaption.GetText(); }
  bool IsDefault() const { return mDefault; }
  // Notified after every click.
  Core::IEventProvider& GetClickEvent() { return mClickEvent; }

private:
  void OnClickCommand();

  Core::CEventProvider mClickEvent;
  Core::TCommand<CButton> mClickCommand;
  id mActionTarget;
  Core::CCharString mCaption;
  bool mDefault;
};

class CCheckBoxBase : public CWidget
{
public:
  // Empty caption, switch look, 18 by 18 pixels, able to take the keyboard focus.
  CCheckBoxBase();
  ~CCheckBoxBase() override;

  // Virtual operation added to CWidget's.
  virtual IButtonEventsHandler* GetEventsHandler() = 0;

  bool CreateNative(IWidget* parent) override;
  // Push on/push off with the rounded bezel (true) or a switch (false; the bezel stays as it was).
  void SetPushButtonLook(bool on);
  bool GetPushButtonLook() const { return mPushButtonLook; }
  void SetText(char const* text);
  char const* GetText() const { return mCaption.GetText(); }
  // The native state is on.
  bool IsChecked();
  void SetChecked(bool checked);
  // Notified after every click.
  Core::IEventProvider& GetStateChangedEvent() { return mStateChangedEvent; }

private:
  void OnClickCommand();
  void ApplyLook();

  Core::CEventProvider mStateChangedEvent;
  Core::TCommand<CCheckBoxBase> mClickCommand;
  id mActionTarget;
  bool mPushButtonLook;
  Core::CCharString mCaption;
};

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
