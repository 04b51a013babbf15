// The content of an alert's panel: the headline, the text and the buttons (first on the right; OK when the
// alert has none), drawn by the panel's view; the panel is sized to the wrapped text and centred on the key
// window, and stays on the screen: at most the screen's size less a margin, its text cut with a line that
// counts the lines left out, its buttons always shown. A click on a button or Return (the first button)
// ends the alert's modal loop.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;
using Platform::AppKit::SAlertInfo;

namespace {

char const* const kAlertVariable = "_alert";
const double kButtonWidth = 90, kButtonHeight = 26, kMargin = 16, kMinWidth = 420, kMaxWidth = 640;
const double kMessageSize = 14, kMessageLine = 18, kInformativeSize = 12, kInformativeLine = 15;
// Kept free around a panel on each side of the screen.
const double kScreenMargin = 40;

SAlertInfo const* Info(id view)
{
  void* alert = nullptr;
  object_getInstanceVariable(view, kAlertVariable, &alert);
  return alert != nullptr ? &StateOf<SAlertState>(static_cast<id>(alert))->mInfo : nullptr;
}

// The buttons shown: the alert's, or OK when it has none (as the platform does).
std::vector<std::string> Buttons(SAlertInfo const& info)
{
  return info.mButtons.empty() ? std::vector<std::string>{"OK"} : info.mButtons;
}

// Measures text in the panel's font.
struct SMeasure
{
  double Width(std::string const& text, double size, bool bold) const
  {
    return CControlText(text, size, bold).Width();
  }
};

// The byte length of the longest start of text (whole characters, at least one) at most width wide. A text
// tens of thousands of pixels wide is never measured whole (the shaper's sums overflow there): starts of
// doubling length are measured until one is too wide, then the length is halved down to the one that fits.
std::size_t FittingStart(std::string const& text, double size, bool bold, double width)
{
  SMeasure measure;
  const std::size_t kShort = 256;  // bytes: measured whole
  if (text.size() <= kShort && measure.Width(text, size, bold) <= width)
    return text.size();
  auto boundary = [&](std::size_t n) {
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      ++n;
    return std::min(n, text.size());
  };
  std::size_t fits = 0, over = text.size() + 1;
  for (std::size_t n = boundary(1);; n = boundary(n * 2))
  {
    if (measure.Width(text.substr(0, n), size, bold) > width)
    {
      over = n;
      break;
    }
    fits = n;
    if (n >= text.size())
      return n;
  }
  for (;;)
  {
    const std::size_t middle = boundary(fits + (over - fits) / 2);
    if (middle <= fits || middle >= over)
      break;
    if (measure.Width(text.substr(0, middle), size, bold) <= width)
      fits = middle;
    else
      over = middle;
  }
  return fits > 0 ? fits : boundary(1);
}

bool Fits(std::string const& text, double size, bool bold, double width)
{
  return FittingStart(text, size, bold, width) >= text.size();
}

// The text's lines: its own line feeds, then words wrapped at width (a longer word broken where it must).
std::vector<std::string> Wrap(std::string const& text, double size, bool bold, double width)
{
  std::vector<std::string> lines;
  std::string const valid = ValidUtf8(text);
  std::size_t start = 0;
  while (start <= valid.size())
  {
    std::size_t end = valid.find('\n', start);
    if (end == std::string::npos)
      end = valid.size();
    std::string paragraph = valid.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r')
      paragraph.pop_back();
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size())
    {
      std::size_t space = paragraph.find(' ', at);
      if (space == std::string::npos)
        space = paragraph.size();
      std::string word = paragraph.substr(at, space - at);
      std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && !Fits(candidate, size, bold, width))
      {
        lines.push_back(line);
        candidate = word;
      }
      // A word wider than the line is broken between characters.
      for (std::size_t cut = FittingStart(candidate, size, bold, width); cut < candidate.size();
           cut = FittingStart(candidate, size, bold, width))
      {
        lines.push_back(candidate.substr(0, cut));
        candidate = candidate.substr(cut);
      }
      line = candidate;
      at = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

struct SLayout
{
  double mWidth = kMinWidth, mHeight = 150;
  std::vector<std::string> mMessage, mInformative;
  std::vector<double> mButtonWidths;
};

// The line that stands for the lines a panel leaves out.
std::string LeftOutLine(std::size_t count)
{
  return "(" + std::to_string(count) + (count == 1 ? " more line" : " more lines") + " not shown)";
}

// Keeps the lines that fit in height (the message first, then the informative text), the last one kept
// giving way to a line that counts those left out.
void CutToHeight(SLayout& layout, double height)
{
  const double text = layout.mMessage.size() * kMessageLine +
                      (layout.mInformative.empty() ? 0.0 : 8 + layout.mInformative.size() * kInformativeLine);
  if (text <= height)
    return;
  std::size_t leftOut = 0;
  auto const room = [&](std::size_t messageLines) {
    return height - messageLines * kMessageLine - 8 - kInformativeLine;  // for the informative lines kept
  };
  std::size_t messageLines = layout.mMessage.size();
  while (messageLines > 0 && room(messageLines) < 0)
    --messageLines;
  leftOut += layout.mMessage.size() - messageLines;
  layout.mMessage.resize(messageLines);
  const double left = std::max(0.0, room(messageLines));
  const std::size_t informativeLines =
      leftOut > 0 ? 0 : std::min(layout.mInformative.size(), static_cast<std::size_t>(left / kInformativeLine));
  leftOut += layout.mInformative.size() - informativeLines;
  layout.mInformative.resize(informativeLines);
  layout.mInformative.push_back(LeftOutLine(leftOut));
}

SLayout LayOut(SAlertInfo const& info)
{
  SLayout layout;
  SMeasure measure;
  const NSRect screen = NSScreenMainFrame();
  const double maxWidth =
      std::max(2 * kMargin + kButtonWidth, std::min(kMaxWidth, screen.size.width - 2 * kScreenMargin));
  const double maxHeight = std::max(150.0, screen.size.height - 2 * kScreenMargin);
  std::vector<std::string> const buttons = Buttons(info);
  double buttonsWidth = kMargin;
  for (std::string const& title : buttons)
  {
    layout.mButtonWidths.push_back(std::max(kButtonWidth, std::ceil(measure.Width(title, 12, false)) + 20));
    buttonsWidth += layout.mButtonWidths.back() + 8;
  }
  // The widest of the text's own lines, as far as the widest box holds it.
  const double maxText = maxWidth - 2 * kMargin - 1;
  double widest = 0;
  for (auto const& [text, size, bold] : {std::make_tuple(info.mMessageText, kMessageSize, true),
                                         std::make_tuple(info.mInformativeText, kInformativeSize, false)})
  {
    std::string const valid = ValidUtf8(text);
    for (std::size_t start = 0; start <= valid.size();)
    {
      std::size_t end = std::min(valid.find('\n', start), valid.size());
      std::string const line = valid.substr(start, end - start);
      widest = std::max(widest, Fits(line, size, bold, maxText) ? measure.Width(line, size, bold) : maxText);
      start = end + 1;
    }
  }
  layout.mWidth =
      std::min(maxWidth, std::max({kMinWidth, std::ceil(widest) + 2 * kMargin + 1, buttonsWidth + kMargin}));
  const double textWidth = layout.mWidth - 2 * kMargin;
  layout.mMessage = Wrap(info.mMessageText, kMessageSize, true, textWidth);
  layout.mInformative = info.mInformativeText.empty() ? std::vector<std::string>()
                                                      : Wrap(info.mInformativeText, kInformativeSize, false, textWidth);
  CutToHeight(layout, maxHeight - (kMargin + kMargin + kButtonHeight + kMargin));
  const double text = kMargin + layout.mMessage.size() * kMessageLine +
                      (layout.mInformative.empty() ? 0.0 : 8 + layout.mInformative.size() * kInformativeLine);
  layout.mHeight = std::min(maxHeight, std::max(150.0, std::ceil(text + kMargin + kButtonHeight + kMargin)));
  return layout;
}

// Button i in the view's flipped coordinates, the first on the right.
CGRect ButtonRect(id view, SAlertInfo const& info, int index)
{
  const CGRect bounds = ObjCSend<CGRect>(view, "bounds");
  SLayout const layout = LayOut(info);
  double right = bounds.size.width - kMargin;
  for (int i = 0; i < index; ++i)
    right -= layout.mButtonWidths[static_cast<std::size_t>(i)] + 8;
  const double width = layout.mButtonWidths[static_cast<std::size_t>(index)];
  return CGRectMake(right - width, bounds.size.height - kMargin - kButtonHeight, width, kButtonHeight);
}

void DrawText(cairo_t* cr, std::string const& text, double x, double y, double size, bool bold)
{
  CControlText(text, size, bold).Draw(cr, x, y);
}

void PanelDrawRect(id self, SEL, CGRect)
{
  SAlertInfo const* info = Info(self);
  if (info == nullptr)
    return;
  CGContextRef context = NSGraphicsContextCurrentPort();
  cairo_t* cr = BeginControlDrawing(context);
  if (cr == nullptr)
    return;
  SLayout const layout = LayOut(*info);
  cairo_set_source_rgb(cr, 0, 0, 0);
  double y = kMargin + 12;
  for (std::string const& line : layout.mMessage)
  {
    DrawText(cr, line, kMargin, y, kMessageSize, true);
    y += kMessageLine;
  }
  y += 8;
  for (std::string const& line : layout.mInformative)
  {
    DrawText(cr, line, kMargin, y, kInformativeSize, false);
    y += kInformativeLine;
  }
  std::vector<std::string> const buttons = Buttons(*info);
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
  {
    const CGRect r = ButtonRect(self, *info, i);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_source_rgb(cr, i == 0 ? 0.75 : 0.95, i == 0 ? 0.85 : 0.95, i == 0 ? 1.0 : 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawText(cr, buttons[static_cast<std::size_t>(i)], r.origin.x + 10, r.origin.y + 17, 12, false);
  }
  EndControlDrawing(context, cr);
}

void PanelMouseDown(id self, SEL, id event)
{
  SAlertInfo const* info = Info(self);
  if (info == nullptr)
    return;
  const CGPoint p = ObjCSend<CGPoint, CGPoint, id>(self, "convertPoint:fromView:",
                                                   ObjCSend<CGPoint>(event, "locationInWindow"), nullptr);
  for (int i = 0; i < static_cast<int>(Buttons(*info).size()); ++i)
    if (NSPointInRect(p, ButtonRect(self, *info, i)))
      NSAppEndSheet(ObjCSend<id>(self, "window"), NSAlertFirstButtonReturn + i);
}

void PanelKeyDown(id self, SEL, id event)
{
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  if (characters == "\r" || characters == "\n")
    NSAppEndSheet(ObjCSend<id>(self, "window"), NSAlertFirstButtonReturn);
  // Escape is the key equivalent of a button titled Cancel, as the platform gives it.
  SAlertInfo const* info = Info(self);
  if (characters == "\x1b" && info != nullptr)
    for (std::size_t i = 0; i < info->mButtons.size(); ++i)
      if (info->mButtons[i] == "Cancel")
      {
        NSAppEndSheet(ObjCSend<id>(self, "window"), NSAlertFirstButtonReturn + static_cast<NSModalResponse>(i));
        return;
      }
}

BOOL Yes(id, SEL)
{
  return YES;
}

Class PanelViewClass()
{
  static Class const cls = [] {
    Class made = objc_allocateClassPair(NSClass("NSView"), "NSAlertPanelView", 0);
    class_addIvar(made, kAlertVariable, sizeof(void*), 3, "@");
    class_addMethod(made, sel_registerName("drawRect:"), ObjCImp(PanelDrawRect), "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
    class_addMethod(made, sel_registerName("mouseDown:"), ObjCImp(PanelMouseDown), "v@:@");
    class_addMethod(made, sel_registerName("keyDown:"), ObjCImp(PanelKeyDown), "v@:@");
    class_addMethod(made, sel_registerName("isFlipped"), ObjCImp(Yes), "c@:");
    class_addMethod(made, sel_registerName("acceptsFirstResponder"), ObjCImp(Yes), "c@:");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

void LayOutAlertPanel(id window, id owner, id alert)
{
  SLayout const layout = LayOut(StateOf<SAlertState>(alert)->mInfo);
  ObjCSend<void, NSRect, BOOL>(window, "setFrame:display:", CentredOnScreen(owner, layout.mWidth, layout.mHeight), YES);
  if (id view = ObjCSend<id>(window, "contentView"))
    ObjCSend<void, NSRect>(view, "setFrame:", NSMakeRect(0, 0, layout.mWidth, layout.mHeight));
}

void InstallAlertPanelContent(id window, id alert)
{
  const CGRect frame = ObjCSend<CGRect>(window, "frame");
  id view = NSViewNew(PanelViewClass(), CGRectMake(0, 0, frame.size.width, frame.size.height));
  object_setInstanceVariable(view, kAlertVariable, alert);
  ObjCSend<void, id>(window, "setContentView:", view);
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", view);
  objc_release(view);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform
