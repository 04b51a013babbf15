#pragma once

// The runtime's own table of identifier texts. Entries 1, 2 and 5 identify the fundamental types
// float, double and char, which the runtime registers with the class identifier equal to the
// interface identifier (see TTypeIdentity.h).

namespace Corvel {
namespace Runtime {

constexpr int kRuntimeIdentifierCount = 19;

// Entry 13 repeats entry 4, so the table holds 18 distinct identifiers.
extern char const* const kRuntimeIdentifiers[kRuntimeIdentifierCount];

// Entries with a use.
constexpr int kDynamicObjectEntry = 0;
constexpr int kFloatEntry = 1;
constexpr int kDoubleEntry = 2;
constexpr int kCharEntry = 5;
// The type identifier of text data; the object clipboard names the pasteboard type of a plug-in's
// name with it.
constexpr int kTextDataTypeEntry = 15;

} // namespace Runtime
} // namespace Corvel
