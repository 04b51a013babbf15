/*
 * Checks the skin elements handler at two levels: by calling its methods directly, and by loading
 * whole CVML texts into a CUIBuild. Direct tests that open cells or windows undo each open with a
 * matching PopElement. Build() then runs and deletes the queued open commands, runs the post-open
 * commands and switches the layout on. Model objects follow a second path: a pre-parse pass
 * records the names that elements refer to, cells and widgets publish objects for recorded names,
 * and widgets are connected once the whole text is read. Handler, skin and log of one CUIBuild
 * keep their state between calls, so the order of calls within a test matters.
 */
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/GUI/CLightWidgetLayoutCell.h"
#include "Corvel/Layout/CLayoutOptions.h"
#include "Corvel/Layout/CTableLayoutCell.h"

namespace CSkinUIElementsHandlerTestUnit {
namespace {

using namespace Corvel;
using AppEngine::CSkinUIElementsHandler;
using AppEngine::Testing::CUIBuild;
using Containers::CNamedAttributes;

// Counts its runs and its destruction.
class CCountingCommand : public Core::ICommand
{
public:
  // Both counters are references to ints of the test, and the destructor still writes to one of
  // them. The tests declare these ints after their CUIBuild, so they die before it does: the
  // handler has to have deleted each command by the end of the test body.
  CCountingCommand(int& runs, int& deleted) : mRuns(runs), mDeleted(deleted) {}
  ~CCountingCommand() override { ++mDeleted; }
  void Execute() override { ++mRuns; }

private:
  int& mRuns;
  int& mDeleted;
};

// Stands in for the attributes the parser would deliver, so a test can call a handler method
// without any CVML text. An empty list gives an element without attributes.
CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& values)
{
  CNamedAttributes attributes;
  for (auto const& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

// Null means either that the skin does not have exactly one root cell or that this cell is no
// group cell. Callers assert on the result, so both cases fail the test before the pointer is
// used.
Layout::CGroupLayoutCell* OnlyRootCell(CUIBuild& build)
{
  auto const& cells = build.mSkin.GetRootCells();
  return cells.size() == 1 ? dynamic_cast<Layout::CGroupLayoutCell*>(cells[0]) : nullptr;
}

// ---- Element context and build pass -----------------------------------------------------------------

TEST(SkinUIContext, ACellWithoutAnyParentBecomesATopLevelCellThatBuildLaysOut)
{
  // With false the handler starts without a current container, so the cell opened below finds no
  // parent to be added to.
  CUIBuild build(false);
  CSkinUIElementsHandler& handler = *build.mHandler;
  ASSERT_TRUE(handler.OpenGroupCell(Attributes({{"width", "50"}, {"height", "20"}}), 1));
  handler.PopElement();
  ASSERT_EQ(1u, handler.GetTopLevelCells().size());
  // The skin lists the cell as well as the handler. Build() empties the handler's list, but the
  // pointer taken here stays usable for the checks after it.
  Layout::CGroupLayoutCell* const cell = OnlyRootCell(build);
  ASSERT_NE(nullptr, cell);
  EXPECT_FALSE(cell->IsLayoutEnabled());
  // Opening the cell leaves its layout off; Build() switches it on and computes the size, so 50 x
  // 20 can be read only from here on.
  EXPECT_TRUE(handler.Build());
  EXPECT_TRUE(handler.GetTopLevelCells().empty());
  EXPECT_TRUE(cell->IsLayoutEnabled());
  EXPECT_EQ(50, cell->GetSize().mWidth);
  EXPECT_EQ(20, cell->GetSize().mHeight);
}

TEST(SkinUIContext, WidthAndMarginAttributesOfGroupCells)
{
  struct SCase
  {
    char const* mName;
    std::vector<std::pair<char const*, char const*>> mAttributes;
    bool mAutoWidth;
    int mWidth;  // laid-out width around a 30-pixel child
    int mHMargin;
    int mVMargin;
  };
  // An auto-width cell measures its child plus the horizontal margin on both sides: margin 3 gives
  // 30 + 2 * 3 = 36, and h_margin 1 overrides it to give 30 + 2 * 1 = 32. A v_margin of 2 leaves
  // the width at 36. Width -1 acts like an absent width, while 0 is a real fixed width that
  // ignores the 30-pixel child.
  const SCase cases[] = {
      {"width absent", {}, true, 30, 0, 0},
      {"width -1", {{"width", "-1"}}, true, 30, 0, 0},
      {"width 0", {{"width", "0"}}, false, 0, 0, 0},
      {"margin alone", {{"margin", "3"}}, true, 36, 3, 3},
      {"h_margin over margin", {{"margin", "3"}, {"h_margin", "1"}}, true, 32, 1, 3},
      {"v_margin over margin", {{"margin", "3"}, {"v_margin", "2"}}, true, 36, 3, 2},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A new build for each case keeps the skin at one root cell, which OnlyRootCell needs.
    CUIBuild build(false);
    CSkinUIElementsHandler& handler = *build.mHandler;
    ASSERT_TRUE(handler.OpenGroupCell(Attributes(c.mAttributes), 1));
    // The outer cell is still open here, so this one becomes its child and not a second root cell.
    // The two pops below close the inner cell first, then the outer one.
    ASSERT_TRUE(handler.OpenGroupCell(Attributes({{"width", "30"}, {"height", "5"}}), 1));
    handler.PopElement();
    handler.PopElement();
    Layout::CGroupLayoutCell* const cell = OnlyRootCell(build);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.mAutoWidth, cell->GetAutoWidth());
    EXPECT_EQ(c.mHMargin, cell->GetHMargin());
    EXPECT_EQ(c.mVMargin, cell->GetVMargin());
    // Margins and the auto-width flag are known as soon as the attributes are parsed, but the
    // width comes from the layout that Build() runs.
    handler.Build();
    EXPECT_EQ(c.mWidth, cell->GetSize().mWidth);
  }
}

TEST(SkinUIContext, ATemplateBuildOpensNothingDeletesTheOpenCommandsAndLeavesTheLayoutOff)
{
  CUIBuild build;
  int runs = 0;
  int deleted = 0;
  // The command is queued before the load, so the counters show what a template build does with
  // commands it finds waiting: it deletes them without executing them.
  build.mHandler->AddOpenCommand(&build.mRootWidget, new CCountingCommand(runs, deleted));
  // The true argument asks for a template build. The root cell and the column are still created,
  // but both keep their layout off, where a normal build would have switched it on.
  ASSERT_FALSE(build.Load("<TEST_SKIN><COLUMN width='5' height='5'><TEST_TEXT/></COLUMN></TEST_SKIN>", true));
  EXPECT_EQ(0, runs);
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(0, build.mHandler->GetOpenCommandsCount());
  EXPECT_FALSE(build.mRootCell.IsLayoutEnabled());
  Layout::CGroupLayoutCell* const column = OnlyRootCell(build);
  ASSERT_NE(nullptr, column);
  EXPECT_FALSE(column->IsLayoutEnabled());
}

// The same window goes to both handlers, so the current container is the one difference between
// them. Without one the call is dropped silently and the count stays 0.
TEST(SkinUIContext, AWindowOpenCommandIsQueuedOnlyWhenAContainerIsCurrent)
{
  CUIBuild bare(false);
  GUI::CGenericWindow window;
  bare.mHandler->QueueOpenCommand(&window);
  EXPECT_EQ(0, bare.mHandler->GetOpenCommandsCount());

  CUIBuild rooted;
  rooted.mHandler->QueueOpenCommand(&window);
  EXPECT_EQ(1, rooted.mHandler->GetOpenCommandsCount());
  // The widget pointer is the key under which the queued command is found again.
  rooted.mHandler->RemoveOpenCommand(&window);
  EXPECT_EQ(0, rooted.mHandler->GetOpenCommandsCount());
}

TEST(SkinUIContext, RemoveOpenCommandRemovesOnlyTheFirstPairOfTheWidget)
{
  CUIBuild build;
  CSkinUIElementsHandler& handler = *build.mHandler;
  int firstRuns = 0, firstDeleted = 0, secondRuns = 0, secondDeleted = 0, otherRuns = 0, otherDeleted = 0;
  AppEngine::Testing::CPlainLightWidget other;
  handler.RemoveOpenCommand(&build.mRootWidget);  // none: nothing happens
  handler.AddOpenCommand(&build.mRootWidget, new CCountingCommand(firstRuns, firstDeleted));
  handler.AddOpenCommand(&other, new CCountingCommand(otherRuns, otherDeleted));
  handler.AddOpenCommand(&build.mRootWidget, new CCountingCommand(secondRuns, secondDeleted));
  // The queue now holds root/first, other, root/second. The search stops at the first entry for
  // the root widget, so first is deleted unexecuted and the two others remain in the queue.
  handler.RemoveOpenCommand(&build.mRootWidget);
  EXPECT_EQ(1, firstDeleted);
  EXPECT_EQ(0, secondDeleted);
  EXPECT_EQ(2, handler.GetOpenCommandsCount());
  // Build() executes the remaining commands, deletes them and leaves the queue empty. The removed
  // command must not run, which the zero in firstRuns shows.
  EXPECT_TRUE(handler.Build());
  EXPECT_EQ(0, firstRuns);
  EXPECT_EQ(1, secondRuns);
  EXPECT_EQ(1, otherRuns);
  EXPECT_EQ(1, secondDeleted);
  EXPECT_EQ(0, handler.GetOpenCommandsCount());
}

TEST(SkinUIContext, BuildLogsItsStepsAndIsFalseWhenAPostOpenCommandFails)
{
  class CResult : public Core::TIReturnCommand<bool>
  {
  public:
    CResult(bool result, int& runs) : mResult(result), mRuns(runs) {}
    bool Execute() override
    {
      ++mRuns;
      return mResult;
    }

  private:
    bool mResult;
    int& mRuns;
  };
  CUIBuild build;
  int runs = 0;
  // The failing command goes in first, so a count of 2 proves that a false result does not stop
  // the later commands. Build() still returns false although the last command succeeded.
  build.mHandler->AddPostOpenCommand(new CResult(false, runs));
  build.mHandler->AddPostOpenCommand(new CResult(true, runs));
  EXPECT_FALSE(build.mHandler->Build());
  EXPECT_EQ(2, runs);
  std::vector<std::string> const infos = build.mLog.Infos();
  // The second search starts at the entry found here, not at the beginning of the log. It
  // therefore succeeds only if the post-open step is logged after the widgets are built.
  auto const building = std::find(infos.begin(), infos.end(), "Building widgets...");
  ASSERT_NE(infos.end(), building);
  EXPECT_NE(infos.end(), std::find(building, infos.end(), "Executing Post Open Commands"));
}

// ---- Handler state -------------------------------------------------------------------------------------

TEST(SkinUIState, SetStateRestoresTheSettingsOfTheRootCellAndTheTable)
{
  CUIBuild source;
  Layout::CGroupLayoutCell root(0, 0, 0, 0, 0, 1);
  Layout::CGroupLayoutCell* const first = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, 1);
  Layout::CGroupLayoutCell* const second = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, 1);
  root.AddCell(first, nullptr, 1);
  root.AddCell(second, nullptr, 1);
  Layout::CTableLayoutCell table(0, 0, 0, 0, 0, 0);
  Layout::ITableLayoutRow* const row1 = table.AddRow(Layout::CTableLayoutCell::SRowSettings());
  Layout::ITableLayoutRow* const row2 = table.AddRow(Layout::CTableLayoutCell::SRowSettings());
  // Only the two cells are filled in; their settings are left at the defaults, so the values
  // checked in the saved state must come from GetState().
  CSkinUIElementsHandler::CHandlerState state;
  state.mRootCell = &root;
  state.mTableCell = &table;
  source.mHandler->SetState(state);
  // Insert position and current row change after SetState(), so the saved state can hold them only
  // if GetState() reads them from the live cell and table.
  root.SetInsertAfter(first);
  table.SetCurrentRow(row1);
  CSkinUIElementsHandler::CHandlerState const saved = source.mHandler->GetState();
  EXPECT_EQ(first, saved.mRootCellSetting);
  EXPECT_EQ(row1, saved.mTableCellSetting);

