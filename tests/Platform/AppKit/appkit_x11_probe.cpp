// appkit_x11_probe: windows of the AppKit stand-in for the tests that drive a display with xdotool. Each
// mode shows one window named "probe" (prints "ready" once it is up) and logs what the user did.
//
//   appkit_x11_probe redraw        a view redrawn on every pass of the loop and every drag; prints "closed"
//                                  when the window is closed, then runs on a moment and exits 0
//   appkit_x11_probe field [TEXT]  a text field (focused, holding TEXT), Cancel and the default button OK; a
//                                  click or key on a button prints "ok: TEXT" or "cancel" and ends
//   appkit_x11_probe dialog        two text fields (the upper one focused) over the same buttons: OK prints
//                                  "ok: UPPER | LOWER"; a key that reaches the window prints "window key: C"
//                                  and Escape there ends it, as a dialog closed by Escape
//   appkit_x11_probe modal         a window "main" logging its clicks ("main click") under a modal panel named
//                                  "probe" with a button Done that ends the modal loop ("modal ended"); the
//                                  main window then stays up a moment and the probe ends
//   appkit_x11_probe tooltip       a view whose left half has the tool tip "Gain"; closed by the window system
//   appkit_x11_probe menu          a pop-up button (the window's top 40 rows) over a menu of 200 presets
//                                  ("Preset 1" to "Preset 200"); a chosen item prints "chosen: TITLE" and ends
//   appkit_x11_probe save FOLDER   a save panel in FOLDER; prints "saved: PATH" or "cancelled" and ends
//   appkit_x11_probe alert TITLE   a message box whose headline (its title) is TITLE, the child of a window
//                                  "owner"; prints "answered" and ends when it is answered
//   appkit_x11_probe bind TEXT     binds each character of TEXT that no key gives to a free key code, as a
//                                  keyboard layout of that script would (xdotool then types them with no
//                                  remapping of its own, which a slow client may see only after it ends)
//
// --locale first sets the locale from the environment, as a host may have done.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <X11/Xlib.h>

#include <set>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"
#include "Platform/AppKit/FilePanels.h"

namespace {

bool gDone = false;
int gRedraws = 0;

void Say(std::string const& line)
{
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

SEL Sel(char const* name)
{
  return sel_registerName(name);
}

void Run(double seconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
}

id NewWindow(Class cls, double width, double height)
{
  id window = NSWindowNew(cls, NSMakeRect(100, 200, width, height), NSTitledWindowMask | NSClosableWindowMask);
  id title = NSStringNew("probe");
  ObjCSend<void, id>(window, "setTitle:", title);
  objc_release(title);
  return window;
}

Class WindowClass()
{
  Class cls = objc_allocateClassPair(NSClass("NSWindow"), "ProbeWindow", 0);
  class_addMethod(cls, Sel("close"), ObjCImp(+[](id self, SEL selector) {
                    if (!gDone)
                      Say("closed");
                    gDone = true;
                    objc_super super{self, class_getSuperclass(object_getClass(self))};
                    ObjCSendSuper(&super, selector);
                  }),
                  "v@:");
  objc_registerClassPair(cls);
  return cls;
}

int Redraw()
{
  Class viewClass = objc_allocateClassPair(NSClass("NSView"), "ProbeRedrawView", 0);
  class_addMethod(viewClass, Sel("drawRect:"), ObjCImp(+[](id self, SEL, CGRect) {
                    CGContextRef context = NSGraphicsContextCurrentPort();
                    const double shade = (gRedraws++ % 50) / 50.0;
                    CGContextSetRGBFillColor(context, shade, 0.3, 1.0 - shade, 1.0);
                    CGContextFillRect(context, ObjCSend<CGRect>(self, "bounds"));
                  }),
                  "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  class_addMethod(viewClass, Sel("mouseDragged:"), ObjCImp(+[](id self, SEL, id) {
                    ObjCSend<void, BOOL>(self, "setNeedsDisplay:", YES);
                  }),
                  "v@:@");
  objc_registerClassPair(viewClass);
  id window = NewWindow(WindowClass(), 400, 300);
  id view = NSViewNew(viewClass, NSMakeRect(0, 0, 400, 300));
  ObjCSend<void, id>(window, "setContentView:", view);
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  Say("ready");
  while (!gDone)
  {
    ObjCSend<void, BOOL>(view, "setNeedsDisplay:", YES);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.005, true);
  }
  Run(0.5);
  objc_release(view);
  objc_release(window);
  Say("lived");
  return 0;
}

