#pragma once
// The objects a CVML_WIDGET element publishes over its sub-skin widget: "<id>.src" and "<id>.innerCVML"
// (read-write texts reloading the sub-skin), "<id>.loaded" (read-only boolean, "Not loaded;Loaded"), each
// only when referenced, and "<id>.persistent_data" (the sub-skin's persistence record) whenever asked for.
// Used on the thread that builds the skin.

namespace Corvel {
namespace AppEngine {
class CGUISubSkinLightWidget;
class CSkinModelFactory;
class ISkinModel;
} // namespace AppEngine

namespace DataModel {
namespace Bindings {

// The three referenced properties, in the order src, innerCVML, loaded; false when a name was refused.
bool PublishSubSkinProperties(AppEngine::ISkinModel& model, char const* id, AppEngine::CGUISubSkinLightWidget& widget,
                              char const* srcDefault, char const* innerCVMLDefault);
// The persistence record of the sub-skin, owned by the model, disconnected at release and saved with the
// model's persistent objects.
bool PublishSubSkinPersistentData(AppEngine::CSkinModelFactory& factory, char const* id,
                                  AppEngine::CGUISubSkinLightWidget& widget);

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
