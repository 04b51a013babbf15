// Model loading, import between models of one thread and export through multi-thread proxies, and the
// named-objects factory that hands a model's strings to other threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AppEngine/ModelBuildTestSupport.h"
#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/CAppNamedObjectsMTProxyFactory.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/AppEngine/ExportModelObjectsMT.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/System/CMessageLoopThread.h"

namespace ModelObjectsTransferTestUnit {
namespace {

using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using Corvel::DataModel::Objects::CAction;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureString;
using Corvel::DataModel::Objects::ICaptureParam;
using Corvel::DataModel::Objects::ICaptureString;
using Corvel::DataModel::Objects::IConstCaptureParam;
using Corvel::DataModel::Objects::IConstCaptureString;

// Only a whole, exact match counts, so a logged message with extra words around the expected text
// is not found.
bool Contains(std::vector<std::string> const& texts, std::string const& text)
{
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A source model "synth" (both sides on the test thread) with a writable and a read-only parameter and
// an action, all exposed, and a target model.
class ModelTransfer : public ::testing::Test
{
protected:
  // Both models share the timers and the log but have separate invokers, so work posted towards
  // the target can be held back and run on its own.
  ModelTransfer() : source(&timers, &sourceInvoker, &log), target(&timers, &userInvoker, &log)
  {
    source.SetName("synth");
    gain = new CCaptureParam;
    // The values the tests write to gain (3, -6, 5 and 7) all lie between -24 and 12, so the
    // comparisons don't depend on how an out-of-range value is treated.
    gain->GetParamInfo().SetMin(-24.0);
    gain->GetParamInfo().SetMax(12.0);
    source.AddParam("gain", gain, nullptr, 1);
    level = new CCaptureParam;
    source.AddConstParam("level", level, nullptr, 1);
    source.AddAction("reset", new CAction, nullptr, 1);
    // Left out of the exposure list below on purpose: it shows which transfers respect that list
    // and which take everything.
    source.AddParam("hidden", new CCaptureParam, nullptr, 1);
    for (char const* name : {"gain", "level", "reset"})
      source.ExposeObject(name, nullptr);
  }
  // The target goes first because it may hold proxies of the source's objects, or the very same
  // objects after an import, and these must not outlive the source's contents.
  ~ModelTransfer() override
  {
    target.Clear();
    source.Clear();
  }

  // Null has two meanings here: the name is missing, or the object exists but doesn't offer T.
  // Tests that need a name to be absent ask FindObject directly.
  template <class T>
  T* TargetObject(char const* name)
  {
    Corvel::Runtime::IDynamicObject* const object = target.GetObjects().FindObject(name);
    return object != nullptr ? QueryInterface<T>(*object) : nullptr;
  }
  // Needed for objects that offer only their read-only interface, such as the proxy of level, for
  // which TargetObject gives null.
  template <class T>
  T const* TargetConstObject(char const* name)
  {
    Corvel::Runtime::IDynamicObject* const object = target.GetObjects().FindObject(name);
    return object != nullptr ? QueryConstInterface<T>(*object) : nullptr;
  }

  CRecordingLog log;
  CManualTimers timers;
  CQueueInvoker sourceInvoker;
  CQueueInvoker userInvoker;
  // The models are declared after the log, timers and invokers whose addresses they receive, so
  // they are destroyed before them.
  CSkinModel source;
  CSkinModel target;
  // Plain pointers for acting on the source side directly; the fixture never deletes them.
  CCaptureParam* gain;
  CCaptureParam* level;
};

TEST_F(ModelTransfer, ExportGivesProxiesByKindUnderFullNames)
{
  EXPECT_TRUE(ExportModelObjectsMT(&target, &source, nullptr));
  ICaptureParam* const proxy = TargetObject<ICaptureParam>("synth.gain");
  ASSERT_NE(proxy, nullptr);
  // The cast gives both sides the same pointer type. Different addresses show that the target
  // holds a separate proxy, not the source's own object as after an import.
  EXPECT_NE(static_cast<ICaptureParam*>(gain), proxy);
  EXPECT_EQ(TargetObject<ICaptureParam>("synth.level"), nullptr);
  EXPECT_NE(TargetConstObject<IConstCaptureParam>("synth.level"), nullptr);
  // reset is exposed and still gets no proxy, yet the export reports success; hidden is missing
  // because it was never exposed.
  EXPECT_EQ(target.GetObjects().FindObject("synth.reset"), nullptr);
  EXPECT_EQ(target.GetObjects().FindObject("synth.hidden"), nullptr);
  // Both directions.
  proxy->SetValue(3.0);
  // The write through the proxy has arrived although the queue of sourceInvoker is never run.
  EXPECT_DOUBLE_EQ(gain->GetValue(), 3.0);
  gain->SetValue(-6.0);
  // Commands posted to the target's invoker wait until RunAll, so the queue is run before the
  // proxy is read.
  userInvoker.RunAll();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), -6.0);
}

TEST_F(ModelTransfer, UnnamedSourceKeepsTheObjectNames)
{
  // With an empty name the separating dot is dropped too: the proxy is called "gain", not ".gain".
  source.SetName("");
  EXPECT_TRUE(ExportModelObjectsMT(&target, &source, nullptr));
  EXPECT_NE(TargetObject<ICaptureParam>("gain"), nullptr);
}

TEST_F(ModelTransfer, FilterPassesOnlyItsNames)
{
  CSkinModelExposure filter;
  // Filter entries are full names as seen in the target, prefix included. level is exposed but not
  // listed, so it stays out.
  filter.AddName("synth.gain");
  EXPECT_TRUE(ExportModelObjectsMT(&target, &source, &filter));
  EXPECT_NE(TargetObject<ICaptureParam>("synth.gain"), nullptr);
  EXPECT_EQ(target.GetObjects().FindObject("synth.level"), nullptr);
}

TEST_F(ModelTransfer, SecondExportFailsAndTheFirstProxiesKeepWorking)
{
  EXPECT_TRUE(ExportModelObjectsMT(&target, &source, nullptr));
  // The names are already taken by the first export, so this one returns false and logs the clash
  // under the full name. The value 5 sent afterwards shows that the earlier proxy is still
  // connected.
  EXPECT_FALSE(ExportModelObjectsMT(&target, &source, nullptr));
  EXPECT_TRUE(Contains(log.Errors(), "'synth.gain' : this object identifier already exists, use another identifier."));
  ICaptureParam* const proxy = TargetObject<ICaptureParam>("synth.gain");
  ASSERT_NE(proxy, nullptr);
  gain->SetValue(5.0);
  userInvoker.RunAll();
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 5.0);
}

