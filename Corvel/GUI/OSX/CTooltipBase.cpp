/*
 * Shows an observable text as a platform tool tip by registering a rectangle on a native view and
 * answering that view when it asks for the string. Attaching to a widget drops the former
 * attachment, stores the widget pointers, registers the rectangle and then subscribes to geometry
 * changes, which register it again. The view asks through a small run-time owner object, which
 * gets the tooltip as user data. Deletion notices clear the stored pointers, so later calls find
 * nothing attached.
 */
#include "Corvel/GUI/OSX/CTooltipBase.h"

#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/GUI/CWidgetRoot.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/Graphics/CFont.h"

namespace Corvel {
namespace GUI {

Core::C2DRectangle GetWidgetScreenRectangle(ILightWidget* widget)
{
  if (widget == nullptr)
    return Core::C2DRectangle();
  return Core::C2DRectangle(widget->GetPositionInHost(), widget->GetSize());
}

namespace Widgets {

namespace {

id OwnerStringForToolTip(id self, SEL, id view, NSInteger, CGPoint point, void* userData)
{
  (void)self;
  CTooltipBase* tooltip = static_cast<CTooltipBase*>(userData);
  return tooltip != nullptr ? tooltip->StringForToolTip(view, point) : nullptr;
}

void BuildOwner(Class cls)
{
  // The runtime accepts new instance variables only until a class is registered, so this has to
  // happen while the class is being built.
  Private::OSXAddPointerVariable(cls, "m_CallbackDataMember", "^v");
  // The encoding must match the function: it returns an object and takes self, the selector, the
  // view, a 64-bit tag, a point of two doubles and a plain pointer.
  class_addMethod(cls, sel_registerName("view:stringForToolTip:point:userData:"), ObjCImp(OwnerStringForToolTip),
                  "@@:@q{CGPoint=dd}^v");
}

} // namespace

CTooltipBase::CTooltipBase(Core::TIConstValue<char const*>* text)
    : mText(text),
      mFont(new Graphics::CFont(Graphics::CFontDescription())),
      mWidget(nullptr),
      mLightWidget(nullptr),
      mTextListener(this, &CTooltipBase::OnTextChanged),
      mGeometryListener(this, &CTooltipBase::UpdateTooltipRect),
      mWidgetDeletedListener(this, &CTooltipBase::OnWidgetDeleted),
      mLightWidgetDeletedListener(this, &CTooltipBase::OnLightWidgetDeleted),
      mTag(-1),
      mTagView(nullptr),
      mOwner(nullptr),
      mLastString(nullptr),
      mListening(false)
{
  Class cls = Private::OSXGetOrCreateClass("CTooltipBase_COSXTooltipOwner", "NSObject", false, BuildOwner);
  mOwner = class_createInstance(cls, 0);
  object_setInstanceVariable(mOwner, "m_CallbackDataMember", this);
  if (mText != nullptr)
    mText->GetValueChangedEvent().AddListener(&mTextListener);
}

CTooltipBase::~CTooltipBase()
{
  if (mText != nullptr)
    mText->GetValueChangedEvent().RemoveAllListenersOf(&mTextListener);
  delete mFont;
  // Must come before the owner is released, because the registered rectangle still names it.
  DetachListeners();
  objc_release(mOwner);
  objc_release(mLastString);
}

void* CTooltipBase::HostView()
{
  return mWidget != nullptr ? mWidget->GetNativeHandle() : nullptr;
}

bool CTooltipBase::AttachToLightWidget(ILightWidget* widget)
{
  DetachListeners();
  mLightWidget = widget;
  mWidget = widget != nullptr ? widget->GetHost() : nullptr;
  if (mWidget == nullptr)
  {
    mLightWidget = nullptr;
    return false;
  }
  RegisterRect();
  AttachListeners();
  return true;
}

bool CTooltipBase::AttachToWidget(IWidget* widget)
{
  DetachListeners();
  mWidget = widget;
  if (widget == nullptr)
    return false;
  // A widget with no native view yet still attaches: no rectangle is made now, but the next size
  // or position change tries again.
  RegisterRect();
  AttachListeners();
  return true;
}

bool CTooltipBase::AttachToWindow(IWindow* window)
{
  IWidget* content = window != nullptr ? window->GetContentWidget() : nullptr;
  return content != nullptr && AttachToWidget(content);
}

void CTooltipBase::SetFont(Graphics::IFont const& font)
{
  delete mFont;
  mFont = font.Clone();
}

void CTooltipBase::RegisterRect()
{
  id view = static_cast<id>(HostView());
  if (view == nullptr)
    return;
  // A light widget has no view of its own, so its place in the host is used; a native widget's
  // rectangle starts at the origin of its own view.
  const Core::C2DRectangle rect = mLightWidget != nullptr
                                      ? GetWidgetScreenRectangle(mLightWidget)
                                      : Core::C2DRectangle(Core::C2DPoint(0, 0), mWidget->GetSize());
  if (rect.mWidth < 1 || rect.mHeight < 1)
    return;
  const CGRect native = Private::OSXRectToView(view, rect);
  mTag = ObjCSend<NSInteger, CGRect, id, void*>(view, "addToolTipRect:owner:userData:", native, mOwner, this);
  mTagView = view;
}

void CTooltipBase::RemoveRect()
{
  // A tag means something only to the view that issued it, so it is given back only while the host
  // still has that same view.
  if (mTag != -1 && mTagView != nullptr && mTagView == static_cast<id>(HostView()))
    ObjCSend<void, NSInteger>(mTagView, "removeToolTip:", mTag);
  mTag = -1;
  mTagView = nullptr;
}

void CTooltipBase::UpdateTooltipRect()
{
  // mTag holds a single tag, so the old rectangle must go first or it could no longer be removed.
  RemoveRect();
  RegisterRect();
}

void CTooltipBase::AttachListeners()
{
  if (mWidget == nullptr)
    return;
  mWidget->GetSizeChangedEvent().AddListener(&mGeometryListener);
  mWidget->GetHostPositionChangedEvent().AddListener(&mGeometryListener);
  if (mLightWidget != nullptr)
  {
    mLightWidget->GetSizeChangedEvent().AddListener(&mGeometryListener);
    mLightWidget->GetHostPositionChangedEvent().AddListener(&mGeometryListener);
    mLightWidget->GetVisibleChangedEvent().AddListener(&mGeometryListener);
    // The deletion event is reached through the concrete class; a widget of another class must
    // stay alive while attached.
    if (CLightWidget* light = dynamic_cast<CLightWidget*>(mLightWidget))
      light->GetDeletedEvent().AddListener(&mLightWidgetDeletedListener);
  }
  if (CWidgetRoot* root = dynamic_cast<CWidgetRoot*>(mWidget))
    root->GetDeletedEvent().AddListener(&mWidgetDeletedListener);
  mListening = true;
}

// The host widget is being deleted: nothing of it may be asked any more; its view drops its rectangles.
void CTooltipBase::OnWidgetDeleted()
{
  // The light widget may outlive its host, so its events must drop the listeners while its pointer
  // is still known.
  if (mListening && mLightWidget != nullptr)
  {
    mLightWidget->GetSizeChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    mLightWidget->GetHostPositionChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    mLightWidget->GetVisibleChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    if (CLightWidget* light = dynamic_cast<CLightWidget*>(mLightWidget))
      light->GetDeletedEvent().RemoveAllListenersOf(&mLightWidgetDeletedListener);
  }
  mListening = false;
  mLightWidget = nullptr;
  mWidget = nullptr;
  mTag = -1;
  mTagView = nullptr;
}

// The light widget is being deleted: its rectangle leaves the host's view, which stays.
void CTooltipBase::OnLightWidgetDeleted()
{
  // Needs mWidget, through HostView, so it runs before the pointers are cleared.
  RemoveRect();
  if (mListening)
  {
    mWidget->GetSizeChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    mWidget->GetHostPositionChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    if (CWidgetRoot* root = dynamic_cast<CWidgetRoot*>(mWidget))
      root->GetDeletedEvent().RemoveAllListenersOf(&mWidgetDeletedListener);
    mListening = false;
  }
  mWidget = nullptr;
  mLightWidget = nullptr;
}

// A second call finds no tag and mListening false, so it changes nothing; the attach methods and
// the destructor rely on that.
void CTooltipBase::DetachListeners()
{
  RemoveRect();
  if (mListening)
  {
    mWidget->GetSizeChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    mWidget->GetHostPositionChangedEvent().RemoveAllListenersOf(&mGeometryListener);
    if (mLightWidget != nullptr)
    {
      mLightWidget->GetSizeChangedEvent().RemoveAllListenersOf(&mGeometryListener);
      mLightWidget->GetHostPositionChangedEvent().RemoveAllListenersOf(&mGeometryListener);
      mLightWidget->GetVisibleChangedEvent().RemoveAllListenersOf(&mGeometryListener);
      if (CLightWidget* light = dynamic_cast<CLightWidget*>(mLightWidget))
        light->GetDeletedEvent().RemoveAllListenersOf(&mLightWidgetDeletedListener);
    }
    if (CWidgetRoot* root = dynamic_cast<CWidgetRoot*>(mWidget))
      root->GetDeletedEvent().RemoveAllListenersOf(&mWidgetDeletedListener);
    mListening = false;
  }
  mWidget = nullptr;
  mLightWidget = nullptr;
}

id CTooltipBase::StringForToolTip(id view, CGPoint point)
{
  const Core::C2DPoint p = Private::OSXPointFromView(view, point);
  if (mLightWidget != nullptr)
  {
    const Core::C2DRectangle rect = GetWidgetScreenRectangle(mLightWidget);
    // Right and bottom edges are outside: for a rectangle at (10, 20) of 30 by 5, point (39, 24)
    // becomes the local point (29, 4), while (40, 24) fails as 30 is not below 30.
    const bool inside = p.mX >= rect.mX && p.mY >= rect.mY && p.mX - rect.mX < rect.mWidth &&
                        p.mY - rect.mY < rect.mHeight;
    if (!inside || !mLightWidget->IsVisibleOnScreen() ||
        !mLightWidget->HitTest(Core::C2DPoint(p.mX - rect.mX, p.mY - rect.mY)))
      return nullptr;
  }
  else if (mWidget == nullptr || !mWidget->HitTest(p) || !mWidget->IsVisible())
    return nullptr;
  // The returned string is owned here and kept until the next answer or the destructor, so it
  // stays valid while the view shows it.
  objc_release(mLastString);
  mLastString = Private::OSXNewString(mText != nullptr ? mText->GetValue() : "");
  return mLastString;
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
