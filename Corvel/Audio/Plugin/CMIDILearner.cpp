/*
 * Copies controller number and channel from a watched message into a target setting whenever the
 * message reports a change while learning is on. The listener stays registered from construction
 * to destruction; the enabled flag only decides whether OnMessageChanged acts.
 */
#include "Corvel/Audio/Plugin/CMIDILearner.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

CMIDILearner::CMIDILearner(IConstMIDICCMessage const& message, IMIDICCSetting& target, bool enabled)
    : mMessage(&message), mTarget(&target), mListener(this, &CMIDILearner::OnMessageChanged), mEnabled(enabled)
{
  mMessage->GetChangedEvent().AddListener(&mListener);
}

CMIDILearner::~CMIDILearner()
{
  Core::ICommand* listener = &mListener;
  mMessage->GetChangedEvent().RemoveListener(listener, false);
}

void CMIDILearner::Enable(bool enabled)
{
  // Setting the same state again stops here, so listeners hear only real transitions.
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  mEnableChangedEvent.Notify();
}

void CMIDILearner::OnMessageChanged()
{
  if (!mEnabled)
    return;
  mTarget->SetNumber(mMessage->GetControllerNumber());
  mTarget->SetChannel(mMessage->GetChannel());
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
