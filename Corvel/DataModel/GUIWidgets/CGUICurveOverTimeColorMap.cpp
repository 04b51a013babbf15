/*
 * Samples a curve into a ring bitmap and draws the ring as a scrolling colour picture. Each timer
 * tick calls Refresh, which fits the bitmap to the widget, converts the elapsed time into a number
 * of due slots, takes one new sample and blends the slots between it and the previous one. Draw
 * refits the geometry too and stretches the ring in two pieces around mWritePosition, the newest
 * slot, where -1 means that nothing is recorded. Geometry has to come before recording and
 * drawing, since both take their slot and row counts from it.
 */
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"

#include <algorithm>
#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

using Core::C2DRectangle;
using Core::C2DSize;

namespace {

// trunc(length * rate) in single precision, limited to a range an int holds (NaN gives 0).
int32_t ScaledExtent(int32_t length, float rate)
{
  float const product = static_cast<float>(length) * rate;
  if (!(product > 0.0f))
    return 0;
  // The cap is tested before the cast, because converting a float that the integer type cannot
  // hold is undefined.
  return product >= 1073741824.0f ? 1073741824 : static_cast<int32_t>(product);
}

// Rounds halves up, so 7.5 gives 8; anything below 0.5, and NaN, gives 0.
int32_t RoundedCount(double count)
{
  double const shifted = count + 0.5;
  if (!(shifted > 0.0))
    return 0;
  return shifted >= 1073741824.0 ? 1073741824 : static_cast<int32_t>(shifted);
}

} // namespace

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer* viewer)
    : mViewer(viewer),
      mLowColor(0, 0, 0),
      mHighColor(255, 255, 255),
      mSampleRate(1.0f),
      mAntiAlias(false),
      mChangeCommand(this, &CGUICurveOverTimeColorMapDrawer::OnChanged),
      mOrientation(0),
      mDuration(5000),
      mRunning(true),
      mConsumedTime(0.0),
      mWritePosition(-1),
      mHistory(C2DSize(0, 0), 32),
      mHistorySize(0, 0),
      mCurrentBuffer(0)
{
  mGradient.SetStartColor(mLowColor);
  mGradient.SetEndColor(mHighColor);
  GetSizeChangedEvent().AddListener(&mChangeCommand);
  mViewer->GetZoomChangedEvent().AddListener(&mChangeCommand);
  mWatch.Start();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
  GetSizeChangedEvent().RemoveAllListenersOf(&mChangeCommand);
  mViewer->GetZoomChangedEvent().RemoveAllListenersOf(&mChangeCommand);
}

