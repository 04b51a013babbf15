/*
 * Binds the getters and setters of graphs, grids, colour maps and parameter buttons to the shared
 * publishing templates. The drawer functions begin with the pair of extra-pixel properties,
 * passing the event that announces their change, and the richer drawers then add their own
 * settings. The button functions publish a single boolean.
 */
#include "Corvel/DataModel/Bindings/Elements/GraphElementBindings.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

using GUIWidgets::CCurveGraphics;
using GUIWidgets::CGUICurveOverTimeColorMapDrawer;
using GUIWidgets::CXYCurvesGraphics;

bool PublishCurveGraphProperties(AppEngine::ISkinModel& model, char const* id, CCurveGraphics& graph)
{
  bool result = PublishExtraPixelsProperties(model, id, graph, graph.GetExtraPixelsChangedEvent());
  // The &= operator evaluates its right side even when result is already false, so this setting is
  // still tried after a refusal; && would skip it.
  result &= PublishBoolSetting(model, id, "anti_alias", nullptr, "Off;On", graph, &CCurveGraphics::GetAntiAlias,
                               &CCurveGraphics::SetAntiAlias);
  return result;
}

bool PublishXYCurvesGraphProperties(AppEngine::ISkinModel& model, char const* id, CXYCurvesGraphics& graph)
{
  typedef TIntSettingWrapper<CXYCurvesGraphics> TWrapper;
  bool result = PublishExtraPixelsProperties(model, id, graph, graph.GetExtraPixelsChangedEvent());
  result &= PublishBoolSetting(model, id, "anti_alias", nullptr, "Off;On", graph, &CXYCurvesGraphics::GetAntiAlias,
                               &CXYCurvesGraphics::SetAntiAlias);
  // The style is stored as its enumerator's number and written truncated, without a range check.
  result &= PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, "graph_style"), nullptr,
      SParamInfoSpec{Objects::kParamTypeInteger, 0, 1, NewEnumText("Dots;Curve")}, false, [&] {
        // The last null leaves the style without a change event, unlike the extra pixels above.
        return new TWrapper(&graph, &CXYCurvesGraphics::GetGraphStyle, &CXYCurvesGraphics::SetGraphStyle, nullptr,
                            nullptr, nullptr);
      });
  // The default is the count the graph holds at this moment, read through the new wrapper.
  result &= PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, "positions_count"), nullptr, CountInfoSpec(), false, [&] {
        return new TWrapper(&graph, &CXYCurvesGraphics::GetPositionsCount, &CXYCurvesGraphics::SetPositionsCount,
                            nullptr, nullptr, nullptr);
      });
  return result;
}

bool PublishGridProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::CGridGraphics& grid)
{
  return PublishExtraPixelsProperties(model, id, grid, grid.GetExtraPixelsChangedEvent());
}

bool PublishCurveOverTimeColorMapProperties(AppEngine::ISkinModel& model, char const* id,
                                            CGUICurveOverTimeColorMapDrawer& drawer)
{
  // This drawer supplies its change event provider here, where the other drawers supply an
  // extra-pixels event.
  bool result = PublishExtraPixelsProperties(model, id, drawer, drawer.GetChangeEventProvider());
  // The text order follows the boolean: IsPaused false reads "running", true reads "paused".
  result &= PublishBoolSetting(model, id, "paused", nullptr, "running;paused", drawer,
                               &CGUICurveOverTimeColorMapDrawer::IsPaused, &CGUICurveOverTimeColorMapDrawer::SetPaused);
  return result;
}

bool PublishSurfaceColorMapProperties(AppEngine::ISkinModel& model, char const* id,
                                      GUIWidgets::CGUISurfaceColorMapDrawer& drawer)
{
  return PublishExtraPixelsProperties(model, id, drawer, drawer.GetExtraPixelsChangedEvent());
}

bool PublishButtonLoopProperty(AppEngine::ISkinModel& model, char const* id, GUIWidgets::CGUIImageParamButton& button)
{
  // The template deduces T from the button and from both member pointers, so GetLoop and SetLoop
  // have to be declared in the button class itself. A pointer to an inherited member has the base
  // class's type, and the deduction would conflict.
  return PublishBoolSetting(model, id, "loop", "Loop", "false;true", button, &GUIWidgets::CGUIImageParamButton::GetLoop,
                            &GUIWidgets::CGUIImageParamButton::SetLoop);
}

bool PublishButtonLoopProperty(AppEngine::ISkinModel& model, char const* id,
                               GUIWidgets::CGUIInvisibleParamButton& button)
{
  // A separate overload is needed because the member pointers name a different class; both
  // overloads publish the same name and texts.
  return PublishBoolSetting(model, id, "loop", "Loop", "false;true", button,
                            &GUIWidgets::CGUIInvisibleParamButton::GetLoop, &GUIWidgets::CGUIInvisibleParamButton::SetLoop);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
