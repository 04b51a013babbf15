/*
 * Checks aggregates that fold the values of their entry functions into one result, and the
 * composition that passes each result on to the next entry. An aggregate holds entry pointers and
 * a single ownership mode: 1 deletes the entries, 0 only borrows them. The tests follow entries
 * from SetFunction and SetCount through copying, cloning, saving and loading, and a count of live
 * objects shows whether deletions balance. Loading takes two forms: a plain stream must hold the
 * whole list, while the same data behind CIncrementalView may lack items, which then keep their
 * old state.
 */
#include "Corvel/Math/TFunctionsOperation.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/CFunctionsComposition.h"
#include "Corvel/Math/TFunction.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::CConstantFunction;
using Corvel::Math::CFunctionsComposition;
using Corvel::Math::IFunction;
using Corvel::Math::TFunction;
using Corvel::Math::TFunctionsOperation;
using Corvel::Math::TNFunctionsAggregate;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IReadDataStream;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CCountedFunction;
using CorvelTest::CIncrementalView;

using CSum = TFunctionsOperation<&FL::Sum>;
using CDifference = TFunctionsOperation<&FL::Difference>;
using CProduct = TFunctionsOperation<&FL::Product>;
using CDivision = TFunctionsOperation<&FL::Division>;

// Entries of an owned aggregate: constants, or null where value is NaN.
template <class A>
std::unique_ptr<A> Make(std::initializer_list<double> values)
{
  // The second argument is the ownership mode. With 1 the aggregate deletes the constants created
  // below, so the caller only has to keep the returned pointer.
  std::unique_ptr<A> aggregate(new A(static_cast<int>(values.size()), 1));
  int i = 0;
  for (double v : values)
  {
    // A list of doubles cannot hold a null pointer, so NaN stands in for it. The test must be
    // isnan, because NaN compares unequal even to itself.
    aggregate->SetFunction(i++, std::isnan(v) ? nullptr : new CConstantFunction(v));
  }
  return aggregate;
}

const double kNull = std::nan("");

struct FoldCase
{
  char const* name;
  // A plain function pointer is enough because the lambdas capture nothing. Each call builds a
  // fresh function that the caller owns.
  std::unique_ptr<IFunction> (*make)();
  double expected;
};

// The first entry is the starting value and counts as 0 when null, while a later null is skipped.
// So Difference [null, 3, 2] is 0 - 3 - 2 = -5 and Product [null, 5] is 0 * 5 = 0, but Product [2,
// 3, null] stays 6. An empty aggregate gives 0 for each operation, even Product and Division.
// Division by zero is not caught: 1 / 0 gives infinity.
TEST(TFunctionsOperationTest, FoldsFromTheLeftSkippingNullEntries)
{
  const FoldCase cases[] = {
    {"empty Sum", [] { return std::unique_ptr<IFunction>(new CSum()); }, 0.0},
    {"empty Difference", [] { return std::unique_ptr<IFunction>(new CDifference()); }, 0.0},
    {"empty Product", [] { return std::unique_ptr<IFunction>(new CProduct()); }, 0.0},
    {"empty Division", [] { return std::unique_ptr<IFunction>(new CDivision()); }, 0.0},
    {"Sum [1, 2, 4]", [] { return std::unique_ptr<IFunction>(Make<CSum>({1, 2, 4})); }, 7.0},
    {"Sum [1, null, 4]", [] { return std::unique_ptr<IFunction>(Make<CSum>({1, kNull, 4})); }, 5.0},
    {"Difference [10, 3, 2]", [] { return std::unique_ptr<IFunction>(Make<CDifference>({10, 3, 2})); }, 5.0},
    {"Difference [null, 3, 2]", [] { return std::unique_ptr<IFunction>(Make<CDifference>({kNull, 3, 2})); }, -5.0},
    {"Product [null, 5]", [] { return std::unique_ptr<IFunction>(Make<CProduct>({kNull, 5})); }, 0.0},
    {"Product [2, 3, null]", [] { return std::unique_ptr<IFunction>(Make<CProduct>({2, 3, kNull})); }, 6.0},
    {"Division [12, 3, 2]", [] { return std::unique_ptr<IFunction>(Make<CDivision>({12, 3, 2})); }, 2.0},
    {"Division [1, 0]", [] { return std::unique_ptr<IFunction>(Make<CDivision>({1, 0})); }, HUGE_VAL},
    {"Sum [null]", [] { return std::unique_ptr<IFunction>(Make<CSum>({kNull})); }, 0.0},
  };
  // The constants ignore the argument, so 1.5 has no part in the expected values.
  for (auto const& c : cases)
    EXPECT_EQ(c.expected, c.make()->Evaluate(1.5)) << c.name;
}

