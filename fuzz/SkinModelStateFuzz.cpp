// The skin model's stored state: an XML document read into a registry holding persistent parameters, a
// string, a curve and an objects group (the state applied to the registered objects), then written back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvel/AppEngine/CObjectsGroup.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using namespace Corvel;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  Serialization::CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinModel model(nullptr, nullptr, &log);
  DataModel::Objects::CCaptureParam* const gain = new DataModel::Objects::CCaptureParam();
  gain->GetParamInfo().SetMax(1.0);
  model.AddParam("gain", gain, nullptr, 1);
  model.AddString("title", new DataModel::Objects::CCaptureString(), nullptr, 1);
  model.AddCurve("curve", new DataModel::Objects::CCaptureCurve(), nullptr, 1);
  AppEngine::CObjectsGroup* const group = new AppEngine::CObjectsGroup();
  group->AddMember("gain", model.GetObjects().FindObject("gain"));
  group->AddMember("title", model.GetObjects().FindObject("title"));
  model.AddObjectsGroup("group", group, nullptr, 1);
  for (char const* name : {"gain", "title", "curve", "group"})
    model.AddPersistentObject(name, nullptr, true);
  model.Enable(true);
  model.DeSerialize(xml);
  Serialization::CXmlDataObject stored("State");
  model.Serialize(stored);
  model.Clear();
  return 0;
}
