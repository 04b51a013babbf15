// The graph and ruler elements loaded from CVML text by a skin factory with the real element table: pen
// styles, the grid's axes and colours, ruler and scale margins and sizes, the published drawer values,
// the colour maps' options, and the bounds on the work that counts and rates from a skin can ask for.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIFactory.h"
#include "Corvel/DataModel/GUIWidgets/CGUIColorScaleViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveGridViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveRulers.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CXYCurvesViewer.h"
#include "Corvel/Layout/CBaseGroupLayoutCell.h"
#include "DataModel/GUIWidgets/GraphTestSupport.h"
#include "Platform/AppKit/AppKit.h"

namespace GraphElementsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using namespace Corvel::DataModel::GUIWidgets;
using DataModel::Objects::IConstCaptureParam;
using DataModel::Objects::ICaptureParam;
using GraphTestSupport::CRecordingDrawSurface;
using GraphTestSupport::SDrawCall;
using Graphics::CColor;

// The real element table, with the test table's layout and test elements on top.
class CGraphElementTable : public ISkinElementTable
{
public:
  // The first pass uses the test table's handlers alone; the real elements are added in the
  // creation pass.
  void RegisterPreParseHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) override
  {
    mTest.RegisterPreParseHandlers(handler, parser);
  }
  void RegisterCreateHandlers(CSkinUIElementsHandler& handler, CSkinParser& parser) override
  {
    // The built-in elements are registered first and the test table's after them. The order
    // matters for names both may offer, such as the layout elements, where the test versions are
    // meant to lie on top.
    handler.RegisterElementHandlers();
    mTest.RegisterCreateHandlers(handler, parser);
  }
  CTestElementTable mTest;
};

// The model every skin of these tests starts with: k 1..4 (default 2), z 1..4 (default 1), an integer
// axis i 0..10 (11 positions, default 0), c = k·x², lin = x, s = x·y, sx = x.
std::string const kModel =
    "<MODEL><PARAM id='k' min='1' max='4' default='2'/><PARAM id='z' min='1' max='4' default='1'/>"
    "<PARAM id='i' type='integer' min='0' max='10' default='0'/>"
    "<FORMULA_CURVE id='c' formula='k*x*x' x_max='1' y_max='4'/><FORMULA_CURVE id='lin' formula='x' x_max='1' "
    "y_max='1'/><FORMULA_SURFACE id='s' formula='x*y' x_max='1' y_max='1' z_max='1'/>"
    "<FORMULA_SURFACE id='sx' formula='x' x_max='1' y_max='1' z_max='1'/></MODEL>";

// Holds one headless host and one skin factory for all skins a test loads in turn. Load replaces
// the skin, First and All find the light widgets it built, Find looks up published values, and
// Draw turns a drawer into a list of recorded calls that the tests count and compare.
class GraphElements : public ::testing::Test
{
protected:
  GraphElements() : mParser(&mLog), mHost(&mTimers, &mInvoker, &mLog)
  {
    Platform::AppKit::SetHeadless(true);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    mHost.CreateNativeInView(ObjCSend<id>(mWindow, "contentView"));
    mHost.SetSize(Core::C2DSize(300, 200));
    mFactory.reset(new CSkinUIFactory(&mLog, &mParser, &mHost, nullptr, &mTable));
  }
  ~GraphElements() override
  {
    // The skin factory goes first, then the skin's content, then the native host and finally the
    // window whose content view the host was created in.
    mFactory.reset();
    mHost.mSkin.Unload();
    mHost.Destroy();
    objc_release(mWindow);
  }

  // Loads <SKIN> with the test model and body, after unloading what was there.
  bool Load(std::string const& body)
  {
    // Unloading destroys the widgets and drawers of the previous skin, so pointers and references
    // taken from it must not be used after another Load.
    mHost.mSkin.Unload();
    mFactory->ResetState();
    // Cleared after the unload, so that Warnings() and Messages() report on the new skin alone.
    mLog.Clear();
    // The model precedes the body, so bodies can refer to k, z, i and the curves and surfaces
    // without declaring them.
    std::string const skin = "<SKIN>" + kModel + body + "</SKIN>";
    return mFactory->LoadSkinText(skin.c_str(), nullptr);
  }
  ISkinModel& Model() { return mHost.mSkin.GetModel(); }
  template <class T>
  T* Find(char const* name)
  {
    // Null means either that nothing of that name is published or that the object is not a T. The
    // tests use the second case to tell read-only values, found as IConstCaptureParam, from
    // writable ones, found as ICaptureParam.
    return FindModelObject<T>(Model().GetObjects(), name, false);
  }
  // The light widgets of type T under the skin's root, in document order.
  template <class T>
  std::vector<T*> All()
  {
    std::vector<T*> found;
    // After a finished build the current level is back at the skin's root widget, so the walk that
    // starts here covers the whole skin.
    Collect(mFactory->GetHandler().GetState().mLevel.mLightWidget, found);
    return found;
  }
  template <class T>
  T* First()
  {
    std::vector<T*> const found = All<T>();
    // Null when the skin has no such widget. Several tests dereference the result at once, relying
    // on a successful Load of a body that contains the element.
    return found.empty() ? nullptr : found.front();
  }
  // The cell of the skin's only widget inside its only group.
  Layout::CBaseGroupLayoutCell* InnerCell()
  {
    std::vector<Layout::ILayoutCell*> const& cells = mHost.mSkin.GetRootCells();
    if (cells.empty())
      return nullptr;
    // Follows the last cell added, three times in all: root widget's cell, group, widget. It works
    // only if the group is the last thing in the skin; an element after it, such as a TEST_METER,
    // would lead the walk elsewhere.
    Layout::IGroupLayoutCell* cell = dynamic_cast<Layout::IGroupLayoutCell*>(cells.front());
    for (int depth = 0; depth < 2 && cell != nullptr; ++depth)
      cell = dynamic_cast<Layout::IGroupLayoutCell*>(cell->GetInsertAfter());
    return cell != nullptr ? dynamic_cast<Layout::CBaseGroupLayoutCell*>(cell->GetInsertAfter()) : nullptr;
  }
  std::string Messages()
  {
    std::string text;
    for (auto const& entry : mLog.mEntries)
      text += std::to_string(entry.first) + ": " + entry.second + "\n";
    return text;
  }
  std::vector<std::string> Warnings() { return mLog.Texts(Core::IMessageLog::kWarning); }
  std::string TextOf(IConstCaptureParam& param, double value)
  {
    // ToText hands back an array that the caller must free with delete[]. A pointer left null
    // becomes an empty string, and delete[] on null does nothing.
    char* text = nullptr;
    param.GetInfo().GetValueToText().ToText(text, value);
    std::string const result = text != nullptr ? text : "";
    delete[] text;
    return result;
  }

