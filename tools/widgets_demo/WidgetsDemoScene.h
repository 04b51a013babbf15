#pragma once
// The widgets demo: a dialog panel whose content holds a light-widget adapter (an image, a toggle that
// flips on a click, a label) beside a plain native widget with its own drawer, both placed by widget
// layout cells. widgets_demo shows or snapshots it; the GUI tests compare its picture with the reference.

#include <memory>

#include "Corvel/Core/C2DRectangle.h"

namespace Corvel {
namespace GUI {

constexpr int kWidgetsDemoWidth = 320;
constexpr int kWidgetsDemoHeight = 160;
// The label's box in the window's content (text is compared by its box, not its pixels).
constexpr int kWidgetsDemoLabelX = 20;
constexpr int kWidgetsDemoLabelY = 90;
constexpr int kWidgetsDemoLabelWidth = 160;
constexpr int kWidgetsDemoLabelHeight = 24;

class CWidgetsDemo
{
public:
  // Builds the window (headless unless a display is used) with its content laid out.
  CWidgetsDemo();
  ~CWidgetsDemo();
  CWidgetsDemo(CWidgetsDemo const&) = delete;
  CWidgetsDemo& operator=(CWidgetsDemo const&) = delete;

  // The native window (an NSPanel).
  void* GetWindow();
  // Clicks the toggle through the window, as the window system would.
  void ClickToggle();
  bool IsToggleOn() const;
  // Whether the window is still open (a closed window is released).
  bool IsOpen() const;
  // The toggle's centre in the window's content (framework coordinates).
  Core::C2DPoint GetToggleCentre() const;

  struct SParts;

private:
  std::unique_ptr<SParts> mParts;
};

} // namespace GUI
} // namespace Corvel
