#pragma once
// The parameters of a hosted VST 2 plug-in as framework captures. Every VST 2 parameter is a continuous
// value from 0 to 1 (type 2, default 0, linear), named and labelled by the plug-in.
//
//   CVSTHostParamAdapter      one parameter: value through getParameter/setParameter, edit gestures;
//                             changes made here are announced through the host callback, as the plug-in
//                             would announce them, so both sides reach OnAutomate / OnBeginEdit / OnEndEdit.
//   CVSTParamInfoAdapter      its description; the current value is shown in the plug-in's own words.
//   CVSTHostParamsAdapter     the fixed collection, one adapter per plug-in parameter.
//
// Threads: the event providers are multi-thread providers; the plug-in's automation may fire them from
// its editor thread or the audio thread, and listeners run on the firing thread.
//
// A plug-in may have tens of thousands of parameters of which a host looks at a few: an adapter costs no
// allocation until used. Each event provider is made when first asked for (a notification before then has
// no listener to reach), and the name and unit are read from the plug-in when first asked for.

#include <atomic>
#include <memory>
#include <mutex>

#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Platform/VST2/VST2.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

// An event provider made on first use, safely from any thread.
template <class Provider>
class TLazyEventProvider
{
public:
  TLazyEventProvider() = default;
  TLazyEventProvider(TLazyEventProvider const&) = delete;
  TLazyEventProvider& operator=(TLazyEventProvider const&) = delete;
  ~TLazyEventProvider() { delete mProvider.load(std::memory_order_acquire); }

  Provider& Get() const
  {
    Provider* provider = mProvider.load(std::memory_order_acquire);
    if (provider != nullptr)
      return *provider;
    Provider* const made = new Provider();
    if (mProvider.compare_exchange_strong(provider, made, std::memory_order_acq_rel))
      return *made;
    delete made;
    return *provider;
  }
  // Nothing when the provider was never asked for: no listener can be registered on it.
  void Notify() const
  {
    if (Provider const* provider = mProvider.load(std::memory_order_acquire))
      provider->Notify();
  }

private:
  mutable std::atomic<Provider*> mProvider{nullptr};
};

class CVSTHostParamAdapter : public virtual DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>
{
public:
  class CVSTParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                               public virtual DataModel::Objects::IParamValueToText
  {
  public:
    explicit CVSTParamInfoAdapter(CVSTHostParamAdapter const& owner);
    ~CVSTParamInfoAdapter() override;

    char const* GetName() const override { return Texts().mName.GetText(); }
    char const* GetComment() const override { return ""; }
    Core::IEventProvider& GetChangedEvent() const override { return mInfoChanged.Get(); }
    DataModel::Objects::EParamType GetType() const override { return DataModel::Objects::kParamTypeReal; }
    char const* GetUnit() const override { return Texts().mUnit.GetText(); }
    DataModel::Objects::IParamValueToText const& GetValueToText() const override { return *this; }
    // One mapper for every parameter: they all map 0..1 linearly.
    DataModel::Objects::IParamPositionMapper const& GetPositionMapper() const override;
    double GetMin() const override { return 0.0; }
    double GetDefault() const override { return 0.0; }
    double GetMax() const override { return 1.0; }

    // The plug-in's display text when value is its current value and it gives one, else "%.2f".
    void ToText(char*& text, double value) const override;
    bool TextToValue(char const* text, double& value) const override;
    // Bound to the same owner; converts as this one does (its texts are not read).
    DataModel::Objects::IParamValueToText* Clone() const override;

  private:
    struct STexts
    {
      Core::CCharString mName;
      Core::CCharString mUnit;
    };
    // Name and unit, read from the plug-in on the first call.
    STexts const& Texts() const;

    CVSTHostParamAdapter const& mOwner;
    mutable std::once_flag mTextsRead;
    mutable std::unique_ptr<STexts> mTexts;
    TLazyEventProvider<Core::CEventProvider> mInfoChanged;
  };

  CVSTHostParamAdapter(int index, Platform::VST2::AEffect* effect, Platform::VST2::HostCallbackProc callback);
  CVSTHostParamAdapter(CVSTHostParamAdapter const&) = delete;
  CVSTHostParamAdapter& operator=(CVSTHostParamAdapter const&) = delete;
  ~CVSTHostParamAdapter() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChanged.Get(); }
  double GetValue() const override;
  DataModel::Objects::IConstParamInfo const& GetInfo() const override { return mInfo; }
  DataModel::Objects::IConstParamInfo const& GetInfo() override { return mInfo; }
  // Nothing when the plug-in already has the value (as float); otherwise setParameter and the
  // audioMasterAutomate announcement.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCaptured() const override { return mCaptured.load(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCapture.Get(); }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCapture.Get(); }

  // The plug-in's requests (host callback).
  void OnAutomate();
  void OnBeginEdit();
  void OnEndEdit();
  // setParameter without comparison or notification.
  void SetPluginValue(double value);

  int GetIndex() const { return mIndex; }
  Platform::VST2::AEffect* GetEffect() const { return mEffect; }
  CVSTParamInfoAdapter& GetParamInfo() { return mInfo; }

private:
  friend class CVSTHostParamsAdapter;
  // Unbound (no effect); the collection binds its elements.
  CVSTHostParamAdapter();

  int mIndex;
  Platform::VST2::AEffect* mEffect;
  TLazyEventProvider<System::CMTEventProvider> mValueChanged;
  TLazyEventProvider<System::CMTEventProvider> mBeginCapture;
  TLazyEventProvider<System::CMTEventProvider> mEndCapture;
  std::atomic<bool> mCaptured;
  Platform::VST2::HostCallbackProc mCallback;
  CVSTParamInfoAdapter mInfo;
};

// numParams adapters, element i bound to parameter i, fixed for the plug-in's lifetime. Get does not test
// the index; callers do.
class CVSTHostParamsAdapter : public virtual Containers::IVector<Plugin::IAudioProcessor::CParam>
{
public:
  CVSTHostParamsAdapter(Platform::VST2::AEffect* effect, Platform::VST2::HostCallbackProc callback);
  CVSTHostParamsAdapter(CVSTHostParamsAdapter const&) = delete;
  CVSTHostParamsAdapter& operator=(CVSTHostParamsAdapter const&) = delete;
  ~CVSTHostParamsAdapter() override;

  int GetCount() const override { return mCount; }
  Plugin::IAudioProcessor::CParam const& GetItem(int index) const override { return mParams[index]; }
  Plugin::IAudioProcessor::CParam& GetItem(int index) override { return mParams[index]; }
  CVSTHostParamAdapter& GetElement(int index) { return mParams[index]; }

private:
  // One block for all of them.
  std::unique_ptr<CVSTHostParamAdapter[]> mParams;
  int mCount;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
