/*
 * Holds the single explicit instantiation of the formula object for each of its parameter, curve
 * and surface forms. It pairs with the header's extern template declarations, so a form added or
 * changed there needs the same arguments here.
 */
#include "Corvel/AppEngine/TParametrizedCaptureObject.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

template class TParametrizedCaptureObject<Math::IConstant, CConstantToCaptureParamAdapter,
                                          TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
template class TParametrizedCaptureObject<Math::IFunction, CConstCaptureCurve,
                                          TIConstCaptureObjectWrapper<Math::IFunction const&, IConstCurveInfo>>;
template class TParametrizedCaptureObject<Math::IBinaryFunction, CConstCaptureSurface,
                                          TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, IConstSurfaceInfo>>;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
