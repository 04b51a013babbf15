// cvml_trace: reads a CVML document with its includes, definitions, templates, variables and repeats,
// and prints every element that reaches the element handlers, indented by nesting, with its final
// attributes (names sorted), then the load report.
//
//   cvml_trace [-r ROOT] [-D NAME=VALUE]... FILE
//   cvml_trace --model [--selective] FILE
//   cvml_trace --scripts FILE
//
//   -r ROOT        the name the document's first element must have (no check by default)
//   -D NAME=VALUE  a define set before the parse
//   --model FILE   loads FILE as a model file into a new skin model (every object created, timers on a
//                  clock that does not run) and prints the load report, then every registered name (sorted)
//                  with its kind and value: parameters with value, range and text, strings with their
//                  text, curves and surfaces with the range of their x axis
//   --selective    with --model: a pre-parse pass first records the names the file refers to, and only the
//                  objects something refers to (or marks persistent or exposed) are created
//   --scripts FILE loads FILE as --model does, with a script engine, and prints the load report, then the
//                  script model as the script engine declared it: the generated types of namespace Cv with
//                  their members and offsets and their indexing operators, the element size of every
//                  collection path, the size of the top-level block and the globals
//
// Exit status: 0 when the document loaded (or the model built) without errors, 1 when it did not, 2 for a
// usage error.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/CStoppedClockTimers.h"
#include "Corvel/AppEngine/IAppScriptEngine.h"
#include "Corvel/AppEngine/LoadReport.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

using namespace Corvel;

