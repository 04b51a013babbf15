/*
 * Maps attribute names to text values in a hash map whose keys are bare character buffers owned by
 * this class. SetValue allocates a key, and RemoveValue and Clear free it, so entries must not
 * leave the map by another way. Copying goes through the iterators of the source's interface, so
 * any implementation can be the source.
 */
#include "Corvel/Containers/CNamedAttributes.h"

#include <memory>

#include "Corvel/Containers/TStdConstValueIterator.h"

namespace Corvel {
namespace Containers {

namespace {

// With a load factor of 1, the table holds at least 16 names before it grows.
constexpr CNamedAttributes::Map::size_type kInitialBuckets = 16;
constexpr float kMaxLoadFactor = 1.0f;

using NamesIterator = TStdConstValueIterator<char const*, CNamedAttributes::Map, CFirstAdapt>;
using ValuesIterator = TStdConstValueIterator<char const*, CNamedAttributes::Map, CSecondAdapt>;

} // namespace

CNamedAttributes::CNamedAttributes() : mMap(kInitialBuckets) { mMap.max_load_factor(kMaxLoadFactor); }

CNamedAttributes::CNamedAttributes(IConstNamedAttributes const& source) : CNamedAttributes() { CopyFrom(source); }

// The delegated constructor has finished by the time CopyFrom runs, so if copying throws, the
// destructor still frees the names added so far.
CNamedAttributes::CNamedAttributes(CNamedAttributes const& other) : CNamedAttributes() {
  CopyFrom(static_cast<IConstNamedAttributes const&>(other));
}

CNamedAttributes& CNamedAttributes::operator=(IConstNamedAttributes const& source) {
  // Clearing first would empty the source too.
  if (&source == static_cast<IConstNamedAttributes const*>(this)) {
    return *this;
  }
  Clear();
  CopyFrom(source);
  return *this;
}

CNamedAttributes& CNamedAttributes::operator=(CNamedAttributes const& other) {
  // The cast selects the interface overload; without it this operator would call itself endlessly.
  return *this = static_cast<IConstNamedAttributes const&>(other);
}

CNamedAttributes::~CNamedAttributes() { CNamedAttributes::Clear(); }

// The pointer refers to the stored value and must not be used after that value is set again or
// removed.
char const* CNamedAttributes::GetValue(char const* name) const {
  if (name == nullptr) {
    return nullptr;
  }
  auto const found = mMap.find(name);
  return found != mMap.end() ? found->second.GetText() : nullptr;
}

// The caller owns the iterator. It walks the live map, so this object has to outlive it.
IConstValueIterator<char const*>* CNamedAttributes::CreateNamesIterator() const { return new NamesIterator(&mMap); }

IConstValueIterator<char const*>* CNamedAttributes::CreateValuesIterator() const { return new ValuesIterator(&mMap); }

void CNamedAttributes::SetValue(char const* name, char const* value) {
  if (name == nullptr) {
    return;
  }
  auto const found = mMap.find(name);
  if (found != mMap.end()) {
    // The key buffer already in the map stays; just the value changes.
    found->second.SetText(value, false);
    return;
  }
  Core::CCharString nameCopy(name);
  if (nameCopy.GetLength() == 0) {
    return;
  }
  Core::CCharString valueCopy(value);
  // The map takes the name's buffer over.
  std::unique_ptr<char[]> nameText(nameCopy.Detach());
  mMap.emplace(nameText.get(), valueCopy);
  // Released only after emplace has returned, so the buffer is freed if the insertion throws. The
  // find above ruled the name out, so the insertion cannot be turned down as a duplicate.
  nameText.release();
}

void CNamedAttributes::RemoveValue(char const* name) {
  if (name == nullptr) {
    return;
  }
  auto const found = mMap.find(name);
  if (found == mMap.end()) {
    return;
  }
  // The key is freed after the erase, so the map never looks at a freed name while unlinking the
  // entry.
  char const* const nameText = found->first;
  mMap.erase(found);
  delete[] nameText;
}

void CNamedAttributes::Clear() {
  for (auto& pair : mMap) {
    delete[] pair.first;
  }
  mMap.clear();
}

int CNamedAttributes::GetCount() const { return static_cast<int>(mMap.size()); }

// Adds to what is there and overwrites equal names; callers wanting an exact copy clear first.
// Names and values are paired by position, so both iterators of a source must walk in the same
// order.
void CNamedAttributes::CopyFrom(IConstNamedAttributes const& source) {
  std::unique_ptr<IConstValueIterator<char const*>> names(source.CreateNamesIterator());
  std::unique_ptr<IConstValueIterator<char const*>> values(source.CreateValuesIterator());
  if (names && values) {
    names->First();
    values->First();
    while (!names->IsDone() && !values->IsDone()) {
      SetValue(names->GetValue(), values->GetValue());
      names->Next();
      values->Next();
    }
  }
  // The values iterator goes first, then the names iterator.
  values.reset();
  names.reset();
}

} // namespace Containers
} // namespace Corvel
