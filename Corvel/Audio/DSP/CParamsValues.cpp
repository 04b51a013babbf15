/*
 * Stores a fixed number of doubles on the heap, with no allocation at all for an empty vector. The
 * copying constructors delegate to the sizing one, so a negative count is turned into 0 in one
 * place.
 */
#include "Corvel/Audio/DSP/CParamsValues.h"

namespace Corvel {
namespace Audio {
namespace DSP {

CParamsValues::CParamsValues(int count, double const* values) : mCount(count > 0 ? count : 0)
{
  if (mCount > 0)
  {
    // The trailing parentheses zero the array, which is what remains when values is null.
    mValues.reset(new double[mCount]());
    if (values != nullptr)
      for (int i = 0; i < mCount; ++i)
        mValues[i] = values[i];
  }
}

CParamsValues::CParamsValues(Containers::IConstValueVector<double> const& other) : CParamsValues(other.GetCount())
{
  for (int i = 0; i < mCount; ++i)
    mValues[i] = other.GetValue(i);
}

CParamsValues::CParamsValues(CParamsValues const& other) : CParamsValues(other.mCount, other.mValues.get()) {}

CParamsValues& CParamsValues::operator=(CParamsValues const& other)
{
  if (this != &other)
  {
    // The copy is made before anything changes: if its allocation throws, this vector keeps its
    // old count and values.
    CParamsValues copy(other);
    mCount = copy.mCount;
    mValues.swap(copy.mValues);
  }
  return *this;
}

CParamsValues::~CParamsValues() = default;

double CParamsValues::GetValue(int index) const
{
  return index >= 0 && index < mCount ? mValues[index] : 0.0;
}

void CParamsValues::SetValue(int index, double value)
{
  if (index >= 0 && index < mCount)
    mValues[index] = value;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
