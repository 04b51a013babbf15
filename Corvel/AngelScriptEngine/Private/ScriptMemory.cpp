/*
 * Charges memory to the account set on the calling thread and keeps one process-wide table from
 * block address to account and size. Allocate and ChargeBlock add records; Free and CreditBlock
 * look the block up and credit the account recorded there, whichever thread or account is current.
 * The records hold plain pointers, so an account has to go through ForgetMemoryAccount before it
 * is destroyed. The run clock is a separate setting of the thread.
 */
#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <dlfcn.h>

#include <angelscript.h>

namespace Corvel {
namespace AngelScriptEngine {
namespace Private {

namespace {

// Blocks at least this large may be refused; the engine's own small blocks never are (it does not check
// them for null).
constexpr std::size_t kRefusableBytes = std::size_t(64) << 10;

struct SBlock
{
  SMemoryAccount* mAccount;
  std::size_t mSize;
};

// Never destroyed: blocks may be freed while the process exits.
std::mutex& BlocksLock()
{
  static std::mutex* const lock = new std::mutex;
  return *lock;
}
std::unordered_map<void*, SBlock>& Blocks()
{
  static std::unordered_map<void*, SBlock>* const blocks = new std::unordered_map<void*, SBlock>;
  return *blocks;
}

thread_local SMemoryAccount* tAccount = nullptr;
thread_local SRunClock const* tRunClock = nullptr;

// Records a charged block. A string's buffer freed by code that does not credit it leaves its record behind;
// a new block at that address credits the old record first.
void Record(void* block, SMemoryAccount* account, std::size_t size)
{
  std::lock_guard<std::mutex> const guard(BlocksLock());
  auto const inserted = Blocks().insert({block, SBlock{account, size}});
  if (inserted.second)
    return;
  inserted.first->second.mAccount->Credit(inserted.first->second.mSize);
  inserted.first->second = SBlock{account, size};
}

// With a limit of 1000000 bytes and 950000 used, a request for 65536 is refused, while one for
// 60000 is granted and marks the account as exceeded.
void* Allocate(std::size_t size)
{
  SMemoryAccount* const account = tAccount;
  if (account == nullptr)
    return std::malloc(size);
  if (size >= kRefusableBytes && !account->Fits(size))
  {
    account->mExceeded = true;
    return nullptr;
  }
  void* const block = std::malloc(size);
  if (block == nullptr)
    return nullptr;
  Record(block, account, size);
  account->Charge(size);
  if (account->IsOver())
    account->mExceeded = true;
  return block;
}

void Free(void* block)
{
  if (block == nullptr)
    return;
  {
    // The record goes before the memory does: once freed, the address may be handed to another
    // thread, whose new record would be the one erased.
    std::lock_guard<std::mutex> const guard(BlocksLock());
    auto& blocks = Blocks();
    if (!blocks.empty())
    {
      auto const found = blocks.find(block);
      if (found != blocks.end())
      {
        found->second.mAccount->Credit(found->second.mSize);
        blocks.erase(found);
      }
    }
  }
  std::free(block);
}

} // namespace

void InstallScriptMemoryFunctions()
{
  static std::once_flag installed;
  std::call_once(installed, [] {
    // The library keeps pointers to these functions: their module must outlive it.
    Dl_info info;
    // RTLD_NOLOAD loads nothing; the call only adds the no-unload flag to the module already in
    // memory.
    if (dladdr(reinterpret_cast<void*>(&Allocate), &info) != 0 && info.dli_fname != nullptr)
      dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    AngelScript::asSetGlobalMemoryFunctions(&Allocate, &Free);
  });
}

SMemoryAccount* SetThreadMemoryAccount(SMemoryAccount* account)
{
  SMemoryAccount* const previous = tAccount;
  tAccount = account;
  return previous;
}

// Reserves nothing: the charge itself is made later, by ChargeBlock or an allocation.
bool MayCharge(std::size_t bytes)
{
  SMemoryAccount* const account = tAccount;
  if (account == nullptr)
    return true;
  if (account->Fits(bytes))
    return true;
  account->mExceeded = true;
  return false;
}

void ChargeBlock(void const* block, std::size_t bytes)
{
  SMemoryAccount* const account = tAccount;
  if (account == nullptr || block == nullptr)
    return;
  // Charging a block again replaces its charge: 100 bytes, then 250, leaves 250. Nothing is
  // refused here, only marked.
  Record(const_cast<void*>(block), account, bytes);
  account->Charge(bytes);
  if (account->IsOver())
    account->mExceeded = true;
}

void CreditBlock(void const* block)
{
  std::lock_guard<std::mutex> const guard(BlocksLock());
  auto& blocks = Blocks();
  if (blocks.empty())
    return;
  auto const found = blocks.find(const_cast<void*>(block));
  if (found == blocks.end())
    return;
  found->second.mAccount->Credit(found->second.mSize);
  blocks.erase(found);
}

// Zero bytes, like a missing account, removes the record instead of storing an empty one.
void SetKeyedCharge(void const* key, std::size_t bytes)
{
  SMemoryAccount* const account = tAccount;
  if (account != nullptr && bytes > 0)
  {
    ChargeBlock(key, bytes);
    return;
  }
  CreditBlock(key);
}

SRunClock const* SetThreadRunClock(SRunClock const* clock)
{
  SRunClock const* const previous = tRunClock;
  tRunClock = clock;
  return previous;
}

bool PastRunDeadline()
{
  SRunClock const* const clock = tRunClock;
  // The deadline is read through its pointer on each call, so a changed value takes effect at
  // once. Exactly at the deadline the run goes on.
  if (clock == nullptr || clock->mRead(clock->mUser) <= *clock->mDeadline)
    return false;
  // Abort only asks the context to stop, which it does after the native call returns; the caller
  // has to end its own work on true.
  if (AngelScript::asIScriptContext* const context = AngelScript::asGetActiveContext())
    context->Abort();
  return true;
}

void ForgetMemoryAccount(SMemoryAccount* account)
{
  std::lock_guard<std::mutex> const guard(BlocksLock());
  auto& blocks = Blocks();
  for (auto it = blocks.begin(); it != blocks.end();)
    it = it->second.mAccount == account ? blocks.erase(it) : std::next(it);
  // Whatever is still counted is given back, to the skin's account as well, since no record is
  // left to credit it later.
  account->Credit(account->mUsed.load());
}

void MoveMemoryAccount(SMemoryAccount* account, Core::CSkinAccount* skin)
{
  std::lock_guard<std::mutex> const guard(BlocksLock());
  // The block records stay as they are: they point to the account, so later credits reach the new
  // skin through it.
  std::size_t const used = account->mUsed.load();
  if (account->mSkin != nullptr)
    account->mSkin->ReleaseMemory(used);
  account->mSkin = skin;
  if (skin != nullptr)
    skin->ChargeMemory(used);
}

// Allocations under an account, and all frees of non-null blocks, wait while the returned lock is
// held.
std::unique_lock<std::mutex> HoldScriptMemory()
{
  return std::unique_lock<std::mutex>(BlocksLock());
}

} // namespace Private
} // namespace AngelScriptEngine
} // namespace Corvel
