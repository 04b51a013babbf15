#pragma once
// CDefaultButtonManager: one per window; makes the focused registered push button the window's default
// button, so the default follows the keyboard focus among the registered buttons. The registered buttons
// must outlive the manager (its destructor unregisters from their focus-changed events).

#include <utility>
#include <vector>

#include "Corvel/Core/ICommand.h"

namespace Corvel {
namespace GUI {

class IButton;

class CDefaultButtonManager
{
public:
  // Runs on every focus change of its button and makes it the default.
  class CButtonFocusCommand : public Core::ICommand
  {
  public:
    CButtonFocusCommand(CDefaultButtonManager& manager, IButton& button) : mManager(manager), mButton(button) {}
    void Execute() override;

  private:
    CDefaultButtonManager& mManager;
    IButton& mButton;
  };

  CDefaultButtonManager();
  ~CDefaultButtonManager();
  CDefaultButtonManager(CDefaultButtonManager const&) = delete;
  CDefaultButtonManager& operator=(CDefaultButtonManager const&) = delete;

  void AddButton(IButton& button);
  // Null only forgets the current default. Otherwise registers the button when new, takes the role from the
  // previous default and gives it to the button.
  void SetDefaultButton(IButton* button);
  IButton* GetDefaultButton() const { return mDefault; }
  // Removes every focus command from its button's event (deleting it) and empties the list.
  void UnregisterAll();

private:
  IButton* mDefault;
  std::vector<std::pair<IButton*, CButtonFocusCommand*>> mRegistrations;
};

} // namespace GUI
} // namespace Corvel