  // The factory takes the addresses of the log, parser, table and host, so those are declared
  // before it and outlive it. The host in turn needs the timers, the invoker and the log.
  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  CGraphElementTable mTable;
  id mWindow = nullptr;
  CHeadlessSkinHost mHost;
  std::unique_ptr<CSkinUIFactory> mFactory;

private:
  template <class T>
  static void Collect(GUI::ILightWidget* widget, std::vector<T*>& found)
  {
    if (widget == nullptr)
      return;
    // The widget itself is taken before its children, which yields document order. The descent
    // goes on below a match too, so nested widgets of the same type are found as well.
    if (T* const typed = dynamic_cast<T*>(widget))
      found.push_back(typed);
    // The iterator belongs to the caller, hence the unique_ptr. A widget without children may
    // return null instead of an empty iterator.
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> children(widget->GetChildren());
    if (!children)
      return;
    for (children->First(); !children->IsDone(); children->Next())
      Collect(children->GetCurrent(), found);
  }
};

std::vector<SDrawCall> Draw(Graphics::I2DGraphics& drawer)
{
  // Draws into a surface that only records, so the tests can check colours, pen styles and point
  // counts without rendering.
  CRecordingDrawSurface surface;
  drawer.Draw(surface, nullptr);
  return surface.mCalls;
}

std::vector<SDrawCall> LinesIn(std::vector<SDrawCall> const& calls, CColor const& color)
{
  std::vector<SDrawCall> lines;
  // Colours must match exactly. Giving main lines, subdivisions and origin lines different colours
  // in the skin is how the tests tell them apart.
  for (SDrawCall const& call : calls)
    if (call.mKind == "line" && call.mColor == color)
      lines.push_back(call);
  return lines;
}

bool IsVerticalLine(SDrawCall const& line)
{
  // A line whose two points coincide would count as vertical and as horizontal in these two
  // helpers, since each compares a single coordinate.
  return line.mPoints.size() == 2 && line.mPoints[0].mX == line.mPoints[1].mX;
}

bool IsHorizontalLine(SDrawCall const& line)
{
  return line.mPoints.size() == 2 && line.mPoints[0].mY == line.mPoints[1].mY;
}

size_t PointsDrawn(std::vector<SDrawCall> const& calls)
{
  // Adds up the points of polylines and dots, the two ways a graph shows its samples. Grid lines
  // and labels do not count.
  size_t points = 0;
  for (SDrawCall const& call : calls)
    if (call.mKind == "polyline" || call.mKind == "points")
      points += call.mPoints.size();
  return points;
}

CColor const kRed(255, 0, 0);
CColor const kGreen(0, 255, 0);
CColor const kBlue(0, 0, 255);

TEST_F(GraphElements, PenStylesTakeOnlyTheirLowerCaseNames)
{
  struct SCase
  {
    char const* mAttribute;
    // The numbers are the recorded pen styles: 0 solid, then 1 to 4 from 'dash' to 'dash_dot_dot'.
    // Unknown words and a capital letter, as in 'Dash', fall back to 0 without failing the load.
    int mStyle;
  } const cases[] = {{"", 0},           {"pen_style='dash'", 1},         {"pen_style='dot'", 2},
                     {"pen_style='dash_dot'", 3}, {"pen_style='dash_dot_dot'", 4}, {"pen_style='Dash'", 0},
                     {"pen_style='dotted'", 0},   {"pen_style='solid'", 0}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttribute);
    ASSERT_TRUE(Load(std::string("<COLUMN><GRID x_param_info_id='i.info' width='101' height='11' color='#ff0000' "
                                 "origin_color='#0000ff' ") +
                     c.mAttribute + "/></COLUMN>"))
        << Messages();
    CGUIGrid* const grid = First<CGUIGrid>();
    ASSERT_NE(nullptr, grid);
    std::vector<SDrawCall> const lines = LinesIn(Draw(grid->GetGridGraphics()), kRed);
    // The integer axis i runs from 0 to 10, which gives 11 lines. The one at 0 is the origin line
    // in blue, so 10 are left in red.
    ASSERT_EQ(10u, lines.size());
    for (SDrawCall const& line : lines)
      EXPECT_EQ(c.mStyle, line.mPenStyle);
  }
  // The curve graph reads the same keywords.
  ASSERT_TRUE(Load("<COLUMN><CURVE_GRAPH curve_id='c' width='50' height='20' pen_style='dash_dot'/></COLUMN>"));
  CRecordingDrawSurface surface;
  First<CGUICurveViewer>()->GetCurveGraphics().Draw(surface, nullptr);
  ASSERT_FALSE(surface.Of("polyline").empty());
  // 'dash_dot' gives style 3 here as it does for the grid.
  EXPECT_EQ(3, surface.Of("polyline").front().mPenStyle);
}

