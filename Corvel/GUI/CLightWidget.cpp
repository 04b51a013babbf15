/*
 * Implements a widget that has no native window of its own and lives in a tree of such widgets
 * below a native host. Drawing runs down the tree: the recursive drawer paints the widget's own
 * drawer, then its visible children in list order. Redraw requests run up it: RedrawRect shifts
 * the area into the parent's coordinates, cuts away what siblings in front hide, and ends at the
 * host. Host and input manager are stored at the root and found by climbing the parents. AddChild,
 * RemoveChild and SetParent call one another, so their order of steps matters.
 */
#include "Corvel/GUI/CLightWidget.h"

#include <memory>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/I2DGraphics.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/GUI/CObjectRootState.h"
#include "Corvel/GUI/CResourcesManager.h"
#include "Corvel/GUI/ICursor.h"
#include "Corvel/GUI/OSX/OSXFunctions.h"

namespace Corvel {
namespace GUI {

namespace CLightWidgetUnit {
namespace {

// Negative extents count as empty too, not only zero ones.
bool IsEmptyRect(Core::C2DRectangle const& rect)
{
  return rect.mWidth <= 0 || rect.mHeight <= 0;
}

bool SamePoint(Core::C2DPoint const& a, Core::C2DPoint const& b)
{
  return !(a != b);
}

// Turns a child's position into the shift from parent to child coordinates: (30, 10) gives (-30,
// -10).
Core::C2DVector Negated(Core::C2DPoint const& point)
{
  Core::C2DVector vector(point.mX, point.mY);
  vector.Negate();
  return vector;
}

} // namespace
} // namespace CLightWidgetUnit

using CLightWidgetUnit::IsEmptyRect;
using CLightWidgetUnit::Negated;
using CLightWidgetUnit::SamePoint;

// The widget's IMouseTarget: tracks the mouse-over flag and the state, then runs the handler member and the
// input-event listeners.
class CLightWidget::CLightMouseTarget : public virtual IMouseTarget
{
public:
  explicit CLightMouseTarget(CLightWidget& owner) : mOwner(owner), mMouseOver(false), mAutoFocus(false) {}

  void OnLeftButtonDown(IMouseEvent const& event) override
  {
    Press(event, &IMouseTarget::OnLeftButtonDown);
  }
  void OnLeftButtonUp(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnLeftButtonUp); }
  void OnLeftClick(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnLeftClick); }
  void OnLeftDoubleClick(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnLeftDoubleClick); }
  void OnRightButtonDown(IMouseEvent const& event) override
  {
    Press(event, &IMouseTarget::OnRightButtonDown);
  }
  void OnRightButtonUp(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnRightButtonUp); }
  void OnRightClick(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnRightClick); }
  void OnRightDoubleClick(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnRightDoubleClick); }
  void OnMouseEnter(IMouseEvent const& event) override
  {
    // The flag and the state are updated before the handler runs, so a handler that asks
    // IsMouseOver already gets the new answer.
    SetOver(true);
    // A false result means that mOwner is gone, and this target with it, so no member may be used
    // after the return.
    if (!Pass(event, &IMouseTarget::OnMouseEnter))
      return;
    mOwner.mMouseOverChangedEvent.Notify();
    if (mAutoFocus && Private::OSXIsKeyWindow(mOwner.GetNativeWindow()))
      mOwner.SetFocus(true);
  }
  void OnMouseMove(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnMouseMove); }
  void OnMouseHover(IMouseEvent const& event) override
  {
    SetOver(true);
    if (Pass(event, &IMouseTarget::OnMouseHover))
      mOwner.mMouseHoverEvent.Notify(event.GetPosition());
  }
  void OnMouseLeave(IMouseEvent const& event) override
  {
    SetOver(false);
    if (Pass(event, &IMouseTarget::OnMouseLeave))
      mOwner.mMouseOverChangedEvent.Notify();
  }
  void OnMouseDrag(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnMouseDrag); }
  void OnMouseWheel(IMouseEvent const& event) override { Pass(event, &IMouseTarget::OnMouseWheel); }

private:
  CLightWidget& mOwner;

public:
  // Public because the owning widget works on both flags directly: UpdateState and IsMouseOver
  // read the first, SetAutoFocus and GetAutoFocus use the second.
  bool mMouseOver;
  bool mAutoFocus;

