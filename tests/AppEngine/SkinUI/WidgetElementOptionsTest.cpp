/*
 * Turns sets of attributes into options on native and light widgets and checks the resulting
 * cursor, drawing mode, opacity, layout type and published properties. Most tests call the
 * elements handler of a CUIBuild directly, while the control value and native widget tests load a
 * small skin document through it. The image tests write real PNG files to a temporary folder,
 * because masks are found as files next to the image. Names must be marked as referenced before
 * the options are applied or the skin is loaded, and each cell that is created is followed by
 * PopElement.
 */
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/GUI/GUIFunctions.h"
#include "Corvel/GUI/ICursor.h"
#include "Corvel/Graphics/IBitmap.h"
#include "Corvel/Graphics/IImage.h"

namespace WidgetElementOptionsTestUnit {
namespace {

using namespace Corvel;
using AppEngine::CSkinUIElementsHandler;
using AppEngine::Testing::CPlainLightWidget;
using AppEngine::Testing::CUIBuild;
using Containers::CNamedAttributes;

// Builds the attribute set an element would carry. An empty list gives a set without attributes,
// which the tests use for "not given", as distinct from an attribute whose text is empty.
CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values)
{
  CNamedAttributes attributes;
  for (auto const& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

TEST(WidgetOptions, SystemCursorNamesAreCaseSensitive)
{
  CUIBuild build;
  CPlainLightWidget widget;
  ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(widget, Attributes({{"cursor", "system::hand"}})));
  ASSERT_NE(nullptr, widget.GetCursor());
  // "hand" stands for system cursor 1. The second comparison makes sure that cursor 0 is a
  // different one, as otherwise the first would prove little.
  EXPECT_EQ(GUI::GetSystemCursor(1), widget.GetCursor()->GetNativeCursor());
  EXPECT_NE(GUI::GetSystemCursor(0), widget.GetCursor()->GetNativeCursor());
  EXPECT_TRUE(build.mLog.Warnings().empty());

  CPlainLightWidget other;
  ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(other, Attributes({{"cursor", "system::Hand"}})));
  // A widget that never had options applied supplies the expected cursor. It may have none, so
  // both sides fall back to null and two widgets without a cursor compare as equal.
  CPlainLightWidget untouched;
  void* const defaultCursor = untouched.GetCursor() != nullptr ? untouched.GetCursor()->GetNativeCursor() : nullptr;
  EXPECT_EQ(defaultCursor, other.GetCursor() != nullptr ? other.GetCursor()->GetNativeCursor() : nullptr);
  // The warning quotes the name without its "system::" prefix. The options call still answered
  // true, so an unknown cursor is a warning and not a failure, and the earlier "system::hand"
  // added nothing to this log.
  EXPECT_EQ((std::vector<std::string>{"'Hand': unknown system cursor. Using default cursor instead."}),
            build.mLog.Warnings());
}

TEST(WidgetOptions, OffscreenModeOfNativeWidgetsAndBufferingOfLightWidgets)
{
  struct SCase
  {
    char const* mName;
    std::vector<std::pair<char const*, char const*>> mAttributes;
    int mNativeMode;
    bool mLightBuffered;
  };
  // The same attributes go to both kinds of widget, which read them differently. offscreen_type
  // changes the native mode and leaves the light widget unbuffered. anti_flicker="false" takes
  // "card" from 1 down to 0. buffered="false" wins over anti_flicker="true": the native mode
  // becomes 0 and the light widget stays unbuffered, where anti_flicker alone gives 2 and true.
  const SCase cases[] = {
      {"nothing", {}, 2, false},
      {"card", {{"offscreen_type", "card"}}, 1, false},
      {"none", {{"offscreen_type", "none"}}, 0, false},
      {"card without anti-flicker", {{"offscreen_type", "card"}, {"anti_flicker", "false"}}, 0, false},
      {"buffered", {{"buffered", "true"}}, 2, true},
      {"anti-flicker alone", {{"anti_flicker", "true"}}, 2, true},
      {"buffered off over anti-flicker", {{"buffered", "false"}, {"anti_flicker", "true"}}, 0, false},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CUIBuild build;
    GUI::CCustomWidget native;
    CPlainLightWidget light;
    CNamedAttributes const attributes = Attributes(c.mAttributes);
    ASSERT_TRUE(build.mHandler->ApplyWidgetOptions(native, attributes));
    ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(light, attributes));
    EXPECT_EQ(c.mNativeMode, native.GetDrawingMode());
    EXPECT_EQ(c.mLightBuffered, light.IsBuffered());
  }
}

