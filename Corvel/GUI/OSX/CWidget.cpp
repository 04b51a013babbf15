/*
 * Connects a native view to a platform-independent widget: messages of the run-time view class
 * arrive as events and go on to the events, mouse and keyboard targets. CreateNativeView makes the
 * class and the view, links the view to the widget and takes it down again when the target
 * refuses. Drawing goes through the graphics object, directly or by way of a back buffer, and is
 * left to the native class when there is none. Button, modifier and mouse-over state kept between
 * events turns raw input into clicks, key presses, enter and leave. A handler may delete the
 * widget, so the input code checks a liveness watch before touching it again.
 */
#include "Corvel/GUI/OSX/CWidget.h"

#include <vector>

#include "Corvel/GUI/CCursor.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/ILightWidget.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace GUI {

using Private::COSXMouseEvent;
using Private::COSXNativeBoolEvent;
using Private::COSXNativeBoolReturnEvent;
using Private::COSXNativeDrawEvent;
using Private::COSXNativeHitTestEvent;
using Private::COSXNativeNSEvent;

namespace {

// Null when the view is linked to no widget or to one that is not a CWidget; the message functions
// below handle that case.
CWidget* WidgetOf(id self)
{
  return dynamic_cast<CWidget*>(CWidgetBase::FromView(self));
}

void DrawRectMessage(id self, SEL selector, CGRect rect)
{
  if (CWidget* widget = WidgetOf(self))
  {
    COSXNativeDrawEvent native(self, selector, rect);
    widget->OnNativeDraw(native);
  }
}

BOOL IsOpaqueMessage(id self, SEL selector);

BOOL IsOpaqueMessage(id self, SEL selector)
{
  if (CWidget* widget = WidgetOf(self))
    return widget->IsTransparent() ? NO : YES;
  // The search for super starts at the class that holds this function, not at the object's class:
  // in a subclass of it the latter would lead straight back here and recurse without end.
  objc_super super{self, Private::OSXSuperclassOfImplementation(self, selector, ObjCImp(IsOpaqueMessage))};
  return super.super_class != nullptr ? ObjCSendSuper<BOOL>(&super, selector) : NO;
}

// Yes lets the click that activates an inactive window reach the widget as well.
BOOL AcceptsFirstMouseMessage(id self, SEL, id)
{
  return WidgetOf(self) != nullptr ? YES : NO;
}

} // namespace

CWidget::CWidget()
    : mEventsTarget(*this), mMouseTarget(*this), mKeyboardTarget(*this), mRightDown(false), mLeftDown(false),
      mOtherDown(false), mLastModifiers(0), mDrawingMode(kDirectDrawing)
{
  CCursor arrow(GetSystemCursor(0));
  SetCursor(&arrow);
}

CWidget::~CWidget()
{
  // Unlinks the view before the targets go away.
  if (id view = static_cast<id>(GetNativeHandle()))
  {
    Private::OSXSetWidgetLink(view, nullptr);
    CWidgetBase::DetachNative();
    ForgetView();
    Private::CAutoreleasePool pool;
    // The link is already cleared, so messages the view sends while leaving its superview find no
    // widget.
    ObjCSend(view, "removeFromSuperview");
  }
}

bool CWidget::CreateInLightWidget(ILightWidget* parent)
{
  IWidget* host = parent != nullptr ? parent->GetHost() : nullptr;
  if (host == nullptr)
    return false;
  const Core::C2DPoint position = parent->GetPositionInHost();
  // Has to precede Create, because the native frame is taken from the widget's position at
  // creation.
  Move(Core::C2DVector(position.mX, position.mY));
  return Create(host);
}

bool CWidget::CreateInWindow(IWindow* window)
{
  if (window == nullptr)
    return false;
  IWidget* content = window->GetContentWidget();
  const bool created = content != nullptr ? Create(content) : false;
  window->SetContentWidget(this, 0);
  return created;
}

