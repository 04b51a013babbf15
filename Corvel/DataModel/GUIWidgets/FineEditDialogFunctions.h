#pragma once
// What the two fine-edit dialogs and their openers share: showing a dialog at a point of the opening light
// widget, and closing a dialog later through its window's thread invoker without outliving it.
//
// GUI thread only.

#include <memory>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/GUI/OSX/CWindow.h"

namespace Corvel {
namespace GUI {
class CLightWidget;
namespace Widgets {
class CTextEditBoxBase;
} // namespace Widgets
} // namespace GUI
namespace Layout {
class ILayoutCell;
} // namespace Layout

namespace DataModel {
namespace GUIWidgets {
namespace FineEditDialog {

// Default width of a dialog's edit box, in pixels.
constexpr int kDefaultEditWidth = 110;

// The opener's steps after creating the dialog object: hides it, creates it owned by the native widget
// that hosts opener (or without owner when there is none), moves its top-left corner to pointInOpener
// (opener coordinates) in screen coordinates, brings it to the front and shows it. False when the window
// could not be created.
bool Show(GUI::CWindow& dialog, GUI::CLightWidget& opener, Core::C2DPoint const& pointInOpener);

// Creates box in the dialog's content widget, centred in an auto-sized row with a margin of 2, sizes the
// dialog to the row and gives the box the focus. With keepBoxSize the box never gets smaller than its
// size now. Returns the row (owned by the caller), or null when the dialog has no content widget.
Layout::ILayoutCell* LayOutEditBox(GUI::CWindow& dialog, GUI::Widgets::CTextEditBoxBase& box, bool keepBoxSize);

// Whether event is the native key down of Escape.
bool IsEscapeKeyDown(GUI::IEvent const& event);

// Posts close to window's thread invoker. The command runs only while alive still has an owner: a dialog
// deleted before the invoker runs its queue is not touched.
void PostClose(GUI::CWindow& window, Core::ICommand& close, std::shared_ptr<void> const& alive);

} // namespace FineEditDialog
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
