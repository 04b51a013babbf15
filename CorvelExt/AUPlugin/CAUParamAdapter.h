#pragma once
// CAUParamAdapter: one Audio Unit parameter (global scope, element 0, normalised 0..1) joined to the
// plug-in's parameter capture. Values set in the plug-in reach the host through SetValue (AudioUnitSetParameter
// and one value-change event to the host's listeners per changed value, inside a gesture or not) or
// SetValueToHost (the parameter only); values set by the host arrive through SetNormalizedValue and are
// never sent back to it. The normalisation runs through the parameter's CC setting (curve, minimum, maximum)
// and the info's position mapping.
//
// CAUParamsAdapter and CConstAUParamsAdapter hold the input and the output adapters as the collections the
// plug-in core connects to.
//
// Threads: the value is atomic (host, editor and render threads); each event provider guards its listeners.

#include <atomic>
#include <memory>
#include <vector>

#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IParamChangeCount.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Platform/AudioUnit/AudioUnitTypes.h"

class AUElement;

namespace CorvelExt {
namespace AUPlugin {

class CAUParamAdapter : public virtual Corvel::DataModel::Objects::ICaptureParam
{
public:
  CAUParamAdapter(AudioUnitParameterID id, AudioUnit instance,
                  Corvel::DataModel::Objects::IConstParamInfo const& info,
                  Corvel::Audio::Plugin::IMIDICCSetting const& setting);
  ~CAUParamAdapter() override;

  Corvel::Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override { return mValue.load(); }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfo; }
  Corvel::DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfo; }
  // A change made in the plug-in (editor, script, link, preset, undo): as SetValueToHost, then, when the
  // value changed, one value-change event to the host's listeners. An unchanged value tells nothing.
  void SetValue(double value) override;
  // Stores value, limited to the parameter's range and type, and sets the host parameter when that differs
  // from the stored value (and neither is NaN); returns whether it did.
  bool SetValueToHost(double value);
  // A host write: stores the parameter value of the normalised value when it differs (as float).
  void SetNormalizedValue(double normalized);
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCaptured() const override { return mCaptured.load(); }
  Corvel::Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Corvel::Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }

  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;
  AudioUnitParameterID GetID() const { return mID; }
  Corvel::Audio::Plugin::IMIDICCSetting const& GetCCSetting() const { return mSetting; }
  // An output parameter's values go straight to the unit's own element (the host's writes to outputs are
  // ignored at the entry); null: through the entry, as a host write.
  void SetOwnElement(AUElement* element) { mOwnElement = element; }
  // Moved (release) after every stored change of the value; null: not counted.
  void SetChangeCount(std::atomic<uint32_t>* count) { mChangeCount = count; }

private:
  void Notify(UInt32 eventType);
  void StoreValue(double value);

  AudioUnitParameterID mID;
  AudioUnit mInstance;
  AudioUnitScope mScope = kAudioUnitScope_Global;
  AudioUnitElement mElement = 0;
  Corvel::DataModel::Objects::CParamInfo mInfo;
  Corvel::Audio::Plugin::IMIDICCSetting const& mSetting;
  Corvel::System::CMTEventProvider mValueChangedEvent;
  Corvel::System::CMTEventProvider mBeginCaptureEvent;
  Corvel::System::CMTEventProvider mEndCaptureEvent;
  std::atomic<bool> mCaptured{false};
  std::atomic<double> mValue{0.0};
  AUElement* mOwnElement = nullptr;
  std::atomic<uint32_t>* mChangeCount = nullptr;
};

// Adapters of one side (inputs or outputs), bound to the core's infos and CC settings.
class CAUParamAdapters
{
public:
  // Sizes the list to the infos; adapter i copies info i, takes its default, keeps CC setting i (a default
  // setting when the core has fewer settings than infos) and gets identifier firstID + i.
  void Bind(AudioUnit instance,
            Corvel::Containers::IConstVector<Corvel::DataModel::Objects::IConstParamInfo> const& infos,
            Corvel::Containers::IConstVector<Corvel::Audio::Plugin::IMIDICCSetting> const& settings,
            AudioUnitParameterID firstID);
  int GetCount() const { return static_cast<int>(mAdapters.size()); }
  CAUParamAdapter& GetAdapter(int index) { return *mAdapters[static_cast<size_t>(index)]; }
  CAUParamAdapter const& GetAdapter(int index) const { return *mAdapters[static_cast<size_t>(index)]; }

protected:
  // Moved by every adapter after it stores a changed value.
  std::atomic<uint32_t> mChangeCount{0};

private:
  std::vector<std::unique_ptr<CAUParamAdapter>> mAdapters;
  Corvel::Audio::Plugin::CMIDICCSetting mDefaultSetting;
};

// The input adapters as the core's writable parameter collection, counting their changes for the core.
class CAUParamsAdapter : public CAUParamAdapters,
                         public Corvel::Audio::Plugin::CInputParams,
                         public Corvel::Audio::Plugin::IParamChangeCount
{
public:
  uint32_t GetParamChangeCount() const noexcept override { return mChangeCount.load(std::memory_order_acquire); }
  int GetCount() const override { return CAUParamAdapters::GetCount(); }
  Corvel::DataModel::Objects::ICaptureParam const& GetItem(int index) const override { return GetAdapter(index); }
  Corvel::DataModel::Objects::ICaptureParam& GetItem(int index) override { return GetAdapter(index); }
};

// The output adapters as the core's read-only parameter collection.
class CConstAUParamsAdapter : public CAUParamAdapters, public Corvel::Audio::Plugin::COutputParams
{
public:
  int GetCount() const override { return CAUParamAdapters::GetCount(); }
  Corvel::DataModel::Objects::IConstCaptureParam const& GetItem(int index) const override
  {
    return GetAdapter(index);
  }
};

} // namespace AUPlugin
} // namespace CorvelExt