bool CWidget::CreateNativeView(void* nativeParent, Class baseClass, char const* className)
{
  if (GetNativeHandle() != nullptr)
    Destroy();
  const Core::C2DRectangle rect(GetPosition(), GetSize());
  Class cls = CreateOrGetObjCClass(baseClass, className);
  if (cls == nullptr)
    return false;
  id view = class_createInstance(cls, 0);
  view = ObjCSend<id, CGRect>(view, "initWithFrame:", Private::OSXRectToView(nativeParent, rect));
  // Linked after initWithFrame:, which may return a different object, and before the messages
  // below, which may already call back into the widget.
  Private::OSXSetWidgetLink(view, this);
  ObjCSend<void, BOOL>(view, "setHidden:", IsVisible() ? NO : YES);
  static SEL const setEnabled = sel_registerName("setEnabled:");
  // A plain NSView does not answer setEnabled:, so the class is asked before the message is sent.
  if (class_respondsToSelector(object_getClass(view), setEnabled))
    ObjCSend<void, BOOL>(view, setEnabled, IsEnabled() ? YES : NO);
  id parent = Private::OSXAsView(nativeParent);
  if (parent == nullptr)
  {
    Private::OSXSetWidgetLink(view, nullptr);
    objc_release(view);
    SetBaseClass(nullptr);
    return false;
  }
  ObjCSend<void, id>(parent, "addSubview:", view);
  SetNativeHandle(view);
  SetOpacity(GetOpacity());
  BindToCurrentThread();
  if (!OnNativeCreate(Private::COSXOpenEvent(rect)))
  {
    Destroy();
    objc_release(view);  // the creation reference
    return false;
  }
  AttachNative();
  SetLastGeometry(GetSize(), GetPosition());
  HandleFrameChange();
  GetSizeChangedProvider().Notify();
  objc_release(view);  // the superview keeps the view
  // Handlers of the notifications above may have destroyed the view, so the handle is read again
  // instead of answering true.
  return GetNativeHandle() != nullptr;
}

bool CWidget::CreateNativeInView(void* nativeParent)
{
  return CreateNativeView(nativeParent, NSClass("NSView"), "CWidget");
}

bool CWidget::CreateNativeInWidget(IWidget* parent)
{
  return CreateNativeInView(parent != nullptr ? parent->GetNativeHandle() : nullptr);
}

Core::C2DPoint CWidget::ClientToScreen(Core::C2DPoint const& point)
{
  return Private::OSXViewToScreen(GetNativeHandle(), point);
}

// Does not test the bounds: an opaque, mouse-sensitive widget answers true for every point, so a
// caller that cares must check them itself. A transparent one asks its graphics, and without
// graphics counts as hit.
bool CWidget::HitTest(Core::C2DPoint const& point)
{
  if (!IsMouseSensitive())
    return false;
  if (!IsTransparent())
    return true;
  Graphics::I2DGraphics* graphics = GetGraphics();
  return graphics == nullptr || graphics->HitTest(point);
}

bool CWidget::OnNativeCreate(IWindowCreateEvent const& event)
{
  IWidgetEventsTarget* target = GetEventsTarget();
  return target == nullptr || target->OnCreate(event);
}

void CWidget::OnNativeDraw(COSXNativeDrawEvent& event)
{
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr)
  {
    CallNativeDefault(event);
    return;
  }
  id view = static_cast<id>(GetNativeHandle());
  CGContextRef port = NSGraphicsContextCurrentPort();
  if (port == nullptr || view == nullptr)
    return;
  CGContextSaveGState(port);
  if (ObjCSend<BOOL>(view, "isFlipped") == NO)
  {
    // Drawing uses a top-left origin.
    const CGRect bounds = ObjCSend<CGRect>(view, "bounds");
    // With a height of 100, a drawing y of 10 lands at 100 - 10 = 90 in native coordinates. The
    // text matrix is mirrored too, or glyphs would stand upside down.
    CGContextSetTextMatrix(port, CGAffineTransform{1, 0, 0, -1, 0, 0});
    CGContextTranslateCTM(port, 0, bounds.size.height);
    CGContextScaleCTM(port, 1, -1);
  }
  if (Graphics::IDrawSurface* screen = Graphics::CreateDrawSurface(port))
  {
    CGRect const* rects = nullptr;
    NSInteger count = 0;
    ObjCSend<void, CGRect const**, NSInteger*>(view, "getRectsBeingDrawn:count:", &rects, &count);
    std::vector<Core::C2DRectangle> dirty;
    // The array belongs to the view and holds only during this drawing pass, so the rectangles are
    // converted into copies.
    for (NSInteger i = 0; i < count; ++i)
      dirty.push_back(Private::OSXRectFromView(view, rects[i]));
    Graphics::CSimple2DRegion region(dirty.empty() ? Core::C2DRectangle() : dirty.front());
    for (std::size_t i = 1; i < dirty.size(); ++i)
      region.AddRectangle(dirty[i]);
    if (mDrawingMode == kBufferedDrawing)
      DrawBuffered(*graphics, *screen, region, dirty);
    else
      graphics->Draw(*screen, &region);
    if (auto* adapted = dynamic_cast<Graphics::IAdaptedDrawSurface*>(screen))
      adapted->DetachNativeContext();
    delete screen;
  }
  CGContextRestoreGState(port);
}