// Spells the identifiers out as literals, so that changing a class constant fails here instead of
// making stored data unreadable. Each object is then created from its literal alone, which shows
// that the class is registered under it.
TEST(TFunctionsOperationTest, ClassIdentifiersAndRegistration)
{
  struct Row
  {
    char const* classID;
    char const* actual;
    double expected; // of [x, 2] at x = 6
  };
  const Row rows[] = {
    {"{B8280134-87FF-44ae-809E-1B645160B214}", CSum::kClassID, 8.0},
    {"{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", CDifference::kClassID, 4.0},
    {"{3D5E106B-C306-476c-8817-24E755168A5C}", CProduct::kClassID, 12.0},
    {"{41B8F3B2-540C-4c85-B874-FFA435C71129}", CDivision::kClassID, 3.0},
  };
  for (auto const& r : rows)
  {
    EXPECT_STREQ(r.classID, r.actual);
    std::unique_ptr<IFunction> created(
        static_cast<IFunction*>(Corvel::Runtime::CreateObject(r.classID, IFunction::kInterfaceID)));
    ASSERT_NE(nullptr, created) << r.classID;
    // No entries have been set yet, so the result is 0 and not the argument 6.
    EXPECT_EQ(0.0, created->Evaluate(6.0)) << r.classID;
    auto* aggregate = dynamic_cast<TNFunctionsAggregate<IFunction>*>(created.get());
    ASSERT_NE(nullptr, aggregate) << r.classID;
    EXPECT_EQ(0, aggregate->GetCount());
    EXPECT_EQ(0, aggregate->GetOwnershipMode());
    // The count has to grow first, since SetFunction refuses an index outside it.
    aggregate->SetCount(2);
    // The shared instance may be set directly only because the mode is 0. An owning aggregate
    // would delete it.
    EXPECT_TRUE(aggregate->SetFunction(0, &TFunction<&FL::Identity>::GetInstance()));
    EXPECT_TRUE(aggregate->SetFunction(1, new CConstantFunction(2.0)));
    EXPECT_EQ(r.expected, created->Evaluate(6.0)) << r.classID;
    // This has to follow the last Evaluate, because the aggregate still holds the pointer. Its
    // destructor leaves the entry alone in mode 0.
    delete aggregate->GetFunction(1); // borrowed by the registry-made object
  }
}

// Balances creations against deletions. The counter is static and so outlives a test, which is why
// SetUp clears it. TearDown runs after the locals of the test body are destroyed, so a leak leaves
// it above 0 and a double deletion below.
class CAggregateOwnershipTest : public ::testing::Test
{
protected:
  void SetUp() override { CCountedFunction::sLive = 0; }
  void TearDown() override { EXPECT_EQ(0, CCountedFunction::sLive) << "every counted function deleted once"; }
};

