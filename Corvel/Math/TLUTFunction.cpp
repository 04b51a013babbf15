/*
 * Fixes which lookup-table functions exist as storable classes: each listed pair of function
 * template and table type gets a class identifier, one compiled instance and a registration under
 * IFunction. The member bodies are in the header, which declares the instances extern so that
 * other sources link to the code generated here. A new pair needs an entry in all three groups.
 */
#include "Corvel/Math/TLUTFunction.h"

#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Math {

template <> char const* const TLUTFunction<CFloatNearestTable>::kClassID = "{231C870E-FE12-41c6-8C0D-922CA68AD4F4}";
template <> char const* const TLUTFunction<CFloatLinearTable>::kClassID = "{1AB22102-22F5-45b9-BDAF-54B85C61968F}";
template <> char const* const TLUTFunction<CFloatSplineTable>::kClassID = "{CBE364D9-829B-4dd4-91B0-69DE39D28923}";
template <>
char const* const TCircularLUTFunction<CFloatNearestTable>::kClassID = "{C33C6CF6-09E7-47A3-BDEA-D6859969022E}";
template <>
char const* const TCircularLUTFunction<CFloatLinearTable>::kClassID = "{1591F27D-516A-4D26-806D-BCAF5444EE31}";
template <>
char const* const TCircularLUTFunction<CFloatSplineTable>::kClassID = "{AAC13163-0B6E-4a60-A1BE-257878A0B336}";
// Needs an identifier of its own although it derives from TLUTFunction: it stores "table" and
// "offsetValue", while the newer ring reads "function" and four integers.
template <>
char const* const TDeprecatedCircularLUTFunction<CFloatSplineTable>::kClassID =
    "{C2D27847-1FD3-461e-9E92-922EAE3D07E2}";
template <> char const* const TLUTFunction<CDoubleNearestTable>::kClassID = "{D568469B-FBD0-41d4-AAF7-B66CA0F5B62A}";
template <> char const* const TLUTFunction<CDoubleLinearTable>::kClassID = "{0DC93898-2AE9-4dea-B435-A1E7D2862B8E}";
template <> char const* const TLUTFunction<CDoubleSplineTable>::kClassID = "{629B2D7F-DC01-4b8f-807A-404F3C396155}";
template <>
char const* const TCircularLUTFunction<CDoubleSplineTable>::kClassID = "{F659F5AF-E3E2-455d-82B7-F07A47473B31}";

// Float tables narrow the argument first, so x = 1e300 is looked up as the largest float.
template class TLUTFunction<CFloatNearestTable>;
template class TLUTFunction<CFloatLinearTable>;
template class TLUTFunction<CFloatSplineTable>;
// With count 5, offset 3, currentIndex 3 and limit 2, position 2 moves to 5, wraps by 4 to 1 and
// is interpolated because 1 < 2; position 3.5 moves to 6.5, wraps to 2.5, falls outside the window
// and reads value 3.
template class TCircularLUTFunction<CFloatNearestTable>;
template class TCircularLUTFunction<CFloatLinearTable>;
template class TCircularLUTFunction<CFloatSplineTable>;
// Over the range [0, 1] with offsetValue 0.75, x = 0.5 shifts to 1.25 and wraps to 0.25.
template class TDeprecatedCircularLUTFunction<CFloatSplineTable>;
template class TLUTFunction<CDoubleNearestTable>;
template class TLUTFunction<CDoubleLinearTable>;
template class TLUTFunction<CDoubleSplineTable>;
template class TCircularLUTFunction<CDoubleSplineTable>;

} // namespace Math
} // namespace Corvel

// The table aliases keep the commas of TLookupTable's argument list out of the macro call, where
// the preprocessor would split the argument at them.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CFloatNearestTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CFloatLinearTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CFloatSplineTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TCircularLUTFunction<Corvel::Math::CFloatNearestTable>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TCircularLUTFunction<Corvel::Math::CFloatLinearTable>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TCircularLUTFunction<Corvel::Math::CFloatSplineTable>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TDeprecatedCircularLUTFunction<Corvel::Math::CFloatSplineTable>,
                             Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CDoubleNearestTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CDoubleLinearTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TLUTFunction<Corvel::Math::CDoubleSplineTable>, Corvel::Math::IFunction);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Math::TCircularLUTFunction<Corvel::Math::CDoubleSplineTable>,
                             Corvel::Math::IFunction);
