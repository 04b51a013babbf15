#pragma once
// CParamsValues: a vector of doubles whose size is fixed at construction, the usual holder of a filter's
// output parameter values and of a legacy preset's values. Out-of-range reads give 0.0 and out-of-range
// writes are ignored.

#include <memory>

#include "Corvel/Containers/IValueVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CParamsValues : public virtual Containers::IValueVector<double>
{
public:
  // count values copied from values, or 0.0 when values is null; a count below 1 gives an empty vector.
  explicit CParamsValues(int count = 0, double const* values = nullptr);
  explicit CParamsValues(Containers::IConstValueVector<double> const& other);
  CParamsValues(CParamsValues const& other);
  // Takes the other's count and values.
  CParamsValues& operator=(CParamsValues const& other);
  ~CParamsValues() override;

  int GetCount() const override { return mCount; }
  double GetValue(int index) const override;
  void SetValue(int index, double value) override;

private:
  int mCount;
  std::unique_ptr<double[]> mValues;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