private:
  typedef void (IMouseTarget::*Handler)(IMouseEvent const&);

  void SetOver(bool over)
  {
    mMouseOver = over;
    mOwner.UpdateState();
  }
  // The handler, then the input listeners; false when the widget went away meanwhile (a handler deleted it).
  bool Pass(IMouseEvent const& event, Handler handler)
  {
    // The watch is a local object, so it can still be asked after the widget, and this target as
    // one of its members, has been destroyed.
    Core::CLiveness::CWatch const alive = mOwner.mLiveness.Watch();
    (static_cast<IMouseTarget&>(mOwner.mMouseHandler).*handler)(event);
    // Checked twice, since the handler and the input listeners can each delete the widget; the
    // second answer goes to the caller.
    if (!alive.IsAlive())
      return false;
    mOwner.mInputEvents.Notify(event);
    return alive.IsAlive();
  }
  void Press(IMouseEvent const& event, Handler handler)
  {
    // A press also proves that the mouse is over the widget, so the flag is right even if no enter
    // event came first. The focus moves only after the handler, and only if the widget survived
    // it.
    SetOver(true);
    if (Pass(event, handler))
      mOwner.SetFocus(true);
  }
};

// The widget's IKeyboardTarget: the handler member, then the input-event listeners; focus changes update
// the state first and notify the focus-changed event last. Nothing is touched after a handler deleted the
// widget.
class CLightWidget::CLightKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CLightKeyboardTarget(CLightWidget& owner) : mOwner(owner) {}

  void OnKeyDown(IKeyEvent const& event) override { Pass(event, &IKeyboardTarget::OnKeyDown); }
  void OnKeyUp(IKeyEvent const& event) override { Pass(event, &IKeyboardTarget::OnKeyUp); }
  void OnKeyEvent(IKeyEvent const& event) override { Pass(event, &IKeyboardTarget::OnKeyEvent); }
  bool WantsKey(IKeyEvent const& event) override
  {
    Core::CLiveness::CWatch const alive = mOwner.mLiveness.Watch();
    // The answer is kept in a local so that it can still be returned when the handler has deleted
    // the widget.
    bool const wants = mOwner.mKeyboardHandler.WantsKey(event);
    if (alive.IsAlive())
      mOwner.mInputEvents.Notify(event);
    return wants;
  }
  void OnFocusGained(IEvent const& event) override { Focus(event, &IKeyboardTarget::OnFocusGained); }
  void OnFocusLost(IEvent const& event) override { Focus(event, &IKeyboardTarget::OnFocusLost); }

private:
  void Pass(IKeyEvent const& event, void (IKeyboardTarget::*handler)(IKeyEvent const&))
  {
    Core::CLiveness::CWatch const alive = mOwner.mLiveness.Watch();
    (static_cast<IKeyboardTarget&>(mOwner.mKeyboardHandler).*handler)(event);
    if (alive.IsAlive())
      mOwner.mInputEvents.Notify(event);
  }
  void Focus(IEvent const& event, void (IKeyboardTarget::*handler)(IEvent const&))
  {
    // Unlike Pass, this has a third step, the focus-changed event, and so needs a second check
    // after the input listeners.
    Core::CLiveness::CWatch const alive = mOwner.mLiveness.Watch();
    mOwner.UpdateState();
    (static_cast<IKeyboardTarget&>(mOwner.mKeyboardHandler).*handler)(event);
    if (!alive.IsAlive())
      return;
    mOwner.mInputEvents.Notify(event);
    if (alive.IsAlive())
      mOwner.mFocusChangedEvent.Notify();
  }

  CLightWidget& mOwner;
};

// The recursive drawer: the owner's drawer, then its visible children, optionally through a cached bitmap
// and at the owner's opacity.
class CLightWidget::CRecursiveGraphics : public virtual Graphics::I2DGraphics
{
public:
  explicit CRecursiveGraphics(CLightWidget& owner)
      : mOwner(owner), mRedrawAreaCommand(this, &CRecursiveGraphics::OnRedrawArea), mBuffered(false),
        mDirty(true)
  {
    // Listening to the owner's own redraw event is how the cache learns that it is out of date:
    // RedrawRect notifies it, and OnRedrawArea sets mDirty and passes the rectangle on.
    mOwner.mRedrawAreaEvent.AddListener(&mRedrawAreaCommand);
  }
  // The command is a member of this object, so it has to leave the event before it is destroyed;
  // the owner's event must still exist at this point.
  ~CRecursiveGraphics() override { mOwner.mRedrawAreaEvent.RemoveAllListenersOf(&mRedrawAreaCommand); }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;

