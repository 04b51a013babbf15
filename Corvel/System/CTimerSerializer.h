#pragma once
// CTimerSerializer: multiplexes any number of periodic clients onto one timer of a base provider. Client
// periods are rounded up to a multiple of 10 ms (at least 10); the base timer runs with the greatest common
// divisor of them, and each tick adds the base period to every client's elapsed time and runs the clients
// whose period has passed. Every message loop embeds one.
//
// Not synchronised: registration, removal, enabling and ticks happen on the base provider's thread (or the
// caller serialises them). The destructor does not unregister from the base provider: disable the
// serializer or stop its provider first.

#include <list>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace System {

class CTimerSerializer : public virtual Core::ICommand, public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  // The grain of client periods and the shortest base period, in ms.
  static constexpr int kPeriodGrainMs = 10;

  // No clients, enabled; nothing is registered on baseProvider yet.
  explicit CTimerSerializer(ITimerProvider* baseProvider);
  ~CTimerSerializer() override;

  CTimerSerializer(CTimerSerializer const&) = delete;
  CTimerSerializer& operator=(CTimerSerializer const&) = delete;

  // The base tick.
  void Execute() override;
  // Appends a client (period rounded up to the grain, at least one grain); a command registered twice
  // runs twice per period. A null command is ignored.
  void RegisterTimer(int periodMs, Core::ICommand* command) override;
  // Removes the first client entry of command.
  void UnregisterTimer(Core::ICommand* command, bool destroy) override;
  // Registers on the base provider (enabled with clients) or unregisters from it, then fires the event.
  void Enable(bool enabled) override;
  bool IsEnabled() override;
  Core::IEventProvider& GetEnableChangedEvent() override;

  // Moves the base timer to provider.
  void SetTimerProvider(ITimerProvider* provider);
  // Every client starts its period again.
  void ResetClients();

private:
  struct SClient
  {
    Core::ICommand* mCommand;
    int mElapsed;
    int mPeriod;
  };
  typedef std::list<SClient> ClientList;

  void ChangeBasePeriod(int basePeriod);

  ClientList mClients;
  ClientList::iterator mNext;  // next client of the tick in progress
  int mBasePeriod;
  ITimerProvider* mBaseProvider;
  bool mEnabled;
  Core::CEventProvider mEnableChangedEvent;
  bool mTicking;
};

} // namespace System
} // namespace Corvel
