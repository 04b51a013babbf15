// The parameter control elements through CVML loaded by a skin factory with the real element table: the
// widget each element builds, its reset key, loop flag, pixel range, frames count, state images, sizes,
// parameter link and published objects.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppEngine/ModelBuildTestSupport.h"
#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/ExportModelObjectsMT.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/Audio/Plugin/TMTCaptureObjectFactory.h"
#include "Corvel/DataModel/Bindings/BindingInstances.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/System/CMessageLoopThread.h"
#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamDropDownList.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamMeter.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamToggleSwitch.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageSlider.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/Controls.h"

namespace ParamControlElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
namespace Widgets = Corvel::DataModel::GUIWidgets;
using DataModel::Objects::ICaptureParam;

// An opaque RGB file of width x height.
bool WritePng(std::string const& path, int width, int height)
{
  // Opens the file first, so an unwritable path returns false before any libpng structure exists.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  // The null handlers select libpng's own error handling, which reports a failure by jumping back
  // to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The direct call returns 0 and goes on. A later libpng error returns here a second time with a
  // nonzero value, and this branch then frees both structures and closes the file before reporting
  // failure.
  if (setjmp(png_jmpbuf(png)) != 0)
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // RGB at 8 bits per channel takes three bytes per pixel and has no alpha, which is what makes
  // the picture opaque. A width of 20 gives rows of 60 bytes.
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y)
  {
    // The bytes change along the row and from row to row, so the picture is not one flat colour.
    // The mask keeps the sum in a byte: row 7, byte 0 gives 280 & 255 = 24.
    for (std::size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<unsigned char>((y * 40 + i) & 0xFF);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes out what stdio still buffers, so a write that fails this late is reported as
  // false too.
  return std::fclose(file) == 0;
}

// The members are public because the lambdas in a test's table reach them through a
// ParamControlElements reference, which protected access from the test's own subclass would not
// allow. Load starts each skin from a fresh state, so one test can load many skins in turn; the
// lookup helpers answer for the latest one.
class ParamControlElements : public ::testing::Test
{
public:
  // The parser and the host receive pointers to the log, timers and invoker, which are declared
  // above them and therefore exist already.
  ParamControlElements() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr));
    // The process id in the name keeps test processes that run at the same time from writing into,
    // or deleting, each other's pictures.
    mDir = ::testing::TempDir() + "ParamControlElements" + std::to_string(getpid()) + "/";
    mkdir(mDir.c_str(), 0700);
    mParser.AddReadFolder(mDir.c_str());  // the skin texts read their pictures there
  }
  // The factory goes before the skin and the host it was given, and the view goes before its
  // window. The pictures are deleted before the folder, since rmdir removes only an empty one.
  ~ParamControlElements() override
  {
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
    rmdir(mDir.c_str());
  }

  // A test image in the test folder; the path.
  std::string Image(char const* name, int width, int height)
  {
    // Writes the picture and notes its path for the destructor. The check is an EXPECT because an
    // ASSERT returns without a value and cannot be used in a function that returns a string.
    std::string const path = mDir + name;
    EXPECT_TRUE(WritePng(path, width, height)) << path;
    mFiles.push_back(path);
    return path;
  }

  // Loads a skin with the parameters "gain" (-24..12, default -6) and "level" (0..1) and body; every name
  // counts as referenced with everyName.
  bool Load(std::string const& body, bool everyName = false)
  {
    // Drops everything from the previous load before building anew, so calls can follow one
    // another in a test. Widgets and model objects found earlier belong to the old skin and must
    // be looked up again afterwards.
    mFactory->ResetState();
    mHost.mSkin.Unload();
    // Cleared after the unload, so that the counts and texts a test reads belong to this load
    // alone.
    mLog.Clear();
    std::string const text = "<SKIN><PARAM id='gain' min='-24' max='12' default='-6'/>"
                             "<PARAM id='level' min='0' max='1'/>" +
                             body + "</SKIN>";
    if (everyName)
    {
      // Elements publish their objects only under names that are referenced. The wildcard is added
      // between the pre-parse and the load, so it is in place when the elements are built. If the
      // pre-parse fails, the load is not tried.
      if (!mFactory->PreParseSkinText(text.c_str()))
        return false;
      Model().GetReferencedNames().AddName("*");
    }
    return mFactory->LoadSkinText(text.c_str(), nullptr);
  }

  ISkinModel& Model() { return mHost.mSkin.GetModel(); }
  // A name that is not in the model gives null, which the publishing tests use to prove that an
  // object is absent.
  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(Model().GetObjects(), name, false);
  }
  // Copies the names into strings, so the set stays usable after the next Load has replaced the
  // model's contents. That is what lets a test keep a baseline.
  std::set<std::string> Names()
  {
    std::set<std::string> names;
    std::unique_ptr<Containers::IConstValueIterator<char const*>> it(Model().GetObjects().CreateNamesIterator());
    for (it->First(); !it->IsDone(); it->Next())
      names.insert(it->GetValue());
    return names;
  }
  // Despite the name this lists each logged entry with its level number in front, one per line. It
  // serves as the failure text of the assertions.
  std::string Errors()
  {
    std::string text;
    for (auto const& entry : mLog.mEntries)
      text += std::to_string(entry.first) + ": " + entry.second + "\n";
    return text;
  }

  // The first widget of type T under the skin's root light widget, depth first.
  template <class T>
  T* Widget()
  {
    return Search<T>(mFactory->GetHandler().GetState().mLevel.mLightWidget);
  }
  // Tests the widget itself before its children, so the root can match too and an outer widget
  // wins over one nested in it. A null widget ends its branch, which is why GetCurrent is passed
  // on unchecked.
  template <class T>
  static T* Search(GUI::ILightWidget* widget)
  {
    if (widget == nullptr)
      return nullptr;
    if (T* const found = dynamic_cast<T*>(widget))
      return found;
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(widget->GetChildren());
    if (children == nullptr)
      return nullptr;
    for (children->First(); !children->IsDone(); children->Next())
      if (T* const found = Search<T>(children->GetCurrent()))
        return found;
    return nullptr;
  }
  // The cell of the skin's first element: the first cell inside the root widget's cell.
  Layout::CBaseGroupLayoutCell* FirstCell()
  {
    // Goes from the host's root cell to the root widget's cell and from there to the element's
    // cell, through the insertion point of each. The tests that call it load a single element, so
    // there is only one cell it can mean. An empty list or a failed cast gives null.
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    Layout::IGroupLayoutCell* cell = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    cell = cell != nullptr ? dynamic_cast<Layout::IGroupLayoutCell*>(cell->GetInsertAfter()) : nullptr;
    return cell != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(cell->GetInsertAfter()) : nullptr;
  }

  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;
  std::string mDir;
  // Paths of the pictures made by Image, in order of creation; the destructor deletes them.
  std::vector<std::string> mFiles;
};

