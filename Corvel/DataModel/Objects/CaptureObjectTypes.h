/*
 * Gives short names to instantiations of two interface templates and attaches a name and an
 * identifier to each by specializing TInterfaceIdentity. The typedefs fix the value type and
 * description type of a kind, and the macro then produces one specialization per typedef, so
 * generic code can get both texts from the interface type alone. A further kind needs a pair of
 * typedefs and a pair of macro lines.
 */
#pragma once
// The five kinds of capture objects (parameter, curve, surface, string, custom property), each with a
// read-only and a writable interface, and the names and identifiers under which the type registry knows
// those interfaces, so that a holder of model objects can tell an object's kind and whether it is writable.

#include "Corvel/DataModel/Objects/ICurveInfo.h"
#include "Corvel/DataModel/Objects/ICustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/IParamInfo.h"
#include "Corvel/DataModel/Objects/IStringInfo.h"
#include "Corvel/DataModel/Objects/ISurfaceInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

// The first argument is the value type, the second the description. Both typedefs of a pair name
// the same read-only description, so they differ only in the template used.
typedef TIConstCaptureObject<double, IConstParamInfo> IConstCaptureParam;
typedef TICaptureObject<double, IConstParamInfo> ICaptureParam;
// The value type is a reference to an interface, so an implementation of any class can stand
// behind it without slicing.
typedef TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo> IConstCaptureCurve;
typedef TICaptureObject<Math::IFunction const&, IConstCurveInfo> ICaptureCurve;
typedef TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo> IConstCaptureSurface;
typedef TICaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo> ICaptureSurface;
typedef TIConstCaptureObject<char const*, IConstStringInfo> IConstCaptureString;
typedef TICaptureObject<char const*, IConstStringInfo> ICaptureString;
typedef TIConstCaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo> IConstCaptureCustomProperty;
typedef TICaptureObject<IDynamicPropertyValue const&, IConstCustomPropertyInfo> ICaptureCustomProperty;

} // namespace Objects
} // namespace DataModel

namespace Runtime {

// Uses must stand in namespace Runtime, beside the template being specialized, and supply the
// closing semicolon. The macro adds DataModel::Objects, so the interface is given by its short
// name. A typedef is only an alias: two with the same template arguments would define one
// specialization twice and fail to compile.
#define CORVEL_CAPTURE_INTERFACE_IDENTITY(Interface, name, identifier)   \
  template <>                                                            \
  struct TInterfaceIdentity<DataModel::Objects::Interface>               \
  {                                                                      \
    static char const* GetInterfaceID() { return identifier; }           \
    static char const* GetName() { return name; }                        \
  }

// The read-only and writable interfaces of a kind have different identifiers, so the identifier
// alone tells them apart.
CORVEL_CAPTURE_INTERFACE_IDENTITY(IConstCaptureParam, "IConstCaptureParam", "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(ICaptureParam, "ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(IConstCaptureCurve, "IConstCaptureCurve", "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(ICaptureCurve, "ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(IConstCaptureSurface, "IConstCaptureSurface", "{72BCFC64-1048-4321-BA13-3A56808BD2F3}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(ICaptureSurface, "ICaptureSurface", "{98B642F9-935C-4f63-94FD-66A23E6E11B2}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(IConstCaptureString, "IConstCaptureString", "{30196F3F-B5D5-4571-930A-83D3F0E32D16}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(ICaptureString, "ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(IConstCaptureCustomProperty, "IConstCaptureCustomProperty",
                                  "{3DBC9638-F75F-40c4-866D-74377031ECC8}");
CORVEL_CAPTURE_INTERFACE_IDENTITY(ICaptureCustomProperty, "ICaptureCustomProperty",
                                  "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}");

#undef CORVEL_CAPTURE_INTERFACE_IDENTITY

} // namespace Runtime
} // namespace Corvel
