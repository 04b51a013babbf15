// The audio I/O window and the plug-in editor window drawn headless against checked-in pictures: within 2
// per channel outside text, and ink inside every text's box. CORVEL_WRITE_PICTURES=<folder> writes the
// current pictures there instead of comparing (to renew the references after a deliberate change).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/CAudioPluginIOWindow.h"
#include "Corvel/Audio/PluginHost/CPluginEditorWindow.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/GUI/CLightWidgetAdapter.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CWidgetAdapter.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Platform/AppKit/AppKit.h"
#include "Support/TestData.h"

namespace PluginWindowsPictureTestUnit {
namespace {

using namespace Corvel;

// Pixel rectangle with y counted down from the top row. Left and top belong to it, right and
// bottom do not: {0, 0, 2, 2} holds four pixels.
struct SBox
{
  int mLeft, mTop, mRight, mBottom;
  bool Contains(int x, int y) const { return x >= mLeft && x < mRight && y >= mTop && y < mBottom; }
};

struct SPicture
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;  // 0xAARRGGBB, top row first
};

// Draws the window straight into the picture's own memory, one 32-bit word per pixel and no
// padding between rows.
SPicture Display(GUI::CWindow& window)
{
  SPicture picture;
  Core::C2DSize const size = window.GetSize();
  picture.mWidth = size.mWidth;
  picture.mHeight = size.mHeight;
  // The buffer gets its final size before the context takes its address; resizing it while the
  // context exists would leave the context with a dangling pointer. Pixels the window does not
  // paint stay 0, which is fully transparent.
  picture.mPixels.assign(static_cast<size_t>(size.mWidth * size.mHeight), 0);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // Little-endian words with alpha first and premultiplied colours are also cairo's ARGB32 layout
  // on such a machine, so the pixels can be copied to and compared with cairo surfaces without
  // conversion.
  CGContextRef context = CGBitmapContextCreate(picture.mPixels.data(), size.mWidth, size.mHeight, 8, size.mWidth * 4,
                                               space, kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst);
  // The context keeps its own reference to the colour space.
  CGColorSpaceRelease(space);
  Platform::AppKit::DisplayWindow(static_cast<id>(window.GetNativeHandle()), context);
  CGContextRelease(context);
  return picture;
}

// The box of a widget in the picture of its window.
void AddBox(GUI::IWidget* widget, int windowHeight, std::vector<SBox>& boxes)
{
  // Widgets that are hidden or not created add no box and raise no error, so callers that need a
  // box have to check the count.
  if (widget == nullptr || widget->GetNativeHandle() == nullptr || !widget->IsVisible())
    return;
  id view = static_cast<id>(widget->GetNativeHandle());
  Core::C2DSize const size = widget->GetSize();
  // A null target view means window coordinates. Two opposite corners are converted because a
  // flipped view can swap which of them is the upper one; min and max below sort that out.
  NSPoint const a = ObjCSend<NSPoint, NSPoint, id>(view, "convertPoint:toView:", NSPoint{0, 0}, nullptr);
  NSPoint const b = ObjCSend<NSPoint, NSPoint, id>(
      view, "convertPoint:toView:", NSPoint{static_cast<double>(size.mWidth), static_cast<double>(size.mHeight)},
      nullptr);
  // Window coordinates run upwards and picture rows downwards, so y is subtracted from the height.
  // In a window 100 high, a widget from y 20 to 45 gets top 55 and bottom 80.
  boxes.push_back(SBox{static_cast<int>(std::min(a.x, b.x)), windowHeight - static_cast<int>(std::max(a.y, b.y)),
                       static_cast<int>(std::max(a.x, b.x)), windowHeight - static_cast<int>(std::min(a.y, b.y))});
}

void WritePicture(SPicture const& picture, std::string const& path)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.mWidth, picture.mHeight);
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or it
  // may miss the change.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int const stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because cairo chooses the stride, which may be larger than width * 4.
  for (int y = 0; y < picture.mHeight; ++y)
    std::copy_n(reinterpret_cast<unsigned char const*>(&picture.mPixels[static_cast<size_t>(y * picture.mWidth)]),
                picture.mWidth * 4, data + y * stride);
  cairo_surface_mark_dirty(surface);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