TEST_F(ModelTransfer, EmptySourceExportsNothing)
{
  CSkinModel empty(&timers, &sourceInvoker, &log);
  // Having nothing to transfer counts as success, for the export and the import alike.
  EXPECT_TRUE(ExportModelObjectsMT(&target, &empty, nullptr));
  EXPECT_TRUE(ImportObjectsWithPrefix(&target, &empty, nullptr));
}

TEST_F(ModelTransfer, TargetWithoutInvokerGetsPullModeProxies)
{
  CSkinModel pulling(&timers, nullptr, &log);
  EXPECT_TRUE(ExportModelObjectsMT(&pulling, &source, nullptr));
  Corvel::Runtime::IDynamicObject* const object = pulling.GetObjects().FindObject("synth.gain");
  ASSERT_NE(object, nullptr);
  ICaptureParam* const proxy = QueryInterface<ICaptureParam>(*object);
  ASSERT_NE(proxy, nullptr);
  gain->SetValue(7.0);
  // No queue is run before this read: without an invoker to post to, the proxy still shows the
  // source's current value.
  EXPECT_DOUBLE_EQ(proxy->GetValue(), 7.0);
  // This local model must drop its proxies while the source is alive; the fixture clears the
  // source only after the test body has ended.
  pulling.Clear();
}

