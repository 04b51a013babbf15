#pragma once
// CCaptureParamTimeLink: the time link between two parameters. A move starts from the destination's
// value and ends at the source's value; each step writes start + (target - start) * alpha. A destination
// that limits the value (a target outside its range) stops the move at its end without reaching it.

#include "Corvel/DataModel/TCaptureObjectTimeLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>
{
public:
  // The link stays disabled; timer may be null (nothing ticks unless Tick is called).
  CCaptureParamTimeLink(System::ITimerProvider* timer, IConstCaptureParam* source, ICaptureParam* destination);
  ~CCaptureParamTimeLink() override;

protected:
  bool PrepareAnimation() override;
  bool Step(double alpha) override;

private:
  double mStartValue;
  double mTargetValue;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
