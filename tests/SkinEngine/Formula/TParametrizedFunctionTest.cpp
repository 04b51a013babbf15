// Parametrized formulas: which names become parameters of which kind, binding them by name, and who owns the
// copies of bound functions.

#include "Corvel/SkinEngine/Formula/TParametrizedFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Corvel/Math/CFunctionProxy.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Math/TNFunctionsCombination.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"
#include "Support/ThreadTime.h"

using namespace Corvel::Math;
using Names = std::set<std::string>;

namespace TParametrizedFunctionTestUnit {
namespace {

// Unlike a plain capture this also takes ownership: the callable has to return a raw pointer, and
// the smart pointer's type is taken from it.
template <class F>
auto Quietly(F compile)
{
  testing::internal::CaptureStderr();
  auto* result = compile();
  testing::internal::GetCapturedStderr();
  return std::unique_ptr<std::remove_pointer_t<decltype(result)>>(result);
}

// A constant formula has no variable, so here even "x" becomes a parameter.
auto ParseConstant(char const* text)
{
  return Quietly([&] { return ParseParametrizedConstantFormula(text); });
}

// The variable name decides what is left over as a parameter: with the default, "x + k" has only
// k, and with a null name x becomes one too.
auto ParseFunction(char const* text, char const* variable = "x")
{
  return Quietly([&] { return ParseParametrizedFunctionFormula(text, variable); });
}

// Null names are passed through, which leaves the formula without variables and makes each unknown
// name a parameter.
auto ParseBinary(char const* text, char const* xName = "x", char const* yName = "y")
{
  return Quietly([&] { return ParseParametrizedBinaryFunctionFormula(text, xName, yName); });
}

// Walks a names iterator, checking that no name comes twice.
Names Collect(Corvel::Containers::IConstValueIterator<char const*>* iterator)
{
  // The caller owns the iterator it was given; it is freed here at the end of the walk. The names
  // are copied into strings, so the returned set does not depend on it.
  std::unique_ptr<Corvel::Containers::IConstValueIterator<char const*>> owned(iterator);
  Names names;
  // An iterator starts out finished, so a loop that forgets First sees no names at all.
  EXPECT_TRUE(owned->IsDone()) << "not started before First";
  for (owned->First(); !owned->IsDone(); owned->Next())
    EXPECT_TRUE(names.insert(owned->GetValue()).second) << owned->GetValue();
  return names;
}

// Compares complete sets for each of the three kinds, so a name too many fails as well as one
// missing, and a name listed under the wrong kind fails twice. The order of the names does not
// matter.
template <class I>
void ExpectParameters(TIParametrizedFunction<I> const& function, Names const& constants, Names const& functions,
                      Names const& binaryFunctions)
{
  EXPECT_EQ(Collect(function.GetConstantParameterNames()), constants);
  EXPECT_EQ(Collect(function.GetFunctionParameterNames()), functions);
  EXPECT_EQ(Collect(function.GetBinaryFunctionParameterNames()), binaryFunctions);
}

struct Binding
{
  char const* mName;
  double mValue;
};

// One formula, what is bound to it and the value expected afterwards. Whatever is left unbound
// keeps its default.
struct ValueCase
{
  char const* mText;
  char const* mVariable;        // null: a constant formula
  std::vector<Binding> mNumbers; // bound in order
  // Set together with mFunction; the test looks at mFunction to decide whether to bind.
  char const* mFunctionName;    // bound to mFunction, a formula of "x", when set
  char const* mFunction;
  double mX;
  double mExpected;
};

// Unbound, a number is 0, a function of one argument returns its argument and one of two returns
// their mean. So "g(x) * k" is 3 * 0 = 0 at x = 3, becomes 3 with k = 1 and 6 once g is 2*x.
// "sin(x, 1)" is (3 + 1) / 2 = 2, because sin is known with one argument only. The last row binds
// a formula written in x into one written in t: 3^2 + 3 = 12.
std::vector<ValueCase> const kValueCases = {
  {"a*2 + b", nullptr, {}, nullptr, nullptr, 0, 0},
  {"a*2 + b", nullptr, {{"a", 3}, {"b", 1}}, nullptr, nullptr, 0, 7},
  {"a*2 + b", nullptr, {{"a", 3}, {"b", 1}, {"a", 0}}, nullptr, nullptr, 0, 1},
  {"a*a", nullptr, {{"a", 3}}, nullptr, nullptr, 0, 9},
  {"pi + x", nullptr, {{"x", 1}}, nullptr, nullptr, 0, 3.141592653589793 + 1},
  {"g(x) * k", "x", {}, nullptr, nullptr, 3, 0},
  {"g(x) * k", "x", {{"k", 1}}, nullptr, nullptr, 3, 3},
  {"g(x) * k", "x", {{"k", 1}}, "g", "2*x", 3, 6},
  {"h(x, 2)", "x", {}, nullptr, nullptr, 4, 3},
  {"sin(x, 1)", "x", {}, nullptr, nullptr, 3, 2},
  {"level.gain * x", "x", {{"level.gain", 0.5}}, nullptr, nullptr, 8, 4},
  {"f(t) + t", "t", {}, "f", "x^2", 3, 12},
};

TEST(ParametrizedFunction, Values)
{
  for (ValueCase const& c : kValueCases)
  {
    SCOPED_TRACE(std::string("formula \"") + c.mText + "\"");
    std::unique_ptr<IFunction> bound;
    if (c.mFunction != nullptr)
    {
      // Always compiled in "x", whatever the outer formula calls its variable; only the function
      // is bound, not its names.
      bound.reset(ParseFunctionFormula(c.mFunction, "x"));
      ASSERT_NE(bound, nullptr);
    }
    double value = 0.0;
    if (c.mVariable == nullptr)
    {
      auto formula = ParseConstant(c.mText);
      ASSERT_NE(formula, nullptr);
      for (Binding const& binding : c.mNumbers)
        EXPECT_TRUE(formula->SetParameter(binding.mName, binding.mValue)) << binding.mName;
      if (bound)
      {
        EXPECT_TRUE(formula->SetParameter(c.mFunctionName, *bound));
      }
      // Read after all bindings. The pointer still belongs to formula and must not be freed here.
      value = formula->GetFunction()->GetValue();
    }
    else
    {
      auto formula = ParseFunction(c.mText, c.mVariable);
      ASSERT_NE(formula, nullptr);
      for (Binding const& binding : c.mNumbers)
        EXPECT_TRUE(formula->SetParameter(binding.mName, binding.mValue)) << binding.mName;
      if (bound)
      {
        EXPECT_TRUE(formula->SetParameter(c.mFunctionName, *bound));
      }
      value = formula->GetFunction()->Evaluate(c.mX);
    }
    EXPECT_DOUBLE_EQ(value, c.mExpected);
  }
}

TEST(ParametrizedFunction, NumberParameters)
{
  auto formula = ParseConstant("a*2 + b");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {"a", "b"}, {}, {});
  // Unbound numbers are 0, so the formula can be evaluated before anything is set.
  EXPECT_EQ(formula->GetFunction()->GetValue(), 0);
  EXPECT_TRUE(formula->SetParameter("a", 3.0));
  EXPECT_TRUE(formula->SetParameter("b", 1.0));
  EXPECT_EQ(formula->GetFunction()->GetValue(), 7);
  EXPECT_FALSE(formula->SetParameter("c", 1.0));
  // A null name is refused like an unknown one, and "A" is not "a".
  EXPECT_FALSE(formula->SetParameter(nullptr, 1.0));
  EXPECT_FALSE(formula->SetParameter("A", 1.0));
  // A number name is not a function name.
  EXPECT_FALSE(formula->SetParameter("a", TFunction<&FunctionsLibrary::Identity>::GetInstance()));
  // The refused calls above have changed nothing: still 3 * 2 + 1.
  EXPECT_EQ(formula->GetFunction()->GetValue(), 7);
}

TEST(ParametrizedFunction, EveryOccurrenceFollowsItsName)
{
  auto formula = ParseConstant("a*a");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {"a"}, {}, {});
  EXPECT_TRUE(formula->SetParameter("a", 3.0));
  EXPECT_EQ(formula->GetFunction()->GetValue(), 9);
  EXPECT_TRUE(formula->SetParameter("a", -2.0));
  // Both places must follow: had only one changed, the result would be -2 * 3 = -6.
  EXPECT_EQ(formula->GetFunction()->GetValue(), 4);
}

