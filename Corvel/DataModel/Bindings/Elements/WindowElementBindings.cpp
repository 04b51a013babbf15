/*
 * Publishes model objects that let a skin read, and in part change, the state of its windows.
 * ApplyWindowElementOptions first has the controller options applied and obtains the controller,
 * then passes it with the window to PublishWindowElementProperties. The two functions for the skin
 * widget work apart from that path and need no controller. Results are booleans in which a
 * property that the skin does not use counts as success.
 */
#include "Corvel/DataModel/Bindings/Elements/WindowElementBindings.h"

#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPropertyBindings.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

// The bool argument fixes the getter's return type; the wrapper turns it into 1.0 or 0.0, which
// fits the 0 to 1 range given to "window.loaded".
typedef TConstCaptureValueWrapper<AppEngine::ISkinWidget, Objects::IConstParamInfo, Objects::CParamInfo, bool>
    CSkinLoadedWrapper;

bool PublishWindowElementProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window,
                                    AppEngine::CWindowController& controller)
{
  // The chain stops at the first false, and objects published before that are not withdrawn here.
  // Visibility is read and set through the controller, but its changes are announced by the
  // window's own event.
  return PublishFocusProperty(model, id, window) && PublishOpacityProperty(model, id, window) &&
         PublishWindowControllerProperties(model, id, controller, &AppEngine::CWindowController::IsVisible,
                                           &AppEngine::CWindowController::SetVisible,
                                           &window.GetVisibleChangedEvent(), &AppEngine::CWindowController::IsModal,
                                           &AppEngine::CWindowController::SetModal) &&
         PublishWindowTitleProperty(model, id, window) && PublishWindowPositionProperties(model, id, window);
}

bool ApplyWindowElementOptions(AppEngine::CSkinModelFactory& factory, GUI::IWindow& window,
                               Containers::IConstNamedAttributes const& attributes,
                               AppEngine::CWindowController*& controller)
{
  bool result = AppEngine::ApplyWindowControllerOptions(factory, window, attributes, controller);
  char const* const id = attributes.GetValue("id");
  AppEngine::ISkinModel* const model = factory.GetModel();
  // Publishing is the left operand, so it runs even when the options step has already failed; the
  // earlier failure still shows in the result. This relies on controller being set in that case
  // too. Without an id or a model, the options result stands alone.
  if (id != nullptr && id[0] != '\0' && model != nullptr)
    result = PublishWindowElementProperties(*model, id, window, *controller) && result;
  return result;
}

bool PublishSkinWindowOpacityProperty(AppEngine::ISkinModel& model, AppEngine::ISkinWidget& skinWidget,
                                      double defaultOpacity)
{
  return PublishWindowOpacityProperty(model, skinWidget, &AppEngine::ISkinWidget::GetWindowOpacity,
                                      &AppEngine::ISkinWidget::SetWindowOpacity, defaultOpacity);
}

bool PublishWindowLoadedProperty(AppEngine::ISkinModel& model, AppEngine::ISkinWidget& skinWidget)
{
  std::string const name("window.loaded");
  // This test comes before the removal, so when the skin does not refer to the name, an object
  // already registered under it stays.
  if (!IsPropertyReferenced(model, name))
    return true;
  model.RemoveObject(name.c_str());
  return PublishParamProperty<CSkinLoadedWrapper>(
      model, name, "Window Loaded",
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("Not loaded;Loaded")}, true,
      [&] {
        // No capture events are passed, so IsCaptured stays false. The wrapper keeps a plain
        // pointer to skinWidget and a listener on its event, so it must be disconnected or
        // destroyed before the widget goes.
        return new CSkinLoadedWrapper(&skinWidget, &AppEngine::ISkinWidget::IsLoaded,
                                      &skinWidget.GetLoadedChangedEvent());
      },
      false, 0.0);
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
