/*
 * Turns reads, writes and edit gestures on plug-in parameters into AEffect calls. A host-side
 * change goes out through mCallback; with HostCallback there, it comes back to OnAutomate,
 * OnBeginEdit or OnEndEdit, which fire the events, so listeners hear host and plug-in changes by
 * the same route. mCaptured is shared by both sides. The collection binds its elements after
 * building them, which works because a description reads its owner only when asked.
 */
#include "Corvel/Audio/VSTHost/CVSTHostParamsAdapter.h"

#include <cstring>

#include "Corvel/DataModel/Controls/ParamValueText.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

// CVSTParamInfoAdapter

CVSTHostParamAdapter::CVSTParamInfoAdapter::CVSTParamInfoAdapter(CVSTHostParamAdapter const& owner) : mOwner(owner)
{
}

CVSTHostParamAdapter::CVSTParamInfoAdapter::~CVSTParamInfoAdapter() {}

void CVSTHostParamAdapter::CVSTParamInfoAdapter::ToText(char*& text, double value) const
{
  AEffect* const effect = mOwner.GetEffect();
  const float v = static_cast<float>(value);
  // effGetParamDisplay is sent without a value and describes the plug-in's current one, so its
  // text fits only when value matches that.
  if (effect != nullptr && v == effect->getParameter(effect, mOwner.GetIndex()))
  {
    char display[256] = {0};
    effect->dispatcher(effect, effGetParamDisplay, mOwner.GetIndex(), 0, display, 0.0f);
    display[255] = 0;
    if (display[0] != 0)
    {
      const size_t length = std::strlen(display);
      // The caller owns this new[] block.
      text = new char[length + 1];
      std::memcpy(text, display, length + 1);
      return;
    }
  }
  text = DataModel::Controls::FormatParamValue(DataModel::Objects::kParamTypeReal, value);
}

bool CVSTHostParamAdapter::CVSTParamInfoAdapter::TextToValue(char const* text, double& value) const
{
  return DataModel::Controls::TextToParamValue(text, value, DataModel::Objects::kParamTypeReal);
}

DataModel::Objects::IParamValueToText* CVSTHostParamAdapter::CVSTParamInfoAdapter::Clone() const
{
  // The clone refers to the same owner and must not outlive it.
  return new CVSTParamInfoAdapter(mOwner);
}

DataModel::Objects::IParamPositionMapper const& CVSTHostParamAdapter::CVSTParamInfoAdapter::GetPositionMapper() const
{
  static const DataModel::Objects::CLinearPositionMapper mapper(DataModel::Objects::kParamTypeReal, 0.0, 1.0);
  return mapper;
}

CVSTHostParamAdapter::CVSTParamInfoAdapter::STexts const& CVSTHostParamAdapter::CVSTParamInfoAdapter::Texts() const
{
  // call_once makes concurrent first readers wait for a single read; a throw leaves the flag
  // unset, so a later call tries again.
  std::call_once(mTextsRead, [this] {
    std::unique_ptr<STexts> texts(new STexts{Core::CCharString(""), Core::CCharString("")});
    if (AEffect* const effect = mOwner.GetEffect())
    {
      char buffer[256];
      std::memset(buffer, 0, sizeof(buffer));
      effect->dispatcher(effect, effGetParamName, mOwner.GetIndex(), 0, buffer, 0.0f);
      buffer[255] = 0;
      texts->mName = buffer;
      std::memset(buffer, 0, sizeof(buffer));
      effect->dispatcher(effect, effGetParamLabel, mOwner.GetIndex(), 0, buffer, 0.0f);
      buffer[255] = 0;
      texts->mUnit = buffer;
    }
    mTexts = std::move(texts);
  });
  return *mTexts;
}

// CVSTHostParamAdapter

CVSTHostParamAdapter::CVSTHostParamAdapter(int index, AEffect* effect, HostCallbackProc callback)
    : mIndex(index), mEffect(effect), mCaptured(false), mCallback(callback), mInfo(*this)
{
}

CVSTHostParamAdapter::CVSTHostParamAdapter()
    : mIndex(0), mEffect(nullptr), mCaptured(false), mCallback(nullptr), mInfo(*this)
{
}

CVSTHostParamAdapter::~CVSTHostParamAdapter() {}

double CVSTHostParamAdapter::GetValue() const
{
  return mEffect != nullptr ? static_cast<double>(mEffect->getParameter(mEffect, mIndex)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value)
{
  if (mEffect == nullptr)
    return;
  const float v = static_cast<float>(value);
  // Compared as float: with 0.1f stored, a second SetValue(0.1) stops here, where a comparison in
  // double would see a change and announce it again.
  if (mEffect->getParameter(mEffect, mIndex) == v)
    return;
  mEffect->setParameter(mEffect, mIndex, v);
  if (mCallback != nullptr)
    mCallback(mEffect, audioMasterAutomate, mIndex, 0, nullptr, v);
}

void CVSTHostParamAdapter::BeginCapture()
{
  // exchange returns the old state, so a second BeginCapture announces nothing. OnBeginEdit sets
  // the same flag, so a call during the plug-in's own gesture is silent too.
  if (mCaptured.exchange(true))
    return;
  if (mCallback != nullptr)
    mCallback(mEffect, audioMasterBeginEdit, mIndex, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
  // Only the call that clears the flag announces the end; without a gesture running nothing is
  // sent.
  if (!mCaptured.exchange(false))
    return;
  if (mCallback != nullptr)
    mCallback(mEffect, audioMasterEndEdit, mIndex, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::OnAutomate()
{
  mValueChanged.Notify();
}

void CVSTHostParamAdapter::OnBeginEdit()
{
  mCaptured.store(true);
  mBeginCapture.Notify();
}

void CVSTHostParamAdapter::OnEndEdit()
{
  mCaptured.store(false);
  mEndCapture.Notify();
}

void CVSTHostParamAdapter::SetPluginValue(double value)
{
  if (mEffect != nullptr)
    mEffect->setParameter(mEffect, mIndex, static_cast<float>(value));
}

// CVSTHostParamsAdapter

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, HostCallbackProc callback)
    : mCount(effect != nullptr && effect->numParams > 0 ? effect->numParams : 0)
{
  // A negative numParams has become 0 by now and gives an empty block. Elements cannot be copied,
  // and each mInfo refers to its owner, so they are built in place and bound below.
  mParams.reset(new CVSTHostParamAdapter[static_cast<size_t>(mCount)]);
  for (int i = 0; i < mCount; ++i)
  {
    CVSTHostParamAdapter& param = mParams[i];
    param.mIndex = i;
    param.mEffect = effect;
    param.mCallback = callback;
  }
}

CVSTHostParamsAdapter::~CVSTHostParamsAdapter() {}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
