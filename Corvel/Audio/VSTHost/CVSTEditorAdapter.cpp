/*
 * Drives a plug-in's editor through dispatcher calls and keeps one cached size for it. Open, Idle
 * and callers from outside all hand sizes to SetSize, which stores the size and fires the size
 * event. A non-null mParentView marks the view as open and is what makes Close send effEditClose.
 */
#include "Corvel/Audio/VSTHost/CVSTEditorAdapter.h"

#include <cstdint>

#include "Corvel/Audio/PluginHost/PlatformWindow.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect)
    : mPollSize(true), mEffect(effect), mSize(0, 0), mParentView(nullptr)
{
}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
  if (mParentView != nullptr)
    Close();
}

bool CVSTEditorAdapter::GetPluginRect(Core::C2DSize& size)
{
  ERect* rect = nullptr;
  mEffect->dispatcher(mEffect, effEditGetRect, 0, 0, &rect, 0.0f);
  if (rect == nullptr)
    return false;
  // Edges left 10, right 410, top 0, bottom 300 give 400 by 300.
  size = Core::C2DSize(rect->right - rect->left, rect->bottom - rect->top);
  return true;
}

bool CVSTEditorAdapter::Open(void* parentView)
{
  Close();
  // The plug-in takes an X11 window id; nothing else is ever handed to it.
  const unsigned long window = PluginHost::GetX11Window(parentView);
  if (window == 0)
    return false;
  Core::C2DSize size;
  if (GetPluginRect(size))
    SetSize(size);
  // Set before effEditOpen, so IsOpen already holds if the plug-in calls back while opening. The
  // rectangle is read again afterwards because opening may change it.
  mParentView = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
  mEffect->dispatcher(mEffect, effEditOpen, 0, 0, mParentView, 0.0f);
  if (GetPluginRect(size))
    SetSize(size);
  return true;
}

void CVSTEditorAdapter::Close()
{
  if (mParentView != nullptr)
  {
    mEffect->dispatcher(mEffect, effEditClose, 0, 0, nullptr, 0.0f);
    mParentView = nullptr;
  }
  SetSize(Core::C2DSize(0, 0));
}

void CVSTEditorAdapter::Idle()
{
  mEffect->dispatcher(mEffect, effIdle, 0, 0, nullptr, 0.0f);
  mEffect->dispatcher(mEffect, effEditIdle, 0, 0, nullptr, 0.0f);
  Core::C2DSize size;
  if (mPollSize && GetPluginRect(size))
    SetSize(size);
}

void CVSTEditorAdapter::SetSize(Core::C2DSize const& size)
{
  if (size == mSize)
    return;
  // Stored before the event fires, so a listener that calls GetSize gets the new value.
  mSize = size;
  mSizeChanged.Notify();
}

void CVSTEditorAdapter::SetSizedByPlugin(bool sizedByPlugin)
{
  mPollSize = !sizedByPlugin;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
