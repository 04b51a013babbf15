// The CVML reader: a document text parsed with its definitions, templates, repeats and variables
// expanded, recorded content replayed, and the parser's public state carried into a second parser that
// reads the document again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "FuzzSupport.h"

using namespace Corvel;

namespace {

// COLLECTION records its content and replays it once at its end; STATE captures the public state.
struct CHandlers
{
  AppEngine::CSkinParser* mParser = nullptr;
  Serialization::CMemDataObject mState;
  bool OnCollectionStart(Containers::IConstNamedAttributes const&)
  {
    mParser->BeginContentRecording(this);
    return true;
  }
  bool OnCollectionEnd()
  {
    void* owner = nullptr;
    std::unique_ptr<AppEngine::IParsedTemplate> content(mParser->EndContentRecording(owner));
    if (content)
    {
      Containers::CNamedAttributes parameters;
      parameters.SetValue("item", "0");
      std::unique_ptr<AppEngine::IParsedTemplateInstance> instance(content->Instantiate(parameters, *mParser));
      instance->Continue();
    }
    return true;
  }
  bool OnState(Containers::IConstNamedAttributes const&)
  {
    std::unique_ptr<AppEngine::CSkinParser::CPublicState> view(mParser->CreatePublicState(AppEngine::CSkinParser::kAllParts));
    return view->Serialize(mState);
  }
};

typedef Core::TArgReturnCommand<CHandlers, bool, Containers::IConstNamedAttributes const&> CStart;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinParser parser(&log);
  CHandlers handlers;
  handlers.mParser = &parser;
  parser.SetRootElementName("SKIN");
  parser.RegisterElementStartHandler("COLLECTION", new CStart(&handlers, &CHandlers::OnCollectionStart));
  parser.RegisterElementEndHandler("COLLECTION",
                                   new Core::TReturnCommand<CHandlers, bool>(&handlers, &CHandlers::OnCollectionEnd));
  parser.RegisterElementStartHandler("STATE", new CStart(&handlers, &CHandlers::OnState));
  parser.ParseString(text.c_str());

  CoreUtilities::CMemMessageLog secondLog;
  AppEngine::CSkinParser second(&secondLog);
  std::unique_ptr<AppEngine::CSkinParser::CPublicState> view(second.CreatePublicState(AppEngine::CSkinParser::kAllParts));
  view->DeSerialize(handlers.mState);
  second.ParseString(text.c_str());
  return 0;
}
