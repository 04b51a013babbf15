// Text shaped by the platform's text library: non-Latin scripts, fit modes on whole characters, bounded
// fitting work, refused non-finite draws and saturated measurements.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cairo.h>

#include "Platform/CoreGraphics/CGCairo.h"

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CTextDrawer.h"
#include "Support/TestData.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DRectangle;
using Core::C2DSize;

typedef Core::TValue<char const*, Core::CEventProvider> CTextValue;

CFont Font(int32_t height, char const* face = "DejaVu Sans")
{
  CFontDescription description;
  description.SetFaceName(face);
  description.SetHeight(height);
  return CFont(static_cast<IFontDescription const&>(description));
}

// Walks the text one sequence at a time and checks structure only: a lead byte, then the right
// number of continuation bytes. Overlong forms are not looked for. Empty text is valid.
bool ValidUtf8(std::string const& text)
{
  for (size_t i = 0; i < text.size();)
  {
    unsigned char const c = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE4 >> 4 is 14,
    // so 3. A continuation byte (0x80 to 0xBF) matches no case, gets 0 and is refused as a lead.
    size_t const length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The bounds test comes before the loop below reads text[i + k]. It also catches a sequence
    // whose tail was cut off at the end of the text.
    if (length == 0 || i + length > text.size())
      return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    i += length;
  }
  return true;
}

// A white 32-bit bitmap's surface that records what it draws and measures.
class Canvas : public CBitmapSurface
{
public:
  // Adds a reference to the bitmap's context and hands the same context back, so this can be done
  // inside the base class initializer, where no statement fits.
  static NativeContextRef Retained(CDIBBitmap& bitmap)
  {
    RetainNative(bitmap.GetNativeBitmap());
    return bitmap.GetNativeBitmap();
  }
  // Painting the bitmap white first is what makes Inked meaningful, and it wipes whatever an
  // earlier canvas left on the same bitmap. The bitmap is held by reference and must outlive the
  // canvas.
  explicit Canvas(CDIBBitmap& bitmap) : CBitmapSurface(bitmap.GetNativeBitmap(), Retained(bitmap)), mBitmap(bitmap)
  {
    SetFillColor(CColor(255, 255, 255));
    FillRectangle(C2DRectangle(0, 0, bitmap.GetSize().mWidth, bitmap.GetSize().mHeight));
    SetColor(CColor(0, 0, 0));
  }
  // Keeps the text exactly as the caller passed it, so a test sees what a drawer made of its text
  // after fitting. The using declaration below keeps the other overloads visible, which this
  // override would hide.
  void DrawText(char const* text, C2DRectangle const& area, CTextFormat const& format) override
  {
    mTexts.push_back(text);
    CBitmapSurface::DrawText(text, area, format);
  }
  using CBitmapSurface::DrawText;
  // Counts calls and keeps the longest text in bytes, not characters, so tests can bound the work
  // that fitting a text costs.
  C2DSize MeasureText(char const* text) override
  {
    ++mMeasurements;
    mLongestMeasured = std::max(mLongestMeasured, std::string(text).size());
    return CBitmapSurface::MeasureText(text);
  }

  // Looks at the lowest byte of the pixel only; a value below 0x80 is ink, so the lighter half of
  // antialiased edge pixels is left out. Coordinates are not checked and must lie inside the
  // bitmap.
  bool Inked(int x, int y) const
  {
    return (static_cast<uint32_t const*>(mBitmap.GetPixels())[y * mBitmap.GetSize().mWidth + x] & 0xFF) < 0x80;
  }
  C2DRectangle InkBounds() const
  {
    C2DSize const size = mBitmap.GetSize();
    // The box starts inside out, so the first inked pixel sets all four sides, and a right of -1
    // after the loops means no ink. Both edges are included: ink from column 4 to column 9 is 6
    // wide.
    int left = size.mWidth, right = -1, top = size.mHeight, bottom = -1;
    for (int y = 0; y < size.mHeight; ++y)
      for (int x = 0; x < size.mWidth; ++x)
        if (Inked(x, y))
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    return right < 0 ? C2DRectangle(0, 0, 0, 0) : C2DRectangle(left, top, right - left + 1, bottom - top + 1);
  }
  // Flattens the picture row by row. Two results can only be compared place by place when the
  // bitmaps have the same size.
  std::vector<bool> Pixels() const
  {
    std::vector<bool> inked;
    for (int y = 0; y < mBitmap.GetSize().mHeight; ++y)
      for (int x = 0; x < mBitmap.GetSize().mWidth; ++x)
        inked.push_back(Inked(x, y));
    return inked;
  }