  // Both settings are moved away first, otherwise the checks below would pass even if SetState()
  // restored nothing. The saved state is then applied to a different handler, which shows that the
  // state itself carries the settings.
  root.SetInsertAfter(second);
  table.SetCurrentRow(row2);
  CUIBuild target(false);
  target.mHandler->SetState(saved);
  EXPECT_EQ(first, root.GetInsertAfter());
  EXPECT_EQ(row1, table.GetCurrentRow());
  EXPECT_EQ(&root, target.mHandler->GetCurrentCell());
  EXPECT_EQ(&table, target.mHandler->GetCurrentTable());
}

TEST(SkinUIState, ACaptureInsideARowOfAWindowTakesThatContext)
{
  CUIBuild build;
  CSkinUIElementsHandler& handler = *build.mHandler;
  GUI::CGenericWindow* const window = new GUI::CGenericWindow();
  // Text style, window and group cell are opened one inside the other, so the capture below has a
  // font, a window and a text colour to pick up from different levels.
  ASSERT_TRUE(handler.ParseTextStyle(Attributes({}), true));
  ASSERT_TRUE(handler.AddWindow(window, Attributes({})));
  ASSERT_TRUE(handler.OpenGroupCell(Attributes({{"text_color", "#102030"}}), 0));

  CSkinUIElementsHandler::CHandlerState const inside(handler);
  EXPECT_EQ(handler.GetCurrentCell(), inside.mRootCell);
  EXPECT_NE(nullptr, inside.mRootCell);
  EXPECT_EQ(0, dynamic_cast<Layout::CGroupLayoutCell*>(inside.mRootCell)->GetLayoutType());
  EXPECT_EQ(window, inside.mLevel.mWindow);
  EXPECT_EQ(nullptr, inside.mLevel.mLightWidget);
  // The colour is stored with red in the lowest byte: #102030 has red 0x10, green 0x20 and blue
  // 0x30, which gives 0x302010.
  EXPECT_EQ(0x302010, inside.mTextColor);
  EXPECT_TRUE(Graphics::CFontDescription::IsEqual(handler.GetCurrentFont(), inside.mFont));
  // Inside the window, the window's controller (a lasting list) collects the open commands.
  ASSERT_NE(nullptr, inside.mOpenList);
  EXPECT_EQ(handler.GetCurrentOpenList(), inside.mOpenList);
  EXPECT_FALSE(inside.mOpenList->IsTransientOpenList());
  // The handler's own list is transient: a context captured over it records none.
  handler.PopOpenList();
  // With the window's list popped, the handler itself is the current open list, as it implements
  // the same interface.
  EXPECT_EQ(&handler, handler.GetCurrentOpenList());
  EXPECT_EQ(nullptr, CSkinUIElementsHandler::CHandlerState(handler).mOpenList);

  // This list calls itself lasting, so a capture over it would normally record it. The null
  // expected further down can then come only from the template flag and not from a transient list.
  class CLastingList : public AppEngine::ISkinWidgetOpenList
  {
  public:
    // The list receives ownership of the command and stores nothing, so it deletes the command at
    // once.
    void AddOpenCommand(GUI::IObject*, Core::ICommand* command) override { delete command; }
    void RemoveOpenCommand(GUI::IObject*) override {}
    bool IsTransientOpenList() override { return false; }
  } lasting;
  // The three PopElement calls undo the group cell, the window and the text style in reverse order
  // of opening. CloseElement comes before the window is popped, while it is still the current
  // element, and GetLastClosed() reports that window afterwards.
  handler.PopElement();
  handler.CloseElement();
  handler.PopElement();
  handler.PopElement();
  EXPECT_EQ(window, handler.GetLastClosed().mWindow);

  // In a template build, the context records no open list either.
  CUIBuild templated;
  CNamedAttributes none;
  templated.mHandler->BeginBuild(none, true);
  templated.mHandler->PushOpenList(&lasting);
  EXPECT_EQ(nullptr, CSkinUIElementsHandler::CHandlerState(*templated.mHandler).mOpenList);
  templated.mHandler->PopOpenList();
  templated.mHandler->Build();
}