// Draws the dirty region into a bitmap of the widget's size, then copies only the dirty rectangles
// to the screen. The bitmap is kept between passes and replaced when the size differs; an empty
// size drops it and draws directly.
void CWidget::DrawBuffered(Graphics::I2DGraphics& graphics, Graphics::IDrawSurface& screen,
                           Graphics::ISimple2DRegion const& region, std::vector<Core::C2DRectangle> const& rects)
{
  const Core::C2DSize size = GetSize();
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
  {
    mBackBuffer.reset();
    graphics.Draw(screen, &region);
    return;
  }
  if (mBackBuffer == nullptr || mBackBuffer->GetSize() != size)
    mBackBuffer.reset(new Graphics::CDIBBitmap(size, 24));
  // A transparent widget may leave pixels unpainted, and without clearing, remains of the last
  // pass would show there.
  if (IsTransparent())
    mBackBuffer->Clear();
  if (Graphics::IDrawSurface* buffer = mBackBuffer->CreateDrawSurface())
  {
    graphics.Draw(*buffer, &region);
    delete buffer;
  }
  for (Core::C2DRectangle const& rect : rects)
  {
    const Core::C2DPoint corner(rect.mX, rect.mY);
    screen.DrawBitmapWithOpacity(*mBackBuffer, corner, corner, Core::C2DSize(rect.mWidth, rect.mHeight), 255);
  }
}

void CWidget::OnNativeMovedToWindow(INativeEvent& event)
{
  if (IWidgetEventsTarget* target = GetEventsTarget())
    target->OnMovedToWindow(Private::CEvent(&event));
}

// Asks the base class's own isOpaque. Sending the message normally would reach IsOpaqueMessage,
// which calls IsTransparent, which comes back here when there is no graphics.
bool CWidget::IsBaseClassOpaque()
{
  id view = static_cast<id>(GetNativeHandle());
  Class base = GetBaseClass();
  if (view == nullptr || base == nullptr)
    return false;
  objc_super super{view, base};
  return ObjCSendSuper<BOOL>(&super, sel_registerName("isOpaque")) != NO;
}

bool CWidget::IsTransparent()
{
  if (GetOpacity() < 1.0f)
    return true;
  Graphics::I2DGraphics* graphics = GetGraphics();
  if (graphics == nullptr)
    return !IsBaseClassOpaque();
  return graphics->IsTransparent();
}

void CWidget::SetDrawingMode(int mode)
{
  if (mode == mDrawingMode)
    return;
  mDrawingMode = mode;
  if (mode != kBufferedDrawing)
    mBackBuffer.reset();
}

void CWidget::SetSize(Core::C2DSize const& size)
{
  if (GetNativeHandle() == nullptr)
    if (Graphics::I2DGraphics* graphics = GetGraphics())
      graphics->SetSize(size);
  CWidgetBase::SetSize(size);
}

// Has to run before the class is registered, since the variable that links a view to its widget
// cannot be added later. A null class from the base is passed on unchanged.
Class CWidget::CreateObjCClass(Class baseClass, char const* className)
{
  Class cls = CWidgetBase::CreateObjCClass(baseClass, className);
  if (cls == nullptr)
    return nullptr;
  Private::OSXAddMethodWithRect(cls, "drawRect:", DrawRectMessage);
  Private::OSXAddMethodReturningBool(cls, "isOpaque", IsOpaqueMessage);
  Private::OSXAddMethodBoolWithObject(cls, "acceptsFirstMouse:", AcceptsFirstMouseMessage);
  Private::OSXAddPointerVariable(cls, Private::GetWidgetMemberName(), "^{CWidgetBase=}");
  return cls;
}

