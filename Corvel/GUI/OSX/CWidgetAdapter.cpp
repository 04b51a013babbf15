/*
 * Turns an existing NSView into a toolkit widget by switching the view's run-time class, and lets
 * go by switching it back. Attaching installs the new class before the frame observer and tracking
 * area, whose messages that class answers. The iterator reaches each child through the same
 * lookup, so merely walking a parent can create adapters for its subviews.
 */
#include "Corvel/GUI/OSX/CWidgetAdapter.h"

#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {

IWidget* CWidgetAdapter::GetOrCreate(void* view)
{
  if (view == nullptr)
    return nullptr;
  if (IWidget* linked = CWidgetRoot::FromNativeView(view))
    return linked;
  if (Private::OSXAsView(view) == nullptr)
    return nullptr;
  return new CWidgetAdapter(view);
}

CWidgetAdapter::CWidgetAdapter(void* view) : mListed(false)
{
  Attach(view);
  SetLastGeometry(GetSize(), GetPosition());
  Private::GetLiveAdapterList().Add(this);
  mListed = true;
}

CWidgetAdapter::~CWidgetAdapter()
{
  if (GetNativeHandle() != nullptr)
    Detach();
  if (mListed)
    Private::GetLiveAdapterList().Remove(this);
}

void CWidgetAdapter::Attach(void* view)
{
  if (CWidgetRoot::FromNativeView(view) != nullptr)
    return;
  id nsView = Private::OSXAsView(view);
  if (nsView == nullptr)
    return;
  // Read before the class switch, because afterwards the view answers this message through the
  // widget.
  SetCanBecomeKeyView(ObjCSend<BOOL>(nsView, "canBecomeKeyView") != NO);
  Class cls = CreateOrGetObjCClass(object_getClass(nsView), "GUIWidgetAdapter");
  object_setClass(nsView, cls);
  SetNativeHandle(nsView);
  BindToCurrentThread();
  AttachNative();
  Private::OSXAddAdaptedWidget(nsView, this);
}

void CWidgetAdapter::Detach()
{
  id view = static_cast<id>(GetNativeHandle());
  DetachNative();
  if (view != nullptr && GetBaseClass() != nullptr)
    object_setClass(view, GetBaseClass());
  if (view != nullptr)
    Private::OSXRemoveAdaptedWidget(view);
  // Comes last: the steps above still need the handle and the base class that this clears.
  ForgetView();
}

void CWidgetAdapter::OnNativeDealloc(INativeEvent& event)
{
  id view = static_cast<id>(GetNativeHandle());
  if (view != nullptr && GetBaseClass() != nullptr)
    object_setClass(view, GetBaseClass());
  Private::OSXRemoveAdaptedWidget(view);
  CWidgetBase::OnNativeDealloc(event);
  ForgetView();
  Private::GetLiveAdapterList().Remove(this);
  // The list entry is gone and the handle is null, so the destructor neither removes nor detaches
  // again. Callers must not touch the adapter after this call.
  mListed = false;
  delete this;
}

IWidget* CWidgetIterator::ChildAt(int index, int& count)
{
  id view = mParent != nullptr ? Private::OSXAsView(mParent->GetNativeHandle()) : nullptr;
  if (view == nullptr)
  {
    count = -1;
    return nullptr;
  }
  const std::vector<id> subviews = NSViewSubviews(view);
  count = static_cast<int>(subviews.size());
  if (index < 0 || index >= count)
    return nullptr;
  return CWidgetAdapter::GetOrCreate(subviews[static_cast<std::size_t>(index)]);
}

void CWidgetIterator::First()
{
  int count = 0;
  mIndex = 0;
  mCurrent = ChildAt(0, count);
}

void CWidgetIterator::Next()
{
  const int old = mIndex;
  ++mIndex;
  int count = 0;
  mCurrent = old >= -1 ? ChildAt(mIndex, count) : nullptr;
}

void CWidgetIterator::Last()
{
  int count = 0;
  // Index -1 fetches just the count and adapts no child. Three subviews give index 2; none give -1
  // and a null current widget.
  ChildAt(-1, count);
  if (count < 0)
  {
    mCurrent = nullptr;
    return;
  }
  mIndex = count - 1;
  mCurrent = ChildAt(mIndex, count);
}

void CWidgetIterator::Previous()
{
  const int old = mIndex;
  --mIndex;
  int count = 0;
  mCurrent = old > 0 ? ChildAt(mIndex, count) : nullptr;
}

} // namespace GUI
} // namespace Corvel
