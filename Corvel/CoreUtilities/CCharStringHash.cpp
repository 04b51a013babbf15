/*
 * Hashes and compares texts for hash maps; both functors stop at the terminating zero, so texts
 * that compare equal also hash equal.
 */
#include "Corvel/CoreUtilities/CCharStringHash.h"

#include <cstring>

namespace Corvel {
namespace CoreUtilities {

std::uint64_t Fnv1a64(char const* data, std::size_t length)
{
  std::uint64_t hash = kFnv1a64OffsetBasis;
  for (std::size_t i = 0; i < length; ++i)
  {
    // The cast keeps bytes above 127 from sign-extending, which would disturb the upper bits of
    // the hash.
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= kFnv1a64Prime;
  }
  return hash;
}

std::size_t HashText(char const* text)
{
  // A null text gets length 0, so the hash loop never dereferences it.
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  return static_cast<std::size_t>(FoldHash64(Fnv1a64(text, length)));
}

std::size_t CCharStringHash::operator()(Core::CCharString const& key) const
{
  // Up to the first zero, like the strcmp of CCharStringEquals.
  return HashText(key.GetText());
}

bool CCharStringEquals::operator()(Core::CCharString const& a, Core::CCharString const& b) const
{
  return std::strcmp(a.GetText(), b.GetText()) == 0;
}

bool CCharEquals::operator()(char const* a, char const* b) const
{
  return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

} // namespace CoreUtilities
} // namespace Corvel
