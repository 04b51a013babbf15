/*
 * Records snapshots of the target in a list, oldest first, and moves mCurrent along it to undo and
 * redo. PushState serializes against the current step, drops the redo steps and appends; Undo and
 * Redo step to a neighbour and let Restore feed it to the target. The end iterator stands for "no
 * current step". The restore depth guards the steps while the target reads them, and a Clear that
 * arrives then is put off to EndRestore.
 */
#include "Corvel/Serialization/CIncrementalHistoryManager.h"

#include <iterator>

namespace Corvel {
namespace Serialization {

// mSteps is declared before mCurrent, so the list already exists when its end iterator is taken.
CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* target)
    : mCurrent(mSteps.end()), mTarget(target), mCount(0), mMaxSize(-1), mApplyDifferencesOnly(false),
      mRestoreDepth(0), mClearPending(false)
{
  mContext.SetValue("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
  // Without this reset, Clear could see a running restore, only mark itself as pending and leave
  // the steps undeleted.
  mRestoreDepth = 0;
  Clear();
}

Core::IEventProvider& CIncrementalHistoryManager::GetRedoStateChangedEvent() { return mRedoStateChangedEvent; }
Core::IEventProvider& CIncrementalHistoryManager::GetUndoStateChangedEvent() { return mUndoStateChangedEvent; }
Core::IEventProvider& CIncrementalHistoryManager::GetHistoryChangedEvent() { return mHistoryChangedEvent; }

bool CIncrementalHistoryManager::IsRestoring() const { return mRestoreDepth > 0; }

CIncrementalMemDataObject const* CIncrementalHistoryManager::GetCurrentStep() const
{
  return mCurrent != mSteps.end() ? *mCurrent : nullptr;
}

// The oldest step is the starting state, so a single step allows no undo. With steps A and B and B
// current, one undo leads to A.
bool CIncrementalHistoryManager::CanUndo() const { return mCurrent != mSteps.end() && mCurrent != mSteps.begin(); }

bool CIncrementalHistoryManager::CanRedo() const
{
  return mCurrent != mSteps.end() && std::next(mCurrent) != mSteps.end();
}

void CIncrementalHistoryManager::DeleteStepsAfterCurrent()
{
  if (mCurrent == mSteps.end())
    return;
  for (auto step = std::next(mCurrent); step != mSteps.end();)
  {
    delete *step;
    step = mSteps.erase(step);
    --mCount;
  }
}

void CIncrementalHistoryManager::PushState()
{
  // Taken before the list changes, to tell afterwards which states flipped.
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  // A push from inside a restore would record a half-restored target and drop the redo steps.
  if (mTarget == nullptr || mMaxSize == 0 || IsRestoring())
    return;

  CIncrementalMemDataObject* const base = mCurrent != mSteps.end() ? *mCurrent : nullptr;
  CIncrementalMemDataObject* const snapshot = new CIncrementalMemDataObject(base, false, &mContext);
  mTarget->Serialize(*snapshot);
  if (snapshot->IsUnchanged())
  {
    delete snapshot;
    return;
  }

  // Comes after the unchanged check, so a push that records nothing keeps the redo steps. The
  // snapshot's base is the current step, which this call leaves in place.
  DeleteStepsAfterCurrent();
  const int countBefore = mCount;
  mSteps.push_back(snapshot);
  mCurrent = std::prev(mSteps.end());
  ++mCount;

  // With a limit of 3 and 3 steps present, the push makes 4 and the oldest goes, leaving 3.
  if (mMaxSize != -1 && countBefore >= mMaxSize)
  {
    const bool removingCurrent = mCurrent == mSteps.begin();
    delete mSteps.front();
    mSteps.pop_front();
    --mCount;
    // The new oldest step had the deleted one as its base; without this it would keep a dangling
    // pointer. Values it shared survive through their reference counts.
    if (!mSteps.empty())
      mSteps.front()->SetBase(nullptr);
    if (removingCurrent)
      mCurrent = mSteps.begin();
  }

  mHistoryChangedEvent.Notify();
  if (!couldUndo && mCurrent != mSteps.end() && mCurrent != mSteps.begin())
    mUndoStateChangedEvent.Notify();
  if (couldRedo)
    mRedoStateChangedEvent.Notify();
}

void CIncrementalHistoryManager::Restore(Steps::iterator previous, Steps::iterator next)
{
  // Set before the target reads, so a nested Undo or Redo starts from the new position.
  mCurrent = next;
  if (mApplyDifferencesOnly)
  {
    // Lives only for this call, so the target must not keep a pointer to it.
    CIncrementalMemDataObject differences(&mContext);
    if (CIncrementalMemDataObject::ExtractDifferences(**previous, **next, differences))
    {
      mTarget->DeSerialize(differences);
      return;
    }
  }
  mTarget->DeSerialize(**next);
}

void CIncrementalHistoryManager::EndRestore()
{
  if (--mRestoreDepth == 0 && mClearPending)
  {
    // Reset before Clear, whose event handlers may start another restore that would otherwise
    // clear again.
    mClearPending = false;
    Clear();
  }
}

void CIncrementalHistoryManager::Undo()
{
  if (!CanUndo() || mTarget == nullptr)
    return;
  const bool couldRedo = CanRedo();
  BeginRestore();
  Restore(mCurrent, std::prev(mCurrent));
  // Events fire before EndRestore, so handlers still see IsRestoring as true and a Clear they
  // request is deferred.
  if (!CanUndo())
    mUndoStateChangedEvent.Notify();
  if (!couldRedo)
    mRedoStateChangedEvent.Notify();
  EndRestore();
}

void CIncrementalHistoryManager::Redo()
{
  if (!CanRedo() || mTarget == nullptr)
    return;
  const bool couldUndo = CanUndo();
  BeginRestore();
  Restore(mCurrent, std::next(mCurrent));
  if (!CanRedo())
    mRedoStateChangedEvent.Notify();
  if (!couldUndo)
    mUndoStateChangedEvent.Notify();
  EndRestore();
}

void CIncrementalHistoryManager::UpdateCurrentState()
{
  // During a restore the current step may be the one being read.
  if (mTarget == nullptr || IsRestoring())
    return;
  if (mCurrent == mSteps.end())
  {
    PushState();
    return;
  }
  CIncrementalMemDataObject* const step = *mCurrent;
  // Clear drops the items but keeps the base, so the new serialization can still share values with
  // the step before. Later steps stay in the list and no event fires.
  step->Clear();
  step->ResetUnchanged();
  mTarget->Serialize(*step);
}

void CIncrementalHistoryManager::Clear()
{
  if (IsRestoring())
  {
    // The steps are being read; they go when the restore ends.
    mClearPending = true;
    return;
  }
  const bool couldRedo = CanRedo();
  const bool couldUndo = CanUndo();
  for (CIncrementalMemDataObject* step : mSteps)
    delete step;
  mSteps.clear();
  // Clearing the list invalidated the old iterator. The events follow once the history is empty,
  // so handlers see the final state.
  mCurrent = mSteps.end();
  mCount = 0;
  if (couldRedo)
    mRedoStateChangedEvent.Notify();
  if (couldUndo)
    mUndoStateChangedEvent.Notify();
}

} // namespace Serialization
} // namespace Corvel
