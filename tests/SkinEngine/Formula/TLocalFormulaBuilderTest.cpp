// The formula builders: which function objects each kind of formula is made of, fresh copies of the primitives, the
// variables of each builder and the calls that never compile.

#include "Corvel/SkinEngine/Formula/TLocalFormulaBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "Corvel/Math/CBinaryFunctionComposition.h"
#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/CConstantComposition.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Math/TNFunctionsCombination.h"

using namespace Corvel::Math;

namespace {

// Takes the builder by reference so that a test can build several formulas with one object and
// rename its variables in between. The smart pointer's type follows from what Build returns, a
// constant, a function or a binary function, and the caller owns the result.
template <class Builder>
auto BuildQuietly(Builder& builder, char const* text)
{
  testing::internal::CaptureStderr();
  auto* result = builder.Build(text);
  // The text is thrown away, but the call is needed to end the capture before the next one starts.
  testing::internal::GetCapturedStderr();
  return std::unique_ptr<std::remove_pointer_t<decltype(result)>>(result);
}

// Gives null both for a null object and for one of another type, so a single null check after it
// covers a failed build and a wrong class.
template <class T, class P>
T const* As(P const* object)
{
  return dynamic_cast<T const*>(object);
}

struct OperatorCase
{
  char const* mText;
  // Compared as text, not by address, so any object of the right primitive matches.
  char const* mClassID; // of the combining function
  double mValue;        // at x = 6
};

// Each right operand is a literal, because the test also checks that the second part is a constant
// function. min and max stand beside the operators as they build the same kind of combination. "x
// or 0" gives 1 and not 6: logical operators return 0 or 1.
OperatorCase const kOperatorCases[] = {
  {"x or 0", TBinaryFunction<&FunctionsLibrary::Or>::kClassID, 1},
  {"x and 0", TBinaryFunction<&FunctionsLibrary::And>::kClassID, 0},
  {"x = 6", TBinaryFunction<&FunctionsLibrary::Equality>::kClassID, 1},
  {"x <> 6", TBinaryFunction<&FunctionsLibrary::NotEqual>::kClassID, 0},
  {"x < 6", TBinaryFunction<&FunctionsLibrary::LowerThan>::kClassID, 0},
  {"x <= 6", TBinaryFunction<&FunctionsLibrary::LowerThanEqual>::kClassID, 1},
  {"x > 6", TBinaryFunction<&FunctionsLibrary::GreaterThan>::kClassID, 0},
  {"x >= 6", TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>::kClassID, 1},
  {"x + 4", TBinaryFunction<&FunctionsLibrary::Sum>::kClassID, 10},
  {"x - 4", TBinaryFunction<&FunctionsLibrary::Difference>::kClassID, 2},
  {"x * 4", TBinaryFunction<&FunctionsLibrary::Product>::kClassID, 24},
  {"x / 4", TBinaryFunction<&FunctionsLibrary::Division>::kClassID, 1.5},
  {"x % 4", TBinaryFunction<&FunctionsLibrary::Modulo>::kClassID, 2},
  {"x ^ 2", TBinaryFunction<&FunctionsLibrary::Power>::kClassID, 36},
  {"min(x, 4)", TBinaryFunction<&FunctionsLibrary::Min>::kClassID, 4},
  {"max(x, 4)", TBinaryFunction<&FunctionsLibrary::Max>::kClassID, 6},
};

TEST(FormulaBuilder, OperatorsCombineThroughCopiesOfTheirPrimitive)
{
  for (OperatorCase const& c : kOperatorCases)
  {
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\"");
    // A new builder per row keeps one row from affecting the next.
    CFunctionFormulaBuilder builder("x");
    auto function = BuildQuietly(builder, c.mText);
    ASSERT_NE(function, nullptr);
    auto const* combination = As<CFunctionsCombination>(function.get());
    ASSERT_NE(combination, nullptr);
    EXPECT_STREQ(combination->GetCombineFunction()->GetClassID(), c.mClassID);
    // The combination has to own its parts: the test holds only the root, so nothing else would
    // free them.
    EXPECT_EQ(combination->GetOwnershipMode(), 1);
    EXPECT_NE(As<CConstantFunction>(combination->GetFunc2()), nullptr);
    EXPECT_DOUBLE_EQ(function->Evaluate(6), c.mValue);
  }
}

