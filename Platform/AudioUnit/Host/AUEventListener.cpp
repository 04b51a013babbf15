/*
 * Delivers plug-in parameter and property events to host listeners on the run loop each listener
 * chose. DispatchEvent, reached through the host services, looks up the listeners in a shared
 * registry and queues the event on each matching record; Drain later runs on the record's loop and
 * calls its proc, holding back value changes that follow too quickly. The registry lock and a
 * record's mDelivery may each be held when mLock is taken, but not the reverse. mDelivery must not
 * be taken under the registry lock, because a running callback may need the registry.
 */
#include "Platform/AudioUnit/Host/AUEventListener.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/AudioUnit/HostTime.h"

struct AUEventListenerRecord
{
  // One registration: the event to match and the object to report with it.
  struct SType
  {
    AudioUnitEvent mEvent;
    void* mObject;
  };
  struct SPending
  {
    AudioUnitEvent mEvent;
    void* mObject;
  };
  // When a value change of this parameter was last delivered; Drain measures the notification
  // interval from here.
  struct SLastValue
  {
    AudioUnitParameter mParameter;
    CFAbsoluteTime mTime;
  };

  AUEventListenerProc mProc = nullptr;
  void* mRefCon = nullptr;
  CFRunLoopRef mLoop = nullptr;
  CFRunLoopMode mMode = nullptr;  // retained
  double mInterval = 0.0;
  // Identifies the record to its timer in place of a pointer, so a late firing can be recognised
  // after disposal.
  uintptr_t mKey = 0;

  // Recursive so that a callback can dispose its own listener, or run its loop and re-enter Drain,
  // on the same thread.
  std::recursive_mutex mDelivery;  // held while callbacks run
  std::mutex mLock;                // guards the fields below
  std::vector<SType> mTypes;
  std::deque<SPending> mPending;
  std::vector<SLastValue> mLastValues;
  CFRunLoopTimerRef mTimer = nullptr;
  // True while a Drain is queued on the loop, so a burst of events queues one call and not one per
  // event.
  bool mScheduled = false;
  bool mDisposed = false;

  ~AUEventListenerRecord()
  {
    if (mMode)
      CFRelease(mMode);
  }
};

// Has no content: only the address of gMainEventLoop is used, as a token.
struct OpaqueEventLoopRef
{
};