// The widget of each element, the object it is linked to (most derived, null when none) and its default
// mouse sensitivity.
struct SBuilt
{
  GUI::ILightWidget* mWidget = nullptr;
  // Kept as a plain address, because the elements expose their parameter through different
  // interfaces and only identity is compared.
  void* mLinked = nullptr;
};

// With several base classes, two interface pointers to one object can hold different addresses. A
// dynamic_cast to void* leads both to the start of the complete object, so comparing the results
// tells whether it is the same object. T must have a virtual function for this to compile.
template <class T>
void* MostDerived(T* object)
{
  return object != nullptr ? dynamic_cast<void*>(object) : nullptr;
}

TEST_F(ParamControlElements, EachElementBuildsItsWidgetOnItsParameter)
{
  struct SCase
  {
    char const* mElement;
    bool mReadOnly;
    // Receives the fixture and looks the widget up when called, so the same entry can be used
    // again after every load of the loop.
    std::function<SBuilt(ParamControlElements&)> mBuilt;
  };
  // Three adapters bring the widgets to one form. This one suits those with a GetControl, the next
  // the menu buttons with their GetParamControl, and the last the meters, which only view a
  // constant parameter. A missing widget gives nulls and no crash, so the assertion in the loop
  // can report it.
  auto control = [](auto* widget) {
    SBuilt built;
    built.mWidget = widget;
    if (widget != nullptr)
      built.mLinked = MostDerived(widget->GetControl().GetParam());
    return built;
  };
  auto menu = [](auto* widget) {
    SBuilt built;
    built.mWidget = widget;
    if (widget != nullptr)
      built.mLinked = MostDerived(widget->GetParamControl().GetParam());
    return built;
  };
  auto meter = [](auto* widget) {
    SBuilt built;
    built.mWidget = widget;
    if (widget != nullptr)
      built.mLinked = MostDerived(widget->GetViewer().GetConstParam());
    return built;
  };
  SCase const cases[] = {
      {"IMAGE_PARAM_BUTTON", false,
       [&](ParamControlElements& t) { return control(t.Widget<Widgets::CGUIImageParamButton>()); }},
      {"IMAGE_PARAM_TOGGLE_SWITCH", false,
       [&](ParamControlElements& t) { return control(t.Widget<Widgets::CGUIImageParamToggleSwitch>()); }},
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", false,
       [&](ParamControlElements& t) { return control(t.Widget<Widgets::CGUIInvisibleParamToggleSwitch>()); }},
      {"IMAGE_PARAM_SLIDER", false,
       [&](ParamControlElements& t) { return control(t.Widget<Widgets::CSkinLinearParamSlider>()); }},
      {"IMAGE_PARAM_METER", true,
       [&](ParamControlElements& t) { return meter(t.Widget<Widgets::CGUIImageParamMeter>()); }},
      {"IMAGE_PARAM_LINEAR_METER", true,
       [&](ParamControlElements& t) { return meter(t.Widget<Widgets::CGUIImageParamLinearMeter>()); }},
      {"IMAGE_PARAM_KNOB", false,
       [&](ParamControlElements& t) { return control(t.Widget<Widgets::CGUIImageParamKnob>()); }},
      {"IMAGE_PARAM_MENU_BUTTON", false,
       [&](ParamControlElements& t) { return menu(t.Widget<Widgets::CGUIImageParamDropDownList>()); }},
      {"INVISIBLE_PARAM_MENU_BUTTON", false,
       [&](ParamControlElements& t) { return menu(t.Widget<Widgets::CGUIInvisibleParamDropDownList>()); }},
  };
  // Each element is loaded three times: with a known parameter, with none and with an unknown one.
  // Only the last may log an error, and the last two must both end on the not-found parameter.
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mElement);
    ASSERT_TRUE(Load(std::string("<") + c.mElement + " param_id='gain'/>")) << Errors();
    SBuilt const built = c.mBuilt(*this);
    ASSERT_NE(nullptr, built.mWidget);
    EXPECT_EQ(MostDerived(Find<ICaptureParam>("gain")), built.mLinked);
    // Meters let the mouse pass unless the skin asks otherwise.
    EXPECT_EQ(!c.mReadOnly, built.mWidget->IsMouseSensitive());

    // Without "param_id" the link succeeds silently on the not-found parameter.
    ASSERT_TRUE(Load(std::string("<") + c.mElement + "/>")) << Errors();
    EXPECT_EQ(0, mLog.GetMessagesCount(0)) << Errors();
    EXPECT_EQ(MostDerived(&Model().GetNotFoundParam()), c.mBuilt(*this).mLinked);

    // An unknown identifier is reported; the widget keeps the not-found parameter.
    Load(std::string("<") + c.mElement + " param_id='nothing'/>");
    // The result of this load is not looked at; the error in the log is the evidence. A silent
    // fallback would fail here although the link below looks the same.
    EXPECT_LT(0, mLog.GetMessagesCount(0));
    EXPECT_EQ(MostDerived(&Model().GetNotFoundParam()), c.mBuilt(*this).mLinked);
  }
}