TEST_F(GraphElements, GridAxesFollowTheIdentifiersGiven)
{
  struct SCase
  {
    char const* mAttributes;
    size_t mVertical;
    size_t mHorizontal;
    // The warning is expected only when neither axis is given. One axis is enough to count as
    // connected, and the grid then draws lines in that direction alone.
    bool mWarned;
  } const cases[] = {
      {"x_param_info_id='i.info' y_param_info_id='i.info'", 11, 11, false},
      {"x_param_info_id='i.info'", 11, 0, false},
      {"y_param_info_id='i.info'", 0, 11, false},
      {"", 0, 0, true},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttributes);
    ASSERT_TRUE(Load(std::string("<COLUMN><GRID width='101' height='101' ") + c.mAttributes + "/></COLUMN>"))
        << Messages();
    CGUIGrid* const grid = First<CGUIGrid>();
    ASSERT_NE(nullptr, grid) << "built even without any axis";
    size_t vertical = 0;
    size_t horizontal = 0;
    for (SDrawCall const& call : Draw(grid->GetGridGraphics()))
      if (call.mKind == "line")
      {
        // Lines for the x axis stand upright and those for the y axis lie flat. With 11 positions
        // of i on each connected axis, the counts are 11 or 0.
        vertical += IsVerticalLine(call) ? 1 : 0;
        horizontal += IsHorizontalLine(call) ? 1 : 0;
      }
    EXPECT_EQ(c.mVertical, vertical);
    EXPECT_EQ(c.mHorizontal, horizontal);
    // The whole list of warnings is compared, so the connected cases also prove that nothing else
    // was warned about.
    std::vector<std::string> const expected =
        c.mWarned ? std::vector<std::string>{"GRID, not connected to any parameter information (x or y)"}
                  : std::vector<std::string>{};
    EXPECT_EQ(expected, Warnings());
  }
}

TEST_F(GraphElements, GridColoursDefaultToTheLineColourThenTheTextColour)
{
  // Subdivisions without their own colour take the grid's colour.
  ASSERT_TRUE(Load("<COLUMN><GRID x_param_info_id='i.info' width='101' height='11' x_subdiv_count='1' color='#ff0000' "
                   "origin_color='#0000ff'/></COLUMN>"))
      << Messages();
  std::vector<SDrawCall> const calls = Draw(First<CGUIGrid>()->GetGridGraphics());
  // Eleven positions leave ten gaps, and one subdivision in each gap makes ten extra lines. They
  // are red because no subdiv_color is given.
  EXPECT_EQ(20u, LinesIn(calls, kRed).size()) << "10 main lines and 10 subdivisions";
  EXPECT_EQ(1u, LinesIn(calls, kBlue).size());

  // Without any colour every line takes the element's text colour.
  ASSERT_TRUE(Load("<COLUMN><GRID x_param_info_id='i.info' width='101' height='11' x_subdiv_count='1' "
                   "text_color='#00ff00'/></COLUMN>"))
      << Messages();
  std::vector<SDrawCall> const plain = Draw(First<CGUIGrid>()->GetGridGraphics());
  size_t lines = 0;
  for (SDrawCall const& call : plain)
    lines += call.mKind == "line" ? 1 : 0;
  // All 11 main lines and 10 subdivisions make 21. The origin line is among them and turns green
  // too, as it has no colour of its own here.
  EXPECT_EQ(21u, lines);
  EXPECT_EQ(21u, LinesIn(plain, kGreen).size());

  // The curve grid reads the same colours.
  ASSERT_TRUE(Load("<LAYER_STACK><CURVE_GRID curve_id='c' x_positions_count='11' width='101' height='11' "
                   "x_subdiv_count='1' color='#ff0000' origin_color='#0000ff' subdiv_color='#00ff00'/></LAYER_STACK>"))
      << Messages();
  std::vector<SDrawCall> const curveGrid = Draw(First<CGUICurveGridViewer>()->GetGridGraphics());
  // With three different colours set, red and green must both occur: the subdivisions now use
  // subdiv_color and no longer follow the main lines.
  EXPECT_FALSE(LinesIn(curveGrid, kRed).empty());
  EXPECT_FALSE(LinesIn(curveGrid, kGreen).empty());
}

// The drawer-coordinate tops of the labels a scale draws, in drawing order.
std::vector<double> LabelTops(Graphics::I2DGraphics& drawer)
{
  // Besides the positions, the size of this list serves other tests as the number of labels drawn.
  std::vector<double> tops;
  for (SDrawCall const& call : Draw(drawer))
    if (call.mKind == "text")
      tops.push_back(call.mDestination.mY);
  return tops;
}

