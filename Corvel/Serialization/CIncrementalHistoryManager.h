#pragma once
// CIncrementalHistoryManager: undo and redo for one serializable target. Each step is a complete snapshot
// of the target (its own Serialize) in an incremental memory data object whose base is the step before,
// so a step stores only the values that changed and a push that changed nothing leaves no trace. Undo and
// Redo restore the target with its own DeSerialize, from the whole step or, with apply-differences-only,
// from a difference object holding just the values that differ between the two steps (an incremental
// stream: the target keeps what is missing).
//
// Snapshots carry the applicative context "ApplicativeContext" = "Undo".
//
// While a restore runs (IsRestoring), PushState and UpdateCurrentState do nothing: the target is half
// restored and the steps are being read. A Clear asked for meanwhile runs when the outermost restore ends.
// Undo and Redo may be nested (from the target's DeSerialize); IsRestoring stays true until the outermost
// one returns.
//
// Events: PushState fires history-changed, then undo-state-changed when undo became possible, then
// redo-state-changed when redo was possible before. Undo fires undo-state-changed when undo became
// impossible, then redo-state-changed when redo became possible; Redo the mirror image. Clear fires
// redo-state-changed and undo-state-changed for what was possible before.
//
// No lock: one thread at a time. The target must outlive the history.

#include <list>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/IHistoryManager.h"

namespace Corvel {
namespace Serialization {

class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
  // target may be null: the history then records and restores nothing.
  explicit CIncrementalHistoryManager(ISerializable* target);
  CIncrementalHistoryManager(CIncrementalHistoryManager const&) = delete;
  CIncrementalHistoryManager& operator=(CIncrementalHistoryManager const&) = delete;

  bool CanRedo() const override;
  bool CanUndo() const override;
  void Redo() override;
  void Undo() override;
  void PushState() override;
  void UpdateCurrentState() override;
  void Clear() override;
  bool IsRestoring() const override;
  Core::IEventProvider& GetRedoStateChangedEvent() override;
  Core::IEventProvider& GetUndoStateChangedEvent() override;
  // Runs Clear (with its events).
  ~CIncrementalHistoryManager() override;
  Core::IEventProvider& GetHistoryChangedEvent() override;

  // -1: no limit; 0: nothing is recorded; n > 0: at most n steps. Applies from the next recorded push.
  void SetMaxSize(int maximum) { mMaxSize = maximum; }
  int GetMaxSize() const { return mMaxSize; }
  void SetApplyDifferencesOnly(bool differencesOnly) { mApplyDifferencesOnly = differencesOnly; }
  int GetCount() const { return mCount; }
  // The steps, oldest first, and the current one (null when there is none).
  std::list<CIncrementalMemDataObject*> const& GetSteps() const { return mSteps; }
  CIncrementalMemDataObject const* GetCurrentStep() const;

private:
  using Steps = std::list<CIncrementalMemDataObject*>;

  // Restores the target from the step at next, reached from the step at previous.
  void Restore(Steps::iterator previous, Steps::iterator next);
  void BeginRestore() { ++mRestoreDepth; }
  void EndRestore();
  void DeleteStepsAfterCurrent();

  Steps mSteps;
  Steps::iterator mCurrent;
  ISerializable* mTarget;
  Core::CEventProvider mUndoStateChangedEvent;
  Core::CEventProvider mRedoStateChangedEvent;
  Core::CEventProvider mHistoryChangedEvent;
  Containers::CNamedAttributes mContext;
  int mCount;
  int mMaxSize;
  bool mApplyDifferencesOnly;
  int mRestoreDepth;
  bool mClearPending;
};

} // namespace Serialization
} // namespace Corvel
