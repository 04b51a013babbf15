#pragma once
// Test hooks of the general pasteboard (Pasteboard.h): put entries on it as another application would (any
// type name, any bytes, so foreign and malformed entries too), empty it between tests, or take its
// service away to see how its users cope without one.

#include <cstddef>

namespace Platform {
namespace AppKit {

// Stores size bytes under type as another application would (the type is added when new, the change count
// raised); false without service or type.
bool PutPasteboardEntry(char const* type, void const* bytes, std::size_t size);
// Stores text another program put on the display's clipboard, as it came (UTF-8, or ISO 8859-1 when latin1):
// the pasteboard then holds it alone, as UTF-8 under the text type; false without service.
bool PutForeignClipboardText(void const* bytes, std::size_t size, bool latin1);
// Empties the pasteboard and gives its service back.
void ResetPasteboard();
// Takes the pasteboard's service away (false) or gives it back (true). Without service the pasteboard
// keeps nothing: declareTypes:owner:, addTypes:owner: and changeCount answer -1, setData:forType: NO,
// dataForType: and types nil.
void SetPasteboardAvailable(bool available);

} // namespace AppKit
} // namespace Platform
