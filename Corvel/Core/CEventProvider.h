#pragma once
// CEventProvider: the single-threaded event provider. Listeners run in the order they were added; a
// listener that is running is never re-entered by a nested notification, and listeners may add or remove
// entries (themselves included) while a notification runs. A disabled provider counts and drops its
// notifications. Not synchronised: one thread at a time (Corvel::System::CMTEventProvider adds a lock).

#include <cstdint>
#include <list>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/INotify.h"

namespace Corvel {
namespace Core {

class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
  CEventProvider();
  // Frees the entries; the listeners are neither notified nor destroyed.
  ~CEventProvider() override;

  CEventProvider(CEventProvider const&) = delete;
  CEventProvider& operator=(CEventProvider const&) = delete;

  void AddListener(ICommand* listener) override;
  void AddListenerForward(ICommand* listener) override;
  // Removes the first entry holding listener.
  void RemoveListener(ICommand*& listener, bool destroy) override;
  void RemoveAllListenersOf(ICommand* listener) override;
  // Executes every listener that is not already running, in order. Disabled: counts the notification only.
  void Notify() const override;

  // Enabling forgets the notifications suppressed while disabled; none of them is sent.
  void SetEnabled(bool enabled);
  // Notifications suppressed since the provider was disabled.
  int32_t GetPendingCount() const { return mPending; }

private:
  struct SEntry
  {
    ICommand* mListener;
    bool mRunning;
  };
  typedef std::list<SEntry> EntryList;

  // The current entry of each enclosing notification pass, saved while a nested pass runs.
  struct SSavedPass
  {
    SEntry const* mCurrent;
    SSavedPass* mOuter;
  };

  void EraseEntry(EntryList::iterator position) const;

  mutable EntryList mListeners;
  mutable EntryList::iterator mNext;  // entry to visit after the current one during a pass
  mutable SEntry const* mCurrent;     // entry being notified; null outside a pass or when it was removed
  mutable int32_t mPending;
  bool mEnabled;
  mutable SSavedPass* mSavedPasses;
};

} // namespace Core
} // namespace Corvel