  // True when the owner's drawer or the drawer of some descendant is hit. The point is in the
  // owner's coordinates and is shifted for each child: (50, 40) becomes (20, 30) for a child at
  // (30, 10). The search ends at the first hit, so it tells whether something was hit, not what.
  bool HitTest(Core::C2DPoint const& point) override
  {
    Graphics::I2DGraphics* drawer = mOwner.GetGraphics();
    if (drawer != nullptr && drawer->HitTest(point))
      return true;
    for (ChildHolder* holder : mOwner.mChildren)
    {
      ILightWidget* child = holder->Get();
      Graphics::I2DGraphics* recursive = child != nullptr ? child->GetRecursiveGraphics() : nullptr;
      if (recursive == nullptr)
        continue;
      Core::C2DPoint local = point;
      local += Negated(child->GetPosition());
      if (recursive->HitTest(local))
        return true;
    }
    return false;
  }

  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() override { return mInvalidateEvent; }

  bool IsTransparent() override
  {
    Graphics::I2DGraphics* drawer = mOwner.GetGraphics();
    return drawer == nullptr || drawer->IsTransparent();
  }

  Core::C2DSize GetSize() override { return mOwner.GetSize(); }
  void SetSize(Core::C2DSize const& size) override { mOwner.SetSize(size); }
  Core::IEventProvider& GetSizeChangedEvent() override
  {
    Graphics::I2DGraphics* drawer = mOwner.GetGraphics();
    // A reference must be returned even without a drawer, so callers then get a stand-by event
    // that this class does not notify.
    return drawer != nullptr ? drawer->GetSizeChangedEvent() : mNoDrawerSizeEvent;
  }

  void SetBuffered(bool buffered)
  {
    mBuffered = buffered;
    // Frees the bitmap at once. If buffering is switched on again, Draw finds no cache, creates
    // one and marks it dirty.
    if (!buffered)
      mCache.reset();
  }
  bool IsBuffered() const { return mBuffered; }

private:
  void OnRedrawArea(Core::C2DRectangle const& rect)
  {
    mDirty = true;
    mInvalidateEvent.Notify(rect);
  }
  void DrawContent(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const& region);

  CLightWidget& mOwner;
  Core::TArgEventProvider<Core::C2DRectangle const&> mInvalidateEvent;
  Core::TArgCommand<CRecursiveGraphics, Core::C2DRectangle const&> mRedrawAreaCommand;
  Core::CEventProvider mNoDrawerSizeEvent;
  bool mBuffered;
  std::unique_ptr<Graphics::CDIBBitmap> mCache;
  bool mDirty;
};

// Chooses between two ways. Without buffering and at full opacity the content goes straight to the
// surface. Otherwise it goes into a bitmap first, which buffering keeps for later draws and which
// lets the opacity apply to the widget and its children as one picture.
void CLightWidget::CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface,
                                            Graphics::ISimple2DRegion const* updateRegion)
{
  if (!mOwner.IsVisible())
    return;
  Core::C2DSize const size = mOwner.GetSize();
  Core::C2DRectangle const bounds(0, 0, size.mWidth, size.mHeight);
  std::unique_ptr<Graphics::CSimple2DRegion> created;
  // A buffered widget is drawn over its full bounds even when the update region is smaller,
  // because later draws take other parts from the same bitmap.
  if (updateRegion == nullptr || mBuffered)
    created.reset(new Graphics::CSimple2DRegion(bounds));
  Graphics::ISimple2DRegion const& drawRegion =
    created ? static_cast<Graphics::ISimple2DRegion const&>(*created) : *updateRegion;

  // The saved state undoes the clip at the end. Every path after this line has to reach
  // RestoreState, also when alpha is 0 and nothing is drawn.
  surface.SaveState();
  surface.ClipToRectangle(updateRegion != nullptr ? updateRegion->GetBounds() : created->GetBounds());
  int const alpha = OpacityToAlpha(mOwner.mOpacity);
  if (!mBuffered && alpha == 255)
    DrawContent(surface, drawRegion);
  else if (alpha != 0)
  {
    // The bitmap must match the widget's size exactly; after a resize it is dropped here and
    // created again below.
    if (mCache && mCache->GetSize() != size)
      mCache.reset();
    if (!mCache)
    {
      mCache.reset(new Graphics::CDIBBitmap(size, 32));
      mDirty = true;
    }
    bool const transparent = mOwner.IsTransparent();
    // Without buffering the bitmap is only an intermediate layer and is filled on every draw,
    // whatever mDirty says.
    if (mDirty || !mBuffered)
    {
      // Transparent content does not cover every pixel, so what the previous draw left in the
      // bitmap would show through without this.
      if (transparent)
        mCache->Clear();
      // The draw surface lives only inside this block, so it is released before the bitmap is
      // copied to the target.
      std::unique_ptr<Graphics::IDrawSurface> cacheSurface(mCache->CreateDrawSurface());
      if (cacheSurface)
        DrawContent(*cacheSurface, drawRegion);
      mDirty = false;
    }
    Core::C2DRectangle const destination =
      updateRegion != nullptr ? updateRegion->GetIntersectionBounds(bounds) : bounds;
    Core::C2DPoint const origin(destination.mX, destination.mY);
    Core::C2DSize const extent(destination.mWidth, destination.mHeight);
    // The bitmap shares the widget's coordinates, which is why origin is passed twice, for the
    // source and the target. An empty destination or a bitmap without pixels is skipped.
    if (!IsEmptyRect(destination) && mCache->GetPixels() != nullptr)
    {
      // CLightWidget::IsTransparent is also true for an opacity below 1, so a faded widget takes
      // this branch even if its drawer is opaque.
      if (transparent)
        surface.DrawBitmapWithOpacity(*mCache, origin, origin, extent, alpha);
      else
        surface.DrawBitmap(*mCache, origin, origin, extent);
    }
  }
  surface.RestoreState();
}

