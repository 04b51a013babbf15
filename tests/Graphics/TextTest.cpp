/*
 * Checks how surfaces measure and draw text, and how a text drawer sizes itself, signals changes
 * and shortens its text. The surface tests draw on a white bitmap and compare the box of inked
 * pixels with measured sizes or with metrics taken straight from the text library. The drawer
 * tests change a value or a property, then read back the size, the number of invalidations or the
 * text that reached the surface. Many expected sizes are measured at run time with the same font
 * instead of being written down. Bitmaps and text values are declared before the surfaces and
 * drawers that use them, so they outlive them.
 */
#include "Corvel/Graphics/CTextDrawer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/CoreText/CoreText.h"

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

typedef Core::TValue<char const*, Core::CEventProvider> CTextValue;

class InvalidateCounter : public Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const&) override { ++mCount; }
  int mCount = 0;
};

CFont TestFont(int32_t height = 16)
{
  CFontDescription description;
  description.SetFaceName("DejaVu Sans");
  description.SetHeight(height);
  return CFont(static_cast<IFontDescription const&>(description));
}

// A surface on a white 32-bit bitmap that records the texts drawn into areas.
class RecordingSurface : public CBitmapSurface
{
public:
  static NativeContextRef Retained(CDIBBitmap& bitmap)
  {
    RetainNative(bitmap.GetNativeBitmap());
    return bitmap.GetNativeBitmap();
  }
  // The white fill is the background InkBounds relies on. The drawing colour is left as the base
  // class sets it, and the bitmap is kept by reference.
  explicit RecordingSurface(CDIBBitmap& bitmap)
      : CBitmapSurface(bitmap.GetNativeBitmap(), Retained(bitmap)), mBitmap(bitmap)
  {
    SetFillColor(CColor(255, 255, 255));
    FillRectangle(C2DRectangle(0, 0, bitmap.GetSize().mWidth, bitmap.GetSize().mHeight));
  }
  // Only texts drawn through this overload are recorded, before they are passed on; the using
  // declaration keeps the other overloads callable.
  void DrawText(char const* text, C2DRectangle const& area, CTextFormat const& format) override
  {
    mTexts.push_back(text);
    CBitmapSurface::DrawText(text, area, format);
  }
  using CBitmapSurface::DrawText;

  // Bounding box of the pixels that are not white; width 0 when there are none.
  C2DRectangle InkBounds()
  {
    C2DSize const size = mBitmap.GetSize();
    auto const* pixels = static_cast<uint32_t const*>(mBitmap.GetPixels());
    // Starting with an inside-out box lets the first dark pixel set all sides. Only pixels whose
    // lowest byte is below 0x80 count, so faint antialiased edges do not widen the box.
    int left = size.mWidth, right = -1, top = size.mHeight, bottom = -1;
    for (int y = 0; y < size.mHeight; ++y)
      for (int x = 0; x < size.mWidth; ++x)
        if ((pixels[y * size.mWidth + x] & 0xFF) < 0x80)
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    return right < 0 ? C2DRectangle(0, 0, 0, 0) : C2DRectangle(left, top, right - left + 1, bottom - top + 1);
  }

  CDIBBitmap& mBitmap;
  std::vector<std::string> mTexts;
};

// A surface whose unrotated text measures (40, 12).
class FixedMeasureSurface : public CDrawSurface
{
public:
  // There is no drawing context behind this surface, so it serves for measuring only.
  FixedMeasureSurface() : CDrawSurface(nullptr) {}
  C2DSize MeasureText(char const*) override { return C2DSize(40, 12); }
};

TEST(SurfaceText, EscapementTurnsTheMeasuredBox)
{
  FixedMeasureSurface surface;
  CFont font = TestFont();
  EXPECT_EQ(C2DSize(40, 12), surface.GetTextSize("x"));
  font.SetEscapement(90.0f);
  surface.SetFont(font);
  // A quarter turn swaps the sides exactly. In floating point the cosine of 90 degrees is a tiny
  // number above zero, so rounding up without a tolerance could give 13 instead of 12.
  EXPECT_EQ(C2DSize(12, 40), surface.GetTextSize("x"));
  font.SetEscapement(180.0f);
  surface.SetFont(font);
  EXPECT_EQ(C2DSize(40, 12), surface.GetTextSize("x"));
  // With neither a font nor a surface there is nothing to measure with, and the size is zero.
  EXPECT_EQ(C2DSize(0, 0), GetTextSize("x", CTextFormat(), 0, nullptr, nullptr));
}