// A counted function returns its number times x, so at x = 1 the sum shows directly which entries
// are left: 1 + 2 + 3 = 6 at first, and 1 after the cut to one entry.
TEST_F(CAggregateOwnershipTest, SetCountAddsNullsAndDeletesDroppedOwnedEntries)
{
  CSum sum(3, 1);
  for (int i = 0; i < 3; ++i)
    sum.SetFunction(i, new CCountedFunction(i + 1.0));
  EXPECT_EQ(6.0, sum.Evaluate(1.0));
  sum.SetCount(5);
  EXPECT_EQ(5, sum.GetCount());
  EXPECT_EQ(nullptr, sum.GetFunction(3));
  EXPECT_EQ(nullptr, sum.GetFunction(4));
  EXPECT_EQ(6.0, sum.Evaluate(1.0));
  // Drops two owned functions and two nulls, leaving one live object.
  sum.SetCount(1);
  EXPECT_EQ(1, CCountedFunction::sLive);
  EXPECT_EQ(1.0, sum.Evaluate(1.0));
  // Growing again must not bring back the pointers that were deleted by the cut.
  sum.SetCount(3);
  EXPECT_EQ(nullptr, sum.GetFunction(1)) << "a regrown entry starts null";
  EXPECT_EQ(nullptr, sum.GetFunction(2));
  EXPECT_EQ(1.0, sum.Evaluate(1.0));
}

// Covers both modes of replacement, then the indices that SetFunction and GetFunction turn down.
TEST_F(CAggregateOwnershipTest, SetFunctionDeletesTheReplacedEntryOnlyWhenOwned)
{
  CCountedFunction borrowed(2.0);
  {
    // The inner scope makes the destructor run before the count is checked, so both replacement
    // and destruction are shown to spare a borrowed entry.
    CProduct product(2, 0);
    product.SetFunction(0, &borrowed);
    product.SetFunction(0, nullptr);
    product.SetFunction(1, &borrowed);
  }
  EXPECT_EQ(1, CCountedFunction::sLive);

  CProduct owned(1, 1);
  owned.SetFunction(0, new CCountedFunction(3.0));
  // Deleting the old entry before storing the new one would leave a dangling pointer here, so
  // equal pointers must be recognised.
  owned.SetFunction(0, owned.GetFunction(0)); // the same object again: kept
  EXPECT_EQ(3.0, owned.Evaluate(1.0));
  owned.SetFunction(0, new CCountedFunction(4.0));
  // The two are the borrowed function above and the new 4.0. The 3.0 is gone.
  EXPECT_EQ(2, CCountedFunction::sLive) << "the replaced owned entry is deleted";
  EXPECT_EQ(4.0, owned.Evaluate(1.0));
  auto* outside = new CCountedFunction(9.0);
  // A refused function stays with the caller even though the aggregate is an owning one, hence the
  // delete below. Index 1 is already out of range for a count of 1.
  EXPECT_FALSE(owned.SetFunction(1, outside));
  EXPECT_FALSE(owned.SetFunction(-1, outside));
  EXPECT_EQ(nullptr, owned.GetFunction(7));
  delete outside;
}

// Copy construction, assignment, Clone and CloneAggregate each give an owning aggregate, whatever
// the mode of the source. The same borrowed object sits in entries 0 and 2 and is cloned once per
// entry, so each copy adds two live objects.
TEST_F(CAggregateOwnershipTest, CopiesCloneTheEntriesAndOwnThem)
{
  CCountedFunction borrowed(2.0);
  CDifference source(3, 0);
  source.SetFunction(0, &borrowed);
  source.SetFunction(2, &borrowed);

  CDifference copy(source);
  EXPECT_EQ(1, copy.GetOwnershipMode());
  EXPECT_NE(&borrowed, copy.GetFunction(0));
  EXPECT_EQ(nullptr, copy.GetFunction(1));
  // One borrowed object plus two clones. The null entry stays null and adds nothing.
  EXPECT_EQ(3, CCountedFunction::sLive);
  EXPECT_EQ(source.Evaluate(5.0), copy.Evaluate(5.0));

  CDifference assigned(1, 1);
  assigned.SetFunction(0, new CCountedFunction(7.0));
  assigned = copy;
  // Assignment deletes the 7.0 that was held before and clones two entries: 3 + 2 = 5.
  EXPECT_EQ(5, CCountedFunction::sLive);
  EXPECT_EQ(3, assigned.GetCount());
  // Entries 0 and 2 cancel out: 2 * 5 - 2 * 5 = 0. A surviving 7.0 would show up as 35.
  EXPECT_EQ(0.0, assigned.Evaluate(5.0));

  std::unique_ptr<IFunction> clone(source.Clone());
  ASSERT_NE(nullptr, dynamic_cast<CDifference*>(clone.get()));
  EXPECT_EQ(source.GetClassID(), clone->GetClassID());
  std::unique_ptr<TNFunctionsAggregate<IFunction>> aggregate(source.CloneAggregate());
  EXPECT_EQ(1, aggregate->GetOwnershipMode());
  // Five so far, plus two from Clone and two from CloneAggregate.
  EXPECT_EQ(9, CCountedFunction::sLive);
}

