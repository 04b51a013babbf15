/*
 * Loads small model texts into a CModelBuild and checks which objects, counts, log messages and
 * script engine calls come out of them. The collection cases follow one path: a count, read from
 * the text or written to the ".count" parameter, is brought into its range, and the items are then
 * built or removed to match. The script cases share a fixture that puts a fake engine factory
 * under the model and a temporary script file on disk. Each test, and each row of a table, starts
 * from a new model, so ids and logged errors never carry over.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace Corvel {
namespace AppEngine {
namespace CollectionElementsTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

// The names of the model's objects made of prefix, an index and "]" + suffix, sorted.
Texts ItemNames(CModelBuild& build, std::string const& prefix, std::string const& suffix)
{
  Texts names;
  Containers::IConstValueIterator<char const*>* const iterator = build.mModel.GetObjects().CreateNamesIterator();
  for (iterator->First(); !iterator->IsDone(); iterator->Next())
  {
    std::string const name = iterator->GetValue();
    // Takes the first "]" only, so everything behind it must equal suffix: for "mix[3].gain" the
    // rest is ".gain". The text between the brackets is not checked to be a number, so a leftover
    // item with some other index text would also be listed and make a comparison fail.
    std::size_t const close = name.find(']');
    // The npos check has to come before substr: npos + 1 wraps to 0, and the whole name would then
    // be compared with suffix.
    if (name.compare(0, prefix.size(), prefix) == 0 && close != std::string::npos &&
        name.substr(close + 1) == suffix)
      names.push_back(name);
  }
  // The caller owns the iterator that CreateNamesIterator returns.
  delete iterator;
  // The order is by text, not by number: "mix[10]" would come before "mix[2]". Expected lists
  // written in index order therefore match only up to ten items.
  std::sort(names.begin(), names.end());
  return names;
}

// Gives -1 when no collection has this id, so a missing collection cannot pass for one with 0
// items.
int CountOf(CModelBuild& build, char const* id)
{
  DataModel::IConstCollection* const collection = build.Find<DataModel::IConstCollection>(id);
  return collection != nullptr ? collection->GetCount() : -1;
}

struct SCountCase
{
  char const* mAttributes;
  int mCount;
};

TEST(CollectionElementsTest, InitialCountIsClampedIntoItsRangeAndBuildsTheItems)
{
  // A count of 5 in the range 2 to 4 becomes 4, and -3 is raised to 0 although no minimum is
  // given. With min_count='3' and no count, the collection starts with three items.
  const SCountCase cases[] = {
      {"count='5' min_count='2' max_count='4'", 4}, {"count='-3'", 0}, {"min_count='3'", 3}, {"", 0}};
  for (SCountCase const& row : cases)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL><COLLECTION id='mix' ") + row.mAttributes +
                             "><PARAM id='$item_id$.gain'/></COLLECTION></MODEL>";
    ASSERT_TRUE(build.Load(text.c_str())) << row.mAttributes;
    EXPECT_EQ(row.mCount, CountOf(build, "mix")) << row.mAttributes;
    Texts expected;
    for (int i = 0; i < row.mCount; ++i)
      expected.push_back("mix[" + std::to_string(i) + "].gain");
    // Compares whole names, not just how many there are, so gaps in the numbering show up too. The
    // item built once as a prototype while loading must be gone by now.
    EXPECT_EQ(expected, ItemNames(build, "mix[", ".gain")) << row.mAttributes << ": no prototype item is left";
    EXPECT_TRUE(build.mLog.Errors().empty()) << row.mAttributes;
  }
}

TEST(CollectionElementsTest, WritingTheCountParameterResizes)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><COLLECTION id='mix' count='2'><PARAM id='$item_id$.gain'/></COLLECTION></MODEL>"));
  // The text declares no such parameter: the collection adds "count" under its own id.
  ICaptureParam* const count = build.Find<ICaptureParam>("mix.count");
  ASSERT_NE(nullptr, count);
  count->SetValue(6.0);
  EXPECT_EQ(6, CountOf(build, "mix"));
  EXPECT_EQ(6u, ItemNames(build, "mix[", ".gain").size());
  count->SetValue(1.0);
  // Going from 6 to 1 removes the items with the highest indexes; mix[0] stays.
  EXPECT_EQ((Texts{"mix[0].gain"}), ItemNames(build, "mix[", ".gain"));
}

struct SWrittenCountCase
{
  char const* mRange;
  double mWritten;
  int mCount;
};

TEST(CollectionElementsTest, WrittenCountIsKeptInItsRangeAndNaNIsIgnored)
{
  // Every row starts with two items, so the 2 expected after NaN means that the write changed
  // nothing. The other rows leave their range by a wide margin: 1e9 ends at 4 and -5 at 1.
  const SWrittenCountCase cases[] = {
      {"max_count='4'", 1e9, 4},
      {"min_count='1'", -5.0, 1},
      {"", std::numeric_limits<double>::quiet_NaN(), 2},
  };
  for (SWrittenCountCase const& row : cases)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL><COLLECTION id='c' count='2' ") + row.mRange + "/></MODEL>";
    ASSERT_TRUE(build.Load(text.c_str()));
    build.Find<ICaptureParam>("c.count")->SetValue(row.mWritten);
    EXPECT_EQ(row.mCount, CountOf(build, "c")) << row.mRange << " " << row.mWritten;
  }
}

TEST(CollectionElementsTest, CountNeverExceedsTheCeiling)
{
  // Works on the collection alone, without a model, so only the arithmetic of the count is tested
  // and no items are built for the huge values.
  CSkinCollection collection("c");
  collection.SetCountValue(1e9);
  EXPECT_EQ(CSkinCollection::kMaxItems, collection.GetCount());
  // A range up to the largest int does not lift the ceiling, and the integer setter obeys it just
  // as SetCountValue does.
  collection.SetRange(0, 2147483647);
  collection.SetCount(2147483647);
  EXPECT_EQ(CSkinCollection::kMaxItems, collection.GetCount());
  collection.SetRange(1, 4);
  collection.SetCountValue(1e9);
  EXPECT_EQ(4, collection.GetCount());
  // NaN compares false with everything, so clamping by comparisons alone would not catch it. The
  // count of 4 from the step before has to survive.
  collection.SetCountValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(4, collection.GetCount());
  // This value lies below the range of a 32-bit int. It must be clamped while it is still a
  // double, since converting it first would be undefined behaviour.
  collection.SetCountValue(-1e12);
  EXPECT_EQ(1, collection.GetCount());
}

TEST(CollectionElementsTest, ForEachFollowsItsSmallestSource)
{
  CModelBuild build;
  // The FOREACH stands before both of its sources, so its count cannot be settled when its own tag
  // is read. With sources of 3 and 5 items it gets 3, the number for which both have an item.
  ASSERT_TRUE(build.Load("<MODEL><FOREACH id='f' collection_id='a;b'><PARAM id='$item_id$.x'/></FOREACH>"
                         "<COLLECTION id='a' count='3'/><COLLECTION id='b' count='5'/></MODEL>"));
  EXPECT_EQ(3, CountOf(build, "f"));
  EXPECT_EQ((Texts{"f[0].x", "f[1].x", "f[2].x"}), ItemNames(build, "f[", ".x"));
  // Only the source is written; the FOREACH drops f[1] and f[2] by itself and shows the new number
  // in its own count parameter.
  build.Find<ICaptureParam>("a.count")->SetValue(1.0);
  EXPECT_EQ((Texts{"f[0].x"}), ItemNames(build, "f[", ".x"));
  EXPECT_EQ(1.0, build.Find<IConstCaptureParam>("f.count")->GetValue());
}

TEST(CollectionElementsTest, ItemsOfAForEachSeeTheirSourceItems)
{
  CModelBuild build;
  // The placeholder $a_item_id$ carries the id of the source and stands for the source item with
  // the same index. For index 1 the link runs from a[1].gain to f[1].x. Both parameters allow
  // values up to 9, so the 7 written below passes through unclamped.
  ASSERT_TRUE(build.Load("<MODEL><COLLECTION id='a' count='2'><PARAM id='$item_id$.gain' max='9'/></COLLECTION>"
                         "<FOREACH id='f' collection_id='a'><PARAM_LINK from='$a_item_id$.gain' to='$item_id$.x'/>"
                         "<PARAM id='$item_id$.x' max='9'/></FOREACH></MODEL>"));
  EXPECT_TRUE(build.mLog.Errors().empty());
  build.Find<ICaptureParam>("a[1].gain")->SetValue(7.0);
  EXPECT_EQ(7.0, build.Find<IConstCaptureParam>("f[1].x")->GetValue());
}

struct SGroupCase
{
  char const* mAliases;
  bool mResult;
  Texts mMembers;
  int mErrors;
};

TEST(CollectionElementsTest, GroupMembersTakeTheirAliases)
{
  // Aliases pair with ids by position, and a member without one keeps its id, as c does in both
  // rows. In "x;;z" the second alias is empty: b keeps its id, one error is logged and the load
  // returns false, yet the group exists with all three members.
  const SGroupCase cases[] = {{"x;y", true, {"c", "x", "y"}, 0}, {"x;;z", false, {"b", "x", "z"}, 1}};
  for (SGroupCase const& row : cases)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL><PARAM id='a'/><PARAM id='b'/><PARAM id='c'/>"
                                         "<GROUP id='g' object_ids='a;b;c' object_aliases='") +
                             row.mAliases + "'/></MODEL>";
    EXPECT_EQ(row.mResult, build.Load(text.c_str())) << row.mAliases;
    DataModel::IObjectsGroup* const group = build.Find<DataModel::IObjectsGroup>("g");
    ASSERT_NE(nullptr, group) << row.mAliases;
    Texts members;
    Containers::IConstValueIterator<char const*>* const names = group->GetMembers().CreateNamesIterator();
    for (names->First(); !names->IsDone(); names->Next())
      members.push_back(names->GetValue());
    delete names;
    std::sort(members.begin(), members.end());
    EXPECT_EQ(row.mMembers, members) << row.mAliases;
    const Texts errors = build.mLog.Errors();
    EXPECT_EQ(row.mErrors, std::count(errors.begin(), errors.end(), "Cannot create group with empty alias."))
        << row.mAliases;
  }
}

// A model build on the fake script engine, with a script file next to the model files.
class ScriptElementsTest : public ::testing::Test
{
protected:
  ScriptElementsTest()
  {
    mBuild.mModel.SetScriptEngineFactory(&mEngines);
    // mkstemp writes the unique name into this buffer, so it must be an array that can be changed,
    // not a pointer to a literal.
    char path[] = "/tmp/script_XXXXXX";
    // This creates the file with no content. Only the name is needed later, so the descriptor is
    // closed at once.
    const int descriptor = ::mkstemp(path);
    ::close(descriptor);
    mScript = path;
  }
  ~ScriptElementsTest() override
  {
    ::unlink(mScript.c_str());
    // Empties the model while the engine factory and the log still exist.
    mBuild.mModel.Clear();
  }
  // Cuts off the five characters of "/tmp/", leaving a name relative to the folder of the model
  // file.
  std::string ScriptName() const { return mScript.substr(5); }

  // Declared before mBuild, and so destroyed after it, because the model keeps a pointer to this
  // factory.
  Testing::CFakeScriptEngineFactory mEngines;
  CModelBuild mBuild;
  std::string mScript;
};

TEST_F(ScriptElementsTest, PreprocessedScriptLoadedTwiceGivesNumberedSections)
{
  std::FILE* const file = std::fopen(mScript.c_str(), "w");
  std::fputs("void f() {}", file);
  std::fclose(file);
  std::string const text = "<MODEL><SCRIPT src='" + ScriptName() + "' preprocess='true'/><SCRIPT src='" +
                           ScriptName() + "' preprocess='true'/><SCRIPT src='" + ScriptName() + "'/></MODEL>";
  ASSERT_TRUE(mBuild.LoadModelFile(text.c_str(), false));
  // Preprocessed text reaches the engine as code, and the number keeps two sections of the same
  // file apart; the plain script goes in as a file without a number. All scripts are loaded before
  // objects are declared and registered, and one compilation ends the sequence.
  EXPECT_EQ((Texts{"LoadScriptCode " + mScript + "#1", "LoadScriptCode " + mScript + "#2",
                   "LoadScriptFile " + mScript, "DeclareObjects", "RegisterObjects", "CompileScripts"}),
            mEngines.mRecord.mCalls);
}

// An absolute source inside the skin's folder stands as given, not joined to that folder.
TEST_F(ScriptElementsTest, AbsoluteSourceInsideTheSkinFolderLoads)
{
  std::string const text = "<MODEL><SCRIPT src='" + mScript + "' preprocess='true'/><SCRIPT src='" + mScript +
                           "'/></MODEL>";
  ASSERT_TRUE(mBuild.LoadModelFile(text.c_str(), false)) << ::testing::PrintToString(mBuild.mLog.Errors());
  EXPECT_EQ((Texts{"LoadScriptCode " + mScript + "#1", "LoadScriptFile " + mScript, "DeclareObjects",
                   "RegisterObjects", "CompileScripts"}),
            mEngines.mRecord.mCalls);
}

TEST_F(ScriptElementsTest, EmptyPreprocessedScriptIsLoadedAsEmptyCode)
{
  std::string const text = "<MODEL><SCRIPT src='" + ScriptName() + "' preprocess='true'/></MODEL>";
  ASSERT_TRUE(mBuild.LoadModelFile(text.c_str(), false));
  // Nothing was written to the file, yet one entry is expected: the engine is still called, which
  // differs from a list with no entries.
  EXPECT_EQ((Texts{""}), mEngines.mRecord.mCodes);
}

TEST_F(ScriptElementsTest, ScriptWithoutASkinFolderIsRefused)
{
  // Without a parser there is no skin folder to confine the source to.
  CSkinModelFactory factory(&mBuild.mLog, nullptr, &mBuild.mModel, nullptr);
  Containers::CNamedAttributes attributes;
  attributes.SetValue("src", mScript.c_str());
  attributes.SetValue("preprocess", "true");
  EXPECT_FALSE(factory.OnScriptStart(attributes));
  EXPECT_TRUE(mEngines.mRecord.mCodes.empty());
  EXPECT_EQ((Texts{"SCRIPT: source refused (outside the skin's folder): " + mScript}), mBuild.mLog.Errors());
}

TEST_F(ScriptElementsTest, ScriptInsideACollectionIsRefusedForEveryItemBuild)
{
  // The prototype item is built during the load and meets the SCRIPT tag, which makes the load
  // fail with the first of the three errors.
  ASSERT_FALSE(mBuild.Load("<MODEL><COLLECTION id='c' count='2'><SCRIPT src='x.as'/></COLLECTION></MODEL>"));
  EXPECT_EQ(0, CountOf(mBuild, "c")) << "the failed prototype item keeps the initial count from being applied";
  // The collection still exists and can be resized. Each of the two new items meets the tag again,
  // giving 1 + 2 = 3 errors.
  mBuild.Find<ICaptureParam>("c.count")->SetValue(2.0);
  const Texts errors = mBuild.mLog.Errors();
  EXPECT_EQ(3, std::count(errors.begin(), errors.end(), "cannot use SCRIPT tag inside of a collection - tag is ignored."))
      << "the prototype item and the two items";
}

// The script action gives the engine something to compile. When that fails, the collection stays
// at 0 instead of 3, so initial counts are applied only after compilation has succeeded.
TEST_F(ScriptElementsTest, FailedCompilationAppliesNoCount)
{
  mEngines.mRecord.mCompileResult = false;
  EXPECT_FALSE(mBuild.Load("<MODEL><ACTION type='Script' id='s' script='x'/>"
                           "<COLLECTION id='c' count='3'><PARAM id='$item_id$.gain'/></COLLECTION></MODEL>"));
  EXPECT_EQ(0, CountOf(mBuild, "c"));
}

TEST(CollectionElementsTest, NameListsMarkPersistentAndExposedObjects)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a'/><PARAM id='b'/><PARAM id='c'/>"
                         "<PERSISTENT_PARAMS param_ids='a' object_ids='b'/><EXPOSED_OBJECTS object_ids='c'/>"
                         "<COLLECTION id='mix' exposed='true'/><FOREACH id='f' collection_id='mix' exposed='true'/>"
                         "</MODEL>"));
  Texts persistent, exposed;
  for (char const* name : {"a", "b", "c", "mix", "mix.count", "f", "f.count"})
  {
    if (build.mModel.GetPersistentObjects().FindObject(name) != nullptr)
      persistent.push_back(name);
    if (build.mModel.GetExposedObjects().FindObject(name) != nullptr)
      exposed.push_back(name);
  }
  // An id listed in object_ids of PERSISTENT_PARAMS is not marked: b is missing here, and only
  // param_ids counts.
  EXPECT_EQ((Texts{"a"}), persistent);
  // Marking f.count also marks its prefix f, as every dotted name does.
  EXPECT_EQ((Texts{"c", "mix", "mix.count", "f", "f.count"}), exposed);
}

TEST(CollectionElementsTest, ContentOfAFailedCollectionIsDropped)
{
  CModelBuild build;
  EXPECT_FALSE(build.Load("<MODEL><COLLECTION id='ok' count='1'><PARAM id='$item_id$.g'/></COLLECTION>"
                          "<COLLECTION count='2'><PARAM id='stray$item_id$'/></COLLECTION></MODEL>"));
  // The collection before the failed one keeps its item, although the load as a whole returns
  // false.
  EXPECT_EQ((Texts{"ok[0].g"}), ItemNames(build, "ok[", ".g"));
  EXPECT_EQ(nullptr, build.Find<IConstCaptureParam>("stray"));
  EXPECT_EQ((Texts{"Cannot create collection, id field is empty."}), build.mLog.Errors());
}

// No script engine factory is set here. The load fails, but the reason is found among the
// warnings, not the errors.
TEST(CollectionElementsTest, ScriptWithoutEngineIsAWarning)
{
  CModelBuild build;
  EXPECT_FALSE(build.Load("<MODEL><SCRIPT src='x.as'/></MODEL>"));
  EXPECT_EQ((Texts{"SCRIPT: current engine does not supports scripts."}), build.mLog.Warnings());
}

} // namespace
} // namespace CollectionElementsTestUnit
} // namespace AppEngine
} // namespace Corvel
