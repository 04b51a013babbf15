// The string, custom-property and product descriptions and the empty custom-property value.

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/DataModel/Objects/CProductInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Runtime/TTypeIdentity.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using CorvelTest::CCountingListener;

namespace {

// The default value has no comparison with the held one: setting "abc" twice counts 2. Null is
// stored as an empty string, so readers of GetDefaultValue needn't test for it after such a call.
TEST(CStringInfoTest, StartsEmptyAndNotifiesEveryChange)
{
  CStringInfo info;
  EXPECT_STREQ(info.GetName(), "");
  EXPECT_STREQ(info.GetDefaultValue(), "");
  CCountingListener listener(info.GetChangedEvent());
  info.SetDefaultValue("abc");
  info.SetDefaultValue("abc");
  EXPECT_EQ(listener.GetCount(), 2);
  info.SetDefaultValue(nullptr);
  EXPECT_STREQ(info.GetDefaultValue(), "");
}

TEST(CStringInfoTest, CopyFromNotifiesOnce)
{
  CStringInfo source;
  source.SetName("Label");
  source.SetDefaultValue("text");
  CStringInfo target;
  CCountingListener listener(target.GetChangedEvent());
  // Copies through the read-only interface. Both fields change, yet one notification is expected,
  // so CopyFrom can't simply call the notifying setters one after the other.
  target.CopyFrom(static_cast<IConstStringInfo const&>(source));
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_STREQ(target.GetName(), "Label");
  EXPECT_STREQ(target.GetDefaultValue(), "text");
  CStringInfo copy(source);
  EXPECT_STREQ(copy.GetDefaultValue(), "text");
}

// Counts how many clone steps separate a factory from the original, which lets a test tell whose
// clone an object holds. It creates nothing.
class CTestFactory : public Corvel::Runtime::IClonableNamedObjectsFactory
{
public:
  explicit CTestFactory(int generation) : mGeneration(generation) {}
  void* CreateNamedObject(char const*, char const*) override { return nullptr; }
  // The caller owns the result. Each clone is one generation older than the factory it was made
  // from.
  IClonableNamedObjectsFactory* Clone() const override { return new CTestFactory(mGeneration + 1); }
  int mGeneration;
};

// Derives from the empty value but has another identity: it reports its own class identifier and
// answers no member request. This gives the equality test a value that must not count as empty.
class CTestValue : public CEmptyDynamicPropertyValue
{
public:
  // Hides the base constant of the same name, so GetClassID below returns this one.
  static constexpr char const* kClassID = "{00000000-0000-0000-0000-000000000001}";
  // Both overloads are overridden; otherwise the const or the non-const path would still answer as
  // the base class does.
  Corvel::Runtime::IDynamicObject* GetMember(char const*) override { return nullptr; }
  Corvel::Runtime::IDynamicObject* GetMember(char const*) const override { return nullptr; }
  IDynamicPropertyValue* Clone() const override { return new CTestValue(); }
  char const* GetClassID() const override { return kClassID; }
};

TEST(CCustomPropertyInfoTest, HoldsAnEmptyDefaultAndAFactoryClone)
{
  CTestFactory factory(0);
  CCustomPropertyInfo info("Slot", "", &factory);
  EXPECT_TRUE(CEmptyDynamicPropertyValue().IsEqual(info.GetDefaultValue()));
  ASSERT_NE(info.GetObjectsFactory(), nullptr);
  // The description must hold a clone of its own, because the caller's factory is a local that it
  // can't rely on for its lifetime. Generation 1 proves a single cloning.
  EXPECT_NE(info.GetObjectsFactory(), &factory);
  EXPECT_EQ(static_cast<CTestFactory*>(info.GetObjectsFactory())->mGeneration, 1);
  EXPECT_EQ(CCustomPropertyInfo("x", "").GetObjectsFactory(), nullptr);

  CCustomPropertyInfo copy(info);
  // Generation 2 means the copy cloned the factory held by info (0 to 1 to 2) and doesn't share
  // it.
  EXPECT_EQ(static_cast<CTestFactory*>(copy.GetObjectsFactory())->mGeneration, 2);
  EXPECT_STREQ(copy.GetName(), "Slot");

  CCustomPropertyInfo target;
  CCountingListener listener(target.GetChangedEvent());
  target.CopyFrom(static_cast<IConstCustomPropertyInfo const&>(info));
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_NE(target.GetObjectsFactory(), nullptr);
  // The source is a temporary that dies at the end of this statement, so the target may keep no
  // pointer into it. Its missing factory must also clear the one the target already holds.
  target.CopyFrom(static_cast<IConstCustomPropertyInfo const&>(CCustomPropertyInfo("y", "")));
  EXPECT_EQ(target.GetObjectsFactory(), nullptr);
  EXPECT_EQ(listener.GetCount(), 2);
}

TEST(CEmptyDynamicPropertyValueTest, AnswersItsClassIdentifierOnly)
{
  CEmptyDynamicPropertyValue value;
  CEmptyDynamicPropertyValue const& constValue = value;
  EXPECT_NE(value.GetMember(CEmptyDynamicPropertyValue::kClassID), nullptr);
  EXPECT_NE(constValue.GetMember(CEmptyDynamicPropertyValue::kClassID), nullptr);
  // Differs from the class identifier only in the capital E of 44E5: identifiers are compared
  // case-sensitively, so spelling matters wherever one is written out.
  EXPECT_EQ(value.GetMember("{161949FE-1A10-44E5-80F6-0B946CA65F5B}"), nullptr);
  EXPECT_EQ(value.GetMember(nullptr), nullptr);
  EXPECT_STREQ(value.GetClassID(), "{161949FE-1A10-44e5-80F6-0B946CA65F5B}");
}

TEST(CEmptyDynamicPropertyValueTest, EqualsOnlyEmptyValues)
{
  CEmptyDynamicPropertyValue a;
  CEmptyDynamicPropertyValue b;
  CTestValue other;
  EXPECT_TRUE(a.IsEqual(b));
  // The C++ base class isn't enough for equality, as this object has a different class identifier
  // and doesn't answer to the empty value's.
  EXPECT_FALSE(a.IsEqual(other));
  std::unique_ptr<IDynamicPropertyValue> clone(a.Clone());
  EXPECT_TRUE(clone->IsEqual(a));
}

TEST(CEmptyDynamicPropertyValueTest, RegistryCreatesItForItsInterfaceOnly)
{
  // The registry is asked with a pair, class and interface. The interface identifier is pinned as
  // a literal because a changed spelling would break lookups that use the old one.
  char const* interfaceID = Corvel::Runtime::TInterfaceIdentity<IDynamicPropertyValue>::GetInterfaceID();
  EXPECT_STREQ(interfaceID, "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}");
  EXPECT_TRUE(Corvel::Runtime::IsObjectClassRegistered(CEmptyDynamicPropertyValue::kClassID, interfaceID));
  // CreateObject returns an untyped pointer, so the static_cast is right only because the same
  // interface identifier was requested. The caller owns the object.
  std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
      Corvel::Runtime::CreateObject(CEmptyDynamicPropertyValue::kClassID, interfaceID)));
  ASSERT_NE(created, nullptr);
  EXPECT_STREQ(created->GetClassID(), CEmptyDynamicPropertyValue::kClassID);
  // A known class asked for under an interface it isn't registered for yields null rather than an
  // object of the wrong type.
  EXPECT_EQ(Corvel::Runtime::CreateObject(CEmptyDynamicPropertyValue::kClassID, CEmptyDynamicPropertyValue::kClassID),
            nullptr);
}

