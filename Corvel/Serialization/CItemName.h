#pragma once
// Helpers shared by the serializers: the names of indexed list items (a prefix followed by a decimal
// index, "p0", "pCount"), built on the stack when they fit, and the bound that every count read from
// stored data must respect before anything is sized by it.

#include <memory>

namespace Corvel {
namespace Serialization {

// The largest element or item count accepted from a stream. Stored data is outside input: a larger
// count is refused before any container is sized by it.
constexpr int kMaxStoredCount = 1 << 20;

// Returns whether a count read from a stream is within 0..kMaxStoredCount.
inline bool IsSaneStoredCount(long long count) { return count >= 0 && count <= kMaxStoredCount; }

// The text prefix + decimal index (C locale, no sign, no leading zeros) or prefix + suffix. A null
// prefix counts as the empty text. Not copyable; lives for one read or write.
class CItemName
{
public:
  CItemName(char const* prefix, int index);
  CItemName(char const* prefix, char const* suffix);
  CItemName(CItemName const&) = delete;
  CItemName& operator=(CItemName const&) = delete;

  char const* GetText() const { return mText; }
  operator char const*() const { return mText; }

private:
  void Build(char const* prefix, char const* suffix);

  char mLocal[48];
  std::unique_ptr<char[]> mHeap;
  char const* mText;
};

} // namespace Serialization
} // namespace Corvel
