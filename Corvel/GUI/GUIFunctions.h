#pragma once
// Portable entry points of the GUI layer: screen and widget geometry, window alpha, message boxes, cursors
// and system colours.

#include <cstdint>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"

namespace Corvel {
namespace GUI {

// A message box as the caller describes it: at most 4 buttons are shown; a time-out of 0 or less means
// none; type 2 error, 3 warning, anything else information.
struct SMessageBoxDescription
{
  void* mParent = nullptr;  // the native view or window the box stands on (null: none)
  char const* mText = nullptr;
  char const* mTitle = nullptr;
  char const* mButtons[4] = {nullptr, nullptr, nullptr, nullptr};
  int mButtonCount = 0;
  int mTimeout = 0;  // seconds
  int mType = 0;
};

Core::C2DPoint ScreenToClient(void* nativeView, Core::C2DPoint const& point);
void SetParentWidget(void* nativeView, void* nativeParent);
Core::C2DSize GetWidgetSize(void* nativeView);
void* GetParentWidgetHandle(void* nativeView);
void SetWindowAlpha(void* nativeWindow, float alpha);
bool IsWindowOpaque(void* nativeWindow);
Core::C2DPoint AdjustWindowPosition(Core::C2DPoint const& point);

void ShowInfoMessageBox(void* parent, char const* text, char const* title);
void ShowWarningMessageBox(void* parent, char const* text, char const* title);
void ShowErrorMessageBox(void* parent, char const* text, char const* title);
// The index of the button pressed (0 to 3), or -1 (time-out or another answer: the caller's default).
int ShowMessageBox(SMessageBoxDescription const& description);

void* GetCurrentCursor();
// Sets the cursor unless it already is the current one (a handle that is no cursor counts as null).
void SetCurrentCursor(void* nativeCursor);
Core::C2DPoint GetMouseScreenPosition();
// Cursor files are not supported on this platform: null.
void* LoadCursorFile(char const* path);
// The system cursor of the identifier, retained for the caller: 1 pointing hand, 2 crosshair, 4 resize up,
// 5 and 6 resize left-right, 7 resize up-down, 10 not allowed, 12 I-beam, 13 open hand, else the arrow.
void* GetSystemCursor(int id);
// 0x00BBGGRR of 0 text, 1 text background, 2 window background, 3 control background; 0 for others.
uint32_t GetSystemColor(int id);

namespace Private {
int OSXShowMessageBox(SMessageBoxDescription const& description);
} // namespace Private

} // namespace GUI
} // namespace Corvel
