#pragma once
// CParamViewerConfig: the mapping between a parameter's values and the positions (0..1) of a widget's
// axis. Value to position: normalise (log scale, the description's position mapper or linear), apply the
// inverse response curve, reverse, quantise to the zoomed positions, then zoom and offset; position to
// value runs the same steps backwards and snaps the value to the parameter type.
//
// The configuration follows its description: a change of the description reloads the range and gives a
// discrete parameter its natural positions count again (a real parameter keeps a configured count). Every
// change of the mapping fires the configuration-changed event. The description and the response
// functions are borrowed and must outlive the configuration. No locks: used on the widgets' thread.

#include <cstdint>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Controls/IParamViewerConfig.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CParamViewerConfig : public virtual IParamViewerConfig
{
public:
  // Follows info (which must outlive the configuration or be replaced with SetParamInfo).
  explicit CParamViewerConfig(Objects::IConstParamInfo const& info);
  CParamViewerConfig(CParamViewerConfig const&) = delete;
  CParamViewerConfig& operator=(CParamViewerConfig const&) = delete;
  ~CParamViewerConfig() override;

  void SetReverse(bool reverse) override;
  bool IsReversed() const override { return mReverse; }
  Core::IEventProvider& GetReverseChangedEvent() override { return mReverseChangedEvent; }
  Objects::IConstParamInfo const& GetParamInfo() const override { return *mParamInfo; }
  void SetResponseCurve(int code) override;
  // A null function stands for the identity.
  void SetMappingFunctions(Math::IFunction const* function, Math::IFunction const* inverse) override;
  void SetLogScale(bool logScale) override;
  void SetUseParameterCurve(bool use) override;
  // Below 1 (or not a finite number) stores 1.
  void SetZoom(double zoom) override;
  double GetZoom() const override { return mZoom; }
  // Not a finite number stores 0.
  void SetOffset(double offset) override;
  double GetOffset() const override { return mOffset; }
  void EnablePositionsZoom(bool enable) override;
  bool IsPositionsZoomEnabled() const override { return mPositionsZoomEnabled; }
  void SetPositionsZoomBaseFactor(int factor) override;
  void SetMaxPositionsZoom(int maximum) override;
  void SetPositionsCount(int count) override;
  int GetPositionsCount() const override { return mPositionsCount; }
  int GetZoomedPositionsCount() const override;
  double GetZoomedPositionsSpan() const override;
  void ResetPositionsCount() override;
  double GetDefaultPosition(bool clamp) const override;
  double GetStartPosition(bool clamp) const override;
  double GetEndPosition(bool clamp) const override;
  double ValueToPosition(double value, bool clamp) const override;
  double PositionToValue(double position) const override;
  Core::IEventProvider& GetConfigChangedEvent() override { return mConfigChangedEvent; }
  Core::IEventProvider& GetZoomChangedEvent() override { return mZoomChangedEvent; }
  Core::IEventProvider& GetOffsetChangedEvent() override { return mOffsetChangedEvent; }
  Core::IEventProvider& GetParamInfoChangedEvent() override { return mParamInfoChangedEvent; }
  // Sets the positions count without notifying (discrete types: at most the natural count; 0 stores 1,
  // below -1 stores -1).
  virtual void ApplyPositionsCount(int count);

  // Follows info from now on: reloads it, then fires the parameter-info-changed event.
  void SetParamInfo(Objects::IConstParamInfo const& info);

  // The natural positions count of a description: real -1, integer the number of whole values in the
  // range, boolean and two-state 2, other types -1.
  static int GetNaturalPositionsCount(Objects::IConstParamInfo const& info);

private:
  void LoadParamInfo();
  double GetPositionsZoomFactor() const;

  int32_t mPositionsCount;
  bool mReverse;
  bool mLogScale;
  Objects::IConstParamInfo const* mParamInfo;
  Core::CEventProvider mReverseChangedEvent;
  Core::CEventProvider mZoomChangedEvent;
  Core::CEventProvider mOffsetChangedEvent;
  Core::CEventProvider mConfigChangedEvent;
  Core::CEventProvider mParamInfoChangedEvent;
  Math::IFunction const* mResponseFunction;
  Math::IFunction const* mInverseResponseFunction;
  double mZoom;
  double mOffset;
  double mPositionsZoomBaseFactor;
  double mMaxPositionsZoom;
  double mMin;
  double mMax;
  double mInverseRange;     // 1 / (max - min), 0 for an empty range
  double mInverseLogRatio;  // 1 / ln (max / min), 0 when min is 0 or max equals min
  double mRatio;            // max / min, 0 when min is 0
  bool mLogRange;           // min and max on one side of 0 and different: the log scale applies
  double mZoomOffset;       // (zoom - 1) * offset
  double mInverseZoom;
  Core::TCommand<CParamViewerConfig> mInfoListener;
  bool mPositionsZoomEnabled;
  bool mUseParameterCurve;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
