#pragma once
// TGUISkinParamLinearMeterGraphics: a track that fills up to a viewer's position (CMultiBitmapLinearDrawer:
// empty and filled images) and a thumb image that sits at the position, one image of each per state
// (S, N states, chosen by MapState from a state value of type WS). The slider uses the four-state instance
// CSkinParamLinearSliderGraphics, the linear meter the two-state CGUIImageParamLinearMeterGraphics.
//
// Geometry, with W x H the track's size, tW x tH the largest thumb image, (cx, cy) the track centre and
// (tx, ty) the thumb centre (-1: automatic, the middle (size - 1) / 2), m1 / m2 the margins before / after
// and p the position; r() rounds half up:
//   track offset    horizontal (max(0, tx - m1), max(ty, cy) - cy)   vertical (max(tx, cx) - cx, max(0, ty - m2))
//   thumb position  horizontal x = ox - tx + m1 + r((W - 1 - m1 - m2) p),  y = max(ty, cy) - ty
//                   vertical   x = max(tx, cx) - tx,  y = oy - ty + m2 + r((H - 1 - m1 - m2) (1 - p))
// so the thumb centre travels from m1 after the track's start to m2 before its end; vertically the start
// (position 0) is at the bottom. The thumb's overhangs beyond the track (along the travel) are
// max(0, tx - m1) and max(0, tW - 1 - tx - m2) horizontally, max(0, ty - m2) above and
// max(0, tH - 1 - ty - m1) below vertically; the preferred size and SetSize both count them.
//
// GUI thread only.

#include <algorithm>
#include <cmath>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"
#include "Corvel/DataModel/GUIWidgets/CMultiBitmapLinearDrawer.h"
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/ISimple2DRegion.h"
#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

