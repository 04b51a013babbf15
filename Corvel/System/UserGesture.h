#pragma once
// The user's input gesture on the GUI thread: open while a click, key or menu choice is dispatched (with the
// value changes and triggers it fires), closed while a timer fires, a posted command runs, a document,
// state or preset loads or a modal loop waits, even when one of those happens inside an input event. What
// only a user may cause (opening a URL, file or program) asks here; each gesture allows one opener. A step
// that a gesture posts for later carries it (Current, then a scope made from it). GUI thread only.

#include <memory>

namespace Corvel {
namespace System {

struct SUserGesture;

// Opens a gesture, or joins the one open (nested dispatches of one input), for the scope's life.
class CUserGestureScope
{
public:
  CUserGestureScope();
  // Re-enters a gesture carried across an asynchronous step; null keeps the gesture closed.
  explicit CUserGestureScope(std::shared_ptr<SUserGesture> gesture);
  ~CUserGestureScope();
  CUserGestureScope(CUserGestureScope const&) = delete;
  CUserGestureScope& operator=(CUserGestureScope const&) = delete;
};

// Closes any open gesture for the scope's life: timers, posted commands, loads, modal loops.
class CNoUserGestureScope
{
public:
  CNoUserGestureScope();
  ~CNoUserGestureScope();
  CNoUserGestureScope(CNoUserGestureScope const&) = delete;
  CNoUserGestureScope& operator=(CNoUserGestureScope const&) = delete;
};

// A new gesture, not yet open (CUserGestureScope opens it).
std::shared_ptr<SUserGesture> NewUserGesture();
// The open gesture, or null.
std::shared_ptr<SUserGesture> CurrentUserGesture();
bool IsUserGestureOpen();
// The open gesture's number (each gesture made on the thread has its own, larger than those before), or 0.
unsigned long long CurrentUserGestureNumber();
// Takes the open gesture's one opener: true once per gesture, false outside one.
bool TakeUserGestureOpener();

} // namespace System
} // namespace Corvel