// ---- Referenced identifiers and deferred connections ------------------------------------------------------

TEST(SkinUIConnections, AWrongKindOrAnAbsentIdIsReportedAndShowsTheFallback)
{
  // Two different failures are provoked. The meter names an object that exists but is a STRING
  // where a parameter is needed; the text has no string_id at all, so its message starts with an
  // empty identifier.
  CUIBuild build;
  EXPECT_FALSE(build.Load("<TEST_SKIN><STRING id='s'/><ROW><TEST_METER id='m' param_id='s'/>"
                          "<TEST_TEXT id='t'/></ROW></TEST_SKIN>"));
  std::vector<std::string> const errors = build.mLog.Errors();
  EXPECT_NE(errors.end(),
            std::find(errors.begin(), errors.end(), "s: Unknown read only parameter identifier (wrong object type)."));
  EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), ": Unknown identifier (object does not exist)."));
  AppEngine::Testing::CTestMeter* const meter = build.Widget<AppEngine::Testing::CTestMeter>("m");
  ASSERT_NE(nullptr, meter);
  // A failed lookup connects nothing, hence no counted connect. After Disconnect() the meter holds
  // the model's not-found parameter, so it has an object to show rather than null.
  EXPECT_EQ(0, meter->mConnects);
  build.mSkin.Disconnect();
  EXPECT_EQ(&build.mSkin.GetModel().GetNotFoundParam(), meter->mObject);
}