TEST_F(GraphElements, RulerMarginIsTheDefaultOfItsAxisMarginButNotOfTheCurveScales)
{
  std::string const ruler = "<COLUMN><RULER param_info_id='k.info' positions_count='4' orientation='vertical' "
                            "height='120' width='40' ";
  ASSERT_TRUE(Load(ruler + "margin='4'/></COLUMN>")) << Messages();
  std::vector<double> const fromMargin = LabelTops(First<CGUIRuler>()->GetRulerGraphics());
  ASSERT_TRUE(Load(ruler + "v_margin='4'/></COLUMN>"));
  std::vector<double> const fromVMargin = LabelTops(First<CGUIRuler>()->GetRulerGraphics());
  ASSERT_TRUE(Load(ruler + "/></COLUMN>"));
  std::vector<double> const none = LabelTops(First<CGUIRuler>()->GetRulerGraphics());
  // Four positions on k's range from 1 to 4 give four labels. The count also makes sure that the
  // comparisons below do not pass on empty lists.
  ASSERT_EQ(4u, fromMargin.size());
  EXPECT_EQ(fromVMargin, fromMargin);
  // Needed beside the equality above: if both margin attributes were ignored, the two lists would
  // still be equal, but then they would equal the ruler without a margin as well.
  EXPECT_NE(none, fromMargin);
  // A horizontal ruler takes h_margin, not v_margin.
  ASSERT_TRUE(Load("<COLUMN><RULER param_info_id='k.info' positions_count='4' width='120' v_margin='9'/></COLUMN>"));
  std::vector<SDrawCall> const horizontal = Draw(First<CGUIRuler>()->GetRulerGraphics());
  ASSERT_TRUE(Load("<COLUMN><RULER param_info_id='k.info' positions_count='4' width='120'/></COLUMN>"));
  std::vector<SDrawCall> const plain = Draw(First<CGUIRuler>()->GetRulerGraphics());
  // The sizes are asserted first because the loop indexes both lists. Each drawn item must keep
  // its x position, which shows that v_margin='9' does not shift a horizontal ruler.
  ASSERT_EQ(plain.size(), horizontal.size());
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(plain[i].mDestination.mX, horizontal[i].mDestination.mX) << i;

  std::string const scale = "<COLUMN><CURVE_YSCALE curve_id='c' y_positions_count='4' height='120' width='40' ";
  ASSERT_TRUE(Load(scale + "margin='4'/></COLUMN>")) << Messages();
  std::vector<double> const scaleMargin = LabelTops(First<CGUIYCurveRuler>()->GetRulerGraphics());
  ASSERT_TRUE(Load(scale + "/></COLUMN>"));
  std::vector<double> const scaleNone = LabelTops(First<CGUIYCurveRuler>()->GetRulerGraphics());
  ASSERT_TRUE(Load(scale + "v_margin='4'/></COLUMN>"));
  std::vector<double> const scaleVMargin = LabelTops(First<CGUIYCurveRuler>()->GetRulerGraphics());
  ASSERT_EQ(4u, scaleNone.size());
  EXPECT_EQ(scaleNone, scaleMargin) << "margin is not read by the curve scales";
  // The axis attribute v_margin does move the labels of the curve scale, so the equality before it
  // is due to the name 'margin' and not to a scale without margins.
  EXPECT_NE(scaleNone, scaleVMargin);
}

TEST_F(GraphElements, RulerSizeComesFromItsFontWithAnAutomaticWidthOnly)
{
  ASSERT_TRUE(Load("<ROW><RULER param_info_id='k.info'/></ROW>")) << Messages();
  CGUIRuler* const ruler = First<CGUIRuler>();
  ASSERT_NE(nullptr, ruler);
  // A copy of the size the ruler worked out for itself, as the element gives neither width nor
  // height.
  Core::C2DSize const computed = ruler->GetRulerGraphics().GetSize();
  EXPECT_GT(computed.mHeight, 0) << "one label high";
  Layout::CBaseGroupLayoutCell* const cell = InnerCell();
  ASSERT_NE(nullptr, cell);
  // The width follows the layout while the height stays fixed at the computed one. Giving both
  // dimensions, as the next skin does, makes neither automatic.
  EXPECT_TRUE(cell->GetAutoWidth());
  EXPECT_FALSE(cell->GetAutoHeight());

  ASSERT_TRUE(Load("<ROW><RULER param_info_id='k.info' width='77' height='33'/></ROW>")) << Messages();
  EXPECT_EQ(Core::C2DSize(77, 33), First<CGUIRuler>()->GetRulerGraphics().GetSize());
  ASSERT_NE(nullptr, InnerCell());
  EXPECT_FALSE(InnerCell()->GetAutoWidth());
  EXPECT_FALSE(InnerCell()->GetAutoHeight());

  // The other elements start at 0 by 0 and follow the layout in each absent dimension.
  ASSERT_TRUE(Load("<ROW><COLOR_SCALE param_info_id='k.info' height='12'/></ROW>")) << Messages();
  // The missing width starts at 0 and is automatic in the cell; the given height of 12 is kept and
  // fixed. Unlike the ruler, this element computes no size from a font.
  EXPECT_EQ(Core::C2DSize(0, 12), First<CGUIColorScaleViewer>()->GetColorScaleGraphics().GetSize());
  ASSERT_NE(nullptr, InnerCell());
  EXPECT_TRUE(InnerCell()->GetAutoWidth());
  EXPECT_FALSE(InnerCell()->GetAutoHeight());
}

