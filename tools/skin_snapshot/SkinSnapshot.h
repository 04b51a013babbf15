#pragma once
// The skin snapshot: a CVML skin file loaded into a CGUISkinWidget that is the content of a CGenericWindow
// (headless unless shown on a display), pumped on the manual clock, driven by events through the AppKit
// stand-in and painted into a 32-bit image. skin_snapshot is its command line; the tests use it in-process.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Corvel {
namespace AppEngine {

class CGUISkinWidget;

// A painted picture: 0xAARRGGBB pixels, rows from the top.
struct SSnapshotTextBox
{
  std::string mText;
  int mX = 0;
  int mY = 0;
  int mWidth = 0;
  int mHeight = 0;
};

struct SSnapshotImage
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;

  // 0xRRGGBB of the pixel (top-left origin); 0 outside.
  uint32_t RGB(int x, int y) const;
};

// Reads a PNG file (cairo) into image; false when it cannot be read.
bool ReadSnapshotPNG(char const* path, SSnapshotImage& image);
// How many pixels differ by more than tolerance in a channel (every pixel when the sizes differ).
int CountDifferingPixels(SSnapshotImage const& a, SSnapshotImage const& b, int tolerance);

class CSkinSnapshot
{
public:
  // The pump of a snapshot: 500 ms of the manual clock.
  static constexpr int kPumpMs = 500;

  // headless: memory-only windows on the manual clock; otherwise a real window on the display.
  explicit CSkinSnapshot(bool headless = true);
  ~CSkinSnapshot();
  CSkinSnapshot(CSkinSnapshot const&) = delete;
  CSkinSnapshot& operator=(CSkinSnapshot const&) = delete;

  // Loads the skin file into the window, sized width x height when both are above 0 (else the skin's own
  // size), then pumps kPumpMs. The skin model publishes the objects named in referenced as if the skin
  // referred to them (element properties are published only then). False when the load failed; the load
  // report (every message box the load showed: title, then text) is in GetReport either way.
  bool Load(char const* path, int width = 0, int height = 0,
            std::vector<std::string> const& referenced = std::vector<std::string>());
  std::string const& GetReport() const { return mReport; }

  // Advances the manual clock by ms in steps of 10 ms, running the due timers and posted commands.
  void Pump(int ms);

  // Sets the parameter or text NAME of the skin model from text (a parameter reads it through its own
  // text converter, else as a number). False with error when there is no such writable object.
  bool Set(char const* name, char const* value, std::string& error);
  // "NAME VALUE \"TEXT\"": a parameter's value and its text, a text's value twice; "NAME ?" when unknown.
  std::string Print(char const* name);

  // Replays one event a line (see skin_snapshot.cpp), writing tooltips and answered alerts to out. Lines
  // starting with '#' and empty lines are skipped. False with error at the first line it cannot read.
  bool ReplayEvents(std::istream& events, std::ostream& out, std::string& error);

  // The window's display pass.
  bool Paint(SSnapshotImage& image);
  // Paints as Paint does and lists every text drawn, with its box in the picture's pixels (rounded out).
  bool PaintTextBoxes(std::vector<SSnapshotTextBox>& boxes);
  bool WritePNG(char const* path);
  // Whether the memory for a picture of the window (its size in width and height) can be had now; true for
  // a picture refused for its size instead.
  bool CanAllocatePicture(int& width, int& height);

  // The native window (an NSWindow) and the skin widget.
  void* GetWindow();
  CGUISkinWidget& GetWidget();
  // Message boxes shown after a load or an event are answered with their first button (a few in a row).
  // Message boxes answered since the last call ("alert TITLE: TEXT" lines).
  std::vector<std::string> TakeAlerts();
  // Whether the shown window is still open.
  bool IsOpen();

  struct SParts;

private:
  std::unique_ptr<SParts> mParts;
  std::string mReport;
};

// The command line: skin_snapshot SKIN OUT.png [--size WxH] [--set NAME=VALUE]... [--events FILE]
// [--print NAME...] [--boxes FILE] [--report FILE] [--show]. The exit status: 0, 1 for a failed load or run, 2 for bad use.
int RunSkinSnapshot(int argc, char const* const* argv, std::ostream& out, std::ostream& err);

} // namespace AppEngine
} // namespace Corvel
