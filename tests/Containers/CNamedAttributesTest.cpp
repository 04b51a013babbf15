/*
 * Checks a list of name and value texts through its public interface: setting, reading, removing,
 * clearing, walking, copying and assigning. Fill writes the pairs of a std::map into a list and
 * hands the same map back as the expected result; Walk reads a list back into such a map, so
 * comparing the two does not depend on the order in which the list stores its pairs.
 * CTableAttributes serves as a foreign source, able to hold what the list itself drops, converts
 * or merges: empty names, null values and repeated names.
 */
#include "Corvel/Containers/CNamedAttributes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Corvel {
namespace Containers {
namespace {

using Iterator = IConstValueIterator<char const*>;
using Pairs = std::map<std::string, std::string>;
using Table = std::vector<std::pair<char const*, char const*>>;

// Walks the names and values iterators of list in step.
Pairs Walk(IConstNamedAttributes const& list) {
  Pairs pairs;
  std::unique_ptr<Iterator> names(list.CreateNamesIterator());
  std::unique_ptr<Iterator> values(list.CreateValuesIterator());
  // A new iterator is done until First is called, so without these two calls the loop would see an
  // empty list.
  names->First();
  values->First();
  while (!names->IsDone()) {
    EXPECT_FALSE(values->IsDone()) << "the values iterator ends early";
    // EXPECT_FALSE records a failure but does not leave the function, so this break keeps GetValue
    // from being called past the end.
    if (values->IsDone()) {
      break;
    }
    // emplace refuses a key it already holds, so second is false when a name comes up again. Both
    // texts are copied into std::string, so the result outlives the list, but neither may be null.
    EXPECT_TRUE(pairs.emplace(names->GetValue(), values->GetValue()).second) << "name seen twice: " << names->GetValue();
    names->Next();
    values->Next();
  }
  EXPECT_TRUE(values->IsDone()) << "the values iterator goes on after the names";
  return pairs;
}

// Returns its own argument so that a test can fill a list and keep the expected pairs in one
// statement. The pairs go in sorted by name, not in the order written: {"old", "a"} is set as a,
// then old.
Pairs Fill(CNamedAttributes& list, Pairs const& pairs) {
  for (auto const& pair : pairs) {
    list.SetValue(pair.first.c_str(), pair.second.c_str());
  }
  return pairs;
}

// A read-only list other than CNamedAttributes, as the parser hands out: a fixed table of pairs.
class CTableAttributes : public virtual IConstNamedAttributes {
public:
  explicit CTableAttributes(Table pairs) : mPairs(std::move(pairs)) {}

  // Searches from the front, so the first of two equal names wins: with rows a=1 and a=2 this
  // gives 1, while a list copied from the table ends with 2. A row with a null value reads the
  // same as a missing name.
  char const* GetValue(char const* name) const override {
    for (auto const& pair : mPairs) {
      if (name != nullptr && std::string(pair.first) == name) {
        return pair.second;
      }
    }
    return nullptr;
  }
  // The caller owns the iterator, which points at mPairs instead of copying it and so must not
  // outlive the table.
  Iterator* CreateNamesIterator() const override { return mNullIterators ? nullptr : new CTableIterator(&mPairs, true); }
  Iterator* CreateValuesIterator() const override { return mNullIterators ? nullptr : new CTableIterator(&mPairs, false); }

  // When set, both Create methods return null, which plays a source that offers no iterators.
  bool mNullIterators = false;

private:
  class CTableIterator : public virtual Iterator {
  public:
    CTableIterator(Table const* table, bool names) : mTable(table), mNames(names) {}
    // An index of -1 means not started or stopped. An empty table is done right after First,
    // because 0 >= 0.
    bool IsDone() const override { return mIndex < 0 || mIndex >= int(mTable->size()); }
    void Stop() override { mIndex = -1; }
    void First() override { mIndex = 0; }
    void Next() override { ++mIndex; }
    // Indexes the table unchecked, so it may be called only while IsDone is false.
    char const* GetValue() const override { return mNames ? (*mTable)[mIndex].first : (*mTable)[mIndex].second; }