TEST(FormulaBuilder, EachOccurrenceIsItsOwnCopy)
{
  CFunctionFormulaBuilder builder("x");
  // The shortest formula that uses one variable twice, and so shows whether the two places share
  // an object.
  auto function = BuildQuietly(builder, "x*x");
  auto const* product = As<CFunctionsCombination>(function.get());
  ASSERT_NE(product, nullptr);
  // The shared instance that the variable's function is copied from; it serves the whole program
  // and must not end up inside a formula.
  IFunction const& identity = TFunction<&FunctionsLibrary::Identity>::GetInstance();
  ASSERT_NE(product->GetFunc1(), nullptr);
  EXPECT_STREQ(product->GetFunc1()->GetClassID(), identity.GetClassID());
  EXPECT_STREQ(product->GetFunc2()->GetClassID(), identity.GetClassID());
  // Same class but separate objects. The product owns its parts, so one object in both places
  // would be deleted twice, and the shared instance would be deleted with the formula.
  EXPECT_NE(product->GetFunc1(), product->GetFunc2());
  EXPECT_NE(product->GetFunc1(), &identity);
  EXPECT_NE(product->GetCombineFunction(), &TBinaryFunction<&FunctionsLibrary::Product>::GetInstance());
}

TEST(FormulaBuilder, ConstantFormulas)
{
  CConstantFormulaBuilder builder;
  auto number = BuildQuietly(builder, "2.5");
  // A literal becomes a plain constant at the root, with no wrapper around it.
  ASSERT_NE(As<CConstant>(number.get()), nullptr);
  EXPECT_EQ(number->GetValue(), 2.5);

  auto call = BuildQuietly(builder, "sqrt(9)");
  // A call with one argument in a constant formula is a function applied to an inner constant,
  // here the square root applied to 9.
  auto const* composition = As<CConstantComposition>(call.get());
  ASSERT_NE(composition, nullptr);
  EXPECT_STREQ(composition->GetFunction()->GetClassID(), TFunction<&FunctionsLibrary::SquareRoot>::kClassID);
  EXPECT_NE(As<CConstant>(composition->GetConstFunction()), nullptr);
  EXPECT_EQ(call->GetValue(), 3);

  auto negation = BuildQuietly(builder, "-pi");
  // The prefix minus takes the same path as a call: a composition with the Negate primitive, here
  // around pi.
  auto const* negate = As<CConstantComposition>(negation.get());
  ASSERT_NE(negate, nullptr);
  EXPECT_STREQ(negate->GetFunction()->GetClassID(), TFunction<&FunctionsLibrary::Negate>::kClassID);

  auto sum = BuildQuietly(builder, "1 + 2");
  ASSERT_NE(As<CConstantsCombination>(sum.get()), nullptr);
  EXPECT_EQ(sum->GetValue(), 3);

  auto logical = BuildQuietly(builder, "not true");
  auto const* notComposition = As<CConstantComposition>(logical.get());
  ASSERT_NE(notComposition, nullptr);
  EXPECT_STREQ(notComposition->GetFunction()->GetClassID(), TFunction<&FunctionsLibrary::Not>::kClassID);
  // true counts as 1, so its negation is 0.
  EXPECT_EQ(logical->GetValue(), 0);
}

TEST(FormulaBuilder, FunctionFormulas)
{
  CFunctionFormulaBuilder builder("x");
  auto number = BuildQuietly(builder, "4");
  ASSERT_NE(As<CConstantFunction>(number.get()), nullptr);
  // The argument 100 plays no part: a literal in a function formula has the same value everywhere.
  EXPECT_EQ(number->Evaluate(100), 4);

  auto variable = BuildQuietly(builder, "x");
  ASSERT_NE(variable, nullptr);
  // The variable alone is the identity function, so the root is a copy of that primitive and needs
  // no composition.
  EXPECT_STREQ(variable->GetClassID(), TFunction<&FunctionsLibrary::Identity>::kClassID);

  // sin(x) is the composition [x, sin]: the argument first.
  auto call = BuildQuietly(builder, "sin(x)");
  auto const* composition = As<CFunctionsComposition>(call.get());
  ASSERT_NE(composition, nullptr);
  ASSERT_EQ(composition->GetCount(), 2);
  EXPECT_EQ(composition->GetOwnershipMode(), 1);
  // The parts run in index order: 0 receives the argument and passes its result to 1. Swapped,
  // "sin(x)" would still evaluate the same, which is why the classes are checked as well as the
  // value.
  EXPECT_STREQ(composition->GetFunction(0)->GetClassID(), TFunction<&FunctionsLibrary::Identity>::kClassID);
  EXPECT_STREQ(composition->GetFunction(1)->GetClassID(), TFunction<&FunctionsLibrary::Sin>::kClassID);
  EXPECT_DOUBLE_EQ(call->Evaluate(0.5), std::sin(0.5));

  // The new name holds for the following builds on the same object. The old name is then unknown,
  // so "x" gives null below.
  builder.SetVariableName("gain");
  EXPECT_STREQ(builder.GetVariableName(), "gain");
  auto renamed = BuildQuietly(builder, "gain * 2");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->Evaluate(3), 6);
  EXPECT_EQ(BuildQuietly(builder, "x"), nullptr);
}

