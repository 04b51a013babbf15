// The graph and ruler elements: rulers, colour scales, grids, curve graphs and scales, XY curves and the
// two colour maps. Each builds one display widget, links it to its model object, reads its axes, colours
// and drawing options, publishes some drawer values and adds the widget to the layout.

#include <cfloat>
#include <cmath>
#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"
#include "Corvel/DataModel/GUIWidgets/CGUIColorScaleViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveGridViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveRulers.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"
#include "Corvel/DataModel/GUIWidgets/CGUIRuler.h"
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CXYCurvesViewer.h"
#include "Corvel/Graphics/CFont.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace CSkinUIElementsHandlerGraphElementsUnit {
namespace {

using Containers::IConstNamedAttributes;
using Graphics::CColor;

// An empty id counts as no id. The handlers below test the result for null and skip publishing in
// both cases.
char const* Id(IConstNamedAttributes const& attributes)
{
  char const* const id = attributes.GetValue("id");
  return id != nullptr && id[0] != '\0' ? id : nullptr;
}

// The lowest byte of the packed colour becomes the first component: 0x0000FF gives CColor(255, 0,
// 0) and 0xFF0000 gives CColor(0, 0, 255). Bits above the lowest 24 are dropped by the masks.
CColor ToColor(int rgb)
{
  return CColor(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                static_cast<uint8_t>((rgb >> 16) & 0xFF));
}

CColor ReadColor(IConstNamedAttributes const& attributes, char const* name, CColor const& fallback)
{
  return Containers::GetColorAttribute(attributes, name, fallback);
}

// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4; anything else (and no attribute) solid.
int32_t ReadPenStyle(IConstNamedAttributes const& attributes, char const* name)
{
  static char const* const kStyles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
  // The style is the position in the table plus one, so "dot" at position 1 returns 2. The order
  // of the names therefore matters, and a fifth name also needs the loop bound of 4 raised.
  for (int32_t i = 0; i < 4; ++i)
    if (Containers::AttributeEquals(attributes, name, kStyles[i]))
      return i + 1;
  return 0;
}

// The labels' text format. The labels start as the axis's own texts ("{text_value} {unit}"); a value format
// given without a content template formats the number itself, so the labels read as the skin asks.
void ParseLabelFormat(CSkinModelFactory& factory, DataModel::Objects::CParamValueToText& format,
                      IConstNamedAttributes const& attributes)
{
  ParseValueFormat(factory, format, attributes);
  // A content attribute in the skin has priority: the template below is set only when that
  // attribute is absent, and only after ParseValueFormat has done its own work on the format.
  char const* const valueFormat = attributes.GetValue("value_format");
  // Only a format the reader accepted (it warned about any other).
  if (attributes.GetValue("content") == nullptr && IsAcceptedValueFormat(valueFormat))
    format.SetContent("{value} {unit}");
}

// Any other text, or no attribute, means horizontal, which the handlers leave as the drawer's
// initial orientation.
bool IsVertical(IConstNamedAttributes const& attributes)
{
  return Containers::AttributeEquals(attributes, "orientation", "vertical");
}

// Anti-aliasing is on unless the skin writes exactly the value "false"; a value such as "0" or
// "no" leaves it on.
bool ReadAntiAlias(IConstNamedAttributes const& attributes)
{
  return !Containers::AttributeEquals(attributes, "anti_alias", "false");
}

// "sample_rate" (1.0 by default), read as a double and brought into the float range without an
// out-of-range conversion: beyond the largest float it is infinite, which the drawers bound.
float ReadSampleRate(IConstNamedAttributes const& attributes)
{
  double const rate = Containers::GetDoubleAttribute(attributes, "sample_rate", 1.0);
  // A double such as 1e39 lies beyond FLT_MAX, about 3.4e38, and so becomes HUGE_VALF here instead
  // of reaching the cast, whose behaviour is undefined for such a value.
  if (rate > FLT_MAX)
    return HUGE_VALF;
  if (rate < -FLT_MAX)
    return -HUGE_VALF;
  return static_cast<float>(rate);
}

// "width" and "height", -1 (automatic) when absent.
int ReadWidth(IConstNamedAttributes const& attributes)
{
  return Containers::GetIntAttribute(attributes, "width", -1);
}

int ReadHeight(IConstNamedAttributes const& attributes)
{
  return Containers::GetIntAttribute(attributes, "height", -1);
}

// An automatic side becomes 0 in the size, so a zero no longer tells whether the side was given.
// AddDisplayWidget therefore reads the attributes again for its automatic flags: width="200"
// without a height gives 200 by 0, with only the height automatic.
Core::C2DSize DisplaySize(IConstNamedAttributes const& attributes)
{
  int const width = ReadWidth(attributes);
  int const height = ReadHeight(attributes);
  return Core::C2DSize(width == -1 ? 0 : width, height == -1 ? 0 : height);
}

} // namespace
} // namespace CSkinUIElementsHandlerGraphElementsUnit