  private:
    Table const* mTable;
    bool mNames;
    int mIndex = -1;
  };

  Table mPairs;
};

TEST(CNamedAttributesTest, SettingANameTwiceKeepsOnePair) {
  CNamedAttributes list;
  list.SetValue("id", "a");
  list.SetValue("id", "b");
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetValue("id"), "b");
  EXPECT_EQ(list.GetValue("ID"), nullptr) << "names are case-sensitive";
  // A prefix of a stored name must not match; the lookup has to compare whole names.
  EXPECT_EQ(list.GetValue("i"), nullptr);
  EXPECT_EQ(list.GetValue(nullptr), nullptr);
}

TEST(CNamedAttributesTest, NullAndEmptyNamesAreNeverStored) {
  struct Case {
    char const* name;
    char const* value;
  };
  // The name alone decides: a null or empty one is dropped whether or not a value comes with it.
  Case const cases[] = {{nullptr, "v"}, {nullptr, nullptr}, {"", "v"}, {"", nullptr}};
  CNamedAttributes list;
  for (auto const& c : cases) {
    list.SetValue(c.name, c.value);
    EXPECT_EQ(list.GetCount(), 0) << "name " << (c.name ? "\"\"" : "null") << ", value " << (c.value ? c.value : "null");
  }
  EXPECT_EQ(list.GetValue(""), nullptr);
}

TEST(CNamedAttributesTest, NullAndEmptyValuesReadAsEmptyText) {
  CNamedAttributes list;
  list.SetValue("x", nullptr);
  list.SetValue("y", "");
  list.SetValue("z", "full");
  // Overwriting "full" with null leaves empty text and does not remove the pair, which is why
  // three pairs are counted.
  list.SetValue("z", nullptr);
  EXPECT_EQ(list.GetCount(), 3);
  for (char const* name : {"x", "y", "z"}) {
    // Null is the answer for a missing name, so a stored empty value has to read as "" to be told
    // apart from it.
    ASSERT_NE(list.GetValue(name), nullptr) << name;
    EXPECT_STREQ(list.GetValue(name), "") << name;
  }
}

TEST(CNamedAttributesTest, KeepsItsOwnCopiesOfTheTexts) {
  CNamedAttributes list;
  char name[] = "width";
  char value[] = "120";
  list.SetValue(name, value);
  // A list that had kept the caller's pointers would now hold "Width" and "920".
  name[0] = 'W';
  value[0] = '9';
  EXPECT_STREQ(list.GetValue("width"), "120");
  EXPECT_EQ(list.GetValue(name), nullptr);
}

TEST(CNamedAttributesTest, SettingAValueFromItsOwnTextKeepsIt) {
  CNamedAttributes list;
  list.SetValue("a", "abcdef");
  // The new value points into the very text it replaces, so it has to be copied before the old
  // text is freed or overwritten.
  list.SetValue("a", list.GetValue("a"));
  EXPECT_STREQ(list.GetValue("a"), "abcdef");
  // Now the argument starts inside the stored text: skipping two characters of "abcdef" leaves
  // "cdef".
  list.SetValue("a", list.GetValue("a") + 2);
  EXPECT_STREQ(list.GetValue("a"), "cdef");
  list.SetValue("b", list.GetValue("a"));
  EXPECT_STREQ(list.GetValue("b"), "cdef");
}

TEST(CNamedAttributesTest, RemoveValue) {
  CNamedAttributes list;
  list.SetValue("a", "1");
  list.SetValue("b", "2");
  // None of these three matches a stored pair: one is absent, one is null and one differs only in
  // case.
  list.RemoveValue("missing");
  list.RemoveValue(nullptr);
  list.RemoveValue("A");
  EXPECT_EQ(list.GetCount(), 2) << "removing a missing name changes nothing";
  list.RemoveValue("a");
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetValue("a"), nullptr);
  EXPECT_STREQ(list.GetValue("b"), "2");
  list.SetValue("a", "3");
  EXPECT_STREQ(list.GetValue("a"), "3") << "a removed name can be set again";
}