// Paints in list order, so a later child lies over an earlier one; RedrawRect and BringToFront
// rely on the same order. The region is in the owner's coordinates.
void CLightWidget::CRecursiveGraphics::DrawContent(Graphics::IDrawSurface& surface,
                                                   Graphics::ISimple2DRegion const& region)
{
  if (Graphics::I2DGraphics* drawer = mOwner.GetGraphics())
    drawer->Draw(surface, &region);
  for (ChildHolder* holder : mOwner.mChildren)
  {
    ILightWidget* child = holder->Get();
    if (child == nullptr || !child->IsVisible())
      continue;
    Core::C2DPoint const position = child->GetPosition();
    Core::C2DSize const childSize = child->GetSize();
    // The region is cloned because each child needs its own shifted and cut copy. A region of (0,
    // 0, 100, 100) and a child at (30, 40) of size 50 x 80 give (-30, -40, 100, 100) after the
    // shift and (0, 0, 50, 60) after the cut.
    std::unique_ptr<Graphics::ISimple2DRegion> childRegion(region.Clone());
    childRegion->Offset(Negated(position));
    childRegion->IntersectRectangle(Core::C2DRectangle(0, 0, childSize.mWidth, childSize.mHeight));
    if (childRegion->IsEmpty())
      continue;
    Graphics::I2DGraphics* recursive = child->GetRecursiveGraphics();
    if (recursive == nullptr)
      continue;
    Core::C2DVector const offset(position.mX, position.mY);
    // The child draws as if its corner were (0, 0). The opposite shift afterwards is needed, or
    // the next sibling would be drawn relative to this one.
    surface.Translate(offset);
    recursive->Draw(surface, childRegion.get());
    surface.Translate(Negated(position));
  }
}

// A two-way iterator over a widget's child list.
class CLightWidget::CChildIterator : public virtual Containers::IIterator<ILightWidget>
{
public:
  // Starts at -1, which counts as done, so First or Last must be called before the first
  // GetCurrent. The iterator refers to the live list and not to a copy: removing an entry during a
  // walk moves the later ones down by one index.
  explicit CChildIterator(std::vector<ChildHolder*> const& children) : mChildren(children), mIndex(-1) {}

  bool IsDone() const override { return mIndex < 0 || mIndex >= static_cast<long>(mChildren.size()); }
  void Stop() override { mIndex = -1; }
  // On an empty list index 0 already equals the size, so the walk is done at once; Last gives -1
  // there, with the same result.
  void First() override { mIndex = 0; }
  void Next() override
  {
    if (!IsDone())
      ++mIndex;
  }
  void Last() override { mIndex = static_cast<long>(mChildren.size()) - 1; }
  void Previous() override
  {
    if (!IsDone())
      --mIndex;
  }
  ILightWidget const* GetCurrent() const override { return IsDone() ? nullptr : mChildren[mIndex]->Get(); }
  ILightWidget* GetCurrent() override { return IsDone() ? nullptr : mChildren[mIndex]->Get(); }

private:
  std::vector<ChildHolder*> const& mChildren;
  long mIndex;
};

CLightWidget::CLightWidget()
    : mVisible(true), mEnabled(true), mMouseSensitive(true), mPosition(0, 0), mOpacity(1.0f),
      mState(kNormal), mCursor(nullptr), mParent(nullptr), mParentWidget(nullptr), mHost(nullptr),
      mInputManager(nullptr), mKeyboardHandler(nullptr), mMouseHandler(nullptr),
      mMouseTarget(new CLightMouseTarget(*this)), mKeyboardTarget(new CLightKeyboardTarget(*this)),
      mRecursiveGraphics(new CRecursiveGraphics(*this)), mRedrawCommand(this, &IWidgetBase::RedrawRect),
      mDrawerResizeCommand(this, &CLightWidget::OnDrawerResized), mLastDrawerSize(0, 0)
{
  // The widget owns mCursor and deletes it in SetCursor and in the destructor.
  mCursor = CResourcesManager::GetInstance().GetSystemCursor(0);
}

