// The plug-in core's input objects as a state document holds them: "inputParams", "inputStrings",
// "inputCurves", "inputSurfaces" and "inputCustomProperties", each read into the core's own objects (four
// parameters, two strings, two curves, one surface, two custom properties), once as a complete state and
// once as an undo step (incremental). Checked: parameter values stay finite with every capture ended, and
// every object read is used and written back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/InputObjectSerializers.h"
#include "Corvel/CoreUtilities/TCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/CCriticalSection.h"
#include "FuzzSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::CSurfaceInfo;
using DataModel::Objects::ICaptureParam;
using Serialization::CXmlDataObject;
using Serialization::IDeSerialize;
using Serialization::IReadDataStream;

namespace {

// Ends the process through abort() when a check fails, so the fuzzer records the input as a crash.
// The reason goes to stderr first, and unlike assert the check does not depend on NDEBUG.
void Require(bool condition, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "input_objects: %s\n", what);
  std::abort();
}

// An incremental view of a complete stream (an undo step), children included.
class CIncrementalView : public virtual IReadDataStream
{
public:
  // Keeps only a reference, so the wrapped stream must outlive the view.
  explicit CIncrementalView(IReadDataStream const& stream) : mStream(stream) {}
  // Answers true whatever the wrapped stream says. The value reads below are forwarded unchanged,
  // so both passes of the fuzzer see the same data and differ only in this flag.
  bool IsIncremental() const override { return true; }
  bool ReadBool(char const* n, bool& v) const override { return mStream.ReadBool(n, v); }
  bool ReadInt(char const* n, int& v) const override { return mStream.ReadInt(n, v); }
  bool ReadInt64(char const* n, std::int64_t& v) const override { return mStream.ReadInt64(n, v); }
  bool ReadFloat(char const* n, float& v) const override { return mStream.ReadFloat(n, v); }
  bool ReadDouble(char const* n, double& v) const override { return mStream.ReadDouble(n, v); }
  bool ReadString(char const* n, char*& v) const override { return mStream.ReadString(n, v); }
  bool ReadData(char const* n, unsigned char*& d, std::uint32_t& s) const override { return mStream.ReadData(n, d, s); }
  bool ReadData64(char const* n, unsigned char*& d, std::uint64_t& s) const override
  {
    return mStream.ReadData64(n, d, s);
  }
  // Passing the object straight on would hand it the plain child stream, and nested items would be
  // read as a complete state. The wrapper goes in its place and puts a new view around the child
  // before calling the real target. That view's own ReadObject does the same, so the flag holds at
  // every depth.
  bool ReadObject(char const* name, IDeSerialize& object) const override
  {
    struct CWrap : IDeSerialize
    {
      explicit CWrap(IDeSerialize& target) : mTarget(target) {}
      // The temporary view lives until the target's DeSerialize returns, so the target must not
      // keep a reference to its stream.
      bool DeSerialize(IReadDataStream const& child) override { return mTarget.DeSerialize(CIncrementalView(child)); }
      IDeSerialize& mTarget;
    } wrap(object);
    return mStream.ReadObject(name, wrap);
  }
  bool ReadDataInto(char const* n, unsigned char* b, std::uint64_t& s) const override
  {
    return mStream.ReadDataInto(n, b, s);
  }
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override
  {
    return mStream.GetApplicativeContext();
  }

private:
  IReadDataStream const& mStream;
};

// Owns the info objects and shows them through the read-only interface I, while Get gives the
// concrete class for setting them up. The vector is never resized after construction, so
// references to its items stay valid as long as the table does.
template <class C, class I>
class TInfos : public Containers::IConstVector<I>
{
public:
  // A negative count gives an empty table; without the test, -1 would convert to a huge unsigned
  // size.
  explicit TInfos(int count) : mItems(count > 0 ? count : 0) {}
  int GetCount() const override { return static_cast<int>(mItems.size()); }
  // The index is not checked, so callers must keep it between 0 and GetCount() - 1.
  I const& GetItem(int index) const override { return mItems[static_cast<std::size_t>(index)]; }
  C& Get(int index) { return mItems[static_cast<std::size_t>(index)]; }

private:
  std::vector<C> mItems;
};

typedef CoreUtilities::TCollection<CMTCaptureParam, ICaptureParam> Params;

// The core's input objects, fresh for each read.
struct CInputs
{
  // Members are built in the order of their declarations, not of this list, so the lock and the
  // info tables exist before the factories that are given them.
  CInputs()
      : mParams(4), mStringInfos(2), mCurveInfos(2), mSurfaceInfos(1), mPropertyInfos(2),
        mStrings(MakeStrings(mStringInfos), &mLock), mCurves(mCurveInfos, &mLock),
        mSurfaces(mSurfaceInfos, &mLock), mProperties(mPropertyInfos, &mLock)
  {
    // Each parameter starts at 5 with a default of 1, so its value before the read can be told
    // apart from its default.
    for (int i = 0; i < 4; ++i)
    {
      CMTCaptureParam& param = *mParams.GetObject(i);
      param.GetParamInfo().SetMax(10.0);
      param.GetParamInfo().SetDefault(1.0);
      param.SetValue(5.0);
    }
  }
  // Called from the initializer list because the constructor body runs only after mStrings is
  // built, which would be too late for defaults its constructor may read. It returns the table it
  // was given, not a copy.
  static TInfos<CStringInfo, DataModel::Objects::IConstStringInfo> const& MakeStrings(
      TInfos<CStringInfo, DataModel::Objects::IConstStringInfo>& infos)
  {
    infos.Get(0).SetDefaultValue("zero");
    infos.Get(1).SetDefaultValue("one");
    return infos;
  }