  CDIBBitmap& mBitmap;
  std::vector<std::string> mTexts;
  int mMeasurements = 0;
  size_t mLongestMeasured = 0;
};

CTextFormat const kLine(CTextFormat::eSingleLine, Core::Align::eVCenter, Core::Align::eLeft);

TEST(TextShaping, FitModesCutWholeCharactersAndDrawVisibleText)
{
  // The a-umlaut takes two bytes, C3 A4, so a cut made by bytes could leave half a character
  // behind.
  CTextValue text("Lautst\xC3\xA4rke links");
  CTextDrawer drawer(text);
  drawer.SetFont(Font(16));
  // Only the width is fixed; the height keeps following the font, so the size set next takes the
  // drawer's present height.
  drawer.SetAutoSize(false, true);
  drawer.SetSize(C2DSize(44, drawer.GetSize().mHeight));
  for (int32_t mode : {CTextDrawer::eFitTruncate, CTextDrawer::eFitEllipsis, CTextDrawer::eFitAbbreviate})
  {
    SCOPED_TRACE(mode);
    drawer.SetFitMode(mode);
    // The bitmap is 80 wide and the drawer 44, so ink running past the drawer's edge would still
    // land on the bitmap and be noticed.
    CDIBBitmap bitmap(C2DSize(80, drawer.GetSize().mHeight), 32);
    Canvas canvas(bitmap);
    drawer.Draw(canvas, nullptr);
    // Stops the test unless exactly one text was drawn, since the next line takes the first entry.
    ASSERT_EQ(1u, canvas.mTexts.size());
    std::string const& shown = canvas.mTexts[0];
    EXPECT_TRUE(ValidUtf8(shown)) << shown;
    EXPECT_LT(shown.size(), std::string(text.GetValue()).size());
    C2DRectangle const ink = canvas.InkBounds();
    // Without this lower bound a mode that draws nothing would pass the width check below, which
    // allows one pixel beyond the drawer's 44.
    EXPECT_GT(ink.mWidth, 10) << shown << ": nothing visible";
    EXPECT_LE(ink.mX + ink.mWidth, 45) << shown;
  }
  // A combining mark stays with its base letter.
  CTextValue combining("ae\xCC\x81\xCC\x81xyzxyzxyz");
  CTextDrawer marks(combining);
  marks.SetAutoSize(false, true);
  marks.SetFitMode(CTextDrawer::eFitTruncate);
  CDIBBitmap bitmap(C2DSize(200, marks.GetSize().mHeight), 32);
  // Stepping the width by one pixel moves the cut through the text, so that it passes the base
  // letter and its marks.
  for (int width = 1; width < 60; ++width)
  {
    marks.SetSize(C2DSize(width, marks.GetSize().mHeight));
    Canvas canvas(bitmap);
    marks.Draw(canvas, nullptr);
    std::string const& shown = canvas.mTexts[0];
    // The letter a is 1 byte, and e with its two marks is 1 + 2 + 2 = 5. A cut may therefore leave
    // 0 or 1 bytes, or 6 and more; a size of 2 to 5 would mean e was parted from a mark.
    EXPECT_TRUE(shown.size() <= 1 || shown.size() >= 6) << "width " << width << ": " << shown;
  }
}

// Ink of text drawn left-aligned on a white bitmap.
Canvas& Draw(Canvas& canvas, char const* text, CFont const& font)
{
  canvas.SetFont(font);
  // The 4 pixels left free at each side catch ink that reaches a little beyond the text's box; on
  // a bitmap 120 wide the area runs from 4 to 116.
  canvas.DrawText(text, C2DRectangle(4, 0, canvas.mBitmap.GetSize().mWidth - 8, canvas.mBitmap.GetSize().mHeight),
                  kLine);
  return canvas;
}

