#pragma once
// A text owned by a description that, unlike CCharString, keeps the difference between null and empty:
// descriptions hand out their texts exactly as they were given.

#include <cstring>
#include <memory>

namespace Corvel {
namespace DataModel {
namespace Private {

typedef std::unique_ptr<char[]> OwnedText;

// A copy of text; null stays null.
inline OwnedText CopyText(char const* text)
{
  if (text == nullptr)
    return OwnedText();
  const std::size_t size = std::strlen(text) + 1;
  OwnedText copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
