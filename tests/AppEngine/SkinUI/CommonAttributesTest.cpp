// The attribute groups every element shares, read by the elements handler: fonts of text styles, the
// properties of group cells and layout options published under the element's id, 3-D objects, pushed
// states and tooltips.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "Corvel/GUI/OSX/CTooltipBase.h"
#include "Corvel/GUI/OpenGL/I3DObject.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Graphics/CTextDrawer.h"

namespace CommonAttributesTestUnit {
namespace {

using namespace Corvel;
using AppEngine::Testing::CUIBuild;
using Containers::CNamedAttributes;
using DataModel::Objects::ICaptureParam;
using DataModel::Objects::IConstCaptureParam;

// Starts with the closing quote of the quoted name, so "'a.h_margin" + kDuplicate is a complete
// message, while the constant alone finds such messages whatever the name.
std::string const kDuplicate = "' : this object identifier already exists, use another identifier.";

CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values)
{
  CNamedAttributes attributes;
  for (auto const& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

// The errors that name an identifier already in use.
std::vector<std::string> Duplicates(CUIBuild& build)
{
  // The messages keep the order of the log, so tests can compare the exact sequence in which names
  // were refused.
  std::vector<std::string> found;
  for (std::string const& error : build.mLog.Errors())
    if (error.find(kDuplicate) != std::string::npos)
      found.push_back(error);
  return found;
}

// Counts the firings of an event from construction to destruction. It holds the event by
// reference, so it has to be destroyed before the event's owner.
class CCounter
{
public:
  explicit CCounter(Core::IEventProvider& event) : mEvent(event), mCommand(this, &CCounter::Count)
  {
    mEvent.AddListener(&mCommand);
  }
  ~CCounter() { mEvent.RemoveAllListenersOf(&mCommand); }
  void Count() { ++mCount; }

  Core::IEventProvider& mEvent;
  Core::TCommand<CCounter> mCommand;
  int mCount = 0;
};

// A plain font_size replaces the height and sets the width to 0; an unsigned percentage scales
// both, so 150% of 12 by 8 is 18 by 12. font_height leaves the width at 8. Signed values add to
// the row's 12: -2 gives 10, while -100 gives 0 for font_size but -88 for font_height. '+10%'
// gives 22 for font_size, which is 12 + 10, and 13 for font_height, which is 12 * 1.1 in whole
// numbers. 'large' is no size, so the row's font stays.
TEST(CommonFontAttributes, SizesOfATextAreRelativeToTheFontOfItsRow)
{
  // The row's font: height 12, width 8, weight 400.
  struct SCase
  {
    char const* mAttributes;
    int mHeight;
    int mWidth;
    int mQuality;
    int mWeight;
  } const cases[] = {
      {"font_size='12'", 12, 0, 0, 400},
      {"font_size='150%'", 18, 12, 0, 400},
      {"font_size='-2'", 10, 0, 0, 400},
      {"font_size='-100'", 0, 0, 0, 400},
      {"font_height='-100'", -88, 8, 0, 400},
      {"font_size='+10%'", 22, 0, 0, 400},
      {"font_height='+10%'", 13, 8, 0, 400},
      {"font_size='large'", 12, 8, 0, 400},
      {"font_quality='cleartype'", 12, 8, 2, 400},
      {"font_weight='600'", 12, 8, 0, 400},
      {"font_weight='bold'", 12, 8, 0, 700},
  };
  for (SCase const& c : cases)
  {
    CUIBuild build;
    std::string const skin = "<TEST_SKIN><ROW font_size='12' font_width='8' font_weight='normal' "
                             "font_quality='default'><TEXT id='t' " +
                             std::string(c.mAttributes) + "/></ROW></TEST_SKIN>";
    ASSERT_TRUE(build.Load(skin.c_str())) << c.mAttributes;
    auto* const text = build.Widget<GUI::LightWidgets::CTextLightWidget>("t");
    ASSERT_NE(nullptr, text) << c.mAttributes;
    // The font is read from the widget's text drawer, so the check covers the whole way from the
    // attribute to the widget, not just the parsing.
    Graphics::IFontDescription const& font = text->GetTextDrawer().GetFont();
    EXPECT_EQ(c.mHeight, font.GetHeight()) << c.mAttributes;
    EXPECT_EQ(c.mWidth, font.GetWidth()) << c.mAttributes;
    EXPECT_EQ(c.mQuality, font.GetQuality()) << c.mAttributes;
    EXPECT_EQ(c.mWeight, font.GetWeight()) << c.mAttributes;
  }
}

TEST(CommonCellAttributes, TheOffsetObjectDefaultsToZeroAndThePositionIsReadOnly)
{
  CUIBuild build;
  // The TEST_METER elements are there to refer to the names: a property object is built when
  // something in the skin refers to it.
  ASSERT_TRUE(build.Load("<TEST_SKIN><ROW><COLUMN id='c' h_offset='5' width='30' height='20'/></ROW>"
                         "<TEST_METER param_id='c.h_offset'/><TEST_METER param_id='c.h_position'/>"
                         "<TEST_METER param_id='c.width'/><TEST_METER param_id='c.display'/></TEST_SKIN>"))
      << ::testing::PrintToString(build.mLog.Errors());

  // The attribute sets the object's value and leaves its default at 0, so the two are checked
  // apart.
  ICaptureParam* const offset = build.Find<ICaptureParam>("c.h_offset");
  ASSERT_NE(nullptr, offset);
  EXPECT_EQ(0.0, offset->GetInfo().GetDefault());
  EXPECT_EQ(5.0, offset->GetValue());
  EXPECT_STREQ("Horizontal Offset", offset->GetInfo().GetName());

  // Read-only shows in the interface: the lookup as ICaptureParam gives null, the one as
  // IConstCaptureParam finds the object.
  EXPECT_EQ(nullptr, build.Find<ICaptureParam>("c.h_position"));
  IConstCaptureParam* const position = build.Find<IConstCaptureParam>("c.h_position");
  ASSERT_NE(nullptr, position);
  EXPECT_STREQ("H Position", position->GetInfo().GetName());

  // The width reads the laid-out width and writes a fixed one.
  ICaptureParam* const width = build.Find<ICaptureParam>("c.width");
  ASSERT_NE(nullptr, width);
  EXPECT_EQ(30.0, width->GetValue());
  // Since reading gives the laid-out width, getting 44 back means that the write has gone through
  // the layout, not just into a stored number.
  width->SetValue(44);
  EXPECT_EQ(44.0, width->GetValue());

  ICaptureParam* const display = build.Find<ICaptureParam>("c.display");
  ASSERT_NE(nullptr, display);
  EXPECT_EQ(1.0, display->GetValue());

  // Nothing refers to the other properties: they are not built.
  for (char const* name : {"c.v_offset", "c.h_margin", "c.layout_type", "c.h_align", "c.flex"})
    EXPECT_FALSE(build.Has(name)) << name;
  EXPECT_TRUE(build.mLog.Errors().empty()) << ::testing::PrintToString(build.mLog.Errors());
}

TEST(CommonCellAttributes, ASecondElementOfTheSameIdStopsAtItsFirstRefusedName)
{
  CUIBuild build;
  // The result of Load is not checked, since this test is about which names get refused. Both
  // columns claim the id a and the meters refer to five of its names, so five refusals would
  // appear if no step stopped early.
  build.Load("<TEST_SKIN><ROW><COLUMN id='a' h_margin='2'/><COLUMN id='a' h_margin='7'/></ROW>"
             "<TEST_METER param_id='a.h_margin'/><TEST_METER param_id='a.v_margin'/>"
             "<TEST_METER param_id='a.layout_type'/><TEST_METER param_id='a.h_align'/>"
             "<TEST_METER param_id='a.flex'/></TEST_SKIN>");
  // The cell step stops at h_margin and the group step is skipped; the options step is a call of its own
  // and stops at h_align.
  EXPECT_EQ((std::vector<std::string>{"'a.h_margin" + kDuplicate, "'a.h_align" + kDuplicate}), Duplicates(build));
  // The first element keeps the name: 2 is its margin, 7 would be the second's.
  ICaptureParam* const margin = build.Find<ICaptureParam>("a.h_margin");
  ASSERT_NE(nullptr, margin);
  EXPECT_EQ(2.0, margin->GetValue());
}

TEST(CommonCellAttributes, ARefusedNameFailsTheCallThatPublishesIt)
{
  CUIBuild build;
  // No skin is loaded here, so the names are registered by hand; without that the properties would
  // not be published and nothing could be refused.
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  for (char const* name : {"g.v_offset", "g.spacing", "g.flex"})
    names.AddName(name);
  Layout::CGroupLayoutCell first(0, 0, 0, 0, 0, 0);
  Layout::CGroupLayoutCell second(0, 0, 0, 0, 0, 0);
  Layout::CLayoutOptions firstOptions;
  Layout::CLayoutOptions secondOptions;
  CNamedAttributes const attributes = Attributes({{"id", "g"}, {"reflow", "true"}, {"flex", "3"}});

  EXPECT_TRUE(build.mHandler->ParseGroupLayoutAttributes(first, attributes));
  EXPECT_TRUE(build.mHandler->ParseLayoutOptions(&firstOptions, attributes));
  EXPECT_FALSE(build.mHandler->ParseGroupLayoutAttributes(second, attributes));
  EXPECT_FALSE(build.mHandler->ParseLayoutOptions(&secondOptions, attributes));
  // The attributes are applied all the same.
  EXPECT_TRUE(second.GetReflow());
  EXPECT_FLOAT_EQ(3.0f, secondOptions.GetFlex());
  // g.spacing is missing from the list because the step stops at g.v_offset. The options are
  // parsed by a separate call, so g.flex gets a refusal of its own.
  EXPECT_EQ((std::vector<std::string>{"'g.v_offset" + kDuplicate, "'g.flex" + kDuplicate}), Duplicates(build));
  // Added after the earlier parses and still in time, because it is there before the table's own
  // attributes are parsed.
  names.AddName("t.h_margin");
  Layout::CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(build.mHandler->ParseGroupCellAttributes(table, Attributes({{"id", "t"}})));
  EXPECT_NE(nullptr, build.Find<ICaptureParam>("t.h_margin"));
}

TEST(CommonCellAttributes, WithoutAnIdNothingIsPublished)
{
  // An empty id and an absent one are separate inputs: null means that the attribute is not set at
  // all.
  for (char const* id : std::vector<char const*>{"", nullptr})
  {
    CUIBuild build;
    build.mSkin.GetModel().GetReferencedNames().AddName("*");
    Layout::CGroupLayoutCell cell(0, 0, 0, 0, 0, 0);
    Layout::CLayoutOptions options;
    CNamedAttributes attributes = Attributes({{"display", "no"}, {"h_offset", "3"}, {"width", "50%"}});
    if (id != nullptr)
      attributes.SetValue("id", id);
    EXPECT_TRUE(build.mHandler->ParseGroupLayoutAttributes(cell, attributes));
    EXPECT_TRUE(build.mHandler->ParseLayoutOptions(&options, attributes));
    for (char const* name : {".h_offset", "h_offset", ".display", ".layout_type", ".h_align", ".flex"})
      EXPECT_FALSE(build.Has(name)) << name;
    // A display other than "false" keeps the cell displayed.
    EXPECT_TRUE(cell.GetDisplay());
    // The attributes still reach the cell and the options, 3 as the offset and 50% as 0.5; what
    // the missing id prevents is the publishing.
    EXPECT_EQ(3, cell.GetOffset().mDx);
    EXPECT_FLOAT_EQ(0.5f, options.GetRelativeWidth());
  }
}

// A result of -1 stands for no relative size. The percent sign must come last: '12.5%' gives
// 0.125, while '%50', '5%0' and the empty text count as not relative.
TEST(CommonLayoutOptions, OnlyAWidthEndingInPercentIsRelative)
{
  struct SCase
  {
    char const* mWidth;
    float mRelative;
  } const cases[] = {{"50%", 0.5f}, {"50", -1.0f}, {"%50", -1.0f}, {"5%0", -1.0f}, {"", -1.0f}, {"12.5%", 0.125f}};
  for (SCase const& c : cases)
  {
    CUIBuild build;
    Layout::CLayoutOptions options;
    EXPECT_TRUE(build.mHandler->ParseLayoutOptions(&options, Attributes({{"width", c.mWidth}, {"height", c.mWidth}})));
    EXPECT_FLOAT_EQ(c.mRelative, options.GetRelativeWidth()) << "'" << c.mWidth << "'";
    EXPECT_FLOAT_EQ(c.mRelative, options.GetRelativeHeight()) << "'" << c.mWidth << "'";
  }
}

// A 3-D object that records what it is given.
class C3DObjectDouble : public GUI::OpenGL::I3DObject
{
public:
  void SetVisible(bool visible) override { mVisible = visible; }
  bool IsVisible() const override { return mVisible; }
  void SetOpacity(float opacity) override { mOpacity = opacity; }
  float GetOpacity() const override { return mOpacity; }
  void SetPosition(float const position[3]) override { std::copy(position, position + 3, mPosition); }
  void Render() override {}
  // The double keeps no children, so it deletes what it is handed instead of leaking it.
  void AddChild(I3DObject* child) override { delete child; }
  Core::IEventProvider& GetChangedEvent() override { return mChanged; }

  // The start values differ from what an empty attribute set gives (visible, opacity 1, position
  // 0), so a field the handler left alone would be noticed.
  bool mVisible = false;
  float mOpacity = 0.5f;
  float mPosition[3] = {9.0f, 9.0f, 9.0f};
  Core::CEventProvider mChanged;
};

// The words are case-sensitive: 'Points' matches none of them and ends up as style 2, the same as
// a missing attribute.
TEST(Common3DAttributes, DrawStyleWords)
{
  struct SCase
  {
    char const* mText;
    int mStyle;
  } const cases[] = {{"points", 0}, {"wireframe", 1}, {"solid", 2}, {"Points", 2}, {nullptr, 2}};
  CUIBuild build;
  for (SCase const& c : cases)
  {
    CNamedAttributes attributes;
    if (c.mText != nullptr)
      attributes.SetValue("draw_style", c.mText);
    EXPECT_EQ(c.mStyle, static_cast<int>(build.mHandler->Parse3DDrawStyle(attributes)))
        << (c.mText != nullptr ? c.mText : "(absent)");
  }
}

TEST(Common3DAttributes, OpacityVisibilityPositionAndBothObjectsAttempted)
{
  CUIBuild build;
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  names.AddName("o.opacity");
  names.AddName("o.visible");

  C3DObjectDouble object;
  EXPECT_TRUE(build.mHandler->Parse3DObjectAttributes(object, Attributes({})));
  EXPECT_TRUE(object.mVisible);
  EXPECT_FLOAT_EQ(1.0f, object.mOpacity);
  EXPECT_FLOAT_EQ(0.0f, object.mPosition[0]);
  EXPECT_FLOAT_EQ(0.0f, object.mPosition[2]);

  EXPECT_TRUE(build.mHandler->Parse3DObjectAttributes(
      object, Attributes({{"id", "o"}, {"opacity", "0.25"}, {"visible", "False"}, {"x_position", "1.5"},
                          {"y_position", "-2"}, {"z_position", "3"}})));
  // 'False' with a capital does not hide the object; the lower-case 'false' given to the second
  // object below does.
  EXPECT_TRUE(object.mVisible);
  EXPECT_FLOAT_EQ(0.25f, object.mOpacity);
  EXPECT_FLOAT_EQ(1.5f, object.mPosition[0]);
  EXPECT_FLOAT_EQ(-2.0f, object.mPosition[1]);
  EXPECT_FLOAT_EQ(3.0f, object.mPosition[2]);
  ICaptureParam* const opacity = build.Find<ICaptureParam>("o.opacity");
  ICaptureParam* const visible = build.Find<ICaptureParam>("o.visible");
  ASSERT_NE(nullptr, opacity);
  ASSERT_NE(nullptr, visible);
  // Here the attribute's value becomes the default of the published object, unlike the h_offset of
  // a cell, whose default stays 0.
  EXPECT_DOUBLE_EQ(0.25, opacity->GetInfo().GetDefault());
  EXPECT_STREQ("o.visible", visible->GetInfo().GetName());
  // Writing to the published object reaches the 3-D object itself, so the two are connected.
  visible->SetValue(0);
  EXPECT_FALSE(object.mVisible);

  // A second object of the same id: both registrations are attempted and refused.
  C3DObjectDouble second;
  // Two refusals in the log show that the failure of opacity does not keep visible from being
  // tried, unlike the cell step, which ends at its first refusal. The visible attribute is applied
  // although the call fails.
  EXPECT_FALSE(build.mHandler->Parse3DObjectAttributes(second, Attributes({{"id", "o"}, {"visible", "false"}})));
  EXPECT_FALSE(second.mVisible);
  EXPECT_EQ((std::vector<std::string>{"'o.opacity" + kDuplicate, "'o.visible" + kDuplicate}), Duplicates(build));
}

TEST(CommonPushedState, ThePushedObjectIsWritableAndFollowsTheState)
{
  // The state outlives the model that holds its object.
  AppEngine::Testing::CPlainLightWidget widget;
  DataModel::GUIWidgets::CPushableWidgetState state(&widget);
  CUIBuild build;
  build.mSkin.GetModel().GetReferencedNames().AddName("k.pushed");

  // An empty id is no error: the call returns true and publishes nothing, which leaves the name
  // free for the next call.
  EXPECT_TRUE(build.mHandler->ExposePushedState(state, Attributes({{"id", ""}})));
  EXPECT_FALSE(build.Has("k.pushed"));
  ASSERT_TRUE(build.mHandler->ExposePushedState(state, Attributes({{"id", "k"}})));
  ICaptureParam* const writable = build.Find<ICaptureParam>("k.pushed");
  ASSERT_NE(nullptr, writable) << "the skin can set it";
  writable->SetValue(1);
  EXPECT_TRUE(state.IsPushed());
  writable->SetValue(0);
  EXPECT_FALSE(state.IsPushed());
  IConstCaptureParam* const pushed = build.Find<IConstCaptureParam>("k.pushed");
  ASSERT_NE(nullptr, pushed);
  EXPECT_STREQ("Pushed", pushed->GetInfo().GetName());
  EXPECT_EQ(0.0, pushed->GetInfo().GetDefault());

  // Created after the two writes above, so they are not counted. Of the three SetPushed calls that
  // follow, the second changes nothing, which leaves two events: one to pushed and one back.
  CCounter events(pushed->GetValueChangedEvent());
  state.SetPushed(true);
  EXPECT_EQ(1.0, pushed->GetValue());
  EXPECT_EQ(DataModel::GUIWidgets::PushableWidget::kPushed, state.GetValue());
  state.SetPushed(true);
  state.SetPushed(false);
  EXPECT_EQ(0.0, pushed->GetValue());
  EXPECT_EQ(2, events.mCount);

  // The name is taken by the earlier exposure, so the call fails even though it is given the same
  // state.
  EXPECT_FALSE(build.mHandler->ExposePushedState(state, Attributes({{"id", "k"}})));
  EXPECT_EQ((std::vector<std::string>{"'k.pushed" + kDuplicate}), Duplicates(build));
}

TEST(CommonTooltipAttributes, TooltipFontsStartFromTheDefaultFontWhateverTheTextStyle)
{
  // The tooltips outlive the handler and its base font: their fonts are copies of their own.
  Core::TValue<char const*, Core::CEventProvider> text("tip");
  GUI::Widgets::CTooltipBase first(&text);
  GUI::Widgets::CTooltipBase second(&text);
  {
    CUIBuild build;
    // Makes 40 the current text size, so that a tooltip parse that wrote to the text style would
    // show up in the check below.
    ASSERT_TRUE(build.mHandler->ParseTextStyle(Attributes({{"font_size", "40"}})));
    build.mHandler->ParseTooltip(first,
                                 Attributes({{"font_size", "+2"}, {"delay_ms", "100"}, {"show_on_click", "1"}}));
    build.mHandler->ParseTooltip(second, Attributes({{"background_color", "#102030"}, {"text_color", "bad"}}));
    // The text style is untouched.
    EXPECT_EQ(40, build.mHandler->GetCurrentFont().GetHeight());
    build.mHandler->PopElement();
  }
}

} // namespace
} // namespace CommonAttributesTestUnit
