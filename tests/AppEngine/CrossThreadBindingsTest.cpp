// The bindings across threads, end to end: a model file loaded on a message-loop thread and exported into
// a skin model of the GUI side, beside timer proxies of objects that a producer thread changes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "AppEngine/ModelBuildTestSupport.h"
#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/ExportModelObjectsMT.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Audio/Plugin/TMTCaptureObjectFactory.h"
#include "Corvel/DataModel/Bindings/BindingInstances.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CMessageLoopThread.h"

namespace CrossThreadBindingsTestUnit {
namespace {

using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
using Corvel::DataModel::Objects::CConstCaptureCurveTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureStringTimerProxy;
using Corvel::DataModel::Objects::ICaptureParam;
using Corvel::DataModel::Objects::IConstCurveInfo;
using Corvel::DataModel::Objects::IConstStringInfo;

// The first argument is the type that SetValue takes: a C string here, a function by reference for
// the curve.
typedef Corvel::Audio::Plugin::TMTCaptureObjectFactory<char const*, IConstStringInfo,
                                                       Corvel::DataModel::Objects::CStringInfo>
    StringFactory;
typedef Corvel::Audio::Plugin::TMTCaptureObjectFactory<Corvel::Math::IFunction const&, IConstCurveInfo,
                                                       Corvel::DataModel::Objects::CCurveInfo>
    CurveFactory;

// The tests depend on these numbers: -6 is the gain read right after the export, and the gains
// written later stay within -24 to 12, so none of them is clamped.
char const* const kSynthModel =
    "<MODEL id=\"synth\">"
    "<PARAM id=\"gain\" min=\"-24\" max=\"12\" default=\"-6\"/>"
    "<EXPOSED_OBJECTS object_ids=\"gain\"/>"
    "</MODEL>";

// Runs function on invoker's thread and waits for it.
void RunOn(Corvel::System::IThreadInvoker& invoker, std::function<void()> function)
{
  // Keeps only a reference to the function, and the command itself lives on the stack. Both are
  // valid only because Invoke does not return before Execute has run.
  struct CRun : Corvel::Core::ICommand
  {
    explicit CRun(std::function<void()>& f) : mFunction(f) {}
    void Execute() override { mFunction(); }
    std::function<void()>& mFunction;
  } command(function);
  invoker.Invoke(&command, 0);
}

// Returns null both for an unknown name and for an object without the interface T. Call it on the
// thread that the model belongs to.
template <class T>
T* Find(ISkinModel& model, char const* name)
{
  Corvel::Runtime::IDynamicObject* const object = model.GetObjects().FindObject(name);
  return object != nullptr ? QueryInterface<T>(*object) : nullptr;
}

// The model thread with the synth model loaded from its file.
class CModelThread
{
public:
  CModelThread()
  {
    // The model is created and loaded on its own loop, because it takes its timers and its invoker
    // from that loop. RunOn waits, so mLoaded is set by the time the constructor returns.
    RunOn(mLoop, [this] {
      mModel.reset(new CSkinModel(mLoop.GetTimerProvider(), &mLoop, &mLog));
      // Every object of the file is created, whichever names the pre-parse pass records.
      mModel->GetReferencedNames().AddName("*");
      mLoaded = CModelBuild::WithFile(kSynthModel, [this](char const* path) {
        return LoadSkinModelFile(path, mModel.get(), &mLog);
      });
      // Until the model factory's creation pass reads EXPOSED_OBJECTS, the exposure is made here.
      if (mModel->GetExposedObjects().FindObject("gain") == nullptr)
        mModel->ExposeObject("gain", nullptr);
    });
  }
  ~CModelThread()
  {
    // Without this the model would be destroyed on the thread that runs the destructor, instead of
    // on the loop whose timers it uses.
    RunOn(mLoop, [this] { mModel.reset(); });
  }
  double Gain()
  {
    double value = 0.0;
    // Reads on the model's thread, so a test sees the model's own value and not the copy on the
    // GUI side.
    RunOn(mLoop, [&] { value = Find<ICaptureParam>(*mModel, "gain")->GetValue(); });
    return value;
  }