TEST(CNamedAttributesTest, ClearEmptiesAndTheMapCanBeFilledAgain) {
  CNamedAttributes list;
  Fill(list, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  for (char const* name : {"a", "b", "c"}) {
    EXPECT_EQ(list.GetValue(name), nullptr) << name;
  }
  EXPECT_TRUE(Walk(list).empty());
  list.SetValue("b", "4");
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetValue("b"), "4");
}

TEST(CNamedAttributesTest, ManyPairsSurviveGrowth) {
  CNamedAttributes list;
  Pairs expected;
  for (int i = 0; i < 200; ++i) {
    expected["name" + std::to_string(i)] = "value" + std::to_string(i);
  }
  Fill(list, expected);
  EXPECT_EQ(list.GetCount(), 200);
  EXPECT_EQ(Walk(list), expected);
  // Removes the even numbers, so 100 of the 200 pairs stay, and the odd ones must keep their
  // values through all the removals.
  for (int i = 0; i < 200; i += 2) {
    list.RemoveValue(("name" + std::to_string(i)).c_str());
    expected.erase("name" + std::to_string(i));
  }
  EXPECT_EQ(list.GetCount(), 100);
  EXPECT_EQ(Walk(list), expected);
}

TEST(CNamedAttributesIteratorTest, NewIteratorIsDoneUntilFirst) {
  CNamedAttributes list;
  list.SetValue("a", "1");
  for (bool names : {true, false}) {
    std::unique_ptr<Iterator> it(names ? list.CreateNamesIterator() : list.CreateValuesIterator());
    EXPECT_TRUE(it->IsDone()) << (names ? "names" : "values");
    // Off a pair, the list's own iterators answer null instead of reading out of range.
    EXPECT_EQ(it->GetValue(), nullptr) << (names ? "names" : "values");
    it->First();
    ASSERT_FALSE(it->IsDone()) << (names ? "names" : "values");
    EXPECT_STREQ(it->GetValue(), names ? "a" : "1");
    it->Next();
    EXPECT_TRUE(it->IsDone()) << (names ? "names" : "values");
    it->First();
    EXPECT_FALSE(it->IsDone()) << "First restarts the walk";
    it->Stop();
    EXPECT_TRUE(it->IsDone()) << "Stop ends the walk";
  }
}

TEST(CNamedAttributesIteratorTest, EmptyMapIsDoneAtOnce) {
  CNamedAttributes list;
  std::unique_ptr<Iterator> names(list.CreateNamesIterator());
  names->First();
  EXPECT_TRUE(names->IsDone());
  // A list that was filled and cleared is a different state from one never used, so it is tried as
  // well, this time with the values iterator.
  list.SetValue("a", "1");
  list.Clear();
  std::unique_ptr<Iterator> values(list.CreateValuesIterator());
  values->First();
  EXPECT_TRUE(values->IsDone()) << "a cleared map";
}

TEST(CNamedAttributesIteratorTest, NamesAndValuesWalkInStep) {
  CNamedAttributes list;
  // The pair with the empty value shows that a walk neither stops at nor skips empty text.
  Pairs const expected = Fill(list, {{"id", "knob1"}, {"x", "10"}, {"y", "20"}, {"empty", ""}, {"image", "knob.png"}});
  EXPECT_EQ(Walk(list), expected);
}

