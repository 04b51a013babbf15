#pragma once
// The model objects of window elements and of the SKIN root: a window element's focus, opacity, visible,
// modal, title and position objects over its window and controller, the option steps of a window element
// that need no element handler, and the "window.opacity" and "window.loaded" objects of the widget
// hosting a skin. Each object is published only when the skin refers to its name.

#include "Corvel/AppEngine/CWindowController.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ISkinWidget.h"
#include "Corvel/Containers/IConstNamedAttributes.h"
#include "Corvel/GUI/IObject.h"

namespace Corvel {
namespace AppEngine {
class CSkinModelFactory;
} // namespace AppEngine

namespace DataModel {
namespace Bindings {

// In order: "<id>.focus", "<id>.opacity", "<id>.visible" (default the window's visibility, over its
// visibility event), "<id>.modal" (default the modal flag), "<id>.title", "<id>.h_position",
// "<id>.v_position". The first refused registration stops and gives false.
bool PublishWindowElementProperties(AppEngine::ISkinModel& model, char const* id, GUI::IWindow& window,
                                    AppEngine::CWindowController& controller);

// AppEngine::ApplyWindowControllerOptions, then, when "id" is not empty, the objects above in the
// factory's model. The element handler adds the post-open Show command (when the window is visible now)
// and pushes the controller on its open-list stack. False when a registration failed; the controller is
// set whatever the result and owned by the model.
bool ApplyWindowElementOptions(AppEngine::CSkinModelFactory& factory, GUI::IWindow& window,
                               Containers::IConstNamedAttributes const& attributes,
                               AppEngine::CWindowController*& controller);

// "window.opacity" over the skin widget's window opacity, unless the model has that object already.
bool PublishSkinWindowOpacityProperty(AppEngine::ISkinModel& model, AppEngine::ISkinWidget& skinWidget,
                                      double defaultOpacity);

// "window.loaded": read-only boolean "Window Loaded", "Not loaded;Loaded", default 0, over the skin
// widget's loaded flag and loaded-changed event. An object already under that name is removed first.
bool PublishWindowLoadedProperty(AppEngine::ISkinModel& model, AppEngine::ISkinWidget& skinWidget);

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
