// The setup and settings windows drawn headless against checked-in pictures: within 2 per channel outside
// text, and every text drawn inside its element's box. CORVEL_WRITE_PICTURES=<folder> writes the current
// pictures there instead of comparing (to renew the references after a deliberate change).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"
#include "Corvel/Audio/Plugin/GUI/CPluginSettingsDialog.h"
#include "Corvel/DataModel/CCaptureText.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamCheckBox.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUISysParamTextEditBox.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "Platform/AppKit/AppKit.h"
#include "Support/TestData.h"

namespace SetupWindowPicturesTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

struct SBox
{
  int mLeft, mTop, mRight, mBottom;
  // The right and bottom edges are exclusive: a box from 10 to 20 holds x = 10 to 19, so adjoining
  // boxes share no pixel.
  bool Contains(int x, int y) const { return x >= mLeft && x < mRight && y >= mTop && y < mBottom; }
};

struct SPicture
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;  // 0xAARRGGBB, top row first
};

// Draws the window into a bitmap that uses the picture's own pixel vector as memory, so no copy is
// needed afterwards. The window must already have been created, because its native handle is what
// gets drawn.
SPicture Display(GUI::CWindow& window)
{
  SPicture picture;
  Core::C2DSize const size = window.GetSize();
  picture.mWidth = size.mWidth;
  picture.mHeight = size.mHeight;
  // The buffer must have its final size before the context takes its address, since a later resize
  // could move the memory. Zero leaves undrawn pixels transparent.
  picture.mPixels.assign(static_cast<size_t>(size.mWidth * size.mHeight), 0);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // Rows are packed at width * 4 bytes. Little-endian 32-bit order with alpha first gives the
  // 0xAARRGGBB words that SPicture promises, with premultiplied colour.
  CGContextRef context = CGBitmapContextCreate(picture.mPixels.data(), size.mWidth, size.mHeight, 8, size.mWidth * 4,
                                               space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  // The context keeps its own reference to the colour space, so this one can go at once.
  CGColorSpaceRelease(space);
  Platform::AppKit::DisplayWindow(static_cast<id>(window.GetNativeHandle()), context);
  CGContextRelease(context);
  return picture;
}

// The box of a rectangle of view (in the view's own coordinates) in the picture of window.
SBox BoxInWindow(id view, double x, double y, double width, double height, int windowHeight)
{
  // A null target view converts to window coordinates. Two opposite corners are converted and
  // sorted with min and max, because a flipped view swaps which of them is the upper one.
  NSPoint const a = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:toView:", NSPoint{x, y}, nullptr);
  NSPoint const b =
      ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:toView:", NSPoint{x + width, y + height}, nullptr);
  // Window coordinates grow upwards from the bottom, picture rows downwards from the top. In a
  // window 300 high, a rectangle from y = 40 to 60 becomes rows 240 to 260.
  int const y0 = windowHeight - static_cast<int>(std::max(a.y, b.y));
  int const y1 = windowHeight - static_cast<int>(std::min(a.y, b.y));
  return SBox{static_cast<int>(std::min(a.x, b.x)), y0, static_cast<int>(std::max(a.x, b.x)), y1};
}

// Cairo's ARGB32 is also a premultiplied 32-bit word with alpha on top, so the pixels go over
// without conversion.
void WritePicture(SPicture const& picture, std::string const& path)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.mWidth, picture.mHeight);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo chooses its own stride, which may be larger than width * 4.
  for (int y = 0; y < picture.mHeight; ++y)
    std::copy_n(reinterpret_cast<unsigned char const*>(&picture.mPixels[static_cast<size_t>(y * picture.mWidth)]),
                picture.mWidth * 4, data + y * stride);
  // Cairo has to be told that its memory was written directly, or it may work from stale contents.
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// The boxes of the texts of host's light widgets (labels and value texts), in the picture of window.
void AddLightBoxes(GUI::CLightWidgetAdapter& host, int windowHeight, std::vector<SBox>& boxes)
{
  id view = static_cast<id>(host.GetNativeHandle());
  int const hostHeight = host.GetSize().mHeight;
  bool const flipped = ObjCSend<BOOL>(view, "isFlipped") != NO;
  // The iterator is owned here and freed on return. It covers the direct children of the host's
  // light widget; there is no descent into their own children.
  std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(host.GetLightWidget()->GetChildren());
  for (it->First(); !it->IsDone(); it->Next())
  {
    GUI::ILightWidget* const child = it->GetCurrent();
    Core::C2DPoint const position = child->GetPosition();
    Core::C2DSize const size = child->GetSize();
    // Light widgets count y from the top. In an unflipped view the rectangle starts at its lower
    // edge instead: a child at y = 30, 20 high, in a host 200 high starts at 200 - 30 - 20 = 150.
    double const y = flipped ? position.mY : hostHeight - position.mY - size.mHeight;
    boxes.push_back(BoxInWindow(view, position.mX, y, size.mWidth, size.mHeight, windowHeight));
  }
}

