#pragma once
// Test hooks of the in-memory general pasteboard behind Corvel::System::CClipboard: put entries on it as
// another application would (any type name, any bytes, so foreign and malformed entries too), empty it
// between tests, or take it away to see how its users cope without one.

#include <cstddef>

namespace Platform {
namespace AppKit {

// Stores size bytes under type as another application would; false without pasteboard or type.
bool PutPasteboardEntry(char const* type, void const* bytes, std::size_t size);
// Empties the pasteboard and makes it available again.
void ResetPasteboard();
// Makes the pasteboard missing (false) or present (true).
void SetPasteboardAvailable(bool available);

} // namespace AppKit
} // namespace Platform