namespace GraphUnit = CSkinUIElementsHandlerGraphElementsUnit;
using Graphics::CColor;
using Containers::IConstNamedAttributes;
using namespace DataModel::GUIWidgets;

// The elements here all close through CloseElement, which RegisterElement turns into
// CGenericClose. Each open handler must therefore push one text style with ParseTextStyle, or the
// close would pop a level that belongs to an enclosing element.
void CSkinUIElementsHandler::RegisterGraphElements()
{
  RegisterElement("RULER", &CSkinUIElementsHandler::OpenRuler, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("COLOR_SCALE", &CSkinUIElementsHandler::OpenColorScale, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("GRID", &CSkinUIElementsHandler::OpenGrid, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("CURVE_GRAPH", &CSkinUIElementsHandler::OpenCurveGraph, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("XY_CURVES_GRAPH", &CSkinUIElementsHandler::OpenXYCurvesGraph,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("CURVE_GRID", &CSkinUIElementsHandler::OpenCurveGrid, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("CURVE_XSCALE", &CSkinUIElementsHandler::OpenCurveXScale, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("CURVE_YSCALE", &CSkinUIElementsHandler::OpenCurveYScale, &CSkinUIElementsHandler::CloseElement);
  RegisterElement("CURVE_OVER_TIME_COLOR_MAP", &CSkinUIElementsHandler::OpenCurveOverTimeColorMap,
                  &CSkinUIElementsHandler::CloseElement);
  RegisterElement("SURFACE_COLORMAP_2DPLOT", &CSkinUIElementsHandler::OpenSurfaceColorMap2DPlot,
                  &CSkinUIElementsHandler::CloseElement);
}

// Last step of the display handlers other than the ruler. It sizes the drawer and gives AddWidget
// the same size, together with flags that say which sides the skin left open. Its result covers
// the layout only, so callers combine it with the results of their own configuration.
bool CSkinUIElementsHandler::AddDisplayWidget(GUI::ILightWidget* widget, Graphics::I2DGraphics& drawer,
                                              IConstNamedAttributes const& attributes)
{
  Core::C2DSize const size = GraphUnit::DisplaySize(attributes);
  drawer.SetSize(size);
  bool const autoWidth = GraphUnit::ReadWidth(attributes) == -1;
  bool const autoHeight = GraphUnit::ReadHeight(attributes) == -1;
  return AddWidget(widget, attributes, false, size, autoWidth, autoHeight, true, 1);
}

bool CSkinUIElementsHandler::OpenRuler(IConstNamedAttributes const& attributes)
{
  // The style must be parsed before GetCurrentTextColor and GetCurrentFont are read below;
  // otherwise the ruler would take the enclosing element's colour and font in place of those it
  // sets itself.
  ParseTextStyle(attributes);
  // The ruler is built on the model's not-found parameter information, so its configuration has
  // something to refer to before ConnectParamInfo looks at the attributes.
  CGUIRuler* const ruler = new CGUIRuler(GetModel().GetNotFoundParam().GetInfo());
  ConnectParamInfo(ruler->GetConfig(), attributes, "");
  bool const config = ApplyParamViewerConfig(ruler->GetConfig(), attributes, "");
  CGUIRulerGraphics& drawer = ruler->GetRulerGraphics();
  GraphUnit::ParseLabelFormat(mFactory, drawer.GetLabelText().GetValueToText(), attributes);
  drawer.SetTextColor(GraphUnit::ReadColor(attributes, "color", GraphUnit::ToColor(GetCurrentTextColor())));
  // The plain margin is the fallback for the margin of the ruler's direction: margin="4" gives 4
  // in either direction, and adding v_margin="2" gives 2 on a vertical ruler but still 4 on a
  // horizontal one.
  int const margin = Containers::GetIntAttribute(attributes, "margin", 0);
  bool centred = false;
  if (GraphUnit::IsVertical(attributes))
  {
    drawer.SetOrientation(1);
    drawer.SetMargin(Containers::GetIntAttribute(attributes, "v_margin", margin));
    centred = Containers::AttributeEquals(attributes, "text_v_align", "center");
  }
  else
  {
    drawer.SetMargin(Containers::GetIntAttribute(attributes, "h_margin", margin));
    centred = Containers::AttributeEquals(attributes, "text_h_align", "center");
  }
  drawer.SetTextAlign(centred);
  Graphics::CFont const font(GetCurrentFont());
  drawer.SetFont(font);
  // The size is computed only once the label format, orientation, margin, alignment and font are
  // in place. A setting changed after this call would not be reflected in the size read next.
  drawer.UpdateSize();

  // The computed size, with the given dimensions in place of its own; the height never follows the layout.
  Core::C2DSize size = drawer.GetSize();
  // Each side is replaced on its own. If the computed size were 120 by 18, width="300" alone would
  // give 300 by 18.
  int const width = GraphUnit::ReadWidth(attributes);
  int const height = GraphUnit::ReadHeight(attributes);
  if (width != -1)
    size.mWidth = width;
  if (height != -1)
    size.mHeight = height;
  drawer.SetSize(size);
  // AddDisplayWidget is not used here because it would replace a missing height by 0 and mark it
  // automatic. The ruler instead passes its computed height with the automatic flag off, and only
  // a missing width follows the layout.
  bool const added = AddWidget(ruler, attributes, false, size, width == -1, false, true, 1);
  return config && added;
}

bool CSkinUIElementsHandler::OpenColorScale(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUIColorScaleViewer* const scale = new CGUIColorScaleViewer(GetModel().GetNotFoundParam().GetInfo());
  ConnectParamInfo(scale->GetConfig(), attributes, "");
  bool const config = ApplyParamViewerConfig(scale->GetConfig(), attributes, "");
  CColorScaleGraphics& drawer = scale->GetColorScaleGraphics();
  // Without colour attributes the scale runs from CColor(0, 0, 0) to CColor(255, 255, 255); the
  // text colour plays no part, unlike in the rulers and curves.
  drawer.SetLowColor(GraphUnit::ReadColor(attributes, "low_color", CColor(0, 0, 0)));
  drawer.SetHighColor(GraphUnit::ReadColor(attributes, "high_color", CColor(255, 255, 255)));
  if (GraphUnit::IsVertical(attributes))
    drawer.SetOrientation(1);
  // The widget is added before the results are combined. Writing the call to the right of "config
  // &&" would skip it after a failed configuration and keep the scale out of the layout.
  bool const added = AddDisplayWidget(scale, drawer, attributes);
  return config && added;
}

// Shared by GRID and CURVE_GRID, which must have parsed their text style first. The main lines and
// the origin fall back to the text colour, the subdivisions to the main colour. With only color
// given, the lines and subdivisions take it while the origin keeps the text colour.
void CSkinUIElementsHandler::ApplyGridLineOptions(CGridGraphics& grid, IConstNamedAttributes const& attributes)
{
  CColor const text = GraphUnit::ToColor(GetCurrentTextColor());
  grid.SetOriginColor(GraphUnit::ReadColor(attributes, "origin_color", text));
  grid.SetOriginPenStyle(GraphUnit::ReadPenStyle(attributes, "origin_pen_style"));
  CColor const color = GraphUnit::ReadColor(attributes, "color", text);
  grid.SetColor(color);
  grid.SetPenStyle(GraphUnit::ReadPenStyle(attributes, "pen_style"));
  grid.SetSubdivColor(GraphUnit::ReadColor(attributes, "subdiv_color", color));
  grid.SetSubdivPenStyle(GraphUnit::ReadPenStyle(attributes, "subdiv_pen_style"));
  grid.SetXSubdivCount(Containers::GetIntAttribute(attributes, "x_subdiv_count", 0));
  grid.SetYSubdivCount(Containers::GetIntAttribute(attributes, "y_subdiv_count", 0));
}

bool CSkinUIElementsHandler::OpenGrid(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::Objects::IConstParamInfo const& notFound = GetModel().GetNotFoundParam().GetInfo();
  // Both axes start on the same not-found information. An axis is connected only when its own
  // parameter attribute is present; otherwise its lines are switched off, so a grid bound on x
  // alone draws no y lines.
  CGUIGrid* const grid = new CGUIGrid(notFound, notFound);
  CGridGraphics& drawer = grid->GetGridGraphics();
  bool const hasX = attributes.GetValue("x_param_info_id") != nullptr;
  bool const hasY = attributes.GetValue("y_param_info_id") != nullptr;
  // The grid's result leaves the axis configurations out.
  if (hasX)
  {
    ConnectParamInfo(grid->GetXConfig(), attributes, "x_");
    ApplyParamViewerConfig(grid->GetXConfig(), attributes, "x_");
  }
  else
    drawer.SetShowXLines(false);
  if (hasY)
  {
    ConnectParamInfo(grid->GetYConfig(), attributes, "y_");
    ApplyParamViewerConfig(grid->GetYConfig(), attributes, "y_");
  }
  else
    drawer.SetShowYLines(false);
  // A grid without either axis is reported as a warning and does not fail: it is still configured,
  // published and added, with both sets of lines hidden. The name "GRID" is used when the parser
  // cannot tell the current element.
  if (!hasX && !hasY)
  {
    char const* const element = mParser != nullptr ? mParser->GetCurrentElementName() : nullptr;
    AddMessage(Core::IMessageLog::kWarning, std::string(element != nullptr ? element : "GRID") +
                                                ", not connected to any parameter information (x or y)");
  }
  ApplyGridLineOptions(drawer, attributes);

  // The drawer gets its size before its properties are published, so that publishing works on a
  // sized drawer. AddDisplayWidget later sets the same size again.
  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  bool result = true;
  if (char const* const id = GraphUnit::Id(attributes))
    result = DataModel::Bindings::PublishGridProperties(GetModel(), id, drawer);
  // AddDisplayWidget stands on the left of the && so that it runs even when publishing failed. The
  // other handlers with this form depend on the same order.
  return AddDisplayWidget(grid, drawer, attributes) && result;
}

bool CSkinUIElementsHandler::OpenCurveGraph(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUICurveViewer* const graph = new CGUICurveViewer(&GetModel().GetNotFoundCurve());
  ConnectCurve(graph->GetCurveViewer(), attributes, "");
  bool result = ApplyCurveViewerOptions(graph->GetCurveViewer(), attributes, "");
  CCurveGraphics& drawer = graph->GetCurveGraphics();
  drawer.SetColor(GraphUnit::ReadColor(attributes, "color", GraphUnit::ToColor(GetCurrentTextColor())));
  drawer.SetPenStyle(GraphUnit::ReadPenStyle(attributes, "pen_style"));
  // Only "bargraph" selects style 1; a missing or unknown graph_style gives 0.
  drawer.SetGraphStyle(Containers::AttributeEquals(attributes, "graph_style", "bargraph") ? 1 : 0);
  drawer.SetAntiAlias(GraphUnit::ReadAntiAlias(attributes));
  drawer.SetSampleRate(GraphUnit::ReadSampleRate(attributes));

  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  // Publishing is evaluated before the earlier result, so a failure in the viewer options still
  // lets the drawer values be published, while the failure itself is kept.
  if (char const* const id = GraphUnit::Id(attributes))
    result = DataModel::Bindings::PublishCurveGraphProperties(GetModel(), id, drawer) && result;
  return AddDisplayWidget(graph, drawer, attributes) && result;
}

bool CSkinUIElementsHandler::OpenXYCurvesGraph(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  DataModel::Objects::ICaptureCurve* const notFound = &GetModel().GetNotFoundCurve();
  // The same not-found curve stands in for both axes until ConnectCurve handles each one
  // separately.
  CXYCurvesViewer* const graph = new CXYCurvesViewer(notFound, notFound);
  // Connections and options use different prefixes: the curves are connected through "x_" and "y_"
  // attributes, while the viewer options are read under "x_curve." and "y_curve.". Changing one
  // pair does not change the other.
  ConnectCurve(graph->GetXViewer(), attributes, "x_");
  ConnectCurve(graph->GetYViewer(), attributes, "y_");
  bool result = ApplyCurveViewerOptions(graph->GetXViewer(), attributes, "x_curve.");
  // The y options are applied first and the x result is combined afterwards, so a problem on x
  // does not leave y unconfigured.
  result = ApplyCurveViewerOptions(graph->GetYViewer(), attributes, "y_curve.") && result;
  CXYCurvesGraphics& drawer = graph->GetXYCurvesGraphics();
  drawer.SetColor(GraphUnit::ReadColor(attributes, "color", GraphUnit::ToColor(GetCurrentTextColor())));
  drawer.SetPenStyle(GraphUnit::ReadPenStyle(attributes, "pen_style"));
  // Dots are the default here: a missing or unknown graph_style gives eDots, and a line must be
  // asked for with "curve".
  drawer.SetGraphStyle(Containers::AttributeEquals(attributes, "graph_style", "curve") ? CXYCurvesGraphics::eCurve
                                                                                        : CXYCurvesGraphics::eDots);
  drawer.SetAntiAlias(GraphUnit::ReadAntiAlias(attributes));
  drawer.SetPositionsCount(Containers::GetIntAttribute(attributes, "positions_count", 1024));

  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  if (char const* const id = GraphUnit::Id(attributes))
    result = DataModel::Bindings::PublishXYCurvesGraphProperties(GetModel(), id, drawer) && result;
  return AddDisplayWidget(graph, drawer, attributes) && result;
}

bool CSkinUIElementsHandler::OpenCurveGrid(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  // Unlike GRID, this grid takes its axes from one curve viewer, so there is no test for separate
  // x and y attributes and no line set is switched off here.
  CGUICurveGridViewer* const grid = new CGUICurveGridViewer(&GetModel().GetNotFoundCurve());
  ConnectCurve(grid->GetCurveViewer(), attributes, "");
  bool const config = ApplyCurveViewerOptions(grid->GetCurveViewer(), attributes, "");
  CGridGraphics& drawer = grid->GetGridGraphics();
  ApplyGridLineOptions(drawer, attributes);

  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  // The curve grid's result is its axes' and the layout's.
  if (char const* const id = GraphUnit::Id(attributes))
    DataModel::Bindings::PublishGridProperties(GetModel(), id, drawer);
  return AddDisplayWidget(grid, drawer, attributes) && config;
}

// Common part of the two curve scales. The caller must have called ParseTextStyle, since the
// colour and font are taken from the current style. The xAxis flag only selects the attribute
// names; the direction itself comes from the ruler class passed in. Unlike RULER, there is no
// fallback to a plain margin and no computed size, so a missing height is passed as 0 and marked
// automatic.
bool CSkinUIElementsHandler::OpenCurveScale(CGUICurveRulerBase* scale, IConstNamedAttributes const& attributes,
                                            bool xAxis)
{
  ConnectCurve(scale->GetCurveViewer(), attributes, "");
  bool const config = ApplyCurveViewerOptions(scale->GetCurveViewer(), attributes, "");
  CGUIRulerGraphics& drawer = scale->GetRulerGraphics();
  GraphUnit::ParseLabelFormat(mFactory, drawer.GetLabelText().GetValueToText(), attributes);
  drawer.SetTextColor(GraphUnit::ReadColor(attributes, "color", GraphUnit::ToColor(GetCurrentTextColor())));
  drawer.SetMargin(Containers::GetIntAttribute(attributes, xAxis ? "h_margin" : "v_margin", 0));
  drawer.SetTextAlign(Containers::AttributeEquals(attributes, xAxis ? "text_h_align" : "text_v_align", "center"));
  Graphics::CFont const font(GetCurrentFont());
  drawer.SetFont(font);
  return AddDisplayWidget(scale, drawer, attributes) && config;
}

bool CSkinUIElementsHandler::OpenCurveXScale(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  // The style is pushed by this handler and not by OpenCurveScale, so the shared part must not
  // parse it again: the element's close pops one level only.
  return OpenCurveScale(new CGUIXCurveRuler(&GetModel().GetNotFoundCurve()), attributes, true);
}

bool CSkinUIElementsHandler::OpenCurveYScale(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  return OpenCurveScale(new CGUIYCurveRuler(&GetModel().GetNotFoundCurve()), attributes, false);
}

bool CSkinUIElementsHandler::OpenCurveOverTimeColorMap(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUICurveOverTimeColorMap* const map =
      new CGUICurveOverTimeColorMap(&GetModel().GetNotFoundCurve(), GetModel().GetTimerProvider());
  DataModel::Controls::CCurveViewer& viewer = map->GetCurveViewer();
  ConnectCurve(viewer, attributes, "");
  // The viewer's input range is configured from the "y_" attributes and its output range from the
  // "z_" ones, so the curve's input lies on y here and its output on z. Both calls run whatever
  // the first returns.
  bool result = ApplyParamViewerConfig(viewer.GetInputRange(), attributes, "y_");
  result = ApplyParamViewerConfig(viewer.GetOutputRange(), attributes, "z_") && result;
  CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
  drawer.SetLowColor(GraphUnit::ReadColor(attributes, "low_color", CColor(0, 0, 0)));
  drawer.SetHighColor(GraphUnit::ReadColor(attributes, "high_color", CColor(255, 255, 255)));
  drawer.SetAntiAlias(GraphUnit::ReadAntiAlias(attributes));
  if (GraphUnit::IsVertical(attributes))
    drawer.SetOrientation(1);
  // Without duration_ms the map covers 5000 milliseconds, that is 5 seconds.
  drawer.SetDuration(Containers::GetIntAttribute(attributes, "duration_ms", 5000));
  // The map runs unless the skin writes exactly "true".
  drawer.SetPaused(Containers::AttributeEquals(attributes, "paused", "true"));
  drawer.SetSampleRate(GraphUnit::ReadSampleRate(attributes));

  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  if (char const* const id = GraphUnit::Id(attributes))
    result = DataModel::Bindings::PublishCurveOverTimeColorMapProperties(GetModel(), id, drawer) && result;
  return AddDisplayWidget(map, drawer, attributes) && result;
}

bool CSkinUIElementsHandler::OpenSurfaceColorMap2DPlot(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes);
  CGUISurfaceColorMap* const map = new CGUISurfaceColorMap(&GetModel().GetNotFoundSurface());
  ConnectSurface(map->GetSurfaceViewer(), attributes);
  // The options start the result, publishing adds to it and the layout comes last. Each step runs
  // even after an earlier failure, so the handler can return false with the widget already in the
  // layout.
  bool result = ApplySurfaceViewerOptions(map->GetSurfaceViewer(), attributes, "");
  CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
  drawer.SetLowColor(GraphUnit::ReadColor(attributes, "low_color", CColor(0, 0, 0)));
  drawer.SetHighColor(GraphUnit::ReadColor(attributes, "high_color", CColor(255, 255, 255)));
  drawer.SetAntiAlias(GraphUnit::ReadAntiAlias(attributes));
  if (GraphUnit::IsVertical(attributes))
    drawer.SetOrientation(1);
  drawer.SetSampleRate(GraphUnit::ReadSampleRate(attributes));

  drawer.SetSize(GraphUnit::DisplaySize(attributes));
  if (char const* const id = GraphUnit::Id(attributes))
    result = DataModel::Bindings::PublishSurfaceColorMapProperties(GetModel(), id, drawer) && result;
  return AddDisplayWidget(map, drawer, attributes) && result;
}

} // namespace AppEngine
} // namespace Corvel
