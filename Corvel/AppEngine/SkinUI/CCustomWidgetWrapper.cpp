/*
 * Bridges the toolkit's drawing, input and lifetime calls to a custom widget's own interfaces. The
 * drawer and the two input targets share one raw pointer to the widget, which the wrapper alone
 * deletes, and they ask the widget for its graphics or handler anew on each call, so a null answer
 * is dealt with every time. Input goes to the widget first and falls back to the toolkit's base
 * class. The link command at the end connects the widget through a temporary connection once the
 * model is built.
 */
#include "Corvel/AppEngine/SkinUI/CCustomWidgetWrapper.h"

#include <algorithm>

#include "Corvel/Graphics/IDrawSurface.h"
#include "Platform/CoreGraphics/CGCairo.h"

namespace Corvel {
namespace AppEngine {

// ---- Drawer ----

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  ICustomWidgetGraphics* const graphics = Graphics();
  if (graphics == nullptr)
    return;
  Graphics::NativeContextRef const context = surface.GetNativeContext();
  // Cairo draws into the surface's CoreGraphics context between the begin and end calls. The end
  // call is made even when no cairo context came back, so the two stay paired.
  cairo_t* const cairo = CGContextBeginCairoDrawing(context);
  if (cairo != nullptr)
  {
    // Save and restore keep the widget's changes to clip, transform or source from reaching
    // whatever is drawn next in the same context.
    cairo_save(cairo);
    graphics->Draw(cairo);
    cairo_restore(cairo);
  }
  CGContextEndCairoDrawing(context);
}

bool CCustomWidgetGraphics::HitTest(Core::C2DPoint const& point)
{
  ICustomWidgetGraphics* const graphics = Graphics();
  return graphics != nullptr && graphics->HitTest(point.GetX(), point.GetY());
}

bool CCustomWidgetGraphics::IsTransparent()
{
  ICustomWidgetGraphics* const graphics = Graphics();
  // A widget without graphics paints nothing, so it must not claim to cover what lies behind it.
  return graphics == nullptr || graphics->IsTransparent();
}

void CCustomWidgetGraphics::SetSize(Core::C2DSize const& size)
{
  if (ICustomWidgetGraphics* const graphics = Graphics())
  {
    // Only the widget sees the clamped extents: a size of -5 by 30 reaches it as 0 by 30, while
    // the base class below stores -5 by 30.
    graphics->SetWidth(std::max(0, static_cast<int>(size.mWidth)));
    graphics->SetHeight(std::max(0, static_cast<int>(size.mHeight)));
  }
  C2DGraphicsBase::SetSize(size);
}

// ---- Keyboard ----

void CCustomWidgetKeyboardHandler::OnKeyDown(GUI::IKeyEvent const& event)
{
  ICustomWidgetKeyboardHandler* const handler = Handler();
  // A true answer means the widget took the key and ends the handling; false or no handler passes
  // it to the base class.
  if (handler == nullptr || !handler->OnKeyDown(event))
    CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(GUI::IKeyEvent const& event)
{
  ICustomWidgetKeyboardHandler* const handler = Handler();
  if (handler == nullptr || !handler->OnKeyUp(event))
    CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::WantsKey(GUI::IKeyEvent const& event)
{
  ICustomWidgetKeyboardHandler* const handler = Handler();
  // Unlike the key events, a false answer is final here: the default is asked only when there is
  // no handler.
  return handler != nullptr ? handler->WantsKey(event) : CKeyboardTarget::WantsKey(event);
}

void CCustomWidgetKeyboardHandler::OnFocusGained(GUI::IEvent const& event)
{
  // Focus changes cannot be taken by the widget: it is told first, and the base class then handles
  // the event in any case.
  if (ICustomWidgetKeyboardHandler* const handler = Handler())
    handler->OnFocusGained(event);
  CKeyboardTarget::OnFocusGained(event);
}

void CCustomWidgetKeyboardHandler::OnFocusLost(GUI::IEvent const& event)
{
  if (ICustomWidgetKeyboardHandler* const handler = Handler())
    handler->OnFocusLost(event);
  CKeyboardTarget::OnFocusLost(event);
}

// ---- Mouse ----

bool CCustomWidgetMouseHandler::Forward(GUI::IMouseEvent const& event, Handler handler)
{
  // A missing widget or handler gives false, the same as an event the widget declined, so callers
  // need a single test before the default handling.
  ICustomWidgetMouseHandler* const target = mWidget != nullptr ? mWidget->GetMouseHandler() : nullptr;
  return target != nullptr && (target->*handler)(event);
}

void CCustomWidgetMouseHandler::OnLeftButtonDown(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnLeftButtonDown))
    CMouseTarget::OnLeftButtonDown(event);
}

void CCustomWidgetMouseHandler::OnLeftButtonUp(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnLeftButtonUp))
    CMouseTarget::OnLeftButtonUp(event);
}

