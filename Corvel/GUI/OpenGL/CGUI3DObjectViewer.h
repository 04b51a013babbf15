#pragma once
// CGUI3DObjectViewer: the OpenGL widget of a skin's 3D viewer: draws a tree of 3D objects and redraws
// whenever the tree changes. It owns the tree.

#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/OpenGL/COpenGLWidget.h"
#include "Corvel/GUI/OpenGL/I3DObject.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
  // Takes ownership of root (may be null).
  explicit CGUI3DObjectViewer(I3DObject* root);
  // Deletes the root and with it the tree.
  ~CGUI3DObjectViewer() override;
  CGUI3DObjectViewer(CGUI3DObjectViewer const&) = delete;
  CGUI3DObjectViewer& operator=(CGUI3DObjectViewer const&) = delete;

  // Renders the root when it is visible.
  void DrawScene() override;
  I3DObject* GetRoot() const { return mRoot; }

private:
  void OnRootChanged() { Redraw(); }

  I3DObject* mRoot;
  Core::TCommand<CGUI3DObjectViewer> mRedrawCommand;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