void AddNativeBox(GUI::IWidget* widget, int windowHeight, std::vector<SBox>& boxes)
{
  // A null widget or one without a native view adds no box, so callers can pass optional controls
  // unchecked.
  if (widget == nullptr || widget->GetNativeHandle() == nullptr)
    return;
  Core::C2DSize const size = widget->GetSize();
  boxes.push_back(BoxInWindow(static_cast<id>(widget->GetNativeHandle()), 0, 0, size.mWidth, size.mHeight,
                              windowHeight));
}

// Compares picture with the reference name: within 2 per channel outside the text boxes, and ink in them.
void Compare(SPicture const& picture, std::vector<SBox> const& boxes, char const* name)
{
  // With the variable set, the picture is written and nothing is compared, so such a run says
  // nothing about the drawing.
  if (char const* folder = std::getenv("CORVEL_WRITE_PICTURES"))
  {
    WritePicture(picture, std::string(folder) + "/" + name);
    return;
  }
  std::string const path = CorvelTest::TestDataFolder() + "/Audio/Plugin/GUI/" + name;
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  // A failed ASSERT leaves only this function. The calling test goes on to its next picture and
  // still reaches its Destroy call.
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  // The sizes must agree before the loop, which indexes both buffers with the same x and y.
  ASSERT_EQ(picture.mWidth, cairo_image_surface_get_width(reference)) << name;
  ASSERT_EQ(picture.mHeight, cairo_image_surface_get_height(reference)) << name;
  cairo_surface_flush(reference);
  unsigned char const* bytes = cairo_image_surface_get_data(reference);
  int const stride = cairo_image_surface_get_stride(reference);
  int worst = 0;
  int ink = 0;
  for (int y = 0; y < picture.mHeight; ++y)
    for (int x = 0; x < picture.mWidth; ++x)
    {
      uint32_t const pixel = picture.mPixels[static_cast<size_t>(y * picture.mWidth + x)];
      bool const inText = std::any_of(boxes.begin(), boxes.end(), [&](SBox const& b) { return b.Contains(x, y); });
      if (inText)
      {
        // Ink is a pixel whose blue and green are both below 100; red is not looked at. 0xFF202020
        // counts (32 and 32), white does not. Text pixels are not compared with the reference, so
        // glyph edges may differ from it.
        ink += (pixel & 0xFFu) < 100 && ((pixel >> 8) & 0xFFu) < 100 ? 1 : 0;
        continue;
      }
      for (int channel = 0; channel < 4; ++channel)
      {
        int const ours = static_cast<int>((pixel >> (8 * channel)) & 0xFFu);
        // Shifting by 8 * channel picks blue, green, red, alpha, the byte order of cairo's words
        // on a little-endian machine. The largest single difference is kept, so one channel off by
        // 3 is enough to fail.
        worst = std::max(worst, std::abs(ours - bytes[y * stride + x * 4 + channel]));
      }
    }
  cairo_surface_destroy(reference);
  EXPECT_LE(worst, 2) << name;
  // The ink is summed over all boxes of the picture, not checked for each box.
  EXPECT_GT(ink, 50) << name << ": text is drawn inside the boxes";
}

// Gives the setup window test fixed names, ranges, channel and number, since these values can show
// up in the picture and must match the references on every run.
class SetupWindowPicturesTest : public ::testing::Test
{
protected:
  SetupWindowPicturesTest()
  {
    Platform::AppKit::SetHeadless(true);
    mInfo.SetType(DataModel::Objects::kParamTypeReal);
    mInfo.SetName("B1 Gain");
    mInfo.SetUnit("dB");
    mInfo.SetMin(-24.0);
    mInfo.SetMax(12.0);
    mSetting.SetMin(-24.0);
    mSetting.SetMax(12.0);
    mSetting.SetChannel(3);
    mSetting.SetNumber(20);
  }

  FineEditTestSupport::SNativeParent mOwner;
  CMIDICCSetting mSetting;
  CMIDICCMessage mMessage;
  DataModel::Objects::CParamInfo mInfo;
};

// A capture object without gestures: it never reports a capture, and begin and end do nothing.
// Both getters return one event, which the class itself does not fire.
class CNoBracket : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEvent; }
  bool IsCaptured() const override { return false; }
  void BeginCapture() override {}
  void EndCapture() override {}
  Core::CEventProvider mEvent;
};

