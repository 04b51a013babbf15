/*
 * Checks the two lookups behind response curves: GetMappingFunctions turns an integer code into
 * pointers to a function and its inverse, and GetResponseCurveCode turns a curve name into such a
 * code. One table fixes which shared TFunction object each code must deliver, and the tests
 * compare addresses rather than values. A further test evaluates the pairs numerically, to show
 * that they really undo each other and that the codes are mirrored around 6.
 */
#include "Corvel/Math/GetMappingFunctions.h"

#include <gtest/gtest.h>

#include "Corvel/Math/TFunction.h"

namespace GetMappingFunctionsTestUnit {
namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::GetMappingFunctions;
using Corvel::Math::IFunction;
using Corvel::Math::TFunction;

// Holds the GetInstance functions rather than the objects, so the shared instances are fetched
// when a test runs and not while this table is initialised.
struct CurveCase
{
  int code;
  IFunction const& (*function)();
  IFunction const& (*inverse)();
};

// Codes 0 to 12 are symmetric: row 12 - c has the pair of row c swapped, as 4 and 8 show with
// SquareRoot and Square. Codes outside that range fall back to Identity on both sides.
const CurveCase kCurves[] = {
  {0, &TFunction<&FL::NormLog3>::GetInstance, &TFunction<&FL::NormExp3>::GetInstance},
  {1, &TFunction<&FL::NormLog2>::GetInstance, &TFunction<&FL::NormExp2>::GetInstance},
  {2, &TFunction<&FL::NormLog1>::GetInstance, &TFunction<&FL::NormExp1>::GetInstance},
  {3, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
  {4, &TFunction<&FL::SquareRoot>::GetInstance, &TFunction<&FL::Square>::GetInstance},
  {5, &TFunction<&FL::NormLog>::GetInstance, &TFunction<&FL::NormExp>::GetInstance},
  {6, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
  {7, &TFunction<&FL::NormExp>::GetInstance, &TFunction<&FL::NormLog>::GetInstance},
  {8, &TFunction<&FL::Square>::GetInstance, &TFunction<&FL::SquareRoot>::GetInstance},
  {9, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
  {10, &TFunction<&FL::NormExp1>::GetInstance, &TFunction<&FL::NormLog1>::GetInstance},
  {11, &TFunction<&FL::NormExp2>::GetInstance, &TFunction<&FL::NormLog2>::GetInstance},
  {12, &TFunction<&FL::NormExp3>::GetInstance, &TFunction<&FL::NormLog3>::GetInstance},
  {-1, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
  {13, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
  {1000, &TFunction<&FL::Identity>::GetInstance, &TFunction<&FL::Identity>::GetInstance},
};

TEST(GetMappingFunctionsTest, EveryCodeGivesItsSharedPair)
{
  for (auto const& c : kCurves)
  {
    IFunction const* function = nullptr;
    IFunction const* inverse = nullptr;
    GetMappingFunctions(c.code, function, inverse);
    // Addresses are compared, so a separate object computing the same values would fail. The
    // pointers refer to shared instances, which the caller must not delete.
    EXPECT_EQ(&c.function(), function) << "code " << c.code;
    EXPECT_EQ(&c.inverse(), inverse) << "code " << c.code;

    IFunction const* again = nullptr;
    IFunction const* inverseAgain = nullptr;
    // A second call into fresh pointers shows that repeated lookups do not create new objects.
    GetMappingFunctions(c.code, again, inverseAgain);
    EXPECT_EQ(function, again) << "code " << c.code;
    EXPECT_EQ(inverse, inverseAgain) << "code " << c.code;
  }
}

// For linear codes both outputs point to one object, so callers cannot count on function and
// inverse being distinct.
TEST(GetMappingFunctionsTest, LinearCodesGiveTheSameIdentityObjectTwice)
{
  IFunction const& identity = TFunction<&FL::Identity>::GetInstance();
  for (int code : {6, 3, 9, -1, 13})
  {
    IFunction const* function = nullptr;
    IFunction const* inverse = nullptr;
    GetMappingFunctions(code, function, inverse);
    EXPECT_EQ(&identity, function) << "code " << code;
    EXPECT_EQ(&identity, inverse) << "code " << code;
  }
}

// Every pair maps 0 to 0 and 1 to 1, increases on 0..1, and the inverse undoes the response function;
// code 12 - c is code c with the two exchanged.
TEST(GetMappingFunctionsTest, PairsAreInverseAndMirrored)
{
  for (int code = 0; code <= 12; ++code)
  {
    IFunction const* function = nullptr;
    IFunction const* inverse = nullptr;
    GetMappingFunctions(code, function, inverse);
    EXPECT_NEAR(0.0, function->Evaluate(0.0), 1e-15) << code;
    EXPECT_NEAR(1.0, function->Evaluate(1.0), 1e-14) << code;
    // Starts below every value the curves take on 0..1, so the first strict comparison passes.
    double previous = -1.0;
    for (double x = 0.05; x < 1.0; x += 0.05)
    {
      const double y = function->Evaluate(x);
      EXPECT_GT(y, previous) << "code " << code << " at " << x;
      EXPECT_NEAR(x, inverse->Evaluate(y), 1e-12) << "code " << code << " at " << x;
      previous = y;
    }
    IFunction const* mirrored = nullptr;
    IFunction const* mirroredInverse = nullptr;
    // For example, code 5 gives NormLog with NormExp and code 7 gives NormExp with NormLog. Code 6
    // is its own mirror, which works because both of its sides are Identity.
    GetMappingFunctions(12 - code, mirrored, mirroredInverse);
    EXPECT_EQ(function, mirroredInverse) << code;
    EXPECT_EQ(inverse, mirrored) << code;
  }

  IFunction const* squareRoot = nullptr;
  IFunction const* square = nullptr;
  // Going through the named constant ties it to the square-root pair, code 4 in the table. 0.25
  // and 0.5 are powers of two, so exact comparison is fine.
  GetMappingFunctions(Corvel::DataModel::Objects::kSquareRoot, squareRoot, square);
  EXPECT_EQ(0.5, squareRoot->Evaluate(0.25));
  EXPECT_EQ(0.25, square->Evaluate(0.5));
}

TEST(GetMappingFunctionsTest, SkinCurveNamesGiveTheirCodes)
{
  struct NameCase
  {
    char const* name;
    int code;
  };
  // Matching is exact: a capital letter or a space at either end makes a name unknown. Unknown,
  // empty and null names all give the linear code 6 instead of an error.
  const NameCase cases[] = {
    {"log3", 0}, {"log2", 1}, {"log1", 2}, {"square_root", 4}, {"log", 5}, {"exp", 7}, {"square", 8},
    {"exp1", 10}, {"exp2", 11}, {"exp3", 12},
    // Everything else is linear: no name gives 3 or 9.
    {"linear", 6}, {"Log", 6}, {" log", 6}, {"log ", 6}, {"", 6}, {nullptr, 6}, {"log0", 6}, {"exp0", 6},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.code, Corvel::Math::GetResponseCurveCode(c.name)) << (c.name != nullptr ? c.name : "(null)");
}

} // namespace
} // namespace GetMappingFunctionsTestUnit
