/*
 * Publishes two values of a 3-D object by pairing a getter with a setter in a wrapper built on the
 * object's own address, so reads and writes reach the live object. Neither wrapper gets a changed
 * event.
 */
#include "Corvel/DataModel/Bindings/Elements/ObjectStateBindings.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {

bool Publish3DObjectProperties(AppEngine::ISkinModel& model, char const* id, GUI::OpenGL::I3DObject& object)
{
  bool const opacity = PublishParamProperty<C3DObjectOpacityWrapper>(
      model, MakeExposedName(id, nullptr, "opacity"), nullptr,
      SParamInfoSpec{Objects::kParamTypeReal, 0, 1, nullptr}, false, [&] {
        return new C3DObjectOpacityWrapper(&object, &GUI::OpenGL::I3DObject::GetOpacity,
                                           &GUI::OpenGL::I3DObject::SetOpacity, nullptr, nullptr, nullptr);
      });
  bool const visible = PublishParamProperty<C3DObjectVisibleWrapper>(
      model, MakeExposedName(id, nullptr, "visible"), nullptr,
      SParamInfoSpec{Objects::kParamTypeBoolean, 0, 1, NewEnumText("false;true")}, false, [&] {
        return new C3DObjectVisibleWrapper(&object, &GUI::OpenGL::I3DObject::IsVisible,
                                           &GUI::OpenGL::I3DObject::SetVisible, nullptr, nullptr, nullptr);
      });
  // Both calls have already run by this point. Joining them directly with && would skip the
  // visibility registration whenever opacity was refused.
  return opacity && visible;
}

} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
