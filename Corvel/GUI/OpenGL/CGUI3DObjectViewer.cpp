/*
 * Ties a tree of 3D objects to the widget: a change notified by the root asks for a redraw, and
 * each frame renders the root.
 */
#include "Corvel/GUI/OpenGL/CGUI3DObjectViewer.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root)
    : mRoot(root), mRedrawCommand(this, &CGUI3DObjectViewer::OnRootChanged)
{
  if (mRoot != nullptr)
    mRoot->GetChangedEvent().AddListener(&mRedrawCommand);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
  if (mRoot != nullptr)
  {
    // Unhooked before the delete, so mRoot's event holds no pointer to this object's member.
    mRoot->GetChangedEvent().RemoveAllListenersOf(&mRedrawCommand);
    delete mRoot;
  }
}

void CGUI3DObjectViewer::DrawScene()
{
  if (mRoot != nullptr && mRoot->IsVisible())
    mRoot->Render();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