TEST(TextShaping, HebrewRunsRightToLeft)
{
  // Lamed rises above the other letters: logically first, it is drawn at the right end.
  CDIBBitmap bitmap(C2DSize(120, 40), 32);
  Canvas canvas(bitmap);
  Draw(canvas, "\xD7\x9C\xD7\x90\xD7\x90\xD7\x90", Font(24));
  C2DRectangle const ink = canvas.InkBounds();
  ASSERT_GT(ink.mWidth, 20);
  int tallest = -1;
  // The top row of the ink box belongs to the tallest letter, so the first inked column in that
  // row tells where the lamed stands.
  for (int x = ink.mX; x < ink.mX + ink.mWidth && tallest < 0; ++x)
    if (canvas.Inked(x, ink.mY))
      tallest = x;
  // With an ink box from 4 that is 60 wide, the limit is 4 + 40 = 44. Drawn left to right, the
  // first letter would be near column 4 and fail.
  EXPECT_GT(tallest, ink.mX + ink.mWidth * 2 / 3) << "the lamed's ascender is not at the right";
}

TEST(TextShaping, ArabicLettersAreJoined)
{
  // Three behs: joined, their baseline strokes run on without a gap; in isolated forms they stand apart.
  CDIBBitmap bitmap(C2DSize(140, 48), 32);
  Canvas canvas(bitmap);
  Draw(canvas, "\xD8\xA8\xD8\xA8\xD8\xA8", Font(32));
  C2DRectangle const ink = canvas.InkBounds();
  // An empty ink box would have no empty columns either, so the check at the end needs this one to
  // mean anything.
  ASSERT_GT(ink.mWidth, 15);
  int emptyColumns = 0;
  // Tests every column of the ink box over its full height; one column without ink is a gap
  // between letters.
  for (int x = ink.mX; x < ink.mX + ink.mWidth; ++x)
  {
    bool any = false;
    for (int y = ink.mY; y < ink.mY + ink.mHeight; ++y)
      any = any || canvas.Inked(x, y);
    emptyColumns += any ? 0 : 1;
  }
  EXPECT_EQ(0, emptyColumns);
}

TEST(TextShaping, ChineseFallsBackToACjkFont)
{
  // Without a CJK font both would be the same empty box.
  CDIBBitmap first(C2DSize(40, 40), 32), second(C2DSize(40, 40), 32);
  Canvas a(first), b(second);
  Draw(a, "\xE4\xB8\xAD", Font(24)); // zhong
  Draw(b, "\xE6\x96\x87", Font(24)); // wen
  EXPECT_GT(a.InkBounds().mWidth, 10);
  EXPECT_GT(b.InkBounds().mWidth, 10);
  // The width checks rule out that nothing was drawn; this one rules out that both characters came
  // out as the same replacement box.
  EXPECT_NE(a.Pixels(), b.Pixels());
}

TEST(TextShaping, AbbreviatingALongTextMeasuresAFewCandidates)
{
  std::string longText;
  // The phrase has 24 characters, so the loop ends after 667 rounds with 16,008 bytes.
  while (longText.size() < 16000)
    longText += "Band gain and frequency ";
  CTextValue text(longText.c_str());
  CTextDrawer drawer(text);
  drawer.SetAutoSize(false);
  drawer.SetSize(C2DSize(200, 20));
  drawer.SetFitMode(CTextDrawer::eFitAbbreviate);
  CDIBBitmap bitmap(C2DSize(200, 20), 32);
  Canvas canvas(bitmap);
  drawer.Draw(canvas, nullptr);
  // Trying one length after another could take thousands of measurements; 64 leaves room only for
  // a search that skips most lengths. The count is checked before the GetTextSize calls below,
  // because they measure through the same counter.
  EXPECT_LE(canvas.mMeasurements, 64);
  EXPECT_LE(canvas.GetTextSize(canvas.mTexts[0].c_str()).mWidth, 200);
  // The lower bound keeps the search honest: a result far shorter than the 200 pixels available
  // would also fit, but would throw away text needlessly.
  EXPECT_GT(canvas.GetTextSize(canvas.mTexts[0].c_str()).mWidth, 150);

  // A megabyte of text is cut before it is measured.
  std::string const huge(1 << 20, 'x');
  text.SetValue(huge.c_str());
  drawer.SetFitMode(CTextDrawer::eFitTruncate);
  // A new canvas starts its counters at zero, so the measurements of the first half do not count
  // here.
  Canvas second(bitmap);
  drawer.Draw(second, nullptr);
  // The text has 1,048,576 bytes, so not even the first measurement may see more than a sixteenth
  // of it.
  EXPECT_LE(second.mLongestMeasured, 65536u);
  EXPECT_LE(second.mMeasurements, 64);
}

