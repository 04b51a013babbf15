#pragma once
// CMultipleCaptureCurveLink: builds a curve from several curves with a function operation (sum by
// default; difference, product or quotient through SetAggregateFunction), folded from the left over the
// source curves in source order. Each recomputation fills the held aggregate with copies of the current
// source curves, hands it to every destination (which keeps its own copy) and empties it again.

#include "Corvel/DataModel/TMultipleCaptureObjectLink.h"
#include "Corvel/Math/TNFunctionsAggregate.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  // An empty sum that owns its entries.
  CMultipleCaptureCurveLink();
  ~CMultipleCaptureCurveLink() override;

  // Holds an empty copy of prototype (the caller keeps the prototype); null is ignored.
  void SetAggregateFunction(Math::TNFunctionsAggregate<Math::IFunction> const* prototype);

protected:
  void Update(IConstCaptureCurve* changed) override;

private:
  Math::TNFunctionsAggregate<Math::IFunction>* mAggregate;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
