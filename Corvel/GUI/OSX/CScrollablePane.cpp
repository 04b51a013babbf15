/*
 * Builds an NSScrollView with a flipped clip view and passes content, scroller and line-step
 * settings on to it. Line steps are also stored, so CreateNative can apply values set earlier. The
 * scroller switches and the content's view reach only a native view that exists at the time of the
 * call.
 */
#include "Corvel/GUI/OSX/CScrollablePane.h"

#include "Corvel/GUI/OSX/ObjCClasses.h"

namespace Corvel {
namespace GUI {
namespace Widgets {

// The qualified calls fetch the widget's own targets; the pane's overrides would return the pane
// itself, which would then forward to itself.
CScrollablePane::CScrollablePane()
    : GUI::CMouseTarget(CWidget::GetMouseTarget()),
      GUI::CKeyboardTarget(CWidget::GetKeyboardTarget()),
      mHorizontalLineScroll(1),
      mVerticalLineScroll(1)
{
}

// mContent deletes owned content before the widget part goes.
CScrollablePane::~CScrollablePane() = default;

bool CScrollablePane::CreateNative(IWidget* parent)
{
  void* nativeParent = parent != nullptr ? parent->GetNativeHandle() : nullptr;
  if (!CreateNativeView(nativeParent, NSClass("NSScrollView"), "CScrollablePane"))
    return false;
  id scrollView = static_cast<id>(GetNativeHandle());
  id document = ObjCSend<id>(scrollView, "documentView");
  // Kept alive across the swap, because the document view hangs in the clip view that is about to
  // be replaced.
  if (document != nullptr)
    objc_retain(document);
  // A flipped clip view places the content from the top-left corner.
  id oldClip = ObjCSend<id>(scrollView, "contentView");
  const CGRect frame = oldClip != nullptr ? ObjCSend<CGRect>(oldClip, "frame") : CGRect{{0, 0}, {0, 0}};
  // Asks for a flipped variant of the clip view's actual class, falling back to NSClipView. If
  // none is available, the scroll view keeps its old clip view.
  Class clipClass = Private::OSXGetFlippedClass(oldClip != nullptr ? object_getClass(oldClip) : NSClass("NSClipView"));
  if (clipClass != nullptr)
  {
    id clip = ObjCSend<id, CGRect>(class_createInstance(clipClass, 0), "initWithFrame:", frame);
    ObjCSend<void, id>(scrollView, "setContentView:", clip);
    // The scroll view holds the clip now, so the creation reference is dropped.
    objc_release(clip);
  }
  ObjCSend<void, id>(scrollView, "setDocumentView:", document);
  if (document != nullptr)
    objc_release(document);
  ObjCSend<void, BOOL>(scrollView, "setAutohidesScrollers:", YES);
  ObjCSend<void, CGFloat>(scrollView, "setVerticalLineScroll:", mVerticalLineScroll);
  ObjCSend<void, CGFloat>(scrollView, "setHorizontalLineScroll:", mHorizontalLineScroll);
  return true;
}

void CScrollablePane::SetContent(IWidget* widget, int mode)
{
  mContent.Set(widget, mode);
  // Without a native view only the ownership is recorded; a null widget empties the scroll view.
  if (id scrollView = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, id>(scrollView, "setDocumentView:",
                       widget != nullptr ? Private::OSXAsView(widget->GetNativeHandle()) : nullptr);
}

void CScrollablePane::SetVerticalScroller(bool shown)
{
  if (id scrollView = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, BOOL>(scrollView, "setHasVerticalScroller:", shown ? YES : NO);
}

void CScrollablePane::SetHorizontalScroller(bool shown)
{
  if (id scrollView = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, BOOL>(scrollView, "setHasHorizontalScroller:", shown ? YES : NO);
}

void CScrollablePane::SetVerticalLineScroll(int pixels)
{
  mVerticalLineScroll = pixels;
  // The explicit CGFloat converts the int, because the selector expects a floating-point argument
  // and objc messages do no conversion of their own.
  if (id scrollView = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, CGFloat>(scrollView, "setVerticalLineScroll:", pixels);
}

void CScrollablePane::SetHorizontalLineScroll(int pixels)
{
  mHorizontalLineScroll = pixels;
  if (id scrollView = Private::OSXAsView(GetNativeHandle()))
    ObjCSend<void, CGFloat>(scrollView, "setHorizontalLineScroll:", pixels);
}

} // namespace Widgets
} // namespace GUI
} // namespace Corvel