namespace {

typedef std::shared_ptr<AUEventListenerRecord> RecordPtr;

// A parameter as a key of the listener index.
struct SParameterKey
{
  AudioUnit mUnit;
  AudioUnitParameterID mID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
  bool operator==(SParameterKey const& other) const
  {
    return mUnit == other.mUnit && mID == other.mID && mScope == other.mScope && mElement == other.mElement;
  }
};

struct SParameterKeyHash
{
  size_t operator()(SParameterKey const& key) const
  {
    size_t hash = std::hash<void const*>()(key.mUnit);
    // Multiplying before each XOR makes the position count, so id 1 with scope 0 and id 0 with
    // scope 1 do not simply cancel into the same hash.
    for (uint32_t part : {key.mID, key.mScope, key.mElement})
      hash = hash * 1000003u ^ std::hash<uint32_t>()(part);
    return hash;
  }
};

SParameterKey KeyOf(AudioUnitParameter const& parameter)
{
  return {parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement};
}

// Every listener, found by address and by key in constant time, and indexed by what it listens to, so that
// creating, disposing and notifying take time independent of how many listeners there are (a unit may
// have tens of thousands of parameters, one listener each).
struct SRegistry
{
  std::unordered_map<AUEventListenerRecord const*, RecordPtr> mRecords;
  std::unordered_map<uintptr_t, AUEventListenerRecord*> mByKey;
  // Listeners of parameter events by parameter, in the order they asked.
  std::unordered_map<SParameterKey, std::vector<AUEventListenerRecord*>, SParameterKeyHash> mByParameter;
  // Listeners of property events, in creation order (by key).
  std::map<uintptr_t, AUEventListenerRecord*> mPropertyListeners;
};

std::mutex& RegistryLock()
{
  // Created on first use and not destroyed, so it stays usable while static objects are torn down
  // at exit.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

SRegistry& Registry()
{
  static SRegistry* registry = new SRegistry;
  return *registry;
}

uintptr_t gNextKey = 1;  // under the registry lock

// Returns a shared pointer, which keeps the record alive after the registry lock is released, or
// null when the key has been removed.
RecordPtr FindByKey(uintptr_t key)
{
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto found = Registry().mByKey.find(key);
  return found != Registry().mByKey.end() ? Registry().mRecords[found->second] : nullptr;
}

// Under the registry lock: the index entries of record for event (added or removed).
void IndexLocked(AUEventListenerRecord* record, AudioUnitEvent const& event, bool add)
{
  SRegistry& registry = Registry();
  // Property listeners get one entry per record however many properties they watch; DispatchEvent
  // does the exact match against mTypes.
  if (event.mEventType == kAudioUnitEvent_PropertyChange) {
    if (add)
      registry.mPropertyListeners[record->mKey] = record;
    else
      registry.mPropertyListeners.erase(record->mKey);
    return;
  }
  // The event type is not part of the key, so value changes and gestures of one parameter share an
  // entry.
  const SParameterKey key = KeyOf(event.mArgument.mParameter);
  auto found = registry.mByParameter.find(key);
  if (add) {
    std::vector<AUEventListenerRecord*>& listeners = registry.mByParameter[key];
    if (std::find(listeners.begin(), listeners.end(), record) == listeners.end())
      listeners.push_back(record);
    return;
  }
  // Expected during disposal: a listener with a value-change and a gesture type on one parameter
  // comes here twice, and the first pass may already have removed the entry.
  if (found == registry.mByParameter.end())
    return;
  found->second.erase(std::remove(found->second.begin(), found->second.end(), record), found->second.end());
  if (found->second.empty())
    registry.mByParameter.erase(found);
}

bool SameParameter(AudioUnitParameter const& a, AudioUnitParameter const& b)
{
  return a.mAudioUnit == b.mAudioUnit && a.mParameterID == b.mParameterID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

bool SameProperty(AudioUnitProperty const& a, AudioUnitProperty const& b)
{
  return a.mAudioUnit == b.mAudioUnit && a.mPropertyID == b.mPropertyID && a.mScope == b.mScope &&
         a.mElement == b.mElement;
}

bool Matches(AudioUnitEvent const& type, AudioUnitEvent const& event)
{
  if (type.mEventType != event.mEventType)
    return false;
  if (event.mEventType == kAudioUnitEvent_PropertyChange)
    return SameProperty(type.mArgument.mProperty, event.mArgument.mProperty);
  return SameParameter(type.mArgument.mParameter, event.mArgument.mParameter);
}

void Drain(RecordPtr const& record);

void TimerFired(CFRunLoopTimerRef, void* info)
{
  // The info pointer is really the key. If the listener has been disposed, the lookup gives null
  // and nothing happens.
  if (RecordPtr record = FindByKey(reinterpret_cast<uintptr_t>(info)))
    Drain(record);
}

// Under the record's lock, on the record's loop: a one-shot timer at date.
void ArmTimerLocked(AUEventListenerRecord& record, CFAbsoluteTime date)
{
  // A pending timer is just moved. A one-shot timer becomes invalid once it fires, so after that
  // the old one is released and a new one made.
  if (record.mTimer && CFRunLoopTimerIsValid(record.mTimer)) {
    CFRunLoopTimerSetNextFireDate(record.mTimer, date);
    return;
  }
  if (record.mTimer)
    CFRelease(record.mTimer);
  // No retain or release callbacks, because info holds a number and not an object.
  CFRunLoopTimerContext context{0, reinterpret_cast<void*>(record.mKey), nullptr, nullptr, nullptr};
  record.mTimer = CFRunLoopTimerCreate(nullptr, date, 0.0, 0, 0, &TimerFired, &context);
  CFRunLoopAddTimer(record.mLoop, record.mTimer, record.mMode);
}

// Delivers the waiting events in order; a value change that comes too soon after the last one of its
// parameter waits (and everything behind it) for the timer.
void Drain(RecordPtr const& record)
{
  std::lock_guard<std::recursive_mutex> delivery(record->mDelivery);
  std::unique_lock<std::mutex> lock(record->mLock);
  // Cleared before the queue is read, so an event arriving during a callback schedules another
  // Drain. If this loop takes the event first, that later call finds an empty queue.
  record->mScheduled = false;
  while (!record->mDisposed && !record->mPending.empty()) {
    AUEventListenerRecord::SPending item = record->mPending.front();
    const CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    AudioUnitParameterValue value = 0.0f;
    if (item.mEvent.mEventType == kAudioUnitEvent_ParameterValueChange) {
      AudioUnitParameter const& parameter = item.mEvent.mArgument.mParameter;
      AUEventListenerRecord::SLastValue* last = nullptr;
      for (auto& entry : record->mLastValues)
        if (SameParameter(entry.mParameter, parameter))
          last = &entry;
      // With an interval of 0.1 s and the last delivery at 10.00, a change seen at 10.04 stays at
      // the front and the timer is set to 10.10. Returning here also holds back the events behind
      // it, which keeps a gesture end from overtaking its value change.
      if (last && record->mInterval > 0.0 && now < last->mTime + record->mInterval) {
        ArmTimerLocked(*record, last->mTime + record->mInterval);
        return;
      }
      if (last)
        last->mTime = now;
      else
        record->mLastValues.push_back({parameter, now});
    }
    // Removed before the callback, so a nested Drain cannot deliver it a second time.
    record->mPending.pop_front();
    // The callback runs without mLock because it may send events or change registrations, which
    // take that lock. mDelivery stays held, so disposal on another thread waits.
    lock.unlock();
    if (item.mEvent.mEventType == kAudioUnitEvent_ParameterValueChange) {
      AudioUnitParameter const& parameter = item.mEvent.mArgument.mParameter;
      // The value is read at delivery time, not taken from the event, so merged changes report the
      // latest one. If the read fails, the callback gets 0.
      if (AudioUnitGetParameter(parameter.mAudioUnit, parameter.mParameterID, parameter.mScope, parameter.mElement,
                                &value) != noErr)
        value = 0.0f;
    }
    record->mProc(record->mRefCon, item.mObject, &item.mEvent, AudioGetCurrentHostTime(), value);
    lock.lock();
  }
}

void DispatchEvent(void*, AudioUnitEvent const* event)
{
  if (!event)
    return;
  // Shared pointers are collected under the registry lock and used after it is released, so a
  // listener disposed meanwhile still has a live record to check.
  std::vector<RecordPtr> targets;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    SRegistry& registry = Registry();
    if (event->mEventType == kAudioUnitEvent_PropertyChange) {
      for (auto const& entry : registry.mPropertyListeners)
        targets.push_back(registry.mRecords[entry.second]);
    } else {
      auto found = registry.mByParameter.find(KeyOf(event->mArgument.mParameter));
      if (found != registry.mByParameter.end())
        for (AUEventListenerRecord* record : found->second)
          targets.push_back(registry.mRecords[record]);
    }
  }
  for (RecordPtr const& record : targets) {
    std::lock_guard<std::mutex> lock(record->mLock);
    if (record->mDisposed)
      continue;
    void* object = nullptr;
    bool wanted = false;
    // The first matching registration decides the object, so a listener gets the event once even
    // if several objects registered for it.
    for (auto const& type : record->mTypes)
      if (Matches(type.mEvent, *event)) {
        wanted = true;
        object = type.mObject;
        break;
      }
    if (!wanted)
      continue;
    // Three changes to 0.1, 0.2 and 0.3 before the next Drain become one callback that reads 0.3.
    // Gesture and property events are not merged.
    if (event->mEventType == kAudioUnitEvent_ParameterValueChange) {
      bool waiting = false;
      for (auto const& item : record->mPending)
        if (item.mEvent.mEventType == kAudioUnitEvent_ParameterValueChange &&
            SameParameter(item.mEvent.mArgument.mParameter, event->mArgument.mParameter))
          waiting = true;
      if (waiting)
        continue;
    }
    record->mPending.push_back({*event, object});
    if (record->mScheduled)
      continue;
    record->mScheduled = true;
    // The queued block owns a reference, so the record outlives a disposal that happens before the
    // block runs.
    RecordPtr keep = record;
    Platform::CoreFoundation::PerformOnRunLoop(record->mLoop, {record->mMode}, [keep] { Drain(keep); });
  }
}

AUHostServices const gServices{nullptr, &DispatchEvent};
OpaqueEventLoopRef gMainEventLoop;

} // namespace

// The registry owns the record and the caller gets a plain pointer, valid until AUListenerDispose.
// The second Float32 argument is ignored.
OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* callbackRefCon, CFRunLoopRef runLoop,
                               CFRunLoopMode runLoopMode, Float32 notificationInterval, Float32,
                               AUEventListenerRef* outListener)
{
  if (!proc || !runLoop || !runLoopMode || !outListener)
    return paramErr;
  auto record = std::make_shared<AUEventListenerRecord>();
  record->mProc = proc;
  record->mRefCon = callbackRefCon;
  record->mLoop = runLoop;
  record->mMode = static_cast<CFRunLoopMode>(CFRetain(runLoopMode));
  // Zero or a negative interval turns the spacing of value changes off.
  record->mInterval = notificationInterval > 0.0f ? static_cast<double>(notificationInterval) : 0.0;
  std::lock_guard<std::mutex> guard(RegistryLock());
  record->mKey = gNextKey++;
  Registry().mRecords[record.get()] = record;
  Registry().mByKey[record->mKey] = record.get();
  *outListener = record.get();
  return noErr;
}

OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, AudioUnitEvent const* event)
{
  if (!event)
    return paramErr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  // The handle is only compared as an address and not dereferenced, so a handle missing from the
  // registry gives paramErr.
  auto found = Registry().mRecords.find(listener);
  if (found == Registry().mRecords.end())
    return paramErr;
  AUEventListenerRecord* const record = found->second.get();
  {
    std::lock_guard<std::mutex> lock(record->mLock);
    record->mTypes.push_back({*event, object});
  }
  // Done under the same registry lock as the type list, so the two stay in step for other
  // registrations and disposals.
  IndexLocked(record, *event, true);
  return noErr;
}

// Removes at most one registration, matched by object and event together; a type added twice must
// be removed twice. Finding no match still gives noErr.
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, AudioUnitEvent const* event)
{
  if (!event)
    return paramErr;
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto found = Registry().mRecords.find(listener);
  if (found == Registry().mRecords.end())
    return paramErr;
  AUEventListenerRecord* const record = found->second.get();
  bool stillListening = false;
  {
    std::lock_guard<std::mutex> lock(record->mLock);
    auto& types = record->mTypes;
    for (auto it = types.begin(); it != types.end(); ++it)
      if (it->mObject == object && Matches(it->mEvent, *event)) {
        types.erase(it);
        break;
      }
    // Another type of the same parameter (or any property type) keeps the index entry.
    for (auto const& type : types)
      if (type.mEvent.mEventType == kAudioUnitEvent_PropertyChange
            ? event->mEventType == kAudioUnitEvent_PropertyChange
            : event->mEventType != kAudioUnitEvent_PropertyChange &&
                SameParameter(type.mEvent.mArgument.mParameter, event->mArgument.mParameter))
        stillListening = true;
  }
  // If value changes and gesture begins of one parameter were registered and one of them is
  // removed, the other still needs the shared index entry.
  if (!stillListening)
    IndexLocked(record, *event, false);
  return noErr;
}

