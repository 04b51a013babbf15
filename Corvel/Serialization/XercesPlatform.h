#pragma once
// The one initialisation of Xerces-C in the process. Every user of Xerces (the XML transcoding of named
// attributes, the CVML reader) calls EnsureXercesInitialized before its first Xerces call; the first call
// initialises the platform, later calls (from any thread) only wait for that to have happened. Xerces is
// terminated once, when the process ends. Nothing initialises or terminates Xerces around single uses:
// two threads doing so race on the platform's global state.

namespace Corvel {
namespace Serialization {

// Returns whether Xerces-C is initialised (false when its initialisation threw).
bool EnsureXercesInitialized();

} // namespace Serialization
} // namespace Corvel
