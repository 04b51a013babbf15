#pragma once
// TArgEventProvider: an event provider whose listeners receive an argument. Listeners run in the order they
// were added and a running listener is skipped by nested notifications; entries may be added or removed
// while a notification runs. Unlike CEventProvider it has no enabled state, RemoveListener removes every
// entry of the listener, and a nested notification does not end the enclosing one. Not synchronised.

#include <iterator>
#include <list>

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/INotify.h"

namespace Corvel {
namespace Core {

template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
  typedef TIArgCommand<A> Listener;

  TArgEventProvider() : mPasses(nullptr) {}
  ~TArgEventProvider() override = default;

  TArgEventProvider(TArgEventProvider const&) = delete;
  TArgEventProvider& operator=(TArgEventProvider const&) = delete;

  void AddListener(Listener* listener) override { mListeners.push_back(SEntry{listener, false}); }
  void AddListenerForward(Listener* listener) override { AddListener(listener); }

  void RemoveListener(Listener*& listener, bool destroy) override
  {
    if (listener == nullptr)
      return;
    RemoveAllListenersOf(listener);
    if (destroy)
    {
      delete listener;
      listener = nullptr;
    }
  }

  void RemoveAllListenersOf(Listener* listener) override
  {
    typename EntryList::iterator it = mListeners.begin();
    while (it != mListeners.end())
    {
      typename EntryList::iterator following = std::next(it);
      if (it->mListener == listener)
        Erase(it);
      it = following;
    }
  }

  void Notify(A argument) const override
  {
    SPass pass{mListeners.begin(), nullptr, mPasses};
    mPasses = &pass;
    while (pass.mNext != mListeners.end())
    {
      SEntry& entry = *pass.mNext;
      pass.mCurrent = &entry;
      ++pass.mNext;
      if (!entry.mRunning)
      {
        entry.mRunning = true;
        entry.mListener->Execute(argument);
        if (pass.mCurrent != nullptr)
          entry.mRunning = false;
      }
    }
    mPasses = pass.mOuter;
  }

private:
  struct SEntry
  {
    Listener* mListener;
    bool mRunning;
  };
  typedef std::list<SEntry> EntryList;

  // Position of one notification pass in progress; nested passes chain to the enclosing ones.
  struct SPass
  {
    typename EntryList::iterator mNext;
    SEntry const* mCurrent;
    SPass* mOuter;
  };

  void Erase(typename EntryList::iterator position)
  {
    for (SPass* pass = mPasses; pass != nullptr; pass = pass->mOuter)
    {
      if (pass->mCurrent == &*position)
        pass->mCurrent = nullptr;
      if (pass->mNext == position)
        ++pass->mNext;
    }
    mListeners.erase(position);
  }

  mutable EntryList mListeners;
  mutable SPass* mPasses;
};

} // namespace Core
} // namespace Corvel
