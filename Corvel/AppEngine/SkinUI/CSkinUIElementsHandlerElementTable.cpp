// The element table: which handler the skin parser calls for each built-in element.

#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include "Corvel/AppEngine/CSkinParser.h"

namespace Corvel {
namespace AppEngine {

using Containers::IConstNamedAttributes;

void CSkinUIElementsHandler::RegisterElement(char const* name, OpenHandler open, CloseHandler close)
{
  if (mParser == nullptr)
    return;
  mParser->RegisterElementStartHandler(
      name, new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, IConstNamedAttributes const&>(this, open));
  if (close != nullptr)
    mParser->RegisterElementEndHandler(name, new Core::TReturnCommand<CSkinUIElementsHandler, bool>(this, close));
}

void CSkinUIElementsHandler::RegisterElementHandlers()
{
  mFactory.RegisterCreateHandlers();
  RegisterLayoutElements();
  RegisterSubSkinElements();
  RegisterTextElements();
  RegisterParamControlElements();
  RegisterPadElements();
  RegisterParamTextElements();
  RegisterGraphElements();
  RegisterActionMenuElements();
}

// Groups whose elements are not built yet register nothing.
void CSkinUIElementsHandler::RegisterPadElements() {}
void CSkinUIElementsHandler::RegisterParamTextElements() {}
void CSkinUIElementsHandler::RegisterActionMenuElements() {}

} // namespace AppEngine
} // namespace Corvel
