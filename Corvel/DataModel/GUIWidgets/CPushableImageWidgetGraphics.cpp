/*
 * Draws one image out of a set, chosen by an outside state value, and leaves drawing, hit testing
 * and transparency to an inner drawer. A state change selects the image there, and redraw requests
 * of the inner drawer are passed on as the widget drawer's own. After the images are set,
 * UpdateSize has to be called for the size to follow them.
 */
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state)
    : mState(state),
      mStateListener(this, &CPushableImageWidgetGraphics::OnStateChanged),
      mRedrawForwarder(this, &CPushableImageWidgetGraphics::OnInnerRedraw)
{
  // Makes a slot for every state up front, so the setters can fill them in any order.
  mImages.mImages.SetCount(PushableWidget::kStatesCount);
  mState.GetValueChangedEvent().AddListener(&mStateListener);
  mImages.GetInvalidateEvent().AddListener(&mRedrawForwarder);
  // The listener reports later changes only, so the present value is applied by hand.
  mImages.SetCurrentImage(mState.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
  // The state outlives this drawer and would otherwise keep a listener that no longer exists.
  mState.GetValueChangedEvent().RemoveAllListenersOf(&mStateListener);
  mImages.GetInvalidateEvent().RemoveAllListenersOf(&mRedrawForwarder);
}

void CPushableImageWidgetGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion)
{
  mImages.Draw(surface, updateRegion);
}

bool CPushableImageWidgetGraphics::HitTest(Core::C2DPoint const& point)
{
  return mImages.HitTest(point);
}

bool CPushableImageWidgetGraphics::IsTransparent()
{
  return mImages.IsTransparent();
}

void CPushableImageWidgetGraphics::SetNormalImage(int index, Graphics::ISharedImage const& image,
                                                  Graphics::ISharedBitmap const* mask)
{
  if (index >= 0 && index < PushableWidget::kStatesCount)
    mImages.mImages.SetNormalImage(index, image, mask);
}

void CPushableImageWidgetGraphics::SetAlphaImage(int index, Graphics::ISharedImage const& image,
                                                 Graphics::ISharedBitmap const* mask, int opacity)
{
  if (index >= 0 && index < PushableWidget::kStatesCount)
    mImages.mImages.SetAlphaImage(index, image, mask, opacity);
}

void CPushableImageWidgetGraphics::UpdateSize()
{
  // The inner drawer must be fitted first, since its size is then copied.
  mImages.FitToImages();
  SetSize(mImages.GetSize());
}

void CPushableImageWidgetGraphics::OnStateChanged()
{
  mImages.SetCurrentImage(mState.GetValue());
}

void CPushableImageWidgetGraphics::OnInnerRedraw(Core::C2DRectangle const& rectangle)
{
  // The rectangle needs no conversion, because Draw hands the inner drawer the same surface
  // without an offset.
  NotifyInvalidate(rectangle);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