// The clone outlives its source and is then deleted. Had it kept the shared pointers in owning
// mode, that delete would destroy a function the rest of the program uses, so the shared sine is
// evaluated once more at the end.
TEST(TFunctionsOperationTest, CloneOfABorrowingAggregateLeavesTheSharedInstancesIntact)
{
  IFunction const& sin = TFunction<&FL::Sin>::GetInstance();
  IFunction* clone = nullptr;
  {
    CSum sum(2, 0);
    sum.SetFunction(0, &sin);
    sum.SetFunction(1, &sin);
    clone = sum.Clone();
  }
  auto* sum = dynamic_cast<CSum*>(clone);
  ASSERT_NE(nullptr, sum);
  EXPECT_NE(&sin, sum->GetFunction(0));
  EXPECT_DOUBLE_EQ(2.0 * std::sin(0.3), clone->Evaluate(0.3));
  delete clone;
  EXPECT_DOUBLE_EQ(std::sin(0.3), sin.Evaluate(0.3));
}

// Pins the stored layout: a "functions" object with "itemCount" and one "itemN" object per entry.
// Each item has "isNull", and a null item carries no "type".
TEST(TFunctionsOperationTest, StoresItsEntriesAsAListOfTypedPointers)
{
  std::unique_ptr<CSum> sum = Make<CSum>({1.0, kNull});
  CMemDataObject content;
  ASSERT_TRUE(sum->Serialize(content));
  // The starting values are the opposite of what is expected, so a reader that is not called or
  // finds nothing fails the checks.
  int count = -1;
  bool item0Null = true;
  bool item1Null = false;
  bool item1HasType = true;
  auto list = CorvelTest::MakeReader([&](IReadDataStream const& stream) {
    stream.ReadInt("itemCount", count);
    auto item0 = CorvelTest::MakeReader([&](IReadDataStream const& item) { return item.ReadBool("isNull", item0Null); });
    auto item1 = CorvelTest::MakeReader([&](IReadDataStream const& item) {
      char* type = nullptr;
      // The string comes back in an array that the caller must free. The pointer starts null, so
      // delete[] is also valid when nothing was read.
      item1HasType = item.ReadString("type", type);
      delete[] type;
      return item.ReadBool("isNull", item1Null);
    });
    return stream.ReadObject("item0", item0) && stream.ReadObject("item1", item1);
  });
  ASSERT_TRUE(content.ReadObject("functions", list));
  EXPECT_EQ(2, count);
  EXPECT_FALSE(item0Null);
  EXPECT_TRUE(item1Null);
  EXPECT_FALSE(item1HasType);
}

// A null in the middle must keep its place, or entry 2 would move to index 1 after loading.
TEST(TFunctionsOperationTest, RoundTripThroughTheRegistryKeepsNullEntries)
{
  CSum sum(3, 1);
  // A clone is needed because the sum owns its entries and would otherwise delete the shared
  // instance.
  sum.SetFunction(0, TFunction<&FL::Sin>::GetInstance().Clone());
  sum.SetFunction(2, new CConstantFunction(0.5));
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &sum));

  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  auto* loadedSum = dynamic_cast<CSum*>(loaded.get());
  ASSERT_NE(nullptr, loadedSum);
  EXPECT_EQ(3, loadedSum->GetCount());
  EXPECT_EQ(nullptr, loadedSum->GetFunction(1));
  // Loaded entries have no other owner, so loading must leave mode 1 even though a registry-made
  // object starts with mode 0.
  EXPECT_EQ(1, loadedSum->GetOwnershipMode());
  CorvelTest::ExpectSameOnGrid(sum, *loaded, "Sum");
}