CLightWidget::~CLightWidget()
{
  // Listeners are told first, while children, cursor and targets still exist.
  mDeletedEvent.Notify();
  // A widget being destroyed is off screen: its drawer is gone, so no redraw request of its subtree may
  // climb through it.
  mVisible = false;
  DeleteChildren();
  delete mCursor;
  mCursor = nullptr;
  // Reset here and not left to member destruction, because its destructor still uses the widget's
  // redraw event.
  mRecursiveGraphics.reset();
  mKeyboardTarget.reset();
  mMouseTarget.reset();
}

// Maps an opacity to 0..255, rounding to the nearest value: 0.5 becomes 127.5 and then 128, and
// 1.0 becomes 255, the value with which Draw can skip the bitmap.
int CLightWidget::OpacityToAlpha(float opacity)
{
  float const scaled = ClampOpacity(opacity) * 255.0f;
  return static_cast<int>(static_cast<double>(scaled) + 0.5);
}

void CLightWidget::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  UpdateState();
  mEnabledChangedEvent.Notify();
}

void* CLightWidget::GetNativeWindow()
{
  IWidget* host = GetHost();
  return host != nullptr ? host->GetNativeWindow() : nullptr;
}

void CLightWidget::SetVisible(bool visible)
{
  if (visible == mVisible)
    return;
  // RedrawRect ignores a hidden widget, so the request has to come before the flag is cleared when
  // hiding and after it is set when showing.
  if (mVisible)
    Redraw();
  mVisible = visible;
  if (mVisible)
    Redraw();
  mVisibleChangedEvent.Notify();
  NotifyVisibleOnScreenChanged();
}

// Each ancestor must be visible as well, up to the root, which asks its host. A root without a
// host is not on screen.
bool CLightWidget::IsVisibleOnScreen()
{
  if (!mVisible)
    return false;
  if (mParent != nullptr)
    return mParent->IsVisibleOnScreen();
  return mHost != nullptr && mHost->IsVisibleOnScreen();
}

void CLightWidget::SetPosition(Core::C2DPoint const& position)
{
  if (SamePoint(position, mPosition))
    return;
  // Two requests are needed: the first uncovers the area at the old position, the second paints
  // the new one. RedrawRect reads mPosition, so each must run on its own side of the assignment.
  bool const onScreen = IsVisibleOnScreen();
  if (onScreen)
    Redraw();
  mPosition = position;
  if (onScreen)
    Redraw();
  mPositionChangedEvent.Notify();
  NotifyHostPositionChanged();
}

void CLightWidget::Move(Core::C2DVector const& offset)
{
  if (offset.mDx == 0 && offset.mDy == 0)
    return;
  Core::C2DPoint position = mPosition;
  position += offset;
  SetPosition(position);
}

void CLightWidget::BringToFront()
{
  // RemoveChild resets mParent through SetParent, so the parent is kept in a local. Adding the
  // widget again puts it at the end of the list, in front of its siblings, with the ownership mode
  // it had before.
  ILightWidget* parent = mParent;
  if (parent == nullptr)
    return;
  int const mode = parent->RemoveChild(this);
  parent->AddChild(this, mode);
  if (IsVisibleOnScreen())
    Redraw();
}

// Occlude relies on this: a widget without a drawer, or with an opacity below 1, does not hide
// what lies behind it.
bool CLightWidget::IsTransparent()
{
  Graphics::I2DGraphics* drawer = GetGraphics();
  return drawer == nullptr || drawer->IsTransparent() || mOpacity < 1.0f;
}