TEST(SurfaceText, EscapementRotatesTextInItsArea)
{
  CDIBBitmap bitmap(C2DSize(60, 160), 32);
  RecordingSurface surface(bitmap);
  CFont font = TestFont();
  font.SetEscapement(90.0f);
  surface.SetFont(font);
  C2DSize const turned = surface.GetTextSize("HHHHHH");
  EXPECT_GT(turned.mHeight, turned.mWidth);
  // The area is exactly the turned box, so text that was rotated about the wrong point would leave
  // it; the checks below allow one pixel per side for antialiasing.
  C2DRectangle const area(10, 10, turned.mWidth, turned.mHeight);
  surface.DrawText("HHHHHH", area, CTextFormat(CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eHCenter));
  C2DRectangle const ink = surface.InkBounds();
  // Six letters in a row are much longer than they are high, so unturned text would fail this by a
  // wide margin.
  EXPECT_GT(ink.mHeight, 2 * ink.mWidth) << "a vertical run of glyphs";
  EXPECT_GE(ink.mX, area.mX - 1);
  EXPECT_LE(ink.mX + ink.mWidth, area.mX + area.mWidth + 1);
  EXPECT_GE(ink.mY, area.mY - 1);
  EXPECT_LE(ink.mY + ink.mHeight, area.mY + area.mHeight + 1);
}

TEST(SurfaceText, MeasuredWidthIsTheAdvanceTheTextIsDrawnWith)
{
  CDIBBitmap bitmap(C2DSize(200, 40), 32);
  RecordingSurface surface(bitmap);
  CFont font = TestFont();
  surface.SetFont(font);
  surface.SetColor(CColor(0, 0, 0));
  char const* const text = "HIH";
  C2DSize const size = surface.GetTextSize(text);
  // Builds the same line directly with the text library, which gives figures that do not pass
  // through the surface's own measuring.
  CTLineRef line = CTLineCreateWithText(text, font.GetNativeFont(), nullptr, 0);
  CGFloat ascent = 0, descent = 0;
  double const advance = CTLineGetTypographicBounds(line, &ascent, &descent, nullptr);
  // The image bounds are the ink relative to the line's origin, which differs from the advance by
  // the blank space beside the outer letters. They are a plain value and stay usable after the
  // line is released.
  CGRect const ink = CTLineGetImageBounds(line, nullptr);
  CTLineRelease(line);
  // Sizes are whole pixels rounded up, so an advance of 30.2 is measured as 31 and no part of the
  // text is cut.
  EXPECT_EQ(static_cast<int32_t>(std::ceil(advance)), size.mWidth);
  EXPECT_EQ(static_cast<int32_t>(std::ceil(ascent + descent)), size.mHeight);

  // Right-aligned in an area: the glyphs end where the advance says, measured from the area's right edge.
  C2DRectangle const area(20, 5, 150, size.mHeight);
  surface.DrawText(text, area, CTextFormat(CTextFormat::eSingleLine, Core::Align::eTop, Core::Align::eRight));
  C2DRectangle const drawn = surface.InkBounds();
  // The text starts at the area's right edge less the unrounded advance. With an advance of 30.2
  // and ink from 1.5 that is 27 wide, it starts at 170 - 30.2 = 139.8 and the ink runs from 141.3
  // to 168.3.
  double const expectedRight = area.mX + area.mWidth - advance + ink.origin.x + ink.size.width;
  EXPECT_NEAR(expectedRight, drawn.mX + drawn.mWidth, 1.0);
  double const expectedLeft = area.mX + area.mWidth - advance + ink.origin.x;
  EXPECT_NEAR(expectedLeft, drawn.mX, 1.0);
  // "H" stands on the baseline, ascent below the area's top.
  EXPECT_NEAR(area.mY + ascent, drawn.mY + drawn.mHeight, 1.0);
}

TEST(SurfaceText, TextAtAPointStartsAtItsTopLeftCorner)
{
  CDIBBitmap bitmap(C2DSize(100, 40), 32);
  RecordingSurface surface(bitmap);
  CFont font = TestFont();
  surface.SetFont(font);
  surface.DrawText("H", C2DPoint(10, 4));
  C2DRectangle const drawn = surface.InkBounds();
  CGFloat const ascent = CTFontGetAscent(font.GetNativeFont());
  // The letter has a little blank space at its left, taken as about one pixel; the tolerance
  // accepts ink starting at column 10, 11 or 12.
  EXPECT_NEAR(10 + 1, drawn.mX, 1.5);
  // The letter has no part below the baseline, so the row just after its last inked row lies one
  // ascent below the given point.
  EXPECT_NEAR(4 + ascent, drawn.mY + drawn.mHeight, 1.0);

  // Without a font nothing is drawn or measured.
  CDIBBitmap other(C2DSize(20, 20), 32);
  RecordingSurface bare(other);
  bare.DrawText("H", C2DPoint(0, 0));
  EXPECT_EQ(0, bare.InkBounds().mWidth);
  EXPECT_EQ(C2DSize(0, 0), bare.GetTextSize("H"));
}

