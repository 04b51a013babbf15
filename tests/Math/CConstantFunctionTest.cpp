/*
 * Checks the one-argument and two-argument functions that return a fixed value and ignore their
 * arguments. Objects made by the registry start at 0, and clones and stored copies carry the value
 * on. An empty stream resets the value to 0 and fails in a complete load, but leaves it alone and
 * succeeds in an incremental one.
 */
#include "Corvel/Math/CConstantFunction.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Math::CConstantBinaryFunction;
using Corvel::Math::CConstantFunction;
using Corvel::Math::IBinaryFunction;
using Corvel::Math::IFunction;
using Corvel::Serialization::CMemDataObject;

TEST(CConstantFunctionTest, ReturnsItsValueWhateverTheArguments)
{
  std::unique_ptr<IFunction> function(static_cast<IFunction*>(
      Corvel::Runtime::CreateObject("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", IFunction::kInterfaceID)));
  std::unique_ptr<IBinaryFunction> binary(static_cast<IBinaryFunction*>(
      Corvel::Runtime::CreateObject("{D21815E0-885C-4996-B493-90E08E953055}", IBinaryFunction::kInterfaceID)));
  ASSERT_NE(nullptr, function);
  ASSERT_NE(nullptr, binary);
  EXPECT_EQ(0.0, function->Evaluate(3.0));
  EXPECT_EQ(0.0, binary->Evaluate(3.0, 4.0));

  // The setter belongs to the concrete class, so the interface reference is cast; both names refer
  // to the same object and the change shows through either.
  auto& constant = dynamic_cast<CConstantFunction&>(*function);
  constant.SetValue(-2.0);
  EXPECT_EQ(-2.0, constant.GetValue());
  EXPECT_EQ(-2.0, function->Evaluate(100.0));
  std::unique_ptr<IFunction> clone(function->Clone());
  EXPECT_EQ(-2.0, clone->Evaluate(0.0));

  // The value 6.5 differs from the default 0, so a clone that lost its value would be noticed.
  CConstantBinaryFunction binaryConstant(6.5);
  std::unique_ptr<IBinaryFunction> binaryClone(binaryConstant.Clone());
  EXPECT_EQ(6.5, binaryClone->Evaluate(-1.0, 1.0));
}

TEST(CConstantFunctionTest, SaveAndLoad)
{
  CConstantFunction function(3.25);
  CMemDataObject data;
  ASSERT_TRUE(CorvelTest::WriteTyped(data, "f", &function));
  std::unique_ptr<IFunction> loaded(CorvelTest::ReadTyped<IFunction>(data, "f"));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(3.25, loaded->Evaluate(0.0));

  CMemDataObject empty;
  CConstantFunction complete(1.0);
  // The missing value makes the load fail, and the old 1.0 is overwritten with 0 rather than kept.
  EXPECT_FALSE(complete.DeSerialize(empty));
  EXPECT_EQ(0.0, complete.GetValue());
  CConstantBinaryFunction incremental(1.0);
  CorvelTest::CIncrementalView view(empty);
  // The same empty data read as an undo step is a success and leaves 1.0 untouched.
  EXPECT_TRUE(incremental.DeSerialize(view));
  EXPECT_EQ(1.0, incremental.GetValue());
  CConstantBinaryFunction binaryComplete(1.0);
  EXPECT_FALSE(binaryComplete.DeSerialize(empty));
  EXPECT_EQ(0.0, binaryComplete.GetValue());
}

} // namespace
