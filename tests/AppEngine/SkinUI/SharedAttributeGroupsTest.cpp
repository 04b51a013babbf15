// The attribute groups that widget elements share, read by the elements handler: text style through
// windows, text drawing options, window flags, window content attributes, parameter control options and
// the images of the widget states.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace SharedAttributeGroupsTestUnit {
namespace {

using namespace Corvel;
using AppEngine::Testing::CUIBuild;
using Containers::CNamedAttributes;

// Builds an attribute set from name and value pairs, so that a test can call a handler method
// directly without parsing CVML.
CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values)
{
  CNamedAttributes attributes;
  for (auto const& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

// Returns null both when no widget has that id and when the widget is not a CTextLightWidget.
// Otherwise the pointer leads into the widget, so it must not be used after the build is gone.
Graphics::CTextDrawer* Drawer(CUIBuild& build, char const* id)
{
  auto* const text = build.Widget<GUI::LightWidgets::CTextLightWidget>(id);
  return text != nullptr ? &text->GetTextDrawer() : nullptr;
}

// A window cuts off the inherited font but lets the text colour through, because the WINDOW
// element parses its text style with a second argument of true. So font_size 30 reaches only the
// outer text, while #FF0000 reaches both.
TEST(SharedAttributeGroups, ATextInAWindowTakesTheWindowFontAndTheRowColour)
{
  CUIBuild build;
  ASSERT_TRUE(build.Load("<TEST_SKIN><ROW font_size='30' text_color='#FF0000'><TEXT id='outer'/>"
                         "<WINDOW><TEXT id='inner'/></WINDOW></ROW></TEST_SKIN>"))
      << ::testing::PrintToString(build.mLog.Errors());
  Graphics::CTextDrawer* const outer = Drawer(build, "outer");
  Graphics::CTextDrawer* const inner = Drawer(build, "inner");
  ASSERT_NE(nullptr, outer);
  ASSERT_NE(nullptr, inner);
  EXPECT_EQ(30, outer->GetFont().GetHeight());
  // Compared with the default font object rather than a number, so the test holds whatever the
  // default height is.
  EXPECT_EQ(Graphics::GetDefaultFontObject().GetHeight(), inner->GetFont().GetHeight());
  EXPECT_EQ(Graphics::CColor(255, 0, 0), inner->GetTextColor());
  EXPECT_EQ(Graphics::CColor(255, 0, 0), outer->GetTextColor());
}

// Each case loads its own skin with one TEXT element and reads the format back from its drawer.
// The alignment words are matched by exact case: 'Left' is not 'left' and falls back to the
// centre, as 'middle' does.
TEST(SharedAttributeGroups, TextFormatOfTheTextDrawer)
{
  struct SCase
  {
    char const* mName;
    char const* mAttributes;
    // Bit 1 is single line and is set unless multiline is true; bit 2 is word break. So word_break
    // alone gives 1 + 2 = 3, multiline alone gives 0, and both together give 2.
    int32_t mFlags;
    Core::Align::EHAlign mHAlign;
    Core::Align::EVAlign mVAlign;
  } const cases[] = {
      {"defaults: single line, centred", "", 1, Core::Align::eHCenter, Core::Align::eVCenter},
      {"word break on a single line", "word_break='true'", 3, Core::Align::eHCenter, Core::Align::eVCenter},
      {"multiline", "multiline='true'", 0, Core::Align::eHCenter, Core::Align::eVCenter},
      {"multiline word break", "multiline='true' word_break='true'", 2, Core::Align::eHCenter,
       Core::Align::eVCenter},
      {"left top", "text_h_align='left' text_v_align='top'", 1, Core::Align::eLeft, Core::Align::eTop},
      {"right bottom", "text_h_align='right' text_v_align='bottom'", 1, Core::Align::eRight, Core::Align::eBottom},
      {"unknown words centre", "text_h_align='Left' text_v_align='middle'", 1, Core::Align::eHCenter,
       Core::Align::eVCenter},
  };
  for (SCase const& c : cases)
  {
    CUIBuild build;
    ASSERT_TRUE(build.Load(("<TEST_SKIN><TEXT id='t' " + std::string(c.mAttributes) + "/></TEST_SKIN>").c_str()))
        << c.mName;
    Graphics::CTextDrawer* const drawer = Drawer(build, "t");
    ASSERT_NE(nullptr, drawer) << c.mName;
    EXPECT_EQ(c.mFlags, drawer->GetTextFormat().mFlags) << c.mName;
    EXPECT_EQ(c.mHAlign, drawer->GetTextFormat().mHAlign) << c.mName;
    EXPECT_EQ(c.mVAlign, drawer->GetTextFormat().mVAlign) << c.mName;
  }
}

TEST(SharedAttributeGroups, FitTextSetsAKnownModeAndLeavesTheDrawersModeOtherwise)
{
  CUIBuild build;
  // The text source the drawers are built on; it is declared outside the loop and so outlives each
  // of them.
  Core::TValue<char const*, Core::CEventProvider> text("text");
  struct SCase
  {
    char const* mFit;
    int32_t mMode;
  } const cases[] = {{"truncate", Graphics::CTextDrawer::eFitTruncate},
                     {"ellipsis", Graphics::CTextDrawer::eFitEllipsis},
                     {"abbreviate", Graphics::CTextDrawer::eFitAbbreviate},
                     {"none", Graphics::CTextDrawer::eFitEllipsis},
                     {"", Graphics::CTextDrawer::eFitEllipsis}};
  for (SCase const& c : cases)
  {
    Graphics::CTextDrawer drawer(text);
    // Starting from ellipsis shows both outcomes: 'truncate' has to replace it, while 'none' and a
    // missing attribute have to leave it in place.
    drawer.SetFitMode(Graphics::CTextDrawer::eFitEllipsis);
    CNamedAttributes attributes;
    // An empty entry stands for a missing attribute, not for an attribute with an empty value.
    if (*c.mFit != 0)
      attributes.SetValue("fit_text", c.mFit);
    // An unknown word such as 'none' is ignored, not reported as a failure.
    EXPECT_TRUE(build.mHandler->ApplyTextDrawerOptions(drawer, attributes)) << c.mFit;
    EXPECT_EQ(c.mMode, drawer.GetFitMode()) << "fit_text '" << c.mFit << "'";
  }
}

// The five flags that are on by default add up to 55 (1 + 2 + 4 + 16 + 32), and switching all five
// off gives 0. The three optional ones add 8, 64 and 128, which makes 255. Other spellings change
// nothing: 'False' does not clear a flag and 'yes' does not set one.
TEST(SharedAttributeGroups, WindowFlags)
{
  struct SCase
  {
    char const* mName;
    char const* mAttributes;
    int mFlags;
  } const cases[] = {
      {"no attributes: close, minimize, maximize, system menu, title bar", "", 55},
      {"everything off", "enable_close='false' enable_minimize='false' enable_maximize='false' "
                         "enable_sys_menu='false' enable_titlebar='false'", 0},
      {"borderless, floating, resizable", "borderless='true' floating='true' enable_resize='true'", 55 | 8 | 64 | 128},
      {"only exact keywords count", "enable_close='False' borderless='yes'", 55},
  };
  for (SCase const& c : cases)
  {
    CUIBuild build;
    ASSERT_TRUE(build.Load(("<TEST_SKIN><WINDOW " + std::string(c.mAttributes) + "/></TEST_SKIN>").c_str()))
        << c.mName;
    // Guards the index below. The text is parsed twice, but windows are recorded only in the
    // creation pass, so one element gives one entry.
    ASSERT_EQ(1u, build.mWindows.size()) << c.mName;
    EXPECT_EQ(c.mFlags, build.mWindows[0]->GetFlags()) << c.mName;
  }
}

// The content takes over the window's attributes with two changes: its id gets the suffix, so "w"
// becomes "w.content", and the five attributes checked in the loop are dropped. Others, such as
// width, pass through unchanged.
TEST(SharedAttributeGroups, TheContentOfAWindowIsNamedAfterIt)
{
  CUIBuild build;
  CNamedAttributes const content = build.mHandler->MakeWindowContentAttributes(
      Attributes({{"id", "w"}, {"display", "true"}, {"visible", "true"}, {"opacity", "0.5"}, {"h_position", "1"},
                  {"v_position", "2"}, {"mouse_sensitive", "false"}, {"width", "40"}}));
  EXPECT_STREQ("w.content", content.GetValue("id"));
  for (char const* removed : {"display", "visible", "opacity", "h_position", "v_position"})
    EXPECT_EQ(nullptr, content.GetValue(removed)) << removed;
  EXPECT_STREQ("true", content.GetValue("mouse_sensitive"));
  EXPECT_STREQ("40", content.GetValue("width"));
}

TEST(SharedAttributeGroups, ParameterControlsPublishTheirZoomAndTakeTheirFineRatio)
{
  CUIBuild build;
  ASSERT_TRUE(build.Load("<TEST_SKIN><PARAM id='gain'/><PARAM_KNOB id='k' param_id='gain' max_zoom='4'/>"
                         "<PARAM_KNOB id='f' param_id='gain' fine_ratio='3'/>"
                         "<TEST_METER param_id='k.zoom'/></TEST_SKIN>"))
      << ::testing::PrintToString(build.mLog.Errors());
  auto* const zoom = build.Find<DataModel::Objects::ICaptureParam>("k.zoom");
  ASSERT_NE(nullptr, zoom);
  EXPECT_DOUBLE_EQ(1.0, zoom->GetInfo().GetMin());
  EXPECT_DOUBLE_EQ(4.0, zoom->GetInfo().GetMax());
  EXPECT_EQ(nullptr, build.Find<DataModel::Objects::ICaptureParam>("f.zoom")) << "not referenced";
  EXPECT_EQ(10, build.Widget<AppEngine::Testing::CTestKnob>("k")->mControl.GetFineRatio());
  EXPECT_EQ(3, build.Widget<AppEngine::Testing::CTestKnob>("f")->mControl.GetFineRatio());
}

// ---- State images -------------------------------------------------------------------------------------

class StateImages : public ::testing::Test
{
protected:
  // Makes a private folder for each test. mkdtemp replaces the X characters in place, so the
  // pattern has to be a writable array and not a string literal.
  StateImages()
  {
    char folder[] = "/tmp/skinui_states_XXXXXX";
    if (::mkdtemp(folder) != nullptr)
      mFolder = folder;
  }
  // The files go first, because rmdir removes only an empty folder. A file made without Write
  // would keep the folder in place.
  ~StateImages() override
  {
    for (std::string const& file : mFiles)
      std::remove(file.c_str());
    ::rmdir(mFolder.c_str());
  }
  // Writes a small opaque picture into the folder and returns its full path. The path is recorded
  // even if writing fails; removing a file that does not exist does no harm.
  std::string Write(char const* name)
  {
    std::string const path = mFolder + "/" + name;
    EXPECT_TRUE(AppEngine::Testing::WriteOpaquePng(path)) << path;
    mFiles.push_back(path);
    return path;
  }

  std::string mFolder;
  std::vector<std::string> mFiles;
};

// The pushed file fills state 4; the plain image stands in for the states without a file of their own.
TEST_F(StateImages, ThePushedFileBesideTheImageFillsStateFourAndThePlainImageTheOthers)
{
  // Kept in a variable because the attribute list below takes a plain character pointer into it.
  std::string const knob = Write("knob.png");
  // This path is not passed on: the loader has to find the file itself, from the image name with
  // "_pushed" before the extension.
  Write("knob_pushed.png");
  CUIBuild build;
  // The drawer is built on this value, so setting it later switches the state that is drawn and
  // hit-tested. It is declared first so that it outlives the drawer.
  Core::TValue<DataModel::GUIWidgets::PushableWidget::EStateValue, Core::CEventProvider> state(
      DataModel::GUIWidgets::PushableWidget::kNormal);
  DataModel::GUIWidgets::CPushableImageWidgetGraphics drawer(state);
  EXPECT_TRUE(build.mHandler->LoadStateImages(drawer, Attributes({{"image", knob.c_str()}})));
  EXPECT_EQ(Core::C2DSize(4, 3), drawer.GetSize());
  // Walks the states 0 to 4. The pictures are opaque and 4 by 3, so a hit at (1, 1) shows that the
  // state has an image.
  for (int index = 0; index < 5; ++index)
  {
    state.SetValue(static_cast<DataModel::GUIWidgets::PushableWidget::EStateValue>(index));
    EXPECT_TRUE(drawer.HitTest(Core::C2DPoint(1, 1))) << "state " << index;
  }
}

} // namespace
} // namespace SharedAttributeGroupsTestUnit
