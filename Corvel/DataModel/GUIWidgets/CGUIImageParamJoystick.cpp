/*
 * Draws a thumb image at a place derived from two parameters and ties it to the input parts that
 * change them. A new position, size or margin leads to ComputeThumbPosition, whose result is kept
 * in mThumbPosition for Draw and HitTest. The widget owns the controls, the pushable state, the
 * drawer and both input parts, and passes the same x and y controls to the drawer and to the
 * parts. Size and margin changes also reach UpdatePixelRanges, which keeps the drag distance equal
 * to the thumb's travel.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamJoystick.h"

#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Graphics/ISimple2DRegion.h"
#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace Joystick {

// Rounded and bounded to the layout's range (a NaN gives 0).
int Round(double value)
{
  // Halves go up: 2.5 gives 3 and -2.5 gives -2.
  double const rounded = std::floor(value + 0.5);
  // The test is negated so that a NaN, which fails every comparison, enters this branch too.
  // Converting a NaN or an out-of-range double to int is undefined, so the cast below must see
  // neither.
  if (!(std::fabs(rounded) <= Layout::kMaxLayoutValue))
    return std::isnan(rounded) ? 0 : (rounded > 0 ? Layout::kMaxLayoutValue : -Layout::kMaxLayoutValue);
  return static_cast<int>(rounded);
}

} // namespace Joystick

// CImageJoystickGraphics

CImageJoystickGraphics::CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamControl& x,
                                               Controls::IParamControl& y)
    : mThumbPosition(0, 0),
      mThumbImages(PushableWidget::kStatesCount),
      mState(state),
      mX(x),
      mY(y),
      mHMargin(0),
      mVMargin(0),
      mPositionCommand(this, &CImageJoystickGraphics::OnPositionChanged),
      mStateCommand(this, &CImageJoystickGraphics::OnStateChanged)
{
  // mThumbPosition is the first member, so its initializer runs before the images, controls and
  // margins exist. The real place can be computed only here in the body.
  mThumbPosition = ComputeThumbPosition();
  mX.GetPositionChangedEvent().AddListener(&mPositionCommand);
  mY.GetPositionChangedEvent().AddListener(&mPositionCommand);
  mSizeChangedEvent.AddListener(&mPositionCommand);
  mState.GetValueChangedEvent().AddListener(&mStateCommand);
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
  // The controls and the state live on after the drawer, so their events must drop the commands,
  // which are members about to be destroyed.
  mX.GetPositionChangedEvent().RemoveAllListenersOf(&mPositionCommand);
  mY.GetPositionChangedEvent().RemoveAllListenersOf(&mPositionCommand);
  mSizeChangedEvent.RemoveAllListenersOf(&mPositionCommand);
  mState.GetValueChangedEvent().RemoveAllListenersOf(&mStateCommand);
}

// The normal image sets the size for every state, so a change of state moves neither the thumb's
// centre nor its rectangle.
Core::C2DSize CImageJoystickGraphics::GetThumbSize() const
{
  return mThumbImages.GetImageSize(PushableWidget::kNormal);
}

Core::C2DPoint CImageJoystickGraphics::GetThumbCentre() const
{
  Core::C2DSize const thumb = GetThumbSize();
  return Core::C2DPoint(thumb.mWidth / 2, thumb.mHeight / 2);
}

// The position scales the span between the margins and gives the place of the thumb's centre; half
// the thumb is then taken off to get the corner. With width 200, margin 10, a thumb 30 wide and x
// at 0.25, the travel is 180, Round gives 45 and the corner is 45 - 15 + 10 = 40. The sums are
// done in double and long long so that large sizes and margins don't overflow an int.
Core::C2DPoint CImageJoystickGraphics::ComputeThumbPosition() const
{
  Core::C2DPoint const centre = GetThumbCentre();
  double const px = mX.GetPosition();
  double const py = mY.GetPosition();
  long long const x = static_cast<long long>(Joystick::Round((mSize.mWidth - 2.0 * mHMargin) * px)) - centre.mX + mHMargin;
  // Pixel rows count downwards while y increases upwards, hence 1.0 - py: at y = 1 the centre sits
  // on the top margin.
  long long const y =
      static_cast<long long>(Joystick::Round((mSize.mHeight - 2.0 * mVMargin) * (1.0 - py))) - centre.mY + mVMargin;
  return Layout::BoundedLayoutPoint(x, y);
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion)
{
  Core::C2DRectangle const thumb(mThumbPosition, GetThumbSize());
  if (thumb.mWidth <= 0 || thumb.mHeight <= 0)
    return;
  Core::C2DRectangle target = thumb;
  if (updateRegion != nullptr)
  {
    target = updateRegion->GetIntersectionBounds(thumb);
    if (target.mWidth <= 0 || target.mHeight <= 0)
      return;
  }
  // The clipped part is expressed relative to the thumb's own corner. A thumb at (40, 20) of 30 by
  // 30, clipped to start at x = 50, gives target (50, 20, 20, 30) and source (10, 0, 20, 30).
  Core::C2DRectangle const source(target.mX - thumb.mX, target.mY - thumb.mY, target.mWidth, target.mHeight);
  mThumbImages.DrawImage(static_cast<int>(mState.GetValue()), surface, source,
                         Core::C2DPoint(target.mX, target.mY));
}

bool CImageJoystickGraphics::HitTest(Core::C2DPoint const& point)
{
  return mThumbImages.HitTest(static_cast<int>(mState.GetValue()), point, mThumbPosition,
                              Graphics::kMaskHitThreshold);
}

void CImageJoystickGraphics::SetNormalImage(int state, Graphics::ISharedImage const& image,
                                            Graphics::ISharedBitmap const* mask)
{
  if (state < 0 || state >= PushableWidget::kStatesCount)
    return;
  mThumbImages.SetNormalImage(state, image, mask);
  // A new image can change the thumb's size and so its half-size offset. The old size is gone by
  // now, so everything is invalidated instead of the old and new rectangles.
  mThumbPosition = ComputeThumbPosition();
  InvalidateAll();
}

void CImageJoystickGraphics::SetAlphaImage(int state, Graphics::ISharedImage const& image,
                                           Graphics::ISharedBitmap const* mask, int opacity)
{
  if (state < 0 || state >= PushableWidget::kStatesCount)
    return;
  mThumbImages.SetAlphaImage(state, image, mask, opacity);
  mThumbPosition = ComputeThumbPosition();
  InvalidateAll();
}

void CImageJoystickGraphics::SetHMargin(int margin)
{
  // The margin is bounded before it is handed over for storing. A false result ends the call with
  // no event and no redraw.
  if (!ParamWidget::ChangeSetting(mHMargin, static_cast<int32_t>(Layout::BoundedLayoutValue(margin))))
    return;
  // Tells the joystick to recompute its pixel ranges, so that dragging keeps pace with the new
  // travel.
  mMarginsChangedEvent.Notify();
  OnPositionChanged();
  InvalidateAll();
}

void CImageJoystickGraphics::SetVMargin(int margin)
{
  if (!ParamWidget::ChangeSetting(mVMargin, static_cast<int32_t>(Layout::BoundedLayoutValue(margin))))
    return;
  mMarginsChangedEvent.Notify();
  OnPositionChanged();
  InvalidateAll();
}

void CImageJoystickGraphics::OnPositionChanged()
{
  Core::C2DPoint const position = ComputeThumbPosition();
  Core::C2DSize const thumb = GetThumbSize();
  // The old place must be invalidated before mThumbPosition is overwritten, or the thumb would
  // leave its image behind there.
  NotifyInvalidate(Core::C2DRectangle(mThumbPosition, thumb));
  NotifyInvalidate(Core::C2DRectangle(position, thumb));
  mThumbPosition = position;
}

void CImageJoystickGraphics::OnStateChanged()
{
  InvalidateAll();
}

// CGUIImageParamJoystick

CGUIImageParamJoystick::CGUIImageParamJoystick(Objects::ICaptureParam* x, Objects::ICaptureParam* y,
                                               Objects::ICaptureParam* z)
    : mXControl(x),
      mYControl(y),
      mZControl(z),
      mState(this),
      mDrawer(mState, mXControl, mYControl),
      mMousePart(nullptr, *this, mXControl, mYControl, mZControl),
      mKeyboardPart(nullptr, *this, mXControl, mYControl, mZControl),
      mTravelCommand(this, &CGUIImageParamJoystick::UpdatePixelRanges)
{
  // The parts and the drawer hold references to the controls and the state, so those are declared
  // first. UpdatePixelRanges isn't called directly here; it runs from the two events connected
  // below.
  ConnectGraphics();
  mDrawer.GetSizeChangedEvent().AddListener(&mTravelCommand);
  mDrawer.GetMarginsChangedEvent().AddListener(&mTravelCommand);
  ParamWidget::AttachInputParts(*this, &mMousePart, &mKeyboardPart);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
  // Input and events are cut off first, while the parts and the command still exist; members are
  // destroyed after this body.
  ParamWidget::DetachInputParts(*this);
  mDrawer.GetSizeChangedEvent().RemoveAllListenersOf(&mTravelCommand);
  mDrawer.GetMarginsChangedEvent().RemoveAllListenersOf(&mTravelCommand);
  DisconnectGraphics();
}

void CGUIImageParamJoystick::EnableFineEditDialog(bool enabled)
{
  mMousePart.EnableFineEditDialog(enabled);
  mKeyboardPart.EnableFineEditDialog(enabled);
}

// Uses the same span as ComputeThumbPosition: width 200 with margin 10 gives 180 pixels. Both
// parts must get the same ranges, and the two formulas must change together.
void CGUIImageParamJoystick::UpdatePixelRanges()
{
  Core::C2DSize const size = mDrawer.GetSize();
  int const xRange = Layout::BoundedLayoutValue(static_cast<long long>(size.mWidth) - 2LL * mDrawer.GetHMargin());
  int const yRange = Layout::BoundedLayoutValue(static_cast<long long>(size.mHeight) - 2LL * mDrawer.GetVMargin());
  mMousePart.SetXPixelRange(xRange);
  mMousePart.SetYPixelRange(yRange);
  mKeyboardPart.SetXPixelRange(xRange);
  mKeyboardPart.SetYPixelRange(yRange);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
