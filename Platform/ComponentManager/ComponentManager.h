#pragma once
// Component Manager stand-in: instance records opened from a component's entry and closed with
// CloseComponent. An entry is either linked into the process (test units) or a loaded deliverable's
// (CAUBundle::GetEntry). Every instance opened here carries the host side's event-listener services, so
// parameter events it sends reach AUEventListener listeners.

#include "Platform/AudioUnit/ComponentEntry.h"

namespace Platform {
namespace AUHost {
class CAUBundle;
}
} // namespace Platform

// Opens an instance of entry with description; on success outInstance is a new record the caller closes
// with CloseComponent. Answers the entry's status to the open selector (the record is freed on failure).
OSStatus OpenComponentFromEntry(ComponentEntryProc entry, AudioComponentDescription const& description,
                                ComponentInstance* outInstance);
// The same for a loaded bundle's entry and the component its Info.plist lists. The bundle stays loaded
// while the instance is open.
OSStatus OpenComponentFromBundle(Platform::AUHost::CAUBundle const& bundle, ComponentInstance* outInstance);
// Closes an instance opened here and frees its record; paramErr for null.
OSStatus CloseComponent(ComponentInstance instance);