TEST(ParametrizedFunction, KnownNamesAreNeverParameters)
{
  auto constant = ParseConstant("pi + x");
  ASSERT_NE(constant, nullptr);
  // pi is resolved first and never offered for binding.
  ExpectParameters(*constant, {"x"}, {}, {});

  auto function = ParseFunction("sin(x)");
  ASSERT_NE(function, nullptr);
  ExpectParameters(*function, {}, {}, {});

  // "sin" is known with one argument only.
  auto binary = ParseFunction("sin(x, 1)");
  ASSERT_NE(binary, nullptr);
  ExpectParameters(*binary, {}, {}, {"sin"});
}

TEST(ParametrizedFunction, FunctionParameters)
{
  auto formula = ParseFunction("g(x) * k");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {"k"}, {"g"}, {});
  // g returns its argument and k is 0 until bound, so 3 * 0.
  EXPECT_EQ(formula->GetFunction()->Evaluate(3), 0);

  std::unique_ptr<IFunction> doubling(ParseFunctionFormula("2*x", "x"));
  ASSERT_NE(doubling, nullptr);
  // Binding order is free: g and k are set in turn, and neither affects the other.
  EXPECT_TRUE(formula->SetParameter("g", *doubling));
  EXPECT_TRUE(formula->SetParameter("k", 1.0));
  EXPECT_EQ(formula->GetFunction()->Evaluate(3), 6);
  // The bound function is copied, not kept.
  doubling.reset();
  EXPECT_EQ(formula->GetFunction()->Evaluate(4), 8);
  // The kind of the argument has to fit the way the name is used: k stands for a number, and g is
  // called with one argument, so a binary function is refused.
  EXPECT_FALSE(formula->SetParameter("k", TFunction<&FunctionsLibrary::Identity>::GetInstance()));
  EXPECT_FALSE(formula->SetParameter("g", TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance()));
}

