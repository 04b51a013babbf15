/*
 * Tests the process-wide registry that maps a pair of class and interface identifiers to a
 * factory, along with the typed factories behind it. Some pairs are registered before the tests
 * run, by static initializers here or in libraries; others are added by a test with a fake
 * factory. CreateObject looks up the pair, calls its factory and returns an untyped pointer, which
 * the caller must cast and delete. No test removes a registration, so tests that add a pair
 * successfully use identifiers found in no other test.
 */
#include "Corvel/Runtime/CObjectsFactory.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Runtime/RuntimeIdentifiers.h"
#include "Corvel/Runtime/TObjectFactory.h"
#include "Corvel/Runtime/TStaticFactory.h"

namespace Corvel {
namespace Runtime {
namespace {

// The class that the plug-in library registers; the tests know only its identifier.
char const* const kPluginClassID = "{6B1E43A0-5C2D-4f7e-9A81-2D3C4B5A6F70}";

// Mixed letter case is part of these texts: lookups compare them exactly, so changing "4c98" to
// "4C98" makes the double unknown.
char const* const kFloatID = "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}";
char const* const kDoubleID = "{78341601-E4A6-4c98-88F4-79B2619C9AE1}";
char const* const kCharID = "{48317915-FFB3-43b3-BE98-21A9441D79C3}";

// A factory that records its calls and answers with a fixed object.
class CFakeFactory : public virtual IObjectFactory {
public:
  // result is handed back as it is and never owned, so the tests can pass the address of a local
  // int and compare it.
  explicit CFakeFactory(void* result) : mResult(result) {}
  void* Create(char const* classID, char const* interfaceID) override {
    ++mCalls;
    // Keeps the caller's pointers without copying the text, which lets a test tell a null
    // identifier from an empty one.
    mLastClassID = classID;
    mLastInterfaceID = interfaceID;
    return mResult;
  }
  void* Create(char const* identifier) override { return Create(identifier, identifier); }