TEST(TextShaping, NonFiniteEscapementIsRefusedAndTheSurfaceKeepsDrawing)
{
  for (float escapement : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
  {
    CDIBBitmap bitmap(C2DSize(40, 40), 32);
    Canvas canvas(bitmap);
    CFont font = Font(16);
    font.SetEscapement(escapement);
    canvas.SetFont(font);
    // Neither result matters here. The calls only give the bad angle a chance to reach the drawing
    // context, in drawing and in measuring.
    canvas.DrawText("Gain", C2DRectangle(0, 0, 40, 40), kLine);
    canvas.GetTextSize("Gain");
    canvas.SetFillColor(CColor(0, 0, 0));
    // Once a cairo context is in an error state it ignores further drawing, so a bad matrix let
    // through above would make this fill vanish.
    canvas.FillRectangle(C2DRectangle(10, 10, 5, 5));
    EXPECT_TRUE(canvas.Inked(12, 12)) << "a later fill was lost";
    // The fill covers 10 to 14 in both directions; a point outside it must still be white.
    EXPECT_FALSE(canvas.Inked(30, 30));
  }
}

TEST(TextShaping, MultiLineHeightSaturates)
{
  // These line feeds separate 200,000 empty lines. At some 17,000 pixels each the sum passes
  // INT32_MAX (2,147,483,647), and a plain 32-bit conversion could turn it negative.
  std::string const lines(199999, '\n');
  CDIBBitmap bitmap(C2DSize(2, 2), 32);
  Canvas canvas(bitmap);
  canvas.SetFont(Font(20000)); // lines of about 17,000 px: 3.5e9 in all
  C2DSize const size = canvas.GetTextSize(lines.c_str(), CTextFormat(0, Core::Align::eTop, Core::Align::eLeft), 0);
  EXPECT_EQ(INT32_MAX, size.mHeight);
}

// The labels picture: "Lautstärke links" in a 44-pixel drawer by each fit mode, and a Hebrew, an Arabic and
// a Chinese label, each in a band of 28 rows of a 160 x 196 white picture.
constexpr int kLabelsWidth = 160;
constexpr int kBand = 28;
// Entry i belongs with kModes[i] and with band i of the picture. Adding or moving a label means
// changing both arrays, kLabelCount and the reference picture together.
char const* const kLabels[] = {"Lautst\xC3\xA4rke links", "Lautst\xC3\xA4rke links", "Lautst\xC3\xA4rke links",
                               "\xD7\xA2\xD7\x95\xD7\xA6\xD7\x9E\xD7\x94",         // Hebrew: volume
                               "\xD8\xA7\xD9\x84\xD8\xB5\xD9\x88\xD8\xAA",         // Arabic: the sound
                               "\xE9\x9F\xB3\xE9\x87\x8F", "Gain"};                    // Chinese: volume
int32_t const kModes[] = {CTextDrawer::eFitTruncate, CTextDrawer::eFitEllipsis, CTextDrawer::eFitAbbreviate,
                          CTextDrawer::eFitNone,     CTextDrawer::eFitNone,     CTextDrawer::eFitNone,
                          CTextDrawer::eFitNone};
constexpr int kLabelCount = 7;

// Draws each label with a drawer of its own into its own band. The canvas refers to the bitmap on
// the heap, so returning the pointer does not disturb it.
std::unique_ptr<CDIBBitmap> DrawLabels()
{
  std::unique_ptr<CDIBBitmap> bitmap(new CDIBBitmap(C2DSize(kLabelsWidth, kBand * kLabelCount), 32));
  Canvas canvas(*bitmap);
  for (int i = 0; i < kLabelCount; ++i)
  {
    CTextValue text(kLabels[i]);
    CTextDrawer drawer(text);
    drawer.SetFont(Font(18));
    drawer.SetTransparent(true);
    drawer.SetAutoSize(false);
    // The labels with a fit mode get 44 pixels so that they must be shortened; the others get 152,
    // the picture's width less 4 pixels at each side.
    drawer.SetSize(C2DSize(kModes[i] != CTextDrawer::eFitNone ? 44 : kLabelsWidth - 8, kBand));
    drawer.SetFitMode(kModes[i]);
    // Saving and restoring around the shift keeps the offsets from adding up: label 3 starts at
    // row 84, not at the sum of all shifts before it.
    canvas.SaveState();
    canvas.Translate(Core::C2DVector(4, i * kBand));
    drawer.Draw(canvas, nullptr);
    canvas.RestoreState();
  }
  return bitmap;
}

// Ink box of one band of a 32-bit picture (x, y, width, height; width 0 without ink).
C2DRectangle BandInk(uint8_t const* bytes, int stride, int band)
{
  // The result is relative to the band, with y from 0 to 27. The stride is in bytes and may be
  // larger than the width times 4; row 3 of band 2 is row 59 of the picture.
  int left = kLabelsWidth, right = -1, top = kBand, bottom = -1;
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < kLabelsWidth; ++x)
      if (bytes[(band * kBand + y) * stride + x * 4] < 0x80) // blue byte of a dark pixel
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  return right < 0 ? C2DRectangle(0, 0, 0, 0) : C2DRectangle(left, top, right - left + 1, bottom - top + 1);
}

