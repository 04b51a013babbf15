/*
 * Checks a two-argument function that passes the result of an inner binary function through an
 * outer one-argument function: evaluation, cloning, storing and the choice of sub-functions when
 * none is given. Identity() and Average() return shared instances, and the tests tell these from
 * owned copies by comparing addresses. Loads run in two ways. Read directly from a data object, a
 * missing item makes DeSerialize return false and brings in the default; read through
 * CIncrementalView, a missing item is no failure and leaves the present sub-function in place.
 */
#include "Corvel/Math/CBinaryFunctionComposition.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::CBinaryFunctionComposition;
using Corvel::Math::CConstantBinaryFunction;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IFunction;
using Corvel::Math::TBinaryFunction;
using Corvel::Math::TFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using CorvelTest::CIncrementalView;

IFunction const& Identity() { return TFunction<&FL::Identity>::GetInstance(); }
IBinaryFunction const& Average() { return TBinaryFunction<&FL::Average>::GetInstance(); }

TEST(CBinaryFunctionCompositionTest, RegistryMadeCompositionIsTheMean)
{
  std::unique_ptr<IBinaryFunction> created(static_cast<IBinaryFunction*>(Corvel::Runtime::CreateObject(
      "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}", IBinaryFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  // The mean of 1 and 4 is 2.5, and Identity passes it on unchanged.
  EXPECT_EQ(2.5, created->Evaluate(1.0, 4.0));
  auto& composition = dynamic_cast<CBinaryFunctionComposition&>(*created);
  EXPECT_EQ(&Identity(), composition.GetFunction());
  EXPECT_EQ(&Average(), composition.GetBinaryFunction());
}

TEST(CBinaryFunctionCompositionTest, AppliesTheFunctionToTheBinaryFunction)
{
  // Both arguments are fresh clones handed over with flag 1, so the composition has to delete
  // them; the shared instances themselves are not passed.
  CBinaryFunctionComposition composition(TFunction<&FL::Sin>::GetInstance().Clone(),
                                         TBinaryFunction<&FL::Product>::GetInstance().Clone(), 1);
  // The product runs first, 2.0 * 0.3 = 0.6, and the sine is taken of that.
  EXPECT_DOUBLE_EQ(std::sin(0.6), composition.Evaluate(2.0, 0.3));

  std::unique_ptr<IBinaryFunction> clone(composition.Clone());
  CorvelTest::ExpectSameOnGrid(composition, *clone, "clone");

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &composition));
  std::unique_ptr<IBinaryFunction> loaded(CorvelTest::ReadTyped<IBinaryFunction>(document, "f"));
  ASSERT_NE(nullptr, dynamic_cast<CBinaryFunctionComposition*>(loaded.get()));
  CorvelTest::ExpectSameOnGrid(composition, *loaded, "loaded");
}

TEST(CBinaryFunctionCompositionTest, MissingItemsOnACompleteStreamFallBackToTheSharedDefaults)
{
  CMemDataObject onlyFunction;
  CorvelTest::WriteTyped(onlyFunction, "function", &TFunction<&FL::Negate>::GetInstance());
  // Sin and the constant 3 both differ from the defaults, so a sub-function that wrongly survived
  // the load would show in the results.
  CBinaryFunctionComposition composition(TFunction<&FL::Sin>::GetInstance().Clone(), new CConstantBinaryFunction(3.0), 1);
  EXPECT_FALSE(composition.DeSerialize(onlyFunction));
  EXPECT_EQ(&Average(), composition.GetBinaryFunction()) << "borrowed shared default";
  // The stored Negate was taken over although the call returned false: the mean 2.5 becomes -2.5.
  EXPECT_EQ(-2.5, composition.Evaluate(1.0, 4.0));

  CMemDataObject empty;
  // A second load into the same object drops the Negate from the first one, so the result is the
  // plain mean again.
  EXPECT_FALSE(composition.DeSerialize(empty));
  EXPECT_EQ(&Identity(), composition.GetFunction());
  EXPECT_EQ(2.5, composition.Evaluate(1.0, 4.0));
}

TEST(CBinaryFunctionCompositionTest, IncrementalLoadKeepsWhatIsMissing)
{
  CBinaryFunctionComposition composition(TFunction<&FL::Negate>::GetInstance().Clone(), new CConstantBinaryFunction(3.0), 1);
  CMemDataObject empty;
  CIncrementalView view(empty);
  // Neither item is in the stream, so Negate and the constant 3 both stay and give -3.
  EXPECT_TRUE(composition.DeSerialize(view));
  EXPECT_EQ(-3.0, composition.Evaluate(0.0, 0.0));

  CMemDataObject step;
  // The step carries new content for the binary function only; the outer function is left out on
  // purpose.
  CorvelTest::WriteTypedByHand(step, "binaryFunction", CConstantBinaryFunction::kClassID, false,
                               [](Corvel::Serialization::IWriteDataStream& content) {
                                 return content.WriteDouble("value", 8.0);
                               });
  CIncrementalView stepView(step);
  EXPECT_TRUE(composition.DeSerialize(stepView));
  // The constant went from 3 to 8 while Negate was kept, hence -8.
  EXPECT_EQ(-8.0, composition.Evaluate(0.0, 0.0));
}

TEST(CBinaryFunctionCompositionTest, NullSubFunctionsAreReplacedByDefaults)
{
  // Flag 1 comes with null pointers here; the sub-functions are then the shared instances
  // themselves, as the address checks show.
  CBinaryFunctionComposition composition(nullptr, nullptr, 1);
  EXPECT_EQ(&Identity(), composition.GetFunction());
  EXPECT_EQ(&Average(), composition.GetBinaryFunction());

  CMemDataObject data;
  CorvelTest::WriteNullTyped(data, "function");
  CorvelTest::WriteNullTyped(data, "binaryFunction");
  CBinaryFunctionComposition loaded(TFunction<&FL::Sin>::GetInstance().Clone(), new CConstantBinaryFunction(3.0), 1);
  // A stored null counts as a failure on a complete load, just like a missing item, and it
  // replaces the Sin and the constant given at construction.
  EXPECT_FALSE(loaded.DeSerialize(data));
  EXPECT_EQ(&Identity(), loaded.GetFunction());
  EXPECT_EQ(&Average(), loaded.GetBinaryFunction());
}

} // namespace
