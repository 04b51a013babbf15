#pragma once
// Test support for the CVML reader: a parser that traces every element reaching the handlers' step of
// the dispatch, with its final attributes, and a temporary folder for test documents.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

// Traces "NAME{a=1,b=2}" at every element start and "/NAME" at every end that reach the handlers,
// pre-processor elements left out.
class CTracingParser : public CSkinParser
{
public:
  explicit CTracingParser(Core::IMessageLog* log) : CSkinParser(log) {}

  std::vector<std::string> mTrace;

protected:
  bool DispatchElementStart(char const* name, Containers::IConstNamedAttributes const& attributes) override
  {
    if (!IsPreprocessorElement(name))
      mTrace.push_back(Describe(name, attributes));
    return CSkinParser::DispatchElementStart(name, attributes);
  }
  bool DispatchElementEnd(char const* name) override
  {
    if (!IsPreprocessorElement(name))
      mTrace.push_back(std::string("/") + name);
    return CSkinParser::DispatchElementEnd(name);
  }

public:
  static bool IsPreprocessorElement(std::string const& name)
  {
    return name == "INCLUDE" || name == "INCLUDE_ONCE" || name == "DEFINE" || name == "UNDEFINE" ||
           name == "TEMPLATE" || name == "VARIABLE" || name == "LOCAL_VARIABLE" || name == "REPEAT";
  }

  static std::string Describe(char const* name, Containers::IConstNamedAttributes const& attributes)
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    Containers::IConstValueIterator<char const*>* const names = attributes.CreateNamesIterator();
    Containers::IConstValueIterator<char const*>* const values = attributes.CreateValuesIterator();
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
      pairs.emplace_back(names->GetValue(), values->GetValue());
    delete names;
    delete values;
    std::sort(pairs.begin(), pairs.end());
    std::string text = name;
    if (pairs.empty())
      return text;
    text += "{";
    for (std::size_t i = 0; i < pairs.size(); ++i)
      text += (i > 0 ? "," : "") + pairs[i].first + "=" + pairs[i].second;
    return text + "}";
  }
};

// A temporary folder, removed with its files at the end of the test.
class CTempFolder
{
public:
  CTempFolder()
  {
    char pattern[] = "/tmp/cvml_test_XXXXXX";
    char* const made = ::mkdtemp(pattern);
    mPath = made != nullptr ? made : "/tmp";
    mPath += "/";
  }
  ~CTempFolder()
  {
    for (std::string const& file : mFiles)
      ::unlink(file.c_str());
    ::rmdir(mPath.c_str());
  }
  std::string const& GetPath() const { return mPath; }
  // Writes a file of the folder and returns its path.
  std::string Write(std::string const& name, std::string const& content)
  {
    const std::string path = mPath + name;
    std::ofstream(path, std::ios::binary) << content;
    mFiles.push_back(path);
    return path;
  }

private:
  std::string mPath;
  std::vector<std::string> mFiles;
};

inline std::vector<std::string> MessagesOfType(CoreUtilities::CMemMessageLog const& log, int type)
{
  std::vector<std::string> result;
  for (int i = 0; i < log.GetMessages().GetSize(); ++i)
  {
    if (log.GetMessages()[i].mType == type)
      result.push_back(log.GetMessages()[i].mText.GetText());
  }
  return result;
}

inline bool HasMessageContaining(CoreUtilities::CMemMessageLog const& log, std::string const& part)
{
  for (int i = 0; i < log.GetMessages().GetSize(); ++i)
  {
    if (std::string(log.GetMessages()[i].mText.GetText()).find(part) != std::string::npos)
      return true;
  }
  return false;
}

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
