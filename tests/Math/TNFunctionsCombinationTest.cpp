/*
 * Checks combinations that join two sub-functions through a binary combine function, for functions
 * of one variable, functions of two variables and constants. The tests build, clone or load a
 * combination and evaluate it at points whose result can be worked out by hand. The last
 * constructor argument is the ownership mode: with 1 the combination owns the objects it is given,
 * with 0 it borrows them. Addresses are compared with those of the shared instances to tell a
 * borrowed object from a copy.
 */
#include "Corvel/Math/TNFunctionsCombination.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstant.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace TNFunctionsCombinationTestUnit {

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::CBinaryFunctionsCombination;
using Corvel::Math::CConstant;
using Corvel::Math::CConstantBinaryFunction;
using Corvel::Math::CConstantFunction;
using Corvel::Math::CConstantsCombination;
using Corvel::Math::CFunctionsCombination;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IConstant;
using Corvel::Math::IFunction;
using Corvel::Math::TBinaryFunction;
using Corvel::Math::TFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CCountedFunction;
using CorvelTest::CIncrementalView;

// GetInstance hands out one shared object, so its address can tell a borrowed default from a copy
// of it.
IFunction const& Identity() { return TFunction<&FL::Identity>::GetInstance(); }
IBinaryFunction const& Average() { return TBinaryFunction<&FL::Average>::GetInstance(); }

template <class I>
std::unique_ptr<I> Create(char const* classID)
{
  // The cast is unchecked, so the interface ID requested has to be the one of I. The returned
  // pointer owns the new object.
  return std::unique_ptr<I>(static_cast<I*>(Corvel::Runtime::CreateObject(classID, I::kInterfaceID)));
}

TEST(TNFunctionsCombinationTest, RegistryMadeCombinationsEvaluateToTheirDefaults)
{
  auto functions = Create<IFunction>("{FA439331-DF20-4e00-8922-1FEEE83F9B39}");
  auto binary = Create<IBinaryFunction>("{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}");
  auto constants = Create<IConstant>("{5145420A-1DCF-449e-8AC4-0006CF96D0F2}");
  ASSERT_NE(nullptr, functions);
  ASSERT_NE(nullptr, binary);
  ASSERT_NE(nullptr, constants);
  // Both sub-functions default to Identity and are joined by Average: (3.5 + 3.5) / 2 = 3.5.
  EXPECT_EQ(3.5, functions->Evaluate(3.5));
  // Here the sub-functions give the average as well: (1 + 4) / 2 = 2.5 twice, and the average of
  // those is 2.5.
  EXPECT_EQ(2.5, binary->Evaluate(1.0, 4.0));
  EXPECT_EQ(0.0, constants->GetValue());
  // Mode 0 marks the defaults as borrowed, because they are shared instances that a combination
  // must not delete.
  EXPECT_EQ(0, dynamic_cast<CFunctionsCombination&>(*functions).GetOwnershipMode());
  EXPECT_EQ(&Average(), dynamic_cast<CBinaryFunctionsCombination&>(*binary).GetCombineFunction());
}

TEST(TNFunctionsCombinationTest, CombinesTheTwoSubFunctions)
{
  // Mode 1 hands over all three objects, hence the clones: with GetInstance() itself the
  // combination would delete shared objects.
  CFunctionsCombination product(TFunction<&FL::Sin>::GetInstance().Clone(), TFunction<&FL::Cos>::GetInstance().Clone(),
                                TBinaryFunction<&FL::Product>::GetInstance().Clone(), 1);
  EXPECT_DOUBLE_EQ(std::sin(0.4) * std::cos(0.4), product.Evaluate(0.4));

  CBinaryFunctionsCombination difference(TBinaryFunction<&FL::X>::GetInstance().Clone(),
                                         TBinaryFunction<&FL::Y>::GetInstance().Clone(),
                                         TBinaryFunction<&FL::Difference>::GetInstance().Clone(), 1);
  // X yields 1 and Y yields 4, so the operand order shows: 1 - 4 = -3, while swapped operands
  // would give 3.
  EXPECT_EQ(-3.0, difference.Evaluate(1.0, 4.0));

  CConstantsCombination power(new CConstant(2.0), new CConstant(10.0), TBinaryFunction<&FL::Power>::GetInstance().Clone(),
                              1);
  // The order matters here too: 2 to the power 10 is 1024, 10 to the power 2 would be 100.
  EXPECT_EQ(1024.0, power.GetValue());
}

