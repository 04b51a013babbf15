// The collection elements: COLLECTION and FOREACH. The model factory creates the collection at the open
// and records the element's content; the close makes the user-interface item factory that builds each item
// from that content where the element stands in the skin, and gives it to the pending collection.

#include <memory>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"
#include "Corvel/AppEngine/SkinUI/CSkinUIElementsHandler.h"
#include "Corvel/Serialization/CMemDataObject.h"

namespace Corvel {
namespace AppEngine {

using Containers::IConstNamedAttributes;

void CSkinUIElementsHandler::RegisterCollectionElements()
{
  RegisterElement("COLLECTION", &CSkinUIElementsHandler::OnCollectionStart, &CSkinUIElementsHandler::OnCollectionEnd);
  RegisterElement("FOREACH", &CSkinUIElementsHandler::OnForEachStart, &CSkinUIElementsHandler::OnForEachEnd);
}

bool CSkinUIElementsHandler::OnCollectionStart(IConstNamedAttributes const& attributes)
{
  return mFactory.OnCollectionStart(attributes);
}

bool CSkinUIElementsHandler::OnCollectionEnd()
{
  return EndCollectionElement(false);
}

bool CSkinUIElementsHandler::OnForEachStart(IConstNamedAttributes const& attributes)
{
  return mFactory.OnForEachStart(attributes);
}

bool CSkinUIElementsHandler::OnForEachEnd()
{
  return EndCollectionElement(true);
}

bool CSkinUIElementsHandler::EndCollectionElement(bool forEach)
{
  if (mParser == nullptr)
    return true;
  void* owner = nullptr;
  IParsedTemplate* const content = mParser->EndContentRecording(owner);
  if (content == nullptr)
    return true;
  CHandlerState const state(*this);
  // Paths only: the recorded content holds its defines, templates and variables expanded.
  Serialization::CMemDataObject publicState;
  {
    std::unique_ptr<CSkinParser::CPublicState> const view(mParser->CreatePublicState(CSkinParser::kPaths));
    view->Serialize(publicState);
  }
  ISkinUI* const skinData = mOwnerSkinData != nullptr ? mOwnerSkinData : mSkinData;
  CSkinUICollectionItemFactory* const factory =
      new CSkinUICollectionItemFactory(skinData, content, mOwnerContext, state, publicState, mResources);
  factory->SetOpenList(GetCurrentOpenList());
  // Without a collection (an element the model side refused) the model factory deletes the item factory:
  // only a kept one is recorded for the build pass.
  if (owner != nullptr)
  {
    // Collections side by side: the items of this one follow those of the one before it.
    for (auto other = mCollectionItemFactories.rbegin(); other != mCollectionItemFactories.rend(); ++other)
    {
      CSkinUICollectionItemFactory const* const preceding = dynamic_cast<CSkinUICollectionItemFactory*>(*other);
      if (preceding != nullptr && preceding->StandsAt(state))
      {
        factory->SetPreceding(preceding);
        break;
      }
    }
    AddCollectionItemFactory(factory);
  }
  return forEach ? mFactory.TakeForEachContent(factory) : mFactory.TakeCollectionContent(factory);
}

} // namespace AppEngine
} // namespace Corvel
