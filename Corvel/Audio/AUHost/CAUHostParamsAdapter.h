#pragma once
// The parameters of a hosted Audio Unit as framework captures, one CAUHostParamAdapter per entry of the
// unit's parameter list, in its order. Values are the unit's own (its units); descriptions, units, value
// strings and texts are read from the unit.
//
//   change in the unit (its view)   -> AUEventListenerNotify -> adapter's listener on the main run loop
//                                      -> value-changed / begin / end capture events
//   change through a capture        -> AudioUnitSetParameter + AUEventListenerNotify -> the same road
//
// Threads: SetValue and the capture operations run on their caller's thread; the listener callback runs on
// the main thread. The captured flag is atomic; the event providers lock their own listener lists.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Platform/AudioUnit/Host/AUEventListener.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUHostParamAdapter : public virtual DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>
{
public:
  // The unit's description of the parameter and its text conversions.
  class CAUParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                              public virtual DataModel::Objects::IParamValueToText
  {
  public:
    explicit CAUParamInfoAdapter(CAUHostParamAdapter const& owner);
    // Shares the value strings (retained) and copies the mapper.
    CAUParamInfoAdapter(CAUParamInfoAdapter const& other);
    CAUParamInfoAdapter& operator=(CAUParamInfoAdapter const&) = delete;
    ~CAUParamInfoAdapter() override;

    char const* GetName() const override { return mName.c_str(); }
    char const* GetComment() const override { return mComment.c_str(); }
    // Never fired.
    Core::IEventProvider& GetChangedEvent() const override { return mChangedEvent; }
    DataModel::Objects::EParamType GetType() const override { return mType; }
    char const* GetUnit() const override { return mUnit.c_str(); }
    DataModel::Objects::IParamValueToText const& GetValueToText() const override { return *this; }
    // Linear over 0 to 0 until the first Update.
    DataModel::Objects::IParamPositionMapper const& GetPositionMapper() const override;
    double GetMin() const override { return mMin; }
    double GetDefault() const override { return mDefault; }
    double GetMax() const override { return mMax; }

    // The value string at (value - minimum) when there is one, else the unit's conversion, else the
    // framework's format for the type.
    void ToText(char*& text, double value) const override;
    // The unit's conversion, else the framework's reading for the type.
    bool TextToValue(char const* text, double& value) const override;
    IParamValueToText* Clone() const override { return new CAUParamInfoAdapter(*this); }

    // Re-reads the description from the unit (nothing while detached or when the query fails).
    void Update();

    // The number of value strings (0 without).
    int GetValueStringsCount() const;

  private:
    CAUHostParamAdapter const& mOwner;
    std::string mName;
    std::string mUnit;
    std::string mComment;
    double mMin = 0.0;
    double mMax = 0.0;
    double mDefault = 0.0;
    mutable Core::CEventProvider mChangedEvent;
    std::unique_ptr<DataModel::Objects::IParamPositionMapper> mMapper;
    DataModel::Objects::CLinearPositionMapper mFirstMapper;
    DataModel::Objects::EParamType mType = DataModel::Objects::kParamTypeReal;
    CFArrayRef mValueStrings = nullptr;
  };

  // The listener's notification interval and granularity, in seconds.
  static constexpr Float32 kNotificationInterval = 0.05f;

  // Detached (no unit).
  CAUHostParamAdapter();
  CAUHostParamAdapter(CAUHostParamAdapter const&) = delete;
  CAUHostParamAdapter& operator=(CAUHostParamAdapter const&) = delete;
  // Disposes a remaining listener.
  ~CAUHostParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The unit's value; 0 while detached or when the call fails.
  double GetValue() const override;
  DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfo; }
  DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfo; }
  // Nothing while detached or when the unit has the value; otherwise sets it and notifies the unit's
  // listeners.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCaptured() const override { return mCaptured.load(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }

  // Binds the adapter to a unit's parameter (null: detaches): the previous listener goes, a new one listens
  // on the main run loop, and the description is read.
  void Attach(AudioUnit unit, AudioUnitParameterID id);

  AudioUnit GetUnit() const { return mUnit.load(); }
  AudioUnitParameterID GetParameterID() const { return mID; }
  CAUParamInfoAdapter& GetParamInfo() { return mInfo; }
  bool HasListener() const { return mListener != nullptr; }

private:
  static void ListenerCallback(void* userData, void* object, AudioUnitEvent const* event, UInt64 hostTime,
                               AudioUnitParameterValue value);
  void NotifyUnit(UInt32 eventType);
  void DisposeListener();

  AudioUnitParameterID mID = 0;
  std::atomic<AudioUnit> mUnit{nullptr};
  AUEventListenerRef mListener = nullptr;
  System::CMTEventProvider mValueChangedEvent;
  System::CMTEventProvider mBeginCaptureEvent;
  System::CMTEventProvider mEndCaptureEvent;
  std::atomic<bool> mCaptured{false};
  CAUParamInfoAdapter mInfo;
};

// The most parameters a hosted unit may have; a unit with more is refused (CreatePlugin).
constexpr int kMaxParams = 65536;

// The number of entries of the unit's global parameter list (0 without one).
UInt32 GetParameterCount(AudioUnit unit);

// One adapter per parameter of the unit's global parameter list (at most kMaxParams), fixed for the unit's
// lifetime. GetItem does not test the index; callers stay below GetCount.
class CAUHostParamsAdapter : public virtual Containers::IVector<Plugin::IAudioProcessor::CParam>
{
public:
  // Reads the unit's parameter list (null: no parameters).
  explicit CAUHostParamsAdapter(AudioUnit unit);
  CAUHostParamsAdapter(CAUHostParamsAdapter const&) = delete;
  CAUHostParamsAdapter& operator=(CAUHostParamsAdapter const&) = delete;
  ~CAUHostParamsAdapter() override;

  int GetCount() const override { return static_cast<int>(mParams.size()); }
  Plugin::IAudioProcessor::CParam const& GetItem(int index) const override { return *mParams[index]; }
  Plugin::IAudioProcessor::CParam& GetItem(int index) override { return *mParams[index]; }
  CAUHostParamAdapter& GetAdapter(int index) { return *mParams[index]; }

  // Detaches every adapter (before the unit is closed).
  void Detach();

private:
  std::vector<std::unique_ptr<CAUHostParamAdapter>> mParams;
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
