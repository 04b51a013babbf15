#pragma once
// Conversions between the UTF-16 texts of VST3 records and the framework's UTF-8 texts.

#include <string>

#include "Platform/VST3/FUnknown.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {
namespace Private {

// The UTF-8 form of a zero-terminated UTF-16 text of at most maxLength units (unpaired surrogates become
// U+FFFD).
std::string UTF16ToUTF8(Steinberg::char16 const* text, int maxLength = 128);
// Writes the UTF-16 form of a UTF-8 text into out (at most capacity - 1 units and the terminator; invalid
// bytes become U+FFFD).
void UTF8ToUTF16(char const* text, Steinberg::char16* out, int capacity);

} // namespace Private
} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
