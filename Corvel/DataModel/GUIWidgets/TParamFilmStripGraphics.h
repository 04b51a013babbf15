#pragma once
// TParamFilmStripGraphics: shows one frame of a film strip chosen by a viewer's position, from one strip
// per state value (S, N states). The frame is the nearest of the images count frames to the position; the
// strip is the state value. The images count is also the viewer's positions count, so a stepped widget
// moves frame by frame. The knob and the parameter button use the five-state instance CParamKnobGraphics,
// the image meter the two-state CGUIImageParamMeterGraphics. GUI thread only.

#include <algorithm>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

template <class S, int N>
class TParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
  static constexpr int kDefaultImagesCount = 2;

  // viewer and state are not owned and must outlive the drawer.
  TParamFilmStripGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<S>& state)
      : mViewer(viewer),
        mState(state),
        mUpdateCommand(this, &TParamFilmStripGraphics::Update),
        mRedrawForwarder(this, &TParamFilmStripGraphics::OnInnerRedraw),
        mImagesCount(kDefaultImagesCount)
  {
    mFilmStrip.mStrips.SetCount(N);
    mFilmStrip.mFramesCount = mImagesCount;
    mViewer.GetPositionChangedEvent().AddListener(&mUpdateCommand);
    mState.GetValueChangedEvent().AddListener(&mUpdateCommand);
    mFilmStrip.GetInvalidateEvent().AddListener(&mRedrawForwarder);
    Update();
  }
  ~TParamFilmStripGraphics() override
  {
    mViewer.GetPositionChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
    mState.GetValueChangedEvent().RemoveAllListenersOf(&mUpdateCommand);
    mFilmStrip.GetInvalidateEvent().RemoveAllListenersOf(&mRedrawForwarder);
  }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override
  {
    mFilmStrip.Draw(surface, updateRegion);
  }
  bool HitTest(Core::C2DPoint const& point) override { return mFilmStrip.HitTest(point); }
  bool IsTransparent() override { return mFilmStrip.IsTransparent(); }
  void SetSize(Core::C2DSize const& size) override
  {
    mFilmStrip.SetSize(size);
    C2DGraphicsBase::SetSize(size);
  }

  // Frames per strip and positions count of the viewer; a count below 1 is taken as 1.
  void SetImagesCount(int count)
  {
    count = std::max(count, 1);
    mFilmStrip.mStrips.SetCount(N);
    mViewer.SetPositionsCount(count);
    mImagesCount = count;
    mFilmStrip.mFramesCount = count;
    Update();
  }
  int GetImagesCount() const { return mImagesCount; }
  // 0: frames side by side; anything else: stacked (the default).
  void SetImageOrientation(int orientation)
  {
    int32_t const value =
        orientation == 0 ? Graphics::CMultiFilmStripDrawer::eHorizontal : Graphics::CMultiFilmStripDrawer::eVertical;
    if (ParamWidget::ChangeSetting(mFilmStrip.mOrientation, value))
      InvalidateAll();
  }
  int GetImageOrientation() const { return mFilmStrip.mOrientation; }
  // The strip of state index (0..N - 1; others are ignored).
  void SetNormalImage(int state, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask)
  {
    if (state >= 0 && state < N)
      mFilmStrip.mStrips.SetNormalImage(state, image, mask);
  }
  void SetAlphaImage(int state, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask,
                     int opacity)
  {
    if (state >= 0 && state < N)
      mFilmStrip.mStrips.SetAlphaImage(state, image, mask, opacity);
  }
  // One frame of the largest strip becomes the drawer's size.
  void UpdateSize()
  {
    mFilmStrip.FitToImages();
    SetSize(mFilmStrip.GetSize());
  }

  Graphics::CMultiFilmStripDrawer const& GetFilmStrip() const { return mFilmStrip; }

private:
  void Update()
  {
    mFilmStrip.SetCurrentFrame(ParamWidget::FrameIndexFromPosition(mImagesCount, mViewer.GetPosition()));
    mFilmStrip.SetCurrentStrip(static_cast<int32_t>(mState.GetValue()));
  }
  void OnInnerRedraw(Core::C2DRectangle const& rectangle) { NotifyInvalidate(rectangle); }

  Controls::IParamViewer& mViewer;  // not owned
  Core::TIConstValue<S>& mState;     // not owned
  Graphics::CMultiFilmStripDrawer mFilmStrip;
  Core::TCommand<TParamFilmStripGraphics> mUpdateCommand;
  Core::TArgCommand<TParamFilmStripGraphics, Core::C2DRectangle const&> mRedrawForwarder;
  int32_t mImagesCount;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
