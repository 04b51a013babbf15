#pragma once
// The host's state files: an Audio Unit class-info dictionary written to disk and read back. Layout (all
// integers little-endian): "AUSTATE1", item count (u32), then per item: key length (u32) and key bytes,
// a type byte ('N' number: i64 and f64; 'S' string: u32 length and bytes; 'D' data: u32 length and
// bytes). Only string keys and these three value types are stored; nested values are refused.

#include <string>
#include <vector>

#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Platform {
namespace AUHost {

// The bytes of a dictionary; false (bytes empty) for a value type the format does not hold.
bool EncodeStateDictionary(CFDictionaryRef dictionary, std::vector<UInt8>& bytes);
// A new dictionary (the caller releases it) from bytes; null with a message in error for damaged bytes.
CFDictionaryRef DecodeStateDictionary(UInt8 const* bytes, size_t size, std::string& error);

bool SaveStateFile(std::string const& path, CFDictionaryRef dictionary, std::string& error);
CFDictionaryRef LoadStateFile(std::string const& path, std::string& error);

} // namespace AUHost
} // namespace Platform
