/*
 * Gives tests both ends of the connection between a plug-in and its skin. CPluginSide builds and
 * owns the plug-in's objects and publishes their addresses in mConnections, which a test passes to
 * the code that fills a CSkinSide model. The test then changes values on either end and calls Tick
 * on the skin's timer to let changes through. Because the connections are plain pointers, a
 * CPluginSide has to outlive the models filled from it.
 */
#pragma once
// A connections record filled with real plug-in side objects: parameter captures, the core's curve and
// string factories, a MIDI controller and plain values, plus a skin model on a manual timer.

#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/CMIDIController.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/System/CCriticalSection.h"
#include "System/ThreadTestSupport.h"

namespace PluginObjectsTest {

namespace Objects = Corvel::DataModel::Objects;
namespace Plugin = Corvel::Audio::Plugin;

// A vector of owned items seen as I.
template <class C, class I, class V>
class TItems : public virtual V
{
public:
  // Items live on the heap, so the returned reference and addresses taken from it stay valid when
  // later additions make the vector grow.
  C& Add()
  {
    mItems.emplace_back(new C());
    return *mItems.back();
  }
  C& Item(int index) { return *mItems[static_cast<size_t>(index)]; }
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  I const& GetItem(int index) const override { return *mItems[static_cast<size_t>(index)]; }

protected:
  std::vector<std::unique_ptr<C>> mItems;
};

// Adds write access to the owned parameters. Overriding the non-const GetItem would hide the
// inherited const one, which the using declaration brings back.
class CParams : public TItems<Objects::CCaptureParam, Objects::ICaptureParam,
                              Corvel::Containers::IVector<Objects::ICaptureParam>>
{
public:
  using TItems::GetItem;
  Objects::ICaptureParam& GetItem(int index) override { return *mItems[static_cast<size_t>(index)]; }
};

// Outputs are seen as read-only through the vector; a test that plays the plug-in writes them
// through Item.
typedef TItems<Objects::CCaptureParam, Objects::IConstCaptureParam,
               Corvel::Containers::IConstVector<Objects::IConstCaptureParam>>
    COutputs;

// Lists descriptions owned elsewhere. It stores bare pointers and deletes nothing, so the
// descriptions must live at least as long as the list.
template <class I>
class CInfos : public virtual Corvel::Containers::IConstVector<I>
{
public:
  std::vector<I const*> mInfos;
  int GetCount() const override { return static_cast<int>(mInfos.size()); }
  I const& GetItem(int index) const override { return *mInfos[static_cast<size_t>(index)]; }
};

// One DSP output object of kind V, held by reference (a text pointer for strings).
template <class V>
class COneValue : public virtual Corvel::Containers::IConstVector<V>
{
public:
  explicit COneValue(V value) : mValue(value) {}
  int GetCount() const override { return 1; }
  // The index is ignored because there is just one value. When V is a reference type, V const&
  // collapses to that same reference.
  V const& GetItem(int) const override { return mValue; }

private:
  // For a reference type V this member is itself a reference, so the object passed to the
  // constructor must outlive this one.
  V mValue;
};

// The plug-in side: inputs params named "In <i>" (range 0..10), outputs "Out <i>", one input curve and
// string, one output curve and string, a MIDI controller with a setting per parameter.
class CPluginSide
{
public:
  // Builds the objects first and records their addresses afterwards. Zero inputs and outputs are
  // allowed: the curves and strings exist all the same, as the timer proxy tests need.
  CPluginSide(int inputs, int outputs, bool withMIDI = true)
  {
    for (int i = 0; i < inputs; ++i)
      Describe(mInputs.Add(), "In " + std::to_string(i));
    for (int i = 0; i < outputs; ++i)
      Describe(mOutputs.Add(), "Out " + std::to_string(i));
    mCurveInfo.SetName("Response");
    mCurveInfos.mInfos.push_back(&mCurveInfo);
    mStringInfos.mInfos.push_back(&mStringInfo);
    // The info lists already have their entry at this point. Input and output factories share the
    // same descriptions and one lock.
    mOutputCurve.reset(new Plugin::CMTOutputCurveFactories(mCurveInfos, mCurveValues, &mLock));
    mOutputStrings.reset(new Plugin::CMTOutputStringFactories(mStringInfos, mStringValues, &mLock));
    mInputCurves.reset(new Plugin::CMTInputCurveFactories(mCurveInfos, &mLock));
    mInputStrings.reset(new Plugin::CMTInputStringFactories(mStringInfos, &mLock));
    if (withMIDI)
      mMIDI.reset(new Plugin::CMIDIController(inputs, outputs));

    mConnections.inputParams = &mInputs;
    mConnections.outputParams = &mOutputs;
    mConnections.outputCurves = mOutputCurve.get();
    mConnections.outputStrings = mOutputStrings.get();
    mConnections.inputCurves = mInputCurves.get();
    mConnections.inputStrings = mInputStrings.get();
    // Null when the object was built without MIDI, which is how a test describes a plug-in that
    // has no controller.
    mConnections.midiController = mMIDI.get();
    mConnections.sampleRate = &mSampleRate;
    mConnections.maxBlockSize = &mBlockSize;
    mConnections.connectedInputsCount = &mConnectedInputs;
    mConnections.connectedOutputsCount = &mConnectedOutputs;
    mConnections.inputBussesCount = &mInputBusses;
    mConnections.outputBussesCount = &mOutputBusses;
  }

