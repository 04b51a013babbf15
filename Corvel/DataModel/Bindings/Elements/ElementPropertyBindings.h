#pragma once
// Widget, window, layout-cell visibility and viewer properties published as skin model objects under
// "<id>.<prefix><suffix>": mouse_over (read-only), focus and opacity of widgets and windows, h_position,
// v_position and title of windows, visible of widget cells and window controllers, the zoom, offset and
// positions_count of viewer configurations, the orientation of curve viewers, the displayed position of
// meters (read-only) and the position of parameter controls. Every function publishes only referenced
// names, hands the wrappers to the model, and returns false at the first refused registration (the later
// properties of the call are then not published).

#include <string>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/Core/C2DPoint.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/Controls/ICurveViewer.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"
#include "Corvel/DataModel/Controls/IParamViewerConfig.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TConstCaptureValueWrapper<GUI::IWidgetBase, Objects::IConstParamInfo, Objects::CParamInfo, bool>
    CMouseOverWrapper;
typedef TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool> CFocusWrapper;
typedef TCaptureValueWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, float, float>
    COpacityWrapper;
typedef TCaptureValueSubStructWrapper<GUI::IObject, Objects::IConstParamInfo, Objects::CParamInfo, Core::C2DPoint,
                                      int, int>
    CObjectPositionWrapper;
typedef TCaptureValueWrapper<GUI::IWindow, Objects::IConstStringInfo, Objects::CStringInfo, char const*, char const*>
    CWindowTitleWrapper;
typedef TCaptureValueWrapper<Controls::IParamViewerConfig, Objects::IConstParamInfo, Objects::CParamInfo, double,
                             double>
    CViewerConfigWrapper;
typedef TCaptureValueWrapper<Controls::IParamViewerConfig, Objects::IConstParamInfo, Objects::CParamInfo, int, int>
    CPositionsCountWrapper;
typedef TCaptureValueWrapper<Controls::ICurveViewer, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>
    COrientationWrapper;
typedef TConstCaptureValueWrapper<Controls::IParamViewer, Objects::IConstParamInfo, Objects::CParamInfo, double>
    CMeterValueWrapper;
typedef TCaptureValueWrapper<Controls::CParamControl, Objects::IConstParamInfo, Objects::CParamInfo, double, double>
    CControlValueWrapper;
// A bool property of an object of class T without an object event (cell visibility, window controller).
template <class T>
using TBoolPropertyWrapper = TCaptureValueWrapper<T, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;
template <class T>
using TDoublePropertyWrapper =
    TCaptureValueWrapper<T, Objects::IConstParamInfo, Objects::CParamInfo, double, double>;

// "<id>.mouse_over": boolean 0..1, default 0, over the mouse-over-changed event.
bool PublishMouseOverProperty(AppEngine::ISkinModel& model, char const* id, GUI::IWidgetBase& widget);
// "<id>.focus": boolean 0..1, default 0, over the focus-changed event.
bool PublishFocusProperty(AppEngine::ISkinModel& model, char const* id, GUI::IObject& object);
// "<id>.opacity": real 0..1, default the current opacity, over the opacity-changed event.
bool PublishOpacityProperty(AppEngine::ISkinModel& model, char const* id, GUI::IObject& object);
// mouse_over, focus, opacity of a light or native widget element.
bool PublishWidgetProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWidgetBase& widget);
// focus, opacity, h_position, v_position ("H Position"/"V Position", integer 0..2147483647, "%.0f") and
// title (string, default the current title) of a window element.
bool PublishWindowProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window);
// "<id>.title" of a window: string, default the current title.
bool PublishWindowTitleProperty(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window);
// "<id>.h_position" and "<id>.v_position" of a window, as in PublishWindowProperties.
bool PublishWindowPositionProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window);

