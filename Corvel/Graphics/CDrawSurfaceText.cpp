// The text operations of CDrawSurface: lines of text laid out and drawn by the platform's text library in
// the surface's font and colour. A format with the single-line flag draws one line aligned in its area; a
// format without it lays the text out as a paragraph of several lines (at line feeds, and with the
// word-break flag also between words at the width limit).

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/CoreText/CoreText.h"

#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/IFont.h"
#include "Corvel/Graphics/TextDrawObserver.h"

namespace Corvel {
namespace Graphics {

namespace {

constexpr float kDegreesToHalfTurns = 0.0055555557f; // 1 / 180
constexpr float kPi = 3.14159265358979f;

// A line of text in the font and colour; null without a native font or for text that is not UTF-8.
CTLineRef CreateLine(char const* text, IFont const* font, CColor const& color)
{
  if (text == nullptr || font == nullptr)
    return nullptr;
  NativeFontRef native = font->GetNativeFont();
  if (native == nullptr)
    return nullptr;
  CGFloat const rgba[4] = {color.mRed / 255.0, color.mGreen / 255.0, color.mBlue / 255.0, 1.0};
  return CTLineCreateWithText(text, native, rgba, font->IsUnderline() ? 1 : 0);
}

struct SLineMetrics
{
  double mWidth = 0;
  double mAscent = 0;
  double mDescent = 0;
};

SLineMetrics Measure(CTLineRef line)
{
  SLineMetrics metrics;
  CGFloat ascent = 0, descent = 0, leading = 0;
  metrics.mWidth = CTLineGetTypographicBounds(line, &ascent, &descent, &leading);
  metrics.mAscent = ascent;
  metrics.mDescent = descent;
  return metrics;
}

// A paragraph layout of a multi-line text: lines at line feeds and, with a positive wrap width, between
// words at that width (a word wider than the limit keeps a line of its own).
CTFrameRef CreateFrame(char const* text, IFont const* font, CColor const& color, int wrapWidth)
{
  NativeFontRef native = font->GetNativeFont();
  if (native == nullptr)
    return nullptr;
  CGFloat const rgba[4] = {color.mRed / 255.0, color.mGreen / 255.0, color.mBlue / 255.0, 1.0};
  return CTFrameCreateWithText(text, native, rgba, font->IsUnderline() ? 1 : 0, wrapWidth > 0 ? wrapWidth : 0);
}

// Height of one line of the font: ascent + descent, rounded up.
double LineHeight(IFont const* font)
{
  CTLineRef line = CreateLine("", font, CColor());
  if (line == nullptr)
    return 0;
  SLineMetrics const metrics = Measure(line);
  CTLineRelease(line);
  return std::ceil(metrics.mAscent + metrics.mDescent);
}

// A measured extent in pixels, saturated to the int range (huge fonts, very many lines).
int32_t Extent(double value)
{
  if (!(value > 0))
    return 0;
  return value >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(value);
}

void SetAntialiasing(NativeContextRef context, IFont const* font)
{
  CGContextSetShouldAntialias(context, font->GetQuality() != 3);
}

} // namespace

void CDrawSurface::SetFont(IFont const& font)
{
  font.GetNativeFont();
  IFont* copy = font.Clone();
  delete mFont;
  mFont = copy;
}

void CDrawSurface::SetBackgroundTransparent(bool transparent)
{
  mBackgroundTransparent = transparent ? 1 : 0;
}

Core::C2DSize CDrawSurface::MeasureText(char const* text)
{
  CTLineRef line = CreateLine(text, mFont, mColor);
  if (line == nullptr)
    return Core::C2DSize(0, 0);
  SLineMetrics const metrics = Measure(line);
  CTLineRelease(line);
  return Core::C2DSize(Extent(std::ceil(metrics.mWidth)), Extent(std::ceil(metrics.mAscent + metrics.mDescent)));
}

Core::C2DSize CDrawSurface::GetTextSize(char const* text)
{
  Core::C2DSize const size = MeasureText(text);
  float const escapement = mFont != nullptr ? mFont->GetEscapement() : 0.0f;
  if (escapement == 0.0f || !std::isfinite(escapement))
    return size;
  float const angle = escapement * kDegreesToHalfTurns * kPi;
  float const c = std::fabs(std::cos(angle));
  float const s = std::fabs(std::sin(angle));
  float const w = static_cast<float>(size.mWidth);
  float const h = static_cast<float>(size.mHeight);
  return Core::C2DSize(Extent(h * s + w * c + 0.5f), Extent(h * c + w * s + 0.5f));
}

Core::C2DSize CDrawSurface::GetTextSize(char const* text, CTextFormat const& format, int width)
{
  if ((format.mFlags & CTextFormat::eSingleLine) != 0)
    return GetTextSize(text);
  if (text == nullptr || mFont == nullptr || mFont->GetNativeFont() == nullptr)
    return Core::C2DSize(0, 0);
  int const wrapWidth = (format.mFlags & CTextFormat::eWordBreak) != 0 ? width : 0;
  CTFrameRef frame = CreateFrame(text, mFont, mColor, wrapWidth);
  if (frame == nullptr)
    return Core::C2DSize(0, 0);
  double widest = 0;
  size_t const count = CTFrameGetLineCount(frame);
  for (size_t i = 0; i < count; ++i)
    widest = std::max(widest, CTLineGetTypographicBounds(CTFrameGetLine(frame, i), nullptr, nullptr, nullptr));
  CTFrameRelease(frame);
  return Core::C2DSize(Extent(std::ceil(widest)), Extent(LineHeight(mFont) * static_cast<double>(count)));
}

namespace {
ITextDrawObserver* gTextDrawObserver = nullptr;
} // namespace

void SetTextDrawObserver(ITextDrawObserver* observer)
{
  gTextDrawObserver = observer;
}

ITextDrawObserver* GetTextDrawObserver()
{
  return gTextDrawObserver;
}

// Reports a drawn text's box, mapped through the context's current transform, to the observer.
static void ReportTextDrawn(CGContextRef context, char const* text, double x, double y, double width, double height)
{
  if (gTextDrawObserver == nullptr)
    return;
  CGAffineTransform const m = CGContextGetCTM(context);
  double const xs[2] = {x, x + width};
  double const ys[2] = {y, y + height};
  double left = 0, top = 0, right = 0, bottom = 0;
  for (int i = 0; i < 4; ++i)
  {
    double const px = m.a * xs[i & 1] + m.c * ys[i >> 1] + m.tx;
    double const py = m.b * xs[i & 1] + m.d * ys[i >> 1] + m.ty;
    left = i == 0 ? px : std::min(left, px);
    right = i == 0 ? px : std::max(right, px);
    top = i == 0 ? py : std::min(top, py);
    bottom = i == 0 ? py : std::max(bottom, py);
  }
  gTextDrawObserver->OnTextDrawn(text, left, top, right - left, bottom - top);
}

void CDrawSurface::DrawText(char const* text, Core::C2DPoint const& position)
{
  if (mContext == nullptr)
    return;
  CTLineRef line = CreateLine(text, mFont, mColor);
  if (line == nullptr)
    return;
  SLineMetrics const metrics = Measure(line);
  ReportTextDrawn(mContext, text, position.mX, position.mY, metrics.mWidth, metrics.mAscent + metrics.mDescent);
  if (mBackgroundTransparent == 0)
    FillRectangle(Core::C2DRectangle(position.mX, position.mY, Extent(std::ceil(metrics.mWidth)),
                                     Extent(std::ceil(metrics.mAscent + metrics.mDescent))));
  CGContextSaveGState(mContext);
  SetAntialiasing(mContext, mFont);
  CGContextSetTextPosition(mContext, position.mX, position.mY + metrics.mAscent);
  CTLineDraw(line, mContext);
  CGContextRestoreGState(mContext);
  CTLineRelease(line);
}

void CDrawSurface::DrawText(char const* text, Core::C2DRectangle const& area, CTextFormat const& format)
{
  if (mContext == nullptr || text == nullptr || mFont == nullptr || mFont->GetNativeFont() == nullptr)
    return;
  // A non-finite escapement has no direction: the draw is refused (and the context keeps working).
  if (!std::isfinite(mFont->GetEscapement()))
    return;
  double const W = area.mWidth;
  double const H = area.mHeight;
  ReportTextDrawn(mContext, text, area.mX, area.mY, W, H);

  if ((format.mFlags & CTextFormat::eSingleLine) == 0)
  {
    // Several lines, stacked and aligned as a block; the escapement is not applied.
    int const wrapWidth = (format.mFlags & CTextFormat::eWordBreak) != 0 ? area.mWidth : 0;
    CTFrameRef frame = CreateFrame(text, mFont, mColor, wrapWidth);
    if (frame == nullptr)
      return;
    size_t const count = CTFrameGetLineCount(frame);
    double const lineHeight = LineHeight(mFont);
    double const block = lineHeight * static_cast<double>(count);
    double top = format.mVAlign == Core::Align::eTop ? 0 : format.mVAlign == Core::Align::eBottom ? H - block : (H - block) * 0.5;
    if (mBackgroundTransparent == 0)
      FillRectangle(area);
    CGContextSaveGState(mContext);
    CGContextTranslateCTM(mContext, area.mX, area.mY);
    SetAntialiasing(mContext, mFont);
    for (size_t i = 0; i < count && top < H; ++i, top += lineHeight)
    {
      if (top + lineHeight <= 0)
        continue; // above the area
      CTLineRef line = CTFrameGetLine(frame, i);
      SLineMetrics const metrics = Measure(line);
      double const x = format.mHAlign == Core::Align::eLeft    ? 0
                       : format.mHAlign == Core::Align::eRight ? W - metrics.mWidth
                                                               : (W - metrics.mWidth) * 0.5;
      CGContextSetTextPosition(mContext, x, top + metrics.mAscent);
      CTLineDraw(line, mContext);
    }
    CGContextRestoreGState(mContext);
    CTFrameRelease(frame);
    return;
  }

  CTLineRef line = CreateLine(text, mFont, mColor);
  if (line == nullptr)
    return;
  if (mBackgroundTransparent == 0)
    FillRectangle(area);
  CGContextSaveGState(mContext);
  CGContextTranslateCTM(mContext, area.mX, area.mY);
  double boxWidth = W;
  double boxHeight = H;
  float const escapement = mFont->GetEscapement();
  if (escapement != 0.0f)
  {
    float const angle = escapement * kDegreesToHalfTurns * kPi;
    float const c = std::fabs(std::cos(angle));
    float const s = std::fabs(std::sin(angle));
    if (std::fabs(c - s) >= 1e-6f)
    {
      double const d = static_cast<double>(c) * c - static_cast<double>(s) * s;
      boxWidth = (W * c - H * s) / d;
      boxHeight = (H * c - W * s) / d;
    }
    else
    {
      boxHeight = CTLineGetImageBounds(line, mContext).size.height;
      boxWidth = H / c - boxHeight;
    }
    double const m = std::fmod(360.0 + escapement, 360.0);
    if (m <= 90)
      CGContextTranslateCTM(mContext, 0, s * boxWidth);
    else if (m <= 180)
      CGContextTranslateCTM(mContext, c * boxWidth, H);
    else if (m <= 270)
      CGContextTranslateCTM(mContext, W, H - s * boxWidth);
    else
      CGContextTranslateCTM(mContext, W - c * boxWidth, 0);
    CGContextRotateCTM(mContext, -escapement * kDegreesToHalfTurns * kPi);
  }
  SLineMetrics const metrics = Measure(line);
  double const y = format.mVAlign == Core::Align::eTop      ? metrics.mAscent
                   : format.mVAlign == Core::Align::eBottom ? boxHeight - metrics.mDescent
                                                            : (boxHeight - metrics.mAscent - metrics.mDescent) * 0.5 + metrics.mAscent;
  double const x = format.mHAlign == Core::Align::eLeft    ? 0
                   : format.mHAlign == Core::Align::eRight ? boxWidth - metrics.mWidth
                                                           : (boxWidth - metrics.mWidth) * 0.5;
  CGContextTranslateCTM(mContext, x, y);
  SetAntialiasing(mContext, mFont);
  CGContextSetTextPosition(mContext, 0, 0);
  CTLineDraw(line, mContext);
  CGContextRestoreGState(mContext);
  CTLineRelease(line);
}

} // namespace Graphics
} // namespace Corvel