// Slots already recorded keep the pixels they were painted with; the new colour appears only in
// slots written from now on. The same holds for SetHighColor.
void CGUICurveOverTimeColorMapDrawer::SetLowColor(Graphics::CColor const& color)
{
  if (color == mLowColor)
    return;
  mLowColor = color;
  mGradient.SetStartColor(color);
  mSettingsChangedEvent.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetHighColor(Graphics::CColor const& color)
{
  if (color == mHighColor)
    return;
  mHighColor = color;
  mGradient.SetEndColor(color);
  mSettingsChangedEvent.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetSampleRate(float rate)
{
  // Written as two negated comparisons, so a NaN rate counts as unchanged and is not stored.
  if (!(rate < mSampleRate) && !(rate > mSampleRate))
    return;
  mSampleRate = rate;
  mSettingsChangedEvent.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetAntiAlias(bool antiAlias)
{
  if (antiAlias == mAntiAlias)
    return;
  mAntiAlias = antiAlias;
  mSettingsChangedEvent.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(int32_t orientation)
{
  if (orientation == mOrientation)
    return;
  mOrientation = orientation;
  // The time and input axes of the bitmap swap, so the recorded pixels no longer mean anything.
  ResetHistory();
  InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int32_t durationMs)
{
  if (durationMs == mDuration)
    return;
  mDuration = durationMs;
  // A slot stands for duration / slots milliseconds, so slots recorded under the old duration
  // would not fit the new time axis.
  ResetHistory();
  InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
  // mRunning is the opposite of paused, so unequal values mean that the requested state is already
  // set.
  if (mRunning != paused)
    return;
  mRunning = !paused;
  // Restarts the time count, so that the pause itself is not taken for a run of due slots.
  if (mRunning)
    ResetHistory();
}

double CGUICurveOverTimeColorMapDrawer::GetXExtraPixels()
{
  // A zoom of 1.5 on a 200-pixel width gives 100 extra pixels.
  return (mViewer->GetInputRange().GetZoom() - 1.0) * mSize.mWidth;
}

double CGUICurveOverTimeColorMapDrawer::GetYExtraPixels()
{
  return (mViewer->GetOutputRange().GetZoom() - 1.0) * mSize.mHeight;
}

void CGUICurveOverTimeColorMapDrawer::ResetHistory()
{
  // The watch and mConsumedTime restart together, because UpdateHistory works on their difference.
  mWatch.Stop();
  mWatch.Start();
  mHistory.Clear();
  // With both samples at 0, the first slots blended after a reset rise from 0 to the first sample.
  for (SValues& values : mValues)
    values.mValue[0] = values.mValue[1] = 0.0;
  mCurrentBuffer = 0;
  mConsumedTime = 0.0;
  mWritePosition = -1;
}

void CGUICurveOverTimeColorMapDrawer::UpdateGeometry()
{
  bool const vertical = mOrientation == 1;
  // The recording size follows the widget: 200 x 100 pixels at rate 0.5 give 100 time slots by 50
  // rows when horizontal.
  C2DSize history(ScaledExtent(mSize.mWidth, mSampleRate), ScaledExtent(mSize.mHeight, mSampleRate));
  C2DSize bitmap = history;
  Controls::IParamViewerConfig const& input = mViewer->GetInputRange();
  double const span = input.GetZoomedPositionsSpan();
  // Unless the span is -1, the input axis takes its length from the viewer's positions instead of
  // the pixels; the time axis keeps its length.
  if (span != -1.0)
  {
    int32_t const extent = RoundedCount(span);
    int32_t const count = RoundedCount(static_cast<double>(input.GetZoomedPositionsCount()));
    (vertical ? history.mWidth : history.mHeight) = extent;
    (vertical ? bitmap.mWidth : bitmap.mHeight) = count;
  }
  if (!(bitmap == mHistory.GetSize()))
    mHistory.SetSize(bitmap);
  // One value pair per input position of the bitmap; a refused size leaves no pixels and no values. Also
  // checked on an orientation change, which keeps the bitmap's size but swaps its axes.
  C2DSize const allocated = mHistory.GetPixels() != nullptr ? mHistory.GetSize() : C2DSize(0, 0);
  size_t const entries = static_cast<size_t>(vertical ? allocated.mWidth : allocated.mHeight);
  if (entries != mValues.size())
    mValues.resize(entries, SValues{{0.0, 0.0}});
  // Only a changed recording size discards the history: at rate 0.5, widths of 200 and 201 both
  // give 100 slots, so the picture survives that resize.
  if (!(history == mHistorySize))
  {
    mHistorySize = history;
    ResetHistory();
  }
}

void CGUICurveOverTimeColorMapDrawer::Refresh()
{
  if (!mRunning)
    return;
  UpdateGeometry();
  // UpdateHistory divides by mDuration and by the slot count, so both must be positive here.
  if (mHistorySize.mWidth > 1 && mHistorySize.mHeight > 1 && mDuration > 0)
  {
    UpdateHistory();
    InvalidateAll();
  }
}

uint32_t CGUICurveOverTimeColorMapDrawer::PixelOf(double value) const
{
  Graphics::CColor color;
  mGradient.GetColorAt(value, color);
  // Packs an opaque pixel with red above green above blue: (255, 128, 0) becomes 0xFFFF8000.
  return 0xFF000000u | (static_cast<uint32_t>(color.mRed) << 16) | (static_cast<uint32_t>(color.mGreen) << 8) |
         color.mBlue;
}

void CGUICurveOverTimeColorMapDrawer::WriteSlot(int32_t slot, int32_t rows, int32_t slots, double fraction,
                                                bool interpolate)
{
  // Only within the bitmap actually allocated.
  uint32_t* pixels = static_cast<uint32_t*>(mHistory.GetPixels());
  C2DSize const allocated = mHistory.GetSize();
  bool const vertical = mOrientation == 1;
  // The caller counts past the end of the ring, so slot 103 of 100 lands in column 3.
  int32_t const column = slot % slots;
  if (pixels == nullptr || column >= (vertical ? allocated.mHeight : allocated.mWidth))
    return;
  size_t const stride = static_cast<size_t>(allocated.mWidth);
  int32_t const count = std::min(rows, static_cast<int32_t>(mValues.size()));
  int const current = mCurrentBuffer;
  for (int32_t i = 0; i < count; ++i)
  {
    SValues const& values = mValues[static_cast<size_t>(i)];
    // Blends from the previous sample to the current one: 0.2 and 0.8 at fraction 0.5 give 0.5.
    double const value = interpolate ? values.mValue[1 - current] +
                                           (values.mValue[current] - values.mValue[1 - current]) * fraction
                                     : values.mValue[current];
    int32_t const x = vertical ? i : column;
    // When horizontal, input 0 goes to the largest y: with 50 rows, entry 0 is written at y 49.
    int32_t const y = vertical ? column : rows - 1 - i;
    if (x < allocated.mWidth && y >= 0 && y < allocated.mHeight)
      pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = PixelOf(value);
  }
}

void CGUICurveOverTimeColorMapDrawer::UpdateHistory()
{
  // Nothing is recorded while the toolkit gave no pixels.
  if (mHistory.GetPixels() == nullptr || mValues.empty())
    return;
  bool const vertical = mOrientation == 1;
  int32_t const slots = vertical ? mHistorySize.mHeight : mHistorySize.mWidth;
  int32_t const rows = vertical ? mHistorySize.mWidth : mHistorySize.mHeight;
  if (mWritePosition < 0)
    mWritePosition = 0;
  int32_t const pos = mWritePosition;

  double const elapsed = mWatch.GetElapsedMilliseconds();
  // With 5000 ms over 100 slots a slot lasts 50 ms, so 120 ms not yet consumed make trunc(2.4 +
  // 0.5) = 2 slots due.
  double const due = std::trunc((elapsed - mConsumedTime) / mDuration * slots + 0.5);
  if (!(due >= 1.0))
    return;
  // Consumes whole slots only, so in that example 20 ms carry over to the next tick. It uses due
  // rather than the capped n, so time lost in a stall is not replayed.
  mConsumedTime += due * mDuration / slots;
  // After a stall the whole ring is rewritten once, never more.
  int32_t const n = due > slots ? slots : static_cast<int32_t>(due);
  int32_t const target = pos + n;

  // The latest sample becomes the start of the blend, and the new one overwrites the older of the
  // pair.
  mCurrentBuffer = 1 - mCurrentBuffer;
  int32_t const count = std::min(rows, static_cast<int32_t>(mValues.size()));
  // Spreads the inputs over 0 to 1 with both ends included; a single row divides by 1 and samples
  // input 0.
  double const last = rows > 1 ? rows - 1 : 1;
  for (int32_t i = 0; i < count; ++i)
  {
    double const v = mViewer->Evaluate(i / last, true);
    mValues[static_cast<size_t>(i)].mValue[mCurrentBuffer] = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  }
  WriteSlot(target, rows, slots, 1.0, false);
  // From slot 10 with n = 4, slot 14 holds the exact sample and slots 11, 12 and 13 get fractions
  // 0.25, 0.5 and 0.75.
  for (int32_t s = pos + 1; s < target; ++s)
    WriteSlot(s, rows, slots, static_cast<double>(s - pos) / n, true);
  mWritePosition = target % slots;
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  if (mOrientation != 0 && mOrientation != 1)
    return;
  // A resize since the last tick may reset the ring here, and then nothing is drawn until a new
  // sample is recorded.
  UpdateGeometry();
  if (mWritePosition < 0 || mHistory.GetPixels() == nullptr)
    return;
  bool const vertical = mOrientation == 1;
  C2DSize const allocated = mHistory.GetSize();
  int32_t const slots = std::min(vertical ? mHistorySize.mHeight : mHistorySize.mWidth,
                                 vertical ? allocated.mHeight : allocated.mWidth);
  int32_t const rows = std::min(vertical ? mHistorySize.mWidth : mHistorySize.mHeight,
                                vertical ? allocated.mWidth : allocated.mHeight);
  int32_t const pos = mWritePosition;
  if (slots < 1 || rows < 1 || pos >= slots)
    return;
  int32_t const length = vertical ? mSize.mHeight : mSize.mWidth;
  int32_t const across = vertical ? mSize.mWidth : mSize.mHeight;
  // Screen length of the part ending at the newest slot. With 100 slots on 200 pixels and pos 24,
  // d1 is 50: slots 0 to 24 fill pixels 150 to 199, and the older slots 25 to 99 fill 0 to 149.
  int32_t const d1 = static_cast<int32_t>(std::trunc(static_cast<double>(pos + 1) * length / slots + 0.5));

  auto rectangle = [vertical](int32_t along, int32_t alongLength, int32_t acrossLength) {
    return vertical ? C2DRectangle(0, along, acrossLength, alongLength)
                    : C2DRectangle(along, 0, alongLength, acrossLength);
  };
  surface.StretchBitmap(mHistory, rectangle(0, pos + 1, rows), rectangle(length - d1, d1, across));
  // When the newest slot is the last of the ring, the first stretch has already covered the whole
  // length.
  if (pos + 1 < slots)
    surface.StretchBitmap(mHistory, rectangle(pos + 1, slots - pos - 1, rows), rectangle(0, length - d1, across));
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(Objects::IConstCaptureCurve* curve,
                                                     System::ITimerProvider* timers)
    : mViewer(curve), mDrawer(&mViewer), mTimers(timers), mRefreshCommand(nullptr), mRefreshPeriod(0)
{
  ConnectGraphics();
  ParamWidget::MakeDisplayOnly(*this);
  RegisterRefresh(kRefreshPeriodMs);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
  // The timer goes first, because its command points at mDrawer.
  if (mRefreshCommand != nullptr && mTimers != nullptr)
    mTimers->UnregisterTimer(mRefreshCommand, true);
  DisconnectGraphics();
}

void CGUICurveOverTimeColorMap::RegisterRefresh(int periodMs)
{
  if (mTimers == nullptr)
    return;
  // Drops the earlier registration, so the widget keeps one refresh command at a time.
  if (mRefreshCommand != nullptr)
    mTimers->UnregisterTimer(mRefreshCommand, true);
  mRefreshCommand = new Core::TCommand<CGUICurveOverTimeColorMapDrawer>(
      &mDrawer, &CGUICurveOverTimeColorMapDrawer::Refresh);
  mRefreshPeriod = periodMs;
  mTimers->RegisterTimer(periodMs, mRefreshCommand);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
