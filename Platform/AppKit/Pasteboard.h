#pragma once
// The general pasteboard: byte blocks under type names, in the order the types were first declared since
// the last clear, shared by every application. This stand-in keeps it in memory; the test hooks
// (PasteboardTestHooks.h) put other applications' entries on it or take it away. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace Platform {
namespace AppKit {

// Each answers false when there is no pasteboard.
bool PasteboardClear();
// Stores a copy of the bytes under type, adding the type when it is new.
bool PasteboardSetData(char const* type, void const* bytes, std::size_t size);
// The bytes stored under type; false also when there are none.
bool PasteboardGetData(char const* type, std::vector<unsigned char>& bytes);
bool PasteboardGetTypes(std::vector<std::string>& types);

} // namespace AppKit
} // namespace Platform