TEST_F(GraphElements, CurveGraphPublishesItsExtraPixelsAndAntiAliasing)
{
  // The meters are there to refer to the three values by name, since properties that nothing in
  // the skin refers to are not published. Without them the lookups below would return null.
  ASSERT_TRUE(Load("<COLUMN><CURVE_GRAPH id='g' curve_id='c' width='100' height='100' y_zoom='2'/></COLUMN>"
                   "<TEST_METER param_id='g.anti_alias'/><TEST_METER param_id='g.y_extra_pixels'/>"
                   "<TEST_METER param_id='g.x_extra_pixels'/>"))
      << Messages();
  ICaptureParam* const antiAlias = Find<ICaptureParam>("g.anti_alias");
  ASSERT_NE(nullptr, antiAlias);
  EXPECT_EQ(0.0, antiAlias->GetInfo().GetMin());
  EXPECT_EQ(1.0, antiAlias->GetInfo().GetMax());
  EXPECT_EQ("Off", TextOf(*antiAlias, 0.0));
  EXPECT_EQ("On", TextOf(*antiAlias, 1.0));
  EXPECT_EQ(1.0, antiAlias->GetValue()) << "on unless \"false\"";
  CCurveGraphics& drawer = First<CGUICurveViewer>()->GetCurveGraphics();
  // Writing the published parameter changes the drawer at once, with no rebuild of the skin
  // between the two lines.
  antiAlias->SetValue(0.0);
  EXPECT_FALSE(drawer.GetAntiAlias());

  IConstCaptureParam* const yExtra = Find<IConstCaptureParam>("g.y_extra_pixels");
  ASSERT_NE(nullptr, yExtra);
  EXPECT_EQ(nullptr, Find<ICaptureParam>("g.y_extra_pixels")) << "read-only";
  // The extra pixels are the size times (zoom - 1): 100 * (2 - 1) = 100 vertically. The horizontal
  // zoom is left at its default of 1, which gives 0.
  EXPECT_EQ(100.0, yExtra->GetValue());
  EXPECT_EQ(0.0, Find<IConstCaptureParam>("g.x_extra_pixels")->GetValue());

  ASSERT_TRUE(Load("<COLUMN><CURVE_GRAPH id='g' curve_id='c' anti_alias='no'/></COLUMN>"
                   "<TEST_METER param_id='g.anti_alias'/>"));
  // 'no' leaves anti-aliasing on. Only the word 'false' turns it off, as the last skin of this
  // test shows.
  EXPECT_EQ(1.0, Find<ICaptureParam>("g.anti_alias")->GetValue());
  ASSERT_TRUE(Load("<COLUMN><CURVE_GRAPH id='g' curve_id='c' anti_alias='false'/></COLUMN>"
                   "<TEST_METER param_id='g.anti_alias'/>"));
  EXPECT_EQ(0.0, Find<ICaptureParam>("g.anti_alias")->GetValue());
}

TEST_F(GraphElements, XYCurvesGraphSamples1024PositionsByDefault)
{
  ASSERT_TRUE(Load("<COLUMN><XY_CURVES_GRAPH id='xy' x_curve_id='lin' y_curve_id='lin' width='100' height='100' "
                   "graph_style='curve'/></COLUMN><TEST_METER param_id='xy.positions_count'/>"
                   "<TEST_METER param_id='xy.graph_style'/>"))
      << Messages();
  CXYCurvesViewer* const graph = First<CXYCurvesViewer>();
  ASSERT_NE(nullptr, graph);
  EXPECT_EQ(1024, graph->GetXYCurvesGraphics().GetPositionsCount());
  ICaptureParam* const count = Find<ICaptureParam>("xy.positions_count");
  ASSERT_NE(nullptr, count);
  EXPECT_EQ(1024.0, count->GetValue());
  // The count is also the parameter's default, so resetting the parameter leads back to 1024
  // samples.
  EXPECT_EQ(1024.0, count->GetInfo().GetDefault());
  ICaptureParam* const style = Find<ICaptureParam>("xy.graph_style");
  ASSERT_NE(nullptr, style);
  // Style 1 is the curve; its text is 'Curve' with a capital, although the attribute needs the
  // lower-case 'curve'.
  EXPECT_EQ(1.0, style->GetValue());
  EXPECT_EQ("Curve", TextOf(*style, 1.0));
  std::vector<SDrawCall> const calls = Draw(graph->GetXYCurvesGraphics());
  std::vector<SDrawCall> polylines;
  for (SDrawCall const& call : calls)
    if (call.mKind == "polyline")
      polylines.push_back(call);
  // The curve must come as one connected polyline with a point for each of the 1024 samples, not
  // in pieces.
  ASSERT_EQ(1u, polylines.size());
  ASSERT_EQ(1024u, polylines.front().mPoints.size());
  // Two equal increasing curves: the diagonal from bottom left to top right.
  EXPECT_NEAR(0.0, polylines.front().mPoints.front().mX, 1.0);
  // Drawer y grows downwards, so the value 0 lies at y = 99 in a graph 100 pixels high and the
  // value 1 at y = 0. The tolerance of one pixel leaves room for how the ends are mapped.
  EXPECT_NEAR(99.0, polylines.front().mPoints.front().mY, 1.0);
  EXPECT_NEAR(99.0, polylines.front().mPoints.back().mX, 1.0);
  EXPECT_NEAR(0.0, polylines.front().mPoints.back().mY, 1.0);

  // Anything but "curve" draws dots.
  ASSERT_TRUE(Load("<COLUMN><XY_CURVES_GRAPH x_curve_id='lin' y_curve_id='lin' width='10' height='10' "
                   "positions_count='3' graph_style='Curve'/></COLUMN>"));
  CRecordingDrawSurface dots;
  First<CXYCurvesViewer>()->GetXYCurvesGraphics().Draw(dots, nullptr);
  EXPECT_TRUE(dots.Of("polyline").empty());
  // Three positions give three dots and no polyline. The capital in 'Curve' is what selects the
  // dots here.
  EXPECT_EQ(3u, PointsDrawn(dots.mCalls));
}

