/*
 * Holds the state shared by 3D objects and renders them as a tree. A child's changed event runs
 * the parent's command, so a change climbs from parent to parent until it meets a hidden one.
 */
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"

#include <GL/gl.h>

namespace Corvel {
namespace GUI {
namespace OpenGL {

C3DObjectBase::C3DObjectBase()
    : mChangedCommand(this, &C3DObjectBase::OnChanged), mOpacity(1.0f), mVisible(true), mPosition{0.0f, 0.0f, 0.0f}
{
}

C3DObjectBase::~C3DObjectBase()
{
  for (I3DObject* child : mChildren)
  {
    // Detached first, so that nothing the child fires while being deleted reaches this
    // half-destroyed parent.
    child->GetChangedEvent().RemoveAllListenersOf(&mChangedCommand);
    delete child;
  }
  mChildren.clear();
}

void C3DObjectBase::OnChanged()
{
  if (mVisible)
    mChangedEvent.Notify();
}

void C3DObjectBase::SetVisible(bool visible)
{
  if (visible == mVisible)
    return;
  mVisible = visible;
  mChangedEvent.Notify();  // also when hiding: the viewer redraws without the object
}

void C3DObjectBase::SetOpacity(float opacity)
{
  if (opacity == mOpacity)
    return;
  mOpacity = opacity;
  OnChanged();
}

void C3DObjectBase::SetPosition(float const position[3])
{
  if (position == nullptr)
    return;
  mPosition[0] = position[0];
  mPosition[1] = position[1];
  mPosition[2] = position[2];
  OnChanged();
}

// Takes ownership; a child must be added once and to one parent, as the destructor deletes each
// entry.
void C3DObjectBase::AddChild(I3DObject* child)
{
  if (child == nullptr)
    return;
  child->GetChangedEvent().AddListener(&mChangedCommand);
  mChildren.push_back(child);
  OnChanged();
}

// Translations add up down the tree: a child at (0, 2, 0) under a parent at (1, 0, 0) is drawn at
// (1, 2, 0). The object's own visibility is left to the caller to test.
void C3DObjectBase::Render()
{
  glPushMatrix();
  glTranslatef(mPosition[0], mPosition[1], mPosition[2]);
  Draw();
  for (I3DObject* child : mChildren)
    if (child->IsVisible())
      child->Render();
  glPopMatrix();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