template <class S, int N, class WS>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
  // viewer and state are not owned and must outlive the drawer. A derived class with its own MapState
  // calls Refresh at the end of its constructor.
  TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<WS>& state)
      : mTrackCenter(-1, -1),
        mThumbCenter(-1, -1),
        mViewer(viewer),
        mState(state),
        mPositionCommand(this, &TGUISkinParamLinearMeterGraphics::OnPositionChanged),
        mStateCommand(this, &TGUISkinParamLinearMeterGraphics::OnStateChanged)
  {
    mTrack.mNormalImages.SetCount(N);
    mTrack.mSelectedImages.SetCount(N);
    mThumb.mImages.SetCount(N);
    mViewer.GetPositionChangedEvent().AddListener(&mPositionCommand);
    mViewer.GetReverseChangedEvent().AddListener(&mPositionCommand);
    mState.GetValueChangedEvent().AddListener(&mStateCommand);
    Refresh();
  }
  ~TGUISkinParamLinearMeterGraphics() override
  {
    mViewer.GetPositionChangedEvent().RemoveAllListenersOf(&mPositionCommand);
    mViewer.GetReverseChangedEvent().RemoveAllListenersOf(&mPositionCommand);
    mState.GetValueChangedEvent().RemoveAllListenersOf(&mStateCommand);
  }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override
  {
    Core::C2DRectangle const area =
        updateRegion != nullptr ? updateRegion->GetBounds() : Core::C2DRectangle(0, 0, mSize.mWidth, mSize.mHeight);
    surface.SaveState();
    surface.ClipToRectangle(area);
    Core::C2DPoint const track = GetTrackOffset();
    surface.Translate(Core::C2DVector(track.mX, track.mY));
    mTrack.Draw(surface, nullptr);
    surface.Translate(Core::C2DVector(-track.mX, -track.mY));
    Core::C2DPoint const thumb = GetThumbPosition();
    surface.Translate(Core::C2DVector(thumb.mX, thumb.mY));
    mThumb.Draw(surface, nullptr);
    surface.Translate(Core::C2DVector(-thumb.mX, -thumb.mY));
    surface.RestoreState();
  }
  bool HitTest(Core::C2DPoint const& point) override
  {
    Core::C2DPoint const track = GetTrackOffset();
    if (mTrack.HitTest(Core::C2DPoint(point.mX - track.mX, point.mY - track.mY)))
      return true;
    return ThumbHits(point);
  }
  bool IsTransparent() override
  {
    if (mTrack.IsTransparent())
      return true;
    Core::C2DSize const preferred = GetPreferredSize();
    Core::C2DSize const track = mTrack.GetSize();
    return preferred.mWidth > track.mWidth || preferred.mHeight > track.mHeight;
  }
  // Stores the size, then fits the track along its travel so that it and the thumb's overhangs fill it.
  void SetSize(Core::C2DSize const& size) override
  {
    C2DGraphicsBase::SetSize(Layout::BoundedLayoutSize(size));
    Core::C2DSize track = mTrack.GetSize();
    int const overhangs = GetOverhangBefore() + GetOverhangAfter();
    if (mTrack.IsHorizontal())
      track.mWidth = std::max(0, mSize.mWidth - overhangs);
    else
      track.mHeight = std::max(0, mSize.mHeight - overhangs);
    mTrack.SetSize(track);
  }

  // The size that holds the track and the thumb at both ends of the travel.
  Core::C2DSize GetPreferredSize()
  {
    Core::C2DSize const track = mTrack.GetSize();
    Core::C2DSize const thumb = GetThumbSize();
    Core::C2DPoint const c = GetTrackCenter();
    Core::C2DPoint const t = GetThumbCenter();
    int const overhangs = GetOverhangBefore() + GetOverhangAfter();
    if (mTrack.IsHorizontal())
      return Core::C2DSize(track.mWidth + overhangs,
                           std::max(track.mHeight - c.mY, thumb.mHeight - t.mY) + std::max(c.mY, t.mY));
    return Core::C2DSize(std::max(track.mWidth - c.mX, thumb.mWidth - t.mX) + std::max(c.mX, t.mX),
                         track.mHeight + overhangs);
  }

  // The track centre and thumb centre with the automatic (-1) coordinates resolved.
  Core::C2DPoint GetTrackCenter() { return Resolve(mTrackCenter, mTrack.GetSize()); }
  Core::C2DPoint GetThumbCenter() { return Resolve(mThumbCenter, GetThumbSize()); }
  Core::C2DSize GetThumbSize() const { return mThumb.GetMaxImageSize(); }
  // Where the track's origin lies inside the drawer.
  Core::C2DPoint GetTrackOffset()
  {
    Core::C2DPoint const c = GetTrackCenter();
    Core::C2DPoint const t = GetThumbCenter();
    if (mTrack.IsHorizontal())
      return Core::C2DPoint(std::max(0, t.mX - MarginBefore()), std::max(t.mY, c.mY) - c.mY);
    return Core::C2DPoint(std::max(t.mX, c.mX) - c.mX, std::max(0, t.mY - MarginAfter()));
  }
  // The thumb image's top-left corner inside the drawer.
  Core::C2DPoint GetThumbPosition()
  {
    Core::C2DPoint const o = GetTrackOffset();
    Core::C2DPoint const c = GetTrackCenter();
    Core::C2DPoint const t = GetThumbCenter();
    Core::C2DSize const track = mTrack.GetSize();
    int const m1 = MarginBefore();
    int const m2 = MarginAfter();
    double const p = mTrack.GetPosition();
    if (mTrack.IsHorizontal())
      return Core::C2DPoint(o.mX - t.mX + m1 + Round((track.mWidth - 1 - m1 - m2) * p), std::max(t.mY, c.mY) - t.mY);
    return Core::C2DPoint(std::max(t.mX, c.mX) - t.mX,
                          o.mY - t.mY + m2 + Round((track.mHeight - 1 - m1 - m2) * (1.0 - p)));
  }
  bool ThumbHits(Core::C2DPoint const& point)
  {
    Core::C2DPoint const thumb = GetThumbPosition();
    return mThumb.HitTest(Core::C2DPoint(point.mX - thumb.mX, point.mY - thumb.mY));
  }
  // The travel length: the track's length along its axis less both margins.
  int GetTravelLength()
  {
    Core::C2DSize const track = mTrack.GetSize();
    return (mTrack.IsHorizontal() ? track.mWidth : track.mHeight) - MarginBefore() - MarginAfter();
  }

  CMultiBitmapLinearDrawer& GetTrack() { return mTrack; }
  Graphics::CMultiImageDrawer& GetThumb() { return mThumb; }

  // Track centre and thumb centre as set by the element (-1: automatic).
  Core::C2DPoint mTrackCenter;
  Core::C2DPoint mThumbCenter;

