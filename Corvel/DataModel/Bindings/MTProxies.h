/*
 * Gives the proxy instantiations short names in Objects and tells including sources to rely on
 * instantiations made elsewhere. The typedefs only name the types; the extern declarations further
 * down keep each includer from generating the member code again. A new kind of proxy therefore
 * needs a typedef and an extern declaration here, and a matching definition in the source file.
 */
#pragma once
// The ten multi-thread proxies: read-only and read-write, for parameters and strings (value proxies,
// TCaptureValueMTProxy.h) and for curves, surfaces and custom properties (object proxies,
// TObjectMTProxy.h). Each is built from (source, user-side invoker or null, source-side invoker).

#include "Corvel/DataModel/Bindings/CValueHolders.h"
#include "Corvel/DataModel/Bindings/TCaptureValueMTProxy.h"
#include "Corvel/DataModel/Bindings/TObjectMTProxy.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

// CParamFloatValueHolder is used for both copies in the proxy, the user's and the pending one, so
// its comparison decides whether a source change is posted.
typedef TConstCaptureValueMTProxy<IConstCaptureParam, IConstParamInfo, double, CParamFloatValueHolder>
    CConstCaptureParamMTProxy;
// The writable interface comes first; the other arguments are passed on to the read-only base.
// Example: the user's copy is 0.2 and SetValue(0.5) is called. The copy becomes 0.5 and the source
// is set on its own thread. If the source keeps 0.5, its notification finds equal copies and posts
// nothing; if it clamps to 0.4, the copies differ and an update to 0.4 is posted.
typedef TCaptureValueMTProxy<ICaptureParam, IConstCaptureParam, IConstParamInfo, double, CParamFloatValueHolder>
    CCaptureParamMTProxy;
typedef TConstCaptureValueMTProxy<IConstCaptureString, IConstStringInfo, char const*, CStringValueHolder>
    CConstCaptureStringMTProxy;
// A text write hands the caller's pointer to the source thread. The text must stay valid until
// SetValue returns, which is enough because the user thread waits for the write.
typedef TCaptureValueMTProxy<ICaptureString, IConstCaptureString, IConstStringInfo, char const*, CStringValueHolder>
    CCaptureStringMTProxy;
typedef TConstObjectMTProxy<IConstCaptureCurve, IConstCurveInfo, Math::IFunction> CConstCaptureCurveMTProxy;
typedef TObjectMTProxy<ICaptureCurve, IConstCaptureCurve, IConstCurveInfo, Math::IFunction> CCaptureCurveMTProxy;
typedef TConstObjectMTProxy<IConstCaptureSurface, IConstSurfaceInfo, Math::IBinaryFunction>
    CConstCaptureSurfaceMTProxy;
typedef TObjectMTProxy<ICaptureSurface, IConstCaptureSurface, IConstSurfaceInfo, Math::IBinaryFunction>
    CCaptureSurfaceMTProxy;
typedef TConstObjectMTProxy<IConstCaptureCustomProperty, IConstCustomPropertyInfo, IDynamicPropertyValue>
    CConstCaptureCustomPropertyMTProxy;
typedef TObjectMTProxy<ICaptureCustomProperty, IConstCaptureCustomProperty, IConstCustomPropertyInfo,
                       IDynamicPropertyValue>
    CCaptureCustomPropertyMTProxy;

} // namespace Objects

// These declarations stand in DataModel, not in Objects, because an explicit instantiation must be
// in a namespace that encloses its template. Hence the Objects:: qualifiers that the typedefs do
// without.
extern template class TConstCaptureValueMTProxy<Objects::IConstCaptureParam, Objects::IConstParamInfo, double,
                                                Objects::CParamFloatValueHolder>;
extern template class TCaptureValueMTProxy<Objects::ICaptureParam, Objects::IConstCaptureParam,
                                           Objects::IConstParamInfo, double, Objects::CParamFloatValueHolder>;
extern template class TConstCaptureValueMTProxy<Objects::IConstCaptureString, Objects::IConstStringInfo, char const*,
                                                Objects::CStringValueHolder>;
extern template class TCaptureValueMTProxy<Objects::ICaptureString, Objects::IConstCaptureString,
                                           Objects::IConstStringInfo, char const*, Objects::CStringValueHolder>;
extern template class TConstObjectMTProxy<Objects::IConstCaptureCurve, Objects::IConstCurveInfo, Math::IFunction>;
extern template class TObjectMTProxy<Objects::ICaptureCurve, Objects::IConstCaptureCurve, Objects::IConstCurveInfo,
                                     Math::IFunction>;
extern template class TConstObjectMTProxy<Objects::IConstCaptureSurface, Objects::IConstSurfaceInfo,
                                          Math::IBinaryFunction>;
extern template class TObjectMTProxy<Objects::ICaptureSurface, Objects::IConstCaptureSurface,
                                     Objects::IConstSurfaceInfo, Math::IBinaryFunction>;
extern template class TConstObjectMTProxy<Objects::IConstCaptureCustomProperty, Objects::IConstCustomPropertyInfo,
                                          Objects::IDynamicPropertyValue>;
extern template class TObjectMTProxy<Objects::ICaptureCustomProperty, Objects::IConstCaptureCustomProperty,
                                     Objects::IConstCustomPropertyInfo, Objects::IDynamicPropertyValue>;

} // namespace DataModel
} // namespace Corvel