  // Declared first and so destroyed last, after the factories that were constructed with its
  // address.
  System::CCriticalSection mLock;
  Params mParams;
  TInfos<CStringInfo, DataModel::Objects::IConstStringInfo> mStringInfos;
  TInfos<CCurveInfo, DataModel::Objects::IConstCurveInfo> mCurveInfos;
  TInfos<CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> mSurfaceInfos;
  TInfos<CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo> mPropertyInfos;
  // The factories must stay below the info tables: moving one above its table would pass it an
  // object not yet constructed.
  CMTInputStringFactories mStrings;
  CMTInputCurveFactories mCurves;
  CMTInputSurfaceFactories mSurfaces;
  CMTInputCustomPropertyFactories mProperties;
};

// Reads all five groups into new objects, checks and uses the results, then writes them out.
// Nothing carries over from one call to the next. The results of the ReadObject calls are ignored
// because a group may be absent from the input; the checks below apply in that case too.
void ReadAndUse(IReadDataStream const& stream)
{
  CInputs inputs;
  CAudioPluginInternalsBase::CInputParamsSerializer params(&inputs.mParams);
  stream.ReadObject("inputParams", params);
  CInputStringsDeSerializer strings(&inputs.mStrings);
  stream.ReadObject("inputStrings", strings);
  CInputCurvesDeSerializer curves(&inputs.mCurves, nullptr);
  stream.ReadObject("inputCurves", curves);
  CInputSurfacesDeSerializer surfaces(&inputs.mSurfaces, nullptr);
  stream.ReadObject("inputSurfaces", surfaces);
  // The callback gets the address of these settings and the property reader the address of the
  // callback, so both are locals that outlive the read.
  Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 48000.0;
  settings.mMaxBlockSize = 256;
  CCustomPropertyValuePostCreateCallback callback(nullptr, &settings);
  CInputCustomPropertiesDeSerializer properties(&inputs.mProperties, &callback);
  stream.ReadObject("inputCustomProperties", properties);

  for (int i = 0; i < inputs.mParams.GetCount(); ++i)
  {
    // isfinite turns down NaN and both infinities, whatever number text the document held.
    Require(std::isfinite(inputs.mParams.GetItem(i).GetValue()), "parameter value not finite");
    Require(!inputs.mParams.GetItem(i).IsCaptured(), "parameter capture not ended");
  }
  for (int i = 0; i < inputs.mStrings.GetCount(); ++i)
  {
    // GetValue hands over a character array that the caller frees with delete[], hence the array
    // form of unique_ptr. A value is required even when the document had no item for this string.
    std::unique_ptr<char[]> text(inputs.mStrings.GetFactory(i).GetValue());
    Require(text != nullptr, "string without a value");
  }
  for (int i = 0; i < inputs.mCurves.GetCount(); ++i)
  {
    std::unique_ptr<Math::IFunction> curve(inputs.mCurves.GetFactory(i).GetValue());
    // Must come before Exercise, which is given the dereferenced pointer.
    Require(curve != nullptr, "curve without a value");
    CorvelFuzz::Exercise(*curve);
  }
  for (int i = 0; i < inputs.mSurfaces.GetCount(); ++i)
  {
    std::unique_ptr<Math::IBinaryFunction> surface(inputs.mSurfaces.GetFactory(i).GetValue());
    Require(surface != nullptr, "surface without a value");
    CorvelFuzz::Exercise(*surface);
  }
  for (int i = 0; i < inputs.mProperties.GetCount(); ++i)
  {
    std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(inputs.mProperties.GetFactory(i).GetValue());
    Require(value != nullptr, "custom property without a value");
    CorvelFuzz::Exercise(*value);
  }

  // Written back as the core writes its state.
  CXmlDataObject stored("State");
  // The item names match those read above, so the output has the layout of the input. Each
  // serializer is a temporary that lives until its WriteObject call ends.
  stored.WriteObject("inputParams", CAudioPluginInternalsBase::CInputParamsSerializer(&inputs.mParams));
  stored.WriteObject("inputStrings", CInputStringsSerializer(&inputs.mStrings));
  stored.WriteObject("inputCurves", CInputCurvesSerializer(&inputs.mCurves));
  stored.WriteObject("inputSurfaces", CInputSurfacesSerializer(&inputs.mSurfaces));
  stored.WriteObject("inputCustomProperties", CInputCustomPropertiesSerializer(&inputs.mProperties));
  char* text = nullptr;
  // Print allocates the text and leaves it to the caller, who frees it with delete[].
  Require(stored.Print(text), "the written state does not print");
  delete[] text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  // Text that is not valid XML is an ordinary outcome and ends the run without a failure.
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  // The same parsed document serves both passes, first as a complete state and then as an undo
  // step.
  ReadAndUse(xml);
  ReadAndUse(CIncrementalView(xml));
  return 0;
}
