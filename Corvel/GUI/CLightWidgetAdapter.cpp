/*
 * Hosts a tree of light widgets in one native widget and hands its input down to them. Mouse
 * events go to the captured widget or to the one a top-down hit test finds, mostly shifted into
 * that widget's coordinates; key events go to the focused widget. Focus, capture and hover are
 * three unowned pointers shared by the routing code, so a widget must be passed to Forget before
 * it goes away. Handlers may change the tree or destroy the adapter, which is why pointers are
 * read again and a liveness watch is taken around many of the calls. Size and enabled state are
 * mirrored both ways between adapter and root.
 */
#include "Corvel/GUI/CLightWidgetAdapter.h"

#include <memory>
#include <vector>

#include "Corvel/GUI/Private/CEvents.h"
#include "Corvel/Graphics/I2DGraphics.h"

namespace Corvel {
namespace GUI {

namespace {

// event in target's coordinates.
struct STranslated
{
  STranslated(ILightWidget& target, IMouseEvent const& event) : mEvent(event)
  {
    // The offset is the negated host position: for a target at (30, 10), a pointer at (35, 12) is
    // shifted by (-30, -10) and becomes (5, 2).
    const Core::C2DPoint position = target.GetPositionInHost();
    mEvent.SetOffset(Core::C2DVector(-position.mX, -position.mY));
  }
  Private::CTranslatedMouseEvent mEvent;
};

// Asks this widget alone: neither siblings covering it nor its children are considered. The
// routing code uses it to see whether the pointer is still over a captured widget, which receives
// events from outside its area too.
bool IsHitAt(ILightWidget& widget, IMouseEvent const& event)
{
  STranslated translated(widget, event);
  return widget.HitTest(translated.mEvent.GetPosition());
}

// Drops the event when the widget has no mouse target. Nothing here touches the widget after the
// handler returns, so the handler may delete it; callers have to check their own pointers
// afterwards.
void Deliver(ILightWidget& widget, IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&))
{
  if (IMouseTarget* target = widget.GetMouseTarget())
  {
    STranslated translated(widget, event);
    (target->*handler)(translated.mEvent);
  }
}

} // namespace

// ---- input manager ----

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
  ILightWidget* previous = mFocus;
  // Stored before the loss handler runs, so that a handler which sets another focus, or makes the
  // new widget leave the tree, changes the value read further down.
  mFocus = widget;
  Private::CDummyEvent event;
  Core::CLiveness::CWatch const alive = mAdapter.WatchLiveness();
  if (previous != nullptr && previous != widget)
    if (IKeyboardTarget* keyboard = previous->GetKeyboardTarget())
      keyboard->OnFocusLost(event);
  // The loss handler may have destroyed the adapter, and this object with it; only locals may be
  // used then.
  if (!alive.IsAlive())
    return previous;
  // Read from mFocus and not from the parameter, because the loss handler may have replaced or
  // cleared it.
  const bool lightFocus = mFocus != nullptr;
  // If the native focus already matches, as when the focus moves from one light widget to another,
  // no native change will report it and the new widget is told directly. Clearing the light focus
  // while the native view has the focus gives that up as well.
  if (mAdapter.HasFocus() != lightFocus)
    mAdapter.SetFocus(lightFocus);  // the native focus change reaches the new focus
  else if (mFocus != nullptr)
    if (IKeyboardTarget* keyboard = mFocus->GetKeyboardTarget())
      keyboard->OnFocusGained(event);
  return previous;
}

ILightWidget* CLightWidgetAdapter::CInputManager::SetCapture(ILightWidget* widget)
{
  // Only swaps the pointer: neither the old nor the new widget is notified.
  ILightWidget* previous = mCapture;
  mCapture = widget;
  return previous;
}

// Clears the pointers without calling any handler, since the widget may be on its way out. All
// three are compared, as one widget can hold focus, capture and hover at once.
void CLightWidgetAdapter::CInputManager::Forget(ILightWidget* widget)
{
  if (widget == nullptr)
    return;
  if (mFocus == widget)
    mFocus = nullptr;
  if (mCapture == widget)
    mCapture = nullptr;
  if (mAdapter.mMouseTarget.mHovered == widget)
    mAdapter.mMouseTarget.mHovered = nullptr;
}

