#pragma once
// CGUICurveOverTimeColorMap: the recent history of a curve as a scrolling colour picture. One axis is time
// (the last duration), the other the curve's input; each point has the gradient colour of the curve's
// normalised output at that input and moment. A 50 ms timer samples the curve into a ring bitmap of time
// slots; drawing shows the ring in two parts so that the newest slot ends the time axis.
//
// A stall adds at most one lap of slots; nothing is written beyond the bitmap the toolkit allocated.
// Timer and drawing run on the GUI thread; nothing is locked.

#include <cstdint>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/CCurveViewer.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CHSVColorGradient.h"
#include "Corvel/System/CPreciseCPUWatch.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveOverTimeColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
  // viewer must outlive the drawer.
  explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer* viewer);
  ~CGUICurveOverTimeColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const&) override { return true; }
  bool IsTransparent() override { return false; }

  // Samples the curve into the new time slots and asks for a redraw (the timer's command).
  void Refresh();

  void SetLowColor(Graphics::CColor const& color);
  void SetHighColor(Graphics::CColor const& color);
  void SetSampleRate(float rate);
  // Stored and announced only: the bitmap is stretched the surface's own way.
  void SetAntiAlias(bool antiAlias);
  // 0: time along x, 1: time along y. A change starts a new history and redraws.
  void SetOrientation(int32_t orientation);
  void SetDuration(int32_t durationMs);
  // Resuming starts a new, empty history.
  void SetPaused(bool paused);
  bool IsPaused() const { return !mRunning; }
  double GetXExtraPixels();
  double GetYExtraPixels();
  // Fired on a size or zoom change (the extra pixels follow it).
  Core::IEventProvider& GetChangeEventProvider() { return mChangeEvent; }
  Core::IEventProvider& GetSettingsChangedEvent() { return mSettingsChangedEvent; }

  // State read by tests.
  Graphics::CDIBBitmap const& GetHistoryBitmap() const { return mHistory; }
  Core::C2DSize GetHistorySize() const { return mHistorySize; }
  int32_t GetWritePosition() const { return mWritePosition; }
  size_t GetValueCount() const { return mValues.size(); }

private:
  struct SValues
  {
    double mValue[2];
  };

  void OnChanged() { mChangeEvent.Notify(); }
  void ResetHistory();
  void UpdateGeometry();
  void UpdateHistory();
  uint32_t PixelOf(double value) const;
  void WriteSlot(int32_t slot, int32_t rows, int32_t slots, double fraction, bool interpolate);

  Controls::ICurveViewer* mViewer;
  Graphics::CColor mLowColor;
  Graphics::CColor mHighColor;
  Core::CEventProvider mSettingsChangedEvent;
  Core::CEventProvider mChangeEvent;
  float mSampleRate;
  bool mAntiAlias;
  Core::TCommand<CGUICurveOverTimeColorMapDrawer> mChangeCommand;
  Graphics::CHSVColorGradient mGradient;
  int32_t mOrientation;
  int32_t mDuration;
  bool mRunning;
  System::CPreciseCPUWatch mWatch;
  double mConsumedTime;
  int32_t mWritePosition;
  Graphics::CDIBBitmap mHistory;
  Core::C2DSize mHistorySize;
  int mCurrentBuffer;
  std::vector<SValues> mValues;
};

class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
  static constexpr int kRefreshPeriodMs = 50;

  // curve and timers must outlive the widget.
  CGUICurveOverTimeColorMap(Objects::IConstCaptureCurve* curve, System::ITimerProvider* timers);
  ~CGUICurveOverTimeColorMap() override;

  using GUI::CLightWidget::GetGraphics;
  Graphics::I2DGraphics* GetGraphics() override { return &mDrawer; }
  CGUICurveOverTimeColorMapDrawer& GetDrawer() { return mDrawer; }
  Controls::CCurveViewer& GetCurveViewer() { return mViewer; }

private:
  void RegisterRefresh(int periodMs);

  Controls::CCurveViewer mViewer;
  CGUICurveOverTimeColorMapDrawer mDrawer;
  System::ITimerProvider* mTimers;
  Core::TCommand<CGUICurveOverTimeColorMapDrawer>* mRefreshCommand;
  int mRefreshPeriod;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
