#pragma once
// CMIDILearner: while enabled, every changed control change of its message sets the target assignment's
// controller number, then its channel. The owner decides when learning ends. Editor thread only.

#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CMIDILearner : public virtual Core::IEnable
{
public:
  // message and target must outlive the learner.
  CMIDILearner(IConstMIDICCMessage const& message, IMIDICCSetting& target, bool enabled);
  CMIDILearner(CMIDILearner const&) = delete;
  CMIDILearner& operator=(CMIDILearner const&) = delete;
  ~CMIDILearner() override;

  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // Fires the enable-changed event when the state changes.
  void Enable(bool enabled) override;

private:
  void OnMessageChanged();

  IConstMIDICCMessage const* mMessage;
  IMIDICCSetting* mTarget;
  Core::TCommand<CMIDILearner> mListener;
  bool mEnabled;
  Core::CEventProvider mEnableChangedEvent;
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