  void* mResult;
  int mCalls = 0;
  char const* mLastClassID = nullptr;
  char const* mLastInterfaceID = nullptr;
};

// Stands for a class whose constructor throws during creation.
class CThrowingFactory : public virtual IObjectFactory {
public:
  void* Create(char const*, char const*) override { throw std::runtime_error("constructor failed"); }
  void* Create(char const* identifier) override { return Create(identifier, identifier); }
};

// T must be the interface type under which the object was created: a cast from void* adjusts no
// address, and the unique_ptr deletes through T.
template <class T>
std::unique_ptr<T> Take(void* object) {
  return std::unique_ptr<T>(static_cast<T*>(object));
}

TEST(CObjectsFactoryTest, FundamentalTypesAreRegisteredAtLoad) {
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_TRUE((TStaticFactory<float, float>::registered));
  EXPECT_TRUE((TStaticFactory<double, double>::registered));
  EXPECT_TRUE((TStaticFactory<char, char>::registered));

  // For a fundamental type the class and interface identifiers are the same text, so the form with
  // one identifier is enough. The check for zero also shows that the new value is initialized and
  // not indeterminate.
  auto const f = Take<float>(CObjectsFactory::Instance().Create(kFloatID));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(*f, 0.0f);
  auto const d = Take<double>(CreateObject(kDoubleID, kDoubleID));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(*d, 0.0);
  auto const c = Take<char>(CreateObject(kCharID, kCharID));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, '\0');
}

// The plug-in class adds a member named "plugin" in its constructor, so a non-null answer tells it
// from a bare CDynamicObject.
TEST(CObjectsFactoryTest, ClassFromAnotherLibraryIsCreatedByItsIdentifier) {
  ASSERT_TRUE(IsObjectClassRegistered(kPluginClassID, IDynamicObject::kInterfaceID));
  auto const object = Take<IDynamicObject>(CreateObject(kPluginClassID, IDynamicObject::kInterfaceID));
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetMember("plugin"), nullptr) << "not the plug-in's class";
}

TEST(CObjectsFactoryTest, SecondRegistrationOfAPairFailsAndKeepsTheFirst) {
  // Answers null, so if it had replaced the plug-in's factory, the creation below would fail.
  CFakeFactory intruder(nullptr);
  EXPECT_FALSE(RegisterObjectClass(kPluginClassID, IDynamicObject::kInterfaceID, &intruder));
  auto const object = Take<IDynamicObject>(CreateObject(kPluginClassID, IDynamicObject::kInterfaceID));
  ASSERT_NE(object, nullptr);
  EXPECT_NE(object->GetMember("plugin"), nullptr);
  EXPECT_EQ(intruder.mCalls, 0);

  int first = 1;
  int second = 2;
  CFakeFactory firstFactory(&first);
  CFakeFactory secondFactory(&second);
  char const* const classID = "{11111111-2222-3333-4444-555555555555}";
  char const* const interfaceID = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";
  EXPECT_TRUE(RegisterObjectClass(classID, interfaceID, &firstFactory));
  EXPECT_FALSE(RegisterObjectClass(classID, interfaceID, &secondFactory));
  // The addresses only identify which factory answered; nothing is constructed and nothing may be
  // deleted.
  EXPECT_EQ(CreateObject(classID, interfaceID), &first);
  EXPECT_EQ(secondFactory.mCalls, 0);
  EXPECT_STREQ(firstFactory.mLastClassID, classID);
  EXPECT_STREQ(firstFactory.mLastInterfaceID, interfaceID);
}

// The key is made of both identifiers, so one class may be registered once for each interface,
// here even with the same factory.
TEST(CObjectsFactoryTest, SameClassUnderAnotherInterfaceIsAnotherPair) {
  int object = 0;
  CFakeFactory factory(&object);
  char const* const classID = "{21111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(RegisterObjectClass(classID, "{31111111-2222-3333-4444-555555555555}", &factory));
  EXPECT_TRUE(RegisterObjectClass(classID, "{41111111-2222-3333-4444-555555555555}", &factory));
}

// registered is the expected answer of IsObjectClassRegistered, created tells whether CreateObject
// gives an object. They are separate since a registered factory can still refuse.
struct LookupCase {
  char const* name;
  char const* classID;
  char const* interfaceID;
  bool registered;
  bool created;
};

TEST(CObjectsFactoryTest, LookupsMatchIdentifiersExactly) {
  LookupCase const cases[] = {
      {"float", kFloatID, kFloatID, true, true},
      {"float with one digit in lower case", "{d7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}", kFloatID, false, false},
      {"double with one digit in upper case", "{78341601-E4A6-4C98-88F4-79B2619C9AE1}",
       "{78341601-E4A6-4C98-88F4-79B2619C9AE1}", false, false},
      {"plug-in class", kPluginClassID, IDynamicObject::kInterfaceID, true, true},
      {"plug-in class, wrong interface", kPluginClassID, kFloatID, false, false},
      {"interface whose class has another identifier", IDynamicObject::kInterfaceID, IDynamicObject::kInterfaceID,
       false, false},
      {"unknown class", "{00000000-0000-0000-0000-000000000000}", kFloatID, false, false},
      {"identifier with a trailing space", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9} ", kFloatID, false, false},
      {"null class", nullptr, kFloatID, false, false},
      {"null interface", kFloatID, nullptr, false, false},
      {"both null", nullptr, nullptr, false, false},
      {"empty texts", "", "", false, false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(IsObjectClassRegistered(c.classID, c.interfaceID), c.registered) << c.name;
    void* const object = CreateObject(c.classID, c.interfaceID);
    EXPECT_EQ(object != nullptr, c.created) << c.name;
    // Only the float and plug-in rows create anything, so the other branch may assume a float.
    // Comparing the interface pointers is enough because the plug-in row holds the very same
    // constant. A new row that creates another type needs its own delete here.
    if (object != nullptr && c.interfaceID == IDynamicObject::kInterfaceID) {
      delete static_cast<IDynamicObject*>(object);
    } else if (object != nullptr) {
      delete static_cast<float*>(object);
    }
  }
}

// A null class identifier adds no characters, so the key becomes
// "-{51111111-2222-3333-4444-555555555555}", the same as for an empty text. The factory is still
// passed the original null, not an empty text.
TEST(CObjectsFactoryTest, NullIdentifierContributesNothingToTheKey) {
  int object = 0;
  CFakeFactory factory(&object);
  char const* const interfaceID = "{51111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(RegisterObjectClass(nullptr, interfaceID, &factory));
  EXPECT_TRUE(IsObjectClassRegistered(nullptr, interfaceID));
  EXPECT_TRUE(IsObjectClassRegistered("", interfaceID)) << "the key is \"-\" and the interface identifier";
  EXPECT_EQ(CreateObject(nullptr, interfaceID), &object);
  EXPECT_EQ(factory.mLastClassID, nullptr);
}

// Being registered only means that a factory is stored for the pair. TObjectFactory compares the
// identifiers again with its own, so float's factory returns null for this foreign pair, and
// CreateObject passes that on.
TEST(CObjectsFactoryTest, FactoryThatRefusesTheIdentifiersGivesNull) {
  // Registered under a pair that is not float's own: the factory itself refuses to create.
  char const* const classID = "{61111111-2222-3333-4444-555555555555}";
  EXPECT_TRUE(RegisterObjectClass(classID, classID, &TObjectFactory<float, float>::Instance()));
  EXPECT_TRUE(IsObjectClassRegistered(classID, classID));
  EXPECT_EQ(CreateObject(classID, classID), nullptr);
}

TEST(CObjectsFactoryTest, FailuresNeverLeaveTheRegistry) {
  // A null factory is refused at registration and leaves no entry behind.
  EXPECT_FALSE(RegisterObjectClass("{71111111-2222-3333-4444-555555555555}", kFloatID, nullptr));
  EXPECT_FALSE(IsObjectClassRegistered("{71111111-2222-3333-4444-555555555555}", kFloatID));

  CThrowingFactory throwing;
  char const* const classID = "{81111111-2222-3333-4444-555555555555}";
  ASSERT_TRUE(RegisterObjectClass(classID, classID, &throwing));
  // Starts as a non-null dummy, so the null checked below must have come from CreateObject. The
  // pointer is never dereferenced.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_NO_THROW(object = CreateObject(classID, classID));
  EXPECT_EQ(object, nullptr);
}

struct FactoryCase {
  char const* name;
  char const* classID;
  char const* interfaceID;
  bool created;
};

// Calls the factory directly, without the registry, to show that it checks both identifiers
// itself, letter case included, and accepts null without creating.
TEST(TObjectFactoryTest, CreatesOnlyForItsOwnPair) {
  FactoryCase const cases[] = {
      {"own pair", kDoubleID, kDoubleID, true},
      {"other class", kFloatID, kDoubleID, false},
      {"other interface", kDoubleID, kFloatID, false},
      {"letter case", kDoubleID, "{78341601-e4a6-4c98-88F4-79B2619C9AE1}", false},
      {"null class", nullptr, kDoubleID, false},
      {"null interface", kDoubleID, nullptr, false},
  };
  TObjectFactory<double, double>& factory = TObjectFactory<double, double>::Instance();
  EXPECT_EQ(&factory, (&TObjectFactory<double, double>::Instance())) << "one factory per pair";
  for (auto const& c : cases) {
    auto const object = Take<double>(factory.Create(c.classID, c.interfaceID));
    EXPECT_EQ(object != nullptr, c.created) << c.name;
  }
  auto const single = Take<double>(factory.Create(kDoubleID));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(*single, 0.0);
}

// A class and an interface of its own, registered through the static mechanism in this binary.
class IProbeInterface {
public:
  static constexpr char const* kInterfaceID = "{91111111-2222-3333-4444-555555555555}";
  static constexpr char const* kInterfaceName = "IProbeInterface";
  virtual int GetTag() const = 0;
  virtual ~IProbeInterface() = default;
};

class CProbeBase {
public:
  virtual ~CProbeBase() = default;
  // Gives the first base data of its own, to keep the interface part away from the start of the
  // object.
  int mPadding = 7;
};

// The interface is not the first base, so the returned pointer must be adjusted to it.
class CProbeClass : public CProbeBase, public virtual IProbeInterface {
public:
  static constexpr char const* kClassID = "{A1111111-2222-3333-4444-555555555555}";
  int GetTag() const override { return 42; }
};

} // namespace
} // namespace Runtime
} // namespace Corvel