TEST(FormulaBuilder, BinaryFunctionFormulas)
{
  CBinaryFunctionFormulaBuilder builder;
  EXPECT_STREQ(builder.GetXName(), "x");
  EXPECT_STREQ(builder.GetYName(), "y");

  // A difference shows the order of the operands: (5, 2) gives 3, and swapped variables would give
  // -3.
  auto difference = BuildQuietly(builder, "x - y");
  auto const* combination = As<CBinaryFunctionsCombination>(difference.get());
  ASSERT_NE(combination, nullptr);
  EXPECT_STREQ(combination->GetFunc1()->GetClassID(), TBinaryFunction<&FunctionsLibrary::X>::kClassID);
  EXPECT_STREQ(combination->GetFunc2()->GetClassID(), TBinaryFunction<&FunctionsLibrary::Y>::kClassID);
  EXPECT_EQ(difference->Evaluate(5, 2), 3);

  // The arguments 1 and -4 tell the variables apart: abs(x) would give 1, abs(y) gives 4.
  auto call = BuildQuietly(builder, "abs(y)");
  auto const* composition = As<CBinaryFunctionComposition>(call.get());
  ASSERT_NE(composition, nullptr);
  EXPECT_STREQ(composition->GetFunction()->GetClassID(), TFunction<&FunctionsLibrary::Abs>::kClassID);
  EXPECT_EQ(call->Evaluate(1, -4), 4);

  auto number = BuildQuietly(builder, "3");
  ASSERT_NE(As<CConstantBinaryFunction>(number.get()), nullptr);
  EXPECT_EQ(number->Evaluate(1, 2), 3);

  // Letters often used for functions are fine as variables, since only a name followed by a
  // bracket is a call. Both old names are dropped, so "x" no longer builds.
  builder.SetVariableNames("f", "g");
  auto renamed = BuildQuietly(builder, "f / g");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->Evaluate(6, 3), 2);
  EXPECT_EQ(BuildQuietly(builder, "x"), nullptr);

  // Equal names mean the first variable.
  builder.SetVariableNames("u", "u");
  auto same = BuildQuietly(builder, "u");
  ASSERT_NE(same, nullptr);
  // The second variable would give 2.
  EXPECT_EQ(same->Evaluate(1, 2), 1);

  // A null name matches nothing; "pi" is the constant before it is a variable.
  builder.SetVariableNames(nullptr, "pi");
  EXPECT_EQ(BuildQuietly(builder, "x"), nullptr);
  auto pi = BuildQuietly(builder, "pi");
  ASSERT_NE(pi, nullptr);
  // Taken as the second variable, "pi" would have given 2 here.
  EXPECT_EQ(pi->Evaluate(1, 2), 3.141592653589793);
}

TEST(FormulaBuilder, CallsWithThreeArgumentsNeverBuild)
{
  CConstantFormulaBuilder constants;
  // max is known with two arguments, yet a third one makes the call fail instead of being ignored.
  // The same holds in all three builders.
  EXPECT_EQ(BuildQuietly(constants, "max(1, 2, 3)"), nullptr);
  CFunctionFormulaBuilder functions("x");
  EXPECT_EQ(BuildQuietly(functions, "if(x, 1, 2)"), nullptr);
  CBinaryFunctionFormulaBuilder binaries;
  EXPECT_EQ(BuildQuietly(binaries, "min(x, y, 1)"), nullptr);
}

TEST(FormulaBuilder, NullText)
{
  CConstantFormulaBuilder builder;
  // Called directly: the result is null, so there is nothing to own or free.
  EXPECT_EQ(builder.Build(nullptr), nullptr);
}

} // namespace
