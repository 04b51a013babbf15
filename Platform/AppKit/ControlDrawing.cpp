// Own cairo states for the controls' drawing and valid UTF-8 for their texts (see ControlDrawing.h).
#include "Platform/AppKit/Private/ControlDrawing.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Platform/AppKit/Controls.h"
#include "Platform/CoreGraphics/CGCairo.h"
#include "Platform/CoreText/CTCairo.h"

namespace Platform {
namespace AppKit {
namespace Private {

// Gives each control a cairo state of its own over the surface of the current context, and turns
// its text into a measured, drawable line. BeginControlDrawing copies matrix, clip and
// antialiasing from the shared state, so a control's changes never reach that state; each non-null
// result has to be handed to EndControlDrawing. CControlText runs its text through ValidUtf8,
// builds one line with a cached font and answers width, caret and hit questions from that line.
// While recording is on, Draw also adds the layout to a process-wide list that TakeControlTexts
// empties.
cairo_t* BeginControlDrawing(CGContextRef context)
{
  cairo_t* shared = CGContextBeginCairoDrawing(context);
  if (shared == nullptr)
    return nullptr;
  cairo_t* cr = cairo_create(cairo_get_target(shared));
  cairo_matrix_t matrix;
  cairo_get_matrix(shared, &matrix);
  // The matrix goes in before the clip, because the clip rectangles below are in the user space of
  // the shared state.
  cairo_set_matrix(cr, &matrix);
  cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(shared);
  if (clip->status == CAIRO_STATUS_SUCCESS)
  {
    for (int i = 0; i < clip->num_rectangles; ++i)
      cairo_rectangle(cr, clip->rectangles[i].x, clip->rectangles[i].y, clip->rectangles[i].width,
                      clip->rectangles[i].height);
    // An empty clip has to stay empty: the zero-area rectangle lets nothing through.
    if (clip->num_rectangles == 0)
      cairo_rectangle(cr, 0, 0, 0, 0);
  }
  else
  {
    // The clip cannot be given as a list of rectangles, so its bounding box stands in for it.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(shared, &x0, &y0, &x1, &y1);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  }
  cairo_rectangle_list_destroy(clip);
  cairo_clip(cr);
  cairo_set_antialias(cr, cairo_get_antialias(shared));
  return cr;
}

void EndControlDrawing(CGContextRef context, cairo_t* cr)
{
  // A null cr means BeginControlDrawing opened nothing, so there is no shared drawing to end
  // either.
  if (cr == nullptr)
    return;
  cairo_destroy(cr);
  CGContextEndCairoDrawing(context);
}

// Copies well-formed sequences and puts U+FFFD for each broken one. E2 82 41 breaks at the third
// byte: two bytes are consumed, one replacement is written and 41 is read again as "A".
std::string ValidUtf8(std::string const& text)
{
  static char const kReplacement[] = "\xEF\xBF\xBD";
  std::string valid;
  valid.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned long c = 0, minimum = 0;
    if (lead < 0x80)
      length = 1, c = lead;
    else if (lead >= 0xC2 && lead <= 0xDF)
      length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
      length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
      length = 4, c = lead & 0x07, minimum = 0x10000;
    std::size_t consumed = 1;  // a bad lead byte alone
    bool good = length != 0;
    for (std::size_t k = 1; good && k < length; ++k)
    {
      if (i + k >= size || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
      {
        good = false;
        consumed = k;  // the byte that breaks the sequence starts the next one
      }
      else
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // Well-shaped bytes can still be wrong: E0 80 80 is overlong (0 is below 0x800), ED A0 80 is
    // the surrogate D800 and F4 90 80 80 is 0x110000. Each gives one replacement for the whole
    // sequence.
    if (good && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
    {
      good = false;
      consumed = length;
    }
    if (good)
      valid.append(text, i, length);
    else
      valid += kReplacement;
    i += good ? length : consumed;
  }
  return valid;
}

namespace {

// The interface font at each size and weight asked for, kept for the process.
struct SFonts
{
  ~SFonts()
  {
    for (auto& entry : mFonts)
      CTFontRelease(entry.second);
  }
  std::map<std::pair<double, bool>, CTFontRef> mFonts;
};

// The cache owns the returned font, so callers must not release it.
CTFontRef InterfaceFont(double size, bool bold)
{
  static SFonts fonts;
  CTFontRef& font = fonts.mFonts[{size, bold}];
  if (font == nullptr)
  {
    CTFontRef regular = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, size, nullptr);
    // Either branch gives the cache a reference of its own; the one from creating the regular font
    // is dropped right after.
    font = bold ? CTFontCreateCopyWithSymbolicTraits(regular, size, nullptr, kCTFontBoldTrait, kCTFontBoldTrait)
                : CTFontRetain(regular);
    CTFontRelease(regular);
  }
  return font;
}

bool gRecording = false;
std::vector<SControlTextLayout> gRecorded;

} // namespace

// mLine is built from mText, so the class has to declare mText first.
CControlText::CControlText(std::string const& text, double size, bool bold)
    : mText(ValidUtf8(text)), mSize(size), mBold(bold),
      mLine(CTLineCreateWithText(mText.c_str(), InterfaceFont(size, bold), nullptr, 0))
{
}

CControlText::~CControlText()
{
  CTLineRelease(mLine);
}

double CControlText::Width() const
{
  return CTLineGetTypographicBounds(mLine, nullptr, nullptr, nullptr);
}

void CControlText::Draw(cairo_t* cr, double x, double y) const
{
  CTLineDrawWithCairo(mLine, cr, x, y);
  if (!gRecording)
    return;
  SControlTextLayout layout;
  layout.mText = mText;
  layout.mSize = mSize;
  layout.mBold = mBold;
  layout.mUnknownGlyphs = CTLineGetUnknownGlyphCount(mLine);
  layout.mRightToLeft = CTLineIsRightToLeft(mLine);
  // The first call, without a buffer, asks only for the count.
  layout.mBoxes.resize(CTLineGetCharacterBoxes(mLine, nullptr, 0));
  CTLineGetCharacterBoxes(mLine, layout.mBoxes.data(), layout.mBoxes.size());
  gRecorded.push_back(layout);
}

double CControlText::CaretX(std::size_t index) const
{
  return CTLineGetOffsetForStringIndex(mLine, static_cast<CFIndex>(std::min(index, mText.size())), nullptr);
}

std::size_t CControlText::IndexAt(double x) const
{
  // A negative index becomes 0 before the cast, which would otherwise make it huge.
  const CFIndex index = CTLineGetStringIndexForPosition(mLine, CGPoint{x, 0});
  return std::min(static_cast<std::size_t>(std::max<CFIndex>(0, index)), mText.size());
}

} // namespace Private

void RecordControlTexts(bool on)
{
  // Switching either way clears the list, so take the texts before turning recording off.
  Private::gRecording = on;
  Private::gRecorded.clear();
}

std::vector<SControlTextLayout> TakeControlTexts()
{
  std::vector<SControlTextLayout> taken;
  taken.swap(Private::gRecorded);
  return taken;
}

} // namespace AppKit
} // namespace Platform
