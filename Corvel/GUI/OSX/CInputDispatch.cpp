/*
 * Keeps a per-thread stack of frames, one for each event in dispatch or modal loop running, and
 * queues window closes on the top one. A scope joins the top frame when it carries the same event,
 * else pushes its own. The scope that brings the depth to zero pops the frame and destroys the
 * queued windows. Scopes and barriers must end in reverse order of their start, since each
 * destructor works on the top frame.
 */
#include "Corvel/GUI/OSX/CInputDispatch.h"

#include <string>
#include <utility>
#include <vector>

#include "Corvel/GUI/OSX/CWindowBase.h"

namespace Corvel {
namespace GUI {
namespace Private {

namespace {

struct SPendingClose
{
  // Asked before mWindow is used, as the window can be deleted while it waits.
  Core::CLiveness::CWatch mAlive;
  CWindowBase* mWindow;
};

// One event's dispatch (or a modal loop's barrier) and the windows to close when it ends.
struct SFrame
{
  void* mEvent = nullptr;
  bool mBarrier = false;
  int mDepth = 1;
  std::vector<SPendingClose> mCloses;
};

std::vector<SFrame>& Frames()
{
  thread_local std::vector<SFrame> frames;
  return frames;
}

} // namespace

namespace {

enum class EInputKind
{
  kPress,
  kHeld,  // a drag or a release: part of the press before it
  kOther
};

EInputKind KindOf(char const* selector)
{
  if (selector == nullptr)
    return EInputKind::kOther;
  std::string const name(selector);
  for (char const* press : {"mouseDown:", "rightMouseDown:", "otherMouseDown:", "keyDown:"})
  {
    if (name == press)
      return EInputKind::kPress;
  }
  for (char const* held : {"mouseUp:", "rightMouseUp:", "otherMouseUp:", "keyUp:", "mouseDragged:",
                           "rightMouseDragged:", "otherMouseDragged:"})
  {
    if (name == held)
      return EInputKind::kHeld;
  }
  return EInputKind::kOther;
}

// The gesture of the last press, which its drags and release join.
std::shared_ptr<System::SUserGesture>& PressGesture()
{
  thread_local std::shared_ptr<System::SUserGesture> gesture;
  return gesture;
}

} // namespace

CInputDispatchScope::CInputDispatchScope(void* event, char const* selector)
{
  if (event == nullptr)
    mGesture.reset(new System::CUserGestureScope());
  else if (KindOf(selector) == EInputKind::kPress)
  {
    // Each press replaces the stored gesture; a drag or release with none stored gets a new one.
    PressGesture() = System::NewUserGesture();
    mGesture.reset(new System::CUserGestureScope(PressGesture()));
  }
  else if (KindOf(selector) == EInputKind::kHeld)
    mGesture.reset(new System::CUserGestureScope(PressGesture() ? PressGesture() : System::NewUserGesture()));
  std::vector<SFrame>& frames = Frames();
  if (event != nullptr && !frames.empty() && !frames.back().mBarrier && frames.back().mEvent == event)
  {
    ++frames.back().mDepth;
    return;
  }
  SFrame frame;
  frame.mEvent = event;
  frames.push_back(std::move(frame));
}

CInputDispatchScope::~CInputDispatchScope()
{
  std::vector<SFrame>& frames = Frames();
  if (frames.empty() || --frames.back().mDepth > 0)
    return;
  // The list is moved out and the frame popped first, so that a Destroy that opens scopes or asks
  // for more closes cannot alter the list being walked. mGesture is a member, so it is still held
  // here.
  std::vector<SPendingClose> closes = std::move(frames.back().mCloses);
  frames.pop_back();
  for (SPendingClose const& close : closes)
    if (close.mAlive.IsAlive())
      close.mWindow->Destroy();
}

CModalLoopBarrier::CModalLoopBarrier()
{
  SFrame frame;
  frame.mBarrier = true;
  Frames().push_back(std::move(frame));
}

CModalLoopBarrier::~CModalLoopBarrier()
{
  std::vector<SFrame>& frames = Frames();
  // Drops no closes: none are queued on a barrier frame.
  if (!frames.empty())
    frames.pop_back();
}

void DestroyAfterDispatch(CWindowBase& window)
{
  std::vector<SFrame>& frames = Frames();
  if (frames.empty() || frames.back().mBarrier)
  {
    window.Destroy();
    return;
  }
  std::vector<SPendingClose>& closes = frames.back().mCloses;
  // An entry with this address but a dead watch belonged to an earlier window, so it does not
  // count as a duplicate.
  for (SPendingClose const& close : closes)
    if (close.mWindow == &window && close.mAlive.IsAlive())
      return;
  closes.push_back(SPendingClose{window.WatchLiveness(), &window});
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