// Entry 0 has the stored class and keeps its object, taking the value 3. Entry 1 has another class
// and is replaced by a square. Entry 2 lies beyond the stored count of 2 and is dropped.
TEST_F(CAggregateOwnershipTest, LoadReloadsSameClassesInPlaceAndReplacesOthers)
{
  CSum stored(2, 1);
  stored.SetFunction(0, new CConstantFunction(3.0));
  stored.SetFunction(1, TFunction<&FL::Square>::GetInstance().Clone());
  CMemDataObject data;
  ASSERT_TRUE(stored.Serialize(data));

  CSum target(3, 1);
  // Owned by the target. The pointer is kept only to compare identity after the load.
  auto* constant = new CConstantFunction(-1.0);
  target.SetFunction(0, constant);
  target.SetFunction(1, new CCountedFunction(1.0));
  target.SetFunction(2, new CCountedFunction(1.0));
  ASSERT_TRUE(target.DeSerialize(data));
  EXPECT_EQ(0, CCountedFunction::sLive) << "replaced and surplus entries deleted";
  EXPECT_EQ(2, target.GetCount());
  EXPECT_EQ(constant, target.GetFunction(0)) << "same class reloaded in place";
  EXPECT_EQ(3.0, constant->GetValue());
  CorvelTest::ExpectSameOnGrid(stored, target, "reloaded");
}

// The same empty data means two things. Read as complete, the missing list is an error and the old
// entry is deleted. Read incrementally, it means no change, so the load succeeds and 4 * 2 = 8 is
// still returned.
TEST_F(CAggregateOwnershipTest, LoadingFromACompleteStreamWithoutTheListFailsAndEmpties)
{
  CMemDataObject empty;
  CSum sum(1, 1);
  sum.SetFunction(0, new CCountedFunction(1.0));
  EXPECT_FALSE(sum.DeSerialize(empty));
  EXPECT_EQ(0, sum.GetCount());
  EXPECT_EQ(0.0, sum.Evaluate(2.0));

  CSum kept(1, 1);
  kept.SetFunction(0, new CCountedFunction(4.0));
  CIncrementalView view(empty);
  EXPECT_TRUE(kept.DeSerialize(view));
  EXPECT_EQ(1, kept.GetCount());
  EXPECT_EQ(8.0, kept.Evaluate(2.0));
}

// One readable and one unreadable item in the same list: a complete load gives up as a whole and
// ends empty, while an incremental load works item by item.
TEST_F(CAggregateOwnershipTest, FailedLoadDeletesWhatItCreated)
{
  // item0 is a valid constant function, item1 names a class nobody registered.
  CMemDataObject data;
  data.WriteObject("functions", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    bool ok = list.WriteInt("itemCount", 2);
    CConstantFunction two(2.0);
    // The write stands before "&& ok", so it runs even when an earlier write failed.
    ok = CorvelTest::WriteTyped(list, "item0", &two) && ok;
    return CorvelTest::WriteTypedByHand(list, "item1", "{00000000-0000-0000-0000-000000000001}", true,
                                        [](IWriteDataStream&) { return true; }) && ok;
  }));

  CSum complete(1, 1);
  complete.SetFunction(0, new CCountedFunction(1.0));
  EXPECT_FALSE(complete.DeSerialize(data));
  EXPECT_EQ(0, complete.GetCount());

  // On an incremental stream the readable item is applied and the unreadable one leaves its entry alone.
  CSum incremental(2, 1);
  incremental.SetFunction(0, new CCountedFunction(5.0));
  auto* kept = new CCountedFunction(1.0);
  incremental.SetFunction(1, kept);
  CIncrementalView view(data);
  EXPECT_TRUE(incremental.DeSerialize(view));
  EXPECT_EQ(2, incremental.GetCount());
  EXPECT_NE(nullptr, dynamic_cast<CConstantFunction const*>(incremental.GetFunction(0)));
  EXPECT_EQ(kept, incremental.GetFunction(1));
  // The loaded constant 2 plus the kept entry, 1 * 2.
  EXPECT_EQ(4.0, incremental.Evaluate(2.0));
  EXPECT_EQ(1, CCountedFunction::sLive);
}

// Tries a negative count, the first one above the bound and the largest 32-bit int. A complete
// load fails and ends empty, while an incremental one reports success and keeps its entry.
TEST(TFunctionsOperationTest, StoredCountsOutsideTheBoundAreRefused)
{
  for (int count : {-1, Corvel::Serialization::kMaxStoredCount + 1, 0x7fffffff})
  {
    CMemDataObject data;
    data.WriteObject("functions", CorvelTest::MakeWriter([count](IWriteDataStream& list) {
      return list.WriteInt("itemCount", count);
    }));
    CSum sum;
    EXPECT_FALSE(sum.DeSerialize(data)) << count;
    EXPECT_EQ(0, sum.GetCount()) << count;

    CSum kept(1, 1);
    kept.SetFunction(0, new CConstantFunction(1.0));
    CIncrementalView view(data);
    EXPECT_TRUE(kept.DeSerialize(view)) << count;
    EXPECT_EQ(1, kept.GetCount()) << count;
  }
}

// An undo step that changes the content of one entry of an aggregate borrowing its entries: the aggregate
// changes copies of its own, the borrowed objects stay as they were.
TEST(TFunctionsOperationTest, IncrementalLoadNeverChangesBorrowedEntries)
{
  CConstantFunction first(1.0);
  CConstantFunction second(2.0);
  CSum sum(2, 0);
  sum.SetFunction(0, &first);
  sum.SetFunction(1, &second);

  CMemDataObject step;
  step.WriteObject("functions", CorvelTest::MakeWriter([](IWriteDataStream& list) {
    return CorvelTest::WriteTypedByHand(list, "item1", CConstantFunction::kClassID, false,
                                        [](IWriteDataStream& content) { return content.WriteDouble("value", 5.0); });
  }));
  CIncrementalView view(step);
  ASSERT_TRUE(sum.DeSerialize(view));
  EXPECT_EQ(1, sum.GetOwnershipMode());
  EXPECT_NE(&first, sum.GetFunction(0));
  EXPECT_NE(&second, sum.GetFunction(1));
  EXPECT_EQ(6.0, sum.Evaluate(0.0));
  EXPECT_EQ(1.0, first.GetValue());
  EXPECT_EQ(2.0, second.GetValue());
}

// Order shows because square and negate do not commute: at 3, [square, null, negate] gives 9 and
// then -9, while the reverse gives -3 and then 9. A null entry passes its input through unchanged.
TEST(CFunctionsCompositionTest, AppliesEntryZeroFirst)
{
  std::unique_ptr<IFunction> created(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{C6B18AB7-10C4-46c3-975E-91255060ECA9}", IFunction::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(-4.25, created->Evaluate(-4.25)) << "an empty composition returns its argument";

  CFunctionsComposition composition(3, 1);
  composition.SetFunction(0, TFunction<&FL::Square>::GetInstance().Clone());
  composition.SetFunction(2, TFunction<&FL::Negate>::GetInstance().Clone());
  EXPECT_EQ(-9.0, composition.Evaluate(3.0)) << "[square, null, negate]";
  // The composition owns its entries, so both replaced clones are deleted here.
  composition.SetFunction(0, TFunction<&FL::Negate>::GetInstance().Clone());
  composition.SetFunction(2, TFunction<&FL::Square>::GetInstance().Clone());
  EXPECT_EQ(9.0, composition.Evaluate(3.0)) << "[negate, null, square]";

  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "f", &composition));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "f"));
  ASSERT_NE(nullptr, dynamic_cast<CFunctionsComposition*>(loaded.get()));
  CorvelTest::ExpectSameOnGrid(composition, *loaded, "composition");

  std::unique_ptr<IFunction> clone(composition.Clone());
  ASSERT_NE(nullptr, dynamic_cast<CFunctionsComposition*>(clone.get()));
  CorvelTest::ExpectSameOnGrid(composition, *clone, "clone");
}

} // namespace