TEST(ParametrizedFunction, BinaryFunctionParameters)
{
  auto formula = ParseFunction("h(x, 2)");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {}, {}, {"h"});
  // Unbound, the mean of the two arguments.
  EXPECT_EQ(formula->GetFunction()->Evaluate(4), 3);
  // Passes the shared instance by reference; the formula keeps a copy of it, so the instance
  // itself is never handed over.
  EXPECT_TRUE(formula->SetParameter("h", TBinaryFunction<&FunctionsLibrary::Product>::GetInstance()));
  EXPECT_EQ(formula->GetFunction()->Evaluate(4), 8);
}

TEST(ParametrizedFunction, ANameOfTwoKinds)
{
  auto formula = ParseConstant("a + a(1)");
  ASSERT_NE(formula, nullptr);
  // The same name is listed under both kinds, as it is used once as a number and once as a call.
  ExpectParameters(*formula, {"a"}, {"a"}, {});
  // The number is 0 and the unbound function returns its argument: 0 + 1.
  EXPECT_EQ(formula->GetFunction()->GetValue(), 1);
  // The type of the second argument selects the kind, so these two calls do not overwrite each
  // other: 5 + (-1) = 4.
  EXPECT_TRUE(formula->SetParameter("a", 5.0));
  EXPECT_TRUE(formula->SetParameter("a", TFunction<&FunctionsLibrary::Negate>::GetInstance()));
  EXPECT_EQ(formula->GetFunction()->GetValue(), 4);
}

TEST(ParametrizedFunction, CallsInConstantFormulas)
{
  auto formula = ParseConstant("g(2) + h(1, 3)");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {}, {"g"}, {"h"});
  // g(2) is 2 and h(1, 3) is the mean of 1 and 3, also 2. With Max for h the second part becomes 3
  // and the sum 5.
  EXPECT_EQ(formula->GetFunction()->GetValue(), 4);
  EXPECT_TRUE(formula->SetParameter("h", TBinaryFunction<&FunctionsLibrary::Max>::GetInstance()));
  EXPECT_EQ(formula->GetFunction()->GetValue(), 5);
}

