#pragma once
// A skin model built from CVML text through the model factory, on a manual clock, for the model object
// tests: Load reads a document whose root is MODEL, creating every object it declares unless told which
// names are referenced.

#include <memory>
#include <string>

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
