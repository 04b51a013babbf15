#pragma once
// C3DObjectBase: what every 3D object shares: the flags, the translation, the owned sub-objects and the
// changed event. Subclasses draw their own geometry in Draw and run the changed command when what they
// show changes; a hidden object fires no change but the switch itself.

#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/OpenGL/I3DObject.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class C3DObjectBase : public virtual I3DObject
{
public:
  C3DObjectBase();
  C3DObjectBase(C3DObjectBase const&) = delete;
  C3DObjectBase& operator=(C3DObjectBase const&) = delete;
  // Deletes the sub-objects.
  ~C3DObjectBase() override;

  void SetVisible(bool visible) override;
  bool IsVisible() const override { return mVisible; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return mOpacity; }
  void SetPosition(float const position[3]) override;
  void Render() override;
  void AddChild(I3DObject* child) override;
  Core::IEventProvider& GetChangedEvent() override { return mChangedEvent; }

  // Draws the object's own geometry. Requires: an OpenGL context is current.
  virtual void Draw() = 0;

protected:
  // Fires the changed event when the object is visible; what mChangedCommand runs.
  void OnChanged();

  Core::TCommand<C3DObjectBase> mChangedCommand;

private:
  float mOpacity;
  bool mVisible;
  float mPosition[3];
  Core::CEventProvider mChangedEvent;
  std::vector<I3DObject*> mChildren;  // owned, rendered in order
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
