/*
 * Checks how the mux_function attribute is read for parameters, where the result is a function
 * pointer, and for curves, where it is a new aggregate object or null. The two readers accept
 * different words: "*" means a product for curves but falls back to the mean for parameters, while
 * "max" works for parameters and gives null for curves.
 */
#include "Corvel/AppEngine/MuxFunctionReaders.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunctionsOperation.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel::Objects;

TEST(MuxFunctionReadersTest, ParameterMuxFunctions)
{
  struct SCase
  {
    // Null leaves the attribute out. "MAX" yields the mean, so matching is case-sensitive.
    char const* mText;
    MuxFunction mExpected;
  } const cases[] = {{nullptr, &MuxMean}, {"max", &MuxMax},         {"-mean", &MuxNegativeMean},
                     {"<=", &MuxLessOrEqual}, {"MAX", &MuxMean}, {"*", &MuxMean}};
  for (SCase const& c : cases)
  {
    Containers::CNamedAttributes attributes;
    if (c.mText != nullptr)
      attributes.SetValue("mux_function", c.mText);
    EXPECT_EQ(c.mExpected, ParseMuxFunction(attributes)) << (c.mText != nullptr ? c.mText : "absent");
  }
}

TEST(MuxFunctionReadersTest, CurveCombinations)
{
  Containers::CNamedAttributes attributes;
  EXPECT_EQ(nullptr, CreateMuxCurve(attributes));
  attributes.SetValue("mux_function", "*");
  std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> product(CreateMuxCurve(attributes));
  // The dynamic_cast checks the concrete operation, not merely that some object was created.
  EXPECT_NE(nullptr, dynamic_cast<Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>*>(product.get()));
  attributes.SetValue("mux_function", "max");
  EXPECT_EQ(nullptr, CreateMuxCurve(attributes));
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