// The widgets come before the PARAM and STRING they name, so a lookup during parsing would fail.
// The load succeeds because connecting waits until the whole text has been read.
TEST(SkinUIConnections, AnObjectDefinedAfterItsWidgetConnectsAndDisconnectGivesTheFallbacks)
{
  CUIBuild build;
  EXPECT_TRUE(build.Load("<TEST_SKIN><ROW><TEST_METER id='m' param_id='gain'/><TEST_TEXT id='t' string_id='name'/>"
                         "<TEST_KNOB id='k' param_id='gain'/></ROW>"
                         "<PARAM id='gain'/><STRING id='name'/></TEST_SKIN>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors().front());
  auto* const meter = build.Widget<AppEngine::Testing::CTestMeter>("m");
  auto* const text = build.Widget<AppEngine::Testing::CTestText>("t");
  auto* const knob = build.Widget<AppEngine::Testing::CTestKnob>("k");
  ASSERT_TRUE(meter != nullptr && text != nullptr && knob != nullptr);
  EXPECT_EQ(build.Find<DataModel::Objects::IConstCaptureParam>("gain"), meter->mObject);
  EXPECT_EQ(build.Find<DataModel::Objects::IConstCaptureString>("name"), text->mObject);
  // The meter and the text are checked against the const interfaces, while the knob is checked
  // against the writable one; knob and meter share the one parameter "gain".
  EXPECT_EQ(build.Find<DataModel::Objects::ICaptureParam>("gain"), knob->mControl.GetParam());

  // Disconnecting replaces each object by the model's not-found object of the matching kind. Meter
  // and knob, both bound to a parameter, end up with the same one.
  build.mSkin.Disconnect();
  AppEngine::ISkinModel& model = build.mSkin.GetModel();
  EXPECT_EQ(&model.GetNotFoundParam(), meter->mObject);
  EXPECT_EQ(&model.GetNotFoundString(), text->mObject);
  EXPECT_EQ(&model.GetNotFoundParam(), knob->mControl.GetParam());
}

TEST(SkinUIConnections, APersistentViewpointRecordsTheSixTransformNames)
{
  CUIBuild build;
  CSkinUIElementsHandler& handler = *build.mHandler;
  // Without an id there is no prefix to build the names from. The second call has an id, but "yes"
  // is not the keyword "true", so it records nothing either.
  handler.PreParseView3D(Attributes({{"persistent_viewpoint", "true"}}));
  handler.PreParseView3D(Attributes({{"id", "w"}, {"persistent_viewpoint", "yes"}}));
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  EXPECT_FALSE(names.HasName("w.transform.tx"));
  handler.PreParseView3D(Attributes({{"id", "v"}, {"persistent_viewpoint", "true"}}));
  for (char const* name :
       {"v.transform.tx", "v.transform.ty", "v.transform.tz", "v.transform.rx", "v.transform.ry", "v.transform.rz"})
    EXPECT_TRUE(names.HasName(name)) << name;
  EXPECT_FALSE(names.HasName("v.transform.sx"));
}

// ---- The whole path through CVML ------------------------------------------------------------------------

TEST(SkinUIDocument, ARowOfAKnobAndATextBuildsConnectedAndLaidOut)
{
  // One bad reference must not spoil the rest of the skin: string_id 'nothing' makes the load
  // return false with exactly one error, yet the widgets, the link and the layout are still
  // complete.
  CUIBuild build;
  bool const result = build.Load(
      "<TEST_SKIN>"
      "<PARAM id='gain' min='0' max='1'/>"
      "<ROW spacing='4'>"
      "<TEST_KNOB id='k1' param_id='gain' width='40' height='30'/>"
      "<TEST_TEXT id='t1' string_id='nothing' width='20' height='10'/>"
      "</ROW>"
      "<PARAM id='op'/><PARAM_LINK from='op' to='k1.opacity'/>"
      "</TEST_SKIN>");
  EXPECT_FALSE(result);
  std::vector<std::string> const errors = build.mLog.Errors();
  EXPECT_EQ((std::vector<std::string>{"nothing: Unknown identifier (object does not exist)."}), errors);
  // The PARAM_LINK refers to k1.opacity, so that object is published. Nothing refers to the focus
  // and mouse-over names, so they do not exist.
  EXPECT_TRUE(build.Has("k1.opacity"));
  EXPECT_FALSE(build.Has("k1.focus"));
  EXPECT_FALSE(build.Has("k1.mouse_over"));

  auto* const knob = build.Widget<AppEngine::Testing::CTestKnob>("k1");
  auto* const text = build.Widget<AppEngine::Testing::CTestText>("t1");
  ASSERT_TRUE(knob != nullptr && text != nullptr);
  // The row is a layout cell and not a widget: it positions its content, but both widgets are
  // direct children of the root widget.
  EXPECT_EQ(&build.mRootWidget, knob->GetParent());
  EXPECT_EQ(&build.mRootWidget, text->GetParent());
  EXPECT_TRUE(build.mRootCell.IsLayoutEnabled());
  EXPECT_EQ(0, knob->GetPosition().mX);
  EXPECT_EQ(0, knob->GetPosition().mY);
  // The knob is 40 wide and the row spacing is 4, so the text starts at 40 + 4 = 44.
  EXPECT_EQ(44, text->GetPosition().mX);
  EXPECT_EQ(10, text->GetPosition().mY);  // centred in the 30-pixel row
  EXPECT_EQ(build.Find<DataModel::Objects::ICaptureParam>("gain"), knob->mControl.GetParam());
}


TEST(SkinUIDocument, AVisibleWindowOpensWithItsContentAtTheEndOfTheBuild)
{
  // The skin is hosted by a native widget of an open window, as a plug-in editor is.
  GUI::CGenericWindow editor;
  ASSERT_TRUE(editor.Create(static_cast<void*>(nullptr)));
  GUI::CCustomWidget host;
  ASSERT_TRUE(host.CreateInWindow(&editor));
  // The build starts without a root of its own; the state set below makes the native host the
  // current widget. This has to happen before Load(), because the elements take their context from
  // the handler's state.
  CUIBuild build(false);
  CSkinUIElementsHandler::CHandlerState state;
  state.mLevel.mWidget = &host;
  build.mHandler->SetState(state);
  ASSERT_TRUE(build.Load("<TEST_SKIN><WINDOW id='w' visible='true' title='Tools'>"
                         "<COLUMN><TEST_NATIVE id='n' width='30' height='20'/></COLUMN>"
                         "</WINDOW></TEST_SKIN>"))
      << (build.mLog.Errors().empty() ? "" : build.mLog.Errors().front());
  ASSERT_EQ(1u, build.mWindows.size());
  GUI::CGenericWindow* const window = build.mWindows[0];
  // The window was queued while its element was parsed and opened when the build ran, so its
  // content exists natively as well.
  EXPECT_TRUE(window->IsCreated());
  EXPECT_TRUE(window->IsVisible());
  EXPECT_STREQ("Tools", window->GetTitle());
  GUI::CWidget* const content = build.Widget<GUI::CWidget>("n");
  ASSERT_NE(nullptr, content);
  EXPECT_TRUE(content->IsCreated());
  // The window's cells are top-level cells of the skin, laid out by the build.
  ASSERT_EQ(1u, build.mSkin.GetRootCells().size());
  EXPECT_TRUE(build.mSkin.GetRootCells()[0]->IsLayoutEnabled());
  EXPECT_EQ(1u, build.mSkin.GetChildObjects().size());
  // The skin is unloaded while the editor window still exists, so its window and widgets are
  // released before the window that hosts them.
  build.mSkin.Unload();
  editor.Destroy();
}


TEST(SkinUIConnections, ThePreParsePassRecordsTheIdsEachElementRefersTo)
{
  CUIBuild build;
  // The usual element handlers are replaced by the pre-parse ones, so parsing this text just
  // collects names and creates no widgets.
  build.mParser.ResetElementHandlers();
  build.mHandler->RegisterPreParseHandlers();
  ASSERT_TRUE(build.mParser.ParseString(
      "<TEST_SKIN>"
      "<TEXT string_id='a.text'/><IMAGE_PARAM_KNOB param_id='knob'/>"
      "<XY_PARAM_PAD x_param_id='px' z_param_id='pz'/><XY_ZOOM_SELECT_PAD y_offset_param_id='zy'/>"
      "<RULER param_info_id='ruler'/><GRID y_param_info_id='gy'/><CURVE_GRAPH curve_id='c'/>"
      "<XY_CURVES_GRAPH x_curve_id='xc'/><COLOR_SURFACE_3D surface_id='s'/>"
      "<IMAGE_ACTION_BUTTON action='act'/><MENU_ITEM checked_param_id='checked'/>"
      "<FILE_SELECT_MENU file_name_string_id='fn'/><PARAM_LINK from='from' to='to'/>"
      "<VIEW_3D id='v' persistent_viewpoint='true'/>"
      "<TEXT/><IMAGE_PARAM_KNOB string_id='ignored'/>"
      "</TEST_SKIN>"));
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  for (char const* name : {"a.text", "knob", "px", "pz", "zy", "ruler", "gy", "c", "xc", "s", "act", "checked", "fn",
                           "from", "to", "v.transform.rz"})
    EXPECT_TRUE(names.HasName(name)) << name;
  // A name is recorded by element and attribute together: string_id counts on a TEXT but not on an
  // IMAGE_PARAM_KNOB. The bare TEXT above shows that a missing attribute is accepted.
  EXPECT_FALSE(names.HasName("ignored"));
}


TEST(SkinUILayoutAttributes, AlignmentPositionRelativeSizeAndFlexOfTheLayoutOptions)
{
  struct SCase
  {
    char const* mName;
    std::vector<std::pair<char const*, char const*>> mAttributes;
    int mHAlign;
    int mVAlign;
    int mHPosition;
    float mRelativeWidth;
    float mRelativeHeight;
    float mFlex;
  };
  // Alignment 1 is the default on both axes, and -1 means that no relative size was given. "50%"
  // becomes 0.5, but the percent sign must come last, so "5%0" counts as no relative size. "Top"
  // with a capital is not recognised and leaves the vertical alignment at 1.
  const SCase cases[] = {
      {"nothing", {}, 1, 1, 0, -1.0f, -1.0f, 0.0f},
      {"left and bottom", {{"h_align", "left"}, {"v_align", "bottom"}}, 0, 2, 0, -1.0f, -1.0f, 0.0f},
      {"center keeps", {{"h_align", "center"}, {"v_align", "Top"}}, 1, 1, 0, -1.0f, -1.0f, 0.0f},
      {"position", {{"h_position", "12"}}, 1, 1, 12, -1.0f, -1.0f, 0.0f},
      {"unreadable position", {{"h_position", "x"}}, 1, 1, 0, -1.0f, -1.0f, 0.0f},
      {"relative width", {{"width", "50%"}, {"height", "25%"}}, 1, 1, 0, 0.5f, 0.25f, 0.0f},
      {"plain width", {{"width", "50"}}, 1, 1, 0, -1.0f, -1.0f, 0.0f},
      {"percent not last", {{"width", "5%0"}}, 1, 1, 0, -1.0f, -1.0f, 0.0f},
      {"flex", {{"flex", "2.5"}}, 1, 1, 0, -1.0f, -1.0f, 2.5f},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mName);
    CUIBuild build;
    Layout::CLayoutOptions options;
    // The preset 7 tells an absent h_position, which leaves the option alone, from an unreadable
    // one, which sets it to 0. The table's position column is therefore compared only in the
    // h_position cases.
    options.SetHPosition(7);
    EXPECT_TRUE(build.mHandler->ParseLayoutOptions(&options, Attributes(c.mAttributes)));
    EXPECT_EQ(c.mHAlign, static_cast<int>(options.GetHAlign()));
    EXPECT_EQ(c.mVAlign, static_cast<int>(options.GetVAlign()));
    if (c.mAttributes.empty() || std::string(c.mAttributes[0].first) != "h_position")
      EXPECT_EQ(7, options.GetHPosition());
    else
      EXPECT_EQ(c.mHPosition, options.GetHPosition());
    EXPECT_FLOAT_EQ(c.mRelativeWidth, options.GetRelativeWidth());
    EXPECT_FLOAT_EQ(c.mRelativeHeight, options.GetRelativeHeight());
    EXPECT_FLOAT_EQ(c.mFlex, options.GetFlex());
  }
  // Null options are accepted: the call returns true and has nothing to fill in.
  CUIBuild build;
  EXPECT_TRUE(build.mHandler->ParseLayoutOptions(nullptr, Attributes({{"id", "x"}})));
}

TEST(SkinUILayoutAttributes, GroupCellAttributesAndTheirObjects)
{
  CUIBuild build;
  AppEngine::ISkinModelExposure& names = build.mSkin.GetModel().GetReferencedNames();
  // Names must be recorded before the cell is opened, because the cell publishes objects only for
  // recorded names. g.v_margin is left out on purpose and must stay absent.
  for (char const* name : {"g.h_offset", "g.spacing", "g.h_align", "g.layout_type"})
    names.AddName(name);
  ASSERT_TRUE(build.mHandler->OpenGroupCell(Attributes({{"id", "g"},
                                                        {"internal_h_align", "right"},
                                                        {"internal_v_align", "top"},
                                                        {"display", "no"},
                                                        {"h_offset", "5"},
                                                        {"min_width", "4"},
                                                        {"max_height", "9"},
                                                        {"spacing", "3"},
                                                        {"reflow", "true"},
                                                        {"h_align", "left"}}),
                                            0));
  build.mHandler->PopElement();
  Layout::CGroupLayoutCell* const cell = OnlyRootCell(build);
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(Core::Align::eRight, cell->GetInternalHAlign());
  EXPECT_EQ(Core::Align::eTop, cell->GetInternalVAlign());
  // The text "no" does not switch display off.
  EXPECT_TRUE(cell->GetDisplay());
  EXPECT_EQ(5, cell->GetOffset().mDx);
  EXPECT_EQ(4, cell->GetMinimumSize().mWidth);
  // A limit that is not given stays at -1, here the minimum height next to a min_width of 4.
  EXPECT_EQ(-1, cell->GetMinimumSize().mHeight);
  EXPECT_EQ(9, cell->GetMaximumSize().mHeight);
  EXPECT_TRUE(cell->GetReflow());
  EXPECT_EQ(3, cell->GetSpacing());

  DataModel::Objects::ICaptureParam* const offset = build.Find<DataModel::Objects::ICaptureParam>("g.h_offset");
  ASSERT_NE(nullptr, offset);
  EXPECT_DOUBLE_EQ(0.0, offset->GetInfo().GetDefault());  // not the offset the element set
  DataModel::Objects::ICaptureParam* const spacing = build.Find<DataModel::Objects::ICaptureParam>("g.spacing");
  ASSERT_NE(nullptr, spacing);
  // The published object is live: writing 8 to it replaces the 3 that the element had set on the
  // cell.
  spacing->SetValue(8);
  EXPECT_EQ(8, cell->GetSpacing());
  EXPECT_TRUE(build.Has("g.h_align"));
  EXPECT_TRUE(build.Has("g.layout_type"));
  EXPECT_FALSE(build.Has("g.v_margin"));

  // A second element of the same id fails at its first referenced object.
  EXPECT_FALSE(build.mHandler->OpenGroupCell(Attributes({{"id", "g"}}), 0));
  // Even a failed open leaves an element on the handler's stack, so it needs its own pop.
  build.mHandler->PopElement();
}

} // namespace
} // namespace CSkinUIElementsHandlerTestUnit
