#pragma once
// CWindowRoot: the root of every top-level window. It keeps the title, enabled and visible flags, size,
// position and opacity that exist before and after the native window, applies changes to the window when
// there is one, owns the content widget as its setter says, and keeps the default button manager and the
// close flags that the native window class reads.

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/GUI/CDefaultButtonManager.h"
#include "Corvel/GUI/CObjectRootState.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace GUI {

class CWindowRoot : public virtual IWindow, public virtual IWindowProc, private CObjectRootState
{
public:
  // Enabled and visible, opacity 1, sizes zero.
  CWindowRoot();
  // Unregisters the default buttons, fires the deleted event, forgets the window, deletes an owned content.
  ~CWindowRoot() override;
  CWindowRoot(CWindowRoot const&) = delete;
  CWindowRoot& operator=(CWindowRoot const&) = delete;

  // The framework window linked to the native window, or null.
  static IWindow* FromNativeWindow(void* nativeWindow);

  // IConstEnable, IEnable.
  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnabledChangedEvent; }
  void Enable(bool enabled) override;

  // IObject.
  void* GetNativeWindow() override;
  void SetVisible(bool visible) override;
  bool IsVisible() override { return mVisible; }
  bool IsVisibleOnScreen() override;
  Core::IEventProvider& GetVisibleChangedEvent() override { return mVisibleChangedEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void Move(Core::C2DVector const& offset) override;
  Core::C2DPoint GetPosition() override;
  void BringToFront() override;
  bool IsTransparent() override;
  void SetFocus(bool focus) override;
  bool HasFocus() override;
  Core::IEventProvider& GetFocusChangedEvent() override { return mFocusChangedEvent; }
  void SetOpacity(float opacity) override;
  float GetOpacity() override { return mOpacity; }
  Core::IEventProvider& GetOpacityChangedEvent() override { return mOpacityChangedEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetInputEvents() override { return mBoundsChangedEvent; }

  // IWindow.
  void* GetNativeHandle() override { return mWindow; }
  void ShowOnTop() override;
  Core::IEventProvider& GetClosedEvent() override { return mClosedEvent; }
  Core::IEventProvider& GetFrameChangedEvent() override { return mFrameChangedEvent; }
  void SetTitle(char const* title) override;
  char const* GetTitle() override;
  CDefaultButtonManager& GetDefaultButtonManager() override { return mDefaultButtons; }
  void SetCloseOnEscape(bool close) override { mCloseOnEscape = close; }

  // Own entries and ISystemObject.
  void SetSize(Core::C2DSize const& size) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChangedEvent; }
  void SetHideOnClose(bool hide) { mHideOnClose = hide; }
  void Destroy() override;
  Core::IEventProvider& GetDestroyedEvent() override { return mDestroyedEvent; }
  bool IsCreated() override { return mWindow != nullptr; }
  Core::C2DSize GetClientSize() override;
  Core::C2DRectangle GetClientRect() override;
  Core::IEventProvider& GetDeletedEvent() { return mDeletedEvent; }

  // The content-size command's work: the window's content area takes the content widget's size.
  void FitContentSize();

protected:
  void SetNativeHandle(void* window) { mWindow = window; }
  Core::TOwnership<IWidget>& GetContentHolder() { return mContent; }
  Core::ICommand& GetContentSizeCommand() { return mContentSizeCommand; }
  bool GetCloseOnEscape() const { return mCloseOnEscape; }
  bool GetHideOnClose() const { return mHideOnClose; }
  Core::C2DSize GetStoredSize() const { return mSize; }
  char const* GetStoredTitle() const { return mTitle.GetText(); }
  Core::C2DPoint GetStoredPosition() const { return mPosition; }
  Core::CEventProvider& GetDestroyedProvider() { return mDestroyedEvent; }
  Core::CEventProvider& GetSizeChangedProvider() { return mSizeChangedEvent; }
  Core::CEventProvider& GetFrameChangedProvider() { return mFrameChangedEvent; }
  Core::CEventProvider& GetFocusChangedProvider() { return mFocusChangedEvent; }
  Core::CEventProvider& GetClosedProvider() { return mClosedEvent; }
  Core::TArgEventProvider<IEvent const&>& GetBoundsChangedProvider() { return mBoundsChangedEvent; }
  bool mCloseAccepted;

private:
  void* mWindow;
  Core::CEventProvider mClosedEvent;
  Core::CEventProvider mFrameChangedEvent;
  Core::CCharString mTitle;
  Core::TOwnership<IWidget> mContent;
  Core::TCommand<CWindowRoot> mContentSizeCommand;
  CDefaultButtonManager mDefaultButtons;
  bool mCloseOnEscape;
  bool mHideOnClose;
};

} // namespace GUI
} // namespace Corvel
