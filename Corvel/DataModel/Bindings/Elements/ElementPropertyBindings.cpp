/*
 * Publishes the state of widgets, windows, viewers and controls as named model parameters, and
 * reads two numeric attributes from a skin. Each parameter function makes a name from the
 * element's id, an optional prefix and a suffix, then hands PublishParamProperty that name, a
 * range and a lambda that builds a wrapper over the object's getter, setter and events. The window
 * title is a string and goes through the same kind of steps by hand. Functions that publish
 * several properties chain them and stop at the first failure, without withdrawing those already
 * published.
 */
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace Corvel {
namespace DataModel {
namespace Bindings {

namespace {

using Objects::kParamTypeBoolean;
using Objects::kParamTypeInteger;
using Objects::kParamTypeReal;

// A number in the C locale filling the whole text; false otherwise.
bool ParseNumber(char const* text, double& value)
{
  // value is written only on success, so on a false return callers still hold what they put in it.
  if (text == nullptr || text[0] == '\0')
    return false;
  std::istringstream stream(text);
  // A new stream takes the global locale, under which "0.5" might not parse where the decimal sign
  // is a comma. The classic locale keeps skins readable on every system.
  stream.imbue(std::locale::classic());
  double parsed = 0.0;
  stream >> parsed;
  if (stream.fail() || !std::isfinite(parsed))
    return false;
  // Trailing white space is skipped before the end test, so "12 " is accepted while "12 px" and
  // "50%" are rejected.
  stream >> std::ws;
  if (!stream.eof())
    return false;
  value = parsed;
  return true;
}

// The getter and setter pair picks the coordinate, so one function serves both axes. No change
// event is handed to the wrapper.
bool PublishPositionField(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* displayName,
                          GUI::IObject& object, int (Core::C2DPoint::*getter)() const,
                          void (Core::C2DPoint::*setter)(int))
{
  return PublishParamProperty<CObjectPositionWrapper>(
      model, MakeExposedName(id, nullptr, suffix), displayName,
      SParamInfoSpec{kParamTypeInteger, 0, static_cast<double>(INT_MAX), NewIntegerText()}, false, [&] {
        // The lambda captures this function's parameters by reference, so it may only be called
        // before the function returns. The same holds for the other factories below.
        return new CObjectPositionWrapper(&object, &GUI::IObject::GetPosition, &GUI::IObject::SetPosition, getter,
                                          setter, nullptr, nullptr, nullptr);
      });
}

} // namespace

bool PublishMouseOverProperty(AppEngine::ISkinModel& model, char const* id, GUI::IWidgetBase& widget)
{
  return PublishParamProperty<CMouseOverWrapper>(
      model, MakeExposedName(id, nullptr, "mouse_over"), nullptr, SParamInfoSpec{kParamTypeBoolean, 0, 1, nullptr},
      true,
      [&] {
        // The wrapper gets a getter and an event but no setter, as hovering cannot be written. The
        // true argument above goes with such wrappers; the meter value passes it too.
        return new CMouseOverWrapper(&widget, &GUI::IWidgetBase::IsMouseOver, &widget.GetMouseOverChangedEvent());
      },
      false, 0.0);
}

bool PublishFocusProperty(AppEngine::ISkinModel& model, char const* id, GUI::IObject& object)
{
  return PublishParamProperty<CFocusWrapper>(
      model, MakeExposedName(id, nullptr, "focus"), nullptr, SParamInfoSpec{kParamTypeBoolean, 0, 1, nullptr}, false,
      [&] {
        return new CFocusWrapper(&object, &GUI::IObject::HasFocus, &GUI::IObject::SetFocus, nullptr, nullptr,
                                 &object.GetFocusChangedEvent());
      },
      false, 0.0);
}

bool PublishOpacityProperty(AppEngine::ISkinModel& model, char const* id, GUI::IObject& object)
{
  // Opacity is a fraction from 0 to 1, the same scale that ReadWindowOpacityAttribute returns.
  return PublishParamProperty<COpacityWrapper>(
      model, MakeExposedName(id, nullptr, "opacity"), nullptr, SParamInfoSpec{kParamTypeReal, 0, 1, nullptr}, false,
      [&] {
        return new COpacityWrapper(&object, &GUI::IObject::GetOpacity, &GUI::IObject::SetOpacity, nullptr, nullptr,
                                   &object.GetOpacityChangedEvent());
      });
}

bool PublishWidgetProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWidgetBase& widget)
{
  return PublishMouseOverProperty(model, id, widget) && PublishFocusProperty(model, id, widget) &&
         PublishOpacityProperty(model, id, widget);
}

bool PublishWindowTitleProperty(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window)
{
  std::string const name = MakeExposedName(id, nullptr, "title");
  // A title that nothing refers to is skipped and reported as success, so that the chain in
  // PublishWindowProperties does not take it for a failure.
  if (!IsPropertyReferenced(model, name))
    return true;
  CWindowTitleWrapper* const wrapper =
      new CWindowTitleWrapper(&window, &GUI::IWindow::GetTitle, &GUI::IWindow::SetTitle, nullptr, nullptr, nullptr);
  Objects::CStringInfo info;
  info.SetName(name.c_str());
  // The default is the title the window has at this moment, so a title set later does not change
  // it. A null title becomes an empty text.
  char const* const title = window.GetTitle();
  info.SetDefaultValue(title != nullptr ? title : "");
  wrapper->GetInfoObject().CopyFrom(static_cast<Objects::IConstStringInfo const&>(info));
  // Registration comes last, so the model receives a wrapper whose name and default are already
  // filled in.
  return RegisterString(model, name, wrapper);
}

bool PublishWindowPositionProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window)
{
  return PublishPositionField(model, id, "h_position", "H Position", window, &Core::C2DPoint::GetX,
                              &Core::C2DPoint::SetX) &&
         PublishPositionField(model, id, "v_position", "V Position", window, &Core::C2DPoint::GetY,
                              &Core::C2DPoint::SetY);
}

bool PublishWindowProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window)
{
  return PublishFocusProperty(model, id, window) && PublishOpacityProperty(model, id, window) &&
         PublishWindowPositionProperties(model, id, window) && PublishWindowTitleProperty(model, id, window);
}