// Pixels of box that stand out from its most common colour (its background) by more than 150 summed over
// the channels: the ink of a text, dark on light or light on a coloured bezel.
int InkIn(SPicture const& picture, SBox const& box)
{
  std::map<uint32_t, int> counts;
  // The box is clipped to the picture. If nothing is left of it, no colour is counted and the
  // result is 0.
  for (int y = std::max(0, box.mTop); y < std::min(picture.mHeight, box.mBottom); ++y)
    for (int x = std::max(0, box.mLeft); x < std::min(picture.mWidth, box.mRight); ++x)
      ++counts[picture.mPixels[static_cast<size_t>(y * picture.mWidth + x)]];
  if (counts.empty())
    return 0;
  uint32_t background = 0;
  int most = 0;
  // The map is ordered by colour and the test is strict, so on a tie the smallest colour value
  // wins and the result does not vary between runs.
  for (auto const& entry : counts)
    if (entry.second > most)
      background = entry.first, most = entry.second;
  int ink = 0;
  for (auto const& entry : counts)
  {
    int distance = 0;
    // Channels 0 to 2 are blue, green and red; alpha is left out. Black on white differs by 3 *
    // 255 = 765 and counts as ink. A grey of 205 on white differs by exactly 150 and does not.
    for (int channel = 0; channel < 3; ++channel)
      distance += std::abs(static_cast<int>((entry.first >> (8 * channel)) & 0xFFu) -
                           static_cast<int>((background >> (8 * channel)) & 0xFFu));
    if (distance > 150)
      ink += entry.second;
  }
  return ink;
}

// Compares picture with the reference name: within 2 per channel outside the text boxes, and ink in each box.
void Compare(SPicture const& picture, std::vector<SBox> const& boxes, char const* name)
{
  // Returns before any check, so a run with this variable set cannot fail on a difference in the
  // pictures.
  if (char const* folder = std::getenv("CORVEL_WRITE_PICTURES"))
  {
    WritePicture(picture, std::string(folder) + "/" + name);
    return;
  }
  std::string const path = CorvelTest::TestDataFolder() + "/Audio/PluginHost/Windows/" + name;
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  // Cairo returns an error surface and not null when the file cannot be read, hence the check of
  // the status. A failing ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  // Both sizes must match before the loop, which uses the picture's size to index the reference as
  // well.
  ASSERT_EQ(picture.mWidth, cairo_image_surface_get_width(reference)) << name;
  ASSERT_EQ(picture.mHeight, cairo_image_surface_get_height(reference)) << name;
  cairo_surface_flush(reference);
  unsigned char const* bytes = cairo_image_surface_get_data(reference);
  int const stride = cairo_image_surface_get_stride(reference);
  // Keeps only the largest difference, so a bad picture gives one failure and not one for each
  // pixel.
  int worst = 0;
  for (int y = 0; y < picture.mHeight; ++y)
    for (int x = 0; x < picture.mWidth; ++x)
    {
      // Pixels in a text box are judged only by the ink count at the end.
      if (std::any_of(boxes.begin(), boxes.end(), [&](SBox const& b) { return b.Contains(x, y); }))
        continue;
      uint32_t const pixel = picture.mPixels[static_cast<size_t>(y * picture.mWidth + x)];
      for (int channel = 0; channel < 4; ++channel)
      {
        // Shifting by 8 * channel picks the same byte that lies at offset channel in little-endian
        // memory: 0xFF102030 is stored as 30 20 10 FF.
        int const ours = static_cast<int>((pixel >> (8 * channel)) & 0xFFu);
        worst = std::max(worst, std::abs(ours - bytes[y * stride + x * 4 + channel]));
      }
    }
  cairo_surface_destroy(reference);
  EXPECT_LE(worst, 2) << name;
  // A box with 10 or fewer ink pixels fails, which catches a text that is missing although its
  // surroundings match.
  for (size_t b = 0; b < boxes.size(); ++b)
    EXPECT_GT(InkIn(picture, boxes[b]), 10) << name << ": text is drawn inside box " << b;
}

