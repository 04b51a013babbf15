/*
 * Combines the source curves into one aggregate and writes it to the destinations. The aggregate
 * is owned by the link and holds entries only while Update runs; SetAggregateFunction replaces it
 * and, unless the link is disabled or reacts to modifications only, recomputes at once.
 */
#include "Corvel/DataModel/Objects/CMultipleCaptureCurveLink.h"

#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunctionsOperation.h"

namespace Corvel {
namespace DataModel {

template class TMultipleCaptureObjectLink<Objects::IConstCaptureCurve, Objects::ICaptureCurve>;

namespace Objects {

CMultipleCaptureCurveLink::CMultipleCaptureCurveLink()
    : mAggregate(new Math::TFunctionsOperation<&Math::FunctionsLibrary::Sum>(0, 1))
{
}

CMultipleCaptureCurveLink::~CMultipleCaptureCurveLink()
{
  delete mAggregate;
}

void CMultipleCaptureCurveLink::SetAggregateFunction(Math::TNFunctionsAggregate<Math::IFunction> const* prototype)
{
  if (prototype == nullptr)
    return;
  // A clone owns its entries.
  Math::TNFunctionsAggregate<Math::IFunction>* aggregate = prototype->CloneAggregate();
  // The prototype may already hold functions; only its operation is wanted here.
  aggregate->SetCount(0);
  delete mAggregate;
  mAggregate = aggregate;
  if (mEnabled && !mTriggerOnModifyOnly)
    RunUpdate(nullptr);
}

void CMultipleCaptureCurveLink::Update(IConstCaptureCurve* changed)
{
  // Without sources the destinations keep their curves instead of receiving an empty result.
  if (mSources.empty())
    return;
  mAggregate->SetCount(static_cast<int>(mSources.size()));
  int index = 0;
  // All sources are copied before the first write, so a destination that is also a source cannot
  // alter the result halfway.
  for (CItem const& item : mSources)
    mAggregate->SetFunction(index++, item.mSource->GetValue().Clone());
  // By index: writing a destination may run listeners that add destinations.
  for (size_t i = 0; i < mDestinations.size(); ++i)
  {
    ICaptureCurve* destination = mDestinations[i];
    // The object whose change started this update is not written back to.
    if (static_cast<IConstCaptureCurve*>(destination) != changed)
      destination->SetValue(*mAggregate);
  }
  // The copies are deleted.
  mAggregate->SetCount(0);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
