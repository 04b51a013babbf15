/*
 * Checks the proxies that forward evaluation to a replaceable target, with one or with two
 * arguments. An ownership mode goes with the target: 1 means that the proxy deletes it, 0 that it
 * is only borrowed. A null target, or one that a complete load cannot supply, is replaced by a
 * shared default, identity or average, held in mode 0. The counter in CCountedFunction shows
 * whether owned targets are deleted and borrowed ones left alone. Incremental loads keep a missing
 * target and give the proxy a private copy before a borrowed one would change.
 */
#include "Corvel/Math/CFunctionProxy.h"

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

namespace CFunctionProxyTestUnit {
namespace {

namespace FL = Corvel::Math::FunctionsLibrary;
using Corvel::Math::CBinaryFunctionProxy;
using Corvel::Math::CConstantBinaryFunction;
using Corvel::Math::CConstantFunction;
using Corvel::Math::CFunctionProxy;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IFunction;
using Corvel::Math::TBinaryFunction;
using Corvel::Math::TFunction;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using Corvel::Serialization::IWriteDataStream;
using CorvelTest::CCountedFunction;
using CorvelTest::CIncrementalView;

IFunction const& Identity() { return TFunction<&FL::Identity>::GetInstance(); }
IBinaryFunction const& Average() { return TBinaryFunction<&FL::Average>::GetInstance(); }

// Resets the count of live CCountedFunction objects before a test and expects it back at 0
// afterwards. TearDown runs when the locals of the test body are already destroyed, so proxies and
// targets on the stack no longer count, and any remainder is a leak or a double deletion.
class CFunctionProxyTest : public ::testing::Test
{
protected:
  void SetUp() override { CCountedFunction::sLive = 0; }
  void TearDown() override { EXPECT_EQ(0, CCountedFunction::sLive); }
};

TEST_F(CFunctionProxyTest, RegistryMadeProxiesUseTheirDefaultTargets)
{
  std::unique_ptr<IFunction> proxy(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}", IFunction::kInterfaceID)));
  std::unique_ptr<IBinaryFunction> binary(static_cast<IBinaryFunction*>(
      Corvel::Runtime::CreateObject("{3F409A8F-20F5-4531-80DA-99441215C125}", IBinaryFunction::kInterfaceID)));
  ASSERT_NE(nullptr, proxy);
  ASSERT_NE(nullptr, binary);
  EXPECT_EQ(-1.5, proxy->Evaluate(-1.5));
  EXPECT_EQ(2.0, binary->Evaluate(1.0, 3.0));
  EXPECT_EQ(&Identity(), dynamic_cast<CFunctionProxy&>(*proxy).GetTarget());
  // Mode 0 says that the default target is borrowed, so the proxy must not delete the shared
  // instance.
  EXPECT_EQ(0, dynamic_cast<CFunctionProxy&>(*proxy).GetOwnershipMode());
}

TEST_F(CFunctionProxyTest, NullTargetIsTheBorrowedDefault)
{
  {
    // Mode 1 is asked for with a null pointer; the proxy must fall back to mode 0, or its
    // destructor would delete the shared identity function.
    CFunctionProxy proxy(nullptr, 1);
    EXPECT_EQ(&Identity(), proxy.GetTarget());
    EXPECT_EQ(0, proxy.GetOwnershipMode());
    CBinaryFunctionProxy binary(nullptr, 1);
    EXPECT_EQ(&Average(), binary.GetTarget());
  }
  // The inner scope has destroyed both proxies by now, and the shared instances must still work.
  EXPECT_EQ(4.0, Identity().Evaluate(4.0));
  EXPECT_EQ(3.0, Average().Evaluate(2.0, 4.0));
}

TEST_F(CFunctionProxyTest, ForwardsToTheTargetAndReplacesIt)
{
  CFunctionProxy proxy(new CCountedFunction(2.0), 1);
  // A CCountedFunction multiplies its argument by its factor, so 2 * 3 = 6.
  EXPECT_EQ(6.0, proxy.Evaluate(3.0));
  proxy.SetTarget(new CCountedFunction(3.0), 1);
  EXPECT_EQ(1, CCountedFunction::sLive) << "the owned target is deleted when replaced";
  EXPECT_EQ(9.0, proxy.Evaluate(3.0));

  // This object lives on the stack, so the proxy may only borrow it; deleting it would be
  // undefined behaviour.
  CCountedFunction shared(5.0);
  proxy.SetTarget(&shared, 0);
  // Setting the same borrowed target twice must leave it in use and alive.
  proxy.SetTarget(&shared, 0);
  EXPECT_EQ(15.0, proxy.Evaluate(3.0));
  // Going back to the default also matters for lifetime: shared is declared after proxy and
  // destroyed before it, so the proxy should no longer point to it.
  proxy.SetTarget(nullptr, 1);
  EXPECT_EQ(3.0, proxy.Evaluate(3.0));
  // The function with factor 3 was owned and is gone; the one still counted is shared.
  EXPECT_EQ(1, CCountedFunction::sLive) << "a borrowed target is never deleted";
}

TEST_F(CFunctionProxyTest, CloneOwnsACopyOfTheTarget)
{
  CFunctionProxy borrowing;
  std::unique_ptr<IFunction> clone(borrowing.Clone());
  auto& copy = dynamic_cast<CFunctionProxy&>(*clone);
  // The clone owns its target even though the source only borrowed one, so its life does not
  // depend on the source's target.
  EXPECT_EQ(1, copy.GetOwnershipMode());
  EXPECT_NE(&Identity(), copy.GetTarget());
  // Destroying the clone deletes its copy; the shared identity function must still be usable
  // afterwards.
  clone.reset();
  EXPECT_EQ(1.0, Identity().Evaluate(1.0));

  CBinaryFunctionProxy binary(new CConstantBinaryFunction(2.0), 1);
  std::unique_ptr<IBinaryFunction> binaryClone(binary.Clone());
  EXPECT_EQ(2.0, binaryClone->Evaluate(0.0, 0.0));
}

TEST_F(CFunctionProxyTest, SavedProxyLoadsAsAProxyOwningAnEqualTarget)
{
  // Declared before the proxy that borrows it, so it outlives the proxy.
  CConstantFunction target(1.25);
  CFunctionProxy proxy(&target, 0);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "p", &proxy));

  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(document, "p"));
  auto* loadedProxy = dynamic_cast<CFunctionProxy*>(loaded.get());
  ASSERT_NE(nullptr, loadedProxy);
  // The mode is not carried over: a borrowing proxy comes back as an owning one, because the
  // loaded target is a new object that nobody else would delete.
  EXPECT_EQ(1, loadedProxy->GetOwnershipMode());
  EXPECT_NE(&target, loadedProxy->GetTarget());
  EXPECT_EQ(1.25, loaded->Evaluate(8.0));

  CBinaryFunctionProxy binary(TBinaryFunction<&FL::Power>::GetInstance().Clone(), 1);
  CMemDataObject memory;
  ASSERT_TRUE(CorvelTest::WriteTyped(memory, "b", &binary));
  std::unique_ptr<IBinaryFunction> loadedBinary(CorvelTest::ReadTyped<IBinaryFunction>(memory, "b"));
  ASSERT_NE(nullptr, dynamic_cast<CBinaryFunctionProxy*>(loadedBinary.get()));
  // 2 to the power 3 is 8; the order of the arguments matters here, since swapping them would give
  // 9.
  EXPECT_EQ(8.0, loadedBinary->Evaluate(2.0, 3.0));
}

