// appkit_demo: a window of three views of a run-time NSView subclass made with the toolkit's class
// installers. Each view fills its bounds with its colour, logs its mouse and key messages to standard
// output and changes colour when clicked. A right click opens a pop-up menu of colours (with a sub-menu)
// at the pointer; the choice, or "none" when the menu is dismissed, is logged.
//
//   appkit_demo [--out FILE.png] [--click N]
//
// --out paints the window headless and writes it as PNG (after clicking view N, 1 to 3, when asked);
// without it, on a display, the window stays up until it is closed.

#include <cstdio>
#include <cstring>
#include <string>

#include "Corvel/Core/ICommand.h"
#include "Corvel/GUI/OSX/ObjCClasses.h"
#include "Platform/AppKit/AppKit.h"

namespace {

using namespace Corvel::GUI::Private;

// Shows how plain C++ functions become methods of Objective-C classes made at run time. main has
// BuildDemoView and BuildDemoWindow fill the two classes, creates the window and views, and stores
// in each view a pointer to its SViewData, which lives in an array local to main. The handlers
// that draw or log reach that state through Data, unchecked, so the pointer must be set before a
// view draws or gets an event. A handler that changes mColor asks for a redraw, and DrawRect then
// paints it. mIndex counts from 1, while mColor is a row of kColors, from 0.
struct SViewData
{
  int mIndex;
  int mColor;
};

char const* const kDataVariable = "m_demoData";
const double kColors[][3] = {{0.20, 0.40, 0.80}, {0.25, 0.65, 0.30}, {0.90, 0.55, 0.15}, {0.85, 0.15, 0.20}};
const int kViewCount = 3;
// The window size follows from the rest: 20 + 3 * (100 + 20) = 380 wide and 20 + 80 + 20 = 120
// high.
const double kViewWidth = 100, kViewHeight = 80, kGap = 20, kWindowWidth = 380, kWindowHeight = 120;

SViewData* Data(id view)
{
  void* data = nullptr;
  object_getInstanceVariable(view, kDataVariable, &data);
  return static_cast<SViewData*>(data);
}

void Log(id view, char const* message, std::string const& detail)
{
  std::printf("view %d %s %s\n", Data(view)->mIndex, message, detail.c_str());
  std::fflush(stdout);
}

void DrawRect(id self, SEL, CGRect)
{
  CGContextRef context = NSGraphicsContextCurrentPort();
  double const* color = kColors[Data(self)->mColor];
  CGContextSetRGBFillColor(context, color[0], color[1], color[2], 1.0);
  CGContextFillRect(context, ObjCSend<CGRect>(self, "bounds"));
}

std::string Location(id view, id event)
{
  // A null source view makes convertPoint:fromView: read the point as window coordinates. A click
  // at (70, 60) in the window lands at (50, 40) in view 1, whose origin is (20, 20); the casts
  // drop any fraction.
  const CGPoint local =
      ObjCSend<CGPoint, CGPoint, id>(view, "convertPoint:fromView:", ObjCSend<CGPoint>(event, "locationInWindow"), nullptr);
  char text[96];
  std::snprintf(text, sizeof(text), "at (%d, %d) clickCount %ld", static_cast<int>(local.x), static_cast<int>(local.y),
                static_cast<long>(ObjCSend<NSInteger>(event, "clickCount")));
  return text;
}

void MouseDown(id self, SEL, id event)
{
  Log(self, "mouseDown:", Location(self, event));
  SViewData* data = Data(self);
  // View 2 goes from colour 1 to 3 and back to 1. After a menu choice the second click restores
  // the starting colour, not the chosen one.
  data->mColor = data->mColor == 3 ? data->mIndex - 1 : 3;  // clicked views turn red, and back
  ObjCSend<void, BOOL>(self, "setNeedsDisplay:", YES);
  // Key events go to the first responder, so a click is what directs KeyDown to this view. It
  // needs AcceptsFirstResponder, as a plain NSView refuses.
  ObjCSend<BOOL, id>(ObjCSend<id>(self, "window"), "makeFirstResponder:", self);
}

void MouseUp(id self, SEL, id event)
{
  Log(self, "mouseUp:", Location(self, event));
}

void ScrollWheel(id self, SEL, id event)
{
  char text[32];
  std::snprintf(text, sizeof(text), "deltaY %+g", ObjCSend<CGFloat>(event, "deltaY"));
  Log(self, "scrollWheel:", text);
}

void KeyDown(id self, SEL, id event)
{
  Log(self, "keyDown:", std::string("\"") + NSStringUTF8(ObjCSend<id>(event, "characters")) + "\"");
}

// The colour menu: "Blue", "Green", a separator, "Orange", "Red", then "More" with "Reset".
struct SMenuChoice : Corvel::Core::TIArgCommand<int>
{
  void Execute(int index) override { mIndex = index; }
  int mIndex = -1;
};

// A null target makes an item without an action, as for the "More" entry that only carries a
// sub-menu. The menu owns the returned item, so the caller must not release it.
id AddItem(id menu, char const* title, id target)
{
  id text = OSXNewString(title);
  id empty = OSXNewString("");
  id item = ObjCSend<id, id, SEL, id>(menu, "addItemWithTitle:action:keyEquivalent:", text,
                                      target != nullptr ? GetMenuItemSelector() : nullptr, empty);
  ObjCSend<void, id>(item, "setTarget:", target);
  objc_release(text);
  objc_release(empty);
  return item;
}

void RightMouseDown(id self, SEL, id event)
{
  CAutoreleasePool pool;
  SMenuChoice choice, reset;
  id menu = NSMenuNew();
  id more = NSMenuNew();
  // Menu items do not retain their targets, so both targets, and the local commands they report
  // to, have to last until the menu is done.
  id target = OSXCreateMenuItemTarget(&choice, menu);
  id resetTarget = OSXCreateMenuItemTarget(&reset, more);
  AddItem(menu, "Blue", target);
  AddItem(menu, "Green", target);
  ObjCSend<void, id>(menu, "addItem:", NSMenuItemSeparator());
  AddItem(menu, "Orange", target);
  AddItem(menu, "Red", target);
  ObjCSend<void, id, id>(menu, "setSubmenu:forItem:", more, AddItem(menu, "More", nullptr));
  AddItem(more, "Reset", resetTarget);
  const CGPoint at =
      ObjCSend<CGPoint, CGPoint, id>(self, "convertPoint:fromView:", ObjCSend<CGPoint>(event, "locationInWindow"), nullptr);
  id cell = NSPopUpButtonCellNew("", false);
  ObjCSend<void, id>(cell, "setMenu:", menu);
  // Returns only once the menu is dismissed, so the two choices can be read right after it.
  ObjCSend<void, CGRect, id>(cell, "performClickWithFrame:inView:", CGRectMake(at.x, at.y, 10, 10), self);
  objc_release(cell);
  SViewData* data = Data(self);
  // Maps the position in the menu to a row of kColors. The separator takes position 2, so "Orange"
  // arrives as 3 and gives colour 2.
  const int colours[] = {0, 1, -1, 2, 3};
  if (choice.mIndex >= 0 && choice.mIndex < 5)
    data->mColor = colours[choice.mIndex];
  if (reset.mIndex == 0)
    data->mColor = data->mIndex - 1;
  char text[32];
  // Logs the menu position, not the colour; 100 marks "Reset", whose own position 0 would look
  // like "Blue".
  std::snprintf(text, sizeof(text), "%d", choice.mIndex >= 0 ? choice.mIndex : reset.mIndex >= 0 ? 100 : -1);
  Log(self, "menu:", choice.mIndex < 0 && reset.mIndex < 0 ? std::string("none") : std::string(text));
  ObjCSend<void, BOOL>(self, "setNeedsDisplay:", YES);
  objc_release(target);
  objc_release(resetTarget);
  objc_release(more);
  objc_release(menu);
}

BOOL AcceptsFirstResponder(id, SEL)
{
  return YES;
}

void BuildDemoView(Class cls)
{
  // The runtime takes new instance variables only before a class is registered. The encoding
  // describes a pointer to a struct of two ints and has to follow SViewData if its fields change.
  OSXAddPointerVariable(cls, kDataVariable, "^{SViewData=ii}");
  OSXAddMethodWithRect(cls, "drawRect:", DrawRect);
  OSXAddMethodWithObject(cls, "mouseDown:", MouseDown);
  OSXAddMethodWithObject(cls, "mouseUp:", MouseUp);
  OSXAddMethodWithObject(cls, "rightMouseDown:", RightMouseDown);
  OSXAddMethodWithObject(cls, "scrollWheel:", ScrollWheel);
  OSXAddMethodWithObject(cls, "keyDown:", KeyDown);
  OSXAddMethodReturningBool(cls, "acceptsFirstResponder", AcceptsFirstResponder);
}

int gClosed = 0;
void WindowClose(id self, SEL selector)
{
  gClosed = 1;
  // The lookup starts above the object's own class, here DemoWindow, so NSWindow's close runs with
  // the same receiver.
  objc_super super{self, class_getSuperclass(object_getClass(self))};
  ObjCSendSuper(&super, selector);
}
void BuildDemoWindow(Class cls)
{
  OSXAddMethodNoArgument(cls, "close", WindowClose);
}

} // namespace

