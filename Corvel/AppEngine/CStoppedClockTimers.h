#pragma once
// CStoppedClockTimers: a timer provider whose timers never fire, for building a skin model outside an
// application (command-line tools, fuzz targets). It deletes the commands still registered when destroyed.

#include <algorithm>
#include <vector>

#include "Corvel/Core/ICommand.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace AppEngine {

class CStoppedClockTimers : public System::ITimerProvider
{
public:
  ~CStoppedClockTimers() override
  {
    for (Core::ICommand* command : mCommands)
      delete command;
  }
  void RegisterTimer(int, Core::ICommand* command) override { mCommands.push_back(command); }
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    mCommands.erase(std::remove(mCommands.begin(), mCommands.end(), command), mCommands.end());
    if (destroy)
      delete command;
  }

private:
  std::vector<Core::ICommand*> mCommands;
};

} // namespace AppEngine
} // namespace Corvel
