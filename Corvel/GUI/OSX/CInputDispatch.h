#pragma once
// The dispatch of input events on the GUI thread. Every native message that carries an input event (a
// view's mouse and key messages, a window's keys) and every control action runs inside a dispatch scope. A
// window closed by a key or a click while a scope runs is destroyed when the outermost scope of that event
// returns, so that no handler still on the stack (a field that passed Escape up to its window, a button
// whose click ends its dialog) runs on a widget that the close deleted. A window's own modal loop is a
// barrier: a close asked inside it, outside any event, is done at once.
//
// Each scope holds the user's input gesture open (System/UserGesture.h); a modal loop's barrier closes it.
//
// GUI thread only.

#include <memory>

#include "Corvel/System/UserGesture.h"

namespace Corvel {
namespace GUI {

class CWindowBase;

namespace Private {

class CInputDispatchScope
{
public:
  // event: the native event dispatched; scopes of one event nest into one. Null (a control's action, a menu
  // choice) opens a scope of its own. selector: the message that carries the event. A press (a mouse button
  // or key going down) opens a user's gesture that its drags and its release join; a control's action or a
  // menu choice opens one, or joins the one open; moves, wheels and the like open none.
  explicit CInputDispatchScope(void* event, char const* selector = nullptr);
  ~CInputDispatchScope();
  CInputDispatchScope(CInputDispatchScope const&) = delete;
  CInputDispatchScope& operator=(CInputDispatchScope const&) = delete;

private:
  std::unique_ptr<System::CUserGestureScope> mGesture;
};

// Held while a window runs its own modal loop.
class CModalLoopBarrier
{
public:
  CModalLoopBarrier();
  ~CModalLoopBarrier();
  CModalLoopBarrier(CModalLoopBarrier const&) = delete;
  CModalLoopBarrier& operator=(CModalLoopBarrier const&) = delete;

private:
  System::CNoUserGestureScope mNoGesture;
};

// Destroys window when the input event being dispatched has been handled, at once when none is; nothing
// when the window object is deleted before.
void DestroyAfterDispatch(CWindowBase& window);

} // namespace Private
} // namespace GUI
} // namespace Corvel
