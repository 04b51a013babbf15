/*
 * Checks a constant whose value is a one-argument function applied to an inner constant. The tests
 * cover evaluation, cloning, storing and the defaults, which are the identity function and a
 * constant 0. A complete load reports a missing item as a failure and puts the default in its
 * place, while a load through CIncrementalView keeps what is missing. A stored null is a different
 * case from a missing item, because it leads to the default even in an incremental load.
 */
#include "Corvel/Math/CConstantComposition.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::CConstant;
using Corvel::Math::CConstantComposition;
using Corvel::Math::IConstant;
using Corvel::Math::IFunction;
using Corvel::Math::TFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CIncrementalView;

TEST(CConstantCompositionTest, RegistryMadeCompositionOwnsItsDefaults)
{
  std::unique_ptr<IConstant> created(static_cast<IConstant*>(
      Corvel::Runtime::CreateObject("{83F37E7C-0ABF-4083-9F35-DD6310CC0951}", IConstant::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(0.0, created->GetValue());
  auto& composition = dynamic_cast<CConstantComposition&>(*created);
  // The object from the registry holds its own copy of the identity function, so its address must
  // differ from the shared instance.
  EXPECT_NE(&TFunction<&FL::Identity>::GetInstance(), composition.GetFunction()) << "an owned copy";
  EXPECT_NE(nullptr, dynamic_cast<CConstant const*>(composition.GetConstFunction()));
}

TEST(CConstantCompositionTest, AppliesTheFunctionToTheConstant)
{
  CConstantComposition composition(TFunction<&FL::SquareRoot>::GetInstance().Clone(),
                                   new CConstant(16.0), 1);
  EXPECT_EQ(4.0, composition.GetValue());

  std::unique_ptr<IConstant> clone(composition.Clone());
  EXPECT_EQ(4.0, clone->GetValue());

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "c", &composition));
  std::unique_ptr<IConstant> loaded(CorvelTest::ReadTyped<IConstant>(document, "c"));
  ASSERT_NE(nullptr, dynamic_cast<CConstantComposition*>(loaded.get()));
  EXPECT_EQ(4.0, loaded->GetValue());
}

TEST(CConstantCompositionTest, MissingItemsOnACompleteStreamFailAndTakeTheDefaults)
{
  CMemDataObject onlyFunction;
  CorvelTest::WriteTyped(onlyFunction, "function", &TFunction<&FL::Negate>::GetInstance());
  // Sin of 3 is not 0, so the zero expected below can't come from sub-functions left over from
  // construction.
  CConstantComposition composition(TFunction<&FL::Sin>::GetInstance().Clone(), new CConstant(3.0), 1);
  EXPECT_FALSE(composition.DeSerialize(onlyFunction));
  // The negated zero may carry a minus sign, but it still compares equal to 0.0.
  EXPECT_EQ(0.0, composition.GetValue()) << "constFunction = a new constant 0";
  EXPECT_NE(nullptr, dynamic_cast<CConstant const*>(composition.GetConstFunction()));

  CMemDataObject empty;
  EXPECT_FALSE(composition.DeSerialize(empty));
  // After a failed load the function is the shared instance itself, not a copy as in an object
  // made by the registry.
  EXPECT_EQ(&TFunction<&FL::Identity>::GetInstance(), composition.GetFunction());
}

// An undo step carries only the items that changed; the missing ones are no failure.
TEST(CConstantCompositionTest, IncrementalStreamWithoutUnchangedItemsSucceeds)
{
  CConstantComposition composition(TFunction<&FL::Negate>::GetInstance().Clone(), new CConstant(3.0), 1);
  CMemDataObject empty;
  CIncrementalView view(empty);
  EXPECT_TRUE(composition.DeSerialize(view));
  // Both sub-functions survive the empty step: the negated 3 is -3.
  EXPECT_EQ(-3.0, composition.GetValue());

  CMemDataObject step;
  // Only the inner constant is in the step, so Negate must still be applied to the new value 5.
  CorvelTest::WriteTypedByHand(step, "constFunction", CConstant::kClassID, false,
                               [](IWriteDataStream& content) { return content.WriteDouble("value", 5.0); });
  CIncrementalView stepView(step);
  EXPECT_TRUE(composition.DeSerialize(stepView));
  EXPECT_EQ(-5.0, composition.GetValue());
}

TEST(CConstantCompositionTest, NullSubFunctionsAreReplacedByDefaults)
{
  // With both pointers null the value is the identity of 0.
  CConstantComposition composition(nullptr, nullptr, 0);
  EXPECT_EQ(0.0, composition.GetValue());

  CMemDataObject data;
  CorvelTest::WriteNullTyped(data, "constFunction");
  CConstantComposition loaded(TFunction<&FL::Exp>::GetInstance().Clone(), new CConstant(1.0), 1);
  CIncrementalView view(data);
  // The function item is missing and Exp is kept, but the constant is stored as null and becomes
  // the default 0. Had the old constant 1 been kept, the value would be e instead of exp(0) = 1.
  EXPECT_TRUE(loaded.DeSerialize(view));
  ASSERT_NE(nullptr, loaded.GetConstFunction());
  EXPECT_EQ(1.0, loaded.GetValue()) << "exp(0)";
}

} // namespace
