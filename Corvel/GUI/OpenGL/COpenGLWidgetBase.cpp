/*
 * Manages the life of an OpenGL context around a native view. The context is created with the view
 * but attached to it only when the view's lockFocus message reaches OnLockFocus through a pointer
 * stored in the view. Drawing and resizing then make the context current, call the subclass's
 * PaintGL or SetupGL, and clear it again. Without a context these handlers skip their OpenGL work.
 */
#include "Corvel/GUI/OpenGL/COpenGLWidgetBase.h"

#include <GL/gl.h>

#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/OpenGL.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

namespace {

char const* const kMemberName = "m_COpenGLWidgetBaseMember";

COpenGLWidgetBase* OpenGLWidgetOf(id view)
{
  void* linked = nullptr;
  // Null is also the answer when the variable exists but holds no widget, as after the destructor
  // has cleared it.
  if (view == nullptr || object_getInstanceVariable(view, kMemberName, &linked) == nullptr)
    return nullptr;
  return static_cast<COpenGLWidgetBase*>(linked);
}

void LockFocusMessage(id self, SEL selector)
{
  Private::COSXNativeEvent event(self, selector);
  if (COpenGLWidgetBase* widget = OpenGLWidgetOf(self))
  {
    widget->OnLockFocus(event);
    return;
  }
  // With no widget linked to the view, the message still gets its inherited handling.
  event.CallDefault(Private::OSXSuperclassOfImplementation(self, selector, ObjCImp(LockFocusMessage)));
}

Core::CCharString GLText(GLenum name)
{
  // glGetString returns null when no context is current, so this must run between making the
  // context current and clearing it.
  char const* text = reinterpret_cast<char const*>(glGetString(name));
  return Core::CCharString(text != nullptr ? text : "");
}

} // namespace

COpenGLWidgetBase::COpenGLWidgetBase() : mContext(nullptr) {}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
  // The link is cut first, so a view that outlives the widget finds null instead of a dangling
  // pointer on its next lockFocus.
  if (id view = Private::OSXAsView(GetNativeHandle()))
    object_setInstanceVariable(view, kMemberName, nullptr);
  if (mContext != nullptr)
  {
    ObjCSend(mContext, "clearDrawable");
    objc_release(mContext);
    mContext = nullptr;
  }
}

Class COpenGLWidgetBase::CreateObjCClass(Class baseClass, char const* className)
{
  Class cls = CWidget::CreateObjCClass(baseClass, className);
  if (cls == nullptr)
    return nullptr;
  Private::OSXAddMethodNoArgument(cls, "lockFocus", LockFocusMessage);
  Private::OSXAddPointerVariable(cls, kMemberName, "^v");
  return cls;
}

bool COpenGLWidgetBase::CreateNative(IWidget* parent)
{
  void* nativeParent = parent != nullptr ? parent->GetNativeHandle() : nullptr;
  if (!CreateNativeView(nativeParent, NSClass("NSView"), "COpenGLWidgetBase"))
    return false;
  // The variable was added by CreateObjCClass. Until it is set here, lockFocus messages take the
  // default path.
  object_setInstanceVariable(static_cast<id>(GetNativeHandle()), kMemberName, this);
  return true;
}

bool COpenGLWidgetBase::OnNativeCreate(IWindowCreateEvent const& event)
{
  CreateContext();
  return CWidget::OnNativeCreate(event);
}

void COpenGLWidgetBase::CreateContext()
{
  // A second native creation keeps the existing context and its pixel format.
  if (mContext != nullptr)
    return;
  id format = nullptr;
  for (NSOpenGLPixelFormatAttribute samples : {4u, 2u})
  {
    const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                       NSOpenGLPFANoRecovery,  NSOpenGLPFADepthSize,
                                                       32,                     NSOpenGLPFASampleBuffers,
                                                       1,                      NSOpenGLPFASamples,
                                                       samples,                0};
    format = NSOpenGLPixelFormatNew(attributes);
    if (format != nullptr)
      break;
  }
  if (format == nullptr)
  {
    const NSOpenGLPixelFormatAttribute plain[] = {NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer,
                                                  NSOpenGLPFADepthSize, 32, 0};
    format = NSOpenGLPixelFormatNew(plain);
  }
  if (format == nullptr)
    return;  // no OpenGL: the widget stays blank
  mContext = NSOpenGLContextNew(format, nullptr);
  // The local reference is given up whether or not the context could be made.
  objc_release(format);
  if (mContext == nullptr)
    return;
  ObjCSend(mContext, "clearDrawable");
  // The strings can only be read from a current context, though no view is attached yet.
  ObjCSend(mContext, "makeCurrentContext");
  mVendor = GLText(GL_VENDOR);
  mRenderer = GLText(GL_RENDERER);
  mVersion = GLText(GL_VERSION);
  NSOpenGLContextClearCurrentContext();
}

void COpenGLWidgetBase::OnNativeDraw(Private::COSXNativeDrawEvent&)
{
  if (mContext == nullptr)
    return;
  ObjCSend(mContext, "makeCurrentContext");
  PaintGL();
  // The pixel formats are double-buffered, so the frame appears only once the buffers are swapped
  // here.
  ObjCSend(mContext, "flushBuffer");
  NSOpenGLContextClearCurrentContext();
}

void COpenGLWidgetBase::OnFrameChanged()
{
  CWidget::OnFrameChanged();
  if (mContext == nullptr)
    return;
  // The context must learn of the view's new geometry before SetupGL sets the viewport and aspect
  // ratio for it.
  ObjCSend(mContext, "update");
  ObjCSend(mContext, "makeCurrentContext");
  SetupGL();
  NSOpenGLContextClearCurrentContext();
}

void COpenGLWidgetBase::OnNativeMovedToWindow(INativeEvent& event)
{
  CWidget::OnNativeMovedToWindow(event);
  if (mContext != nullptr)
    ObjCSend(mContext, "update");
}

void COpenGLWidgetBase::OnNativeDestroy(INativeEvent& event)
{
  // The context does not keep its view: let go of it before the view goes away.
  if (mContext != nullptr)
    ObjCSend(mContext, "clearDrawable");
  CWidget::OnNativeDestroy(event);
}

void COpenGLWidgetBase::OnLockFocus(INativeEvent& event)
{
  // The default runs first, because the view must have focus before the context is attached to it.
  CallNativeDefault(event);
  if (mContext == nullptr)
    return;
  id view = static_cast<id>(GetNativeHandle());
  // Comparing views keeps SetupGL from running on every lockFocus; it runs again only after the
  // context was detached or the view replaced.
  if (view != nullptr && ObjCSend<id>(mContext, "view") != view)
  {
    ObjCSend<void, id>(mContext, "setView:", view);
    ObjCSend(mContext, "makeCurrentContext");
    SetupGL();
    NSOpenGLContextClearCurrentContext();
  }
  ObjCSend(mContext, "update");
}

void COpenGLWidgetBase::MakeCurrent()
{
  if (mContext != nullptr)
    ObjCSend(mContext, "makeCurrentContext");
}

void COpenGLWidgetBase::ClearCurrent()
{
  NSOpenGLContextClearCurrentContext();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
