#pragma once
// CMultipleCaptureParamLink: derives parameters from several parameters. The sources' values (each
// normalised over its own range when normalized is set) are reduced to one number m by the mux function,
// then y = f (m) with the held mapping function; when normalized, y is clamped to 0..1 and written as
// dMin + y (dMax - dMin) over each destination's range; when reversed, y becomes 1 - y first.
//
// Trigger bounds: with a lower and/or upper bound enabled, a source change whose (normalised) value lies
// outside the bounds writes nothing, and a full refresh writes only the destinations whose own values lie
// outside them. The skin's model stores the bounds in single precision.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/IReverse.h"
#include "Corvel/DataModel/Objects/MuxFunctions.h"
#include "Corvel/DataModel/TMultipleCaptureObjectLink.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>,
                                  public virtual IReverse
{
public:
  // Presents a source's value, or its value normalised over its own range, to the mux function.
  class CItemToValue : public virtual Core::TIConstValue<double>
  {
  public:
    CItemToValue(IConstCaptureParam* source, bool normalized) : mSource(source), mNormalized(normalized) {}
    Core::IEventProvider& GetValueChangedEvent() override { return mSource->GetValueChangedEvent(); }
    double GetValue() const override;

  private:
    IConstCaptureParam* mSource;
    bool mNormalized;
  };

  // Linear mapping, mux "max", not normalised, not reversed, no trigger bounds.
  CMultipleCaptureParamLink();
  ~CMultipleCaptureParamLink() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return mReversed; }
  Core::IEventProvider& GetReverseChangedEvent() override { return mReverseChangedEvent; }

  void SetMuxFunction(MuxFunction mux);
  // Holds the response function of the curve code (EParamValueCurve), not owned.
  void SetResponseCurve(int curveCode);
  // Holds function (deleted with the link or when replaced when owned); null holds the linear function.
  // Refreshes also while disabled.
  void SetFunction(Math::IFunction const* function, bool owned);
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return mNormalized; }
  void SetTriggerMin(double triggerMin) { mTriggerMin = triggerMin; }
  void SetTriggerMax(double triggerMax) { mTriggerMax = triggerMax; }
  void EnableTriggerMin(bool on) { mTriggerMinEnabled = on; }
  void EnableTriggerMax(bool on) { mTriggerMaxEnabled = on; }

  // The combined value written to destinations (before mapping onto a destination's range); the mux
  // counts as 0 without a mux function.
  double ComputeValue();
  // Returns whether object (null passes) lies within the enabled trigger bounds.
  bool InTriggerRange(IConstCaptureParam const* object) const;

protected:
  void Update(IConstCaptureParam* changed) override;

private:
  // Refreshes when enabled, unless trigger-on-modify-only.
  void RefreshAfterSetting();

  Core::TOwnership<Math::IFunction const> mFunction;
  bool mReversed;
  MuxFunction mMux;
  Core::CEventProvider mReverseChangedEvent;
  bool mNormalized;
  double mTriggerMin;
  double mTriggerMax;
  bool mTriggerMinEnabled;
  bool mTriggerMaxEnabled;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
