#pragma once
// CFilterCascadeGainResponse: the magnitude response, as a linear ratio at a frequency in Hz, of a cascade
// of biquad sections preceded, for a cascade of odd order, by one first-order section. The multiband
// processor fills one per crossover split from its filter coefficients and the sample rate, and draws the
// bands' response curves from them (in dB through CTodBFunction).
//
// Stored items: "biquads" (object: int "filterCount", then objects "filter0", "filter1", ... each holding
// a CBiquadGain's items), bool "useOddStage", "oddFilter" (object: the CMonoQuadGain's items). A default
// cascade has no section and the odd stage off: its value is 1 everywhere.

#include "Corvel/Audio/DSP/Functions/CBiquadFrequencyResponse.h"
#include "Corvel/Audio/DSP/Functions/CMonoQuadFrequencyResponse.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
  using CBiquads = Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  // "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}"
  static char const* const kClassID;

  CFilterCascadeGainResponse();
  CFilterCascadeGainResponse(CFilterCascadeGainResponse const& other);
  CFilterCascadeGainResponse& operator=(CFilterCascadeGainResponse const& other);

  // Writes "biquads", "useOddStage" and "oddFilter"; true only when all three succeed.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CFilterCascadeGainResponse() override;
  char const* GetClassID() const override;
  // The odd stage's gain (when used) times every biquad's gain, in processing order.
  double Evaluate(double f) const override;
  Math::IFunction* Clone() const override;
  // Reads "biquads" (resized to the stored "filterCount"), "useOddStage" (false when missing from a
  // complete stream) and "oddFilter". True when all three were read, otherwise the stream's incremental
  // flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // The second-order sections, in processing order, filled by the owner.
  CBiquads& GetBiquads() { return mBiquads; }
  CBiquads const& GetBiquads() const { return mBiquads; }
  bool GetUseOddStage() const { return mUseOddStage; }
  void SetUseOddStage(bool use) { mUseOddStage = use; }
  CMonoQuadGain& GetOddFilter() { return mOddFilter; }
  CMonoQuadGain const& GetOddFilter() const { return mOddFilter; }

private:
  CBiquads mBiquads;
  bool mUseOddStage;
  CMonoQuadGain mOddFilter;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel
