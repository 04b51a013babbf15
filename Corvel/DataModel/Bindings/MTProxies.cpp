/*
 * Holds the explicit instantiation definitions that match the extern template declarations in the
 * header, so the proxies' member code is generated here once for the sources that include it. A
 * definition and its declaration must agree in every template argument; a declaration left without
 * its definition can end in unresolved symbols at link time.
 */
#include "Corvel/DataModel/Bindings/MTProxies.h"

namespace Corvel {
namespace DataModel {

// An explicit instantiation compiles all members, called or not, so the interfaces and the holder
// must support every operation that the template uses.
template class TConstCaptureValueMTProxy<Objects::IConstCaptureParam, Objects::IConstParamInfo, double,
                                         Objects::CParamFloatValueHolder>;
template class TCaptureValueMTProxy<Objects::ICaptureParam, Objects::IConstCaptureParam, Objects::IConstParamInfo,
                                    double, Objects::CParamFloatValueHolder>;
template class TConstCaptureValueMTProxy<Objects::IConstCaptureString, Objects::IConstStringInfo, char const*,
                                         Objects::CStringValueHolder>;
template class TCaptureValueMTProxy<Objects::ICaptureString, Objects::IConstCaptureString, Objects::IConstStringInfo,
                                    char const*, Objects::CStringValueHolder>;
// Object proxies take the function or property interface where value proxies take a value type and
// a holder.
template class TConstObjectMTProxy<Objects::IConstCaptureCurve, Objects::IConstCurveInfo, Math::IFunction>;
template class TObjectMTProxy<Objects::ICaptureCurve, Objects::IConstCaptureCurve, Objects::IConstCurveInfo,
                              Math::IFunction>;
template class TConstObjectMTProxy<Objects::IConstCaptureSurface, Objects::IConstSurfaceInfo, Math::IBinaryFunction>;
template class TObjectMTProxy<Objects::ICaptureSurface, Objects::IConstCaptureSurface, Objects::IConstSurfaceInfo,
                              Math::IBinaryFunction>;
template class TConstObjectMTProxy<Objects::IConstCaptureCustomProperty, Objects::IConstCustomPropertyInfo,
                                   Objects::IDynamicPropertyValue>;
template class TObjectMTProxy<Objects::ICaptureCustomProperty, Objects::IConstCaptureCustomProperty,
                              Objects::IConstCustomPropertyInfo, Objects::IDynamicPropertyValue>;

} // namespace DataModel
} // namespace Corvel
