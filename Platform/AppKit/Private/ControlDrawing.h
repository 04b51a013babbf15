#pragma once
// What every stand-in control draws with: its own cairo state over the display pass's target (so that no
// control's drawing can stop another's), and text that is always valid UTF-8, laid out by the text library
// (a fallback font for each character the interface font lacks, shaping, bidirectional order).

#include <cstddef>
#include <string>

#include <cairo.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/CoreText/CoreText.h"

namespace Platform {
namespace AppKit {
namespace Private {

// A cairo context of its own over context's target, with the context's user space and clip; null for a
// null context. Each call is followed by EndControlDrawing.
cairo_t* BeginControlDrawing(CGContextRef context);
void EndControlDrawing(CGContextRef context, cairo_t* cr);

// text with each invalid UTF-8 sequence (a stray byte, a truncated or overlong sequence, a surrogate)
// replaced by U+FFFD.
std::string ValidUtf8(std::string const& text);

// A control's text (made valid UTF-8) laid out on one line in the interface font at size points.
class CControlText
{
public:
  CControlText(std::string const& text, double size, bool bold = false);
  ~CControlText();
  CControlText(CControlText const&) = delete;
  CControlText& operator=(CControlText const&) = delete;

  std::string const& Text() const { return mText; }
  double Width() const;
  // Draws the text with its baseline origin at (x, y) of cr's user space (y down) in cr's source.
  void Draw(cairo_t* cr, double x, double y) const;
  // The x of the caret before the byte offset index, from the text's origin.
  double CaretX(std::size_t index) const;
  // The caret position (a byte offset between whole characters) nearest to x.
  std::size_t IndexAt(double x) const;

private:
  std::string mText;
  double mSize;
  bool mBold;
  CTLineRef mLine;
};

} // namespace Private
} // namespace AppKit
} // namespace Platform