// Stands outside the namespaces, hence the qualified names; members of the unnamed namespace are
// reachable through the one enclosing it.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Runtime::CProbeClass, Corvel::Runtime::IProbeInterface);

namespace Corvel {
namespace Runtime {
namespace {

// The virtual call gives 42 only if the factory converted the object to IProbeInterface before
// returning it as void*. The refused registration at the end shows that the pair was already taken
// at load.
TEST(TStaticFactoryTest, RegistersAtLoadAndHandsOutTheInterface) {
  EXPECT_TRUE((TStaticFactory<CProbeClass, IProbeInterface>::registered));
  auto const object = Take<IProbeInterface>(CreateObject(CProbeClass::kClassID, IProbeInterface::kInterfaceID));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetTag(), 42);
  EXPECT_FALSE(RegisterObjectClass(CProbeClass::kClassID, IProbeInterface::kInterfaceID,
                                   &TObjectFactory<CProbeClass, IProbeInterface>::Instance()));
}

TEST(RuntimeIdentifiersTest, TableHoldsEighteenDistinctGuids) {
  std::set<std::string> distinct;
  for (int i = 0; i < kRuntimeIdentifierCount; ++i) {
    char const* const id = kRuntimeIdentifiers[i];
    ASSERT_NE(id, nullptr) << "entry " << i;
    // 38 characters are 32 digits, 4 hyphens and 2 braces. This has to be an ASSERT, since the
    // checks below index up to 37.
    ASSERT_EQ(std::strlen(id), 38u) << "entry " << i;
    EXPECT_EQ(id[0], '{') << "entry " << i;
    EXPECT_EQ(id[37], '}') << "entry " << i;
    // Groups of 8, 4, 4, 4 and 12 digits after the opening brace put the hyphens at 9, 14, 19 and
    // 24.
    for (int hyphen : {9, 14, 19, 24}) {
      EXPECT_EQ(id[hyphen], '-') << "entry " << i << " at " << hyphen;
    }
    distinct.insert(id);
  }
  EXPECT_EQ(distinct.size(), 18u);
  // Entries 4 and 13 share one text, so the table has more entries than its 18 distinct
  // identifiers.
  EXPECT_STREQ(kRuntimeIdentifiers[13], kRuntimeIdentifiers[4]);

  struct Entry {
    int index;
    char const* text;
  };
  // Ties the named indices to their texts, so that inserting or reordering table entries without
  // updating the indices fails here.
  Entry const named[] = {
      {kDynamicObjectEntry, IDynamicObject::kInterfaceID},
      {kFloatEntry, kFloatID},
      {kDoubleEntry, kDoubleID},
      {kCharEntry, kCharID},
      {kTextDataTypeEntry, "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}"},
  };
  for (auto const& e : named) {
    EXPECT_STREQ(kRuntimeIdentifiers[e.index], e.text) << "entry " << e.index;
  }
}

// After start-up the registry is only read; lookups from several threads need no lock.
TEST(CObjectsFactoryConcurrencyTest, LookupsAndCreationFromSeveralThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  // Worker threads only count failures, and the result is read after every join, so relaxed
  // increments are enough.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures] {
      for (int i = 0; i < kRounds; ++i) {
        std::unique_ptr<float> const f(static_cast<float*>(CreateObject(kFloatID, kFloatID)));
        std::unique_ptr<IDynamicObject> const plugin(
            static_cast<IDynamicObject*>(CreateObject(kPluginClassID, IDynamicObject::kInterfaceID)));
        // The null checks come first, so a failed creation counts as a failure and isn't
        // dereferenced.
        bool const ok = f != nullptr && *f == 0.0f && plugin != nullptr && plugin->GetMember("plugin") != nullptr &&
                        IsObjectClassRegistered(kDoubleID, kDoubleID) &&
                        !IsObjectClassRegistered(kPluginClassID, kFloatID) &&
                        CreateObject("{00000000-0000-0000-0000-000000000000}", kFloatID) == nullptr;
        if (!ok) {
          failures.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace Runtime
} // namespace Corvel
