#pragma once
// The controller of a window element. It keeps the commands that open the window and its content until
// the window is first shown, centres a window whose position the skin left open when its native window
// appears, and keeps the modal flag. The skin model owns it as a disconnectable: once the model is
// released the controller has no window and its operations do nothing.

#include <cstddef>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/ISkinWidgetOpenList.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IDisconnect.h"

namespace Corvel {
namespace Containers {
class IConstNamedAttributes;
} // namespace Containers
namespace GUI {
class IWindow;
} // namespace GUI

namespace AppEngine {

class CSkinModelFactory;

// Centres the window on the screen along the axes whose flag is set; the other coordinate keeps its value.
class CenterWindowCommand : public Core::ICommand
{
public:
  explicit CenterWindowCommand(GUI::IWindow* window)
      : mCenterHorizontally(false), mCenterVertically(false), mWindow(window)
  {
  }
  void Execute() override;

  bool mCenterHorizontally;
  bool mCenterVertically;
  GUI::IWindow* mWindow;  // not owned
};

class CWindowController : public Core::IDisconnect, public ISkinWidgetOpenList
{
public:
  explicit CWindowController(GUI::IWindow* window);
  // Forgets the window.
  void Disconnect() override;
  // Deletes every command still pending.
  ~CWindowController() override;
  CWindowController(CWindowController const&) = delete;
  CWindowController& operator=(CWindowController const&) = delete;

  // Runs command at once (and deletes it) when the native window exists, else keeps it under widget.
  void AddOpenCommand(GUI::IObject* widget, Core::ICommand* command) override;
  void RemoveOpenCommand(GUI::IObject* widget) override;
  bool IsTransientOpenList() override { return false; }
  // Runs the pending commands in order, deleting each after it ran.
  virtual void RunOpenCommands();

  // Opens (the pending commands), centres a newly created native window and shows it, modal when the flag
  // is set; always true (a post-open command).
  bool Show();
  bool IsVisible();
  // Shows as Show does, or hides the window and ends its modal state.
  void SetVisible(bool visible);
  bool IsModal() { return mModal; }
  // With a window, its modal state becomes (visible and modal).
  void SetModal(bool modal);

  GUI::IWindow* GetWindow() { return mWindow; }
  void SetCenterFlags(bool horizontally, bool vertically);
  bool IsCenteredHorizontally() const { return mCenterCommand.mCenterHorizontally; }
  bool IsCenteredVertically() const { return mCenterCommand.mCenterVertically; }
  std::size_t GetPendingCount() const { return mOpenCommands.size(); }

private:
  void SetWindowModal(bool modal);

  CenterWindowCommand mCenterCommand;
  bool mModal;
  GUI::IWindow* mWindow;  // not owned
  std::vector<std::pair<GUI::IObject*, Core::ICommand*>> mOpenCommands;  // commands owned
};

// The opacity attribute name: a percentage when its text holds "%" (unreadable: 100), else a fraction
// (unreadable: 1), clamped to 0..1; 1 when absent.
double ReadOpacityAttribute(Containers::IConstNamedAttributes const& attributes, char const* name);

// The window element's options that need no handler, in order: the controller is created for window and
// handed to the model (owned); "visible" (when present: shown unless exactly "false"); "modal" (when exactly
// "true" the window starts hidden with no modal state; then the flag is stored); "enabled" and its
// ".enabled" object; "opacity" (when not empty); "title" (absent: empty); "h_position" and "v_position"
// (base 10, when not empty) replace the position's coordinates, and each absent or empty one centres the
// window along its axis. The result is false when a model registration failed; the controller is returned
// whatever the result and stays owned by the model.
bool ApplyWindowControllerOptions(CSkinModelFactory& factory, GUI::IWindow& window,
                                  Containers::IConstNamedAttributes const& attributes,
                                  CWindowController*& controller);

} // namespace AppEngine
} // namespace Corvel