TEST_F(ParamControlElements, OnlyCtrlChoosesTheControlKeyForReset)
{
  struct SCase
  {
    char const* mAttribute;
    int mKey;
  };
  // The comparison is exact and case-sensitive: 'Ctrl' counts as little as 'shift' and gives 0,
  // the value of a missing attribute.
  SCase const cases[] = {{" reset_modifier_key='ctrl'", 2}, {" reset_modifier_key='shift'", 0},
                         {" reset_modifier_key='Ctrl'", 0}, {"", 0}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttribute);
    ASSERT_TRUE(Load(std::string("<IMAGE_PARAM_KNOB") + c.mAttribute + "/>")) << Errors();
    ASSERT_NE(nullptr, Widget<Widgets::CGUIImageParamKnob>());
    EXPECT_EQ(c.mKey, Widget<Widgets::CGUIImageParamKnob>()->GetMousePart().GetResetModifierKey());
    ASSERT_TRUE(Load(std::string("<IMAGE_PARAM_SLIDER") + c.mAttribute + "/>")) << Errors();
    ASSERT_NE(nullptr, Widget<Widgets::CSkinLinearParamSlider>());
    EXPECT_EQ(c.mKey, Widget<Widgets::CSkinLinearParamSlider>()->GetMousePart().GetResetModifierKey());
    ASSERT_TRUE(Load(std::string("<IMAGE_PARAM_BUTTON") + c.mAttribute + "/>")) << Errors();
    ASSERT_NE(nullptr, Widget<Widgets::CGUIImageParamButton>());
    // The button keeps its reset key in its user control, whereas the knob and the slider keep
    // theirs in the mouse part.
    EXPECT_EQ(c.mKey, Widget<Widgets::CGUIImageParamButton>()->GetUserControl().GetResetModifierKey());
  }
}

TEST_F(ParamControlElements, OnlyFalseSwitchesLoopingOffAndTheLoopObjectFollowsTheButton)
{
  struct SCase
  {
    char const* mAttribute;
    bool mLoop;
  };
  // Looping is on unless the attribute is exactly 'false'. Neither 'False' nor 'no' switches it
  // off.
  SCase const cases[] = {{" loop='false'", false}, {" loop='False'", true}, {" loop='no'", true}, {"", true}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttribute);
    // All names count as referenced here; otherwise b.loop would not be published, as nothing in
    // the skin mentions it.
    ASSERT_TRUE(Load(std::string("<IMAGE_PARAM_BUTTON id='b'") + c.mAttribute + "/>", true)) << Errors();
    Widgets::CGUIImageParamButton* const button = Widget<Widgets::CGUIImageParamButton>();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(c.mLoop, button->GetLoop());
    ICaptureParam* const loop = Find<ICaptureParam>("b.loop");
    ASSERT_NE(nullptr, loop);
    EXPECT_EQ(c.mLoop ? 1.0 : 0.0, loop->GetValue());
    // The default follows the attribute as well: with loop='false' both the value and the default
    // are 0.
    EXPECT_EQ(c.mLoop ? 1.0 : 0.0, loop->GetInfo().GetDefault());
    EXPECT_STREQ("Loop", loop->GetInfo().GetName());
    // Writes the opposite of the loaded state, so the check after it cannot pass on a button that
    // ignores the object.
    loop->SetValue(c.mLoop ? 0.0 : 1.0);
    EXPECT_EQ(!c.mLoop, button->GetLoop());
  }
}

TEST_F(ParamControlElements, TheKnobKeepsItsPixelRangeUnlessOneIsGiven)
{
  struct SCase
  {
    char const* mAttribute;
    double mRange;
  };
  // The knob's own range is 60. It survives a missing attribute, -1 and a text that is not a
  // number; only '200' replaces it.
  SCase const cases[] = {{"", 60.0}, {" pixel_range='-1'", 60.0}, {" pixel_range='200'", 200.0},
                         {" pixel_range='x'", 60.0}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttribute);
    ASSERT_TRUE(Load(std::string("<IMAGE_PARAM_KNOB") + c.mAttribute + "/>")) << Errors();
    Widgets::CGUIImageParamKnob* const knob = Widget<Widgets::CGUIImageParamKnob>();
    ASSERT_NE(nullptr, knob);
    EXPECT_EQ(c.mRange, knob->GetMousePart().GetPixelRange());
    // The keyboard part has a range of its own, and the attribute must reach both, or keys and
    // mouse would move the knob by different amounts.
    EXPECT_EQ(c.mRange, knob->GetKeyboardPart().GetPixelRange());
  }
}

