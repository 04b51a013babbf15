#pragma once
// CPushableImageWidgetGraphics: shows the image of the current widget state (0 disabled, 1 normal,
// 2 focus, 3 hover, 4 pushed) and follows the state value by itself. A state without an image draws
// nothing, never hits and counts as transparent. GUI thread only.

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
  // state is not owned and must outlive the drawer.
  explicit CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state);
  ~CPushableImageWidgetGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  // Replace the image of state index (0..4; other indices are ignored); neither redraws nor resizes.
  void SetNormalImage(int index, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(int index, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask,
                     int opacity);
  // Sizes the drawer to the largest width and the largest height of the images.
  void UpdateSize();

private:
  void OnStateChanged();
  void OnInnerRedraw(Core::C2DRectangle const& rectangle);

  Core::TIConstValue<PushableWidget::EStateValue>& mState;  // not owned
  Graphics::CMultiImageDrawer mImages;
  Core::TCommand<CPushableImageWidgetGraphics> mStateListener;
  Core::TArgCommand<CPushableImageWidgetGraphics, Core::C2DRectangle const&> mRedrawForwarder;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
