#pragma once
// Test helper: the virtual-table slot of a virtual member function, read from the Itanium C++ ABI's
// representation of a pointer to member function (x86 and x86-64: 1 + the slot's byte offset). Lets tests
// check that an interface declares its operations in the documented order.

#include <cstddef>
#include <cstring>

namespace CorvelTest {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
constexpr bool kVirtualSlotsKnown = true;
#else
constexpr bool kVirtualSlotsKnown = false;
#endif

// Returns the slot index of a virtual member function, or -1 when it is not virtual or the ABI is unknown.
template <class F>
std::ptrdiff_t VirtualSlot(F function)
{
  static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t), "Itanium member function pointer expected");
  if (!kVirtualSlotsKnown)
    return -1;
  std::ptrdiff_t parts[2];
  std::memcpy(parts, &function, sizeof(parts));
  if ((parts[0] & 1) == 0)
    return -1;
  return (parts[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

} // namespace CorvelTest
