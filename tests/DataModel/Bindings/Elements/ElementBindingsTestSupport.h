#pragma once
// Shared by the element binding tests: a skin model with a message log, typed look-ups of published
// objects, an event counter and the text of a value through an info's converter.

#include <string>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

namespace Corvel {
namespace DataModel {
namespace Bindings {
namespace Testing {

class CEventCounter : public Core::ICommand
{
public:
  explicit CEventCounter(Core::IEventProvider* event = nullptr) : mEvent(event)
  {
    if (mEvent != nullptr)
      mEvent->AddListener(this);
  }
  ~CEventCounter() override
  {
    if (mEvent != nullptr)
      mEvent->RemoveAllListenersOf(this);
  }
  CEventCounter(CEventCounter const&) = delete;
  CEventCounter& operator=(CEventCounter const&) = delete;
  void Execute() override { ++mCount; }
  int mCount = 0;

private:
  Core::IEventProvider* mEvent;
};

class CModelFixture
{
public:
  CModelFixture() : mModel(nullptr, nullptr, &mLog) {}

  void Reference(char const* name) { mModel.GetReferencedNames().AddName(name); }
  bool Has(char const* name) { return mModel.GetObjects().FindObject(name) != nullptr; }
  Objects::ICaptureParam* Param(char const* name)
  {
    return AppEngine::FindModelObject<Objects::ICaptureParam>(mModel.GetObjects(), name, false);
  }
  Objects::IConstCaptureParam* ConstParam(char const* name)
  {
    return AppEngine::FindModelObject<Objects::IConstCaptureParam>(mModel.GetObjects(), name, false);
  }
  Objects::ICaptureString* String(char const* name)
  {
    return AppEngine::FindModelObject<Objects::ICaptureString>(mModel.GetObjects(), name, false);
  }
  // Occupies name, so that publishing under it is refused.
  void Occupy(char const* name) { mModel.AddParam(name, new Objects::CCaptureParam(), nullptr, 1); }

  CoreUtilities::CMemMessageLog mLog;
  AppEngine::CSkinModel mModel;
};

inline std::string TextOf(Objects::IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

} // namespace Testing
} // namespace Bindings
} // namespace DataModel
} // namespace Corvel
