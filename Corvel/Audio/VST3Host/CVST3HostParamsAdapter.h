#pragma once
// The parameters of a hosted VST3 plug-in as framework parameter captures. CVST3HostParamsAdapter reads the
// controller's parameters once and exposes the ones up to the last automatable parameter as
// CVST3HostParamAdapter captures (plain values in the plug-in's own units, text and position through the
// controller). It also keeps the normalized value of every controller parameter in one array: the captures
// and the component handler write it, the audio processor sends what changed with its next block.
//
//   controller edit (handler performEdit) -> SetValueByID -> value array + value-changed event
//   host edit (capture SetValue)          -> value array + setParamNormalized + value-changed event
//
// Threads: captures and the handler are called from the editor's thread, other threads setting a hosted
// parameter, and the plug-in's own threads. Values are atomic doubles read by the audio thread without a
// lock; the capture flag and the re-entry counter are atomic; the events are multi-thread providers.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Platform/VST3/IEditController.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3HostParamAdapter
    : public virtual DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>
{
public:
  // The plug-in's normalized scale as the position of a plain value.
  class CVST3PositionMapper : public virtual DataModel::Objects::IParamPositionMapper
  {
  public:
    explicit CVST3PositionMapper(CVST3HostParamAdapter const& owner) : mOwner(owner) {}
    ~CVST3PositionMapper() override {}

    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(mOwner); }

  private:
    CVST3HostParamAdapter const& mOwner;
  };

  // The parameter's description and text conversion, read from the controller. Without controller the
  // range and default are 0 and texts use the framework's default format for the type.
  class CVST3ParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                public virtual DataModel::Objects::IParamValueToText
  {
  public:
    explicit CVST3ParamInfoAdapter(CVST3HostParamAdapter const& owner);
    ~CVST3ParamInfoAdapter() override;

    char const* GetName() const override { return mName.c_str(); }
    char const* GetComment() const override { return mComment.c_str(); }
    // Never fired: the description does not change.
    Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
    // Step count 1: boolean; 2 or more: integer; 0 or less: real.
    DataModel::Objects::EParamType GetType() const override;
    char const* GetUnit() const override { return mUnit.empty() ? nullptr : mUnit.c_str(); }
    IParamValueToText const& GetValueToText() const override { return *this; }
    DataModel::Objects::IParamPositionMapper const& GetPositionMapper() const override { return mMapper; }
    double GetMin() const override;
    double GetDefault() const override;
    double GetMax() const override;

    void ToText(char*& text, double value) const override;
    bool TextToValue(char const* text, double& value) const override;
    // A new description of the same parameter.
    IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(mOwner); }

  private:
    CVST3HostParamAdapter const& mOwner;
    std::string mUnit;
    std::string mName;
    std::string mComment;
    mutable Core::CEventProvider mChangedEvent;
    CVST3PositionMapper mMapper;
  };

  // Reads the ParameterInfo of parameter index from controller (null: none); valueSlot is the parameter's
  // entry of the collection's value array.
  CVST3HostParamAdapter(int index, Steinberg::Vst::IEditController* controller, std::atomic<double>* valueSlot);
  ~CVST3HostParamAdapter() override;
  CVST3HostParamAdapter(CVST3HostParamAdapter const&) = delete;
  CVST3HostParamAdapter& operator=(CVST3HostParamAdapter const&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The plain value of the controller's current normalized value; 0 without controller.
  double GetValue() const override;
  DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfoAdapter; }
  DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfoAdapter; }
  // Sets the plain value: nothing when the controller already has it; otherwise the value goes to the
  // value array and the controller, and the value-changed event fires once.
  void SetValue(double plain) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCaptured() const override { return mCaptured.load() != 0; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }

  // Sets the plain value without the change test and without the event (the processor's SetParamValue).
  void SetValueSilently(double plain);
  // Fires the value-changed event unless this adapter is itself setting the value.
  void NotifyValueChangedByPlugin();
  // Forgets the controller and the value slot.
  void Detach();

  int GetIndex() const { return mIndex; }
  Steinberg::Vst::ParameterInfo const& GetParameterInfo() const { return mInfo; }

private:
  static Steinberg::Vst::ParameterInfo ReadInfo(int index, Steinberg::Vst::IEditController* controller);
  double NormalizedToPlain(double normalized) const;
  double PlainToNormalized(double plain) const;
  void SendToController(double normalized);

  int mIndex;
  Steinberg::Vst::ParameterInfo mInfo;
  std::atomic<Steinberg::Vst::IEditController*> mController;
  System::CMTEventProvider mValueChangedEvent;
  System::CMTEventProvider mBeginCaptureEvent;
  System::CMTEventProvider mEndCaptureEvent;
  std::atomic<int32_t> mCaptured;
  std::atomic<int32_t> mReentry;
  CVST3ParamInfoAdapter mInfoAdapter;
  std::atomic<std::atomic<double>*> mValueSlot;
};

class CVST3HostParamsAdapter
    : public virtual Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>
{
public:
  typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> CParam;

  // Reads every parameter of controller (null: no parameters) and holds one reference to it.
  explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
  ~CVST3HostParamsAdapter() override;
  CVST3HostParamsAdapter(CVST3HostParamsAdapter const&) = delete;
  CVST3HostParamsAdapter& operator=(CVST3HostParamsAdapter const&) = delete;

  // The exposed adapters: parameters 0 to the last automatable one.
  int GetCount() const override { return static_cast<int>(mAdapters.size()); }
  CParam const& GetItem(int index) const override { return *mAdapters[static_cast<size_t>(index)]; }
  CParam& GetItem(int index) override { return *mAdapters[static_cast<size_t>(index)]; }
  CVST3HostParamAdapter& GetAdapter(int index) { return *mAdapters[static_cast<size_t>(index)]; }

  // The number of controller parameters (exposed or not).
  int GetParamCount() const { return mCount; }
  // The identifier of parameter index; 0xFFFFFFFF when its info could not be read.
  Steinberg::Vst::ParamID GetParamID(int index) const { return mIDs[static_cast<size_t>(index)]; }
  // The exposed index of an automatable parameter, or -1.
  int FindIndexByID(Steinberg::Vst::ParamID id) const;
  // The index of any readable parameter, or -1.
  int FindParamIndexByID(Steinberg::Vst::ParamID id) const;
  // The shared normalized value of parameter index (written by adapters and the handler).
  double GetNormalizedValue(int index) const { return mValues[static_cast<size_t>(index)].load(); }

  // Stores the plug-in's own edit; an automatable parameter's adapter fires its value-changed event unless
  // it is itself setting the value.
  void SetValueByID(Steinberg::Vst::ParamID id, double normalized);
  // Cuts every adapter and the collection from the controller and releases it.
  void Detach();

private:
  int mCount;
  std::unique_ptr<std::atomic<double>[]> mValues;
  std::vector<Steinberg::Vst::ParamID> mIDs;
  Steinberg::Vst::IEditController* mController;
  std::unordered_map<Steinberg::Vst::ParamID, int> mAutomatable;
  std::unordered_map<Steinberg::Vst::ParamID, int> mAll;
  std::vector<std::unique_ptr<CVST3HostParamAdapter>> mAdapters;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
