/*
 * Carries commands to a target NSThread through performSelector, sent to a small messenger object
 * whose instance variable points at a heap record. Invoke and Post both build the record with
 * HandOver, enter it in mPending and then send the messenger; on the target thread OnCallback
 * leads to RunCallback, which claims the record, executes its command and destroys it.
 * DiscardPending takes records from the same set, so membership in mPending decides which side
 * destroys one. An Invoke caller blocks on a shared wait state that DestroyRecord signals on both
 * paths.
 */
#include "Corvel/GUI/OSX/COSXThreadInvoker.h"

#include <condition_variable>
#include <mutex>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/System/UserGesture.h"
#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {

namespace {

char const* const kCallbackVariable = "ObjCCallbackClass_callbackData";

// What a caller of Invoke waits for: whether the record ran or was discarded.
struct SWaitState
{
  std::mutex mLock;
  std::condition_variable mDone;
  // The wait predicate: a signal sent before the caller starts waiting is not lost, because the
  // flag is already set. mRan is valid only once this is true.
  bool mFinished = false;
  bool mRan = false;
};

} // namespace

struct COSXThreadInvoker::CallbackStruct
{
  Core::TOwnership<Core::ICommand> mCommand;
  id mMessenger = nullptr;
  COSXThreadInvoker* mOwner = nullptr;
  std::shared_ptr<SWaitState> mWait;  // set for Invoke
};

namespace {

void OnCallback(id self, SEL)
{
  void* data = nullptr;
  // DestroyRecord nulls this variable, so a selector delivered after its record was discarded only
  // releases the messenger.
  object_getInstanceVariable(self, kCallbackVariable, &data);
  if (data != nullptr)
  {
    COSXThreadInvoker::CallbackStruct* record = static_cast<COSXThreadInvoker::CallbackStruct*>(data);
    record->mOwner->RunCallback(record);
  }
  // Drops the reference made by class_createInstance in HandOver; a messenger serves exactly one
  // delivery.
  objc_release(self);
}

void BuildMessenger(Class cls)
{
  Private::OSXAddPointerVariable(cls, kCallbackVariable, "^{CallbackStruct=}");
  Private::OSXAddMethodNoArgument(cls, "OnCallback", OnCallback);
}

Class MessengerClass()
{
  return Private::OSXGetOrCreateClass("COSXThreadInvoker_ObjCCallback", "NSObject", false, BuildMessenger);
}

bool IsThread(void* thread)
{
  return thread != nullptr && Private::OSXCheckedCast(thread, NSClass("NSThread")) != nullptr;
}

} // namespace

COSXThreadInvoker::COSXThreadInvoker(void* thread) : mThread(thread)
{
}

COSXThreadInvoker::~COSXThreadInvoker()
{
  // Wakes callers still waiting in Invoke and cuts the messengers off from their records before
  // the locks and the set go away.
  DiscardPending();
}

void COSXThreadInvoker::SetInvokerThread(void* thread)
{
  mThread.store(thread);
}

bool COSXThreadInvoker::IsInvokerThread()
{
  void* thread = mThread.load();
  return thread != nullptr && thread == NSThreadCurrent();
}

// With ownershipMode 1 the command is given away whatever the result: it is deleted here when
// there is no usable thread, otherwise by the record. The caller must not touch it after a false
// return.
COSXThreadInvoker::CallbackStruct* COSXThreadInvoker::HandOver(Core::ICommand* command, int ownershipMode,
                                                               bool& accepted)
{
  accepted = false;
  if (!IsThread(mThread.load()))
  {
    if (ownershipMode != 0 && command != nullptr)
      delete command;
    return nullptr;
  }
  CallbackStruct* record = new CallbackStruct;
  record->mCommand.Set(command, ownershipMode == 1 ? 1 : 0);
  record->mOwner = this;
  record->mMessenger = class_createInstance(MessengerClass(), 0);
  object_setInstanceVariable(record->mMessenger, kCallbackVariable, record);
  accepted = true;
  return record;
}