// maxZoom is the upper end of a range that starts at 1, so it must not be less than 1.
bool PublishViewerConfigProperties(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                   Controls::IParamViewerConfig& config, double maxZoom)
{
  if (!PublishParamProperty<CViewerConfigWrapper>(
          model, MakeExposedName(id, prefix, "zoom"), nullptr, SParamInfoSpec{kParamTypeReal, 1, maxZoom, nullptr},
          false, [&] {
            return new CViewerConfigWrapper(&config, &Controls::IParamViewerConfig::GetZoom,
                                            &Controls::IParamViewerConfig::SetZoom, nullptr, nullptr,
                                            &config.GetZoomChangedEvent());
          }))
    return false;
  if (!PublishParamProperty<CViewerConfigWrapper>(
          model, MakeExposedName(id, prefix, "offset"), nullptr, SParamInfoSpec{kParamTypeReal, 0, 1, nullptr}, false,
          [&] {
            return new CViewerConfigWrapper(&config, &Controls::IParamViewerConfig::GetOffset,
                                            &Controls::IParamViewerConfig::SetOffset, nullptr, nullptr,
                                            &config.GetOffsetChangedEvent());
          }))
    return false;
  return PublishParamProperty<CPositionsCountWrapper>(
      model, MakeExposedName(id, prefix, "positions_count"), nullptr, SParamInfoSpec{kParamTypeInteger, 0, 1, nullptr},
      false,
      [&] {
        // Unlike zoom and offset, the count has no change event to hand over. The zoomed count
        // passed below is read once, when the property is published.
        return new CPositionsCountWrapper(&config, &Controls::IParamViewerConfig::GetPositionsCount,
                                          &Controls::IParamViewerConfig::SetPositionsCount, nullptr, nullptr, nullptr);
      },
      false, static_cast<double>(config.GetZoomedPositionsCount()));
}