TEST_F(ModelTransfer, ImportSharesTheExposedOrAllObjects)
{
  CSkinModelExposure filter;
  filter.AddName("synth.gain");
  // Naming hidden in the filter doesn't bring it in, since it isn't exposed: a filter can narrow
  // the exposed set but not widen it. The import still returns true.
  filter.AddName("synth.hidden");
  EXPECT_TRUE(ImportObjectsWithPrefix(&target, &source, &filter));
  EXPECT_EQ(TargetObject<ICaptureParam>("synth.gain"), static_cast<ICaptureParam*>(gain));
  EXPECT_EQ(target.GetObjects().FindObject("synth.hidden"), nullptr);
  // Repeating the import fails because "synth.gain" now exists in the target.
  EXPECT_FALSE(ImportObjectsWithPrefix(&target, &source, &filter));

  // A fresh target is used because "synth.gain" is already taken in the other one. This import
  // goes past the exposure list, so hidden arrives, and so does the action that the export skips.
  CSkinModel all(&timers, &userInvoker, &log);
  EXPECT_TRUE(ImportModelObjectsWithPrefix(&all, &source, nullptr));
  EXPECT_NE(all.GetObjects().FindObject("synth.hidden"), nullptr);
  EXPECT_NE(all.GetObjects().FindObject("synth.reset"), nullptr);
  all.Clear();
}

TEST_F(ModelTransfer, RemoveObjectsOfTakesTheItemNamesAway)
{
  CSkinModel item(&timers, &userInvoker, &log);
  // The item model has no name, so its parameter is imported as plain "a".
  item.AddParam("a", new CCaptureParam, nullptr, 1);
  EXPECT_TRUE(ImportModelObjectsWithPrefix(&target, &item, nullptr));
  ASSERT_NE(target.GetObjects().FindObject("a"), nullptr);
  target.AddParam("own", new CCaptureParam, nullptr, 1);
  // Removal goes by the names the item holds, so the target's own parameter stays. It comes before
  // item.Clear, while the item still knows its names and the shared object still exists.
  RemoveObjectsOf(&target, &item);
  EXPECT_EQ(target.GetObjects().FindObject("a"), nullptr);
  EXPECT_NE(target.GetObjects().FindObject("own"), nullptr);
  item.Clear();
}

char const* const kSynthModel =
    "<MODEL id=\"synth\">"
    "<PARAM id=\"gain\" min=\"-24\" max=\"12\" default=\"-6\"/>"
    "<EXPOSED_OBJECTS object_ids=\"gain\"/>"
    "</MODEL>";

TEST(LoadSkinModelFile, ParsesAFileWithBothPasses)
{
  CRecordingLog log;
  CManualTimers timers;
  CQueueInvoker invoker;
  CSkinModel model(&timers, &invoker, &log);
  // WithFile also returns false when the temporary file can't be written, so true means that both
  // the writing and the loading worked.
  EXPECT_TRUE(CModelBuild::WithFile(kSynthModel, [&](char const* path) {
    return LoadSkinModelFile(path, &model, &log);
  }));
  EXPECT_TRUE(Contains(log.Infos(), "Pre-Parsing the model..."));
  EXPECT_TRUE(Contains(log.Infos(), "Parsing the model..."));
  EXPECT_STREQ(model.GetName(), "synth");
  EXPECT_TRUE(log.Errors().empty());
  model.Clear();
}

TEST(LoadSkinModelFile, BrokenFileFails)
{
  CRecordingLog log;
  CManualTimers timers;
  CQueueInvoker invoker;
  CSkinModel model(&timers, &invoker, &log);
  // The text stops inside the PARAM tag. As WithFile could return false for a reason of its own,
  // the logged fatal error is what proves that the parser failed.
  EXPECT_FALSE(CModelBuild::WithFile("<MODEL id=\"x\"><PARAM id=\"p\"", [&](char const* path) {
    return LoadSkinModelFile(path, &model, &log);
  }));
  EXPECT_TRUE(Contains(log.Errors(), "Fatal error: model parsing failed"));
  EXPECT_FALSE(LoadSkinModelFile("/nonexistent/folder/none.model", &model, &log));
  model.Clear();
}

