#pragma once
// CParamControl: the parameter control of knobs, sliders, buttons and pads. Positions written with
// SetPosition are limited to 0..1, turned into a value by the configuration (quantised, reversed,
// response curve, scale, snapped to the type) and written to the parameter; the control's position then
// follows through the parameter's value-changed event. A disabled control ignores SetPosition and
// ResetToDefault; gestures work either way.
//
// Fine mode multiplies the positions count by the fine ratio (skin attribute "fine_ratio", 10 by
// default), so a drag moves in finer steps; a discrete parameter that cannot hold that many positions
// stays out of fine mode.
//
// A gesture the control began on its parameter is ended when the control is destroyed or connected to
// another parameter, so the parameter (and the host's automation) is never left in a gesture.
//
// The parameter is not owned and must outlive the control. No locks: used on the widgets' thread.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CBaseParamViewer.h"
#include "Corvel/DataModel/Controls/IParamControl.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CParamControl : public CBaseParamViewer, public virtual IParamControl,
                      public virtual Core::TIConnect<Objects::ICaptureParam>
{
public:
  static constexpr double kStepMultiplier = 5.0;
  static constexpr int kDefaultFineRatio = 10;

  // param must not be null.
  explicit CParamControl(Objects::ICaptureParam* param);
  ~CParamControl() override;

  void Enable(bool enabled) override;
  bool IsEnabled() override { return mEnabled; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  // Controls param from now on; null is ignored.
  void Connect(Objects::ICaptureParam* param) override;
  void BeginCapture() override;
  void SetPosition(double position) override;
  void ResetToDefault() override;
  void EndCapture() override;
  Objects::ICaptureParam* GetParam() override { return mControlledParam; }
  double GetStepMultiplier() override { return mStepMultiplier; }
  void SetFineMode(bool on) override;
  bool IsFineMode() override { return mFineMode; }
  // Below 1 stores 1.
  void SetFineRatio(int ratio) override;
  int GetFineRatio() override { return mFineRatio; }
  void BeginPositionCapture() override;
  void EndPositionCapture() override;

private:
  bool mEnabled;
  Core::CEventProvider mEnableChangedEvent;
  Objects::ICaptureParam* mControlledParam;
  double mStepMultiplier;
  int32_t mFineRatio;
  bool mFineMode;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