TEST_F(ParamControlElements, KnobAttributesReachTheWidget)
{
  // Eleven frames stacked in a height of 110 make each frame 20 by 10, which is the size expected
  // below for both the drawing and the cell.
  std::string const strip = Image("strip.png", 20, 110);
  ASSERT_TRUE(Load("<IMAGE_PARAM_KNOB param_id='level' images_count='11' orientation='horizontal' image='" + strip +
                   "'/>"))
      << Errors();
  Widgets::CGUIImageParamKnob* const knob = Widget<Widgets::CGUIImageParamKnob>();
  ASSERT_NE(nullptr, knob);
  EXPECT_EQ(11, knob->GetKnobGraphics().GetImagesCount());
  // No positions_count is given, so the control takes its number of positions from the frames.
  EXPECT_EQ(11, knob->GetControl().GetPositionsCount());
  EXPECT_TRUE(knob->GetMousePart().IsHorizontal());
  EXPECT_EQ(Core::C2DSize(20, 10), knob->GetKnobGraphics().GetSize());
  EXPECT_EQ(Core::C2DSize(20, 10), FirstCell()->GetRequestedSize());
  // The size of a frame counts as a given size: the cell is not automatic although the element has
  // neither width nor height.
  EXPECT_FALSE(FirstCell()->GetAutoWidth());
  EXPECT_FALSE(FirstCell()->GetAutoHeight());

  // Frames side by side; positions_count wins over the frames count.
  std::string const row = Image("row.png", 110, 20);
  ASSERT_TRUE(Load("<IMAGE_PARAM_KNOB images_count='11' positions_count='0' image_orientation='horizontal' image='" +
                   row + "'/>"))
      << Errors();
  ASSERT_NE(nullptr, Widget<Widgets::CGUIImageParamKnob>());
  EXPECT_EQ(Core::C2DSize(10, 20), Widget<Widgets::CGUIImageParamKnob>()->GetKnobGraphics().GetSize());
  // image_orientation only tells how the frames lie in the picture, here 110 / 11 = 10 pixels
  // wide. The direction of the mouse drag belongs to orientation, which is missing, so it stays
  // vertical.
  EXPECT_FALSE(Widget<Widgets::CGUIImageParamKnob>()->GetMousePart().IsHorizontal());
}

// A frames count below 1 is taken as 1: the whole strip is one frame, and neither sizing, drawing nor a
// position change divides by zero.
TEST_F(ParamControlElements, AFramesCountBelowOneIsOne)
{
  std::string const strip = Image("one.png", 16, 30);
  // Zero would divide by zero if used as it is, and a negative count would give a negative frame
  // size. Both must end as 1.
  for (char const* count : {"0", "-3"})
  {
    SCOPED_TRACE(count);
    // The three elements share the attribute text, so knob, button and meter are tested with the
    // same count, picture and parameter.
    std::string const attributes = std::string(" param_id='level' images_count='") + count + "' image='" + strip + "'";
    ASSERT_TRUE(Load("<IMAGE_PARAM_KNOB" + attributes + "/><IMAGE_PARAM_BUTTON" + attributes +
                     "/><IMAGE_PARAM_METER" + attributes + "/>"))
        << Errors();
    Widgets::CGUIImageParamKnob* const knob = Widget<Widgets::CGUIImageParamKnob>();
    Widgets::CGUIImageParamButton* const button = Widget<Widgets::CGUIImageParamButton>();
    Widgets::CGUIImageParamMeter* const meter = Widget<Widgets::CGUIImageParamMeter>();
    ASSERT_NE(nullptr, knob);
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, meter);
    EXPECT_EQ(1, knob->GetKnobGraphics().GetImagesCount());
    EXPECT_EQ(1, button->GetButtonGraphics().GetImagesCount());
    EXPECT_EQ(1, meter->GetMeterGraphics().GetImagesCount());
    EXPECT_EQ(Core::C2DSize(16, 30), knob->GetKnobGraphics().GetSize());
    EXPECT_EQ(Core::C2DSize(16, 30), meter->GetMeterGraphics().GetSize());

    // A value well above the middle would select a later frame in a longer strip. With a single
    // frame the index has to stay 0.
    Find<ICaptureParam>("level")->SetValue(0.7);
    EXPECT_EQ(0, knob->GetKnobGraphics().GetFilmStrip().GetCurrentFrame());
    EXPECT_EQ(0, meter->GetMeterGraphics().GetFilmStrip().GetCurrentFrame());
    // The surface has the size of the one frame. The three draw calls have no expectation of their
    // own; the test asks only that they come back.
    Graphics::CDIBBitmap bitmap(Core::C2DSize(16, 30), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_NE(nullptr, surface);
    knob->GetKnobGraphics().Draw(*surface, nullptr);
    meter->GetMeterGraphics().Draw(*surface, nullptr);
    button->GetButtonGraphics().Draw(*surface, nullptr);
  }
}