// ---- mouse routing ----

void CLightWidgetAdapter::CMouseTarget::Press(IMouseEvent const& event,
                                              void (IMouseTarget::*handler)(IMouseEvent const&))
{
  ILightWidget* widget = mAdapter.HitTestLightWidget(event.GetPosition());
  // Captured before the handler runs, so the handler can already see, replace or clear the
  // capture. A press that hits nothing stores null and thus ends an earlier capture.
  mAdapter.mInputManager.SetCapture(widget);
  if (widget != nullptr)
    Deliver(*widget, event, handler);
}

void CLightWidgetAdapter::CMouseTarget::Release(IMouseEvent const& event,
                                                void (IMouseTarget::*handler)(IMouseEvent const&),
                                                void (IMouseTarget::*click)(IMouseEvent const&))
{
  CInputManager& input = mAdapter.mInputManager;
  ILightWidget* capture = input.GetCapture();
  // The captured widget gets the button-up wherever the pointer is; the hit test serves only
  // releases without a capture, and those produce no click.
  ILightWidget* widget = capture != nullptr ? capture : mAdapter.HitTestLightWidget(event.GetPosition());
  if (widget != nullptr)
  {
    Core::CLiveness::CWatch const alive = mAdapter.WatchLiveness();
    Deliver(*widget, event, handler);
    if (!alive.IsAlive())
      return;
    // Still the capture after the button-up handler (a widget leaving the tree is forgotten).
    if (capture != nullptr && input.GetCapture() == capture)
      Deliver(*capture, event, click);
    if (!alive.IsAlive())
      return;
  }
  // The capture lasts until the last button is up: with left and right both held, releasing left
  // keeps it for the right button's release.
  if (!event.IsAnyButtonDown())
    input.SetCapture(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonDown(IMouseEvent const& event)
{
  Press(event, &IMouseTarget::OnLeftButtonDown);
}

void CLightWidgetAdapter::CMouseTarget::OnRightButtonDown(IMouseEvent const& event)
{
  Press(event, &IMouseTarget::OnRightButtonDown);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftButtonUp(IMouseEvent const& event)
{
  Release(event, &IMouseTarget::OnLeftButtonUp, &IMouseTarget::OnLeftClick);
}

void CLightWidgetAdapter::CMouseTarget::OnRightButtonUp(IMouseEvent const& event)
{
  Release(event, &IMouseTarget::OnRightButtonUp, &IMouseTarget::OnRightClick);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftDoubleClick(IMouseEvent const& event)
{
  // Goes by the pointer position alone, while the right double click below prefers the captured
  // widget.
  if (ILightWidget* widget = mAdapter.HitTestLightWidget(event.GetPosition()))
    Deliver(*widget, event, &IMouseTarget::OnLeftDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(IMouseEvent const& event)
{
  ILightWidget* widget = mAdapter.mInputManager.GetCapture();
  if (widget == nullptr)
    widget = mAdapter.HitTestLightWidget(event.GetPosition());
  if (widget != nullptr)
    Deliver(*widget, event, &IMouseTarget::OnRightDoubleClick);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(IMouseEvent const& event)
{
  mHovered = nullptr;
  ILightWidget* widget = mAdapter.HitTestLightWidget(event.GetPosition());
  if (widget == nullptr)
    return;
  // Hovered before the handler runs: a widget that leaves the tree in it is forgotten.
  mHovered = widget;
  Deliver(*widget, event, &IMouseTarget::OnMouseEnter);
}

// Picks a target, the capture or else the widget under the pointer, and compares it with mHovered.
// The same widget gets a move; a different one gets an enter in place of the move, after the old
// one got its leave. A captured widget with the pointer outside gets moves without being hovered.
void CLightWidgetAdapter::CMouseTarget::OnMouseMove(IMouseEvent const& event)
{
  CInputManager& input = mAdapter.mInputManager;
  const Core::C2DPoint point = event.GetPosition();
  ILightWidget* target = input.GetCapture();
  if (target == nullptr)
    target = mAdapter.HitTestLightWidget(point);
  Core::CLiveness::CWatch const alive = mAdapter.WatchLiveness();
  // Handles a captured widget the pointer has just left. It remains the capture, so the comparison
  // with mHovered below would see no change and send no leave.
  if (target != nullptr && target == input.GetCapture() && target->IsMouseOver() && !IsHitAt(*target, event))
  {
    Deliver(*target, event, &IMouseTarget::OnMouseLeave);
    if (!alive.IsAlive())
      return;
    mHovered = nullptr;
    // The leave handler may have changed the tree.
    target = input.GetCapture();
    if (target == nullptr)
      target = mAdapter.HitTestLightWidget(point);
  }
  if (ILightWidget* hovered = mHovered)
  {
    if (hovered == target)
    {
      Deliver(*target, event, &IMouseTarget::OnMouseMove);
      return;
    }
    // Cleared before the leave handler, so that the handler finds no hovered widget and a hover
    // set during it is not overwritten here.
    mHovered = nullptr;
    if (IMouseTarget* mouse = hovered->GetMouseTarget())
      mouse->OnMouseLeave(event);
    if (!alive.IsAlive())
      return;
    // The leave handler may have changed the tree.
    target = input.GetCapture();
    // The earlier target may have been deleted by the handler, so it is looked up again and not
    // reused.
    if (target == nullptr)
      target = mAdapter.HitTestLightWidget(point);
  }
  if (target == nullptr)
  {
    mHovered = nullptr;
    return;
  }
  // Without this test a captured widget would be entered again on each move outside it.
  if (target == input.GetCapture() && !IsHitAt(*target, event))
  {
    Deliver(*target, event, &IMouseTarget::OnMouseMove);
    return;
  }
  mHovered = target;
  Deliver(*target, event, &IMouseTarget::OnMouseEnter);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(IMouseEvent const& event)
{
  if (ILightWidget* widget = mAdapter.HitTestLightWidget(event.GetPosition()))
    Deliver(*widget, event, &IMouseTarget::OnMouseHover);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(IMouseEvent const& event)
{
  ILightWidget* hovered = mHovered;
  // Cleared first, so the leave handler already sees no hovered widget.
  mHovered = nullptr;
  if (hovered != nullptr)
    if (IMouseTarget* mouse = hovered->GetMouseTarget())
      mouse->OnMouseLeave(event);
}

// Serves the captured widget only. For one 100 wide, a drag from x = 90 to 110 gives it the drag
// and then a leave; coming back to 95 gives an enter and then the drag.
void CLightWidgetAdapter::CMouseTarget::OnMouseDrag(IMouseEvent const& event)
{
  CInputManager& input = mAdapter.mInputManager;
  ILightWidget* capture = input.GetCapture();
  if (capture == nullptr)
    return;
  Core::CLiveness::CWatch const alive = mAdapter.WatchLiveness();
  if (mHovered == nullptr && IsHitAt(*capture, event))
  {
    mHovered = capture;
    Deliver(*capture, event, &IMouseTarget::OnMouseEnter);
  }
  // The enter handler may have ended or moved the capture, in which case the drag no longer
  // belongs to this widget.
  if (!alive.IsAlive() || input.GetCapture() != capture)
    return;
  Deliver(*capture, event, &IMouseTarget::OnMouseDrag);
  if (alive.IsAlive() && input.GetCapture() == capture && mHovered == capture && capture->IsMouseOver() && !IsHitAt(*capture, event))
  {
    Deliver(*capture, event, &IMouseTarget::OnMouseLeave);
    mHovered = nullptr;
  }
}

void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(IMouseEvent const& event)
{
  // The wheel follows the focus and not the pointer; without a focused widget it is ignored.
  if (ILightWidget* focus = mAdapter.mInputManager.GetFocus())
    if (IMouseTarget* mouse = focus->GetMouseTarget())
      mouse->OnMouseWheel(event);
}

// ---- keyboard routing ----

IKeyboardTarget* CLightWidgetAdapter::CKeyboardTarget::FocusTarget()
{
  // Null stands both for no focus and for a focused widget that takes no keys; the callers drop
  // the event in either case.
  ILightWidget* focus = mAdapter.mInputManager.GetFocus();
  return focus != nullptr ? focus->GetKeyboardTarget() : nullptr;
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(IKeyEvent const& event)
{
  if (IKeyboardTarget* target = FocusTarget())
    target->OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(IKeyEvent const& event)
{
  if (IKeyboardTarget* target = FocusTarget())
    target->OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyEvent(IKeyEvent const& event)
{
  if (IKeyboardTarget* target = FocusTarget())
    target->OnKeyEvent(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::WantsKey(IKeyEvent const& event)
{
  IKeyboardTarget* target = FocusTarget();
  return target != nullptr && target->WantsKey(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusGained(IEvent const& event)
{
  // Also the path by which CInputManager::SetFocus reaches a new widget when the native view had
  // no focus; mFocus is already set by then.
  if (IKeyboardTarget* target = FocusTarget())
    target->OnFocusGained(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusLost(IEvent const&)
{
  // The native view is giving up the focus already: the light focus is dropped without asking it again.
  CInputManager& input = mAdapter.mInputManager;
  ILightWidget* previous = input.mFocus;
  input.mFocus = nullptr;
  Core::CLiveness::CWatch const alive = mAdapter.WatchLiveness();
  if (previous != nullptr)
    if (IKeyboardTarget* keyboard = previous->GetKeyboardTarget())
      keyboard->OnFocusLost(Private::CDummyEvent());
  if (alive.IsAlive())
    input.SetCapture(nullptr);
}

// ---- adapter ----

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, int ownershipMode)
    : CWidgetEventsTarget(*CWidget::GetEventsTarget()), mRoot(root, ownershipMode), mInputManager(*this),
      mMouseTarget(*this), mKeyboardTarget(*this), mRootResizeCommand(this, &CLightWidgetAdapter::FollowRootSize),
      mRootEnableCommand(this, &CLightWidgetAdapter::FollowRootEnabled)
{
  SetDrawingMode(kBufferedDrawing);
  if (root == nullptr)
    return;
  // Without a root the adapter stays an empty native widget, and the methods below test for null.
  root->SetHost(this, &mInputManager);
  root->GetEnableChangedEvent().AddListener(&mRootEnableCommand);
  // The drawer is observed because CLightWidget never notifies its own size-changed event.
  if (Graphics::I2DGraphics* drawer = root->GetGraphics())
    drawer->GetSizeChangedEvent().AddListener(&mRootResizeCommand);
  // The listeners report later changes only, so the current size and state are copied once here.
  SetSize(root->GetSize());
  Enable(root->IsEnabled());
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
  // Called here while the members still exist and virtual calls still reach this class's
  // overrides; in a base destructor neither would hold.
  Destroy();
  if (ILightWidget* root = mRoot.Get())
  {
    // The commands are members of the adapter, and a root that is not owned outlives it, so both
    // must be unregistered or the root would later call into freed memory.
    Core::ICommand* command = &mRootEnableCommand;
    root->GetEnableChangedEvent().RemoveListener(command, false);
    command = &mRootResizeCommand;
    if (Graphics::I2DGraphics* drawer = root->GetGraphics())
      drawer->GetSizeChangedEvent().RemoveListener(command, false);
    root->SetParent(nullptr, 1);
  }
  mRoot.Set(nullptr, 0);  // deletes an owned root
}

void CLightWidgetAdapter::Clear()
{
  // Must come before the deletion, as the focused widget still receives its focus-lost call.
  DropFocus();
  if (ILightWidget* root = mRoot.Get())
    root->DeleteChildren();
}

ILightWidget* CLightWidgetAdapter::HitTestLightWidget(Core::C2DPoint const& point)
{
  ILightWidget* root = mRoot.Get();
  return root != nullptr ? HitTestTree(*root, point) : nullptr;
}

// Depth-first search with point in widget's own coordinates. A hidden widget rules out its whole
// subtree, but a disabled or mouse-insensitive one only rules out itself: its children are still
// searched.
ILightWidget* CLightWidgetAdapter::HitTestTree(ILightWidget& widget, Core::C2DPoint const& point)
{
  if (!widget.IsVisibleOnScreen())
    return nullptr;
  // The iterator runs forward in drawing order, bottom first; the copy allows the reverse walk
  // that finds the topmost child first.
  std::vector<ILightWidget*> children;
  std::unique_ptr<Containers::IIterator<ILightWidget>> it(widget.GetChildren());
  if (it != nullptr)
    for (it->First(); !it->IsDone(); it->Next())
      children.push_back(it->GetCurrent());
  for (auto child = children.rbegin(); child != children.rend(); ++child)
  {
    // For a child at x = 10 with width 20, pointer x = 29 is inside and becomes 19 in its
    // coordinates, while 30 is outside.
    const Core::C2DPoint position = (*child)->GetPosition();
    const Core::C2DSize size = (*child)->GetSize();
    // A child holds the pixels from its position up to, not including, its position plus its size: its
    // left column and top row are its own, as the pixels a pointer reports.
    if (position.mX <= point.mX && point.mX < position.mX + size.mWidth && position.mY <= point.mY &&
        point.mY < position.mY + size.mHeight && (*child)->IsVisibleOnScreen())
    {
      // A child that contains the point but yields no hit does not end the search: lower siblings
      // and finally the widget itself get their turn.
      if (ILightWidget* hit = HitTestTree(**child, Core::C2DPoint(point.mX - position.mX, point.mY - position.mY)))
        return hit;
    }
  }
  if (widget.IsEnabled() && widget.IsMouseSensitive() && widget.HitTest(point))
    return &widget;
  return nullptr;
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics()
{
  ILightWidget* root = mRoot.Get();
  return root != nullptr ? root->GetRecursiveGraphics() : nullptr;
}

bool CLightWidgetAdapter::HitTest(Core::C2DPoint const& point)
{
  // The native widget counts as hit only where some light widget is, so areas no light widget
  // claims are not its own.
  return IsMouseSensitive() && HitTestLightWidget(point) != nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
  // The root's flag affects only the root as a target, not its children; the base flag switches
  // off HitTest for the whole adapter.
  if (ILightWidget* root = mRoot.Get())
    root->SetMouseSensitive(sensitive);
  CWidget::SetMouseSensitive(sensitive);
}

void CLightWidgetAdapter::SetCursor(ICursor* cursor)
{
  if (ILightWidget* root = mRoot.Get())
    root->SetCursor(cursor);
}

ICursor* CLightWidgetAdapter::GetCursor()
{
  // Not the counterpart of SetCursor, which stores the cursor in the root: a hovered child answers
  // with its own.
  ILightWidget* hovered = mMouseTarget.mHovered;
  return hovered != nullptr ? hovered->GetCursor() : nullptr;
}

void CLightWidgetAdapter::OnBoundsChanged(ISizeEvent const& event)
{
  // The native-to-root direction; FollowRootSize handles the opposite one.
  if (ILightWidget* root = mRoot.Get())
    root->SetSize(event.GetSize());
  CWidgetEventsTarget::OnBoundsChanged(event);
}

void CLightWidgetAdapter::OnStateChanged(IEnableEvent const& event)
{
  if (ILightWidget* root = mRoot.Get())
    root->Enable(event.IsEnabled());
  CWidgetEventsTarget::OnStateChanged(event);
}

void CLightWidgetAdapter::OnDestroy(IEvent const& event)
{
  DropFocus();
  CWidgetEventsTarget::OnDestroy(event);
}

void CLightWidgetAdapter::DropFocus()
{
  ILightWidget* previous = mInputManager.mFocus;
  // Cleared before the native focus is given up, so that the resulting OnFocusLost finds no
  // focused widget and does not notify it a second time.
  mInputManager.mFocus = nullptr;
  if (previous != nullptr)
    if (IKeyboardTarget* keyboard = previous->GetKeyboardTarget())
      keyboard->OnFocusLost(Private::CDummyEvent());
  if (HasFocus())
    SetFocus(false);
  mMouseTarget.mHovered = nullptr;
}

void CLightWidgetAdapter::FollowRootSize()
{
  if (ILightWidget* root = mRoot.Get())
    SetSize(root->GetSize());
}

void CLightWidgetAdapter::FollowRootEnabled()
{
  if (ILightWidget* root = mRoot.Get())
    Enable(root->IsEnabled());
}

} // namespace GUI
} // namespace Corvel
