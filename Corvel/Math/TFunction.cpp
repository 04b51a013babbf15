/*
 * Gives each one-variable library function its class identifier and makes its function object
 * known to the type registry under IFunction. The instances differ in the library function they
 * wrap, so each needs its own identifier for a stored tree of functions to be rebuilt with the
 * right classes. The definitions come first and the registrations follow in the same order. A
 * function added to the library needs an entry in both lists before it can be stored and loaded
 * again.
 */
#include "Corvel/Math/TFunction.h"

#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Math {

// Identity is the shared fallback of the compositions (SharedIdentity) and the pair
// GetMappingFunctions returns for a linear curve. Like the other identifiers, this text must stay
// as it is, because stored data refers to the class by it. It is a constant-initialised literal,
// ready before the registrations run at load time.
template <> char const* const TFunction<&FunctionsLibrary::Identity>::kClassID = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
template <> char const* const TFunction<&FunctionsLibrary::Negate>::kClassID = "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}";
template <> char const* const TFunction<&FunctionsLibrary::Square>::kClassID = "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}";
// A negative argument gives 0 rather than not-a-number, so Square does not undo it there: -4
// becomes 0 and stays 0.
template <> char const* const TFunction<&FunctionsLibrary::SquareRoot>::kClassID = "{9BA5267D-D300-4315-8C25-BDF46423F139}";
template <> char const* const TFunction<&FunctionsLibrary::Exp>::kClassID = "{40211AEA-B310-4254-BE94-B7E5B99CE707}";
template <> char const* const TFunction<&FunctionsLibrary::Log>::kClassID = "{7367BBAB-A156-48b9-A512-4F1912C56839}";
// The eight Norm functions form four pairs of inverses, and each one maps 0 to 0 and 1 to 1. For
// NormExp, 2^0 - 1 = 0 and 2^1 - 1 = 1, so a normalised range keeps its end points and only the
// path between them bends.
template <> char const* const TFunction<&FunctionsLibrary::NormExp>::kClassID = "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}";
// Undoes NormExp outside 0..1 as well: NormLog(3) = log2(4) = 2, and NormExp(2) = 4 - 1 = 3.
template <> char const* const TFunction<&FunctionsLibrary::NormLog>::kClassID = "{94E073D9-BACD-49be-B08C-A70980F5E84E}";
template <> char const* const TFunction<&FunctionsLibrary::NormExp1>::kClassID = "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}";
template <> char const* const TFunction<&FunctionsLibrary::NormLog1>::kClassID = "{10DF14BD-357A-4458-905B-369AD2FD8B21}";
template <> char const* const TFunction<&FunctionsLibrary::NormExp2>::kClassID = "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}";
template <> char const* const TFunction<&FunctionsLibrary::NormLog2>::kClassID = "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}";
// The larger the constant, the stronger the bend: at 0.5 NormExp gives about 0.414, NormExp1
// 0.232, NormExp2 0.09 and NormExp3 0.031.
template <> char const* const TFunction<&FunctionsLibrary::NormExp3>::kClassID = "{F9CA1474-22AE-400b-AFC8-D9A077738A81}";
template <> char const* const TFunction<&FunctionsLibrary::NormLog3>::kClassID = "{7F4CF089-3DF2-40e4-83F3-736603B40160}";
// TodB and FromdB are inverses for positive x: TodB(10) is 20 and FromdB(20) is 10. No lower limit
// is applied, so TodB(0.001) is -60 and smaller values go further down.
template <> char const* const TFunction<&FunctionsLibrary::TodB>::kClassID = "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}";
template <> char const* const TFunction<&FunctionsLibrary::FromdB>::kClassID = "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}";
// Any non-zero argument counts as true, so Not(0.5) is 0.0 and Not(0) is 1.0.
template <> char const* const TFunction<&FunctionsLibrary::Not>::kClassID = "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}";
template <> char const* const TFunction<&FunctionsLibrary::Cos>::kClassID = "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}";
template <> char const* const TFunction<&FunctionsLibrary::Sin>::kClassID = "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}";
template <> char const* const TFunction<&FunctionsLibrary::Tan>::kClassID = "{4E0F4888-B561-4e5a-9563-315B667D1E18}";
template <> char const* const TFunction<&FunctionsLibrary::Cosh>::kClassID = "{83C7C189-D7BB-4b92-899F-892D82545E44}";
template <> char const* const TFunction<&FunctionsLibrary::Sinh>::kClassID = "{07429AE8-D018-4df8-B2F3-C9534773818F}";
template <> char const* const TFunction<&FunctionsLibrary::Tanh>::kClassID = "{37350F24-0D6A-43ac-BAF2-EC78838DA237}";
// Floor, Ceil and Round differ most visibly on negative halves: -2.5 gives -3, -2 and -3, while
// 2.5 gives 2, 3 and 3.
template <> char const* const TFunction<&FunctionsLibrary::Floor>::kClassID = "{D40F8690-718C-4618-8C0F-0557C0DE4093}";
template <> char const* const TFunction<&FunctionsLibrary::Ceil>::kClassID = "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}";
template <> char const* const TFunction<&FunctionsLibrary::Round>::kClassID = "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}";
template <> char const* const TFunction<&FunctionsLibrary::Abs>::kClassID = "{7D162F87-5903-4052-9DE6-1A40211A5812}";

} // namespace Math
} // namespace Corvel

// Registered with the type registry for IFunction when the program is loaded.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Identity>,
                             Corvel::Math::IFunction);
// Full names are needed because the macro stands outside the namespaces. The second argument is
// the interface the class is registered for; the two-variable classes use IBinaryFunction instead.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Negate>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::SquareRoot>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Exp>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Log>,
                             Corvel::Math::IFunction);
// Both halves of a response-curve pair are registered as classes of their own. Nothing here links
// a curve to its inverse; that pairing is made in the switch of GetMappingFunctions.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormExp>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormLog>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormExp1>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormLog1>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormExp2>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormLog2>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormExp3>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::NormLog3>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::TodB>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::FromdB>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Not>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Cos>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Sin>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Tan>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Cosh>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Sinh>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Tanh>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Floor>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Ceil>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Round>,
                             Corvel::Math::IFunction);
// Closes the list of 27 registrations, one for each identifier defined above.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Abs>,
                             Corvel::Math::IFunction);
