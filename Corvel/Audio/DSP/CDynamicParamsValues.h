#pragma once
// CDynamicParamsValues: a vector of doubles that its owner resizes (property sets, aggregate items). Values
// are read and written without an index check: the owner sizes the vector first. Values added by a resize
// read 0.0.

#include "Corvel/Containers/IValueVector.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CDynamicParamsValues : public virtual Containers::IValueVector<double>
{
public:
  typedef Core::TDynamicVector<double, Core::CStepGrowthStrategy, Core::TMemoryCopier> Vector;

  // count values copied from values, or 0.0 when values is null.
  explicit CDynamicParamsValues(int count = 0, double const* values = nullptr);
  CDynamicParamsValues(CDynamicParamsValues const& other);
  // Takes the other's values; the capacity never shrinks.
  CDynamicParamsValues& operator=(CDynamicParamsValues const& other);
  ~CDynamicParamsValues() override;

  int GetCount() const override { return mValues.GetSize(); }
  double GetValue(int index) const override { return mValues[index]; }
  void SetValue(int index, double value) override { mValues[index] = value; }

  // Sets the number of values, keeping the first ones; shrink lets the capacity follow a smaller count
  // (by the step rule). Allocates only when the count passes the capacity.
  void SetCount(int count, bool shrink = false);
  Vector& GetVector() { return mValues; }
  Vector const& GetVector() const { return mValues; }

private:
  Vector mValues;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
