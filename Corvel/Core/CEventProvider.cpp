/*
 * Keeps listeners in a list and executes them from Notify, which may be re-entered by a listener.
 * All passes share mNext and mCurrent; each saves the outer mCurrent on its stack frame, linked
 * through mSavedPasses, so that EraseEntry can clear references to a removed entry.
 */
#include "Corvel/Core/CEventProvider.h"

namespace Corvel {
namespace Core {

CEventProvider::CEventProvider()
    : mNext(mListeners.end()), mCurrent(nullptr), mPending(0), mEnabled(true), mSavedPasses(nullptr)
{
}

CEventProvider::~CEventProvider() = default;

void CEventProvider::AddListener(ICommand* listener)
{
  mListeners.push_back(SEntry{listener, false});
}

void CEventProvider::AddListenerForward(ICommand* listener)
{
  AddListener(listener);
}

void CEventProvider::EraseEntry(EntryList::iterator position) const
{
  SEntry const* entry = &*position;
  if (mCurrent == entry)
    mCurrent = nullptr;
  // An enclosing pass must not write the running flag of an entry that is gone either.
  for (SSavedPass* pass = mSavedPasses; pass != nullptr; pass = pass->mOuter)
    if (pass->mCurrent == entry)
      pass->mCurrent = nullptr;
  // Erasing invalidates this iterator, so a pass about to visit the entry is moved on first.
  if (mNext == position)
    ++mNext;
  mListeners.erase(position);
}

void CEventProvider::RemoveListener(ICommand*& listener, bool destroy)
{
  if (listener == nullptr)
    return;
  for (EntryList::iterator it = mListeners.begin(); it != mListeners.end(); ++it)
  {
    if (it->mListener == listener)
    {
      EraseEntry(it);
      break;
    }
  }
  // Destruction does not depend on whether an entry was found.
  if (destroy)
  {
    delete listener;
    listener = nullptr;
  }
}

void CEventProvider::RemoveAllListenersOf(ICommand* listener)
{
  EntryList::iterator it = mListeners.begin();
  while (it != mListeners.end())
  {
    EntryList::iterator following = std::next(it);
    if (it->mListener == listener)
      EraseEntry(it);
    it = following;
  }
}

void CEventProvider::Notify() const
{
  if (!mEnabled)
  {
    ++mPending;
    return;
  }
  SSavedPass saved{mCurrent, mSavedPasses};
  mSavedPasses = &saved;

  mNext = mListeners.begin();
  // A nested pass leaves mNext at the end, which also ends the outer one. With A, B and C, a
  // Notify from A runs B and C once.
  while (mNext != mListeners.end())
  {
    SEntry& entry = *mNext;
    mCurrent = &entry;
    ++mNext;
    if (!entry.mRunning)
    {
      entry.mRunning = true;
      entry.mListener->Execute();
      // A null mCurrent means the listener's entry was erased, so the reference is no longer
      // valid.
      if (mCurrent != nullptr)
        entry.mRunning = false;
    }
  }

  mCurrent = saved.mCurrent;
  mSavedPasses = saved.mOuter;
}

void CEventProvider::SetEnabled(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  if (enabled)
    mPending = 0;
}

} // namespace Core
} // namespace Corvel