id gField = nullptr;
id gLowerField = nullptr;

id AddButton(id window, char const* title, NSRect frame, id target, char const* action)
{
  id button = NSViewNew(NSClass("NSButton"), frame);
  id text = NSStringNew(title);
  ObjCSend<void, id>(button, "setTitle:", text);
  objc_release(text);
  ObjCSend<void, id>(button, "setTarget:", target);
  ObjCSend<void, SEL>(button, "setAction:", Sel(action));
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", button);
  objc_release(button);
  return button;
}

int Field(bool dialog, char const* text)
{
  Class targetClass = objc_allocateClassPair(NSClass("NSObject"), "ProbeTarget", 0);
  class_addMethod(targetClass, Sel("ok:"), ObjCImp(+[](id, SEL, id) {
                    std::string line = std::string("ok: ") + NSStringUTF8(ObjCSend<id>(gField, "stringValue"));
                    if (gLowerField != nullptr)
                      line += std::string(" | ") + NSStringUTF8(ObjCSend<id>(gLowerField, "stringValue"));
                    Say(line);
                    gDone = true;
                  }),
                  "v@:@");
  class_addMethod(targetClass, Sel("cancel:"), ObjCImp(+[](id, SEL, id) {
                    Say("cancel");
                    gDone = true;
                  }),
                  "v@:@");
  objc_registerClassPair(targetClass);
  id target = class_createInstance(targetClass, 0);
  Class windowClass = WindowClass();
  class_addMethod(windowClass, Sel("keyDown:"), ObjCImp(+[](id, SEL, id event) {
                    const std::string characters = NSStringUTF8(ObjCSend<id>(event, "characters"));
                    Say("window key: " + (characters == "\x1b" ? std::string("Escape") : characters));
                    if (characters == "\x1b")
                      gDone = true;
                  }),
                  "v@:@");
  id window = NewWindow(windowClass, 400, dialog ? 150 : 120);
  gField = NSViewNew(NSClass("NSTextField"), NSMakeRect(10, dialog ? 110 : 80, 380, 24));
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", gField);
  if (dialog)
  {
    gLowerField = NSViewNew(NSClass("NSTextField"), NSMakeRect(10, 75, 380, 24));
    ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", gLowerField);
  }
  if (text != nullptr)
  {
    id value = NSStringNew(text);
    ObjCSend<void, id>(gField, "setStringValue:", value);
    objc_release(value);
  }
  AddButton(window, "Cancel", NSMakeRect(200, 10, 90, 26), target, "cancel:");
  id ok = AddButton(window, "OK", NSMakeRect(300, 10, 90, 26), target, "ok:");
  ObjCSend<void, id>(window, "setDefaultButtonCell:", ObjCSend<id>(ok, "cell"));
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  ObjCSend<BOOL, id>(window, "makeFirstResponder:", gField);
  Say("ready");
  while (!gDone)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  objc_release(gField);
  objc_release(gLowerField);
  objc_release(window);
  objc_release(target);
  return 0;
}