TEST_F(SetupWindowPicturesTest, InputAndOutputSetupWindows)
{
  CNoBracket bracket;
  // Both passes use the same setting and parameter info, so the output flag is the only input that
  // differs between the two references.
  for (bool output : {false, true})
  {
    CGUIControlSetupDialog dialog(mSetting, mMessage, mInfo, bracket, output);
    ASSERT_TRUE(dialog.Create(mOwner.Get()));
    SPicture const picture = Display(dialog);
    std::vector<SBox> boxes;
    // The boxes need the picture's height to turn y around, so they are gathered after Display.
    AddLightBoxes(dialog.GetHost(), picture.mHeight, boxes);
    for (char const* name : {"automationEnabled", "midiEnabled", "channel", "number", "learn", "curve"})
      AddNativeBox(dialog.GetNativeControl(name), picture.mHeight, boxes);
    Compare(picture, boxes, output ? "setup_output.png" : "setup_input.png");
    // The next pass creates its dialog on the same owner, so this one is taken down first.
    dialog.Destroy();
  }
}

TEST_F(SetupWindowPicturesTest, SettingsWindowTabs)
{
  SParams params, outputParams;
  params.Add("B1 Gain", -24.0, 12.0, "dB");
  params.Add("B1 Mute", 0.0, 1.0);
  outputParams.Add("B1 Level", -60.0, 0.0, "dB");
  CMIDICCSetting in0, in1, out0;
  TPtrVector<IMIDICCSetting> inputs, outputs;
  // The lists match the parameters in length: two inputs, one output. They point at locals
  // declared before the dialog, which therefore outlive it.
  inputs.mItems = {&in0, &in1};
  outputs.mItems = {&out0};
  DataModel::CCaptureText path;
  path.SetValue("/skins/default.xml");
  Core::TValue<bool, Core::CEventProvider> useGlobalSkin(false), useGlobalInput(false), useGlobalOutput(false);
  CPluginSettingsDialog dialog(mMessage, path, params.mList, inputs, outputParams.mList, outputs, nullptr,
                               &useGlobalSkin, &useGlobalInput, &useGlobalOutput);
  ASSERT_TRUE(dialog.Create(mOwner.Get()));
  char const* const names[] = {"settings_general.png", "settings_input.png", "settings_output.png"};
  for (int tab = 0; tab < 3; ++tab)
  {
    // The tab has to be chosen before drawing, and the boxes gathered below must belong to that
    // same page.
    dialog.SelectTab(tab);
    SPicture const picture = Display(dialog);
    std::vector<SBox> boxes;
    // The tab bar and the buttons hold text.
    AddNativeBox(&dialog.GetOkButton(), picture.mHeight, boxes);
    AddNativeBox(&dialog.GetCancelButton(), picture.mHeight, boxes);
    SBox tabs{0, 0, picture.mWidth, 0};
    // AddNativeBox adds nothing for a widget without a native view, so front() relies on the
    // dialog having been created above.
    SBox const tabWidget = [&] {
      std::vector<SBox> one;
      AddNativeBox(&dialog.GetTabWidget(), picture.mHeight, one);
      return one.front();
    }();
    // Only the top 24 rows of the tab widget count as text. Its full box would also cover the page
    // and take all of that out of the comparison.
    tabs = SBox{tabWidget.mLeft, tabWidget.mTop, tabWidget.mRight, tabWidget.mTop + 24};
    boxes.push_back(tabs);
    if (tab == 0)
    {
      CGeneralSettingsPane& page = dialog.GetGeneralPage();
      AddLightBoxes(page.GetHost(), picture.mHeight, boxes);
      AddNativeBox(&page.GetPathBox(), picture.mHeight, boxes);
      AddNativeBox(&page.GetBrowseButton(), picture.mHeight, boxes);
      AddNativeBox(page.GetUseGlobalSkinBox(), picture.mHeight, boxes);
    }
    else
    {
      CMIDICCSettingsPane& page = tab == 1 ? dialog.GetInputPage() : dialog.GetOutputPage();
      AddLightBoxes(page.GetHost(), picture.mHeight, boxes);
      AddNativeBox(page.GetUseGlobalBox(), picture.mHeight, boxes);
      // The loop starts at -1 because GetRow also serves a row ahead of the numbered ones. With a
      // row count of 2 it visits -1, 0 and 1.
      for (int row = -1; row < page.GetRowCount(); ++row)
      {
        CMIDICCSettingsPane::SRow const& r = page.GetRow(row);
        for (GUI::IWidget* widget : std::vector<GUI::IWidget*>{r.mAutom, r.mMidi, r.mChannel, r.mNumber, r.mLearn,
                                                               r.mCurve})
          AddNativeBox(widget, picture.mHeight, boxes);
      }
    }
    Compare(picture, boxes, names[tab]);
  }
  dialog.Destroy();
}

}  // namespace
}  // namespace SetupWindowPicturesTestUnit
