/*
 * Draws an observed text and keeps the drawer's size in step with it. A change of text, font or
 * format invalidates the drawer and leads to UpdateSize, which measures the full text and sets the
 * dimensions that are on automatic. Shortening happens later, in Draw, where FitText searches for
 * the longest version that fits the current width. Measuring and drawing both go through Bounded,
 * so they work on the same cut of a very long text.
 */
#include "Corvel/Graphics/CTextDrawer.h"

#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreText/CoreText.h"

#include "Corvel/Core/CCharString.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/TextAbbreviation.h"

namespace Corvel {
namespace Graphics {

namespace {

// Longer texts are cut (at a character boundary) before they are measured or drawn: no drawer shows more.
constexpr size_t kMaxDrawnTextBytes = 65536;

int32_t TextWidth(IDrawSurface& surface, char const* text)
{
  return surface.GetTextSize(text).mWidth;
}

// The largest n in [0, last] for which fits(n) holds, fits(0) taken as true, searched by doubling from 1
// and then by bisection: O(log n) measurements, of short candidates first. Widths grow with n, so this is
// the first candidate that fits when counting down from last.
template <typename Fits>
size_t LargestFitting(size_t last, Fits const& fits)
{
  // Up to good the text fits, and bad is the smallest length known not to fit, or last + 1 while
  // none has failed. With last 10 and a true answer of 6, the doubling tries 1, 3 and 7, which
  // fails; the bisection then tries 5 and 6 and stops with good 6 and bad 7.
  size_t good = 0;
  size_t step = 1;
  size_t bad = last + 1;
  while (good + step <= last)
  {
    if (!fits(good + step))
    {
      bad = good + step;
      break;
    }
    good += step;
    step *= 2;
  }
  while (bad - good > 1)
  {
    size_t const middle = good + (bad - good) / 2;
    if (fits(middle))
      good = middle;
    else
      bad = middle;
  }
  return good;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
// counts once.
size_t CountCharacters(std::string const& text)
{
  size_t count = 0;
  for (char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// text cut to at most kMaxDrawnTextBytes, never inside a UTF-8 sequence.
std::string Bounded(char const* text)
{
  std::string bounded = text != nullptr ? text : "";
  if (bounded.size() > kMaxDrawnTextBytes)
  {
    size_t end = kMaxDrawnTextBytes;
    // bounded[end] is the first byte to be dropped. If it continues a character, the cut moves
    // back to that character's lead byte: a three-byte character starting at 65535 is dropped
    // whole and 65535 bytes remain.
    while (end > 0 && (static_cast<unsigned char>(bounded[end]) & 0xC0) == 0x80)
      --end;
    bounded.resize(end);
  }
  return bounded;
}

} // namespace

std::string FitText(IDrawSurface& surface, std::string const& text, int32_t fitMode, int32_t width)
{
  if (fitMode == CTextDrawer::eFitNone || width >= TextWidth(surface, text.c_str()))
    return text;
  if (fitMode == CTextDrawer::eFitTruncate || fitMode == CTextDrawer::eFitEllipsis)
  {
    // Whole grapheme clusters are dropped from the end.
    std::vector<size_t> boundaries(CTTextGetClusterBoundaries(text.c_str(), nullptr, 0));
    if (boundaries.size() < 2)
      return fitMode == CTextDrawer::eFitEllipsis ? "..." : "";
    CTTextGetClusterBoundaries(text.c_str(), boundaries.data(), boundaries.size());
    bool const ellipsis = fitMode == CTextDrawer::eFitEllipsis;
    // The search stops one cluster short of the end because the whole text has already proved too
    // wide: with boundaries 0, 1, 2, 3 for "abc", the longest candidate is "ab". The dots are
    // measured as part of each candidate. Keeping zero clusters is the floor and is not measured.
    size_t const kept = LargestFitting(boundaries.size() - 2, [&](size_t n) {
      std::string candidate = text.substr(0, boundaries[n]);
      if (ellipsis)
        candidate += "...";
      return width >= TextWidth(surface, candidate.c_str());
    });
    std::string result = text.substr(0, boundaries[kept]);
    if (ellipsis)
      result += "...";
    return result;
  }
  size_t const length = CountCharacters(text);
  if (length == 0)
    return text;
  size_t const kept = LargestFitting(length - 1, [&](size_t n) {
    return width >= TextWidth(surface, AbbreviateText(text.c_str(), static_cast<int>(n)).GetText());
  });
  // The abbreviated text is copied into the returned string before the temporary that holds it is
  // destroyed.
  return AbbreviateText(text.c_str(), static_cast<int>(kept)).GetText();
}

CTextDrawer::CTextDrawer(Core::TIConstValue<char const*>& text)
    : mText(text), mFont(GetDefaultFontObject().Clone()),
      mFormat(CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eHCenter), mTextColor(0, 0, 0),
      mBackgroundColor(0, 0, 0), mTransparent(false), mAutoWidth(true), mAutoHeight(true), mFitMode(eFitNone),
      mTextChangedCommand(this, &CTextDrawer::OnTextChanged)
{
  // From here on a text change calls OnTextChanged; the call below sizes the drawer for the text
  // present now.
  mText.GetValueChangedEvent().AddListener(&mTextChangedCommand);
  UpdateAfterChange();
}

CTextDrawer::~CTextDrawer()
{
  // The text outlives the drawer, so a listener left behind would call into a destroyed object.
  mText.GetValueChangedEvent().RemoveAllListenersOf(&mTextChangedCommand);
  delete mFont;
}

void CTextDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const*)
{
  Core::C2DSize const size = GetSize();
  // The saved state keeps the font and colours set here from leaking into what is drawn next on
  // this surface.
  surface.SaveState();
  surface.SetColor(mTextColor);
  surface.SetBackgroundTransparent(mTransparent);
  surface.SetFont(*mFont);
  if (!mTransparent)
  {
    surface.SetFillColor(mBackgroundColor);
    surface.FillRectangle(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
  }
  // FitText measures in the surface's current font, so SetFont has to come first.
  std::string const text = FitText(surface, Bounded(mText.GetValue()), mFitMode, size.mWidth);
  surface.DrawText(text.c_str(), Core::C2DRectangle(0, 0, size.mWidth, size.mHeight), mFormat);
  surface.RestoreState();
}

bool CTextDrawer::HitTest(Core::C2DPoint const&)
{
  return true;
}

bool CTextDrawer::IsTransparent()
{
  return mTransparent;
}

void CTextDrawer::SetFont(IFont const& font)
{
  // Cloning before deleting keeps the call valid when font is the drawer's own, as returned by
  // GetFont.
  IFont* copy = font.Clone();
  delete mFont;
  mFont = copy;
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::SetTextFormat(CTextFormat const& format)
{
  mFormat = format;
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::SetTextColor(CColor const& color)
{
  if (color == mTextColor)
    return;
  mTextColor = color;
  InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(CColor const& color)
{
  if (color == mBackgroundColor)
    return;
  mBackgroundColor = color;
  InvalidateAll();
}

void CTextDrawer::SetTransparent(bool transparent)
{
  if (transparent == mTransparent)
    return;
  mTransparent = transparent;
  InvalidateAll();
}

void CTextDrawer::SetFitMode(int32_t mode)
{
  if (mode == mFitMode)
    return;
  // No resize is needed, since the automatic size is measured from the unshortened text.
  mFitMode = mode;
  InvalidateAll();
}

void CTextDrawer::SetAutoSize(bool autoSize)
{
  if (mAutoWidth == autoSize && mAutoHeight == autoSize)
    return;
  mAutoWidth = mAutoHeight = autoSize;
  UpdateSize();
}

void CTextDrawer::SetAutoSize(bool autoWidth, bool autoHeight)
{
  if (mAutoWidth == autoWidth && mAutoHeight == autoHeight)
    return;
  mAutoWidth = autoWidth;
  mAutoHeight = autoHeight;
  UpdateSize();
}

Core::C2DSize CTextDrawer::MeasureText(int widthLimit, IDrawSurface* surface)
{
  std::unique_ptr<CDIBBitmap> scratch;
  std::unique_ptr<IDrawSurface> own;
  if (surface == nullptr)
  {
    // Nothing is drawn here, so a tiny bitmap is enough to get a surface for measuring.
    scratch.reset(new CDIBBitmap(Core::C2DSize(2, 2), 32));
    own.reset(scratch->CreateDrawSurface());
    surface = own.get();
  }
  if (surface == nullptr)
    return Core::C2DSize(0, 0);
  surface->SaveState();
  surface->SetFont(*mFont);
  Core::C2DSize const size = surface->GetTextSize(Bounded(mText.GetValue()).c_str(), mFormat, widthLimit);
  surface->RestoreState();
  // The surface works on the scratch bitmap and therefore goes first.
  own.reset();
  return size;
}

void CTextDrawer::OnTextChanged()
{
  InvalidateAll();
  UpdateAfterChange();
}

void CTextDrawer::UpdateAfterChange()
{
  UpdateSize();
}

void CTextDrawer::UpdateSize()
{
  if (!mAutoWidth && !mAutoHeight)
    return;
  Core::C2DSize const current = GetSize();
  // A fixed width becomes the limit for measuring, so that an automatic height can follow the line
  // breaks at that width. A limit of 0 is passed when the width itself is to be found.
  int const widthLimit = mAutoWidth ? 0 : current.mWidth;
  Core::C2DSize measured = GetTextSize(Bounded(mText.GetValue()).c_str(), mFormat, widthLimit, mFont, nullptr);
  if (!mAutoHeight)
    measured.mHeight = current.mHeight;
  if (!mAutoWidth)
    measured.mWidth = current.mWidth;
  // The fixed dimension keeps its current value: with a fixed width of 120, a measured 90x32
  // becomes 120x32.
  SetSize(measured);
}

} // namespace Graphics
} // namespace Corvel