int Modal()
{
  Class viewClass = objc_allocateClassPair(NSClass("NSView"), "ProbeClickView", 0);
  class_addMethod(viewClass, Sel("mouseDown:"), ObjCImp(+[](id, SEL, id) { Say("main click"); }), "v@:@");
  objc_registerClassPair(viewClass);
  Class targetClass = objc_allocateClassPair(NSClass("NSObject"), "ProbeModalTarget", 0);
  class_addMethod(targetClass, Sel("done:"), ObjCImp(+[](id, SEL, id) { NSAppStopModalWithCode(1); }), "v@:@");
  objc_registerClassPair(targetClass);
  id target = class_createInstance(targetClass, 0);
  id main = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 300, 300, 200), NSTitledWindowMask);
  id title = NSStringNew("main");
  ObjCSend<void, id>(main, "setTitle:", title);
  objc_release(title);
  id view = NSViewNew(viewClass, NSMakeRect(0, 0, 300, 200));
  ObjCSend<void, id>(main, "setContentView:", view);
  objc_release(view);
  ObjCSend<void, id>(main, "makeKeyAndOrderFront:", nullptr);
  Run(0.3);
  id panel = NewWindow(NSClass("NSWindow"), 200, 100);
  ObjCSend<void, NSPoint>(panel, "setFrameOrigin:", NSPoint{400, 100});
  AddButton(panel, "Done", NSMakeRect(100, 10, 90, 26), target, "done:");
  Say("ready");
  NSAppRunModalForWindow(panel);
  Say("modal ended");
  ObjCSend<void, id>(panel, "orderOut:", nullptr);
  Run(1.0);
  objc_release(panel);
  objc_release(main);
  objc_release(target);
  return 0;
}

int ToolTip()
{
  Class ownerClass = objc_allocateClassPair(NSClass("NSObject"), "ProbeToolTipOwner", 0);
  class_addMethod(ownerClass, Sel("view:stringForToolTip:point:userData:"),
                  ObjCImp(+[](id, SEL, id, NSInteger, CGPoint, void*) -> id {
                    static id const text = NSStringNew("Gain");
                    return text;
                  }),
                  "@@:@q{CGPoint=dd}^v");
  objc_registerClassPair(ownerClass);
  id owner = class_createInstance(ownerClass, 0);
  id window = NewWindow(WindowClass(), 300, 100);
  id view = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 300, 100));
  ObjCSend<void, id>(window, "setContentView:", view);
  ObjCSend<NSInteger, NSRect, id, void*>(view, "addToolTipRect:owner:userData:", NSMakeRect(0, 0, 150, 100), owner,
                                         nullptr);
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  Say("ready");
  while (!gDone)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  objc_release(view);
  objc_release(window);
  objc_release(owner);
  return 0;
}

int Menu()
{
  Class targetClass = objc_allocateClassPair(NSClass("NSObject"), "ProbeMenuTarget", 0);
  class_addMethod(targetClass, Sel("choose:"), ObjCImp(+[](id, SEL, id item) {
                    Say(std::string("chosen: ") + NSStringUTF8(ObjCSend<id>(item, "title")));
                    gDone = true;
                  }),
                  "v@:@");
  objc_registerClassPair(targetClass);
  id target = class_createInstance(targetClass, 0);
  id window = NewWindow(WindowClass(), 300, 100);
  id popUp = NSViewNew(NSClass("NSPopUpButton"), NSMakeRect(10, 60, 200, 40));
  ObjCSend<void, id>(ObjCSend<id>(window, "contentView"), "addSubview:", popUp);
  id menu = ObjCSend<id>(popUp, "menu");
  for (int i = 1; i <= 200; ++i)
  {
    id item = NSMenuItemNew(("Preset " + std::to_string(i)).c_str(), Sel("choose:"), "");
    ObjCSend<void, id>(item, "setTarget:", target);
    ObjCSend<void, id>(menu, "addItem:", item);
    objc_release(item);
  }
  ObjCSend<void, id>(window, "makeKeyAndOrderFront:", nullptr);
  Say("ready");
  while (!gDone)
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true);
  objc_release(popUp);
  objc_release(window);
  objc_release(target);
  return 0;
}

