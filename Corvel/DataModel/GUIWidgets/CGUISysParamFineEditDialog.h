#pragma once
// CGUISysParamFineEditDialog: a small tool window with one edit box in which the user types a parameter's
// value. Its title is the parameter's name; the edit box takes the focus with its text selected and writes
// the typed text when the edit ends. Return, Escape, a click elsewhere (focus or key status lost) close
// it. The parameter is held in one gesture from the window's creation to its destruction, and the dialog
// follows the control to whatever parameter it is connected to.
//
// The opener owns the object (FineEditDialog::Show shows it) and deletes it at its next opening or with
// itself; the dialog only destroys its native window. The control is not owned and must outlive the dialog.
// GUI thread only.

#include <memory>

#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/IParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "Corvel/GUI/CWidgetEventsTarget.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace Layout {
class ILayoutCell;
} // namespace Layout

namespace DataModel {
namespace GUIWidgets {

class CGUISysParamFineEditDialog : public GUI::CWindow, public GUI::CWidgetEventsTarget
{
public:
  // control must not be null.
  explicit CGUISysParamFineEditDialog(Controls::IParamControl* control);
  ~CGUISysParamFineEditDialog() override;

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

  CGUISysParamTextEditBox& GetEditBox() { return mEditBox; }

private:
  void OnKeyStatusChanged();
  void OnParamChanged();
  void RemoveCloseTriggers();
  // Escape typed into the edit box (the field keeps the key from the window).
  void OnEditBoxInput(GUI::IEvent const& event);
  void EndEdit();

  CGUISysParamTextEditBox mEditBox;
  Core::TCommand<CGUISysParamFineEditDialog> mKeyStatusCommand;
  Core::TCommand<CGUISysParamFineEditDialog> mCloseCommand;
  Core::TArgCommand<CGUISysParamFineEditDialog, GUI::IEvent const&> mEditBoxInputCommand;
  Core::TCommand<CGUISysParamFineEditDialog> mParamChangedCommand;
  Controls::IParamControl* mControl;  // not owned
  std::unique_ptr<Layout::ILayoutCell> mLayout;
  std::shared_ptr<void> mAlive;  // lets a posted close know the dialog still exists
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
