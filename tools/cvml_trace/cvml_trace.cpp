// cvml_trace: reads a CVML document with its includes, definitions, templates, variables and repeats,
// and prints every element that reaches the element handlers, indented by nesting, with its final
// attributes (names sorted), then the load report.
//
//   cvml_trace [-r ROOT] [-D NAME=VALUE]... FILE
//
//   -r ROOT        the name the document's first element must have (no check by default)
//   -D NAME=VALUE  a define set before the parse
//
// Exit status: 0 when the document loaded without errors, 1 when it did not, 2 for a usage error.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

using namespace Corvel;

namespace {

int Usage()
{
  std::fprintf(stderr, "usage: cvml_trace [-r ROOT] [-D NAME=VALUE]... FILE\n");
  return 2;
}

bool IsPreprocessorElement(std::string const& name)
{
  return name == "INCLUDE" || name == "INCLUDE_ONCE" || name == "DEFINE" || name == "UNDEFINE" ||
         name == "TEMPLATE" || name == "VARIABLE" || name == "LOCAL_VARIABLE" || name == "REPEAT";
}

// Prints the elements that reach the handlers' step of the dispatch; the pre-processor's own elements
// are left out, their results are what is printed.
class CTraceParser : public AppEngine::CSkinParser
{
public:
  explicit CTraceParser(Core::IMessageLog* log) : CSkinParser(log) {}

protected:
  bool DispatchElementStart(char const* name, Containers::IConstNamedAttributes const& attributes) override
  {
    if (!IsPreprocessorElement(name))
    {
      std::vector<std::pair<std::string, std::string>> pairs;
      Containers::IConstValueIterator<char const*>* const names = attributes.CreateNamesIterator();
      Containers::IConstValueIterator<char const*>* const values = attributes.CreateValuesIterator();
      for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
        pairs.emplace_back(names->GetValue(), values->GetValue());
      delete names;
      delete values;
      std::sort(pairs.begin(), pairs.end());
      std::printf("%*s<%s", 2 * mDepth, "", name);
      for (auto const& pair : pairs)
        std::printf(" %s=\"%s\"", pair.first.c_str(), pair.second.c_str());
      std::printf(">\n");
      ++mDepth;
    }
    return CSkinParser::DispatchElementStart(name, attributes);
  }

  bool DispatchElementEnd(char const* name) override
  {
    if (!IsPreprocessorElement(name))
    {
      mDepth = mDepth > 0 ? mDepth - 1 : 0;
      std::printf("%*s</%s>\n", 2 * mDepth, "", name);
    }
    return CSkinParser::DispatchElementEnd(name);
  }

private:
  int mDepth = 0;
};

} // namespace

int main(int argc, char** argv)
{
  CoreUtilities::CMemMessageLog log;
  CTraceParser parser(&log);
  char const* file = nullptr;
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc)
      parser.SetRootElementName(argv[++i]);
    else if (std::strcmp(argv[i], "-D") == 0 && i + 1 < argc)
    {
      const std::string define = argv[++i];
      const std::size_t equals = define.find('=');
      if (equals == std::string::npos || equals == 0)
        return Usage();
      parser.AddDefine(define.substr(0, equals).c_str(), define.substr(equals + 1).c_str());
    }
    else if (argv[i][0] == '-' || file != nullptr)
      return Usage();
    else
      file = argv[i];
  }
  if (file == nullptr)
    return Usage();

  const bool loaded = parser.ParseFile(file);
  const AppEngine::SLoadReport report = AppEngine::ComposeLoadReport(log, true, true, file);
  std::printf("\n%s\n%s\n", report.mTitle.c_str(), report.mText.c_str());
  return loaded ? 0 : 1;
}