TEST(TNFunctionsCombinationTest, CloneOfABorrowingCombinationOwnsCopies)
{
  CFunctionsCombination borrowing;
  std::unique_ptr<IFunction> clone(borrowing.Clone());
  auto& copy = dynamic_cast<CFunctionsCombination&>(*clone);
  // The source is in mode 0, but its clone owns its parts and so does not depend on how long the
  // borrowed objects live.
  EXPECT_EQ(1, copy.GetOwnershipMode());
  EXPECT_NE(&Identity(), copy.GetFunc1());
  EXPECT_NE(&Average(), copy.GetCombineFunction());
  EXPECT_EQ(Identity().GetClassID(), copy.GetFunc1()->GetClassID());
  // Destroying the clone deletes its parts. Had it taken over the shared instances in mode 1, the
  // evaluations below would use deleted objects.
  clone.reset();
  EXPECT_EQ(2.0, Identity().Evaluate(2.0));
  EXPECT_EQ(1.5, Average().Evaluate(1.0, 2.0));

  CConstantsCombination constants;
  std::unique_ptr<IConstant> constantsClone(constants.Clone());
  EXPECT_EQ(0.0, constantsClone->GetValue());
}

TEST(TNFunctionsCombinationTest, RoundTripThroughTheRegistry)
{
  CBinaryFunctionsCombination surface(new CConstantBinaryFunction(0.5), TBinaryFunction<&FL::Module>::GetInstance().Clone(),
                                      TBinaryFunction<&FL::Max>::GetInstance().Clone(), 1);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "s", &surface));
  std::unique_ptr<IBinaryFunction> loaded(CorvelTest::ReadTyped<IBinaryFunction>(document, "s"));
  // The concrete class is checked before the values, since ReadTyped returns only the interface
  // and the class has to come from the stream.
  ASSERT_NE(nullptr, dynamic_cast<CBinaryFunctionsCombination*>(loaded.get()));
  CorvelTest::ExpectSameOnGrid(surface, *loaded, "surface");

  CConstantsCombination constants(new CConstant(3.0), new CConstant(4.0), TBinaryFunction<&FL::Module>::GetInstance().Clone(),
                                  1);
  CMemDataObject memory;
  ASSERT_TRUE(CorvelTest::WriteTyped(memory, "c", &constants));
  std::unique_ptr<IConstant> loadedConstant(CorvelTest::ReadTyped<IConstant>(memory, "c"));
  ASSERT_NE(nullptr, loadedConstant);
  // Module of 3 and 4 is the length sqrt(9 + 16) = 5, so both constants and the combine function
  // must have survived.
  EXPECT_EQ(5.0, loadedConstant->GetValue());
}

// A complete stream that lacks "func2" and "combineFunction": the defaults of the kind and Average.
TEST(TNFunctionsCombinationTest, MissingItemsOnACompleteStreamTakeTheDefaults)
{
  CMemDataObject data;
  CConstantFunction seven(7.0);
  ASSERT_TRUE(CorvelTest::WriteTyped(data, "func1", &seven));

  // The old parts differ from the defaults so that leftovers would show: at 5 a kept Product would
  // give 7 * 5 = 35 instead of 6.
  CFunctionsCombination functions(new CCountedFunction(2.0), new CCountedFunction(3.0),
                                  TBinaryFunction<&FL::Product>::GetInstance().Clone(), 1);
  // False reports the missing items, yet the object stays usable: func1 is loaded from the stream
  // and the rest is set to defaults.
  EXPECT_FALSE(functions.DeSerialize(data));
  EXPECT_EQ(0, CCountedFunction::sLive) << "the replaced owned sub-functions are deleted";
  EXPECT_EQ((7.0 + 5.0) * 0.5, functions.Evaluate(5.0)) << "func2 = Identity, combined with Average";
  EXPECT_NE(&Identity(), functions.GetFunc2()) << "an own copy of the default";
  EXPECT_EQ(1, functions.GetOwnershipMode());

  CMemDataObject binaryData;
  CConstantBinaryFunction one(1.0);
  ASSERT_TRUE(CorvelTest::WriteTyped(binaryData, "func1", &one));
  CBinaryFunctionsCombination binary;
  EXPECT_FALSE(binary.DeSerialize(binaryData));
  // func1 is the stored 1 and func2 the default average of 2 and 4, which is 3; joined by Average
  // they give (1 + 3) / 2 = 2.
  EXPECT_EQ((1.0 + (2.0 + 4.0) * 0.5) * 0.5, binary.Evaluate(2.0, 4.0));

  CMemDataObject constantData;
  CConstant nine(9.0);
  ASSERT_TRUE(CorvelTest::WriteTyped(constantData, "func1", &nine));
  // Starting with Sum makes the fallback visible: a kept Sum would give 9 + 0 = 9, Average gives
  // 4.5.
  CConstantsCombination constants(new CConstant(1.0), new CConstant(1.0), TBinaryFunction<&FL::Sum>::GetInstance().Clone(), 1);
  EXPECT_FALSE(constants.DeSerialize(constantData));
  EXPECT_EQ(4.5, constants.GetValue()) << "func2 = 0, combined with Average";
  EXPECT_NE(nullptr, dynamic_cast<CConstant const*>(constants.GetFunc2()));
}