TEST(SurfaceText, FormatWithoutSingleLineLaysOutSeveralLines)
{
  CDIBBitmap bitmap(C2DSize(200, 100), 32);
  RecordingSurface surface(bitmap);
  CFont font = TestFont();
  surface.SetFont(font);
  C2DSize const line = surface.GetTextSize("alpha beta");
  C2DSize const one = surface.GetTextSize("one");
  C2DSize const three = surface.GetTextSize("three");

  CTextFormat multiline(0, Core::Align::eTop, Core::Align::eLeft);
  // The width is that of the longest line and the height that of both lines; the limit of 0 does
  // not narrow the text.
  EXPECT_EQ(C2DSize(three.mWidth, 2 * one.mHeight), surface.GetTextSize("one\nthree", multiline, 0));
  // Without word break, only line feeds break lines.
  EXPECT_EQ(1 * line.mHeight, surface.GetTextSize("alpha beta gamma", multiline, line.mWidth).mHeight);
  CTextFormat wrapping(CTextFormat::eWordBreak, Core::Align::eTop, Core::Align::eLeft);
  // The limit is exactly the width of the first two words, so they just fit and only the third
  // moves down. The width reported is that of the widest line, without the space at the break.
  C2DSize const wrapped = surface.GetTextSize("alpha beta gamma", wrapping, line.mWidth);
  EXPECT_EQ(2 * line.mHeight, wrapped.mHeight);
  EXPECT_EQ(line.mWidth, wrapped.mWidth);
  // No word fits into one pixel, yet words are not split: each of the three gets its own line.
  EXPECT_EQ(3 * line.mHeight, surface.GetTextSize("alpha beta gamma", wrapping, 1).mHeight);

  surface.DrawText("one\nthree", C2DRectangle(0, 0, 200, 100), multiline);
  C2DRectangle const ink = surface.InkBounds();
  EXPECT_GT(ink.mWidth, 0);
  EXPECT_GT(ink.mHeight, one.mHeight) << "two lines drawn";
  // Ink below two line heights would mean a third line or a wrong line distance.
  EXPECT_LE(ink.mY + ink.mHeight, 2 * one.mHeight);
}

TEST(CTextDrawer, SizesItselfToItsText)
{
  CTextValue text("Gain");
  CTextDrawer drawer(text);
  C2DSize const natural = drawer.GetSize();
  EXPECT_GT(natural.mWidth, 0);
  EXPECT_GT(natural.mHeight, 0);
  EXPECT_EQ(natural, drawer.MeasureText(0, nullptr));
  // A point far outside still hits, so the drawer's bounds play no part in its hit test.
  EXPECT_TRUE(drawer.HitTest(C2DPoint(-100, 1000)));
  EXPECT_FALSE(drawer.IsTransparent());

  InvalidateCounter counter;
  drawer.GetInvalidateEvent().AddListener(&counter);
  // The new value changes both text and size, but listeners hear of it only once.
  text.SetValue("Gain and more");
  EXPECT_EQ(1, counter.mCount);
  EXPECT_GT(drawer.GetSize().mWidth, natural.mWidth);
  drawer.SetTextColor(CColor(0, 0, 0));
  EXPECT_EQ(1, counter.mCount) << "same colour";
  drawer.SetTextColor(CColor(1, 0, 0));
  EXPECT_EQ(2, counter.mCount);
  drawer.SetTextFormat(drawer.GetTextFormat());
  EXPECT_EQ(3, counter.mCount) << "format setter always invalidates";
  drawer.SetFont(drawer.GetFont());
  EXPECT_EQ(4, counter.mCount) << "font setter always invalidates";

  // Auto width off, auto height on: keeps its width, takes the measured height.
  drawer.SetAutoSize(false, true);
  drawer.SetSize(C2DSize(7, 3));
  // The font change measures the text anew: the height of 3 is replaced, while the width stays 7
  // although the text is much wider.
  drawer.SetFont(TestFont(32));
  EXPECT_EQ(7, drawer.GetSize().mWidth);
  EXPECT_GT(drawer.GetSize().mHeight, natural.mHeight);
  // The counter is declared after the drawer and so is destroyed before it; it must be taken off
  // the event while both exist.
  drawer.GetInvalidateEvent().RemoveAllListenersOf(&counter);
}

