#pragma once
// A list that collects the commands opening windows and widgets of a skin build. The elements handler is
// the transient list of one build (it runs the commands at the end of the build); a window controller is a
// lasting list that runs them when its window is first shown.

namespace Corvel {
namespace Core {
class ICommand;
} // namespace Core
namespace GUI {
class IObject;
} // namespace GUI

namespace AppEngine {

class ISkinWidgetOpenList
{
public:
  // Takes ownership of the command; the widget is the key of the pair, not owned.
  virtual void AddOpenCommand(GUI::IObject* widget, Core::ICommand* command) = 0;
  // Deletes the command of the first pair of that widget and removes the pair; nothing when absent.
  virtual void RemoveOpenCommand(GUI::IObject* widget) = 0;
  // Returns whether the list lives only for the build (the handler) rather than as long as its window.
  virtual bool IsTransientOpenList() = 0;
  virtual ~ISkinWidgetOpenList() {}
};

} // namespace AppEngine
} // namespace Corvel