TEST_F(ParamControlElements, AStateImageComesFromItsAttributeElseFromTheFileBesideTheImage)
{
  // The three pictures differ in size, so a size alone tells which file was used: 10 by 20 is the
  // plain one, 12 by 24 the hover file beside it, 14 by 28 the one named by the attribute.
  std::string const normal = Image("a.png", 10, 20);
  Image("a_hover.png", 12, 24);
  std::string const own = Image("b.png", 14, 28);
  ASSERT_TRUE(Load("<IMAGE_PARAM_KNOB image='" + normal + "'/>")) << Errors();
  ASSERT_NE(nullptr, Widget<Widgets::CGUIImageParamKnob>());
  Graphics::CImageCatalog const* strips =
      &Widget<Widgets::CGUIImageParamKnob>()->GetKnobGraphics().GetFilmStrip().mStrips;
  EXPECT_EQ(Core::C2DSize(10, 20), strips->GetImageSize(1));
  EXPECT_EQ(Core::C2DSize(12, 24), strips->GetImageSize(3));
  // No file beside it: the plain image stands in for the state.
  EXPECT_EQ(Core::C2DSize(10, 20), strips->GetImageSize(4));
  EXPECT_EQ(Core::C2DSize(10, 20), strips->GetImageSize(0));
  // Equal sizes could still mean two copies. This shows that the state without a file shares the
  // very image of the normal state.
  EXPECT_TRUE(strips->HasSameImage(1, 4));

  // The hover file still lies beside the image, so this proves that the attribute wins over it.
  ASSERT_TRUE(Load("<IMAGE_PARAM_KNOB image='" + normal + "' image_hover='" + own + "'/>")) << Errors();
  // The load has replaced the knob, so the pointer taken from the old one is renewed before it is
  // read.
  strips = &Widget<Widgets::CGUIImageParamKnob>()->GetKnobGraphics().GetFilmStrip().mStrips;
  EXPECT_EQ(Core::C2DSize(14, 28), strips->GetImageSize(3));
}

TEST_F(ParamControlElements, TheSliderTakesItsPreferredSizeWhereNoSizeIsGiven)
{
  std::string const track = Image("track.png", 100, 10);
  // The skin below does not mention this file. It has to be found by its name, and the variable
  // exists only to show which picture it is.
  std::string const filled = Image("track_selected.png", 100, 10);
  std::string const thumb = Image("thumb.png", 11, 20);
  struct SCase
  {
    char const* mAttributes;
    Core::C2DSize mSize;
  };
  // Thumb centre (5, 9) on a track centred at (49, 4): 5 pixels of overhang at each end, height
  // max(10 - 4, 20 - 9) + max(4, 9).
  SCase const cases[] = {{"", Core::C2DSize(110, 20)},
                         {" width='40'", Core::C2DSize(40, 20)},
                         {" height='30'", Core::C2DSize(110, 30)},
                         {" width='-1' height='-1'", Core::C2DSize(110, 20)},
                         {" margin_before='10' margin_after='10'", Core::C2DSize(100, 20)}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttributes);
    ASSERT_TRUE(Load("<IMAGE_PARAM_SLIDER orientation='horizontal' image='" + track + "' thumb_image='" + thumb +
                     "'" + c.mAttributes + "/>"))
        << Errors();
    Widgets::CSkinLinearParamSlider* const slider = Widget<Widgets::CSkinLinearParamSlider>();
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(c.mSize, slider->GetSliderGraphics().GetSize());
    ASSERT_NE(nullptr, FirstCell());
    // The slider works out its own size, so its cell is not automatic in either direction, even
    // when no size attribute is present.
    EXPECT_FALSE(FirstCell()->GetAutoWidth());
    EXPECT_FALSE(FirstCell()->GetAutoHeight());
    EXPECT_EQ(c.mSize, FirstCell()->GetRequestedSize());
    // The filled track is "image" with "_selected" inserted.
    EXPECT_EQ(Core::C2DSize(100, 10), slider->GetSliderGraphics().GetTrack().mSelectedImages.GetImageSize(1));
    EXPECT_EQ(Core::C2DSize(11, 20), slider->GetSliderGraphics().GetThumbSize());
  }
  (void)filled;
}

TEST_F(ParamControlElements, SliderAttributesReachTheWidget)
{
  // A track 10 wide and 100 high, loaded without orientation, shows that the slider is vertical by
  // default. The second load below turns it with the attribute, not by the shape of the picture.
  std::string const track = Image("strack.png", 10, 100);
  std::string const thumb = Image("sthumb.png", 20, 11);
  ASSERT_TRUE(Load("<IMAGE_PARAM_SLIDER param_id='level' positions_count='5' margin_before='3' margin_after='4' "
                   "h_center='2' v_center='6' thumb_h_center='7' thumb_v_center='1' pixel_range='250' image='" +
                   track + "' thumb_image='" + thumb + "'/>"))
      << Errors();
  Widgets::CSkinLinearParamSlider* const slider = Widget<Widgets::CSkinLinearParamSlider>();
  ASSERT_NE(nullptr, slider);
  Widgets::CSkinParamLinearSliderGraphics& drawer = slider->GetSliderGraphics();
  EXPECT_FALSE(drawer.GetTrack().IsHorizontal());
  EXPECT_FALSE(slider->GetMousePart().IsHorizontal());
  EXPECT_EQ(5, slider->GetControl().GetPositionsCount());
  EXPECT_EQ(3, drawer.GetTrack().GetMarginBefore());
  EXPECT_EQ(4, drawer.GetTrack().GetMarginAfter());
  // The attribute values are all different, so a mix-up of horizontal with vertical or of track
  // with thumb would show: h_center goes to mX, v_center to mY.
  EXPECT_EQ(2, drawer.mTrackCenter.mX);
  EXPECT_EQ(6, drawer.mTrackCenter.mY);
  EXPECT_EQ(7, drawer.mThumbCenter.mX);
  EXPECT_EQ(1, drawer.mThumbCenter.mY);
  // The pixel range is set after the sizing, which sets it to the travel.
  EXPECT_EQ(250.0, slider->GetMousePart().GetPixelRange());

  ASSERT_TRUE(Load("<IMAGE_PARAM_SLIDER orientation='horizontal' image='" + track + "'/>")) << Errors();
  ASSERT_NE(nullptr, Widget<Widgets::CSkinLinearParamSlider>());
  EXPECT_TRUE(Widget<Widgets::CSkinLinearParamSlider>()->GetSliderGraphics().GetTrack().IsHorizontal());
  EXPECT_TRUE(Widget<Widgets::CSkinLinearParamSlider>()->GetMousePart().IsHorizontal());
}