TEST_F(GraphElements, CurveOverTimeColorMapRunsUnlessPausedIsTrue)
{
  struct SCase
  {
    char const* mPaused;
    // The comparison is exact and respects case: 'yes' and 'TRUE' leave the map running.
    bool mIsPaused;
  } const cases[] = {{"", false}, {"paused='yes'", false}, {"paused='TRUE'", false}, {"paused='true'", true}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mPaused);
    ASSERT_TRUE(Load(std::string("<COLUMN><CURVE_OVER_TIME_COLOR_MAP id='m' curve_id='c' width='40' height='20' ") +
                     c.mPaused + "/></COLUMN><TEST_METER param_id='m.paused'/>"))
        << Messages();
    CGUICurveOverTimeColorMap* const map = First<CGUICurveOverTimeColorMap>();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(c.mIsPaused, map->GetDrawer().IsPaused());
    ICaptureParam* const paused = Find<ICaptureParam>("m.paused");
    ASSERT_NE(nullptr, paused);
    // The published parameter must agree with the drawer, so its text for the current value is
    // checked too, not just the drawer's flag.
    EXPECT_EQ(c.mIsPaused ? "paused" : "running", TextOf(*paused, paused->GetValue()));
  }
}

TEST_F(GraphElements, SurfaceColorMapTakesItsColoursAndOrientation)
{
  ASSERT_TRUE(Load("<COLUMN><SURFACE_COLORMAP_2DPLOT id='p' surface_id='s' width='8' height='4' "
                   "x_positions_count='8' y_positions_count='4' low_color='#ff0000' high_color='#0000ff'/></COLUMN>"
                   "<TEST_METER param_id='p.x_extra_pixels'/>"))
      << Messages();
  CGUISurfaceColorMap* const map = First<CGUISurfaceColorMap>();
  ASSERT_NE(nullptr, map);
  EXPECT_NE(nullptr, Find<IConstCaptureParam>("p.x_extra_pixels"));
  CRecordingDrawSurface surface;
  // Drawing is what fills the cell bitmap; GetCells() is read only after it.
  map->GetDrawer().Draw(surface, nullptr);
  Graphics::CDIBBitmap const& cells = map->GetDrawer().GetCells();
  // The bitmap may be larger than the plot, so only a minimum is required: enough for 8 by 4
  // cells, which keeps the pixel reads below inside it.
  ASSERT_GE(cells.GetSize().mWidth, 8);
  ASSERT_GE(cells.GetSize().mHeight, 4);
  std::unique_ptr<Graphics::IRGBPixelAccess> pixels(cells.CreatePixelAccess());
  // x·y is 0 along the bottom row and 1 at the top right.
  EXPECT_EQ(kRed, pixels->GetPixel(Core::C2DPoint(0, 3)));
  // Bitmap row 0 is the top. The product at (7, 0) is 1 * 1 = 1 and gives the high colour, while
  // (0, 3) at the bottom left is 0 * 0 = 0 and gives the low one.
  EXPECT_EQ(kBlue, pixels->GetPixel(Core::C2DPoint(7, 0)));

  // z = x: along the width, or up the height when vertical.
  struct SCase
  {
    char const* mOrientation;
    Core::C2DPoint mLow;
    Core::C2DPoint mHigh;
  } const cases[] = {{"", Core::C2DPoint(0, 0), Core::C2DPoint(7, 0)},
                     {"orientation='vertical'", Core::C2DPoint(0, 7), Core::C2DPoint(0, 0)}};
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mOrientation);
    ASSERT_TRUE(Load(std::string("<COLUMN><SURFACE_COLORMAP_2DPLOT surface_id='sx' width='8' height='8' "
                                 "x_positions_count='8' y_positions_count='8' ") +
                     c.mOrientation + "/></COLUMN>"))
        << Messages();
    CGUISurfaceColorMapDrawer& drawer = First<CGUISurfaceColorMap>()->GetDrawer();
    Draw(drawer);
    std::unique_ptr<Graphics::IRGBPixelAccess> plot(drawer.GetCells().CreatePixelAccess());
    EXPECT_EQ(CColor(0, 0, 0), plot->GetPixel(c.mLow));
    EXPECT_EQ(CColor(255, 255, 255), plot->GetPixel(c.mHigh));
  }
}

TEST_F(GraphElements, XYCurvesGraphReadsEachCurvesAxesUnderItsPrefix)
{
  // The 'x_curve.' prefix directs y_zoom to the first curve only. Both curves are the same object
  // 'lin', so a difference in zoom can come only from the prefix.
  ASSERT_TRUE(Load("<COLUMN><XY_CURVES_GRAPH id='xy' x_curve_id='lin' y_curve_id='lin' width='100' height='100' "
                   "x_curve.y_zoom='2' graph_style='curve' positions_count='2'/></COLUMN>"
                   "<TEST_METER param_id='xy.x_curve.orientation'/><TEST_METER param_id='xy.x_curve.y_zoom'/>"
                   "<TEST_METER param_id='xy.y_curve.y_zoom'/>"))
      << Messages();
  EXPECT_NE(nullptr, Find<IConstCaptureParam>("xy.x_curve.orientation"));
  IConstCaptureParam* const xZoom = Find<IConstCaptureParam>("xy.x_curve.y_zoom");
  IConstCaptureParam* const yZoom = Find<IConstCaptureParam>("xy.y_curve.y_zoom");
  ASSERT_NE(nullptr, xZoom);
  ASSERT_NE(nullptr, yZoom);
  EXPECT_EQ(2.0, xZoom->GetValue());
  // The second curve keeps the default zoom of 1, which shows that the prefixed attribute did not
  // spill over to it.
  EXPECT_EQ(1.0, yZoom->GetValue());
  // The viewer itself must carry the zoom, not just the published value. A curve's y axis is its
  // output range.
  EXPECT_EQ(2.0, First<CXYCurvesViewer>()->GetXViewer().GetOutputRange().GetZoom());
}