int Save(char const* folder)
{
  id panel = NSSavePanelNew();
  id title = NSStringNew("probe");
  ObjCSend<void, id>(panel, "setTitle:", title);
  objc_release(title);
  id directory = NSStringNew(folder);
  Say("ready");
  const NSInteger answer = ObjCSend<NSInteger, id, id>(panel, "runModalForDirectory:file:", directory, nullptr);
  if (answer == NSOKButton)
    Say(std::string("saved: ") + NSStringUTF8(ObjCSend<id>(panel, "filename")));
  else
    Say("cancelled");
  objc_release(directory);
  objc_release(panel);
  return 0;
}

int Alert(char const* headline)
{
  id owner = NewWindow(WindowClass(), 400, 300);
  id name = NSStringNew("owner");
  ObjCSend<void, id>(owner, "setTitle:", name);
  objc_release(name);
  ObjCSend<void, id>(owner, "makeKeyAndOrderFront:", nullptr);
  id alert = NSAlertNew();
  id message = NSStringNew(headline);
  ObjCSend<void, id>(alert, "setMessageText:", message);
  objc_release(message);
  ObjCSend<void, id, NSInteger>(owner, "addChildWindow:ordered:", ObjCSend<id>(alert, "window"), 1);
  Say("ready");
  ObjCSend<NSModalResponse>(alert, "runModal");
  objc_release(alert);
  objc_release(owner);
  Say("answered");
  return 0;
}

int Bind(std::string const& text)
{
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return 1;
  int low = 0, high = 0, per = 0;
  XDisplayKeycodes(display, &low, &high);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per);
  std::set<KeySym> present;
  std::vector<int> free;
  for (int code = low; code <= high; ++code)
  {
    bool empty = true;
    for (int i = 0; i < per; ++i)
    {
      const KeySym sym = map[(code - low) * per + i];
      if (sym == NoSymbol)
        continue;
      empty = false;
      if (i < 2)  // typed with or without Shift
        present.insert(sym);
    }
    if (empty)
      free.push_back(code);
  }
  XFree(map);
  std::set<KeySym> wanted;
  for (std::size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned long c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    if (c >= 0x80)
      wanted.insert(c < 0x100 ? c : 0x01000000UL | c);
  }
  std::size_t next = 0;
  for (KeySym sym : wanted)
  {
    if (present.count(sym) != 0)
      continue;
    if (next == free.size())
      return 1;
    XChangeKeyboardMapping(display, free[next++], 1, &sym, 1);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  int first = 1;
  if (argc > first && std::strcmp(argv[first], "--locale") == 0)
  {
    std::setlocale(LC_ALL, "");
    ++first;
  }
  if (argc <= first)
  {
    std::fprintf(stderr, "usage: appkit_x11_probe [--locale] redraw | field | save FOLDER\n");
    return 2;
  }
  const std::string mode = argv[first];
  if (mode == "bind" && argc > first + 1)
    return Bind(argv[first + 1]);
  NSApplicationLoad();
  if (Platform::AppKit::IsHeadless())
  {
    std::fprintf(stderr, "appkit_x11_probe: no display\n");
    return 2;
  }
  if (mode == "redraw")
    return Redraw();
  if (mode == "field" || mode == "dialog")
    return Field(mode == "dialog", argc > first + 1 ? argv[first + 1] : nullptr);
  if (mode == "modal")
    return Modal();
  if (mode == "tooltip")
    return ToolTip();
  if (mode == "menu")
    return Menu();
  if (mode == "alert" && argc > first + 1)
    return Alert(argv[first + 1]);
  if (mode == "save" && argc > first + 1)
    return Save(argv[first + 1]);
  std::fprintf(stderr, "appkit_x11_probe: unknown mode %s\n", mode.c_str());
  return 2;
}