TEST(CTextDrawer, MultilineTextIsMeasuredAndDrawn)
{
  CTextValue text("first line\nsecond");
  CTextDrawer drawer(text);
  // Without the single-line flag the line feed breaks the text, and the drawer takes on the size
  // of both lines at once.
  drawer.SetTextFormat(CTextFormat(0, Core::Align::eTop, Core::Align::eLeft));
  C2DSize const size = drawer.GetSize();
  ASSERT_GT(size.mWidth, 0);
  // No surface is given here: the font alone is enough for measuring.
  C2DSize const single = GetTextSize("first line", CTextFormat(), 0, &drawer.GetFont(), nullptr);
  EXPECT_EQ(2 * single.mHeight, size.mHeight);

  CDIBBitmap bitmap(C2DSize(size.mWidth, size.mHeight), 32);
  RecordingSurface surface(bitmap);
  drawer.SetTransparent(true);
  drawer.Draw(surface, nullptr);
  EXPECT_GT(surface.InkBounds().mHeight, single.mHeight);

  // Word break with a fixed width wraps at the width.
  CTextValue words("alpha beta gamma");
  CTextDrawer wrapped(words);
  C2DSize const line = GetTextSize("alpha beta", CTextFormat(), 0, &wrapped.GetFont(), nullptr);
  wrapped.SetAutoSize(false, true);
  // The width has to be in place before the format is set, because the new format wraps at it. The
  // height of 1 is only a start that the automatic height replaces.
  wrapped.SetSize(C2DSize(line.mWidth, 1));
  wrapped.SetTextFormat(CTextFormat(CTextFormat::eWordBreak, Core::Align::eTop, Core::Align::eLeft));
  EXPECT_EQ(C2DSize(line.mWidth, 2 * line.mHeight), wrapped.GetSize());
}

TEST(CTextDrawer, FitModesShortenTextWiderThanTheDrawer)
{
  CTextValue text("Frequency");
  CTextDrawer drawer(text);
  drawer.SetAutoSize(false);
  // Taken before any case sets a size, this is still the natural size of the whole word.
  C2DSize const full = drawer.GetSize();
  struct SCase
  {
    int32_t mMode;
    int32_t mWidth;
    char const* mExpected;
  };
  // These widths fit the expected text exactly, with the drawer's own font, so the cases hold for
  // whatever the font measures.
  C2DSize const abbreviated = GetTextSize("Frqnc", CTextFormat(), 0, &drawer.GetFont(), nullptr);
  C2DSize const cut = GetTextSize("Freq...", CTextFormat(), 0, &drawer.GetFont(), nullptr);
  // With no fit mode the text stays whole even at 5 pixels. At 1 pixel truncation leaves an empty
  // text, but the ellipsis mode still keeps its three dots, though they are wider than the drawer.
  SCase const cases[] = {
      {CTextDrawer::eFitNone, 5, "Frequency"},
      {CTextDrawer::eFitTruncate, full.mWidth, "Frequency"},
      {CTextDrawer::eFitTruncate, 1, ""},
      {CTextDrawer::eFitEllipsis, 1, "..."},
      {CTextDrawer::eFitEllipsis, cut.mWidth, "Freq..."},
      {CTextDrawer::eFitAbbreviate, abbreviated.mWidth, "Frqnc"},
  };
  for (SCase const& c : cases)
  {
    drawer.SetFitMode(c.mMode);
    drawer.SetSize(C2DSize(c.mWidth, full.mHeight));
    // The bitmap keeps the full text's width for every case, and at least one pixel so that it is
    // not empty.
    CDIBBitmap bitmap(C2DSize(std::max(full.mWidth, 1), full.mHeight), 32);
    RecordingSurface surface(bitmap);
    drawer.Draw(surface, nullptr);
    // Even a text cut down to nothing is expected to reach the surface as one draw call.
    ASSERT_EQ(1u, surface.mTexts.size());
    EXPECT_EQ(c.mExpected, surface.mTexts[0]) << "mode " << c.mMode << " width " << c.mWidth;
  }
}

} // namespace
} // namespace Graphics
} // namespace Corvel