TEST(CProductInfoTest, FullNameFallsBackToTheName)
{
  // No full name is passed, so GetFullName returns the name. A null comment stays null, unlike the
  // null default value of CStringInfo.
  CProductInfo info("{ID}", "Tolvane Mixer", "2.54", "(c)", nullptr);
  EXPECT_STREQ(info.GetFullName(), "Tolvane Mixer");
  EXPECT_STREQ(info.GetIdentifier(), "{ID}");
  EXPECT_STREQ(info.GetVersion(), "2.54");
  EXPECT_EQ(info.GetComment(), nullptr);
}

// Here CopyFrom notifies for each field that changes and once more at the end, unlike the single
// notification of the other descriptions. A listener therefore runs while the target is only
// partly copied.
TEST(CProductInfoTest, CopyFromNotifiesPerFieldAndAtTheEnd)
{
  CProductInfo source("{ID}", "Name", "1", "c", "comment");
  CProductInfo target("{ID}", "Old", "0", nullptr, nullptr);
  CCountingListener listener(target.GetChangedEvent());
  target.CopyFrom(source);
  // comment, copyright, name, full name (changed: "" -> "Name"), version, the end; identifier unchanged.
  EXPECT_EQ(listener.GetCount(), 6);
  EXPECT_STREQ(target.GetFullName(), "Name");
  EXPECT_STREQ(target.GetComment(), "comment");
  // Goes through the read-only interface instead of the copy constructor.
  CProductInfo copy(static_cast<IConstProductInfo const&>(source));
  EXPECT_STREQ(copy.GetCopyright(), "c");
}

} // namespace
