#pragma once
// The opacity and visibility of 3-D objects ("<id>.opacity", "<id>.visible") and the pushed state of
// pushable widgets ("<id>.pushed", which the skin may set too) published as skin model parameters.

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/DataModel/Bindings/Elements/ElementPublication.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/GUI/OpenGL/I3DObject.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

typedef TCaptureValueWrapper<GUI::OpenGL::I3DObject, Objects::IConstParamInfo, Objects::CParamInfo, float, float>
    C3DObjectOpacityWrapper;
typedef TCaptureValueWrapper<GUI::OpenGL::I3DObject, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>
    C3DObjectVisibleWrapper;
template <class TState>
using TPushedWrapper = TCaptureValueWrapper<TState, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;

// "opacity" (real 0..1, the exposed name as info name, the built-in converter) then "visible" (boolean,
// "false;true"), after the element's attributes were applied; both are attempted, the result is their and.
bool Publish3DObjectProperties(AppEngine::ISkinModel& model, char const* id, GUI::OpenGL::I3DObject& object);

// "<id>.pushed" of a pushable widget's state: "Pushed", boolean 0..1, "up;down", over the state's
// pushed-changed event, registered writable (setting it changes the image only). The info's default is
// the pushed flag at publication.
template <class TState>
bool PublishPushedProperty(AppEngine::ISkinModel& model, char const* id, TState& state,
                           Core::IEventProvider& pushedChangedEvent)
{
  return PublishParamProperty<TPushedWrapper<TState>>(
      model, MakeExposedName(id, nullptr, "pushed"), "Pushed",
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("up;down")}, false, [&] {
        return new TPushedWrapper<TState>(&state, &TState::IsPushed, &TState::SetPushed, nullptr, nullptr,
                                          &pushedChangedEvent);
      });
}
// The same over the state's GetPushedChangedEvent().
template <class TState>
bool PublishPushedProperty(AppEngine::ISkinModel& model, char const* id, TState& state)
{
  return PublishPushedProperty(model, id, state, state.GetPushedChangedEvent());
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