// The viewer-configuration properties of one axis: "<id>.<prefix>zoom" (real 1..maxZoom, over the
// zoom-changed event), "offset" (real 0..1, over the offset-changed event) and "positions_count" (integer,
// info 0..1, default the zoomed positions count).
bool PublishViewerConfigProperties(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                   Controls::IParamViewerConfig& config, double maxZoom);
// The "<prefix>max_zoom" attribute as a number read in the C locale; 10 when absent or unreadable.
double ReadMaxZoom(Containers::IConstNamedAttributes const& attributes, char const* prefix);
// "<id>.<prefix>orientation": boolean, "horizontal;vertical".
bool PublishCurveOrientationProperty(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                     Controls::ICurveViewer& viewer);
// "<id>.value" of a meter: read-only, real 0..1, over the position-changed and capture events.
bool PublishMeterValueProperty(AppEngine::ISkinModel& model, char const* id, Controls::IParamViewer& viewer);
// "<id>.<prefix>value" of a parameter control: integer 0..1, with the control's capture members and events.
bool PublishControlValueProperty(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                 Controls::CParamControl& control);

// "<id>.visible" of a widget placed by a light-widget or native-widget layout cell: boolean, "Hide;Show".
template <class TCell>
bool PublishCellVisibleProperty(AppEngine::ISkinModel& model, char const* id, TCell& cell)
{
  return PublishParamProperty<TBoolPropertyWrapper<TCell>>(
      model, MakeExposedName(id, nullptr, "visible"), nullptr,
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("Hide;Show")}, false, [&] {
        return new TBoolPropertyWrapper<TCell>(&cell, &TCell::GetWidgetVisible, &TCell::SetWidgetVisible, nullptr,
                                               nullptr, nullptr);
      });
}

// "<id>.visible" (over visibleChangedEvent, may be null) and "<id>.modal" of a window element's controller,
// over the controller's members.
template <class TController, class TVisibleGetter, class TVisibleSetter, class TModalGetter, class TModalSetter>
bool PublishWindowControllerProperties(AppEngine::ISkinModel& model, char const* id, TController& controller,
                                       TVisibleGetter visibleGetter, TVisibleSetter visibleSetter,
                                       Core::IEventProvider* visibleChangedEvent, TModalGetter modalGetter,
                                       TModalSetter modalSetter)
{
  typedef TBoolPropertyWrapper<TController> TWrapper;
  if (!PublishParamProperty<TWrapper>(
          model, MakeExposedName(id, nullptr, "visible"), nullptr,
          SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, nullptr}, false, [&] {
            return new TWrapper(&controller, visibleGetter, visibleSetter, nullptr, nullptr, visibleChangedEvent);
          }))
    return false;
  return PublishParamProperty<TWrapper>(
      model, MakeExposedName(id, nullptr, "modal"), nullptr, SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, nullptr},
      false, [&] { return new TWrapper(&controller, modalGetter, modalSetter, nullptr, nullptr, nullptr); });
}

// The SKIN root's "window.opacity" attribute: a fraction, or a percentage when the text holds "%"; 1 when
// absent, empty or unreadable; clamped to 0..1.
double ReadWindowOpacityAttribute(char const* text);

// "window.opacity" of the skin widget hosting the skin, published only when no object of that name exists
// yet: "Window Opacity", real 0..1, default defaultOpacity, "%.2f".
template <class TSkinWidget, class TGetter, class TSetter>
bool PublishWindowOpacityProperty(AppEngine::ISkinModel& model, TSkinWidget& skinWidget, TGetter getter,
                                  TSetter setter, double defaultOpacity)
{
  std::string const name("window.opacity");
  if (model.GetObjects().FindObject(name.c_str()) != nullptr)
    return true;
  typedef TDoublePropertyWrapper<TSkinWidget> TWrapper;
  return PublishParamProperty<TWrapper>(
      model, name, "Window Opacity",
      SParamInfoSpec{Objects::kParamTypeReal, 0, 1, NewTextFormat("%.2f")}, false,
      [&] { return new TWrapper(&skinWidget, getter, setter, nullptr, nullptr, nullptr); }, false, defaultOpacity);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
