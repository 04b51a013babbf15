#pragma once
// The C++ state behind the AppKit stand-in's objects. Every AppKit base class has one instance variable,
// right after the class pointer, holding a pointer to its state; run-time subclasses add theirs after it.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

struct _cairo_surface;

namespace Platform {
namespace AppKit {
namespace Private {

template <class S>
inline S* StateOf(id object)
{
  S* state;
  std::memcpy(&state, reinterpret_cast<char*>(object) + sizeof(objc_object), sizeof(state));
  return state;
}

inline void SetStateOf(id object, void* state)
{
  std::memcpy(reinterpret_cast<char*>(object) + sizeof(objc_object), &state, sizeof(state));
}

struct SStringState
{
  std::string mText;
};

struct SThreadState
{
  CFRunLoopRef mLoop = nullptr;
};

struct SCursorState
{
  std::string mName;
};

struct SColorState
{
  CGFloat mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 1;
  bool mPattern = false;
};

struct SEventState
{
  NSEventType mType = 0;
  NSPoint mLocation{0, 0};
  NSInteger mClickCount = 0;
  CGFloat mDeltaY = 0;
  std::string mCharacters;
  id mCharactersString = nullptr;  // made on first use, released with the event
  NSEventModifierFlags mModifiers = 0;
  unsigned short mKeyCode = 0;
  id mWindow = nullptr;
};

struct SAlertState
{
  SAlertInfo mInfo;
  id mWindow = nullptr;  // an NSPanel, owned
};

struct SViewState
{
  NSRect mFrame{{0, 0}, {0, 0}};
  id mSuperview = nullptr;       // not retained
  std::vector<id> mSubviews;     // retained, back to front
  id mContentOf = nullptr;       // the window whose content view this is, not retained
  bool mHidden = false;
  bool mNeedsDisplay = false;
  NSRect mDirty{{0, 0}, {0, 0}};
};

struct SWindowState
{
  NSRect mFrame{{0, 0}, {0, 0}};
  NSWindowStyleMask mStyle = 0;
  id mContentView = nullptr;     // retained
  std::string mTitle;
  CGFloat mAlpha = 1.0;
  bool mVisible = false;
  bool mKey = false;
  id mFirstResponder = nullptr;  // not retained
  id mParentWindow = nullptr;    // not retained
  std::vector<id> mChildren;     // not retained
  CGWindowLevel mLevel = 0;
  id mAlert = nullptr;           // the alert this panel shows, not retained
  void* mNative = nullptr;       // the window system's window, null headless
};

void CountSend(SEL selector);
id NewEvent(SEventState* state);

Class LoadViewClass(Class object);
Class LoadWindowClass(Class object);
void RegisterAlertWindow(id window, id alert);
void InstallAlertPanelContent(id window, id alert);

// The window system: headless (memory only) or X11.
NSRect WindowSystemScreenFrame();
void WindowSystemSetCursor(char const* name);
void WindowSystemShowAlert(id window, SAlertInfo const& info);
void WindowSystemWindowChanged(id window);   // frame, title, visibility or level changed
void WindowSystemWindowClosed(id window);
void WindowSystemWindowNeedsDisplay(id window);

} // namespace Private
} // namespace AppKit
} // namespace Platform
