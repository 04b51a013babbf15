#pragma once
// The memory budget of scripts. AngelScript's memory functions are replaced, once per process, by ones that
// charge every block allocated while a script of a budgeted engine runs on the calling thread to that
// engine's account and credit it when the block is freed. A large block that would pass the account's
// limit is refused (the array add-on then raises "Out of memory"); smaller ones are granted and mark the
// account as exceeded, and the engine stops the run at its next line. Blocks are plain malloc blocks, so
// blocks made before the functions were installed (or by another copy of them) are freed alike.

#include <atomic>
#include <cstddef>
#include <mutex>

#include "Corvel/Core/CSkinAccount.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

struct SMemoryAccount
{
  std::atomic<std::size_t> mUsed{0};
  std::size_t mLimit = 0;
  std::atomic<bool> mExceeded{false};
  // The skin's account (not owned, may be null).
  Core::CSkinAccount* mSkin = nullptr;

  bool Fits(std::size_t bytes) const
  {
    std::size_t const used = mUsed.load();
    return used <= mLimit && bytes <= mLimit - used && (mSkin == nullptr || mSkin->MayChargeMemory(bytes));
  }
  bool IsOver() const { return mUsed.load() > mLimit || (mSkin != nullptr && mSkin->IsMemoryExceeded()); }
  void Charge(std::size_t bytes)
  {
    mUsed.fetch_add(bytes);
    if (mSkin != nullptr)
      mSkin->ChargeMemory(bytes);
  }
  void Credit(std::size_t bytes)
  {
    mUsed.fetch_sub(bytes);
    if (mSkin != nullptr)
      mSkin->ReleaseMemory(bytes);
  }
};

// Installs the memory functions; the module that holds them then stays loaded for the rest of the process.
void InstallScriptMemoryFunctions();

// The account charged on this thread (null: none); returns the previous one.
SMemoryAccount* SetThreadMemoryAccount(SMemoryAccount* account);

// Whether bytes more fit the account charged on this thread (always, when none is); when they do not, the
// account is marked as exceeded.
bool MayCharge(std::size_t bytes);

// Charges a block allocated outside the engine (a string's buffer) to the account of this thread (nothing when
// none is set), and credits it back to the account it was charged to (nothing when it was not charged).
void ChargeBlock(void const* block, std::size_t bytes);
void CreditBlock(void const* block);

// The clock and deadline of the run on this thread: native calls that may take long read them between steps.
struct SRunClock
{
  double (*mRead)(void* user);
  void* mUser;
  double const* mDeadline;
};

// The run clock of this thread (null: none); returns the previous one.
SRunClock const* SetThreadRunClock(SRunClock const* clock);

// Whether the run on this thread has passed its deadline (never, when none is set); when it has, the running
// script is aborted.
bool PastRunDeadline();

// Forgets the blocks charged to account (before it is destroyed); they are freed as plain blocks later.
void ForgetMemoryAccount(SMemoryAccount* account);
// Moves account, with what it holds, to the skin's account skin (may be null).
void MoveMemoryAccount(SMemoryAccount* account, Core::CSkinAccount* skin);

// The charge under key (a pseudo-block: an address no block starts at) set to bytes: the account of this
// thread takes the new charge, the old one is credited where it was charged. With no account on this thread
// only the credit is made.
void SetKeyedCharge(void const* key, std::size_t bytes);

// Holds the lock of the memory functions (around a fork, so that the child finds it free).
std::unique_lock<std::mutex> HoldScriptMemory();

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
