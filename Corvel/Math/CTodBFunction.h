#pragma once
// CTodBFunction: converts a linear gain into decibels within a lower and an upper limit, so that a gain of
// 0 gives a finite value on a curve display (the unlimited conversion is FunctionsLibrary::TodB). DSP code
// keeps one to turn gain responses into the dB curves it publishes. Stored items: doubles "mindB" and
// "maxdB".

#include "Corvel/Math/IFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

class CTodBFunction : public virtual Math::IFunction
{
public:
  // "{999F366A-274C-4bd8-9E5A-B14A2865C500}"
  static char const* const kClassID;

  // Limits -200 dB and +200 dB.
  CTodBFunction();
  CTodBFunction(double mindB, double maxdB);

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CTodBFunction() override;
  char const* GetClassID() const override;
  // 20 log10(x) raised to mindB (mindB itself for x <= 0 and not-a-number), then lowered to maxdB.
  double Evaluate(double x) const override;
  Math::IFunction* Clone() const override;
  // A missing limit becomes 0 on a complete stream (result false) and is kept on an incremental one.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  double GetMindB() const { return mMindB; }
  double GetMaxdB() const { return mMaxdB; }

private:
  double mMindB;
  double mMaxdB;
};

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel
