#include "Corvel/Runtime/CDynamicObject.h"

#include <memory>

#include "Corvel/Core/CCharString.h"

namespace Corvel {
namespace Runtime {

namespace {

// The bucket count for an expected member count: the next power of two at or above it, at least 4.
// The count is only a hint, so very large counts are capped.
std::size_t BucketsFor(int expectedCount) {
  constexpr int kMaxPrepared = 1 << 20;
  std::size_t buckets = 4;
  while (buckets < static_cast<std::size_t>(expectedCount) && buckets < static_cast<std::size_t>(kMaxPrepared)) {
    buckets *= 2;
  }
  return buckets;
}

} // namespace

CDynamicObject::CDynamicObject() = default;

CDynamicObject::CDynamicObject(int expectedCount) : mMembers(BucketsFor(expectedCount)) {}

CDynamicObject::~CDynamicObject() {
  for (auto& member : mMembers) {
    delete member.second;
  }
  for (auto& member : mMembers) {
    delete[] member.first;
  }
}

bool CDynamicObject::AddMember(Core::TOwnership<IDynamicObject>* holder, char const* name) {
  std::unique_ptr<Core::TOwnership<IDynamicObject>> held(holder);
  if (!held || name == nullptr || name[0] == '\0' || mMembers.find(name) != mMembers.end()) {
    return false;
  }
  Core::CCharString key(name);
  char* keyText = key.Detach();
  try {
    mMembers.emplace(keyText, held.get());
  } catch (...) {
    delete[] keyText;
    throw;
  }
  held.release();
  return true;
}

IDynamicObject* CDynamicObject::GetMember(char const* key) {
  return static_cast<CDynamicObject const*>(this)->GetMember(key);
}

IDynamicObject* CDynamicObject::GetMember(char const* key) const {
  if (key == nullptr) {
    return nullptr;
  }
  auto const found = mMembers.find(key);
  return found != mMembers.end() ? found->second->Get() : nullptr;
}

} // namespace Runtime
} // namespace Corvel