bool COSXThreadInvoker::Invoke(Core::ICommand* command, int ownershipMode)
{
  bool accepted;
  CallbackStruct* record = HandOver(command, ownershipMode, accepted);
  if (!accepted)
    return false;
  std::shared_ptr<SWaitState> wait = std::make_shared<SWaitState>();
  // Shared rather than part of the record, because DestroyRecord deletes the record while this
  // caller still has to read the result.
  record->mWait = wait;
  // Read before the record enters mPending; from then on another thread may discard and delete it.
  id messenger = record->mMessenger;
  {
    Core::CAutoLock lock(mPendingLock);
    mPending.insert(record);
  }
  // Waits for the record itself, so that discarding it wakes the caller; on the target thread the
  // command runs inside the call.
  void* thread = mThread.load();
  const bool onTarget = thread == NSThreadCurrent();
  // On the target thread the wait must be YES: a queued selector could not run while this same
  // thread blocks on mDone below.
  ObjCSend<void, SEL, id, id, BOOL>(messenger, "performSelector:onThread:withObject:waitUntilDone:",
                                    sel_registerName("OnCallback"), static_cast<id>(thread), nullptr,
                                    onTarget ? YES : NO);
  std::unique_lock<std::mutex> lock(wait->mLock);
  wait->mDone.wait(lock, [&] { return wait->mFinished; });
  return wait->mRan;
}

bool COSXThreadInvoker::Post(Core::ICommand* command, int ownershipMode)
{
  bool accepted;
  CallbackStruct* record = HandOver(command, ownershipMode, accepted);
  if (!accepted)
    return false;
  id messenger = record->mMessenger;
  {
    Core::CAutoLock lock(mPendingLock);
    // Has to precede the send, since RunCallback ignores a record that is not in the set.
    mPending.insert(record);
  }
  id thread = static_cast<id>(mThread.load());
  SEL onCallback = sel_registerName("OnCallback");
  if (IsInvokerThread() && NSThreadIsMain())
  {
    // Created without retain callbacks: the mode names are framework constants, so only the array
    // itself is released.
    CFMutableArrayRef modes = CFArrayCreateMutable(kCFAllocatorDefault, 2, nullptr);
    CFArrayAppendValue(modes, NSDefaultRunLoopMode);
    CFArrayAppendValue(modes, NSModalPanelRunLoopMode);
    ObjCSend<void, SEL, id, id, BOOL, CFArrayRef>(messenger, "performSelector:onThread:withObject:waitUntilDone:modes:",
                                                  onCallback, thread, nullptr, NO, modes);
    CFRelease(modes);
  }
  else
    ObjCSend<void, SEL, id, id, BOOL>(messenger, "performSelector:onThread:withObject:waitUntilDone:", onCallback,
                                      thread, nullptr, NO);
  return true;
}

void COSXThreadInvoker::RunCallback(CallbackStruct* record)
{
  // Held through Execute, so DiscardPending on another thread returns only after a running command
  // has ended. mPendingLock is let go earlier, which lets other threads queue records meanwhile.
  Core::CAutoLock runLock(mRunLock);
  mPendingLock.Lock();
  if (mPending.erase(record) == 0)
  {
    mPendingLock.Unlock();
    return;
  }
  mPendingLock.Unlock();
  {
    System::CNoUserGestureScope noGesture;  // a posted command carries its gesture itself, if any
    if (Core::ICommand* command = record->mCommand.Get())
      command->Execute();
  }
  // A record with a null command also counts as run, so Invoke then returns true.
  DestroyRecord(record, true);
}

// The order matters: the messenger is reached through the record, and the wait state is copied out
// before the delete. Signalling last means an owned command is already deleted when Invoke
// returns.
void COSXThreadInvoker::DestroyRecord(CallbackStruct* record, bool ran)
{
  object_setInstanceVariable(record->mMessenger, kCallbackVariable, nullptr);
  std::shared_ptr<SWaitState> wait = record->mWait;
  delete record;  // deletes an owned command
  if (wait)
  {
    std::lock_guard<std::mutex> guard(wait->mLock);
    wait->mRan = ran;
    wait->mFinished = true;
    wait->mDone.notify_all();
  }
}

void COSXThreadInvoker::DiscardPending()
{
  // Takes the locks in the same order as RunCallback, run lock first; the reverse order could
  // deadlock the two.
  Core::CAutoLock runLock(mRunLock);
  Core::CAutoLock pendingLock(mPendingLock);
  for (CallbackStruct* record : mPending)
    DestroyRecord(record, false);
  mPending.clear();
}

} // namespace GUI
} // namespace Corvel