TEST(ParametrizedFunction, BinaryFormulas)
{
  auto formula = ParseBinary("x*y + z");
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {"z"}, {}, {});
  EXPECT_TRUE(formula->SetParameter("z", 1.0));
  EXPECT_EQ(formula->GetFunction()->Evaluate(2, 3), 7);

  // With u and v as the variables, x and y lose their special meaning and join z as parameters.
  auto renamed = ParseBinary("x*y + z", "u", "v");
  ASSERT_NE(renamed, nullptr);
  ExpectParameters(*renamed, {"x", "y", "z"}, {}, {});

  // Null names match nothing.
  auto unnamed = ParseBinary("x", nullptr, nullptr);
  ASSERT_NE(unnamed, nullptr);
  ExpectParameters(*unnamed, {"x"}, {}, {});
}

TEST(ParametrizedFunction, NullVariableName)
{
  auto formula = ParseFunction("x + 1", nullptr);
  ASSERT_NE(formula, nullptr);
  ExpectParameters(*formula, {"x"}, {}, {});
  // x is an unbound parameter here, so the argument 10 goes unused and the result is 0 + 1.
  EXPECT_EQ(formula->GetFunction()->Evaluate(10), 1);
}

TEST(ParametrizedFunction, CompileFailures)
{
  // Unknown names are no longer a reason to fail, so these fail for their form: a call with three
  // arguments or none, a string, a date, and text that does not parse.
  char const* const failures[] = {"f(x, 1, 2)", "f()", "'a'", "#1#", "1 +", "", "x y"};
  for (char const* text : failures)
  {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseFunction(text), nullptr);
    EXPECT_EQ(ParseConstant(text), nullptr);
    EXPECT_EQ(ParseBinary(text), nullptr);
  }
  EXPECT_EQ(ParseParametrizedConstantFormula(nullptr), nullptr);
  EXPECT_EQ(ParseParametrizedFunctionFormula(nullptr, "x"), nullptr);
  EXPECT_EQ(ParseParametrizedBinaryFunctionFormula(nullptr, "x", "y"), nullptr);
}

TEST(ParametrizedFunction, FailingArgumentsOfKnownFunctionsAreNotRetried)
{
  // Every sin() and min() whose argument fails would otherwise be rebuilt as a parameter call.
  std::string text;
  // Builds "sin(min(1, sin(min(1, ..." to a depth of 30, all known functions with the right number
  // of arguments.
  for (int i = 0; i < 30; ++i)
    text += i % 2 == 0 ? "sin(" : "min(1, ";
  // A call with three arguments never compiles, so the failure starts at the very bottom and
  // passes up through all 30 calls. If each of them tried its argument again as a parameter call,
  // the work would double per level, about 2^30 builds in the end.
  text += "q(1, 2, 3)";
  text += std::string(30, ')');
  double const start = CorvelTest::ThreadCPUSeconds();
  EXPECT_EQ(ParseFunction(text.c_str()), nullptr);
  // Measures the processor time of this thread rather than elapsed time, so a busy machine does
  // not fail the test. The limit is generous because the retry would exceed it by a wide margin.
  EXPECT_LT(CorvelTest::ThreadCPUSeconds() - start, 10.0);
}

// The proxies of "g(x) + g(1)", in creation order.
struct Proxies
{
  // Borrowed from the formula's tree and valid only while the formula lives. Null when the tree
  // does not have the expected shape.
  CFunctionProxy const* mFirst = nullptr;
  CFunctionProxy const* mSecond = nullptr;
};

Proxies FindProxies(IFunction const* root)
{
  Proxies proxies;
  // The sum holds two compositions, [x, g] and [1, g]. The argument comes first, so the proxy
  // standing for g is at index 1 of each.
  auto const* sum = dynamic_cast<CFunctionsCombination const*>(root);
  if (sum == nullptr)
    return proxies;
  auto const* left = dynamic_cast<CFunctionsComposition const*>(sum->GetFunc1());
  auto const* right = dynamic_cast<CFunctionsComposition const*>(sum->GetFunc2());
  if (left == nullptr || right == nullptr)
    return proxies;
  proxies.mFirst = dynamic_cast<CFunctionProxy const*>(left->GetFunction(1));
  proxies.mSecond = dynamic_cast<CFunctionProxy const*>(right->GetFunction(1));
  return proxies;
}