TEST_F(ParamControlElements, TheLinearMeterIsSizedAsTheSlider)
{
  std::string const track = Image("mtrack.png", 100, 10);
  // Its name does not follow the "_selected" pattern, so it can only arrive through the
  // image_selected attribute.
  std::string const filled = Image("mfilled.png", 100, 10);
  std::string const disabled = Image("mtrack_disabled.png", 100, 10);
  ASSERT_TRUE(Load("<IMAGE_PARAM_LINEAR_METER param_id='level' orientation='horizontal' margin_before='2' "
                   "width='60' image='" +
                   track + "' image_selected='" + filled + "'/>"))
      << Errors();
  Widgets::CGUIImageParamLinearMeter* const meter = Widget<Widgets::CGUIImageParamLinearMeter>();
  ASSERT_NE(nullptr, meter);
  EXPECT_TRUE(meter->GetMeterGraphics().GetTrack().IsHorizontal());
  EXPECT_EQ(2, meter->GetMeterGraphics().GetTrack().GetMarginBefore());
  // The width comes from the attribute and the height from the track picture: a given dimension
  // replaces the preferred one without touching the other.
  EXPECT_EQ(Core::C2DSize(60, 10), meter->GetMeterGraphics().GetSize());
  EXPECT_EQ(Core::C2DSize(60, 10), FirstCell()->GetRequestedSize());
  EXPECT_EQ(Core::C2DSize(100, 10), meter->GetMeterGraphics().GetTrack().mSelectedImages.GetImageSize(1));
  EXPECT_EQ(Core::C2DSize(100, 10), meter->GetMeterGraphics().GetTrack().mNormalImages.GetImageSize(0));
  EXPECT_FALSE(meter->IsMouseSensitive());
  (void)disabled;
}

TEST_F(ParamControlElements, InvisibleControlsTakeTheirSizeFromTheAttributes)
{
  struct SCase
  {
    char const* mAttributes;
    Core::C2DSize mSize;
    bool mAutoWidth;
    bool mAutoHeight;
  };
  // A negative width becomes 0 but still counts as given, so it does not turn automatic sizing on.
  // Only a missing attribute does that.
  SCase const cases[] = {
      {" width='30' height='20'", Core::C2DSize(30, 20), false, false},
      {" width='-5' height='20'", Core::C2DSize(0, 20), false, false},
      {" height='20'", Core::C2DSize(0, 20), true, false},
      {" width='30'", Core::C2DSize(30, 0), false, true},
  };
  for (char const* element : {"INVISIBLE_PARAM_TOGGLE_SWITCH", "INVISIBLE_PARAM_MENU_BUTTON"})
    for (SCase const& c : cases)
    {
      SCOPED_TRACE(std::string(element) + c.mAttributes);
      ASSERT_TRUE(Load(std::string("<") + element + c.mAttributes + "/>")) << Errors();
      Layout::CBaseGroupLayoutCell* const cell = FirstCell();
      ASSERT_NE(nullptr, cell);
      EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth());
      EXPECT_EQ(c.mAutoHeight, cell->GetAutoHeight());
      // The requested size is compared only in the dimensions that were given; in an automatic one
      // the value is left open.
      if (!c.mAutoWidth)
      {
        EXPECT_EQ(c.mSize.mWidth, cell->GetRequestedSize().mWidth);
      }
      if (!c.mAutoHeight)
      {
        EXPECT_EQ(c.mSize.mHeight, cell->GetRequestedSize().mHeight);
      }
    }
}

// Runs with every name referenced, so an element publishes all it can. Objects must then appear
// under "e.", and none may appear when the id is empty or missing.
TEST_F(ParamControlElements, TheElementsPublishUnderTheirIdOnly)
{
  struct SCase
  {
    char const* mElement;
    std::vector<char const*> mNames;
  };
  SCase const cases[] = {
      {"IMAGE_PARAM_BUTTON", {"e.pushed", "e.loop", "e.value"}},
      {"IMAGE_PARAM_TOGGLE_SWITCH", {"e.pushed", "e.value"}},
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", {"e.pushed", "e.value"}},
      {"IMAGE_PARAM_SLIDER", {"e.pushed", "e.value"}},
      {"IMAGE_PARAM_METER", {"e.value"}},
      {"IMAGE_PARAM_LINEAR_METER", {"e.value"}},
      {"IMAGE_PARAM_KNOB", {"e.pushed", "e.value"}},
      {"IMAGE_PARAM_MENU_BUTTON", {"e.pushed", "e.value"}},
      {"INVISIBLE_PARAM_MENU_BUTTON", {"e.pushed", "e.value"}},
  };
  // An empty skin gives the names that exist without any element, such as those of its two
  // parameters. What a later load has beyond these was added by the element.
  ASSERT_TRUE(Load("", true)) << Errors();
  std::set<std::string> const baseline = Names();
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mElement);
    ASSERT_TRUE(Load(std::string("<") + c.mElement + " id='e' param_id='level'/>", true)) << Errors();
    for (char const* name : c.mNames)
      EXPECT_NE(nullptr, Find<DataModel::Objects::IConstCaptureParam>(name)) << name;
    // Among the elements of the table this matches the two meters. They only show a value and
    // cannot be pressed, so they must not publish a pushed state.
    if (std::string(c.mElement).find("METER") != std::string::npos)
    {
      EXPECT_EQ(nullptr, Find<DataModel::Objects::IConstCaptureParam>("e.pushed"));
    }
    // An empty id must act like no id at all. If it were taken as a prefix, names such as ".value"
    // would turn up among the added ones.
    for (bool const emptyId : {true, false})
    {
      std::string const attribute = emptyId ? " id=''" : "";
      ASSERT_TRUE(Load(std::string("<") + c.mElement + attribute + " param_id='level'/>", true)) << Errors();
      std::set<std::string> const names = Names();
      std::vector<std::string> added;
      for (std::string const& name : names)
        if (baseline.count(name) == 0)
          added.push_back(name);
      EXPECT_TRUE(added.empty()) << ::testing::PrintToString(added);
    }
  }
}

