#pragma once
// Test modules: damaged code's use of a pointer it takes from a slot of its own stack frame that it never
// wrote (a lost store, a missing argument). The value is whatever an earlier call left there: called at the
// same depth before, LeaveAPointerOnTheStack leaves the address of a text, which the damaged read then reads
// through without harm, unless the stack was filled in between.

namespace CorvelTest {

constexpr int kStackSlots = 4096;  // a frame of 32 KB; the slots used are its deepest
constexpr int kSlotsLeft = 256;

__attribute__((noinline, unused)) static void LeaveAPointerOnTheStack()
{
  static char const kText[] = "left";
  void* slots[kStackSlots];
  for (int i = 0; i < kSlotsLeft; ++i)
    slots[i] = const_cast<char*>(kText);
  asm volatile("" : : "r"(slots) : "memory");
}

__attribute__((noinline, unused)) static int ReadThroughUnwrittenStackSlot()
{
  void* slots[kStackSlots];
  void* taken = nullptr;
  asm volatile("mov %1, %0" : "=r"(taken) : "m"(slots[kSlotsLeft / 2]));
  return taken != nullptr ? *static_cast<char volatile*>(taken) : 0;
}

} // namespace CorvelTest