TEST(WidgetOptions, OpacityVisibilityAndPriority)
{
  struct SCase
  {
    char const* mText;
    float mOpacity;
  };
  // "40%" is divided by 100 and "0.25" is taken as it is. "150%" would be 1.5 and is limited to 1.
  // Empty text leaves the opacity alone, while text that is not a number before the percent sign
  // gives 1.
  const SCase cases[] = {{"40%", 0.4f}, {"", 0.7f}, {"0.25", 0.25f}, {"150%", 1.0f}, {"x%", 1.0f}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mText);
    CUIBuild build;
    CPlainLightWidget widget;
    // A starting value that no other case expects, so an opacity left alone can be told from one
    // that was set to 1.
    widget.SetOpacity(0.7f);
    ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(widget, Attributes({{"opacity", c.mText}})));
    EXPECT_FLOAT_EQ(c.mOpacity, widget.GetOpacity());
  }

  CUIBuild build;
  CPlainLightWidget hidden;
  build.mHandler->ApplyLightWidgetOptions(hidden, Attributes({{"visible", "false"}}));
  EXPECT_FALSE(hidden.IsVisible());

  // High refresh priority switches redraw notifications on; SetRedrawNotification answers the former state.
  for (int priority : {1, 2})
  {
    SCOPED_TRACE(priority);
    build.mSkin.SetInheritedSetting(priority);
    GUI::CCustomWidget native;
    build.mHandler->ApplyWidgetOptions(native, Attributes({}));
    // The former state can be read only by setting a new one, so the check changes the widget.
    // Each round therefore uses a new widget, while the build and its skin are kept and just get
    // another priority.
    EXPECT_EQ(priority == 2, native.SetRedrawNotification(false));
  }
}

TEST(WidgetOptions, LayoutTypesOfWidgetCells)
{
  struct SCase
  {
    char const* mText;
    int mType;
  };
  // Null means that the attribute is left out, which gives the same type as "column" and "stack".
  const SCase cases[] = {{nullptr, 1}, {"column", 1}, {"stack", 1}, {"row", 0}, {"layer_stack", 2}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mText != nullptr ? c.mText : "absent");
    CUIBuild build;
    CPlainLightWidget* const widget = new CPlainLightWidget();
    build.mRootWidget.AddChild(widget, 1);
    CNamedAttributes attributes;
    if (c.mText != nullptr)
      attributes.SetValue("layout_type", c.mText);
    GUI::CLightWidgetLayoutCell* const cell =
        build.mHandler->CreateLightWidgetCell(*widget, attributes, Core::C2DSize(10, 10), false, false, true);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.mType, cell->GetLayoutType());
    // Balances the CreateLightWidgetCell above, so the handler does not keep the cell's element as
    // the current one.
    build.mHandler->PopElement();
  }
}

TEST(WidgetOptions, PropertiesArePublishedOnlyWhenReferencedAndNeverWithoutId)
{
  CUIBuild build;
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  names.AddName("k1.focus");
  names.AddName("k1.visible");
  // These are the names a widget with an empty id would publish under. Marking them as referenced
  // rules out that they are missing below merely because nobody asked for them.
  names.AddName(".opacity");
  names.AddName(".visible");
  CPlainLightWidget* const unnamed = new CPlainLightWidget();
  build.mRootWidget.AddChild(unnamed, 1);
  ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(*unnamed, Attributes({})));
  ASSERT_NE(nullptr, build.mHandler->CreateLightWidgetCell(*unnamed, Attributes({}), Core::C2DSize(1, 1), false,
                                                           false, true));
  build.mHandler->PopElement();
  EXPECT_FALSE(build.Has(".opacity"));
  EXPECT_FALSE(build.Has(".visible"));

  CPlainLightWidget* const named = new CPlainLightWidget();
  build.mRootWidget.AddChild(named, 1);
  CNamedAttributes const attributes = Attributes({{"id", "k1"}});
  ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(*named, attributes));
  ASSERT_NE(nullptr,
            build.mHandler->CreateLightWidgetCell(*named, attributes, Core::C2DSize(1, 1), false, false, true));
  build.mHandler->PopElement();
  EXPECT_TRUE(build.Has("k1.focus"));
  EXPECT_TRUE(build.Has("k1.visible"));
  // k1 has an id, but these two names were not referenced when its options were applied, so they
  // must not appear.
  EXPECT_FALSE(build.Has("k1.mouse_over"));
  EXPECT_FALSE(build.Has("k1.opacity"));

  names.AddName("k2.mouse_over");
  names.AddName("k2.opacity");
  CPlainLightWidget* const second = new CPlainLightWidget();
  build.mRootWidget.AddChild(second, 1);
  // Set before the options are applied, so the published opacity has to start from the widget's
  // current value, 0.5. Writing 0.25 to it afterwards must reach the widget, which shows that the
  // property is tied to it and is not a copy. No cell is created for this widget: applying the
  // options is enough to publish both names.
  second->SetOpacity(0.5f);
  ASSERT_TRUE(build.mHandler->ApplyLightWidgetOptions(*second, Attributes({{"id", "k2"}})));
  EXPECT_TRUE(build.Has("k2.mouse_over"));
  DataModel::Objects::ICaptureParam* const opacity = build.Find<DataModel::Objects::ICaptureParam>("k2.opacity");
  ASSERT_NE(nullptr, opacity);
  EXPECT_DOUBLE_EQ(0.5, opacity->GetValue());
  opacity->SetValue(0.25);
  EXPECT_FLOAT_EQ(0.25f, second->GetOpacity());
  // mouse_over is read-only.
  EXPECT_EQ(nullptr, build.Find<DataModel::Objects::ICaptureParam>("k2.mouse_over"));
  EXPECT_NE(nullptr, build.Find<DataModel::Objects::IConstCaptureParam>("k2.mouse_over"));
}

