/*
 * Exposes a sub-skin widget to scripts and bindings as named objects of the skin model. For the
 * two texts, a wrapper ties a getter, a setter and a change event of the widget to a name built
 * from the element's id; the loaded state gets a wrapper that can only be read. The wrappers keep
 * a pointer or reference to the widget and copy none of its state, so the widget has to outlive
 * their use. Persistence takes a separate path through the model factory, which also records the
 * name for saving.
 */
#include "Corvel/AppEngine/SkinUI/SubSkinElementBindings.h"

#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/AppEngine/SkinUI/CSubSkinPersistentWrapper.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TCaptureValueWrapper<AppEngine::CGUISubSkinLightWidget, Objects::IConstStringInfo, Objects::CStringInfo,
                             char const*, char const*>
    CSubSkinSourceWrapper;
typedef TConstCaptureValueWrapper<AppEngine::ISkinWidget, Objects::IConstParamInfo, Objects::CParamInfo, bool>
    CSubSkinLoadedWrapper;

namespace SubSkinElementBindingsPrivate {

// Returns true both for a property that was registered and for one that was not needed; false
// comes only from RegisterString.
bool PublishSourceProperty(AppEngine::ISkinModel& model, char const* id, char const* suffix,
                           AppEngine::CGUISubSkinLightWidget& widget,
                           char const* (AppEngine::CGUISubSkinLightWidget::*getter)() const,
                           CSubSkinSourceWrapper::Setter setter, Core::IEventProvider& changed,
                           char const* defaultValue)
{
  std::string const name = MakeExposedName(id, nullptr, suffix);
  // Tested before the wrapper is allocated, so a name that is empty or that nothing refers to
  // creates no object.
  if (name.empty() || !IsPropertyReferenced(model, name))
    return true;
  CSubSkinSourceWrapper* const wrapper = new CSubSkinSourceWrapper(&widget, getter, setter, nullptr, nullptr, &changed);
  Objects::CStringInfo info;
  info.SetName(name.c_str());
  // The default goes into the property's info only; the widget's current text is not touched. A
  // null default is stored as an empty text.
  info.SetDefaultValue(defaultValue != nullptr ? defaultValue : "");
  wrapper->GetInfoObject().CopyFrom(static_cast<Objects::IConstStringInfo const&>(info));
  return RegisterString(model, name, wrapper);
}

} // namespace SubSkinElementBindingsPrivate
using namespace SubSkinElementBindingsPrivate;

bool PublishSubSkinProperties(AppEngine::ISkinModel& model, char const* id, AppEngine::CGUISubSkinLightWidget& widget,
                              char const* srcDefault, char const* innerCVMLDefault)
{
  bool result = PublishSourceProperty(model, id, "src", widget, &AppEngine::CGUISubSkinLightWidget::GetSrc,
                                      &AppEngine::CGUISubSkinLightWidget::SetSrc, widget.GetSrcChangedEvent(),
                                      srcDefault);
  // The call stands to the left of "&& result", so it still runs when src was refused. With the
  // operands swapped, one refused name would keep the later properties from being published.
  result = PublishSourceProperty(model, id, "innerCVML", widget, &AppEngine::CGUISubSkinLightWidget::GetInnerCVML,
                                 &AppEngine::CGUISubSkinLightWidget::SetInnerCVML,
                                 widget.GetInnerCVMLChangedEvent(), innerCVMLDefault) &&
           result;
  // The loaded wrapper is typed on ISkinWidget, so the widget is passed through that base to match
  // the member pointer.
  AppEngine::ISkinWidget& skinWidget = widget;
  result = PublishParamProperty<CSubSkinLoadedWrapper>(
               model, MakeExposedName(id, nullptr, "loaded"), "Loaded",
               SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("Not loaded;Loaded")}, true,
               [&] {
                 return new CSubSkinLoadedWrapper(&skinWidget, &AppEngine::ISkinWidget::IsLoaded,
                                                  &skinWidget.GetLoadedChangedEvent());
               },
               false, 0.0) &&
           result;
  return result;
}

bool PublishSubSkinPersistentData(AppEngine::CSkinModelFactory& factory, char const* id,
                                  AppEngine::CGUISubSkinLightWidget& widget)
{
  std::string const name = MakeExposedName(id, nullptr, "persistent_data");
  AppEngine::ISkinModel* const model = factory.GetModel();
  // Nothing to publish counts as success, as it does for the other properties.
  if (name.empty() || model == nullptr)
    return true;
  AppEngine::CSubSkinPersistentWrapper* const wrapper = new AppEngine::CSubSkinPersistentWrapper(widget);
  bool const added = model->AddProperty(name.c_str(), wrapper, nullptr, 1);
  // Registered for disconnect only once the model has accepted the wrapper as a property.
  if (added)
    model->AddDisconnectable(wrapper, 0);
  // A factory without a list of referenced names skips this step; the persistent name below is
  // recorded either way.
  if (AppEngine::ISkinModelExposure* const referenced = factory.GetReferencedNames())
    referenced->AddName(name.c_str());
  factory.AddPersistentName(name.c_str());
  return added;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
