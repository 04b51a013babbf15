#pragma once
// C3DGLScriptObject: a 3-D object drawn by a script command of the skin. Drawing runs the command inside
// the viewer's OpenGL context; once disconnected (the skin's model is released) it draws nothing. The
// command is not owned.

#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/GUI/OpenGL/C3DObjectBase.h"

namespace Corvel {
namespace AppEngine {

class C3DGLScriptObject : public GUI::OpenGL::C3DObjectBase, public virtual Core::IDisconnect
{
public:
  explicit C3DGLScriptObject(Core::ICommand* command) : mCommand(command) {}

  // Runs the command, when one is held. Requires: an OpenGL context is current.
  void Draw() override;
  // Forgets the command.
  void Disconnect() override { mCommand = nullptr; }
  // Notifies a change, so the viewer redraws.
  void Invalidate() { OnChanged(); }
  Core::ICommand* GetCommand() const { return mCommand; }

private:
  Core::ICommand* mCommand;
};

} // namespace AppEngine
} // namespace Corvel