TEST(PluginWindowsPictureTest, AudioIOWindowWithEightInputsTwoChosen)
{
  // Has to come before the first window is created.
  Platform::AppKit::SetHeadless(true);
  CorvelTest::CTestAudioProcessor processor(8, 2);
  Audio::DSP::CProcessorIOMap map;
  // Two chosen inputs of the processor's eight give two input lists, which the loop below asks for
  // by index.
  map.SetInputsCount(2);
  Audio::PluginHost::CAudioPluginIOWindow window(&map, &processor, 8, 8);
  window.SetTitle("Test Plug-In Audio I/O");
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  SPicture const picture = Display(window);
  std::vector<SBox> boxes;
  for (GUI::IWidget* label : window.GetLabelHosts())
    AddBox(label, picture.mHeight, boxes);
  AddBox(window.GetInputsCountList(), picture.mHeight, boxes);
  AddBox(window.GetOutputsCountList(), picture.mHeight, boxes);
  for (int i = 0; i < 2; ++i)
    AddBox(&window.GetInputList(i), picture.mHeight, boxes);
  AddBox(&window.GetOkButton(), picture.mHeight, boxes);
  AddBox(&window.GetCancelButton(), picture.mHeight, boxes);
  // The 4 lists are the two count lists and the two input lists. Since AddBox skips hidden widgets
  // silently, this count is what notices one that is not shown.
  EXPECT_EQ(11u, boxes.size()) << "5 labels, 4 lists and 2 buttons shown";
  Compare(picture, boxes, "io_window.png");
  window.Destroy();
}

// A 640 x 480 view of two colours, as a plug-in's own editor draws it.
class CPaintedEditor : public virtual Audio::Plugin::IPluginEditor
{
public:
  Core::C2DSize GetSize() override { return mSize; }
  Core::IEventProvider& GetSizeChangedEvent() override { return mSizeChanged; }
  bool Open(void* parentView) override
  {
    // Opening again replaces the earlier view. It also resets the size, so a failed open leaves 0
    // x 0 and sends no event.
    Close();
    GUI::IWidget* const parent = GUI::CWidgetAdapter::GetOrCreate(parentView);
    auto* background = new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(Graphics::CColor(40, 44, 52), false), 1);
    background->SetSize(Core::C2DSize(640, 480));
    auto* panel = new GUI::LightWidgets::CGraphicsLightWidget(
        new Graphics::CColorDrawer(Graphics::CColor(230, 150, 30), false), 1);
    panel->SetSize(Core::C2DSize(200, 120));
    // The panel sits off centre, with 60 rows on one side and 480 - 60 - 120 = 300 on the other,
    // so a view drawn upside down differs from the reference.
    panel->SetPosition(Core::C2DPoint(40, 60));
    background->AddChild(panel, 1);
    mView.reset(new GUI::CLightWidgetAdapter(background, 1));
    if (parent == nullptr || !mView->Create(parent))
      return false;
    // The size is set before the notice so that a listener asking GetSize reads 640 x 480.
    mSize = Core::C2DSize(640, 480);
    mSizeChanged.Notify();
    return true;
  }
  void Close() override
  {
    // Also works when nothing is open. The view is taken out of its parent before the adapter is
    // deleted, and the size falls back to 0 x 0 without an event.
    if (mView)
      mView->Destroy();
    mView.reset();
    mSize = Core::C2DSize(0, 0);
  }
  void Idle() override {}

  std::unique_ptr<GUI::CLightWidgetAdapter> mView;
  Core::C2DSize mSize{0, 0};
  Core::CEventProvider mSizeChanged;
};

TEST(PluginWindowsPictureTest, EditorWindowOf640By480)
{
  Platform::AppKit::SetHeadless(true);
  // Declared before the window, so it is destroyed after the window that uses it.
  CPaintedEditor editor;
  Audio::PluginHost::CPluginEditorWindow window;
  ASSERT_TRUE(window.SetEditor(&editor, nullptr, nullptr));
  SPicture const picture = Display(window);
  // The picture has the size of the editor, so the window must have followed the size the editor
  // takes on when opened.
  EXPECT_EQ(640, picture.mWidth);
  EXPECT_EQ(480, picture.mHeight);
  // There is no text in this view, so no boxes are given and every pixel is compared.
  Compare(picture, {}, "editor_window.png");
  window.Destroy();
}

} // namespace
} // namespace PluginWindowsPictureTestUnit
