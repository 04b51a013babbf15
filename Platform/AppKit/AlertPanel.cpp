// The content of an alert's panel: the headline, the text and the buttons (first on the right), drawn by
// the panel's view; a click on a button or Return (the first button) ends the alert's modal loop.
#include <string>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/AppKit/Private/ControlDrawing.h"
#include "Platform/CoreGraphics/CGCairo.h"

using namespace Platform::AppKit::Private;
using Platform::AppKit::SAlertInfo;

namespace {

char const* const kAlertVariable = "_alert";
const double kButtonWidth = 90, kButtonHeight = 26, kMargin = 16;

SAlertInfo const* Info(id view)
{
  void* alert = nullptr;
  object_getInstanceVariable(view, kAlertVariable, &alert);
  return alert != nullptr ? &StateOf<SAlertState>(static_cast<id>(alert))->mInfo : nullptr;
}

// Button i in the view's flipped coordinates.
CGRect ButtonRect(id view, int index)
{
  const CGRect bounds = ObjCSend<CGRect>(view, "bounds");
  const double x = bounds.size.width - kMargin - (index + 1) * kButtonWidth - index * 8;
  return CGRectMake(x, bounds.size.height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}

void DrawText(cairo_t* cr, std::string const& text, double x, double y, double size, bool bold)
{
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, ValidUtf8(text).c_str());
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
  cairo_set_source_rgb(cr, 0, 0, 0);
  DrawText(cr, info->mMessageText, kMargin, 30, 14, true);
  DrawText(cr, info->mInformativeText, kMargin, 56, 12, false);
  for (int i = 0; i < static_cast<int>(info->mButtons.size()); ++i)
  {
    const CGRect r = ButtonRect(self, i);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_set_source_rgb(cr, i == 0 ? 0.75 : 0.95, i == 0 ? 0.85 : 0.95, i == 0 ? 1.0 : 0.95);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawText(cr, info->mButtons[static_cast<std::size_t>(i)], r.origin.x + 8, r.origin.y + 17, 12, false);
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
  for (int i = 0; i < static_cast<int>(info->mButtons.size()); ++i)
    if (NSPointInRect(p, ButtonRect(self, i)))
      NSAppEndSheet(ObjCSend<id>(self, "window"), NSAlertFirstButtonReturn + i);
}

void PanelKeyDown(id self, SEL, id event)
{
  const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
  if (characters == "\r" || characters == "\n")
    NSAppEndSheet(ObjCSend<id>(self, "window"), NSAlertFirstButtonReturn);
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