TEST(TNFunctionsCombinationTest, IncrementalLoadKeepsWhatIsMissingAndNeverChangesBorrowedObjects)
{
  CConstantFunction left(1.0);
  CConstantFunction right(2.0);
  // Mode 0 over stack objects: the combination must neither delete nor modify them, and they must
  // outlive its use of them.
  CFunctionsCombination combination(&left, &right, &TBinaryFunction<&FL::Sum>::GetInstance(), 0);

  // The undo step changes only the content of func2.
  CMemDataObject step;
  CorvelTest::WriteTypedByHand(step, "func2", CConstantFunction::kClassID, false,
                               [](IWriteDataStream& content) { return content.WriteDouble("value", 10.0); });
  CIncrementalView view(step);
  ASSERT_TRUE(combination.DeSerialize(view));
  // func1 stays 1, func2 becomes 10 and the kept Sum joins them: 1 + 10 = 11.
  EXPECT_EQ(11.0, combination.Evaluate(0.0));
  // To change func2 without touching the borrowed object, the combination went over to copies of
  // its own. The mode is therefore 1, while left and right still hold 1 and 2.
  EXPECT_EQ(1, combination.GetOwnershipMode());
  EXPECT_NE(&left, combination.GetFunc1());
  EXPECT_EQ(1.0, left.GetValue());
  EXPECT_EQ(2.0, right.GetValue());

  // An owned sub-function of the same class is reloaded in place.
  IFunction const* func2 = combination.GetFunc2();
  CMemDataObject second;
  CorvelTest::WriteTypedByHand(second, "func2", CConstantFunction::kClassID, true,
                               [](IWriteDataStream& content) { return content.WriteDouble("value", 20.0); });
  CIncrementalView secondView(second);
  ASSERT_TRUE(combination.DeSerialize(secondView));
  // An unchanged address shows that func2 was reloaded and not replaced, so a pointer obtained
  // before the load stays valid.
  EXPECT_EQ(func2, combination.GetFunc2());
  EXPECT_EQ(21.0, combination.Evaluate(0.0));

  CMemDataObject empty;
  CIncrementalView emptyView(empty);
  // In an incremental load a missing item means "unchanged", so even an empty stream succeeds; on
  // a complete stream missing items make DeSerialize return false.
  EXPECT_TRUE(combination.DeSerialize(emptyView));
  EXPECT_EQ(21.0, combination.Evaluate(0.0));
}

// A stored null or an unknown class never leaves a combination holding null.
TEST(TNFunctionsCombinationTest, NullAndUnknownSubFunctionsFallBackToTheDefault)
{
  CMemDataObject data;
  CorvelTest::WriteNullTyped(data, "func1");
  CorvelTest::WriteTypedByHand(data, "func2", "{00000000-0000-0000-0000-000000000002}", true,
                               [](IWriteDataStream&) { return true; });
  CorvelTest::WriteNullTyped(data, "combineFunction");

  CFunctionsCombination complete(new CConstantFunction(1.0), new CConstantFunction(2.0),
                                 TBinaryFunction<&FL::Sum>::GetInstance().Clone(), 1);
  EXPECT_FALSE(complete.DeSerialize(data));
  ASSERT_NE(nullptr, complete.GetFunc1());
  ASSERT_NE(nullptr, complete.GetFunc2());
  ASSERT_NE(nullptr, complete.GetCombineFunction());
  // Only the full set of defaults gives (6 + 6) / 2 = 6. A kept Sum would give 12, and kept
  // constants under Average 1.5.
  EXPECT_EQ(6.0, complete.Evaluate(6.0));

  CFunctionsCombination incremental(new CConstantFunction(1.0), new CConstantFunction(2.0),
                                    TBinaryFunction<&FL::Sum>::GetInstance().Clone(), 1);
  // The same data is read again, now as an incremental change: nothing in it can be used, so the
  // old parts stay and give 1 + 2 = 3.
  CIncrementalView view(data);
  EXPECT_TRUE(incremental.DeSerialize(view));
  EXPECT_EQ(3.0, incremental.Evaluate(6.0)) << "unreadable items leave the sub-functions as they were";
}

} // namespace

} // namespace TNFunctionsCombinationTestUnit
