/*
 * Checks the plain constant: creation through the registry, changing and cloning its value, and
 * storing it as a typed object or as bare content. A load that cannot read the value as a double
 * returns false and sets it to 0, except that an incremental load accepts a missing value and
 * keeps the old one.
 */
#include "Corvel/Math/CConstant.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FunctionTestSupport.h"

namespace {

using Corvel::Math::CConstant;
using Corvel::Math::IConstant;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CXmlDataObject;
using CorvelTest::CIncrementalView;

TEST(CConstantTest, RegistryMadeConstantIsZeroAndChangesWithSetValue)
{
  std::unique_ptr<IConstant> created(static_cast<IConstant*>(
      Corvel::Runtime::CreateObject("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", IConstant::kInterfaceID)));
  ASSERT_NE(nullptr, created);
  EXPECT_EQ(0.0, created->GetValue());
  EXPECT_STREQ("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", created->GetClassID());
  // The class id is known, but the constant is asked for through a different interface id, so no
  // object is returned.
  EXPECT_EQ(nullptr, Corvel::Runtime::CreateObject(CConstant::kClassID, "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"));

  auto* constant = dynamic_cast<CConstant*>(created.get());
  ASSERT_NE(nullptr, constant);
  constant->SetValue(2.5);
  EXPECT_EQ(2.5, created->GetValue());
  std::unique_ptr<IConstant> clone(created->Clone());
  EXPECT_EQ(2.5, clone->GetValue());
  // Changing the original after cloning proves that the clone has its own value, which stays at
  // 2.5.
  constant->SetValue(-1.0);
  EXPECT_EQ(2.5, clone->GetValue());
}

TEST(CConstantTest, SavesAndLoadsItsValue)
{
  CConstant constant(-0.125);
  CXmlDataObject document("Root");
  ASSERT_TRUE(CorvelTest::WriteTyped(document, "c", &constant));
  std::unique_ptr<IConstant> loaded(CorvelTest::ReadTyped<IConstant>(document, "c"));
  ASSERT_NE(nullptr, loaded);
  EXPECT_EQ(-0.125, loaded->GetValue());

  // Serialize and DeSerialize are called directly here, without the typed wrapper, so an existing
  // object takes over the content and its 7.0 must give way.
  CMemDataObject content;
  EXPECT_TRUE(constant.Serialize(content));
  CConstant other(7.0);
  EXPECT_TRUE(other.DeSerialize(content));
  EXPECT_EQ(-0.125, other.GetValue());
}

TEST(CConstantTest, MissingValueDependsOnTheIncrementalFlag)
{
  CMemDataObject empty;
  CConstant complete(4.0);
  EXPECT_FALSE(complete.DeSerialize(empty));
  EXPECT_EQ(0.0, complete.GetValue());

  CConstant incremental(4.0);
  CIncrementalView view(empty);
  EXPECT_TRUE(incremental.DeSerialize(view));
  EXPECT_EQ(4.0, incremental.GetValue());

  // An item of another kind cannot be read as a double.
  CMemDataObject wrongKind;
  // The item has the right name but holds text. It is treated like a missing value in a complete
  // load: failure and 0, not the old 4.0.
  wrongKind.WriteString("value", "abc");
  CConstant typed(4.0);
  EXPECT_FALSE(typed.DeSerialize(wrongKind));
  EXPECT_EQ(0.0, typed.GetValue());
}

} // namespace