protected:
  // The image index shown for a state value.
  virtual int MapState(WS state) const { return static_cast<int>(state); }
  // Runs both handlers.
  void Refresh()
  {
    OnStateChanged();
    OnPositionChanged();
  }

private:
  static int Round(double value) { return static_cast<int>(std::trunc(value + 0.5)); }
  // Centres and margins are bounded where they are read, whoever wrote them (skin, binding, script).
  static Core::C2DPoint Resolve(Core::C2DPoint const& center, Core::C2DSize const& size)
  {
    return Core::C2DPoint(Layout::BoundedLayoutValue(center.mX == -1 ? (size.mWidth - 1) / 2 : center.mX),
                          Layout::BoundedLayoutValue(center.mY == -1 ? (size.mHeight - 1) / 2 : center.mY));
  }
  int MarginBefore() const { return Layout::BoundedLayoutValue(mTrack.GetMarginBefore()); }
  int MarginAfter() const { return Layout::BoundedLayoutValue(mTrack.GetMarginAfter()); }
  // The thumb's overhangs before and after the track along the travel (0 without thumb).
  int GetOverhangBefore()
  {
    Core::C2DSize const thumb = GetThumbSize();
    Core::C2DPoint const t = GetThumbCenter();
    if (mTrack.IsHorizontal())
      return thumb.mWidth != 0 ? std::max(0, t.mX - MarginBefore()) : 0;
    return thumb.mHeight != 0 ? std::max(0, t.mY - MarginAfter()) : 0;
  }
  int GetOverhangAfter()
  {
    Core::C2DSize const thumb = GetThumbSize();
    Core::C2DPoint const t = GetThumbCenter();
    if (mTrack.IsHorizontal())
      return thumb.mWidth != 0 ? std::max(0, thumb.mWidth - 1 - t.mX - MarginAfter()) : 0;
    return thumb.mHeight != 0 ? std::max(0, thumb.mHeight - 1 - t.mY - MarginBefore()) : 0;
  }
  Core::C2DRectangle ThumbRectangle() { return Core::C2DRectangle(GetThumbPosition(), GetThumbSize()); }
  Core::C2DRectangle TrackRectangle() { return Core::C2DRectangle(GetTrackOffset(), mTrack.GetSize()); }

  void OnStateChanged()
  {
    int const index = MapState(mState.GetValue());
    mTrack.SetCurrentImage(index);
    mThumb.SetCurrentImage(index);
    NotifyInvalidate(ThumbRectangle());
    NotifyInvalidate(TrackRectangle());
  }
  void OnPositionChanged()
  {
    NotifyInvalidate(ThumbRectangle());
    mTrack.SetPosition(static_cast<float>(mViewer.GetPosition()));
    mTrack.SetReverse(mViewer.IsReversed());
    NotifyInvalidate(ThumbRectangle());
    NotifyInvalidate(TrackRectangle());
  }

  CMultiBitmapLinearDrawer mTrack;
  Graphics::CMultiImageDrawer mThumb;
  Controls::IParamViewer& mViewer;  // not owned
  Core::TIConstValue<WS>& mState;   // not owned
  Core::TCommand<TGUISkinParamLinearMeterGraphics> mPositionCommand;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> mStateCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