  // Gives inputs and outputs the same unit and range; tests compare against "dB" and the maximum
  // of 10.
  static void Describe(Objects::CCaptureParam& param, std::string const& name)
  {
    Objects::CParamInfo& info = param.GetParamInfo();
    info.SetName(name.c_str());
    info.SetUnit("dB");
    info.SetMin(0.0);
    info.SetMax(10.0);
  }

  // Declared ahead of the factories, which receive its address, so it is destroyed after them.
  Corvel::System::CCriticalSection mLock;
  CParams mInputs;
  COutputs mOutputs;
  Objects::CCurveInfo mCurveInfo;
  Objects::CStringInfo mStringInfo;
  CInfos<Objects::IConstCurveInfo> mCurveInfos;
  CInfos<Objects::IConstStringInfo> mStringInfos;
  // Must precede mCurveValues, which keeps a reference to it.
  Corvel::Math::CConstantFunction mCurve{1.0};
  COneValue<Corvel::Math::IFunction const&> mCurveValues{mCurve};
  COneValue<char const*> mStringValues{"text"};
  std::unique_ptr<Plugin::CMTOutputCurveFactories> mOutputCurve;
  std::unique_ptr<Plugin::CMTOutputStringFactories> mOutputStrings;
  std::unique_ptr<Plugin::CMTInputCurveFactories> mInputCurves;
  std::unique_ptr<Plugin::CMTInputStringFactories> mInputStrings;
  std::unique_ptr<Plugin::CMIDIController> mMIDI;
  Plugin::CMTDoubleValue mSampleRate{44100.0};
  Plugin::CMTDoubleValue mBlockSize{512.0};
  Plugin::CMTIntValue mConnectedInputs{2};
  Plugin::CMTIntValue mConnectedOutputs{2};
  Plugin::CMTIntValue mInputBusses{1};
  Plugin::CMTIntValue mOutputBusses{1};
  // Holds addresses of the members above and owns nothing. A test may set an entry to null after
  // construction to describe a missing vector.
  Plugin::CGUIConnections mConnections;

};

// A listener command counting its runs.
class Counter
{
public:
  // The command is bound to this object's address, so a Counter must stay in place while something
  // can still run its command.
  Counter() : mCommand(this, &Counter::Execute) {}
  void Execute() { ++mCount; }
  Corvel::Core::TCommand<Counter> mCommand;
  int mCount = 0;
};

// A skin model on a manual timer.
class CSkinSide
{
public:
  CSkinSide() : mModel(&mTimer, nullptr, nullptr) {}

  // An unknown name gives null without a query. For a known one the result is whatever the query
  // for T returns, so callers check the pointer before using it; Has asks for the name alone.
  template <class T>
  T* Find(char const* name)
  {
    Corvel::Runtime::IDynamicObject* const object = mModel.GetObjects().FindObject(name);
    return object != nullptr ? Corvel::AppEngine::QueryInterface<T>(*object) : nullptr;
  }
  bool Has(char const* name) { return mModel.GetObjects().FindObject(name) != nullptr; }

  // Declared before mModel because the model is constructed with its address. Time moves just when
  // a test calls Tick.
  ThreadTestSupport::FakeTimerProvider mTimer;
  Corvel::AppEngine::CSkinModel mModel;
};

} // namespace PluginObjectsTest