namespace {

int Usage()
{
  std::fprintf(stderr,
               "usage: cvml_trace [-r ROOT] [-D NAME=VALUE]... FILE\n       cvml_trace --model [--selective] FILE\n       cvml_trace --scripts FILE\n");
  return 2;
}

std::string ParamText(DataModel::Objects::IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// One line per registered name: the name, the kind (the look-up's type word) and the value.
void PrintModelObject(AppEngine::IConstSkinDynamicObjectsDictionary const& objects, char const* name)
{
  using namespace DataModel::Objects;
  using AppEngine::FindModelObject;
  if (IConstCaptureParam* const param = FindModelObject<IConstCaptureParam>(objects, name, false))
  {
    IConstParamInfo const& info = param->GetInfo();
    const bool writable = FindModelObject<ICaptureParam>(objects, name, false) != nullptr;
    std::printf("%s  %s  %g  [%g .. %g]  \"%s\"\n", name, writable ? "parameter" : "read only parameter",
                param->GetValue(), info.GetMin(), info.GetMax(), ParamText(info, param->GetValue()).c_str());
  }
  else if (IConstCaptureString* const text = FindModelObject<IConstCaptureString>(objects, name, false))
  {
    const bool writable = FindModelObject<ICaptureString>(objects, name, false) != nullptr;
    std::printf("%s  %s  \"%s\"\n", name, writable ? "string" : "read only string", text->GetValue());
  }
  else if (IConstCaptureCurve* const curve = FindModelObject<IConstCaptureCurve>(objects, name, false))
  {
    const bool writable = FindModelObject<ICaptureCurve>(objects, name, false) != nullptr;
    IConstParamInfo const& x = curve->GetInfo().GetXInfo();
    std::printf("%s  %s  x \"%s\" [%g .. %g] %s\n", name, writable ? "curve" : "read only curve", x.GetName(),
                x.GetMin(), x.GetMax(), x.GetUnit());
  }
  else if (IConstCaptureSurface* const surface = FindModelObject<IConstCaptureSurface>(objects, name, false))
  {
    const bool writable = FindModelObject<ICaptureSurface>(objects, name, false) != nullptr;
    IConstParamInfo const& x = surface->GetInfo().GetXInfo();
    std::printf("%s  %s  x \"%s\" [%g .. %g] %s\n", name, writable ? "surface" : "read only surface", x.GetName(),
                x.GetMin(), x.GetMax(), x.GetUnit());
  }
  else if (FindModelObject<IConstCaptureCustomProperty>(objects, name, false) != nullptr)
    std::printf("%s  custom property\n", name);
  else if (FindModelObject<IConstAction>(objects, name, false) != nullptr)
    std::printf("%s  action\n", name);
  else if (FindModelObject<Core::IEventProvider>(objects, name, false) != nullptr)
    std::printf("%s  event\n", name);
  else if (FindModelObject<IConstParamInfo>(objects, name, false) != nullptr)
    std::printf("%s  parameter info\n", name);
  else
    std::printf("%s\n", name);
}

int TraceModel(char const* file, bool selective)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;  // the model is built and printed at time zero
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  bool built = false;
  {
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    built = factory.ParseModelFile(file, selective);
  }
  const AppEngine::SLoadReport report = AppEngine::ComposeLoadReport(log, true, true, file);
  std::printf("%s\n%s\n\n", report.mTitle.c_str(), report.mText.c_str());

  std::vector<std::string> names;
  Containers::IConstValueIterator<char const*>* const iterator = model.GetObjects().CreateNamesIterator();
  for (iterator->First(); !iterator->IsDone(); iterator->Next())
    names.push_back(iterator->GetValue());
  delete iterator;
  std::sort(names.begin(), names.end());
  for (std::string const& name : names)
    PrintModelObject(model.GetObjects(), name.c_str());
  model.Clear();
  return built ? 0 : 1;
}

int TraceScripts(char const* file)
{
  CoreUtilities::CMemMessageLog log;
  AppEngine::CStoppedClockTimers timers;
  AppEngine::CSkinParser parser(&log);
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  bool built = false;
  {
    AppEngine::CSkinModelFactory factory(&log, &parser, &model, nullptr);
    built = factory.ParseModelFile(file, false);
  }
  const AppEngine::SLoadReport report = AppEngine::ComposeLoadReport(log, true, true, file);
  std::printf("%s\n%s\n\n", report.mTitle.c_str(), report.mText.c_str());

  auto* const engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(model.PeekScriptEngine());
  AngelScript::asIScriptEngine* const script = engine != nullptr ? engine->GetEngine().GetScriptEngine() : nullptr;
  if (script == nullptr)
  {
    std::printf("no script engine\n");
    model.Clear();
    return 1;
  }
  std::vector<std::string> lines;
  for (AngelScript::asUINT i = 0; i < script->GetObjectTypeCount(); ++i)
  {
    AngelScript::asITypeInfo* const type = script->GetObjectTypeByIndex(i);
    char const* const space = type->GetNamespace();
    if (space == nullptr || std::strcmp(space, "Cv") != 0 || type->GetName()[0] != '_')
      continue;
    std::string text = std::string("Cv::") + type->GetName() + "\n";
    for (AngelScript::asUINT m = 0; m < type->GetPropertyCount(); ++m)
    {
      int offset = 0;
      char const* const declaration = type->GetPropertyDeclaration(m, true);
      type->GetProperty(m, nullptr, nullptr, nullptr, nullptr, &offset);
      text += "  " + std::string(declaration) + " @ " + std::to_string(offset) + "\n";
    }
    for (AngelScript::asUINT m = 0; m < type->GetMethodCount(); ++m)
    {
      AngelScript::asIScriptFunction* const method = type->GetMethodByIndex(m);
      if (std::strcmp(method->GetName(), "opIndex") == 0)
        text += "  " + std::string(method->GetDeclaration(false, true, false)) + "\n";
    }
    lines.push_back(text);
  }
  std::sort(lines.begin(), lines.end());
  std::printf("types:\n");
  for (std::string const& line : lines)
    std::printf("%s", line.c_str());
  lines.clear();
  for (auto const& entry : engine->GetElementSizes())
    lines.push_back("  " + entry.first + " " + std::to_string(entry.second) + "\n");
  std::sort(lines.begin(), lines.end());
  std::printf("element sizes:\n");
  for (std::string const& line : lines)
    std::printf("%s", line.c_str());
  std::printf("block size: %zu\n", engine->GetDeclaredSize());
  lines.clear();
  for (AngelScript::asUINT i = 0; i < script->GetGlobalPropertyCount(); ++i)
  {
    char const* name = nullptr;
    int typeId = 0;
    script->GetGlobalPropertyByIndex(i, &name, nullptr, &typeId);
    AngelScript::asITypeInfo* const type = script->GetTypeInfoById(typeId);
    char const* const space = type != nullptr ? type->GetNamespace() : nullptr;
    if (space == nullptr || std::strcmp(space, "Cv") != 0)
      continue;
    lines.push_back("  " + std::string(script->GetTypeDeclaration(typeId, true)) + " " + name + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::printf("globals:\n");
  for (std::string const& line : lines)
    std::printf("%s", line.c_str());
  model.Clear();
  return built ? 0 : 1;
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
  if (argc == 3 && std::strcmp(argv[1], "--scripts") == 0)
    return TraceScripts(argv[2]);
  // The other modes build models without scripts.
  AppEngine::SetAppScriptEngineFactory(nullptr);
  if (argc >= 2 && std::strcmp(argv[1], "--model") == 0)
  {
    if (argc == 3)
      return TraceModel(argv[2], false);
    if (argc == 4 && std::strcmp(argv[2], "--selective") == 0)
      return TraceModel(argv[3], true);
    return Usage();
  }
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
