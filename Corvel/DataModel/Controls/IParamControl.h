#pragma once
// IParamControl: what a widget holds to change a parameter. A viewer that also writes the parameter from
// a position, brackets the user's gesture with BeginCapture/EndCapture (passed on to the parameter),
// resets the parameter to its default, multiplies its positions in a fine mode and can be disabled.

#include "Corvel/Core/IEnable.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"
#include "Corvel/DataModel/ICapture.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class IParamControl : public virtual IParamViewer, public virtual Core::ICapture, public virtual Core::IEnable
{
public:
  // Writes the parameter from a position (limited to 0..1).
  virtual void SetPosition(double position) = 0;
  // Writes the default of the parameter's description.
  virtual void ResetToDefault() = 0;
  // Bracket a gesture on the position when the position itself is exposed as a capture.
  virtual void BeginPositionCapture() = 0;
  virtual void EndPositionCapture() = 0;
  virtual void SetFineMode(bool on) = 0;
  virtual bool IsFineMode() = 0;
  virtual void SetFineRatio(int ratio) = 0;
  virtual int GetFineRatio() = 0;
  // The controlled parameter.
  virtual Objects::ICaptureParam* GetParam() = 0;
  // The factor by which widgets multiply a step move of the position.
  virtual double GetStepMultiplier() = 0;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