  // Declared first and so destroyed last: the model needs the loop and the log for as long as it
  // lives.
  Corvel::System::CMessageLoopThread mLoop;
  CRecordingLog mLog;
  std::unique_ptr<CSkinModel> mModel;
  bool mLoaded = false;
};

TEST(CrossThreadBindings, ModelFileExportedToTheGUISideWithATimerProxy)
{
  CModelThread model;
  ASSERT_TRUE(model.mLoaded);
  StringFactory output;
  {
    // The inner block ends the GUI model before output and the model thread, which its proxy and
    // its exported objects refer to.
    CModelBuild gui;
    ASSERT_TRUE(gui.Load("<MODEL id=\"editor\"><PARAM id=\"volume\"/></MODEL>"));
    // The exported objects appear under the id of their source model, so "gain" of "synth" becomes
    // "synth.gain".
    ASSERT_TRUE(ExportModelObjectsMT(&gui.mModel, model.mModel.get(), nullptr));

    // The proxy polls output on the manual timers of gui, so a new text becomes visible only when
    // the test advances that clock.
    auto* proxy = new CConstCaptureStringTimerProxy(&output, &gui.mTimers);
    ASSERT_TRUE(gui.mModel.AddConstStringTimerProxy("dsp.output_string0", proxy, nullptr, 1));
    ASSERT_TRUE(gui.mModel.AddParamWrapper(
        "dsp.output_string0.paused",
        Corvel::DataModel::Bindings::CreatePauseSwitch(proxy, "dsp.output_string0.paused"),
        nullptr, 1));

    // A gesture on the GUI side reaches the model's own gain.
    ICaptureParam* const gain = gui.Find<ICaptureParam>("synth.gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_DOUBLE_EQ(gain->GetValue(), -6.0);
    gain->BeginCapture();
    gain->SetValue(12.0);
    gain->EndCapture();
    EXPECT_DOUBLE_EQ(model.Gain(), 12.0);

    // A new text after one period of the manual clock.
    auto* text = gui.Find<Corvel::DataModel::Objects::IConstCaptureString>("dsp.output_string0");
    ASSERT_NE(text, nullptr);
    int changes = 0;
    struct CCount : Corvel::Core::ICommand
    {
      explicit CCount(int& n) : mCount(n) {}
      void Execute() override { ++mCount; }
      int& mCount;
    } count(changes);
    text->GetValueChangedEvent().AddListener(&count);
    output.SetValue("first");
    // The period is 50 ms: after 49 ms nothing has been reported, and one more millisecond
    // completes the period and brings exactly one change.
    gui.mTimers.Advance(49);
    EXPECT_EQ(changes, 0);
    gui.mTimers.Advance(1);
    EXPECT_EQ(changes, 1);
    EXPECT_STREQ(text->GetValue(), "first");

    // Paused: the next text waits until the switch is 0 again.
    ICaptureParam* const paused = gui.Find<ICaptureParam>("dsp.output_string0.paused");
    ASSERT_NE(paused, nullptr);
    paused->SetValue(1.0);
    output.SetValue("second");
    // Four whole periods pass without a change, so the pause holds back the notification as well
    // as the value.
    gui.mTimers.Advance(200);
    EXPECT_EQ(changes, 1);
    EXPECT_STREQ(text->GetValue(), "first");
    paused->SetValue(0.0);
    gui.mTimers.Advance(50);
    EXPECT_EQ(changes, 2);
    EXPECT_STREQ(text->GetValue(), "second");
    // The listener is a local object that dies before gui does, so it has to be taken out of the
    // event first.
    text->GetValueChangedEvent().RemoveAllListenersOf(&count);
  }
}

// Counts the ticks of every command registered through it.
class CCountingTimers : public Corvel::System::ITimerProvider
{
public:
  explicit CCountingTimers(Corvel::System::ITimerProvider& timers) : mTimers(timers) {}
  void RegisterTimer(int periodMs, Corvel::Core::ICommand* command) override
  {
    // A command that is registered again gets the wrapper it already has, so the map holds one
    // wrapper per command and UnregisterTimer can find it.
    auto& wrapper = mWrappers[command];
    if (!wrapper)
      wrapper.reset(new CWrapper(command, mTicks));
    mTimers.RegisterTimer(periodMs, wrapper.get());
  }
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    auto found = mWrappers.find(command);
    if (found != mWrappers.end())
    {
      // Passes false because the map owns the wrapper. The provider must let go of it before erase
      // destroys it; the caller's own command is deleted separately, and only when destroy is set.
      mTimers.UnregisterTimer(found->second.get(), false);
      mWrappers.erase(found);
    }
    if (destroy)
      delete command;
  }

  std::atomic<int> mTicks{0};

private:
  struct CWrapper : Corvel::Core::ICommand
  {
    CWrapper(Corvel::Core::ICommand* command, std::atomic<int>& ticks) : mCommand(command), mTicks(ticks) {}
    void Execute() override
    {
      // Counted before the command runs, so a change reported from within a tick can never be
      // ahead of the number of ticks.
      ++mTicks;
      mCommand->Execute();
    }
    Corvel::Core::ICommand* mCommand;
    std::atomic<int>& mTicks;
  };
  Corvel::System::ITimerProvider& mTimers;
  std::map<Corvel::Core::ICommand*, std::unique_ptr<CWrapper>> mWrappers;  // used on the GUI loop only
};

// Incremented on the GUI loop and read from the test's thread, hence the atomic.
struct SCounter : Corvel::Core::ICommand
{
  void Execute() override { ++mCount; }
  std::atomic<int> mCount{0};
};

TEST(CrossThreadBindingsThreading, ProducerAndExportedModelAgainstTheGUILoop)
{
  CModelThread model;
  ASSERT_TRUE(model.mLoaded);
  Corvel::System::CMessageLoopThread gui;
  Corvel::System::CCriticalSection outputLock;
  StringFactory text;
  CurveFactory curve;
  // Both outputs share one lock, which guards the values that the producer sets while the GUI loop
  // polls them.
  text.SetLock(&outputLock);
  curve.SetLock(&outputLock);
  curve.SetValue(Corvel::Math::CConstantFunction(0.0));

  CCountingTimers* stringTimers = nullptr;
  CCountingTimers* curveTimers = nullptr;
  std::unique_ptr<CSkinModel> editor;
  std::unique_ptr<CConstCaptureStringTimerProxy> textProxy;
  std::unique_ptr<CConstCaptureCurveTimerProxy> curveProxy;
  SCounter textChanges;
  SCounter curveChanges;
  SCounter gainChanges;
  // The editor, the timers and the proxies are all created on the GUI loop, where their ticks run
  // and where CCountingTimers may use its map.
  RunOn(gui, [&] {
    stringTimers = new CCountingTimers(gui);
    curveTimers = new CCountingTimers(gui);
    editor.reset(new CSkinModel(&gui, &gui, nullptr));
    ASSERT_TRUE(ExportModelObjectsMT(editor.get(), model.mModel.get(), nullptr));
    Find<ICaptureParam>(*editor, "synth.gain")->GetValueChangedEvent().AddListener(&gainChanges);
    textProxy.reset(new CConstCaptureStringTimerProxy(&text, stringTimers));
    curveProxy.reset(new CConstCaptureCurveTimerProxy(&curve, curveTimers));
    textProxy->GetValueChangedEvent().AddListener(&textChanges);
    curveProxy->GetValueChangedEvent().AddListener(&curveChanges);
  });

  std::atomic<bool> stop{false};
  // A plain string without a lock: only the producer touches it while running, and the test reads
  // it after join.
  std::string lastText;
  std::thread producer([&] {
    int i = 0;
    while (!stop.load())
    {
      // Text and curve carry the same number in each round, so the last text also tells which
      // curve value to expect.
      lastText = "value " + std::to_string(++i);
      text.SetValue(lastText.c_str());
      curve.SetValue(Corvel::Math::CConstantFunction(i));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Meanwhile the GUI side writes the exported gain and the model thread changes it.
  for (int i = 0; i < 20; ++i)
  {
    // The GUI side writes 0 down to -19 and the model thread writes 0 to 11, then 0 to 7. The
    // values differ in every round but the first, so changes keep crossing in both directions.
    RunOn(gui, [&] { Find<ICaptureParam>(*editor, "synth.gain")->SetValue(-(i % 24)); });
    RunOn(model.mLoop, [&] { Find<ICaptureParam>(*model.mModel, "gain")->SetValue(i % 12); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop.store(true);
  producer.join();
  // Gives the proxies several periods to pick up the last values after the producer has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  std::string shownText;
  double shownCurve = -1.0;
  double shownGain = 0.0;
  RunOn(gui, [&] {
    shownText = textProxy->GetValue();
    shownCurve = curveProxy->GetValue().Evaluate(0.0);
    shownGain = Find<ICaptureParam>(*editor, "synth.gain")->GetValue();
  });
  EXPECT_EQ(shownText, lastText);
  // Skips the six characters of "value ", so "value 1234" gives 1234.
  EXPECT_DOUBLE_EQ(shownCurve, std::stod(lastText.substr(6)));
  // Compares the two sides with each other and not with a fixed number, as writes from both
  // threads may cross on the way.
  EXPECT_DOUBLE_EQ(shownGain, model.Gain());
  // A proxy reports at most one change per tick, however many values the producer has set in
  // between.
  EXPECT_LE(textChanges.mCount.load(), stringTimers->mTicks.load());
  EXPECT_LE(curveChanges.mCount.load(), curveTimers->mTicks.load());
  EXPECT_GT(textChanges.mCount.load(), 0);
  EXPECT_GT(gainChanges.mCount.load(), 0);

  // The proxies go before the timers they are registered with, and the editor goes while the model
  // thread is still running. All of it happens on the GUI loop, as the creation did.
  RunOn(gui, [&] {
    textProxy.reset();
    curveProxy.reset();
    editor.reset();
    delete stringTimers;
    delete curveTimers;
  });
}

} // namespace
} // namespace CrossThreadBindingsTestUnit
