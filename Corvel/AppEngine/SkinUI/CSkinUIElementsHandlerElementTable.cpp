// The element table: which handler the skin parser calls for each built-in element.

#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CCustomWidgetParser.h"

namespace Corvel {
namespace AppEngine {

using Containers::IConstNamedAttributes;

namespace CSkinUIElementsHandlerElementTableUnit {
namespace {

// The generic close of a table row: the element's widget level, then its font, colour and cell levels.
class CGenericClose : public CSkinParser::IEndHandler
{
public:
  explicit CGenericClose(CSkinUIElementsHandler& handler) : mHandler(handler) {}
  // CloseElement runs before PopElement, and only the pop's result is returned, so the result of
  // CloseElement is not passed on.
  bool Execute() override
  {
    mHandler.CloseElement();
    return mHandler.PopElement();
  }

private:
  CSkinUIElementsHandler& mHandler;
};

} // namespace
} // namespace CSkinUIElementsHandlerElementTableUnit

using namespace CSkinUIElementsHandlerElementTableUnit;

void CSkinUIElementsHandler::RegisterElement(char const* name, OpenHandler open, CloseHandler close)
{
  // Without a parser there is nowhere to register, so the call returns quietly and the element
  // stays unknown.
  if (mParser == nullptr)
    return;
  mParser->RegisterElementStartHandler(
      name, new Core::TArgReturnCommand<CSkinUIElementsHandler, bool, IConstNamedAttributes const&>(this, open));
  // A row that names CloseElement gets CGenericClose, since CloseElement alone would leave the
  // element's own levels unpopped. A row with another close must do its own popping, as
  // CloseColumn does. A null close, as for LOAD_FONT, registers no end handler.
  if (close == &CSkinUIElementsHandler::CloseElement)
    mParser->RegisterElementEndHandler(name, new CGenericClose(*this));
  else if (close != nullptr)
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
  Register3DElements();
  RegisterSystemElements();
  RegisterCollectionElements();
  if (mParser == nullptr)
    return;
  // A custom type without a factory is passed over and registers no element.
  for (std::unique_ptr<CCustomWidgetParser> const& type : mCustomWidgetTypes)
    if (type->GetFactory() != nullptr)
      type->RegisterCreateHandlers(*mParser);
}

// This only stores the type. RegisterElementHandlers registers what the list holds when it runs,
// so a type must be added before that call.
void CSkinUIElementsHandler::AddCustomWidgetType(char const* name, ICustomWidgetFactory const* factory, int ownership)
{
  mCustomWidgetTypes.emplace_back(new CCustomWidgetParser(factory, ownership, *this, name));
}

} // namespace AppEngine
} // namespace Corvel
