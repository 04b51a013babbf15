/*
 * Embeds a plug-in's view in an X11 window and keeps track of its size. Opening attaches the view
 * and reads its size; later size requests from the view arrive through the frame interface, and
 * both paths end in one setter that fires the size event. The remembered parent marks the view as
 * open and decides whether closing has to remove it.
 */
#include "Corvel/Audio/VST3Host/CVST3EditorAdapter.h"

#include <cstdint>

#include "Corvel/Audio/PluginHost/PlatformWindow.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view) : mRefCount(1), mView(view), mSize(0, 0), mParentView(nullptr)
{
  if (mView != nullptr)
  {
    mView->addRef();
    // The count is already 1 here, so a view that takes and drops a reference to its frame cannot
    // delete this object.
    mView->setFrame(this);
  }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
  CloseForGood();
}

bool CVST3EditorAdapter::Open(void* parentView)
{
  const unsigned long window = PluginHost::GetX11Window(parentView);
  if (mView == nullptr || window == 0 || mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk)
    return false;
  if (mParentView != nullptr)
    Close();
  void* const parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
  // Set before attaching, so that Close calls removed even after a refused attach.
  mParentView = parent;
  // Read before and after attaching, because a view may settle its size only once it has a parent.
  ReadViewSize();
  const bool attached = mView->attached(parent, kPlatformTypeX11EmbedWindowID) == kResultOk;
  ReadViewSize();
  return attached;
}

void CVST3EditorAdapter::Close()
{
  if (mParentView != nullptr)
  {
    if (mView != nullptr)
      mView->removed();
    mParentView = nullptr;
  }
  SetSize(Core::C2DSize(0, 0));
}

void CVST3EditorAdapter::CloseForGood()
{
  Close();
  if (mView != nullptr)
  {
    // The member is cleared before the release, so a resize request arriving during it no longer
    // matches and is refused.
    IPlugView* const view = mView;
    mView = nullptr;
    view->release();
  }
}

tresult CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize)
{
  if (view == nullptr || view != mView || newSize == nullptr)
    return kInvalidArgument;
  // A rectangle from 10, 20 to 410, 320 gives 400 by 300; its position is dropped.
  SetSize(Core::C2DSize(newSize->right - newSize->left, newSize->bottom - newSize->top));
  return kResultOk;
}

tresult CVST3EditorAdapter::queryInterface(TUID const _iid, void** obj)
{
  if (IIDEqual(_iid, IPlugFrame::iid))
    *obj = static_cast<IPlugFrame*>(this);
  else if (IIDEqual(_iid, FUnknown::iid))
    *obj = static_cast<VST3FUnknown*>(this);
  else
  {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 CVST3EditorAdapter::addRef()
{
  return ++mRefCount;
}

uint32 CVST3EditorAdapter::release()
{
  const uint32 count = --mRefCount;
  if (count == 0)
    delete this;
  return count;
}

void CVST3EditorAdapter::SetSize(Core::C2DSize const& size)
{
  // A repeated size ends here, so listeners that resize the window are not called again for it.
  if (size.GetWidth() == mSize.GetWidth() && size.GetHeight() == mSize.GetHeight())
    return;
  mSize = size;
  mSizeChanged.Notify();
}

void CVST3EditorAdapter::ReadViewSize()
{
  ViewRect rect{0, 0, 0, 0};
  if (mView != nullptr && mView->getSize(&rect) == kResultOk)
    SetSize(Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top));
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
