#include "Platform/CoreText/CoreText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/CoreGraphics/CGCairo.h"

namespace {

// The set-up script installs one sans-serif font package; metrics may differ slightly between versions,
// so sizes are compared within this margin (points).
constexpr double kMetricsMargin = 1.0;

TEST(CoreTextTest, MatchesFamiliesAndTraitsThroughFontconfig)
{
  CTFontRef font = CTFontCreateWithName("DejaVu Sans", 12.0, nullptr);
  ASSERT_NE(nullptr, font);
  EXPECT_STREQ("DejaVu Sans", CTFontGetFamilyName(font));
  EXPECT_DOUBLE_EQ(12.0, CTFontGetSize(font));
  EXPECT_EQ(0u, CTFontGetSymbolicTraits(font));

  CTFontRef bold = CTFontCreateCopyWithSymbolicTraits(font, 0.0, nullptr, kCTFontBoldTrait, kCTFontBoldTrait);
  ASSERT_NE(nullptr, bold);
  EXPECT_EQ(kCTFontBoldTrait, CTFontGetSymbolicTraits(bold));
  EXPECT_DOUBLE_EQ(12.0, CTFontGetSize(bold));
  EXPECT_STREQ("DejaVu Sans", CTFontGetFamilyName(bold));

  CTFontRef plain = CTFontCreateCopyWithSymbolicTraits(bold, 0.0, nullptr, 0, kCTFontBoldTrait | kCTFontItalicTrait);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(0u, CTFontGetSymbolicTraits(plain));

  CTFontRef italic = CTFontCreateCopyWithSymbolicTraits(font, 0.0, nullptr, kCTFontItalicTrait, kCTFontItalicTrait);
  ASSERT_NE(nullptr, italic);
  EXPECT_EQ(kCTFontItalicTrait, CTFontGetSymbolicTraits(italic));

  CTFontRelease(italic);
  CTFontRelease(plain);
  CTFontRelease(bold);
  CTFontRelease(font);
  EXPECT_EQ(nullptr, CTFontCreateWithName(nullptr, 12.0, nullptr));
}

TEST(CoreTextTest, UserInterfaceFontIsSansSerifAt13Points)
{
  CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0.0, nullptr);
  ASSERT_NE(nullptr, font);
  EXPECT_DOUBLE_EQ(13.0, CTFontGetSize(font));
  EXPECT_STRNE("", CTFontGetFamilyName(font));
  CTFontRelease(font);
}

TEST(CoreTextTest, LineMetricsScaleWithTheSize)
{
  CTFontRef small = CTFontCreateWithName("DejaVu Sans", 10.0, nullptr);
  CTFontRef large = CTFontCreateWithName("DejaVu Sans", 20.0, nullptr);
  CTLineRef a = CTLineCreateWithText("Frequency", small, nullptr, 0);
  CTLineRef b = CTLineCreateWithText("Frequency", large, nullptr, 0);
  CGFloat ascent = 0, descent = 0, leading = -1;
  double const width = CTLineGetTypographicBounds(a, &ascent, &descent, &leading);
  // DejaVu Sans: ascent 0.928 em, descent 0.236 em, "Frequency" about 5 em wide.
  EXPECT_NEAR(9.28, ascent, kMetricsMargin);
  EXPECT_NEAR(2.36, descent, kMetricsMargin);
  EXPECT_GE(leading, 0.0);
  EXPECT_NEAR(50.0, width, 8.0);
  EXPECT_NEAR(2 * width, CTLineGetTypographicBounds(b, nullptr, nullptr, nullptr), 1e-6);

  // Glyph pen positions run from 0 to the advance width.
  ASSERT_EQ(9u, CTLineGetGlyphCount(a));
  EXPECT_DOUBLE_EQ(0.0, CTLineGetGlyphPosition(a, 0));
  EXPECT_LT(CTLineGetGlyphPosition(a, 8), width);

  // Ink lies within the typographic box, above and (for "q" and "y") below the baseline.
  CGRect const ink = CTLineGetImageBounds(a, nullptr);
  EXPECT_GT(ink.size.width, 0.0);
  EXPECT_LE(ink.origin.y + ink.size.height, ascent + 0.01);
  EXPECT_LT(ink.origin.y, 0.0);

  CTLineRef empty = CTLineCreateWithText("", small, nullptr, 0);
  ASSERT_NE(nullptr, empty);
  EXPECT_EQ(0.0, CTLineGetTypographicBounds(empty, nullptr, nullptr, nullptr));
  CTLineRelease(empty);
  EXPECT_EQ(nullptr, CTLineCreateWithText("\xff\xfe", small, nullptr, 0)); // not UTF-8
  CTLineRelease(a);
  CTLineRelease(b);
  CTFontRelease(small);
  CTFontRelease(large);
}

