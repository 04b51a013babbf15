#include "Corvel/GUI/OSX/CInputDispatch.h"

#include <utility>
#include <vector>

#include "Corvel/GUI/OSX/CWindowBase.h"

namespace Corvel {
namespace GUI {
namespace Private {

namespace {

struct SPendingClose
{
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

CInputDispatchScope::CInputDispatchScope(void* event)
{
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
  for (SPendingClose const& close : closes)
    if (close.mWindow == &window && close.mAlive.IsAlive())
      return;
  closes.push_back(SPendingClose{window.WatchLiveness(), &window});
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
