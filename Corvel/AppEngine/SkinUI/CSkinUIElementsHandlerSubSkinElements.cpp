// The sub-skin elements: CVML_WIDGET, a container holding a whole second skin, and CVML_WINDOW, a window
// whose content is one; and their pre-parse, which makes the names a sub-skin refers to referenced names of
// the enclosing skin.

#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ISkinModelExposure.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/AppEngine/SkinUI/SubSkinElementBindings.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Serialization/NamedAttributeGetters.h"

namespace Corvel {
namespace AppEngine {

namespace SubSkinElementsPrivate {

bool HasText(char const* text)
{
  return text != nullptr && text[0] != '\0';
}

// The parts of the enclosing parser's public state that the sub-skin inherits: paths always, variables,
// defines and templates unless their import attribute is exactly "false".
int SubSkinImportFlags(Containers::IConstNamedAttributes const& attributes)
{
  int flags = CSkinParser::kPaths;
  if (!Containers::AttributeEquals(attributes, "import_variables", "false"))
    flags |= CSkinParser::kVariables;
  if (!Containers::AttributeEquals(attributes, "import_defines", "false"))
    flags |= CSkinParser::kDefinitions;
  if (!Containers::AttributeEquals(attributes, "import_templates", "false"))
    flags |= CSkinParser::kTemplates;
  return flags;
}

} // namespace SubSkinElementsPrivate
using namespace SubSkinElementsPrivate;
using Containers::IConstNamedAttributes;

void CSkinUIElementsHandler::RegisterSubSkinElements()
{
  RegisterElement("CVML_WINDOW", &CSkinUIElementsHandler::OpenCvmlWindow, &CSkinUIElementsHandler::CloseWindow);
  RegisterElement("CVML_WIDGET", &CSkinUIElementsHandler::OpenCvmlWidget, &CSkinUIElementsHandler::CloseElement);
}

void CSkinUIElementsHandler::RegisterSubSkinPreParseHandlers()
{
  RegisterPreParse("CVML_WIDGET", &CSkinUIElementsHandler::PreParseSubSkin);
  RegisterPreParse("CVML_WINDOW", &CSkinUIElementsHandler::PreParseSubSkinWindow);
}

bool CSkinUIElementsHandler::OpenCvmlWidget(IConstNamedAttributes const& attributes)
{
  if (!OpenWidget(attributes))
    return false;
  ISkinUI* const skinData = mOwnerSkinData != nullptr ? mOwnerSkinData : mSkinData;
  if (skinData == nullptr)
    return false;

  std::unique_ptr<CSkinParser::CPublicState> const publicState(
      mParser != nullptr ? mParser->CreatePublicState(SubSkinImportFlags(attributes)) : nullptr);
  CGUISubSkinLightWidget* const widget =
      new CGUISubSkinLightWidget(skinData, mResources, CHandlerState(*this), publicState.get());

  char const* const src = attributes.GetValue("src");
  char const* const innerCVML = attributes.GetValue("innerCVML");
  if (HasText(src))
    widget->SetDeclaredSources(src, innerCVML, CGUISubSkinLightWidget::kFileSource);
  else
    widget->SetDeclaredSources(src, innerCVML, CGUISubSkinLightWidget::kTextSource);
  if (HasText(src) || HasText(innerCVML))
    AddPostOpenCommand(new Core::TReturnCommand<CGUISubSkinLightWidget, bool>(widget, &CGUISubSkinLightWidget::EnsureLoaded));

  // The widget belongs to the skin data being built (a collection item's own, in an item), which unloads it
  // before it frees the cells the sub-skin's cells hang in; its names go to the model they are published in.
  ISkinUI* const holder = mSkinData != nullptr ? mSkinData : skinData;
  holder->GetModel().AddDisconnectable(widget, 0);
  ISkinModel& model = GetModel();
  bool result = true;
  char const* const id = attributes.GetValue("id");
  if (HasText(id))
  {
    result = DataModel::Bindings::PublishSubSkinProperties(model, id, *widget, src, innerCVML);
    if (Containers::AttributeEquals(attributes, "persistent", "true"))
      result = DataModel::Bindings::PublishSubSkinPersistentData(mFactory, id, *widget) && result;
  }
  holder->AddLightWidget(widget);
  return result;
}

bool CSkinUIElementsHandler::OpenCvmlWindow(IConstNamedAttributes const& attributes)
{
  ParseTextStyle(attributes, true);
  GUI::CGenericWindow* const window = new GUI::CGenericWindow();
  bool result = ReadWindowFlags(*window, attributes);
  result = AddWindow(window, attributes) && result;
  return OpenWindowContent("CVML_WINDOW", attributes, &CSkinUIElementsHandler::OpenCvmlWidget) && result;
}

bool CSkinUIElementsHandler::PreParseSubSkin(IConstNamedAttributes const& attributes)
{
  char const* const src = attributes.GetValue("src");
  char const* const innerCVML = attributes.GetValue("innerCVML");
  if (!HasText(src) && !HasText(innerCVML))
    return true;
  ISkinUI* const skinData = mOwnerSkinData != nullptr ? mOwnerSkinData : mSkinData;
  if (skinData == nullptr || mParser == nullptr)
    return false;

  std::unique_ptr<CSkinParser::CPublicState> const publicState(
      mParser->CreatePublicState(SubSkinImportFlags(attributes)));
  CGUISubSkinLightWidget widget(skinData, mResources, CHandlerState(*this), publicState.get());
  bool const ok = HasText(src) ? widget.CheckSource(src, CGUISubSkinLightWidget::kFileSource, mLog)
                               : widget.CheckSource(innerCVML, CGUISubSkinLightWidget::kTextSource, mLog);
  if (!ok)
    return false;
  char const* const modelName = GetModel().GetName();
  widget.GetSubSkinData().GetModel().GetReferencedNames().CopyNamesTo(
      GetModel().GetReferencedNames(), HasText(modelName) ? modelName : nullptr, nullptr);
  return true;
}

bool CSkinUIElementsHandler::PreParseSubSkinWindow(IConstNamedAttributes const& attributes)
{
  Containers::CNamedAttributes const content = MakeWindowContentAttributes(attributes);
  return PreParseSubSkin(content);
}

} // namespace AppEngine
} // namespace Corvel
