#pragma once
// Hash and equality functors with which texts key hash maps throughout the system. The hash is the 64-bit
// FNV-1a of the characters (terminating zero excluded), folded once: h ^ (h >> 32). Maps keyed by
// CCharString use CCharStringHash and CCharStringEquals; maps keyed by char const* use CCharHash and
// CCharEquals (and own a CCharString copy of each key).

#include <cstddef>
#include <cstdint>

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace CoreUtilities {

const std::uint64_t kFnv1a64OffsetBasis = 0xcbf29ce484222325ULL;
const std::uint64_t kFnv1a64Prime = 0x100000001b3ULL;

// 64-bit FNV-1a of length bytes.
std::uint64_t Fnv1a64(char const* data, std::size_t length);
// The fold applied to the FNV-1a hash: hash ^ (hash >> 32).
inline std::uint64_t FoldHash64(std::uint64_t hash) { return hash ^ (hash >> 32); }
// Folded FNV-1a 64 of a zero-terminated text (null hashes like "").
std::size_t HashText(char const* text);

class CCharStringHash
{
public:
  std::size_t operator()(Core::CCharString const& key) const;
};

class CCharStringEquals
{
public:
  bool operator()(Core::CCharString const& a, Core::CCharString const& b) const;
};

// Hash of char const* keys: folded FNV-1a 64 of the text's characters.
class CCharHash
{
public:
  std::size_t operator()(char const* key) const { return HashText(key); }
};

// Equality of char const* keys: strcmp gives 0. Null keys are never inserted.
class CCharEquals
{
public:
  virtual bool operator()(char const* a, char const* b) const;
};

} // namespace CoreUtilities
} // namespace Corvel
