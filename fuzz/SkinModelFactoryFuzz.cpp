// The skin model factory: a MODEL document read with every object created, its build phases run and
// the model released; then the same document read selectively (its pre-parse pass, with the replay of
// collection content, then the creation pass). The timers never fire.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "FuzzSupport.h"

using namespace Corvel;

namespace {

void ReadSelectively(std::string const& text)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  {
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    parser.SetRootElementName("MODEL");
    factory.RegisterPreParseHandlers();
    factory.ApplyDefines();
    if (parser.ParseString(text.c_str()))
    {
      parser.ResetElementHandlers();
      parser.SetRootElementName("MODEL");
      factory.RegisterCreateHandlers();
      factory.ApplyDefines();
      parser.ParseString(text.c_str());
    }
  }
  model.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  ReadSelectively(text);
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  parser.SetRootElementName("MODEL");
  {
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    model.GetReferencedNames().AddName("*");
    factory.ApplyDefines();
    parser.ParseString(text.c_str());
  }
  model.Enable(false);
  model.Enable(true);
  model.Clear();
  return 0;
}
