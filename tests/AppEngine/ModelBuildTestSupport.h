#pragma once
// A skin model built from CVML text through the model factory, on a manual clock, for the model object
// tests: Load reads a document whose root is MODEL, creating every object it declares unless told which
// names are referenced.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

class CModelBuild
{
public:
  CModelBuild() : mParser(&mLog), mModel(&mTimers, &mInvoker, &mLog)
  {
    mParser.SetRootElementName("MODEL");
    mFactory.reset(new CSkinModelFactory(&mLog, &mParser, &mModel, nullptr));
  }
  ~CModelBuild()
  {
    mFactory.reset();
    mModel.Clear();
  }

  // Reads text; with all set every object is created, else only the names referenced so far.
  bool Load(char const* text, bool all = true)
  {
    if (all)
      mModel.GetReferencedNames().AddName("*");
    mFactory->ApplyDefines();
    return mParser.ParseString(text);
  }

  // Writes text to a model file and reads it with ParseModelFile.
  bool LoadModelFile(char const* text, bool selective)
  {
    return WithFile(text, [&](char const* path) { return mFactory->ParseModelFile(path, selective); });
  }
  // The same for the pre-parse pass alone.
  bool PreParseModelFile(char const* text)
  {
    return WithFile(text, [&](char const* path) { return mFactory->PreParseModelFile(path); });
  }

  template <class T>
  T* Find(char const* name)
  {
    return FindModelObject<T>(mModel.GetObjects(), name, false);
  }

  // The text of value through the info's conversion.
  static std::string Text(DataModel::Objects::IConstParamInfo const& info, double value)
  {
    char* text = nullptr;
    info.GetValueToText().ToText(text, value);
    std::string const result = text != nullptr ? text : "";
    delete[] text;
    return result;
  }

  // Runs read over a temporary file holding text.
  template <class TRead>
  static bool WithFile(char const* text, TRead read)
  {
    char path[] = "/tmp/model_build_XXXXXX";
    const int descriptor = ::mkstemp(path);
    if (descriptor < 0)
      return false;
    std::string const content = text;
    const bool written = ::write(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(descriptor);
    const bool result = written && read(path);
    ::unlink(path);
    return result;
  }

  CRecordingLog mLog;
  CManualTimers mTimers;
  CQueueInvoker mInvoker;
  CSkinParser mParser;
  CSkinModel mModel;
  std::unique_ptr<CSkinModelFactory> mFactory;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
