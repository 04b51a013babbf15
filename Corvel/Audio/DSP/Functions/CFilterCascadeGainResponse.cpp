/*
 * Multiplies the gains of filter sections in series into one magnitude response, and copies,
 * stores and reloads the set. Each section carries its own coefficients and reciprocal sample
 * rate, so whoever fills the cascade must set both on every biquad and, when it is used, on the
 * odd stage.
 */
#include "Corvel/Audio/DSP/Functions/CFilterCascadeGainResponse.h"

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/TVectorSerializer.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Functions {

char const* const CFilterCascadeGainResponse::kClassID = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";

// The flag must start false: a default CMonoQuadGain has gain 0 and would pull the whole product
// to 0.
CFilterCascadeGainResponse::CFilterCascadeGainResponse() : mUseOddStage(false) {}

// Members are listed by hand here and in operator=, so a new field must be added to both or copies
// and clones lose it.
CFilterCascadeGainResponse::CFilterCascadeGainResponse(CFilterCascadeGainResponse const& other)
    : mBiquads(other.mBiquads), mUseOddStage(other.mUseOddStage), mOddFilter(other.mOddFilter)
{
}

CFilterCascadeGainResponse& CFilterCascadeGainResponse::operator=(CFilterCascadeGainResponse const& other)
{
  if (this != &other)
  {
    mBiquads = other.mBiquads;
    mUseOddStage = other.mUseOddStage;
    mOddFilter = other.mOddFilter;
  }
  return *this;
}

CFilterCascadeGainResponse::~CFilterCascadeGainResponse() {}

char const* CFilterCascadeGainResponse::GetClassID() const { return kClassID; }

// Linear gains multiply where dB would add: an odd stage at 0.707 and one biquad at 0.707 give
// 0.5, about -6 dB.
double CFilterCascadeGainResponse::Evaluate(double f) const
{
  double gain = mUseOddStage ? mOddFilter.Evaluate(f) : 1.0;
  const int count = mBiquads.GetSize();
  for (int i = 0; i < count; ++i)
    gain *= mBiquads[i].Evaluate(f);
  return gain;
}

Math::IFunction* CFilterCascadeGainResponse::Clone() const { return new CFilterCascadeGainResponse(*this); }

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteObject("biquads", Serialization::TVectorSerializer<CBiquads>(&mBiquads, "filter"));
  result = stream.WriteBool("useOddStage", mUseOddStage) && result;
  // Written even when the odd stage is off, because DeSerialize counts a missing "oddFilter" as a
  // failed read.
  result = stream.WriteObject("oddFilter", mOddFilter) && result;
  return result;
}

bool CFilterCascadeGainResponse::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  // Reads straight into mBiquads, so a later failure leaves the sections already changed; nothing
  // is rolled back.
  Serialization::TDynamicVectorDeSerializer<CBiquads> biquadsReader(&mBiquads, "filter");
  bool result = stream.ReadObject("biquads", biquadsReader);
  const bool oddStageRead = stream.ReadBool("useOddStage", mUseOddStage);
  if (!oddStageRead && !incremental)
    mUseOddStage = false;
  result = oddStageRead && result;
  result = stream.ReadObject("oddFilter", mOddFilter) && result;
  return result || incremental;
}

} // namespace Functions
} // namespace DSP
} // namespace Audio
} // namespace Corvel

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::DSP::Functions::CFilterCascadeGainResponse, Corvel::Math::IFunction);
