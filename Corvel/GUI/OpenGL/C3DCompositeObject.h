#pragma once
// C3DCompositeObject: a group of sub-objects that draws nothing itself; a viewer's root is one.

#include "Corvel/GUI/OpenGL/C3DObjectBase.h"

namespace Corvel {
namespace GUI {
namespace OpenGL {

class C3DCompositeObject : public C3DObjectBase
{
public:
  void Draw() override {}
};

} // namespace OpenGL
} // namespace GUI
} // namespace Corvel