TEST_F(ParamControlElements, ThePushedObjectFollowsTheButton)
{
  ASSERT_TRUE(Load("<IMAGE_PARAM_BUTTON id='b' param_id='level'/>", true)) << Errors();
  Widgets::CGUIImageParamButton* const button = Widget<Widgets::CGUIImageParamButton>();
  ASSERT_NE(nullptr, button);
  DataModel::Objects::IConstCaptureParam* const pushed = Find<DataModel::Objects::IConstCaptureParam>("b.pushed");
  ASSERT_NE(nullptr, pushed);
  EXPECT_EQ(0.0, pushed->GetValue());
  // Changes the widget's state directly, without a mouse event, and the published object must show
  // it on the next read.
  button->GetWidgetState().SetPushed(true);
  EXPECT_EQ(1.0, pushed->GetValue());
}

TEST_F(ParamControlElements, TheMenuButtonFormatsItsEntriesWithTheValueFormat)
{
  ASSERT_TRUE(Load("<IMAGE_PARAM_MENU_BUTTON param_id='gain' content='{value} dB' value_format='.2'/>"))
      << Errors();
  Widgets::CGUIImageParamDropDownList* const menu = Widget<Widgets::CGUIImageParamDropDownList>();
  ASSERT_NE(nullptr, menu);
  // The content keeps its placeholder unchanged, while '.2' is completed to the printf form
  // "%.2f".
  DataModel::Objects::CParamDataToText& format = menu->GetAction().GetTextViewer().GetValueToText();
  EXPECT_STREQ("{value} dB", format.GetContent());
  EXPECT_STREQ("%.2f", format.GetValueFormat());
}


// A press, drags and a release at points, without modifier keys.
class CMouseAt : public GUI::IMouseEvent
{
public:
  explicit CMouseAt(Core::C2DPoint const& point) : mPoint(point) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return mPoint; }
  bool IsModifierKeyDown(int) const override { return false; }
  // The left button is reported as held in each event, the release included, so one class serves
  // press, drag and release.
  bool IsButtonDown(int button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }

private:
  Core::C2DPoint mPoint;
};

// Runs function on invoker's thread and waits for it.
void RunOn(System::IThreadInvoker& invoker, std::function<void()> function)
{
  // The command holds only a reference to the function and itself lives on this stack frame. Both
  // are allowed only because Invoke returns after Execute has run.
  struct CRun : Core::ICommand
  {
    explicit CRun(std::function<void()>& f) : mFunction(f) {}
    void Execute() override { mFunction(); }
    std::function<void()>& mFunction;
  } command(function);
  invoker.Invoke(&command, 0);
}

// The model "synth" (gain -24..12, default -6) loaded from its file on a message-loop thread.
class CSynthThread
{
public:
  // The model is built, read and destroyed on the loop's thread; the test's thread touches it only
  // through RunOn. As RunOn waits, mLoaded has its final value when the constructor returns.
  CSynthThread()
  {
    RunOn(mLoop, [this] {
      mModel.reset(new CSkinModel(mLoop.GetTimerProvider(), &mLoop, &mLog));
      // Added before the file is loaded, so that the names in the model count as referenced while
      // it is being built.
      mModel->GetReferencedNames().AddName("*");
      mLoaded = CModelBuild::WithFile("<MODEL id=\"synth\"><PARAM id=\"gain\" min=\"-24\" max=\"12\" "
                                      "default=\"-6\"/><EXPOSED_OBJECTS object_ids=\"gain\"/></MODEL>",
                                      [this](char const* path) { return LoadSkinModelFile(path, mModel.get(), &mLog); });
      // Exposes the gain only if loading the file has not already done so, which avoids exposing
      // it twice.
      if (mModel->GetExposedObjects().FindObject("gain") == nullptr)
        mModel->ExposeObject("gain", nullptr);
    });
  }
  ~CSynthThread()
  {
    // The model has to go on the thread that made it, and before the loop stops. Left to the
    // member destructors, it would be destroyed on the test's thread.
    RunOn(mLoop, [this] { mModel.reset(); });
  }
  // Reads the value on the model's thread. The local can be captured by reference because RunOn
  // does not return before the lambda has finished.
  double Gain()
  {
    double value = 0.0;
    RunOn(mLoop, [&] {
      value = FindModelObject<ICaptureParam>(mModel->GetObjects(), "gain", false)->GetValue();
    });
    return value;
  }

  // Declared first and therefore destroyed last, after the log and the model pointer.
  System::CMessageLoopThread mLoop;
  CRecordingLog mLog;
  std::unique_ptr<CSkinModel> mModel;
  bool mLoaded = false;
};

// The source of the string in the test below: the test writes to it, and a timer proxy built on it
// brings the value into the skin's model.
typedef Audio::Plugin::TMTCaptureObjectFactory<char const*, DataModel::Objects::IConstStringInfo,
                                               DataModel::Objects::CStringInfo>
    CStringFactory;