TEST_F(GraphElements, ColorScaleRunsFromItsLowToItsHighColour)
{
  struct SCase
  {
    char const* mAttributes;
    CColor mLow;
    CColor mHigh;
  } const cases[] = {
      {"", CColor(0, 0, 0), CColor(255, 255, 255)},
      {"low_color='#ff0000' high_color='#0000ff'", kRed, kBlue},
      {"high_color='#00ff00'", CColor(0, 0, 0), kGreen},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mAttributes);
    ASSERT_TRUE(Load(std::string("<COLUMN><COLOR_SCALE param_info_id='k.info' width='100' height='10' ") +
                     c.mAttributes + "/></COLUMN>"))
        << Messages();
    CColorScaleGraphics& scale = First<CGUIColorScaleViewer>()->GetColorScaleGraphics();
    // The strip is read after a draw, which fills it.
    Draw(scale);
    Graphics::CDIBBitmap const& strip = scale.GetStrip();
    ASSERT_GE(strip.GetSize().mWidth, 100);
    std::unique_ptr<Graphics::IRGBPixelAccess> pixels(strip.CreatePixelAccess());
    EXPECT_EQ(c.mLow, pixels->GetPixel(Core::C2DPoint(0, 0)));
    // A horizontal scale 100 pixels wide ends in column 99, where the high colour must be reached
    // exactly and not just approached.
    EXPECT_EQ(c.mHigh, pixels->GetPixel(Core::C2DPoint(99, 0)));
  }
}

// The whole skin, in process: every element links to its object, and the z parameter zooms the
// graph through a link, which the published extra pixels follow.
TEST_F(GraphElements, AWholeSkinLinksEveryElementAndFollowsTheZoom)
{
  // Puts all the graph elements in one skin, with both curve scales and the grid beside the graph
  // they belong to. The link from z to g.x_zoom drives the zoom, and the meter at the end causes
  // g.x_extra_pixels to be published.
  ASSERT_TRUE(Load("<COLUMN>"
                   "<ROW><CURVE_YSCALE curve_id='c' y_positions_count='5' width='40' height='100'/>"
                   "<LAYER_STACK><CURVE_GRID curve_id='c' x_positions_count='5' y_positions_count='5' width='200' "
                   "height='100'/><CURVE_GRAPH id='g' curve_id='c' width='200' height='100'/></LAYER_STACK></ROW>"
                   "<CURVE_XSCALE curve_id='c' x_positions_count='5' width='200'/>"
                   "<GRID x_param_info_id='k.info' y_param_info_id='k.info' width='100' height='50'/>"
                   "<RULER param_info_id='k.info' positions_count='4' width='100'/>"
                   "<COLOR_SCALE param_info_id='k.info' width='100' height='10'/>"
                   "<XY_CURVES_GRAPH x_curve_id='c' y_curve_id='c' width='100' height='100'/>"
                   "<SURFACE_COLORMAP_2DPLOT surface_id='s' width='100' height='100'/>"
                   "<CURVE_OVER_TIME_COLOR_MAP curve_id='c' width='100' height='50'/>"
                   "</COLUMN><PARAM_LINK from='z' to='g.x_zoom'/><TEST_METER param_id='g.x_extra_pixels'/>"))
      << Messages();
  // A successful Load is not enough here: an element that found no object could still be built
  // with a message, so errors and warnings must both be absent.
  EXPECT_TRUE(mLog.Texts(Core::IMessageLog::kError).empty()) << Messages();
  EXPECT_TRUE(Warnings().empty()) << Messages();
  // Exactly one widget of each class is expected, which catches an element that was skipped as
  // well as one created twice.
  EXPECT_EQ(1u, All<CGUICurveViewer>().size());
  EXPECT_EQ(1u, All<CGUICurveGridViewer>().size());
  EXPECT_EQ(1u, All<CGUIXCurveRuler>().size());
  EXPECT_EQ(1u, All<CGUIYCurveRuler>().size());
  EXPECT_EQ(1u, All<CGUIGrid>().size());
  EXPECT_EQ(1u, All<CGUIRuler>().size());
  EXPECT_EQ(1u, All<CGUIColorScaleViewer>().size());
  EXPECT_EQ(1u, All<CXYCurvesViewer>().size());
  EXPECT_EQ(1u, All<CGUISurfaceColorMap>().size());
  EXPECT_EQ(1u, All<CGUICurveOverTimeColorMap>().size());

  // Five labels on each curve scale, the ruler's four on k's range.
  EXPECT_EQ(5u, LabelTops(First<CGUIYCurveRuler>()->GetRulerGraphics()).size());
  EXPECT_EQ(5u, LabelTops(First<CGUIXCurveRuler>()->GetRulerGraphics()).size());
  std::vector<std::string> labels;
  for (SDrawCall const& call : Draw(First<CGUIRuler>()->GetRulerGraphics()))
    if (call.mKind == "text")
      labels.push_back(call.mText);
  EXPECT_EQ(4u, labels.size());

  IConstCaptureParam* const extra = Find<IConstCaptureParam>("g.x_extra_pixels");
  ASSERT_NE(nullptr, extra);
  // The link has already passed on z's default of 1, and at zoom 1 nothing extends beyond the
  // graph.
  EXPECT_EQ(0.0, extra->GetValue());
  Find<ICaptureParam>("z")->SetValue(3.0);
  int const width = First<CGUICurveViewer>()->GetCurveGraphics().GetSize().mWidth;
  EXPECT_EQ(200, width);
  // At zoom 3 the curve is three times as wide as the 200 pixels shown, so 200 * (3 - 1) = 400
  // pixels are extra. The value follows the SetValue call through the link.
  EXPECT_EQ(2.0 * width, extra->GetValue());
}

