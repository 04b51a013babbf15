// The object files of the load action ("Export" documents with "applicative_type", "data_type" and
// "content"): the input is written to a file and loaded into a parameter, a string, a curve and an
// objects group by LoadObject actions; refusals show the error box, answered at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Corvel/AppEngine/CObjectActions.h"
#include "Corvel/AppEngine/CObjectsGroup.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "FuzzSupport.h"
#include "Platform/AppKit/AppKit.h"

using namespace Corvel;

namespace {

// Lets the load actions find their targets by name among the model's objects. It holds a
// reference, so the model must outlive it.
class CModelConnect : public AppEngine::IAppModelConnect
{
public:
  explicit CModelConnect(AppEngine::CSkinModel& model) : mModel(model) {}
  Runtime::IDynamicObject* FindObject(char const* name) override { return mModel.GetObjects().FindObject(name); }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  System::ITimerProvider* GetTimerProvider() override { return nullptr; }

private:
  AppEngine::CSkinModel& mModel;
};

void AnswerAlert(id window, void*) { Platform::AppKit::ClickAlertButton(window, 0); }

// One file per process, removed when it ends.
struct SInputFile
{
  SInputFile()
  {
    // mkstemp replaces the X characters in place, so the path is taken from the array after the
    // call. The descriptor is closed because the input is later written through the path.
    char pattern[] = "/tmp/object_file_fuzz_XXXXXX";
    const int descriptor = ::mkstemp(pattern);
    if (descriptor >= 0)
      ::close(descriptor);
    mPath = pattern;
  }
  ~SInputFile() { ::unlink(mPath.c_str()); }
  std::string mPath;
};

std::string const& FilePath()
{
  // Created on the first call and reused by later inputs; its destructor removes the file at
  // normal exit.
  static SInputFile const file;
  return file.mPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  Platform::AppKit::SetHeadless(true);
  // Mode "wb" empties the file, so a shorter input leaves no bytes of a longer one behind.
  std::FILE* const file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr)
    return 0;
  std::fwrite(data, 1, size, file);
  // Closing flushes the buffered bytes, which must happen before an action opens the file.
  std::fclose(file);

  CoreUtilities::CMemMessageLog log;
  AppEngine::CSkinModel model(nullptr, nullptr, &log);
  DataModel::Objects::CCaptureParam* const gain = new DataModel::Objects::CCaptureParam();
  gain->GetParamInfo().SetMax(1.0);
  model.AddParam("gain", gain, nullptr, 1);
  model.AddString("title", new DataModel::Objects::CCaptureString(), nullptr, 1);
  model.AddCurve("curve", new DataModel::Objects::CCaptureCurve(), nullptr, 1);
  AppEngine::CObjectsGroup* const group = new AppEngine::CObjectsGroup();
  // Members are looked up in the model, so "gain" and "title" must be added before the group is
  // filled.
  group->AddMember("gain", model.GetObjects().FindObject("gain"));
  group->AddMember("title", model.GetObjects().FindObject("title"));
  model.AddObjectsGroup("group", group, nullptr, 1);
  model.Enable(true);

  CModelConnect connect(model);
  // Four targets with two types make eight loads on one model, so later loads start from what
  // earlier ones left.
  for (char const* name : {"gain", "title", "curve", "group"})
  {
    for (char const* type : {"", "TolvaneMixer"})
    {
      Containers::CNamedAttributes attributes;
      attributes.SetValue("file_path", FilePath().c_str());
      attributes.SetValue("applicative_type", type);
      AppEngine::CLoadObjectAction load(attributes, name, nullptr);
      load.Connect(connect);
      // The answer is queued before Execute, because a modal error box would otherwise wait for a
      // click. A load that shows no box leaves it unused, so the queue is cleared before the next
      // one.
      Platform::AppKit::PushModalScript(&AnswerAlert, nullptr);
      load.Execute();
      Platform::AppKit::ClearModalScripts();
      load.Disconnect();
    }
  }
  model.Clear();
  return 0;
}
