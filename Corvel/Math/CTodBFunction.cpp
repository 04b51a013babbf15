/*
 * Computes 20 log10 of a gain and clamps it between two stored limits, which are set at
 * construction or by loading. Cloning and saving carry just these two limits, as evaluation
 * changes no state.
 */
#include "Corvel/Math/CTodBFunction.h"

#include <cmath>

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

char const* const CTodBFunction::kClassID = "{999F366A-274C-4bd8-9E5A-B14A2865C500}";

CTodBFunction::CTodBFunction() : mMindB(-200.0), mMaxdB(200.0) {}

CTodBFunction::CTodBFunction(double mindB, double maxdB) : mMindB(mindB), mMaxdB(maxdB) {}

CTodBFunction::~CTodBFunction() {}

bool CTodBFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Both writes run before the results are combined, so a failed first one does not skip the
  // second.
  const bool minWritten = stream.WriteDouble("mindB", mMindB);
  const bool maxWritten = stream.WriteDouble("maxdB", mMaxdB);
  return minWritten && maxWritten;
}

char const* CTodBFunction::GetClassID() const { return kClassID; }

double CTodBFunction::Evaluate(double x) const
{
  // Starting at the lower limit covers every input that fails the test below, so log10 never sees
  // zero or a negative number.
  double value = mMindB;
  if (x > 0.0)
  {
    // With the default limits a gain of 0.1 gives -20, while 1e-12 gives -240 and is raised to
    // -200.
    value = 20.0 * std::log10(x);
    if (value < mMindB)
      value = mMindB;
  }
  // The upper limit comes last: with mindB > maxdB every result is maxdB.
  if (value > mMaxdB)
    value = mMaxdB;
  return value;
}

Math::IFunction* CTodBFunction::Clone() const { return new CTodBFunction(mMindB, mMaxdB); }

bool CTodBFunction::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  const bool minRead = stream.ReadDouble("mindB", mMindB);
  if (!minRead && !incremental)
    mMindB = 0.0;
  const bool maxRead = stream.ReadDouble("maxdB", mMaxdB);
  if (!maxRead && !incremental)
    mMaxdB = 0.0;
  // If a complete stream lacks both limits, both are now 0 and Evaluate returns 0 for every gain.
  return (minRead && maxRead) || incremental;
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CTodBFunction, Corvel::Math::IFunction);
