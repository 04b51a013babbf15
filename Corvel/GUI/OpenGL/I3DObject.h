#pragma once
// I3DObject: a node of a 3D viewer's scene, drawn with immediate-mode OpenGL: a visibility flag, an
// opacity, a translation applied to it and its sub-objects, the sub-objects it owns, and a changed event
// that makes the viewer redraw.

#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class I3DObject
{
public:
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetOpacity(float opacity) = 0;
  virtual float GetOpacity() const = 0;
  // The translation x, y, z.
  virtual void SetPosition(float const position[3]) = 0;
  // Draws the object and its visible sub-objects. Requires: an OpenGL context is current.
  virtual void Render() = 0;
  // Takes ownership of child.
  virtual void AddChild(I3DObject* child) = 0;
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  virtual ~I3DObject() {}
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
