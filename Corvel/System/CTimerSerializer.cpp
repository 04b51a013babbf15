/*
 * Drives many periodic commands from one base timer by registering itself there as the command.
 * Adding or removing a client recomputes the base period, and ChangeBasePeriod restarts the base
 * timer when it differs. Execute walks the client list through the member mNext, which
 * RegisterTimer and UnregisterTimer adjust, so a running command may add or remove clients, itself
 * included.
 */
#include "Corvel/System/CTimerSerializer.h"

#include <cstdint>
#include <iterator>

namespace Corvel {
namespace System {

namespace {

// Euclid's algorithm: (30, 20) becomes (20, 10), then (10, 0), giving 10. A zero argument yields
// the other one, which lets UnregisterTimer start its fold from 0.
int GreatestCommonDivisor(int first, int second)
{
  while (second != 0)
  {
    int rest = first % second;
    first = second;
    second = rest;
  }
  return first;
}

// periodMs rounded up to a multiple of the grain; at least one grain.
int RoundPeriod(int periodMs)
{
  const int grain = CTimerSerializer::kPeriodGrainMs;
  if (periodMs < grain)
    return grain;
  // 25 gives 34 / 10 * 10 = 30. The sum is 64-bit because adding to a period near INT32_MAX would
  // overflow an int; a result beyond that limit is rounded down instead.
  int64_t rounded = (static_cast<int64_t>(periodMs) + grain - 1) / grain * grain;
  return rounded > INT32_MAX ? periodMs / grain * grain : static_cast<int>(rounded);
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* baseProvider)
    : mNext(mClients.end()), mBasePeriod(-1), mBaseProvider(baseProvider), mEnabled(true), mTicking(false)
{
}

CTimerSerializer::~CTimerSerializer() = default;

void CTimerSerializer::ChangeBasePeriod(int basePeriod)
{
  if (basePeriod == mBasePeriod)
    return;
  // Stored before the toggle, since Enable(true) registers with mBasePeriod. Enable-changed
  // listeners are notified twice, once for each half.
  mBasePeriod = basePeriod;
  if (mEnabled)
  {
    Enable(false);
    Enable(true);
  }
}

void CTimerSerializer::RegisterTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  int rounded = RoundPeriod(periodMs);
  mClients.push_back(SClient{command, 0, rounded});
  // A tick at its last client still visits the one appended now.
  if (mTicking && mNext == mClients.end())
    mNext = std::prev(mClients.end());

  // A negative base period means there were no clients. With a base of 20, adding a 30 ms client
  // lowers it to 10.
  int basePeriod = mBasePeriod < 0 ? rounded : GreatestCommonDivisor(mBasePeriod, rounded);
  if (basePeriod <= 0)
    basePeriod = kPeriodGrainMs;
  ChangeBasePeriod(basePeriod);
}

void CTimerSerializer::UnregisterTimer(Core::ICommand* command, bool destroy)
{
  if (command == nullptr)
    return;
  for (ClientList::iterator it = mClients.begin(); it != mClients.end(); ++it)
  {
    if (it->mCommand == command)
    {
      // Erasing a list node invalidates iterators to that node only, so moving mNext past it keeps
      // a tick in progress valid.
      if (mNext == it)
        ++mNext;
      mClients.erase(it);
      break;
    }
  }
  if (destroy)
    delete command;

  if (mClients.empty())
  {
    if (mBaseProvider != nullptr)
      mBaseProvider->UnregisterTimer(this, false);
    mBasePeriod = -1;
    return;
  }
  // Recomputed from the clients that remain, as the period can grow: removing 30 from 20, 30 and
  // 40 raises it from 10 to 20.
  int basePeriod = 0;
  for (SClient const& client : mClients)
    basePeriod = GreatestCommonDivisor(basePeriod, client.mPeriod);
  if (basePeriod < kPeriodGrainMs)
    basePeriod = kPeriodGrainMs;
  ChangeBasePeriod(basePeriod);
}

void CTimerSerializer::Execute()
{
  // Copied because a client's command may change mBasePeriod during the walk, while this tick
  // still stands for the old period.
  int basePeriod = mBasePeriod;
  mTicking = true;
  mNext = mClients.begin();
  while (mNext != mClients.end())
  {
    SClient& client = *mNext;
    ++mNext;
    client.mElapsed += basePeriod;
    if (client.mElapsed >= client.mPeriod)
    {
      // Reset before the call: the command may unregister itself and so erase this entry, which
      // must not be touched afterwards. With a base of 10, a 30 ms client runs on every third
      // tick.
      client.mElapsed = 0;
      client.mCommand->Execute();
    }
  }
  mTicking = false;
}

void CTimerSerializer::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  if (mBaseProvider != nullptr)
  {
    // Without clients mBasePeriod is -1 and nothing is registered; the first RegisterTimer does it
    // through ChangeBasePeriod.
    if (enabled && mBasePeriod > 0)
      mBaseProvider->RegisterTimer(mBasePeriod, this);
    else
      mBaseProvider->UnregisterTimer(this, false);
  }
  mEnableChangedEvent.Notify();
}

bool CTimerSerializer::IsEnabled()
{
  return mEnabled;
}

Core::IEventProvider& CTimerSerializer::GetEnableChangedEvent()
{
  return mEnableChangedEvent;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
  // Disabling while mBaseProvider still names the old provider removes the timer there. The
  // serializer ends up enabled, whatever its state was before.
  Enable(false);
  mBaseProvider = provider;
  Enable(true);
}

void CTimerSerializer::ResetClients()
{
  for (SClient& client : mClients)
    client.mElapsed = 0;
}

} // namespace System
} // namespace Corvel