double ReadMaxZoom(Containers::IConstNamedAttributes const& attributes, char const* prefix)
{
  std::string name(prefix != nullptr ? prefix : "");
  name += "max_zoom";
  double value = 10.0;
  // An absent, empty or malformed attribute gives 10, so "8" yields 8 and "8 x" yields 10.
  return ParseNumber(attributes.GetValue(name.c_str()), value) ? value : 10.0;
}

bool PublishCurveOrientationProperty(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                     Controls::ICurveViewer& viewer)
{
  return PublishParamProperty<COrientationWrapper>(
      model, MakeExposedName(id, prefix, "orientation"), nullptr,
      SParamInfoSpec{kParamTypeBoolean, 0, 1, NewEnumText("horizontal;vertical")}, false, [&] {
        return new COrientationWrapper(&viewer, &Controls::ICurveViewer::IsVertical,
                                       &Controls::ICurveViewer::SetVertical, nullptr, nullptr, nullptr);
      });
}

bool PublishMeterValueProperty(AppEngine::ISkinModel& model, char const* id, Controls::IParamViewer& viewer)
{
  Core::IConstCapture& capture = viewer.GetParamCapture();
  return PublishParamProperty<CMeterValueWrapper>(
      model, MakeExposedName(id, nullptr, "value"), nullptr, SParamInfoSpec{kParamTypeReal, 0, 1, nullptr}, true,
      [&] {
        // The meter only reports: it passes on the capture's begin and end events but offers no
        // methods to start or end a capture.
        return new CMeterValueWrapper(&viewer, &Controls::IParamViewer::GetPosition, &viewer.GetPositionChangedEvent(),
                                      &capture.GetBeginCaptureEvent(), &capture.GetEndCaptureEvent());
      });
}

bool PublishControlValueProperty(AppEngine::ISkinModel& model, char const* id, char const* prefix,
                                 Controls::CParamControl& control)
{
  Core::IConstCapture& capture = control.GetParamCapture();
  return PublishParamProperty<CControlValueWrapper>(
      model, MakeExposedName(id, prefix, "value"), nullptr, SParamInfoSpec{kParamTypeInteger, 0, 1, nullptr}, false,
      [&] {
        // Capture works in both directions here: BeginCapture and EndCapture let a writer of the
        // parameter open and close a gesture on the control, while the two capture events announce
        // gestures to observers.
        return new CControlValueWrapper(&control, &Controls::CParamControl::GetPosition,
                                        &Controls::CParamControl::SetPosition, &Controls::CParamControl::BeginCapture,
                                        &Controls::CParamControl::EndCapture, &control.GetPositionChangedEvent(),
                                        &capture.GetBeginCaptureEvent(), &capture.GetEndCaptureEvent());
      });
}

double ReadWindowOpacityAttribute(char const* text)
{
  if (text == nullptr || text[0] == '\0')
    return 1.0;
  std::string number(text);
  bool const percent = number.find('%') != std::string::npos;
  // The sign must go before parsing, because ParseNumber rejects any text left after the number.
  // Everything behind the sign is cut off with it.
  if (percent)
    number.erase(number.find('%'));
  double value = 1.0;
  if (!ParseNumber(number.c_str(), value))
    return 1.0;
  // Scaling comes before clamping: "50%" gives 50, then 0.5. Clamped first, 50 would become 1 and
  // end as 0.01.
  if (percent)
    value /= 100.0;
  // "150%" ends as 1 and "-0.2" as 0. A NaN cannot reach these comparisons, since ParseNumber
  // accepts finite numbers only.
  return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
