/*
 * Keeps a widget's state usable with or without a native view. Setters store the value and pass it
 * to the view; geometry getters read the view and refresh the stored copy, which answers once the
 * view is gone. Enabled, visible and opacity go through ChangeState, which stores, applies and
 * then notifies, so listeners already see the new value.
 */
#include "Corvel/GUI/CWidgetRoot.h"

#include <algorithm>
#include <cmath>

#include "Corvel/GUI/ICursor.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

float ClampOpacity(float opacity)
{
  // Tested first because NaN fails every comparison and would pass through min and max unchanged.
  // Otherwise 1.5 becomes 1 and -0.2 becomes 0.
  if (std::isnan(opacity))
    return 1.0f;
  return std::max(std::min(opacity, 1.0f), 0.0f);
}

CWidgetRoot::CWidgetRoot()
    : mView(nullptr), mCursor(nullptr), mMouseOver(false), mMouseSensitive(true), mAutoFocus(false),
      mHostedLightWidget(nullptr)
{
}

CWidgetRoot::~CWidgetRoot()
{
  // Listeners run while the cursor and stored state still exist, but the derived parts are already
  // destroyed, so virtual calls reach no further than this class.
  mDeletedEvent.Notify();
  mView = nullptr;
  delete mCursor;
  mCursor = nullptr;
}

IWidget* CWidgetRoot::FromNativeView(void* nativeView)
{
  if (CWidgetRoot* widget = Private::OSXGetWidgetFromView(nativeView))
    return widget;
  return nativeView != nullptr ? Private::OSXFindAdaptedWidget(nativeView) : nullptr;
}

void CWidgetRoot::Enable(bool enabled)
{
  ChangeState(mEnabled, enabled, mEnabledChangedEvent,
              [this](bool value) { Private::OSXSetViewEnabled(mView, value); });
}

void* CWidgetRoot::GetNativeWindow()
{
  return Private::OSXGetViewWindow(mView);
}

void CWidgetRoot::SetVisible(bool visible)
{
  ChangeState(mVisible, visible, mVisibleChangedEvent,
              [this](bool value) { Private::OSXSetViewVisible(mView, value); });
}

bool CWidgetRoot::IsVisibleOnScreen()
{
  return Private::OSXIsViewVisible(mView);
}

void CWidgetRoot::SetPosition(Core::C2DPoint const& position)
{
  mPosition = position;
  if (mView != nullptr && position != GetPosition())
    Private::OSXSetViewRect(mView, position);
  // Stored again because GetPosition, called in the comparison, overwrites mPosition with the
  // view's current position.
  mPosition = position;
}

void CWidgetRoot::Move(Core::C2DVector const& offset)
{
  if (mView != nullptr)
    Private::OSXMoveViewBy(mView, offset);
  else
    mPosition += offset;
}

Core::C2DPoint CWidgetRoot::GetPosition()
{
  if (mView != nullptr)
    mPosition = Private::OSXGetViewPosition(mView);
  return mPosition;
}

void CWidgetRoot::BringToFront()
{
  Private::OSXBringViewToFront(mView);
}

bool CWidgetRoot::IsTransparent()
{
  return !Private::OSXIsViewOpaque(mView);
}

void CWidgetRoot::SetFocus(bool focus)
{
  // Giving up the focus is a no-op unless this widget holds it, so another view's focus is not
  // disturbed.
  if (focus)
    Private::OSXSetFocus(mView);
  else if (HasFocus())
  {
    // Gives the focus to the window itself.
    if (id window = static_cast<id>(Private::OSXGetViewWindow(mView)))
      ObjCSend<BOOL, id>(window, "makeFirstResponder:", nullptr);
  }
}

bool CWidgetRoot::HasFocus()
{
  return Private::OSXHasFocus(mView);
}

void CWidgetRoot::SetOpacity(float opacity)
{
  // The new opacity is stored before the redraw is requested, so the value itself is not needed in
  // the callback.
  ChangeState(mOpacity, ClampOpacity(opacity), mOpacityChangedEvent, [this](float) { Redraw(); });
}

bool CWidgetRoot::HitTest(Core::C2DPoint const& point)
{
  return Private::OSXHitTest(mView, point) != nullptr;
}

void CWidgetRoot::Redraw()
{
  if (mView != nullptr && IsVisibleOnScreen())
    RedrawRect(GetClientRect());
}

void CWidgetRoot::SetCursor(ICursor* cursor)
{
  delete mCursor;
  mCursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

IWidget* CWidgetRoot::GetParent()
{
  // A content view reports no parent, which ends a walk up the parents at the window's content.
  if (mView == nullptr || Private::OSXIsContentView(mView))
    return nullptr;
  return CWidgetAdapter::GetOrCreate(Private::OSXGetParentView(mView));
}

Containers::IIterator<IWidget>* CWidgetRoot::CreateChildIterator()
{
  // Nothing here keeps the iterator, so the caller has to delete it.
  return new CWidgetIterator(this);
}

void CWidgetRoot::SetParent(IWidget& parent)
{
  // Without a view the call has no effect, and the parent is not remembered for later.
  if (mView != nullptr)
    Private::OSXSetParentView(mView, parent.GetNativeHandle());
}

void CWidgetRoot::PlaceAbove(IWidget& sibling)
{
  Private::OSXPlaceViewAbove(mView, sibling.GetNativeHandle());
}

Core::C2DPoint CWidgetRoot::GetPositionInWindow()
{
  if (mView != nullptr)
    return Private::OSXGetViewPositionInWindow(mView);
  return GetScreenPosition();
}

Core::C2DPoint CWidgetRoot::GetScreenPosition()
{
  if (mView != nullptr)
    return Private::OSXGetViewScreenPosition(mView);
  return mPosition;
}

void CWidgetRoot::Destroy()
{
  Private::OSXRemoveView(mView);
  // From here on IsCreated is false and the getters fall back to the last stored position and
  // size. The destroyed event is not fired here.
  mView = nullptr;
}

void CWidgetRoot::SetSize(Core::C2DSize const& size)
{
  mSize = size;
  // An equal size is not sent to the view again. The size changed event is not fired here either.
  if (mView != nullptr && Private::OSXGetViewSize(mView) != size)
    Private::OSXSetViewSize(mView, size);
}

Core::C2DSize CWidgetRoot::GetSize()
{
  if (mView != nullptr)
    mSize = Private::OSXGetViewSize(mView);
  return mSize;
}

Core::C2DSize CWidgetRoot::GetClientSize()
{
  return mView != nullptr ? Private::OSXGetViewFrameSize(mView) : mSize;
}

Core::C2DRectangle CWidgetRoot::GetClientRect()
{
  if (mView != nullptr)
    return Private::OSXGetViewRect(mView);
  // Without a view the whole widget counts as client area, starting at (0, 0).
  return Core::C2DRectangle(0, 0, mSize.GetWidth(), mSize.GetHeight());
}

} // namespace GUI
} // namespace Corvel