// A skin on a model of another thread, exported into the skin's model before the build, beside a timer
// proxy of a string and its pause switch.
TEST_F(ParamControlElements, ControlsWorkOnAModelOfAnotherThread)
{
  // Declared before everything else in the test, so it outlives the other locals. The skin is
  // unloaded at the end of the body, ahead of the destruction of both this model and the string
  // source.
  CSynthThread synth;
  ASSERT_TRUE(synth.mLoaded) << ::testing::PrintToString(synth.mLog.Texts(0));
  std::string const strip = Image("knob11.png", 20, 220);
  std::string const skin = "<SKIN><IMAGE_PARAM_KNOB param_id='synth.gain' images_count='11' image='" + strip +
                           "'/><TEXT string_id='dsp.output_string0'/>"
                           "<IMAGE_PARAM_BUTTON param_id='dsp.output_string0.paused'/></SKIN>";
  CStringFactory output;
  mLog.Clear();
  // The order is fixed: the pre-parse collects the names the skin refers to, the objects are then
  // put into the model, and the load of the same text links to them. Loading first would leave
  // synth.gain and the dsp names unknown.
  ASSERT_TRUE(mFactory->PreParseSkinText(skin.c_str())) << Errors();
  ASSERT_TRUE(ExportModelObjectsMT(&Model(), synth.mModel.get(), nullptr));
  // Kept in a variable because it is used twice: as the model's string and as the object that the
  // pause switch works on.
  auto* const proxy = new DataModel::Objects::CConstCaptureStringTimerProxy(&output, &mTimers);
  ASSERT_TRUE(Model().AddConstStringTimerProxy("dsp.output_string0", proxy, nullptr, 1));
  ASSERT_TRUE(Model().AddParamWrapper("dsp.output_string0.paused",
                                      DataModel::Bindings::CreatePauseSwitch(proxy, "dsp.output_string0.paused"),
                                      nullptr, 1));
  ASSERT_TRUE(mFactory->LoadSkinText(skin.c_str(), nullptr)) << Errors();

  // The knob drag, 30 pixels up with the default pixel range of 60 from -6 (half way): the top.
  Widgets::CGUIImageParamKnob* const knob = Widget<Widgets::CGUIImageParamKnob>();
  ASSERT_NE(nullptr, knob);
  // The knob holds the object that the export placed in the skin's model under the prefixed name,
  // not the parameter of the other thread itself.
  EXPECT_EQ(MostDerived(Find<ICaptureParam>("synth.gain")), MostDerived(knob->GetControl().GetParam()));
  // From y 40 to y 10 is 30 pixels, half of the range of 60. The gain spans 36, so the drag adds
  // 18 to -6 and ends at the maximum of 12. The way is split into two drags of 15 pixels to show
  // that they add up.
  knob->GetMousePart().OnLeftButtonDown(CMouseAt(Core::C2DPoint(5, 40)));
  knob->GetMousePart().OnMouseDrag(CMouseAt(Core::C2DPoint(5, 25)));
  knob->GetMousePart().OnMouseDrag(CMouseAt(Core::C2DPoint(5, 10)));
  knob->GetMousePart().OnLeftButtonUp(CMouseAt(Core::C2DPoint(5, 10)));
  // Read on the synth's own thread, so it proves that the drag reached the original parameter and
  // not just its counterpart in the skin.
  EXPECT_DOUBLE_EQ(12.0, synth.Gain());
  // The top value selects the last of eleven frames, counted from 0.
  EXPECT_EQ(10, knob->GetKnobGraphics().GetFilmStrip().GetCurrentFrame());

  // The string shows after one period; a click on the button pauses it until a second click.
  DataModel::Objects::IConstCaptureString* const text =
      Find<DataModel::Objects::IConstCaptureString>("dsp.output_string0");
  ASSERT_NE(nullptr, text);
  output.SetValue("first");
  mTimers.Advance(50);
  EXPECT_STREQ("first", text->GetValue());
  Widgets::CGUIImageParamButton* const button = Widget<Widgets::CGUIImageParamButton>();
  ASSERT_NE(nullptr, button);
  // A full click: the pointer enters, then presses and releases at the same point. It goes through
  // the mouse target, as real events would, and not straight to one part of the button.
  auto click = [button] {
    GUI::IMouseTarget* const mouse = button->GetMouseTarget();
    mouse->OnMouseEnter(CMouseAt(Core::C2DPoint(1, 1)));
    mouse->OnLeftButtonDown(CMouseAt(Core::C2DPoint(1, 1)));
    mouse->OnLeftButtonUp(CMouseAt(Core::C2DPoint(1, 1)));
  };
  click();
  EXPECT_EQ(1.0, Find<ICaptureParam>("dsp.output_string0.paused")->GetValue());
  output.SetValue("second");
  // Four periods of 50 pass, ample time for a running proxy to take over the new string. The old
  // text shows that it is paused.
  mTimers.Advance(200);
  EXPECT_STREQ("first", text->GetValue());
  click();
  EXPECT_EQ(0.0, Find<ICaptureParam>("dsp.output_string0.paused")->GetValue());
  // The string set during the pause is not lost: one period after the second click the proxy picks
  // up the current value of the source.
  mTimers.Advance(50);
  EXPECT_STREQ("second", text->GetValue());
  // The skin goes before the model it was exported from.
  mHost.mSkin.Unload();
}

} // namespace
} // namespace ParamControlElementsTestUnit