void CWidget::OnNativeInput(COSXNativeNSEvent& event)
{
  id nsEvent = event.GetEvent();
  if (nsEvent == nullptr)
    return;
  IMouseTarget* mouse = GetMouseTarget();
  IKeyboardTarget* keyboard = GetKeyboardTarget();
  const NSEventType type = ObjCSend<NSEventType>(nsEvent, "type");
  const NSInteger clicks = ObjCSend<NSInteger>(nsEvent, "clickCount");
  // Odd click counts act as single clicks and even ones as double clicks: left counts 1, 2, 3 give
  // click, double click, click. The second press sends no button-down, though its release still
  // sends button-up.
  const bool odd = (clicks % 2) != 0;
  // A handler may delete the widget: nothing of it is touched afterwards.
  Core::CLiveness::CWatch const alive = WatchLiveness();
  switch (type)
  {
  case NSLeftMouseDown:
  {
    mLeftDown = true;
    COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
    if (odd && mouse != nullptr)
      mouse->OnLeftButtonDown(mouseEvent);
    break;
  }
  case NSLeftMouseUp:
  {
    const bool wasDown = mLeftDown;
    mLeftDown = false;
    COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
    if (mouse == nullptr)
      break;
    mouse->OnLeftButtonUp(mouseEvent);
    if (!alive.IsAlive())
      break;
    // A click needs a press seen by this widget; a release alone gives just the button-up. A count
    // of 0 gives neither click nor double click.
    if (wasDown && odd)
      mouse->OnLeftClick(mouseEvent);
    else if (wasDown && clicks != 0)
      mouse->OnLeftDoubleClick(mouseEvent);
    break;
  }
  case NSRightMouseDown:
  {
    COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
    mRightDown = true;
    if (odd && mouse != nullptr)
      mouse->OnRightButtonDown(mouseEvent);
    break;
  }
  case NSRightMouseUp:
  {
    const bool wasDown = mRightDown;
    mRightDown = false;
    COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
    if (mouse == nullptr)
      break;
    mouse->OnRightButtonUp(mouseEvent);
    if (!alive.IsAlive())
      break;
    // Unlike the left button, only a count of exactly 2 is a double click: a fourth quick click
    // ends without one.
    if (wasDown && odd)
      mouse->OnRightClick(mouseEvent);
    else if (wasDown && clicks == 2)
      mouse->OnRightDoubleClick(mouseEvent);
    break;
  }
  case NSLeftMouseDragged:
  case NSRightMouseDragged:
  case NSOtherMouseDragged:
  {
    COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
    if (mouse != nullptr)
      mouse->OnMouseDrag(mouseEvent);
    break;
  }
  case NSScrollWheel:
  {
    Private::COSXMouseWheelEvent wheelEvent(event, mLeftDown, mRightDown, mOtherDown);
    if (mouse != nullptr)
      mouse->OnMouseWheel(wheelEvent);
    break;
  }
  case NSKeyDown:
  case NSKeyUp:
  {
    Private::COSXKeyEvent keyEvent(event);
    const bool wanted = keyboard != nullptr && keyboard->WantsKey(keyEvent);
    if (!alive.IsAlive())
      break;
    if (wanted)
    {
      if (type == NSKeyDown)
        keyboard->OnKeyDown(keyEvent);
      else
        keyboard->OnKeyUp(keyEvent);
    }
    else
      CallNativeDefault(event);
    break;
  }
  case NSFlagsChanged:
  {
    // The platform reports modifiers as a new set of flags, not as key presses, so changes are
    // found against the last set. Pressing Shift makes only the Shift bit differ, and as it is set
    // in flags the target gets a key-down; on release the bit differs again, is clear, and gives a
    // key-up.
    const NSEventModifierFlags flags = ObjCSend<NSEventModifierFlags>(nsEvent, "modifierFlags");
    // Option first, then Shift, each as a key of its own.
    for (auto const& modifier : {std::make_pair(Private::kOptionMask, int(Private::kKeyAlt)),
                                 std::make_pair(Private::kShiftMask, int(Private::kKeyShift))})
    {
      if (((flags ^ mLastModifiers) & modifier.first) == 0)
        continue;
      Private::COSXModifierKeyEvent keyEvent(event, modifier.second);
      if (keyboard != nullptr && keyboard->WantsKey(keyEvent) && alive.IsAlive())
      {
        if ((flags & modifier.first) != 0)
          keyboard->OnKeyDown(keyEvent);
        else
          keyboard->OnKeyUp(keyEvent);
      }
      // Checked before the next round and before mLastModifiers is written, as both would touch a
      // deleted widget.
      if (!alive.IsAlive())
        return;
    }
    mLastModifiers = flags;
    CallNativeDefault(event);
    break;
  }
  default:
    CallNativeDefault(event);
    break;
  }
}

