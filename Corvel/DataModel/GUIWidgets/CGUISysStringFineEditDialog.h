#pragma once
// CGUISysStringFineEditDialog: a small tool window with one edit box in which the user types the text of a
// string object; every keystroke writes the string. Its title is the string's name; the edit box takes the
// focus with its text selected. Return, Escape, a click elsewhere (focus or key status lost) close it; the
// text typed stays. The string is held in one gesture from the window's creation to its destruction.
//
// The opener owns the object (FineEditDialog::Show shows it) and deletes it at its next opening or with
// itself; the dialog only destroys its native window. The string is not owned and must outlive the dialog.
// GUI thread only.

#include <memory>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysStringEditBox.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace Layout {
class ILayoutCell;
} // namespace Layout

namespace DataModel {
namespace GUIWidgets {

class CGUISysStringFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  // string must not be null.
  explicit CGUISysStringFineEditDialog(Objects::ICaptureString* string);
  ~CGUISysStringFineEditDialog() override;

  // The edit box's width, keeping its height (110 by default).
  void SetEditWidth(int width);

  // A tool panel (titled + utility) without zoom and minimise buttons.
  bool CreateNative(void* parentWindow) override;
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
  // Begins the gesture, builds the content and registers the close triggers; false without content.
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  // Ends the gesture.
  void OnDestroy(GUI::IEvent const& event) override;
  // The native window went away: ends the gesture.
  void OnNativeDestroy(GUI::INativeEvent& event) override;

  // Destroys the native window, once the input event being dispatched (if any) has been handled.
  void CloseNow();

  CGUISysStringEditBox& GetEditBox() { return mEditBox; }

private:
  void OnKeyStatusChanged();
  void RemoveCloseTriggers();
  // Escape typed into the edit box (the field keeps the key from the window).
  void OnEditBoxInput(GUI::IEvent const& event);
  void EndEdit();

  CGUISysStringEditBox mEditBox;
  Core::TCommand<CGUISysStringFineEditDialog> mKeyStatusCommand;
  Core::TCommand<CGUISysStringFineEditDialog> mCloseCommand;
  Core::TArgCommand<CGUISysStringFineEditDialog, GUI::IEvent const&> mEditBoxInputCommand;
  Objects::ICaptureString* mString;  // not owned
  std::unique_ptr<Layout::ILayoutCell> mLayout;
  std::shared_ptr<void> mAlive;  // lets a posted close know the dialog still exists
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
