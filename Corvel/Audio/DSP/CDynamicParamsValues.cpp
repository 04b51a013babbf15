/*
 * Stores parameter values in a resizable vector, and fills the places a resize adds with 0.0.
 */
#include "Corvel/Audio/DSP/CDynamicParamsValues.h"

namespace Corvel {
namespace Audio {
namespace DSP {

CDynamicParamsValues::CDynamicParamsValues(int count, double const* values) : mValues(count > 0 ? count : 0)
{
  // A non-null values must point to at least count doubles.
  if (values != nullptr)
    for (int i = 0; i < mValues.GetSize(); ++i)
      mValues[i] = values[i];
}

CDynamicParamsValues::CDynamicParamsValues(CDynamicParamsValues const& other) : mValues(other.mValues) {}

CDynamicParamsValues& CDynamicParamsValues::operator=(CDynamicParamsValues const& other)
{
  mValues = other.mValues;
  return *this;
}

CDynamicParamsValues::~CDynamicParamsValues() = default;

void CDynamicParamsValues::SetCount(int count, bool shrink)
{
  if (count < 0)
    count = 0;
  const int oldCount = mValues.GetSize();
  mValues.SetSize(count, shrink);
  // Runs only after growth: from 2 to 5 it sets indexes 2, 3 and 4.
  for (int i = oldCount; i < count; ++i)
    mValues[i] = 0.0;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
