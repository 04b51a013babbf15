#pragma once
// CCaptureParamLink: the parameter-to-parameter link. The destination gets y = f (x) of the source's
// value x, with f the held mapping function (the identity until another is set):
//
//   normalised:      t = (x - sMin) / (sMax - sMin)  (x - sMin when the range is empty)
//                    y = f (t), mirrored to 1 - y when reversed, written as dMin + y (dMax - dMin)
//   not normalised:  y = f (x), written as y, or (dMax - y) + dMin when reversed
//
// Both ranges are read at each transfer and nothing is clamped here (the destination clamps). In diff
// mode the destination moves by the change of the mapped source value since the last transfer, so it
// may also be moved on its own. A change of the destination's range re-maps the current source value.
//
// The setters write the destination at once (also while the link is disabled or paused) unless
// trigger-on-modify-only is set.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/DataModel/IReverse.h"
#include "Corvel/DataModel/TCaptureObjectLink.h"
#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParam, ICaptureParam>, public virtual IReverse
{
public:
  explicit CCaptureParamLink(IConstCaptureParam* source = nullptr, ICaptureParam* destination = nullptr);
  ~CCaptureParamLink() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return mReversed; }
  Core::IEventProvider& GetReverseChangedEvent() override { return mReverseChangedEvent; }

  // Holds function (deleted with the link or when replaced when owned); null holds the identity again.
  void SetFunction(Math::IFunction const* function, bool owned);
  // Holds the response function of the curve code (EParamValueCurve), not owned.
  void SetResponseCurve(int curveCode);
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return mNormalized; }
  void SetDiffMode(bool diffMode);
  bool IsDiffMode() const { return mDiffMode; }
  Math::IFunction const& GetFunction() const { return *mFunction.Get(); }

protected:
  // The value that the destination is given for the source value x. Requires: source and destination set.
  double TransformValue(double x) const;
  void TransferValue() override;
  void OnEnabled() override;
  void OnDestinationDetaching() override;
  void OnDestinationAttached() override;

private:
  void OnDestinationInfoChanged();

  Core::TOwnership<Math::IFunction const> mFunction;
  bool mReversed;
  Core::CEventProvider mReverseChangedEvent;
  bool mNormalized;
  bool mDiffMode;
  double mLastSourceValue;
  Core::TCommand<CCaptureParamLink> mDestinationInfoListener;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
