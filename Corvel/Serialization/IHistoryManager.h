#pragma once
// IHistoryManager: the undo and redo history of one serializable object. The three events carry no
// argument; listeners ask CanUndo and CanRedo.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace Serialization {

class IHistoryManager
{
public:
  virtual bool CanRedo() const = 0;
  virtual bool CanUndo() const = 0;
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  // Records the target's present state as a new step after the current one.
  virtual void PushState() = 0;
  // Takes the target's present state into the current step without adding a step.
  virtual void UpdateCurrentState() = 0;
  virtual void Clear() = 0;
  // True while Undo or Redo restores the target.
  virtual bool IsRestoring() const = 0;
  virtual Core::IEventProvider& GetRedoStateChangedEvent() = 0;
  virtual Core::IEventProvider& GetUndoStateChangedEvent() = 0;
  virtual ~IHistoryManager() {}
  virtual Core::IEventProvider& GetHistoryChangedEvent() = 0;
};

} // namespace Serialization
} // namespace Corvel