TEST(ParametrizedFunction, BindingOwnsOneCopyPerBinding)
{
  auto formula = ParseFunction("g(x) + g(1)");
  ASSERT_NE(formula, nullptr);
  Proxies proxies = FindProxies(formula->GetFunction());
  ASSERT_NE(proxies.mFirst, nullptr);
  ASSERT_NE(proxies.mSecond, nullptr);

  IFunction const& square = TFunction<&FunctionsLibrary::Square>::GetInstance();
  ASSERT_TRUE(formula->SetParameter("g", square));
  // Both proxies point to the same copy, but only the first owns it, so it is freed once. Two
  // owners would delete it twice, and two copies would break the equality of the targets below.
  EXPECT_EQ(proxies.mFirst->GetOwnershipMode(), 1);
  EXPECT_EQ(proxies.mSecond->GetOwnershipMode(), 0);
  EXPECT_EQ(proxies.mFirst->GetTarget(), proxies.mSecond->GetTarget());
  // The formula must not keep the caller's object, which here is a shared instance.
  EXPECT_NE(proxies.mFirst->GetTarget(), &square);
  // 3 squared plus 1 squared: both calls use the bound function.
  EXPECT_EQ(formula->GetFunction()->Evaluate(3), 10);

  // The second binding replaces the first copy (deleted once, by its owner).
  IFunction const* firstCopy = proxies.mFirst->GetTarget();
  ASSERT_TRUE(formula->SetParameter("g", TFunction<&FunctionsLibrary::Abs>::GetInstance()));
  EXPECT_NE(proxies.mFirst->GetTarget(), firstCopy);
  EXPECT_EQ(proxies.mFirst->GetOwnershipMode(), 1);
  EXPECT_EQ(proxies.mSecond->GetOwnershipMode(), 0);
  EXPECT_EQ(proxies.mFirst->GetTarget(), proxies.mSecond->GetTarget());
  // |-3| + |1| = 4; a place still using the square would give more.
  EXPECT_EQ(formula->GetFunction()->Evaluate(-3), 4);
}

TEST(ParametrizedFunction, SetFunctionReplacesTheRoot)
{
  TParametrizedFunction<IConstant> function;
  // A new object has no root until SetFunction is called, so callers have to expect null.
  EXPECT_EQ(function.GetFunction(), nullptr);
  // The object takes the raw pointer over, and the test frees neither constant itself. The second
  // call puts its constant in place of the first.
  function.SetFunction(new CConstant(1));
  function.SetFunction(new CConstant(2));
  ASSERT_NE(function.GetFunction(), nullptr);
  EXPECT_EQ(function.GetFunction()->GetValue(), 2);
  // Setting a root registers no names, so there is nothing to bind to.
  EXPECT_FALSE(function.SetParameter("a", 1.0));
  ExpectParameters<IConstant>(function, {}, {}, {});
}

TEST(ParametrizedFunction, NamesIterator)
{
  // Three uses but two different names, so a walk has to give a only once.
  auto formula = ParseConstant("a + b*a");
  ASSERT_NE(formula, nullptr);
  std::unique_ptr<Corvel::Containers::IConstValueIterator<char const*>> names(formula->GetConstantParameterNames());
  EXPECT_TRUE(names->IsDone());
  names->First();
  ASSERT_FALSE(names->IsDone());
  // Stop ends the walk with a name still to come; the iterator then reads as finished, as it did
  // before First.
  names->Stop();
  EXPECT_TRUE(names->IsDone());
  // First restarts the walk.
  int count = 0;
  for (names->First(); !names->IsDone(); names->Next())
    ++count;
  EXPECT_EQ(count, 2);
}

} // namespace
} // namespace TParametrizedFunctionTestUnit