void CLightWidget::SetFocus(bool focus)
{
  IInputManager* inputManager = GetInputManager();
  if (inputManager == nullptr)
    return;
  if (focus)
    inputManager->SetFocus(this);
  else if (inputManager->GetFocus() == this)
    inputManager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus()
{
  IInputManager* inputManager = GetInputManager();
  return inputManager != nullptr && inputManager->GetFocus() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
  if (opacity == mOpacity)
    return;
  mOpacity = opacity;
  if (IsVisibleOnScreen())
    Redraw();
  mOpacityChangedEvent.Notify();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
  mMouseTarget->mAutoFocus = autoFocus;
  // With the mouse already over the widget no new enter event is due, so the focus is taken now.
  if (autoFocus && mMouseTarget->mMouseOver)
    SetFocus(true);
}

bool CLightWidget::GetAutoFocus()
{
  return mMouseTarget->mAutoFocus;
}

bool CLightWidget::IsMouseOver()
{
  return mMouseTarget->mMouseOver;
}

// Asks only the widget's own drawer; the recursive drawer's HitTest includes the children.
bool CLightWidget::HitTest(Core::C2DPoint const& point)
{
  Graphics::I2DGraphics* drawer = GetGraphics();
  return drawer != nullptr && drawer->HitTest(point);
}

// Takes out of rect what the sibling hides. All rectangles are in the coordinates of the parent,
// and clip limits what the sibling can cover. An opaque sibling is subtracted as a whole; a
// transparent one may still have opaque children, so these are tried one by one.
void CLightWidget::Occlude(Core::C2DRectangle& rect, ILightWidget& sibling, Core::C2DRectangle const& clip)
{
  if (!sibling.IsVisible())
    return;
  Core::C2DPoint const position = sibling.GetPosition();
  Core::C2DRectangle covered = Core::C2DRectangle(position, sibling.GetSize()).Intersection(clip);
  // A sibling that does not overlap rect changes nothing, opaque or not.
  if (IsEmptyRect(covered) || IsEmptyRect(rect.Intersection(covered)))
    return;
  if (!sibling.IsTransparent())
  {
    rect.Subtract(covered);
    return;
  }
  // The children's positions are relative to the sibling, so both rectangles move into its
  // coordinates. A sibling at (20, 20) of size 50 x 50 under a clip of (0, 0, 60, 60) covers (20,
  // 20, 40, 40), which becomes the clip (0, 0, 40, 40) for its children.
  Core::C2DVector const toSibling = Negated(position);
  rect += toSibling;
  covered += toSibling;
  if (CLightWidget* widget = dynamic_cast<CLightWidget*>(&sibling))
  {
    for (ChildHolder* holder : widget->mChildren)
    {
      if (IsEmptyRect(rect))
        break;
      if (ILightWidget* child = holder->Get())
        Occlude(rect, *child, covered);
    }
  }
  else
  {
    std::unique_ptr<Containers::IIterator<ILightWidget>> children(sibling.GetChildren());
    for (children->First(); !children->IsDone() && !IsEmptyRect(rect); children->Next())
      if (ILightWidget* child = children->GetCurrent())
        Occlude(rect, *child, covered);
  }
  // Shifts what is left back to the parent's coordinates; both branches above must end here and
  // not return early.
  rect += Core::C2DVector(position.mX, position.mY);
}

void CLightWidget::RedrawRect(Core::C2DRectangle const& rect)
{
  if (IsEmptyRect(rect) || !IsVisibleOnScreen())
    return;
  if (mParent != nullptr)
  {
    // With the widget at (10, 20), a rect of (0, 0, 30, 30) becomes (10, 20, 30, 30), then is cut
    // to the parent's size, since nothing outside it shows.
    Core::C2DRectangle area = rect;
    area += Core::C2DVector(mPosition.mX, mPosition.mY);
    Core::C2DSize const parentSize = mParent->GetSize();
    Core::C2DRectangle const clip(0, 0, parentSize.mWidth, parentSize.mHeight);
    area = area.Intersection(clip);
    if (mParentWidget != nullptr)
    {
      std::vector<ChildHolder*> const& siblings = mParentWidget->mChildren;
      size_t index = 0;
      while (index < siblings.size() && siblings[index]->Get() != this)
        ++index;
      // Later entries are drawn on top, so only those behind this widget's own index can hide it.
      // The loop stops as soon as nothing is left to redraw.
      for (++index; index < siblings.size() && !IsEmptyRect(area); ++index)
        if (ILightWidget* sibling = siblings[index]->Get())
          Occlude(area, *sibling, clip);
    }
    else
    {
      std::unique_ptr<Containers::IIterator<ILightWidget>> siblings(mParent->GetChildren());
      siblings->First();
      while (!siblings->IsDone() && siblings->GetCurrent() != this)
        siblings->Next();
      for (siblings->Next(); !siblings->IsDone() && !IsEmptyRect(area); siblings->Next())
        if (ILightWidget* sibling = siblings->GetCurrent())
          Occlude(area, *sibling, clip);
    }
    // The parent repeats the steps among its own siblings. An area that became empty ends there at
    // once.
    mParent->RedrawRect(area);
  }
  else if (mHost != nullptr)
    mHost->RedrawRect(rect);
  // Listeners get the rect in this widget's coordinates and uncut, unlike the area that went to
  // the parent.
  mRedrawAreaEvent.Notify(rect);
  mRedrawnEvent.Notify();
}

void CLightWidget::Redraw()
{
  Core::C2DSize const size = GetSize();
  RedrawRect(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
}

void CLightWidget::SetCursor(ICursor* cursor)
{
  delete mCursor;
  mCursor = nullptr;
  if (cursor != nullptr)
    mCursor = cursor->Clone();
}

Core::C2DPoint CLightWidget::GetPositionInHost()
{
  // Adds the positions up to the root: (5, 5) in a parent at (10, 20) below a root at (100, 0)
  // gives (115, 25).
  Core::C2DPoint position = mPosition;
  for (ILightWidget* ancestor = mParent; ancestor != nullptr; ancestor = ancestor->GetParent())
  {
    Core::C2DPoint const offset = ancestor->GetPosition();
    position += Core::C2DVector(offset.mX, offset.mY);
  }
  return position;
}

IWidget* CLightWidget::GetHost()
{
  return mParent != nullptr ? mParent->GetHost() : mHost;
}

IInputManager* CLightWidget::GetInputManager()
{
  return mParent != nullptr ? mParent->GetInputManager() : mInputManager;
}

void CLightWidget::SetHost(IWidget* host, IInputManager* inputManager)
{
  // The input manager may be found through the parent, so it has to be asked before the parent
  // link is cut.
  if (IInputManager* current = GetInputManager())
    current->Forget(this);
  if (mParent != nullptr)
  {
    mParent->RemoveChild(this);
    mParent = nullptr;
    mParentWidget = nullptr;
  }
  // Set after RemoveChild, because that runs SetParent, which clears both fields.
  mHost = host;
  mInputManager = inputManager;
}

void CLightWidget::NotifyVisibleOnScreenChanged()
{
  mVisibleOnScreenChangedEvent.Notify();
  // The size is read again in each round, as listeners may change the list.
  for (size_t i = 0; i < mChildren.size(); ++i)
    if (ILightWidget* child = mChildren[i]->Get())
      child->NotifyVisibleOnScreenChanged();
}

void CLightWidget::NotifyHostPositionChanged()
{
  mHostPositionChangedEvent.Notify();
  for (size_t i = 0; i < mChildren.size(); ++i)
    if (ILightWidget* child = mChildren[i]->Get())
      child->NotifyHostPositionChanged();
}

void CLightWidget::SetParent(ILightWidget* parent, int ownershipMode)
{
  // Must come first: once mParent changes, the manager of the old tree can no longer be reached
  // from here.
  if (IInputManager* inputManager = GetInputManager())
    inputManager->Forget(this);
  if (parent != mParent)
  {
    if (mParent != nullptr)
      mParent->RemoveChild(this);
    // mParent is set before AddChild, which calls SetParent again; that inner call then finds the
    // same parent and skips this block, which ends the recursion.
    mParent = parent;
    mParentWidget = dynamic_cast<CLightWidget*>(parent);
    if (parent != nullptr)
      parent->AddChild(this, ownershipMode);
  }
  // A widget with a parent gets both from its root, and a detached one has none, so they are
  // cleared in either case.
  mHost = nullptr;
  mInputManager = nullptr;
}

int CLightWidget::FindChild(ILightWidget const* child) const
{
  for (size_t i = 0; i < mChildren.size(); ++i)
    if (mChildren[i]->Get() == child)
      return static_cast<int>(i);
  return -1;
}

Core::C2DRectangle CLightWidget::GetChildRect(ILightWidget& child)
{
  return Core::C2DRectangle(child.GetPosition(), child.GetSize());
}

// SetParent on a new child calls back into AddChild, and that inner call appends the entry. The
// outer call then finds it and only sets the mode. Adding a child that is already here likewise
// changes its ownership mode but not its place in the order.
void CLightWidget::AddChild(ILightWidget* child, int ownershipMode)
{
  if (child == nullptr)
    return;
  child->SetParent(this, ownershipMode);
  int const index = FindChild(child);
  if (index >= 0)
  {
    mChildren[static_cast<size_t>(index)]->Set(child, ownershipMode);
    return;
  }
  mChildren.push_back(new ChildHolder(child, ownershipMode));
  RedrawRect(GetChildRect(*child));
}

// Returns the ownership mode the child had, so that the caller can add it again in the same way;
// null or a widget that is not in the list gives 0. The child itself is not deleted.
int CLightWidget::RemoveChild(ILightWidget* child)
{
  int const index = child != nullptr ? FindChild(child) : -1;
  if (index < 0)
    return 0;
  ChildHolder* holder = mChildren[static_cast<size_t>(index)];
  int const mode = holder->GetMode();
  // Made borrowed first, so that deleting the holder below leaves the child alive.
  holder->Set(child, ChildHolder::kBorrowed);
  // Erased before SetParent, which calls RemoveChild again; that call finds no entry and returns.
  mChildren.erase(mChildren.begin() + index);
  child->SetParent(nullptr, ChildHolder::kOwned);
  RedrawRect(GetChildRect(*child));
  delete holder;
  return mode;
}

// Uses only the ILightWidget interface, so it also works for descendants that are not
// CLightWidget. Each widget is reported before its children.
void CLightWidget::ForgetTree(IInputManager& inputManager, ILightWidget& widget)
{
  inputManager.Forget(&widget);
  std::unique_ptr<Containers::IIterator<ILightWidget>> children(widget.GetChildren());
  if (!children)
    return;
  for (children->First(); !children->IsDone(); children->Next())
    if (ILightWidget* child = children->GetCurrent())
      ForgetTree(inputManager, *child);
}

void CLightWidget::DeleteChildren()
{
  IInputManager* inputManager = GetInputManager();
  // Each entry leaves the list before its holder goes, so nothing reached from here sees a dead child.
  while (!mChildren.empty())
  {
    ChildHolder* holder = mChildren.front();
    mChildren.erase(mChildren.begin());
    if (ILightWidget* child = holder->Get())
    {
      RedrawRect(GetChildRect(*child));
      // The whole subtree is reported while it still exists, because deleting the holder may
      // delete the child.
      if (inputManager != nullptr)
        ForgetTree(*inputManager, *child);
      // A borrowed child lives on and must lose its link to this parent; an owned one goes with
      // its holder.
      if (!holder->IsOwner())
        child->SetParent(nullptr, ChildHolder::kOwned);
    }
    delete holder;
  }
}

Containers::IIterator<ILightWidget>* CLightWidget::GetChildren()
{
  // The caller owns the iterator; it must not be used after this widget is gone, since it refers
  // to mChildren.
  return new CChildIterator(mChildren);
}

Graphics::I2DGraphics const* CLightWidget::GetGraphics() const
{
  return const_cast<CLightWidget*>(this)->GetGraphics();
}

Graphics::I2DGraphics* CLightWidget::GetRecursiveGraphics()
{
  return mRecursiveGraphics.get();
}

IKeyboardTarget* CLightWidget::GetKeyboardTarget()
{
  return mKeyboardTarget.get();
}

IMouseTarget* CLightWidget::GetMouseTarget()
{
  return mMouseTarget.get();
}

void CLightWidget::SetBuffered(bool buffered)
{
  mRecursiveGraphics->SetBuffered(buffered);
}

bool CLightWidget::IsBuffered()
{
  return mRecursiveGraphics->IsBuffered();
}

void CLightWidget::SetSize(Core::C2DSize const& size)
{
  // Does not redraw by itself: a connected drawer reports the change through its size-changed
  // event, which runs OnDrawerResized.
  if (Graphics::I2DGraphics* drawer = GetGraphics())
    drawer->SetSize(size);
}

Core::C2DSize CLightWidget::GetSize()
{
  Graphics::I2DGraphics* drawer = GetGraphics();
  return drawer != nullptr ? drawer->GetSize() : Core::C2DSize(0, 0);
}

void CLightWidget::ConnectGraphics()
{
  if (Graphics::I2DGraphics* drawer = GetGraphics())
  {
    drawer->GetInvalidateEvent().AddListener(&mRedrawCommand);
    drawer->GetSizeChangedEvent().AddListener(&mDrawerResizeCommand);
  }
}

// Works on the drawer that GetGraphics returns at this moment, so it has to run before that drawer
// is exchanged. The commands are members and are only taken off the events.
void CLightWidget::DisconnectGraphics()
{
  if (Graphics::I2DGraphics* drawer = GetGraphics())
  {
    drawer->GetInvalidateEvent().RemoveAllListenersOf(&mRedrawCommand);
    drawer->GetSizeChangedEvent().RemoveAllListenersOf(&mDrawerResizeCommand);
  }
}

void CLightWidget::OnDrawerResized()
{
  // Both areas are needed: from 100 x 50 to 60 x 80, the old one covers the strip given up on the
  // right and the new one the part gained below. The first time, the old size is 0 x 0 and
  // RedrawRect returns at once.
  RedrawRect(Core::C2DRectangle(0, 0, mLastDrawerSize.mWidth, mLastDrawerSize.mHeight));
  Redraw();
  mLastDrawerSize = GetSize();
}

// Derives the state from scratch by rank: disabled beats mouse-over, which beats focused. A
// focused widget under the mouse is therefore kMouseOver and becomes kFocused when the mouse
// leaves.
void CLightWidget::UpdateState()
{
  EWidgetState state = kNormal;
  if (!mEnabled)
    state = kDisabled;
  else if (mMouseTarget && mMouseTarget->mMouseOver)
    state = kMouseOver;
  else if (HasFocus())
    state = kFocused;
  mState.SetValue(state);
}

} // namespace GUI
} // namespace Corvel
