#pragma once
// The camera, ratios and OpenGL texts of a 3-D view, the sampling of 3-D curves, the drawing style of a
// 3-D surface, the sources and loaded state of a sub-skin, published as skin model objects under
// "<id>.<property>", and the element actions ("<id>.Refresh", "<id>.Popup", "<id>.Invalidate") that run a
// member of the element's object. Only referenced names are published; a refused registration does not
// stop the element: the results are combined by "and".

#include <string>

#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/AppEngine/SkinUIMenus.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/GUI/OpenGL/C3DColorSurface.h"
#include "Corvel/GUI/OpenGL/C3DXYZCurves.h"
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TCaptureValueWrapper<GUI::OpenGL::COpenGLWidget, Objects::IConstParamInfo, Objects::CParamInfo, float, float>
    CViewFloatWrapper;
typedef TConstCaptureValueWrapper<GUI::OpenGL::COpenGLWidgetBase, Objects::IConstStringInfo, Objects::CStringInfo,
                                  char const*>
    CViewTextWrapper;
typedef TCaptureValueWrapper<GUIWidgets::C3DXYZCurves, Objects::IConstParamInfo, Objects::CParamInfo, int, int>
    C3DCurvesCountWrapper;
typedef TCaptureValueWrapper<GUIWidgets::C3DColorSurface, Objects::IConstParamInfo, Objects::CParamInfo, int, int>
    C3DDrawStyleWrapper;
typedef TConstCaptureValueWrapper<AppEngine::ISkinWidget, Objects::IConstParamInfo, Objects::CParamInfo, bool>
    CSubSkinLoadedWrapper;
template <class TWidget>
using TSubSkinTextWrapper =
    TCaptureValueWrapper<TWidget, Objects::IConstStringInfo, Objects::CStringInfo, char const*, char const*>;

// VIEW_3D, in order: x_ratio, y_ratio, z_ratio (real 0..1), transform.rx/.ry/.rz (degrees, -180..180),
// transform.tx/.ty (-10..10), transform.tz (-20..0), each transform over its changed event and the view's
// viewpoint capture events; then vendor, renderer, version (read-only strings). With persistentNames (the
// model factory's, for "persistent_viewpoint" "true") each transform name is added to it after its
// registration.
bool Publish3DViewProperties(AppEngine::ISkinModel& model, char const* id, GUI::OpenGL::CGUI3DObjectViewer& view,
                             AppEngine::CSkinModelExposure* persistentNames);
// XY_CURVES_3D: positions_count (integer 0..2147483647).
bool Publish3DCurvesProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::C3DXYZCurves& curves);
// COLOR_SURFACE_3D: draw_style (integer 1..2, "wireframe;solid" from 1; 0 is passed on and draws points).
bool Publish3DSurfaceProperties(AppEngine::ISkinModel& model, char const* id, GUIWidgets::C3DColorSurface& surface);

// "<id>.loaded" of a sub-skin: read-only boolean "Loaded", "Not loaded;Loaded", default 0.
bool PublishSubSkinLoadedProperty(AppEngine::ISkinModel& model, char const* id, AppEngine::ISkinWidget& skinWidget);

// One read-write string "<id>.<property>" of a sub-skin widget, over its changed event; the info's default
// text is the element's attribute (empty when null).
template <class TWidget, class TGetter, class TSetter>
bool PublishSubSkinText(AppEngine::ISkinModel& model, char const* id, char const* property, TWidget& widget,
                        TGetter getter, TSetter setter, Core::IEventProvider* changedEvent, char const* attribute)
{
  std::string const name = MakeExposedName(id, nullptr, property);
  if (name.empty() || !IsPropertyReferenced(model, name))
    return true;
  TSubSkinTextWrapper<TWidget>* const wrapper =
      new TSubSkinTextWrapper<TWidget>(&widget, getter, setter, nullptr, nullptr, changedEvent);
  Objects::CStringInfo info;
  info.SetName(name.c_str());
  info.SetDefaultValue(attribute != nullptr ? attribute : "");
  wrapper->GetInfoObject().CopyFrom(static_cast<Objects::IConstStringInfo const&>(info));
  return RegisterString(model, name, wrapper);
}

// CVML_WIDGET, in order: src, innerCVML (over the widget's members and events), loaded.
template <class TWidget, class TGetter, class TSetter>
bool PublishSubSkinProperties(AppEngine::ISkinModel& model, char const* id, TWidget& widget, TGetter getSrc,
                              TSetter setSrc, Core::IEventProvider* srcChangedEvent, char const* srcAttribute,
                              TGetter getInnerCVML, TSetter setInnerCVML, Core::IEventProvider* innerCVMLChangedEvent,
                              char const* innerCVMLAttribute, AppEngine::ISkinWidget& skinWidget)
{
  bool result = PublishSubSkinText(model, id, "src", widget, getSrc, setSrc, srcChangedEvent, srcAttribute);
  result &= PublishSubSkinText(model, id, "innerCVML", widget, getInnerCVML, setInnerCVML, innerCVMLChangedEvent,
                               innerCVMLAttribute);
  result &= PublishSubSkinLoadedProperty(model, id, skinWidget);
  return result;
}

// "<id><suffix>": an action named infoName (the exposed name when null) that owns a command running member
// on object; built only when referenced.
template <class T>
bool PublishElementAction(AppEngine::ISkinModel& model, char const* id, char const* suffix, char const* infoName,
                          T& object, void (T::*member)())
{
  if (id == nullptr || *id == '\0')
    return true;
  std::string const name = std::string(id) + suffix;
  if (!IsPropertyReferenced(model, name))
    return true;
  Objects::CAction* const action = new Objects::CAction(new Core::TCommand<T>(&object, member), 1);
  action->GetActionInfo().SetName(infoName != nullptr ? infoName : name.c_str());
  return model.AddAction(name.c_str(), action, &model.GetReferencedNames(), 1);
}

// "<id>.Refresh" of a FILE_SELECT_MENU: rescans the directories ("Refresh").
bool PublishDirectoryMenuRefreshAction(AppEngine::ISkinModel& model, char const* id,
                                       AppEngine::CDirectoryMenuBuilder& builder);
// "<id>.Popup" of a POPUP_MENU or FILE_SELECT_MENU: opens the menu; the action is named after the element's
// "name" attribute.
bool PublishPopupAction(AppEngine::ISkinModel& model, char const* id, char const* displayName,
                        AppEngine::CPopupMenuWidget& popup);

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
