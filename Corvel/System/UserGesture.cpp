/*
 * Keeps a per-thread stack of shared gesture records. The scope classes push an entry in their
 * constructors and pop one in their destructors, so scopes must end in reverse order on the thread
 * that began them. The queries look only at the top entry, so a null there hides every gesture
 * beneath it until its scope ends.
 */
#include "Corvel/System/UserGesture.h"

#include <utility>
#include <vector>

namespace Corvel {
namespace System {

namespace {

unsigned long long NextGestureNumber()
{
  thread_local unsigned long long last = 0;
  // Numbers start at 1, which leaves 0 free to mean that no gesture is open.
  return ++last;
}

} // namespace

struct SUserGesture
{
  unsigned long long mNumber = NextGestureNumber();
  bool mOpenerTaken = false;
};

namespace {

// Innermost last; a null entry closes the gestures below it.
std::vector<std::shared_ptr<SUserGesture>>& Stack()
{
  thread_local std::vector<std::shared_ptr<SUserGesture>> stack;
  return stack;
}

} // namespace

CUserGestureScope::CUserGestureScope()
{
  std::vector<std::shared_ptr<SUserGesture>>& stack = Stack();
  // A joined gesture is pushed as the same record, so nested scopes share its one opener; above a
  // null entry a new record starts.
  stack.push_back(!stack.empty() && stack.back() ? stack.back() : std::make_shared<SUserGesture>());
}

CUserGestureScope::CUserGestureScope(std::shared_ptr<SUserGesture> gesture) { Stack().push_back(std::move(gesture)); }

CUserGestureScope::~CUserGestureScope()
{
  if (!Stack().empty())
    Stack().pop_back();
}

CNoUserGestureScope::CNoUserGestureScope() { Stack().push_back(nullptr); }

CNoUserGestureScope::~CNoUserGestureScope()
{
  if (!Stack().empty())
    Stack().pop_back();
}

std::shared_ptr<SUserGesture> NewUserGesture() { return std::make_shared<SUserGesture>(); }

std::shared_ptr<SUserGesture> CurrentUserGesture() { return Stack().empty() ? nullptr : Stack().back(); }

bool IsUserGestureOpen() { return CurrentUserGesture() != nullptr; }

unsigned long long CurrentUserGestureNumber()
{
  std::shared_ptr<SUserGesture> const gesture = CurrentUserGesture();
  return gesture ? gesture->mNumber : 0;
}

bool TakeUserGestureOpener()
{
  std::shared_ptr<SUserGesture> const gesture = CurrentUserGesture();
  if (!gesture || gesture->mOpenerTaken)
    return false;
  gesture->mOpenerTaken = true;
  return true;
}

} // namespace System
} // namespace Corvel
