/*
 * Gives each two-variable library function its class identifier and makes its function object
 * known to the type registry. The template in the header supplies the behaviour; what differs per
 * function is the wrapped address, the identifier defined here and the registration below.
 * GetClassID returns the identifier, and a stored function is recreated from it through the
 * registry. A new function therefore needs a declaration in the header, a definition here and a
 * registration.
 */
#include "Corvel/Math/TBinaryFunction.h"

#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Math {

// The identifier is all that tells one stored function from another, because Serialize writes no
// content. Changing its text would cut existing stored data off from the class. The pointers are
// set to string literals at constant initialisation, before any registration code runs at load
// time.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Average>::kClassID = "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}";
// Equal arguments give y, which shows with signed zeros: Max(0.0, -0.0) is -0.0.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Max>::kClassID = "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Min>::kClassID = "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Sum>::kClassID = "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}";
// Argument order matters here, unlike in Sum: Difference(2, 5) is -3 and Difference(5, 2) is 3.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Difference>::kClassID = "{B32E9916-D75D-4a9f-B240-C07B49A87E16}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Product>::kClassID = "{6CD1764A-CCA1-4872-B522-E5D286388A08}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Power>::kClassID = "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}";
// Evaluate passes the result on without a check, so 1 / 0 reaches the caller as infinity and 0 / 0
// as not-a-number.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Division>::kClassID = "{B5669294-5F80-4c67-B405-5D4B61363532}";
// Not to be confused with Modulo below: Module(3, 4) is the vector length 5.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Module>::kClassID = "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Distance>::kClassID = "{9704DD1D-629D-45ea-AB62-D54657D47EC9}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Equality>::kClassID = "{63B8D979-D152-438a-87B6-B48231AA2B6E}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::NotEqual>::kClassID = "{BA4B3571-18B4-41af-90BE-C43889CFB186}";
// The strict and the inclusive comparisons part only at equality: LowerThan(2, 2) is 0.0,
// LowerThanEqual(2, 2) is 1.0.
template <> char const* const TBinaryFunction<&FunctionsLibrary::LowerThan>::kClassID = "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::kClassID = "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::GreaterThan>::kClassID = "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>::kClassID = "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}";
// Both operands arrive as finished values, so there is no short circuit as with the && operator.
// And(0.5, -2) is 1.0, since neither argument is zero.
template <> char const* const TBinaryFunction<&FunctionsLibrary::And>::kClassID = "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Or>::kClassID = "{31547569-62DE-4f2d-817B-E272ACD7E188}";
// Fractions are dropped before the division: Modulo(-7.9, 3.2) works on -7 and 3 and gives -1.
template <> char const* const TBinaryFunction<&FunctionsLibrary::Modulo>::kClassID = "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::X>::kClassID = "{665E9CCB-3130-40d1-A010-CF45501EF826}";
template <> char const* const TBinaryFunction<&FunctionsLibrary::Y>::kClassID = "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}";

} // namespace Math
} // namespace Corvel

// Registered with the type registry for IBinaryFunction when the program is loaded.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Average>,
                             Corvel::Math::IBinaryFunction);
// The macro is used outside the namespaces, so class, function and interface are all written with
// their full names. Without its registration a class would still work through GetInstance, but
// could not be recreated from stored data by its identifier.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Max>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Min>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Sum>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Difference>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Product>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Power>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Division>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Module>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Distance>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Equality>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::NotEqual>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::LowerThan>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::LowerThanEqual>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::GreaterThan>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::GreaterThanEqual>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::And>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Or>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Modulo>,
                             Corvel::Math::IBinaryFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::X>,
                             Corvel::Math::IBinaryFunction);
// The registrations follow the order of the definitions above, 21 of each, so a function left out
// of one list shows up when the two are compared.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Y>,
                             Corvel::Math::IBinaryFunction);