// Counts and rates a skin gives bound the drawing work: at most 65,536 samples per axis, at most one grid
// line or ruler label per pixel, bitmaps only as large as the toolkit allocates.
TEST_F(GraphElements, CountsAndRatesFromTheSkinBoundTheDrawing)
{
  struct SCase
  {
    // The rates cover what a number in a skin can turn into: huge, infinite, close to the top of
    // the float range, not a number, negative and zero. The load must succeed with each of them.
    char const* mSample;
  } const curveRates[] = {{"1e300"}, {"inf"}, {"3e38"}, {"nan"}, {"-1e300"}, {"0"}};
  for (SCase const& c : curveRates)
  {
    SCOPED_TRACE(c.mSample);
    ASSERT_TRUE(Load(std::string("<COLUMN><CURVE_GRAPH curve_id='c' width='100' height='50' sample_rate='") +
                     c.mSample + "'/></COLUMN>"))
        << Messages();
    // The check is an upper limit, one point above 65,536. How many points a nonsensical rate
    // really draws is left open.
    EXPECT_LE(PointsDrawn(Draw(First<CGUICurveViewer>()->GetCurveGraphics())), 65537u);
  }

  ASSERT_TRUE(Load("<COLUMN><XY_CURVES_GRAPH id='xy' x_curve_id='lin' y_curve_id='lin' width='100' height='100' "
                   "positions_count='2147483647' graph_style='curve'/></COLUMN>"
                   "<TEST_METER param_id='xy.positions_count'/>"))
      << Messages();
  CXYCurvesGraphics& xy = First<CXYCurvesViewer>()->GetXYCurvesGraphics();
  EXPECT_LE(PointsDrawn(Draw(xy)), 65536u);
  ICaptureParam* const count = Find<ICaptureParam>("xy.positions_count");
  ASSERT_NE(nullptr, count);
  // The same extreme count, now through the published parameter. This reaches the drawer after the
  // build, so a limit applied only while reading attributes would not be enough.
  count->SetValue(2147483647.0);
  EXPECT_LE(PointsDrawn(Draw(xy)), 65536u);

  ASSERT_TRUE(Load("<COLUMN><GRID x_param_info_id='k.info' y_param_info_id='k.info' x_positions_count='1000000000' "
                   "y_positions_count='2147483647' x_subdiv_count='2147483647' y_subdiv_count='2147483647' "
                   "width='101' height='51'/></COLUMN>"))
      << Messages();
  size_t lines = 0;
  for (SDrawCall const& call : Draw(First<CGUIGrid>()->GetGridGraphics()))
    lines += call.mKind == "line" ? 1 : 0;
  // At most one line for each of the 101 pixel columns and 51 rows, with two more allowed: 154
  // lines, where the attributes ask for billions.
  EXPECT_LE(lines, 101u + 51u + 2u);

  for (char const* orientation : {"horizontal", "vertical"})
  {
    SCOPED_TRACE(orientation);
    ASSERT_TRUE(Load(std::string("<COLUMN><RULER param_info_id='k.info' positions_count='1000000000' width='100' "
                                 "height='100' orientation='") +
                     orientation + "'/></COLUMN>"))
        << Messages();
    // The same limit holds in both directions, as the ruler is 100 pixels along either axis; the
    // bound allows one label more than that.
    EXPECT_LE(LabelTops(First<CGUIRuler>()->GetRulerGraphics()).size(), 101u);
  }

  ASSERT_TRUE(Load("<COLUMN><COLOR_SCALE param_info_id='k.info' positions_count='2147483647' width='100' height='10'/>"
                   "</COLUMN>"))
      << Messages();
  CColorScaleGraphics& scale = First<CGUIColorScaleViewer>()->GetColorScaleGraphics();
  Draw(scale);
  // The strip's width follows positions_count and not just the 100 pixels of the element, so the
  // count has to be capped before the bitmap is allocated.
  EXPECT_LE(scale.GetStrip().GetSize().mWidth, 65536);

  ASSERT_TRUE(Load("<COLUMN><SURFACE_COLORMAP_2DPLOT surface_id='s' width='200' height='100' sample_rate='1e300'/>"
                   "</COLUMN>"))
      << Messages();
  CGUISurfaceColorMapDrawer& map = First<CGUISurfaceColorMap>()->GetDrawer();
  Draw(map);
  // Width and height are checked separately because the sample rate applies to both axes of the
  // surface.
  EXPECT_LE(map.GetCells().GetSize().mWidth, 65536);
  EXPECT_LE(map.GetCells().GetSize().mHeight, 65536);

  // Combines an enormous rate with a negative duration, the two attributes the length of the
  // stored history can depend on.
  ASSERT_TRUE(Load("<COLUMN><CURVE_OVER_TIME_COLOR_MAP curve_id='c' width='200' height='100' sample_rate='1e300' "
                   "duration_ms='-5'/></COLUMN>"))
      << Messages();
  CGUICurveOverTimeColorMapDrawer& history = First<CGUICurveOverTimeColorMap>()->GetDrawer();
  // Refresh runs before the drawing, so the check covers the history after an update as well as
  // after a draw.
  history.Refresh();
  Draw(history);
  // The count is compared as an unsigned number, so a negative one would show up as a huge value
  // and fail here too.
  EXPECT_LE(history.GetValueCount(), 65536u);
}

} // namespace
} // namespace GraphElementsTestUnit