TEST_F(CFunctionProxyTest, MissingValueDependsOnTheIncrementalFlag)
{
  CMemDataObject empty;
  CFunctionProxy complete(new CCountedFunction(2.0), 1);
  EXPECT_FALSE(complete.DeSerialize(empty));
  EXPECT_EQ(&Identity(), complete.GetTarget());
  // The old owned target is deleted at once when the default replaces it, not only when the proxy
  // ends.
  EXPECT_EQ(0, CCountedFunction::sLive);

  CFunctionProxy incremental(new CCountedFunction(2.0), 1);
  CIncrementalView view(empty);
  EXPECT_TRUE(incremental.DeSerialize(view));
  // The owned target with factor 2 is still there: 2 * 2 = 4.
  EXPECT_EQ(4.0, incremental.Evaluate(2.0));

  CBinaryFunctionProxy binary(new CConstantBinaryFunction(7.0), 1);
  EXPECT_FALSE(binary.DeSerialize(empty));
  EXPECT_EQ(&Average(), binary.GetTarget());
}

// An undo step that changes only the content of a borrowed target changes a private copy.
TEST_F(CFunctionProxyTest, IncrementalLoadNeverChangesABorrowedTarget)
{
  CConstantFunction borrowed(1.0);
  CFunctionProxy proxy(&borrowed, 0);
  CMemDataObject step;
  // The step names the class of the present target and gives it the new value 3.
  CorvelTest::WriteTypedByHand(step, "value", CConstantFunction::kClassID, false,
                               [](IWriteDataStream& content) { return content.WriteDouble("value", 3.0); });
  CIncrementalView view(step);
  ASSERT_TRUE(proxy.DeSerialize(view));
  EXPECT_EQ(3.0, proxy.Evaluate(0.0));
  // The borrowed function may be in use elsewhere, so it must keep its 1.0 while the proxy already
  // returns 3.
  EXPECT_EQ(1.0, borrowed.GetValue());
  EXPECT_NE(&borrowed, proxy.GetTarget());
  // The private copy belongs to the proxy alone, so the mode changes from 0 to 1 with this load.
  EXPECT_EQ(1, proxy.GetOwnershipMode());
}

TEST_F(CFunctionProxyTest, StoredNullOrUnknownTargetKeepsAProxyWorking)
{
  CMemDataObject nullData;
  CorvelTest::WriteNullTyped(nullData, "value");
  CFunctionProxy proxy(new CCountedFunction(2.0), 1);
  // A stored null fails like a missing target, and the proxy is never left without something to
  // forward to.
  EXPECT_FALSE(proxy.DeSerialize(nullData));
  EXPECT_EQ(&Identity(), proxy.GetTarget());

  CMemDataObject unknown;
  // The id belongs to no class that can be created, so the load finds an item but gets no object
  // from it.
  CorvelTest::WriteTypedByHand(unknown, "value", "{00000000-0000-0000-0000-000000000003}", true,
                               [](IWriteDataStream&) { return true; });
  CFunctionProxy complete(new CCountedFunction(2.0), 1);
  EXPECT_FALSE(complete.DeSerialize(unknown));
  EXPECT_EQ(&Identity(), complete.GetTarget());

  CFunctionProxy incremental(new CCountedFunction(2.0), 1);
  CIncrementalView view(unknown);
  // In an incremental load the same unusable entry is no failure and the old target stays: 2 * 3 =
  // 6.
  EXPECT_TRUE(incremental.DeSerialize(view));
  EXPECT_EQ(6.0, incremental.Evaluate(3.0));
}

} // namespace
} // namespace CFunctionProxyTestUnit
