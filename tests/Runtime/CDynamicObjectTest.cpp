/*
 * Tests how a CDynamicObject stores members under names and who destroys them. Probes count their
 * destructions in an int of the test, and a heap-allocated holder that owns or merely borrows the
 * probe carries it into AddMember. The object takes over the holder even when it refuses the
 * member, so the counters show what went with it.
 */
#include "Corvel/Runtime/CDynamicObject.h"

#include <string>

#include <gtest/gtest.h>

#include "Corvel/Core/TOwnership.h"

namespace Corvel {
namespace Runtime {
namespace {

using Holder = Core::TOwnership<IDynamicObject>;

// A member that counts its destructions.
class CProbe : public virtual IDynamicObject {
public:
  explicit CProbe(int* destroyed) : mDestroyed(destroyed) {}
  ~CProbe() override { ++*mDestroyed; }
  IDynamicObject* GetMember(char const*) override { return nullptr; }
  IDynamicObject* GetMember(char const*) const override { return nullptr; }

private:
  // Not owned: the destructor writes through this pointer, so the counter has to be alive when the
  // probe dies.
  int* mDestroyed;
};

// Allocated with new because AddMember takes the holder over; a test doesn't delete it afterwards.
Holder* Owned(IDynamicObject* object) { return new Holder(object, Holder::kOwned); }
Holder* Borrowed(IDynamicObject* object) { return new Holder(object, Holder::kBorrowed); }

TEST(CDynamicObjectTest, MembersAnswerTheirNames) {
  int destroyed = 0;
  CDynamicObject object;
  auto* knob = new CProbe(&destroyed);
  auto* slider = new CProbe(&destroyed);
  EXPECT_TRUE(object.AddMember(Owned(knob), "knob"));
  EXPECT_TRUE(object.AddMember(Owned(slider), "slider"));
  EXPECT_EQ(object.GetMember("knob"), knob);
  EXPECT_EQ(object.GetMember("slider"), slider);
  CDynamicObject const& constObject = object;
  EXPECT_EQ(constObject.GetMember("knob"), knob);
  EXPECT_EQ(object.GetMember("Knob"), nullptr) << "keys are case-sensitive";
  EXPECT_EQ(object.GetMember("missing"), nullptr);
  EXPECT_EQ(object.GetMember(nullptr), nullptr);
  EXPECT_EQ(constObject.GetMember(nullptr), nullptr);
  EXPECT_EQ(destroyed, 0);
}

// After the write the caller's array reads "pain". Had the object kept the pointer instead of the
// text, "gain" would no longer be found and "pain" would.
TEST(CDynamicObjectTest, KeepsItsOwnCopyOfTheName) {
  int destroyed = 0;
  CDynamicObject object;
  auto* member = new CProbe(&destroyed);
  char name[] = "gain";
  ASSERT_TRUE(object.AddMember(Owned(member), name));
  name[0] = 'p';
  EXPECT_EQ(object.GetMember("gain"), member);
  EXPECT_EQ(object.GetMember(name), nullptr);
}

TEST(CDynamicObjectTest, DuplicateNameDestroysTheNewHolderAndKeepsTheFirst) {
  int firstDestroyed = 0;
  int secondDestroyed = 0;
  CDynamicObject object;
  auto* first = new CProbe(&firstDestroyed);
  ASSERT_TRUE(object.AddMember(Owned(first), "x"));
  EXPECT_FALSE(object.AddMember(Owned(new CProbe(&secondDestroyed)), "x"));
  EXPECT_EQ(secondDestroyed, 1) << "an owning holder takes its object with it";
  EXPECT_EQ(firstDestroyed, 0);
  EXPECT_EQ(object.GetMember("x"), first);
}

// expectedDestroyed is the count right after AddMember returns, while the object still lives, so a
// holder kept until the object's destructor would show up as 0.
struct RefusedCase {
  char const* label;
  char const* name;
  bool owned;
  int expectedDestroyed;
};

TEST(CDynamicObjectTest, RefusedMembersDestroyOnlyWhatTheHolderOwns) {
  RefusedCase const cases[] = {
      {"null name, owned", nullptr, true, 1},
      {"empty name, owned", "", true, 1},
      {"null name, borrowed", nullptr, false, 0},
      {"empty name, borrowed", "", false, 0},
  };
  for (auto const& c : cases) {
    int destroyed = 0;
    CProbe* probe = new CProbe(&destroyed);
    {
      CDynamicObject object;
      EXPECT_FALSE(object.AddMember(c.owned ? Owned(probe) : Borrowed(probe), c.name)) << c.label;
      EXPECT_EQ(destroyed, c.expectedDestroyed) << c.label;
      EXPECT_EQ(object.GetMember(""), nullptr) << c.label;
    }
    // An owned probe already died with its refused holder, so deleting it here would be a double
    // delete; a borrowed one still belongs to the test.
    if (!c.owned) {
      delete probe;
    }
  }
  CDynamicObject object;
  EXPECT_FALSE(object.AddMember(nullptr, "name")) << "null holder";
  EXPECT_EQ(object.GetMember("name"), nullptr);
}

TEST(CDynamicObjectTest, DestructorDestroysOwnedMembersOnly) {
  int destroyed = 0;
  // Lives outside the inner block, so at the final check only "a" and "b" have been counted; its
  // own destruction comes after that.
  CProbe borrowed(&destroyed);
  {
    CDynamicObject object;
    object.AddMember(Owned(new CProbe(&destroyed)), "a");
    object.AddMember(Owned(new CProbe(&destroyed)), "b");
    object.AddMember(Borrowed(&borrowed), "c");
    object.AddMember(Owned(nullptr), "empty");
    EXPECT_EQ(object.GetMember("empty"), nullptr);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(CDynamicObjectTest, MembersNestAndTheDictionaryGrowsPastItsExpectedCount) {
  // The expected count is a hint and no limit: 51 members (the child and 50 probes) go into each
  // root, above every value here but 100.
  for (int expected : {-1, 0, 3, 4, 5, 100}) {
    CDynamicObject root(expected);
    auto* child = new CDynamicObject();
    int destroyed = 0;
    auto* leaf = new CProbe(&destroyed);
    ASSERT_TRUE(child->AddMember(Owned(leaf), "leaf")) << expected;
    ASSERT_TRUE(root.AddMember(Owned(child), "child")) << expected;
    for (int i = 0; i < 50; ++i) {
      // The temporary string ends with this statement, so finding "m49" later also relies on the
      // copied name.
      ASSERT_TRUE(root.AddMember(Owned(new CProbe(&destroyed)), ("m" + std::to_string(i)).c_str())) << expected;
    }
    IDynamicObject* const found = root.GetMember("child");
    ASSERT_NE(found, nullptr) << expected;
    EXPECT_EQ(found->GetMember("leaf"), leaf) << expected;
    EXPECT_NE(root.GetMember("m49"), nullptr) << expected;
  }
}

} // namespace
} // namespace Runtime
} // namespace Corvel
