/*
 * Mirrors a top-level window's state between fields and the native window. The title, size and
 * position setters write the field and then the window, while their getters read the window back
 * into the field when there is one. Enabled, visible and opacity instead pass through ChangeState
 * with their field, change event and a callback that updates the window. mWindow links both sides:
 * it starts null and derived classes set it with SetNativeHandle.
 */
#include "Corvel/GUI/CWindowRoot.h"

#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

CWindowRoot::CWindowRoot()
    : mCloseAccepted(false), mWindow(nullptr), mContent(nullptr, 0),
      mContentSizeCommand(this, &CWindowRoot::FitContentSize), mCloseOnEscape(false), mHideOnClose(false)
{
}

CWindowRoot::~CWindowRoot()
{
  mDefaultButtons.UnregisterAll();
  // Notified while mWindow is still set, so listeners can still read the handle. The derived part
  // is already destroyed, so they must not call operations this class leaves pure, such as
  // GetContentWidget or RunModal.
  mDeletedEvent.Notify();
  mWindow = nullptr;
}

IWindow* CWindowRoot::FromNativeWindow(void* nativeWindow)
{
  return Private::OSXGetWindowFromNSWindow(nativeWindow);
}

void CWindowRoot::Enable(bool enabled)
{
  ChangeState(mEnabled, enabled, mEnabledChangedEvent,
              [this](bool value) { Private::OSXSetWindowEnabled(mWindow, value); });
}

void* CWindowRoot::GetNativeWindow()
{
  return Private::OSXGetOwnerWindow(mWindow);
}

void CWindowRoot::SetVisible(bool visible)
{
  ChangeState(mVisible, visible, mVisibleChangedEvent,
              [this](bool value) { Private::OSXShowWindow(mWindow, value); });
}

bool CWindowRoot::IsVisibleOnScreen()
{
  return Private::OSXIsWindowVisible(mWindow);
}

void CWindowRoot::SetPosition(Core::C2DPoint const& position)
{
  mPosition = position;
  if (mWindow != nullptr && position != GetPosition())
    Private::OSXSetWindowTopLeft(mWindow, position);
  // GetPosition above overwrites mPosition with the window's current place, so the request is
  // stored again. Going from (10, 10) to (50, 60), the field holds (50, 60), then (10, 10), then
  // (50, 60).
  mPosition = position;
}

void CWindowRoot::Move(Core::C2DVector const& offset)
{
  if (mWindow != nullptr)
    Private::OSXSetWindowPosition(mWindow, offset);
  else
    mPosition += offset;
}

Core::C2DPoint CWindowRoot::GetPosition()
{
  if (mWindow != nullptr)
    mPosition = Private::OSXWindowToScreen(mWindow, Core::C2DPoint(0, 0));
  return mPosition;
}

void CWindowRoot::BringToFront()
{
  Private::OSXBringWindowToFront(mWindow);
}

bool CWindowRoot::IsTransparent()
{
  return !Private::OSXIsWindowOpaque(mWindow);
}

void CWindowRoot::SetFocus(bool focus)
{
  if (focus)
    Private::OSXMakeKeyWindow(mWindow);
  // Giving up the key state: the platform has no call for it; the next window made key takes it.
}

bool CWindowRoot::HasFocus()
{
  return Private::OSXIsKeyWindow(mWindow);
}

void CWindowRoot::SetOpacity(float opacity)
{
  // Clamped before ChangeState, so the raw argument reaches neither mOpacity nor the window.
  ChangeState(mOpacity, ClampOpacity(opacity), mOpacityChangedEvent,
              [this](float value) { Private::OSXSetWindowAlpha(mWindow, value); });
}

void CWindowRoot::ShowOnTop()
{
  Private::OSXShowWindowOnTop(mWindow);
}

void CWindowRoot::SetTitle(char const* title)
{
  mTitle = Core::CCharString(title != nullptr ? title : "");
  Private::OSXSetWindowTitle(mWindow, title);
}

char const* CWindowRoot::GetTitle()
{
  if (mWindow != nullptr)
    mTitle = Private::OSXGetWindowTitle(mWindow);
  return mTitle.GetText();
}

void CWindowRoot::SetSize(Core::C2DSize const& size)
{
  mSize = size;
  if (mWindow != nullptr && GetSize() != size)
    Private::OSXSetWindowRect(mWindow, size);
}

Core::C2DSize CWindowRoot::GetSize()
{
  // Zero until the window exists, even after SetSize; the requested size is then available from
  // GetStoredSize.
  if (mWindow == nullptr)
    return Core::C2DSize(0, 0);
  mSize = Private::OSXGetWindowSize(mWindow);
  return mSize;
}

void CWindowRoot::Destroy()
{
  // mWindow is not cleared here: IsCreated turns false only once the handle itself is reset.
  Private::OSXCloseWindow(mWindow);
}

Core::C2DSize CWindowRoot::GetClientSize()
{
  return Private::OSXGetWindowClientSize(mWindow);
}

Core::C2DRectangle CWindowRoot::GetClientRect()
{
  return Private::OSXGetWindowClientRect(mWindow);
}

void CWindowRoot::FitContentSize()
{
  if (IWidget* content = GetContentWidget())
    Private::OSXSetWindowContentSize(mWindow, content->GetSize());
}

} // namespace GUI
} // namespace Corvel
