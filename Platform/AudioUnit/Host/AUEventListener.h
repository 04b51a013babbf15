#pragma once
// The host side of Audio Unit parameter events (AudioToolbox's event listeners) and the main event loop
// the listeners are usually given.
//
// An instance opened with AUEventListenerHostServices() as its host services hands every event it sends
// (AUEventListenerNotify, from the unit's view or from a host) to the listeners registered for it. Each
// listener receives its events on its own run loop, in the order sent: begin and end gestures always,
// value changes of one parameter coalesced (changes sent while one is waiting collapse into it, and one
// parameter's changes reach the listener at most once per notification interval).
//
// Threads: events may be sent from any thread; listeners are created, given event types and disposed on
// any thread. Disposing waits for a callback of that listener running on another thread.

#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/CoreFoundation/CFRunLoop.h"

struct AUEventListenerRecord;
typedef AUEventListenerRecord* AUEventListenerRef;
typedef AUEventListenerRef AUParameterListenerRef;

typedef void (*AUEventListenerProc)(void* inCallbackRefCon, void* inObject, AudioUnitEvent const* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

// A listener delivering on runLoop in mode; interval and granularity in seconds (granularity is not used
// apart from the interval).
OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* callbackRefCon, CFRunLoopRef runLoop,
                               CFRunLoopMode runLoopMode, Float32 notificationInterval, Float32 granularity,
                               AUEventListenerRef* outListener);
// Adds an event type: the event's type and parameter (or property) to listen to; object comes back with
// each delivery.
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, AudioUnitEvent const* event);
OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, AudioUnitEvent const* event);
// Stops the listener: events not yet delivered are dropped.
OSStatus AUListenerDispose(AUParameterListenerRef listener);

// The host services every instance the host side opens carries.
AUHostServices const* AUEventListenerHostServices();

// The Carbon main event loop, only as the way to its run loop (the main thread's).
struct OpaqueEventLoopRef;
typedef OpaqueEventLoopRef* EventLoopRef;
EventLoopRef GetMainEventLoop();
CFRunLoopRef GetCFRunLoopFromEventLoop(EventLoopRef loop);