void CWidget::OnNativeTracking(COSXNativeNSEvent& event)
{
  static SEL const moved = sel_registerName("mouseMoved:");
  static SEL const exited = sel_registerName("mouseExited:");
  SEL const selector = static_cast<SEL>(event.GetSelector());
  IMouseTarget* mouse = GetMouseTarget();
  COSXMouseEvent mouseEvent(event, mLeftDown, mRightDown, mOtherDown);
  Core::CLiveness::CWatch const alive = WatchLiveness();
  // The flag falls before the handler runs, so the handler already sees the mouse as gone;
  // observers are told last, if the widget still exists.
  auto leave = [&] {
    SetMouseOver(false);
    if (mouse != nullptr)
      mouse->OnMouseLeave(mouseEvent);
    if (alive.IsAlive())
      GetMouseOverChangedProvider().Notify();
  };
  if (selector == exited)
  {
    // Leave is sent only after an enter, so the exit of a mouse that was only over transparent
    // parts stays silent.
    if (IsMouseOver())
      leave();
  }
  else if (selector == moved)
  {
    // Enter and leave follow HitTest rather than the view's edges, so moving onto a transparent
    // part counts as leaving. An entering move sends both enter and move.
    if (HitTest(mouseEvent.GetPosition()))
    {
      if (!IsMouseOver())
      {
        SetMouseOver(true);
        if (mouse != nullptr)
          mouse->OnMouseEnter(mouseEvent);
        if (!alive.IsAlive())
          return;
        GetMouseOverChangedProvider().Notify();
        if (!alive.IsAlive())
          return;
      }
      if (mouse != nullptr)
        mouse->OnMouseMove(mouseEvent);
    }
    else if (IsMouseOver())
      leave();
  }
}

void CWidget::OnNativeDestroy(INativeEvent& event)
{
  if (IWidgetEventsTarget* target = GetEventsTarget())
    target->OnDestroy(Private::CEvent(&event));
  CWidgetBase::OnNativeDestroy(event);
}

void CWidget::OnFrameChanged()
{
  IWidgetEventsTarget* target = GetEventsTarget();
  if (target == nullptr)
    return;
  const Private::COSXSizeEvent sizeEvent(GetSize());
  CGPoint origin{0, 0};
  if (id view = Private::OSXAsView(GetNativeHandle()))
    origin = ObjCSend<CGRect>(view, "frame").origin;
  const Private::COSXPositionEvent positionEvent(origin);
  target->OnBoundsChanged(sizeEvent);
  target->OnPositionChanged(positionEvent);
}

void CWidget::OnNativeHitTest(COSXNativeHitTestEvent& event)
{
  CallNativeDefault(event);
  id view = static_cast<id>(GetNativeHandle());
  // Only a hit on this very view is reconsidered; a subview or a miss found by the native class
  // stands.
  if (view == nullptr || event.mResult != view)
    return;
  const CGPoint point = event.GetPoint();
  id superview = ObjCSend<id>(view, "superview");
  // The platform gives the point in the superview's coordinates, or in the window's when there is
  // no superview, and HitTest needs the view's own.
  const CGPoint local = superview != nullptr
                            ? ObjCSend<CGPoint, CGPoint, id>(superview, "convertPoint:toView:", point, view)
                            : ObjCSend<CGPoint, CGPoint, id>(view, "convertPoint:fromView:", point, nullptr);
  if (!HitTest(Private::OSXPointFromView(view, local)))
    event.mResult = nullptr;  // transparent here: the views behind get the click
}

// True once the keyboard or mouse target is no longer the built-in one; such a widget takes the
// focus whatever its native class says.
bool CWidget::HasInstalledTarget()
{
  return GetKeyboardTarget() != &mKeyboardTarget || GetMouseTarget() != &mMouseTarget;
}

void CWidget::OnNativeAcceptsFirstResponder(COSXNativeBoolReturnEvent& event)
{
  if (HasInstalledTarget())
    event.mResult = YES;
  else
    CallNativeDefault(event);
}

void CWidget::OnNativeBecomeFirstResponder(COSXNativeBoolReturnEvent& event)
{
  if (IKeyboardTarget* keyboard = GetKeyboardTarget())
    keyboard->OnFocusGained(Private::CEvent(&event));
  // Comes after the target, because it may override the answer the target left in the event.
  AnswerFocusChange(event);
}

void CWidget::OnNativeResignFirstResponder(COSXNativeBoolReturnEvent& event)
{
  if (IKeyboardTarget* keyboard = GetKeyboardTarget())
    keyboard->OnFocusLost(Private::CEvent(&event));
  AnswerFocusChange(event);
}

void CWidget::AnswerFocusChange(COSXNativeBoolReturnEvent& event)
{
  if (HasInstalledTarget())
    event.mResult = YES;
  else if (!GetCanBecomeKeyViewFlag())
    event.mResult = NO;
  // else a native control able to take the keyboard focus (button, check box, drop-down list) keeps the
  // answer its view gave when the native keyboard target passed the message on, so Tab reaches it.
}

void CWidget::OnNativeSetEnabled(COSXNativeBoolEvent& event)
{
  if (IWidgetEventsTarget* target = GetEventsTarget())
    target->OnStateChanged(Private::COSXEnableEvent(event));
}

} // namespace GUI
} // namespace Corvel
