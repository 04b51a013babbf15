/*
 * Moves the default role between buttons: AddButton hangs a focus command on the button's event,
 * and that command calls back into SetDefaultButton when the focus changes.
 */
#include "Corvel/GUI/CDefaultButtonManager.h"

#include "Corvel/GUI/IButton.h"

namespace Corvel {
namespace GUI {

void CDefaultButtonManager::CButtonFocusCommand::Execute()
{
  mManager.SetDefaultButton(&mButton);
}

CDefaultButtonManager::CDefaultButtonManager() : mDefault(nullptr)
{
}

CDefaultButtonManager::~CDefaultButtonManager()
{
  UnregisterAll();
}

void CDefaultButtonManager::AddButton(IButton& button)
{
  CButtonFocusCommand* command = new CButtonFocusCommand(*this, button);
  button.GetFocusChangedEvent().AddListener(command);
  // The pair is kept because UnregisterAll needs both the button, to reach its event, and the
  // command, to name the listener to remove.
  mRegistrations.emplace_back(&button, command);
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
  if (button == nullptr)
  {
    mDefault = nullptr;
    return;
  }
  bool registered = false;
  for (auto const& registration : mRegistrations)
    registered = registered || registration.first == button;
  if (!registered)
    AddButton(*button);
  // Clearing comes before setting, so choosing the current default again still ends with it
  // marked.
  if (mDefault != nullptr)
    mDefault->SetDefault(false);
  button->SetDefault(true);
  mDefault = button;
}

void CDefaultButtonManager::UnregisterAll()
{
  for (auto& registration : mRegistrations)
  {
    Core::ICommand* command = registration.second;
    registration.first->GetFocusChangedEvent().RemoveListener(command, true);
  }
  mRegistrations.clear();

}

} // namespace GUI
} // namespace Corvel