// Carets and character boxes follow the text's direction; a fallback font covers Chinese (no unknown glyph),
// while a private-use character no font has stays unknown.
TEST(CoreTextTest, CaretsAndCharacterBoxesFollowTheDirection)
{
  CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 13.0, nullptr);
  ASSERT_NE(nullptr, font);
  struct SCase
  {
    char const* mText;
    bool mRightToLeft;
    size_t mUnknown;
  } const cases[] = {{"Abc", false, 0},
                     {"\xE4\xB8\xAD\xE6\x96\x87", false, 0},
                     {"\xD8\xB9\xD8\xB1\xD8\xA8", true, 0},
                     {"a\xF3\xBF\xBF\xBD", false, 1}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mText);
    CTLineRef line = CTLineCreateWithText(c.mText, font, nullptr, 0);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(c.mRightToLeft, CTLineIsRightToLeft(line));
    EXPECT_EQ(c.mUnknown, CTLineGetUnknownGlyphCount(line));
    std::vector<CGRect> boxes(CTLineGetCharacterBoxes(line, nullptr, 0));
    CTLineGetCharacterBoxes(line, boxes.data(), boxes.size());
    std::vector<size_t> starts;
    for (size_t i = 0; c.mText[i] != 0; ++i)
      if ((static_cast<unsigned char>(c.mText[i]) & 0xC0) != 0x80)
        starts.push_back(i);
    ASSERT_EQ(starts.size(), boxes.size());
    const double width = CTLineGetTypographicBounds(line, nullptr, nullptr, nullptr);
    // The caret before the first character is at the line's start edge, after the last at its end edge.
    EXPECT_NEAR(c.mRightToLeft ? width : 0.0, CTLineGetOffsetForStringIndex(line, 0, nullptr), 0.01);
    EXPECT_NEAR(c.mRightToLeft ? 0.0 : width,
                CTLineGetOffsetForStringIndex(line, static_cast<CFIndex>(std::strlen(c.mText)), nullptr), 0.01);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
      EXPECT_GT(boxes[i].size.width, 0.0) << i;
      // The caret before a character stands at its leading edge; a point just inside that edge finds it.
      const double leading = c.mRightToLeft ? boxes[i].origin.x + boxes[i].size.width : boxes[i].origin.x;
      EXPECT_NEAR(leading, CTLineGetOffsetForStringIndex(line, static_cast<CFIndex>(starts[i]), nullptr), 0.01) << i;
      const double inside = leading + (c.mRightToLeft ? -0.2 : 0.2) * boxes[i].size.width;
      EXPECT_EQ(static_cast<CFIndex>(starts[i]), CTLineGetStringIndexForPosition(line, CGPoint{inside, 0})) << i;
    }
    CTLineRelease(line);
  }
  CTFontRelease(font);
}

TEST(CoreTextTest, FramesBreakAtLineFeedsAndBetweenWords)
{
  CTFontRef font = CTFontCreateWithName("DejaVu Sans", 12.0, nullptr);
  CTLineRef word = CTLineCreateWithText("Frequency", font, nullptr, 0);
  double const wordWidth = CTLineGetTypographicBounds(word, nullptr, nullptr, nullptr);
  CTLineRelease(word);
  // A word wider than the limit keeps a line of its own; a line feed always breaks.
  CTFrameRef frame = CTFrameCreateWithText("Lo Frequency Gain\nx", font, nullptr, 0, wordWidth - 2);
  ASSERT_NE(nullptr, frame);
  ASSERT_EQ(4u, CTFrameGetLineCount(frame));
  EXPECT_NEAR(wordWidth, CTLineGetTypographicBounds(CTFrameGetLine(frame, 1), nullptr, nullptr, nullptr), 1.0);
  EXPECT_EQ(nullptr, CTFrameGetLine(frame, 4));
  CTFrameRelease(frame);
  // Without a width only line feeds break.
  frame = CTFrameCreateWithText("Lo Frequency Gain\nx", font, nullptr, 0, 0);
  EXPECT_EQ(2u, CTFrameGetLineCount(frame));
  CTFrameRelease(frame);
  EXPECT_EQ(nullptr, CTFrameCreateWithText("\xff", font, nullptr, 0, 0));

  // Cluster boundaries: an accent stays with its letter.
  size_t offsets[8] = {};
  ASSERT_EQ(4u, CTTextGetClusterBoundaries("ae\xCC\x81x", offsets, 8));
  EXPECT_EQ(0u, offsets[0]);
  EXPECT_EQ(1u, offsets[1]);
  EXPECT_EQ(4u, offsets[2]);
  EXPECT_EQ(5u, offsets[3]);
  CTFontRelease(font);
}

TEST(CoreTextTest, DrawsAtTheTextPositionOfAFlippedBitmapContext)
{
  constexpr int kWidth = 120, kHeight = 40;
  std::vector<uint32_t> pixels(kWidth * kHeight, 0);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(pixels.data(), kWidth, kHeight, 8, kWidth * 4, space,
                                               kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  ASSERT_NE(nullptr, context);
  CGContextTranslateCTM(context, 0, kHeight);
  CGContextScaleCTM(context, 1, -1);
  CGContextSetTextMatrix(context, CGAffineTransform{1, 0, 0, -1, 0, 0});

  CTFontRef font = CTFontCreateWithName("DejaVu Sans", 12.0, nullptr);
  CGFloat const black[4] = {0, 0, 0, 1};
  CTLineRef line = CTLineCreateWithText("HHHH", font, black, 0);
  CGFloat ascent = 0, descent = 0;
  double const width = CTLineGetTypographicBounds(line, &ascent, &descent, nullptr);
  CGContextSetTextPosition(context, 10, 20);
  CTLineDraw(line, context);

  // The ink box of the drawn pixels: "H" sits on the baseline (y 20, downward) and starts near x 10.
  int left = kWidth, right = -1, top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((pixels[y * kWidth + x] >> 24) > 0x80)
      {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "nothing drawn";
  EXPECT_NEAR(10 + 1, left, 2);
  EXPECT_NEAR(10 + width - 1, right, 2);
  EXPECT_NEAR(19, bottom, 1);
  EXPECT_NEAR(20 - 0.73 * 12, top, 2); // cap height of DejaVu Sans 0.73 em

  CTLineRelease(line);
  CTFontRelease(font);
  CGContextRelease(context);
}

} // namespace