TEST(CNamedAttributesCopyTest, CopyConstructorCopiesEveryPair) {
  CNamedAttributes source;
  Pairs const expected = Fill(source, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  CNamedAttributes copy(source);
  EXPECT_EQ(copy.GetCount(), 3);
  for (auto const& pair : expected) {
    EXPECT_STREQ(copy.GetValue(pair.first.c_str()), pair.second.c_str()) << pair.first;
    // EXPECT_NE on two char pointers compares addresses, not texts, so equal addresses would mean
    // one buffer shared by both lists.
    EXPECT_NE(copy.GetValue(pair.first.c_str()), source.GetValue(pair.first.c_str())) << pair.first << " shares its text";
  }
  source.SetValue("a", "changed");
  EXPECT_STREQ(copy.GetValue("a"), "1") << "the copy is independent";
}

TEST(CNamedAttributesCopyTest, ConstructorFromAnotherList) {
  // Four rows become two pairs: a=1 is stored, the null value of b turns into "", the empty name
  // is dropped, and the second a overwrites the first.
  CTableAttributes const table(Table{{"a", "1"}, {"b", nullptr}, {"", "dropped"}, {"a", "2"}});
  CNamedAttributes copy(static_cast<IConstNamedAttributes const&>(table));
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_STREQ(copy.GetValue("a"), "2") << "pairs go in in the source's order";
  EXPECT_STREQ(copy.GetValue("b"), "");
}

TEST(CNamedAttributesCopyTest, SourceWithoutIteratorsCopiesNothing) {
  CTableAttributes table(Table{{"a", "1"}});
  table.mNullIterators = true;
  CNamedAttributes copy(static_cast<IConstNamedAttributes const&>(table));
  EXPECT_EQ(copy.GetCount(), 0);
}

TEST(CNamedAttributesCopyTest, AssignmentLeavesOnlyTheSourcePairs) {
  CNamedAttributes target;
  Fill(target, {{"old", "x"}, {"a", "stale"}});
  CNamedAttributes source;
  Pairs const expected = Fill(source, {{"a", "1"}, {"b", "2"}});

  // The cast selects the assignment from the interface; without it the copy assignment, tried
  // further down, would be chosen.
  target = static_cast<IConstNamedAttributes const&>(source);
  EXPECT_EQ(Walk(target), expected);
  EXPECT_EQ(target.GetValue("old"), nullptr);

  CNamedAttributes other;
  other.SetValue("z", "26");
  target = other;
  // The parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(Walk(target), (Pairs{{"z", "26"}})) << "copy assignment";
}

TEST(CNamedAttributesCopyTest, SelfAssignmentKeepsThePairs) {
  CNamedAttributes list;
  Pairs const expected = Fill(list, {{"a", "1"}, {"b", "2"}});
  CNamedAttributes& alias = list;
  // An assignment that cleared its target before reading the source would lose both pairs here, as
  // target and source are one object.
  list = alias;
  EXPECT_EQ(Walk(list), expected);
  list = static_cast<IConstNamedAttributes const&>(alias);
  EXPECT_EQ(Walk(list), expected);
}

// Assignment goes through the virtual table, so a derived list sees every pair it receives.
TEST(CNamedAttributesCopyTest, AssignmentCallsTheOverridesOfSetValueAndClear) {
  // The assignment operator that the compiler declares for a derived class hides the inherited
  // ones, so the using line is needed for the assignment from the interface below.
  class CCountingAttributes : public CNamedAttributes {
  public:
    using CNamedAttributes::operator=;
    void SetValue(char const* name, char const* value) override {
      ++mSets;
      CNamedAttributes::SetValue(name, value);
    }
    void Clear() override {
      ++mClears;
      CNamedAttributes::Clear();
    }
    int mSets = 0;
    int mClears = 0;
  };
  CTableAttributes const table(Table{{"a", "1"}, {"b", "2"}});
  CCountingAttributes list;
  list = static_cast<IConstNamedAttributes const&>(table);
  // Clear is called once even though the list was empty, and SetValue once for each of the two
  // rows.
  EXPECT_EQ(list.mClears, 1);
  EXPECT_EQ(list.mSets, 2);
  EXPECT_EQ(list.GetCount(), 2);
}

} // namespace
} // namespace Containers
} // namespace Corvel