TEST(WidgetOptions, TheControlValueReachesTheControlWithItsGestures)
{
  CUIBuild build;
  // The reference has to be known before the load, because k1.value is published while the knob is
  // being built.
  build.mSkin.GetModel().GetReferencedNames().AddName("k1.value");
  ASSERT_TRUE(build.Load("<TEST_SKIN><PARAM id='gain' min='0' max='1'/>"
                         "<TEST_KNOB id='k1' param_id='gain'/></TEST_SKIN>"));
  auto* const knob = build.Widget<AppEngine::Testing::CTestKnob>("k1");
  ASSERT_NE(nullptr, knob);
  DataModel::Objects::ICaptureParam* const value = build.Find<DataModel::Objects::ICaptureParam>("k1.value");
  ASSERT_NE(nullptr, value);
  // The range is that of the 'gain' parameter the knob is bound to, 0 to 1.
  EXPECT_DOUBLE_EQ(0.0, value->GetInfo().GetMin());
  EXPECT_DOUBLE_EQ(1.0, value->GetInfo().GetMax());
  EXPECT_EQ(1, static_cast<int>(value->GetInfo().GetType()));

  // Begin and end of a gesture on the published value must arrive at the knob's control, as must
  // the value set in between.
  value->BeginCapture();
  EXPECT_TRUE(knob->mControl.IsCaptured());
  value->SetValue(0.3);
  EXPECT_DOUBLE_EQ(0.3, knob->mControl.GetPosition());
  value->EndCapture();
  EXPECT_FALSE(knob->mControl.IsCaptured());
}

// ---- Images and masks ----------------------------------------------------------------------------------

// A 2 x 1 RGBA file; alpha is the second pixel's.
bool WritePng(std::string const& path, unsigned char alpha)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a non-zero value. Without this point an
  // error would end the test program. The structures and the file are released before returning,
  // but a partly written file may remain on disk.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Two pixels of four bytes each: a reddish one that is always opaque, then a greenish one with
  // the given alpha. With alpha 0 the image therefore has one visible and one fully transparent
  // pixel.
  unsigned char row[8] = {200, 10, 10, 255, 10, 200, 10, alpha};
  png_bytep rows[1] = {row};
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only when the file is closed, so a failing close counts as a
  // failed write.
  return std::fclose(file) == 0;
}

class ImageMasks : public ::testing::Test
{
protected:
  ImageMasks()
  {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/skinui_masks_XXXXXX";
    if (::mkdtemp(folder) != nullptr)
      mFolder = folder;
  }
  ~ImageMasks() override
  {
    // rmdir removes only an empty folder, so the files have to go first. A file made without Write
    // would not be in mFiles and would keep the folder from being removed.
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
    ::rmdir(mFolder.c_str());
  }
  std::string Write(char const* name, unsigned char alpha)
  {
    std::string const path = mFolder + "/" + name;
    EXPECT_TRUE(WritePng(path, alpha)) << path;
    // Noted even if writing failed, as EXPECT_TRUE does not stop the test, so a partial file is
    // removed too.
    mFiles.push_back(path);
    return path;
  }
  // LoadImageWithMasks with the "image" part; the outputs are released.
  bool Load(CNamedAttributes const& attributes, bool& hasImage, bool& hasMouseImage)
  {
    CUIBuild build;
    // Both start as null, so a pointer that is set afterwards came from the handler. The caller
    // owns the two outputs and deletes them; deleting null is harmless.
    Graphics::ISharedImage* image = nullptr;
    Graphics::ISharedBitmap* mouseImage = nullptr;
    bool const result = build.mHandler->LoadImageWithMasks(attributes, {"image"}, image, mouseImage);
    hasImage = image != nullptr;
    hasMouseImage = mouseImage != nullptr;
    delete image;
    delete mouseImage;
    return result;
  }