// A model of a message-loop thread asked for its strings from the test thread.
class NamedObjectsFactory : public ::testing::Test
{
protected:
  NamedObjectsFactory()
  {
    // Build runs on the loop's thread, so the model is created where it belongs. The tests use
    // model and title straight after construction and so rely on Invoke returning only once Build
    // has finished.
    loop.Invoke(new Corvel::Core::TCommand<NamedObjectsFactory>(this, &NamedObjectsFactory::Build), 1);
  }
  ~NamedObjectsFactory() override
  {
    // The model is destroyed on its own thread while the loop is still running; by the time the
    // members are destroyed, the pointer is already empty.
    loop.Invoke(new Corvel::Core::TCommand<NamedObjectsFactory>(this, &NamedObjectsFactory::Destroy), 1);
  }
  void Build()
  {
    model.reset(new CSkinModel(loop.GetTimerProvider(), &loop, nullptr));
    title = new CCaptureString;
    model->AddString("title", title, nullptr, 1);
    model->AddConstString("status", new CCaptureString, nullptr, 1);
    model->AddParam("gain", new CCaptureParam, nullptr, 1);
  }
  void Destroy() { model.reset(); }

  Corvel::System::CMessageLoopThread loop;
  std::unique_ptr<CSkinModel> model;
  CCaptureString* title = nullptr;
};

TEST_F(NamedObjectsFactory, HandsOutStringProxiesOnly)
{
  CAppNamedObjectsMTProxyFactory factory(model.get(), nullptr);
  char const* const writable = Corvel::Runtime::TInterfaceIdentity<ICaptureString>::GetInterfaceID();
  char const* const readOnly = Corvel::Runtime::TInterfaceIdentity<IConstCaptureString>::GetInterfaceID();
  // Pins the identifier's literal text, so a changed interface ID is noticed here.
  EXPECT_STREQ(writable, "{1D41C51D-D802-4836-BFC9-14D33EDE6974}");
  // The cast has to name the interface whose identifier was passed. The caller owns the returned
  // proxy, hence the unique_ptr.
  std::unique_ptr<ICaptureString> text(static_cast<ICaptureString*>(factory.CreateNamedObject("title", writable)));
  ASSERT_NE(text, nullptr);
  text->SetValue("written");
  std::string stored;
  Corvel::System::IThreadInvoker& invoker = loop;
  auto read = [&] { stored = title->GetValue(); };
  // Reads the string on the model's thread instead of touching title from the test thread. The
  // command lives on the stack, so it is passed with ownership 0, unlike the heap commands of the
  // fixture, which are passed with 1.
  struct CRead : Corvel::Core::ICommand
  {
    explicit CRead(decltype(read)& r) : mRead(r) {}
    void Execute() override { mRead(); }
    decltype(read)& mRead;
  } command(read);
  invoker.Invoke(&command, 0);
  EXPECT_EQ(stored, "written");
  std::unique_ptr<IConstCaptureString> status(
      static_cast<IConstCaptureString*>(factory.CreateNamedObject("status", readOnly)));
  EXPECT_NE(status, nullptr);
  // A read-only string is refused under the writable identifier. The parameter gain is refused
  // under its own interface as well as the string one, and an unknown name also gives null.
  EXPECT_EQ(factory.CreateNamedObject("status", writable), nullptr);
  EXPECT_EQ(factory.CreateNamedObject("gain", Corvel::Runtime::TInterfaceIdentity<ICaptureParam>::GetInterfaceID()),
            nullptr);
  EXPECT_EQ(factory.CreateNamedObject("gain", writable), nullptr);
  EXPECT_EQ(factory.CreateNamedObject("missing", writable), nullptr);
}

} // namespace
} // namespace ModelObjectsTransferTestUnit