// Works in two stages: first the record leaves the registry so that no new event or timer finds
// it, then its queue and timer are cleared.
OSStatus AUListenerDispose(AUParameterListenerRef listener)
{
  RecordPtr record;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    SRegistry& registry = Registry();
    auto found = registry.mRecords.find(listener);
    if (found == registry.mRecords.end())
      return paramErr;
    record = found->second;
    std::vector<AudioUnitEvent> types;
    {
      std::lock_guard<std::mutex> lock(record->mLock);
      for (auto const& type : record->mTypes)
        types.push_back(type.mEvent);
    }
    for (AudioUnitEvent const& type : types)
      IndexLocked(record.get(), type, false);
    registry.mByKey.erase(record->mKey);
    registry.mRecords.erase(found);
  }
  // Waits for a callback running on another thread, so the proc is not called after this returns.
  // The registry lock is already released, since that callback might be waiting for it.
  std::lock_guard<std::recursive_mutex> delivery(record->mDelivery);
  CFRunLoopTimerRef timer = nullptr;
  {
    std::lock_guard<std::mutex> lock(record->mLock);
    // Ends the loop in Drain when the callback itself disposed the listener, and makes blocks
    // still queued on the loop do nothing.
    record->mDisposed = true;
    record->mPending.clear();
    timer = record->mTimer;
    record->mTimer = nullptr;
  }
  if (timer) {
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  return noErr;
}

// The table to put in a ComponentInstanceRecord's hostServices; without it AUEventListenerNotify
// does not reach these listeners.
AUHostServices const* AUEventListenerHostServices()
{
  return &gServices;
}

EventLoopRef GetMainEventLoop()
{
  return &gMainEventLoop;
}

CFRunLoopRef GetCFRunLoopFromEventLoop(EventLoopRef loop)
{
  // The main loop token is the only handle recognised; others, null included, give null.
  return loop == &gMainEventLoop ? CFRunLoopGetMain() : nullptr;
}