  std::string mFolder;
  std::vector<std::string> mFiles;
};

TEST_F(ImageMasks, ACompanionMaskIsAppliedUnlessIgnored)
{
  std::string const knob = Write("knob.png", 255);
  Write("knob_mask.png", 255);
  bool image = false;
  bool mouse = false;
  EXPECT_TRUE(Load(Attributes({{"image", knob.c_str()}}), image, mouse));
  EXPECT_TRUE(image);
  // The result is not a success flag: without the mask it is false although the image was loaded.
  // That is why the image is checked separately in both calls.
  EXPECT_FALSE(Load(Attributes({{"image", knob.c_str()}, {"ignore_mask_file", "true"}}), image, mouse));
  EXPECT_TRUE(image);
}

TEST_F(ImageMasks, TheMouseImageComesFromTheMouseMaskOrTheImageAlpha)
{
  std::string const opaque = Write("opaque.png", 255);
  std::string const holed = Write("holed.png", 0);
  bool image = false;
  // Starts as true so that the expected false must come from the call.
  bool mouse = true;
  EXPECT_FALSE(Load(Attributes({{"image", opaque.c_str()}}), image, mouse));
  EXPECT_TRUE(image);
  EXPECT_FALSE(mouse);

  // The transparent pixel is enough: with no mask file present, the result is true and a mouse
  // image is made from the alpha of the image.
  EXPECT_TRUE(Load(Attributes({{"image", holed.c_str()}}), image, mouse));
  EXPECT_TRUE(mouse);

  // Written after opaque.png was loaded without it, so the same image is seen both ways. The mouse
  // mask supplies a mouse image but leaves the result false, unlike a companion mask.
  Write("opaque_mouse_mask.png", 255);
  EXPECT_FALSE(Load(Attributes({{"image", opaque.c_str()}}), image, mouse));
  EXPECT_TRUE(mouse);

  std::string const missing = mFolder + "/missing.png";
  EXPECT_FALSE(Load(Attributes({{"image", missing.c_str()}}), image, mouse));
  EXPECT_FALSE(image);
}

// ---- Native widgets ----------------------------------------------------------------------------------

TEST(NativeWidgets, AreCreatedInDocumentOrderEachAboveThePreviousSibling)
{
  CUIBuild build(false);
  GUI::CGenericWindow window;
  ASSERT_TRUE(window.Create(static_cast<void*>(nullptr)));
  GUI::CCustomWidget host;
  ASSERT_TRUE(host.CreateInWindow(&window));
  // The native elements need a parent, so the window and host widget are put into the handler's
  // state before the document is loaded.
  CSkinUIElementsHandler::CHandlerState state;
  state.mRootCell = &build.mRootCell;
  state.mLevel.mWindow = &window;
  state.mLevel.mWidget = &host;
  build.mHandler->SetState(state);
  ASSERT_TRUE(build.Load("<TEST_SKIN><ROW><TEST_NATIVE id='a'/><TEST_NATIVE id='b'/><TEST_NATIVE id='c'/></ROW>"
                         "</TEST_SKIN>"));
  std::vector<GUI::IWidget*> order;
  std::unique_ptr<Containers::IIterator<GUI::IWidget>> children(host.CreateChildIterator());
  ASSERT_TRUE(children);
  for (children->First(); !children->IsDone(); children->Next())
    order.push_back(children->GetCurrent());
  ASSERT_EQ(3u, build.mNativeWidgets.size());
  // Copied into a list of the interface type so that the two lists can be compared. Equal order
  // means that each widget was added behind the ones created before it in the host's children.
  std::vector<GUI::IWidget*> const expected(build.mNativeWidgets.begin(), build.mNativeWidgets.end());
  EXPECT_EQ(expected, order);
  for (GUI::CWidget* widget : build.mNativeWidgets)
    EXPECT_TRUE(widget->IsCreated());
  // The window and host are declared after the build and so are destroyed before it. Unloading
  // here removes the skin while the parents of its native widgets still exist.
  build.mSkin.Unload();
  window.Destroy();
}

} // namespace
} // namespace WidgetElementOptionsTestUnit