void CCustomWidgetMouseHandler::OnLeftClick(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnLeftClick))
    CMouseTarget::OnLeftClick(event);
}

void CCustomWidgetMouseHandler::OnLeftDoubleClick(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnLeftDoubleClick))
    CMouseTarget::OnLeftDoubleClick(event);
}

void CCustomWidgetMouseHandler::OnRightButtonDown(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnRightButtonDown))
    CMouseTarget::OnRightButtonDown(event);
}

void CCustomWidgetMouseHandler::OnRightButtonUp(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnRightButtonUp))
    CMouseTarget::OnRightButtonUp(event);
}

void CCustomWidgetMouseHandler::OnRightClick(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnRightClick))
    CMouseTarget::OnRightClick(event);
}

void CCustomWidgetMouseHandler::OnRightDoubleClick(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnRightDoubleClick))
    CMouseTarget::OnRightDoubleClick(event);
}

void CCustomWidgetMouseHandler::OnMouseEnter(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnMouseEnter))
    CMouseTarget::OnMouseEnter(event);
}

void CCustomWidgetMouseHandler::OnMouseMove(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnMouseMove))
    CMouseTarget::OnMouseMove(event);
}

void CCustomWidgetMouseHandler::OnMouseLeave(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnMouseLeave))
    CMouseTarget::OnMouseLeave(event);
}

void CCustomWidgetMouseHandler::OnMouseDrag(GUI::IMouseEvent const& event)
{
  // The widget interface is given drags as moves, but an event it declines still gets the
  // toolkit's drag handling, not its move handling.
  if (!Forward(event, &ICustomWidgetMouseHandler::OnMouseMove))
    CMouseTarget::OnMouseDrag(event);
}

void CCustomWidgetMouseHandler::OnMouseWheel(GUI::IMouseEvent const& event)
{
  if (!Forward(event, &ICustomWidgetMouseHandler::OnMouseWheel))
    CMouseTarget::OnMouseWheel(event);
}

// ---- Wrapper ----

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* widget)
    : mWidget(widget), mDrawer(widget), mMouseHandler(widget), mKeyboardHandler(widget)
{
  // The qualified calls reach the base class's own targets; unqualified ones would return the
  // members below and make each target its own delegate.
  GUI::CLightWidget::GetMouseHandler().SetDelegate(&mMouseHandler);
  GUI::CLightWidget::GetKeyboardHandler().SetDelegate(&mKeyboardHandler);
  ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
  // The drawer and the delegates hold the widget's pointer, so they are cut off from the toolkit
  // before the widget is deleted.
  DisconnectGraphics();
  GUI::CLightWidget::GetMouseHandler().SetDelegate(nullptr);
  GUI::CLightWidget::GetKeyboardHandler().SetDelegate(nullptr);
  delete mWidget;
  mWidget = nullptr;
}

void CCustomWidgetWrapper::Disconnect()
{
  // The widget stays alive and owned after this; only its ties to the model end, and the
  // destructor deletes it later.
  if (mWidget != nullptr)
    mWidget->Disconnect();
}

void CCustomWidgetWrapper::InvalidateRect(int x, int y, int width, int height)
{
  // The widget passes plain integers, a corner and an extent: 10, 20, 30, 40 covers x from 10 to
  // 40 and y from 20 to 60.
  RedrawRect(Core::C2DRectangle(Core::C2DPoint(x, y), Core::C2DSize(width, height)));
}

// ---- Link-pass connection ----

bool CCustomWidgetConnect::Execute()
{
  ICustomWidget* const widget = mWrapper != nullptr ? mWrapper->GetCustomWidget() : nullptr;
  if (widget == nullptr)
    return false;
  // The connection is a local that ends with this call, so it serves lookups only while Connect
  // runs.
  CLinkGuiConnect connection(mFactory, mWrapper);
  // The factory's log is lent for the length of Connect, and the previous one is put back whether
  // or not connecting succeeded.
  Core::IMessageLog* const previous = widget->SetLog(mFactory != nullptr ? mFactory->GetLog() : nullptr);
  bool const connected = widget->Connect(connection);
  widget->SetLog(previous);
  return connected;
}

} // namespace AppEngine
} // namespace Corvel
