#pragma once
// Drawing and input settings of the graph, grid and colour-map elements, the three-axis scratch pad and
// the parameter buttons, published as skin model objects under "<id>.<property>": the extra pixels of a
// zoomed drawer (read-only, over its extra-pixels event), anti-aliasing, the XY graph's style and points
// count, the colour map's pause, the pad's drag ranges and the buttons' wrap-around. Only referenced names
// are published; a refused registration does not stop the element: the results are combined by "and".

#include <cstdint>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveOverTimeColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CGUICurveViewer.h"
#include "Corvel/DataModel/GUIWidgets/CGUIGrid.h"
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"
#include "Corvel/DataModel/GUIWidgets/CGUISurfaceColorMap.h"
#include "Corvel/DataModel/GUIWidgets/CXYCurvesViewer.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

template <class T>
using TExtraPixelsWrapper = TConstCaptureValueWrapper<T, Objects::IConstParamInfo, Objects::CParamInfo, double>;
template <class T>
using TBoolSettingWrapper = TCaptureValueWrapper<T, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
template <class T>
using TIntSettingWrapper = TCaptureValueWrapper<T, Objects::IConstParamInfo, Objects::CParamInfo, int32_t, int32_t>;

// The info of the extra-pixel and count properties: integer 0..2147483647, no texts.
inline SParamInfoSpec CountInfoSpec()
{
  return SParamInfoSpec{Objects::kParamTypeInteger, 0, 2147483647.0, nullptr};
}

// "<id>.x_extra_pixels" and "<id>.y_extra_pixels" of a drawer, read-only, over changedEvent.
template <class TDrawer>
bool PublishExtraPixelsProperties(AppEngine::ISkinModel& model, char const* id, TDrawer& drawer,
                                  Core::IEventProvider& changedEvent)
{
  typedef TExtraPixelsWrapper<TDrawer> TWrapper;
  bool result = PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, "x_extra_pixels"), nullptr, CountInfoSpec(), true,
      [&] { return new TWrapper(&drawer, &TDrawer::GetXExtraPixels, &changedEvent); });
  result &= PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, "y_extra_pixels"), nullptr, CountInfoSpec(), true,
      [&] { return new TWrapper(&drawer, &TDrawer::GetYExtraPixels, &changedEvent); });
  return result;
}

// "<id>.<name>": a read-write boolean over getter and setter, without object events; display null gives
// the exposed name.
template <class T>
bool PublishBoolSetting(AppEngine::ISkinModel& model, char const* id, char const* name, char const* display,
                        char const* texts, T& object, bool (T::*getter)() const, void (T::*setter)(bool))
{
  typedef TBoolSettingWrapper<T> TWrapper;
  return PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, name), display,
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText(texts)}, false,
      [&] { return new TWrapper(&object, getter, setter, nullptr, nullptr, nullptr); });
}

// CURVE_GRAPH: x_extra_pixels, y_extra_pixels, anti_alias ("Off;On").
bool PublishCurveGraphProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::CCurveGraphics& graph);
// XY_CURVES_GRAPH: x_extra_pixels, y_extra_pixels, anti_alias, graph_style ("Dots;Curve"), positions_count.
bool PublishXYCurvesGraphProperties(AppEngine::ISkinModel& model, char const* id,
                                    GUIWidgets::CXYCurvesGraphics& graph);
// GRID and CURVE_GRID: x_extra_pixels, y_extra_pixels.
bool PublishGridProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::CGridGraphics& grid);
// CURVE_OVER_TIME_COLOR_MAP: x_extra_pixels, y_extra_pixels (over the change event), paused
// ("running;paused").
bool PublishCurveOverTimeColorMapProperties(AppEngine::ISkinModel& model, char const* id,
                                            GUIWidgets::CGUICurveOverTimeColorMapDrawer& drawer);
// SURFACE_COLORMAP_2DPLOT: x_extra_pixels, y_extra_pixels.
bool PublishSurfaceColorMapProperties(AppEngine::ISkinModel& model, char const* id,
                                      GUIWidgets::CGUISurfaceColorMapDrawer& drawer);
// IMAGE_PARAM_BUTTON and INVISIBLE_PARAM_BUTTON: "<id>.loop", info "Loop", "false;true".
bool PublishButtonLoopProperty(AppEngine::ISkinModel& model, char const* id, GUIWidgets::CGUIImageParamButton& button);
bool PublishButtonLoopProperty(AppEngine::ISkinModel& model, char const* id,
                               GUIWidgets::CGUIInvisibleParamButton& button);

// XYZ_PARAM_SCRATCH_PAD: "<id>.x_pixel_range", "<id>.y_pixel_range", "<id>.z_pixel_range", integers
// 0..2147483647 over the pad's range members (written truncated toward zero).
template <class TPad>
bool PublishScratchPadPixelRanges(AppEngine::ISkinModel& model, char const* id, TPad& pad,
                                  int32_t (TPad::*getX)() const, void (TPad::*setX)(int32_t),
                                  int32_t (TPad::*getY)() const, void (TPad::*setY)(int32_t),
                                  int32_t (TPad::*getZ)() const, void (TPad::*setZ)(int32_t))
{
  typedef TIntSettingWrapper<TPad> TWrapper;
  char const* const axes[3] = {"x_", "y_", "z_"};
  int32_t (TPad::*const getters[3])() const = {getX, getY, getZ};
  void (TPad::*const setters[3])(int32_t) = {setX, setY, setZ};
  bool result = true;
  for (int axis = 0; axis < 3; ++axis)
    result &= PublishParamProperty<TWrapper>(
        model, MakeExposedName(id, axes[axis], "pixel_range"), nullptr, CountInfoSpec(), false,
        [&] { return new TWrapper(&pad, getters[axis], setters[axis], nullptr, nullptr, nullptr); });
  return result;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