// Against the checked-in picture: the ink box of every label within 2 pixels of the reference's (glyph
// pixels are left to the font versions). CORVEL_WRITE_REFERENCE=1 writes the reference instead.
TEST(TextShaping, LabelsMatchTheReferencePicture)
{
  std::string const path = CorvelTest::TestDataFolder() + "/Graphics/text_labels.png";
  std::unique_ptr<CDIBBitmap> labels = DrawLabels();
  char const* write = std::getenv("CORVEL_WRITE_REFERENCE");
  // Only the value 1 writes the file. The test then goes on and compares the labels with the
  // picture it has just written.
  if (write != nullptr && std::strcmp(write, "1") == 0)
  {
    ASSERT_TRUE(CGBitmapContextWritePNG(labels->GetNativeBitmap(), path.c_str()));
  }
  // Cairo reports a missing or broken file through the status of the surface it returns, not with
  // a null pointer, so the status is checked before the size.
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  ASSERT_EQ(kLabelsWidth, cairo_image_surface_get_width(reference));
  ASSERT_EQ(kBand * kLabelCount, cairo_image_surface_get_height(reference));
  // Cairo asks for a flush before the pixel memory of a surface is read directly.
  cairo_surface_flush(reference);
  for (int i = 0; i < kLabelCount; ++i)
  {
    // The drawn bitmap has packed rows of 640 bytes, while the reference is read with the stride
    // cairo chose for it.
    C2DRectangle const drawn = BandInk(static_cast<uint8_t const*>(labels->GetPixels()), kLabelsWidth * 4, i);
    C2DRectangle const expected =
      BandInk(cairo_image_surface_get_data(reference), cairo_image_surface_get_stride(reference), i);
    // Two empty bands would agree with each other, so the reference must first prove that it holds
    // a label here.
    EXPECT_GT(expected.mWidth, 8) << "label " << i << ": no ink in the reference";
    EXPECT_NEAR(expected.mX, drawn.mX, 2) << "label " << i;
    EXPECT_NEAR(expected.mY, drawn.mY, 2) << "label " << i;
    EXPECT_NEAR(expected.mWidth, drawn.mWidth, 2) << "label " << i;
    EXPECT_NEAR(expected.mHeight, drawn.mHeight, 2) << "label " << i;
  }
  cairo_surface_destroy(reference);
}

} // namespace
} // namespace Graphics
} // namespace Corvel