int main(int argc, char** argv)
{
  char const* out = nullptr;
  int click = 0;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
      out = argv[++i];
    else if (std::strcmp(argv[i], "--click") == 0 && i + 1 < argc)
      click = std::atoi(argv[++i]);
    else
    {
      std::fprintf(stderr, "usage: appkit_demo [--out FILE.png] [--click N]\n");
      return 2;
    }
  }
  if (out != nullptr)
    Platform::AppKit::SetHeadless(true);
  CAutoreleasePool pool;
  Class viewClass = OSXGetOrCreateClass("DemoView", "NSView", true, BuildDemoView);
  Class windowClass = OSXGetOrCreateClass("DemoWindow", "NSWindow", true, BuildDemoWindow);
  id window = NSWindowNew(windowClass, NSMakeRect(200, 300, kWindowWidth, kWindowHeight),
                          NSTitledWindowMask | NSClosableWindowMask);
  id title = OSXNewString("appkit_demo");
  ObjCSend<void, id>(window, "setTitle:", title);
  objc_release(title);
  SViewData data[kViewCount];
  for (int i = 0; i < kViewCount; ++i)
  {
    data[i] = SViewData{i + 1, i};
    id view = NSViewNew(viewClass, NSMakeRect(kGap + i * (kViewWidth + kGap), kGap, kViewWidth, kViewHeight));
    object_setInstanceVariable(view, kDataVariable, &data[i]);
    ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", view);
    objc_release(view);
  }
  if (click >= 1 && click <= kViewCount)
  {
    // In window coordinates: view 2 gives x = 20 + 120 + 50 = 190 and y = 20 + 40 = 60.
    const CGPoint centre{kGap + (click - 1) * (kViewWidth + kGap) + kViewWidth / 2, kGap + kViewHeight / 2};
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseDown, centre, 1, 0);
    Platform::AppKit::PostMouseEvent(window, NSLeftMouseUp, centre, 1, 0);
  }
  int status = 0;
  if (out != nullptr)
  {
    if (!Platform::AppKit::WriteWindowPNG(window, out))
    {
      std::fprintf(stderr, "appkit_demo: cannot write %s\n", out);
      status = 1;
    }
  }
  else if (Platform::AppKit::IsHeadless())
  {
    std::fprintf(stderr, "appkit_demo: no display (DISPLAY is not set); use --out FILE.png\n");
    status = 1;
  }
  else
  {
    ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    // Each pass lasts at most 0.1 s or until one source is handled, so gClosed is seen soon after
    // WindowClose sets it.
    while (!gClosed)
      CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
  }
  objc_release(window);
  return status;
}
