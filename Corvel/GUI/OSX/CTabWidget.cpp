/*
 * Wraps an NSTabView and keeps mSelectedTab in step with the tab shown. A delegate object of a
 * run-time class holds a plain pointer to mTabCommand; when the view reports a selection,
 * DidSelectTabViewItem turns the item into an index and runs the command, which stores it through
 * OnTabSelected. The tab view does not own its delegate, so the widget holds the reference and
 * detaches the delegate before releasing it.
 */
#include "Corvel/GUI/OSX/CTabWidget.h"

#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

namespace {

char const* const kCallbackMember = "m_callbackMember";

// The delegate's "tabView:didSelectTabViewItem:": runs the command with the index of the item.
void DidSelectTabViewItem(id self, SEL, id tabView, id item)
{
  if (tabView == nullptr)
    return;
  void* command = nullptr;
  object_getInstanceVariable(self, kCallbackMember, &command);
  // Null once the widget's destructor has cleared the variable.
  if (command == nullptr)
    return;
  const NSInteger index = ObjCSend<NSInteger, id>(tabView, "indexOfTabViewItem:", item);
  static_cast<Core::TIArgCommand<int>*>(command)->Execute(static_cast<int>(index));
}

void BuildTabTarget(Class cls)
{
  Private::OSXAddPointerVariable(cls, kCallbackMember, "^{TIArgCommand<int>=^^?}");
  // The type string stands for a void result, then self, the selector and two objects, and must
  // match DidSelectTabViewItem.
  class_addMethod(cls, sel_registerName("tabView:didSelectTabViewItem:"), ObjCImp(DidSelectTabViewItem), "v@:@@");
}

id NewTabTarget(Core::TIArgCommand<int>* command)
{
  Class cls = Private::OSXGetOrCreateClass("CTabWidget_COSXTabWidgetTarget", "NSObject", false, BuildTabTarget);
  if (cls == nullptr)
    return nullptr;
  id target = class_createInstance(cls, 0);
  object_setInstanceVariable(target, kCallbackMember, command);
  return target;
}

} // namespace

// An index of -1 means no tab was chosen; CreateNative and SelectTab send no negative index to the
// view.
CTabWidget::CTabWidget() : mSelectedTab(-1), mTabCommand(this, &CTabWidget::OnTabSelected), mDelegate(nullptr)
{
  mDelegate = NewTabTarget(&mTabCommand);
  SetSize(Core::C2DSize(200, 200));
  SetCanBecomeKeyView(true);
}

CTabWidget::~CTabWidget()
{
  // The view stops calling first, then the command pointer is cleared, then the reference goes.
  // Should something else still hold the delegate, it finds null instead of a dead command.
  if (id view = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, id>(view, "setDelegate:", nullptr);
  if (mDelegate != nullptr)
    object_setInstanceVariable(mDelegate, kCallbackMember, nullptr);
  objc_release(mDelegate);
  mDelegate = nullptr;
}

bool CTabWidget::CreateNative(IWidget* parent)
{
  void* nativeParent = parent != nullptr ? parent->GetNativeHandle() : nullptr;
  if (!CreateNativeView(nativeParent, NSClass("NSTabView"), "CTabWidget"))
    return false;
  id view = static_cast<id>(GetNativeHandle());
  ObjCSend<void, id>(view, "setDelegate:", mDelegate);
  if (mSelectedTab >= 0 && mSelectedTab < ObjCSend<NSInteger>(view, "numberOfTabViewItems"))
    ObjCSend<void, NSInteger>(view, "selectTabViewItemAtIndex:", mSelectedTab);
  return true;
}

void CTabWidget::AddTab(IWidget* widget, char const* label)
{
  // Tabs live only in the native view, so nothing is added or remembered before CreateNative.
  id tabView = Private::OSXAsView(GetNativeHandle());
  if (tabView == nullptr || widget == nullptr)
    return;
  Private::CAutoreleasePool pool;
  id item = ObjCSend<id, id>(class_createInstance(NSClass("NSTabViewItem"), 0), "initWithIdentifier:", nullptr);
  id text = Private::OSXNewString(label);
  ObjCSend<void, id>(item, "setLabel:", text);
  objc_release(text);
  // A page without a view is first created as a child of this widget; the view is then moved into
  // the tab item below.
  if (widget->GetNativeHandle() == nullptr)
    if (auto* creatable = dynamic_cast<IChildCreate*>(widget))
      creatable->AttachToWidget(this);
  if (id view = Private::OSXAsView(widget->GetNativeHandle()))
  {
    // removeFromSuperview drops the superview's reference, which may be the last one.
    objc_retain(view);
    ObjCSend(view, "removeFromSuperview");
    ObjCSend<void, id>(item, "setView:", view);
    objc_release(view);
  }
  ObjCSend<void, id>(tabView, "addTabViewItem:", item);
  // Counted after the insertion, so 1 means the new tab is alone.
  if (ObjCSend<NSInteger>(tabView, "numberOfTabViewItems") == 1)
    ObjCSend<void, id>(tabView, "selectTabViewItem:", item);
  widget->SetPosition(Core::C2DPoint(0, 0));
  objc_release(item);
}

void CTabWidget::SelectTab(int index)
{
  mSelectedTab = index;
  id tabView = Private::OSXAsView(GetNativeHandle());
  // An index out of range is stored but not sent. With 3 tabs, SelectTab(3) stores 3 and leaves
  // the view alone; the next GetSelectedTab replaces it with the index of the tab shown.
  if (tabView != nullptr && index >= 0 && index < ObjCSend<NSInteger>(tabView, "numberOfTabViewItems"))
    ObjCSend<void, NSInteger>(tabView, "selectTabViewItemAtIndex:", index);
}

int CTabWidget::GetSelectedTab()
{
  if (id tabView = Private::OSXAsView(GetNativeHandle()))
    if (id item = ObjCSend<id>(tabView, "selectedTabViewItem"))
      mSelectedTab = static_cast<int>(ObjCSend<NSInteger, id>(tabView, "indexOfTabViewItem:", item));
  return mSelectedTab;
}

void CTabWidget::RemoveAllTabs()
{
  id tabView = Private::OSXAsView(GetNativeHandle());
  if (tabView == nullptr)
    return;
  // Removing the selected tab makes the view select another, which would overwrite mSelectedTab
  // through the delegate.
  ObjCSend<void, id>(tabView, "setDelegate:", nullptr);
  while (ObjCSend<NSInteger>(tabView, "numberOfTabViewItems") > 0)
    ObjCSend<void, id>(tabView, "removeTabViewItem:", ObjCSend<id, NSInteger>(tabView, "tabViewItemAtIndex:", 0));
  ObjCSend<void, id>(tabView, "setDelegate:", mDelegate);
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
