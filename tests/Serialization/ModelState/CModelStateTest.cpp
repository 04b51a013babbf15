// Model states: capture and apply over a dictionary of model objects, the stored layout and its versions,
// sorting, resets of unmentioned objects, collection counts, groups, lookups and their messages, and
// stored states that are damaged or come from another skin.

#include "Corvel/Serialization/ModelState/CModelState.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Serialization/ModelState/TestModel.h"
#include "Serialization/ModelState/TestPropertyValue.h"

// Reading a stored property back has to create a CTestPropertyValue with no existing object to
// clone, as the XML round trip below does; this registers the class as one that can be created as
// an IDynamicPropertyValue. It stands outside the namespaces and uses fully qualified names.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::AppEngine::Testing::CTestPropertyValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace Corvel {
namespace AppEngine {
namespace {

using namespace Testing;
using Serialization::CXmlDataObject;

// Copies the text into a std::string and frees the array that Print allocated. Null is turned into
// an empty string, since std::string must not be built from a null pointer.
std::string Print(CXmlDataObject const& document)
{
  char* text = nullptr;
  document.Print(text);
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

// Joins the whole log into one string, each message as its type number, a space and its text, with
// a line break between messages and none at the end. One comparison then checks number, order and
// wording together; an empty log gives "".
std::string Messages(CoreUtilities::CMemMessageLog const& log)
{
  std::string text;
  for (int i = 0; i < log.GetMessages().GetSize(); ++i)
  {
    if (!text.empty())
      text += "\n";
    text += std::to_string(log.GetMessages()[i].mType) + " " + log.GetMessages()[i].mText.GetText();
  }
  return text;
}

// Works on any of the state's lists, as it needs only GetName() on the items. The order is kept,
// so comparing the result also checks how the list is sorted.
template <class List>
std::vector<std::string> Names(List const& list)
{
  std::vector<std::string> names;
  for (auto const& item : list)
    names.emplace_back(item.GetName());
  return names;
}

// A stored state of version 4 holding only the given parameters and collection counts, in that order.
std::string StateDocument(std::vector<std::pair<std::string, double>> const& params,
                          std::vector<std::pair<std::string, long long>> const& counts)
{
  // Items are numbered elements, p0, p1 and so on, and the count attribute must match how many
  // follow, or reading reports failure. std::to_string writes a double with six decimals, so 0.5
  // becomes "0.500000". Names go in unescaped and must hold no XML special characters.
  std::string text = "<S version=\"4\"><params pCount=\"" + std::to_string(params.size()) + "\">";
  for (std::size_t i = 0; i < params.size(); ++i)
    text += "<p" + std::to_string(i) + " name=\"" + params[i].first + "\" value=\"" +
            std::to_string(params[i].second) + "\"/>";
  text += "</params><curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/>";
  text += "<collectionCounts cCount=\"" + std::to_string(counts.size()) + "\">";
  for (std::size_t i = 0; i < counts.size(); ++i)
    text += "<c" + std::to_string(i) + " name=\"" + counts[i].first + "\" value=\"" +
            std::to_string(counts[i].second) + "\"/>";
  text += "</collectionCounts><properties pCount=\"0\"/><groups gCount=\"0\"/></S>";
  return text;
}

// Returns false both for text that is not well formed and for a state that could not be read
// completely; in the first case the state is not touched, because && stops before DeSerialize.
bool ReadState(CModelState& state, std::string const& text)
{
  CXmlDataObject document("Root");
  return document.Parse(text.c_str(), text.size()) && state.DeSerialize(document);
}

// A model with one object of every kind, at values other than their defaults.
class ModelStateTest : public ::testing::Test
{
protected:
  // Values are set after construction, so each differs from the default given to the constructor:
  // gain is 0.5 over a default of 0.0, level 2.0 over 1.0. A test can then tell a value that was
  // kept from one that was reset.
  void SetUp() override
  {
    mGain = &mObjects.Add("gain", new CModelParam(0.0));
    mGain->SetValue(0.5);
    // The trailing false makes this parameter read only: Capture leaves it out, a complete Apply
    // does not reset it, and a lookup as ICaptureParam refuses it.
    mMeter = &mObjects.Add("meter", new CModelParam(0.0, -1000.0, 1000.0, false));
    mMeter->SetValue(-6.0);
    mTitle = &mObjects.Add("title", new CModelString("untitled"));
    mTitle->SetValue("Bass");
    mCurve = &mObjects.Add("curve", new CModelCurve());
    mCurve->SetValue(Math::CConstantFunction(0.25));
    mSurface = &mObjects.Add("surface", new CModelSurface());
    mSurface->SetValue(Math::CConstantBinaryFunction(0.75));
    mSlot = &mObjects.Add("slot", new CModelProperty());
    mSlot->SetValue(CTestPropertyValue(3));
    mBands = &mObjects.Add("bands", new CModelCollection(4));
    mGroup = &mObjects.Add("group", new CModelGroup());
    // The member lives in the group's own dictionary and not in mObjects, so a state reaches it
    // only through the nested state of its group item.
    mMember = &mGroup->mMembers.Add("level", new CModelParam(1.0));
    mMember->SetValue(2.0);
  }

  // Must stay declared before mObjects, whose initialiser takes its address. Members are destroyed
  // in reverse order, so the log also outlives the dictionary that points to it.
  CoreUtilities::CMemMessageLog mLog;
  CTestDictionary mObjects{&mLog};
  CModelParam* mGain = nullptr;
  CModelParam* mMeter = nullptr;
  CModelString* mTitle = nullptr;
  CModelCurve* mCurve = nullptr;
  CModelSurface* mSurface = nullptr;
  CModelProperty* mSlot = nullptr;
  CModelCollection* mBands = nullptr;
  CModelGroup* mGroup = nullptr;
  CModelParam* mMember = nullptr;
};

TEST_F(ModelStateTest, CaptureRecordsEveryKind)
{
  CModelState state;
  state.Capture(mObjects);
  EXPECT_EQ(std::vector<std::string>{"gain"}, Names(state.GetParams())) << "read-only parameters are not recorded";
  EXPECT_EQ(std::vector<std::string>{"curve"}, Names(state.GetCurves()));
  EXPECT_EQ(std::vector<std::string>{"surface"}, Names(state.GetSurfaces()));
  EXPECT_EQ(std::vector<std::string>{"title"}, Names(state.GetStrings()));
  EXPECT_EQ(std::vector<std::string>{"slot"}, Names(state.GetProperties()));
  // A collection is recorded by its count under its name plus ".count"; Apply cuts that ending off
  // again to find the collection.
  EXPECT_EQ(std::vector<std::string>{"bands.count"}, Names(state.GetCollectionCounts()));
  EXPECT_EQ(4, state.GetCollectionCounts().front().GetValue());
  ASSERT_EQ(std::vector<std::string>{"group"}, Names(state.GetGroups()));
  // A group's value is itself a model state, so its members are recorded in the nested lists and
  // do not appear among the outer parameters.
  EXPECT_EQ(std::vector<std::string>{"level"}, Names(state.GetGroups().front().GetValue().GetParams()));
  EXPECT_NE(&mCurve->GetValue(), state.GetCurves().front().GetPointer()) << "the state holds its own clone";
}

TEST_F(ModelStateTest, CaptureThenApplyChangesNothing)
{
  mObjects.Add("fixed", new CModelConstProperty(new CTestPropertyValue(9)));
  CModelState state;
  state.Capture(mObjects);
  // Passing false also resets writable objects the state does not name. All of them are named
  // here, and the read-only meter is neither recorded nor reset, so every value must stay as it
  // was.
  state.Apply(mObjects, false);
  EXPECT_EQ(0.5, mGain->GetValue());
  EXPECT_EQ(-6.0, mMeter->GetValue());
  EXPECT_STREQ("Bass", mTitle->GetValue());
  EXPECT_EQ(0.25, mCurve->GetValue().Evaluate(0.0));
  EXPECT_EQ(0.75, mSurface->GetValue().Evaluate(0.0, 0.0));
  EXPECT_EQ(3, dynamic_cast<CTestPropertyValue const&>(mSlot->GetValue()).mLevel);
  EXPECT_EQ(4, mBands->GetCount());
  // Apply compares counts first and calls the setter only on a difference, so an equal count does
  // not disturb the collection.
  EXPECT_EQ(0, mBands->mSetCalls);
  EXPECT_EQ(2.0, mMember->GetValue());
  EXPECT_EQ("0 fixed: Unknown custom property identifier (wrong object type).", Messages(mLog))
      << "a read-only custom property is recorded, then refused";
}

TEST_F(ModelStateTest, RoundTripThroughXmlIntoAnotherModel)
{
  CModelState saved;
  saved.Capture(mObjects);
  CXmlDataObject document("State");
  ASSERT_TRUE(saved.Serialize(document));

  CoreUtilities::CMemMessageLog log;
  // The second model starts with other values, such as one band where the state holds four, so
  // each expected value below must have come out of the stored text. It has no meter, which causes
  // no message because the state never recorded one.
  CTestDictionary other(&log);
  CModelParam& gain = other.Add("gain", new CModelParam(0.0));
  CModelString& title = other.Add("title", new CModelString());
  CModelCurve& curve = other.Add("curve", new CModelCurve());
  CModelSurface& surface = other.Add("surface", new CModelSurface());
  CModelProperty& slot = other.Add("slot", new CModelProperty());
  CModelCollection& bands = other.Add("bands", new CModelCollection(1));
  CModelGroup& group = other.Add("group", new CModelGroup());
  CModelParam& level = group.mMembers.Add("level", new CModelParam(1.0));

  CXmlDataObject parsed("Root");
  const std::string text = Print(document);
  ASSERT_TRUE(parsed.Parse(text.c_str(), text.size()));
  CModelState loaded;
  ASSERT_TRUE(loaded.DeSerialize(parsed));
  loaded.Apply(other, false);
  EXPECT_EQ(0.5, gain.GetValue());
  EXPECT_STREQ("Bass", title.GetValue());
  EXPECT_EQ(0.25, curve.GetValue().Evaluate(3.0));
  EXPECT_EQ(0.75, surface.GetValue().Evaluate(1.0, 2.0));
  EXPECT_EQ(3, dynamic_cast<CTestPropertyValue const&>(slot.GetValue()).mLevel);
  EXPECT_EQ(4, bands.GetCount());
  EXPECT_EQ(2.0, level.GetValue());
  // A silent log shows that every stored name was found in the second model with the matching
  // type.
  EXPECT_EQ("", Messages(log));
}

// Empty lists are written with a count of 0 instead of being left out. The reader depends on this:
// a version 4 document that lacks one of its lists is reported as incomplete, as the "version 4
// without groups" case shows.
TEST(CModelStateLayoutTest, EmptyStateHasVersionFourAndSevenLists)
{
  CModelState state;
  CXmlDataObject document("State");
  ASSERT_TRUE(state.Serialize(document));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><State version=\"4\"><params pCount=\"0\"/>"
            "<curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
            "<collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></State>",
            Print(document));
}

TEST(CModelStateLayoutTest, OneParameter)
{
  CTestDictionary objects;
  // The value equals the parameter's default and is still recorded, so a state does not depend on
  // the defaults staying the same.
  objects.Add("gain", new CModelParam(0.5));
  CModelState state;
  state.Capture(objects);
  CXmlDataObject document("State");
  ASSERT_TRUE(state.Serialize(document));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><State version=\"4\"><params pCount=\"1\">"
            "<p0 name=\"gain\" value=\"0.5\"/></params>"
            "<curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
            "<collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></State>",
            Print(document));
}

// Documents written by older versions, or damaged: the lists the version holds are read, the result says
// whether all of them could be.
TEST(CModelStateReadTest, ListsReadByVersion)
{
  // mResult is what DeSerialize returns, and the four sizes are what the state holds afterwards.
  // They are separate because a failed read still keeps the items it could read.
  struct SCase
  {
    char const* mName;
    char const* mDocument;
    bool mResult;
    std::size_t mParams;
    std::size_t mCounts;
    std::size_t mProperties;
    std::size_t mGroups;
  };
  // Version 1, or no version, stops after four lists, so a stored "x.count" is ignored and the
  // result is still true. Version 2 adds the collection counts but passes over the property and
  // the group. A count of 99999999 is refused outright, while a count of 3 with only p0 present
  // keeps that one item and returns false.
  const SCase cases[] = {
      {"version 1 reads four lists",
       "<S version=\"1\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params><curves cCount=\"0\"/>"
       "<surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
       "<collectionCounts cCount=\"1\"><c0 name=\"x.count\" value=\"2\"/>"
       "</collectionCounts><properties pCount=\"0\"/><groups gCount=\"0\"/></S>",
       true, 1, 0, 0, 0},
      {"version 2 reads five lists",
       "<S version=\"2\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params><curves cCount=\"0\"/>"
       "<surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
       "<collectionCounts cCount=\"1\"><c0 name=\"x.count\" value=\"2\"/></collectionCounts>"
       "<properties pCount=\"1\"><p0 name=\"p\"><value isNull=\"1\"/></p0></properties>"
       "<groups gCount=\"1\"><g0 name=\"g\"><value version=\"4\"/></g0></groups></S>",
       true, 1, 1, 0, 0},
      {"no version reads four lists",
       "<S><params pCount=\"0\"/><curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/></S>", true, 0,
       0, 0, 0},
      {"version 4 without groups",
       "<S version=\"4\"><params pCount=\"1\"><p0 name=\"a\" value=\"1\"/></params><curves cCount=\"0\"/>"
       "<surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
       "<collectionCounts cCount=\"1\"><c0 name=\"x.count\" value=\"2\"/>"
       "</collectionCounts><properties pCount=\"0\"/></S>",
       false, 1, 1, 0, 0},
      {"count beyond every bound",
       "<S version=\"4\"><params pCount=\"99999999\"/><curves cCount=\"0\"/><surfaces sCount=\"0\"/>"
       "<strings sCount=\"0\"/><collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></S>",
       false, 0, 0, 0, 0},
      {"count that is no number",
       "<S version=\"4\"><params pCount=\"many\"/><curves cCount=\"0\"/><surfaces sCount=\"0\"/>"
       "<strings sCount=\"0\"/><collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></S>",
       false, 0, 0, 0, 0},
      {"curve of an unknown class",
       "<S version=\"4\"><params pCount=\"0\"/><curves cCount=\"1\"><c0 name=\"c\"><value isNull=\"0\" "
       "type=\"{00000000-0000-0000-0000-000000000000}\"><content value=\"1\"/></value></c0></curves>"
       "<surfaces sCount=\"0\"/><strings sCount=\"0\"/><collectionCounts cCount=\"0\"/><properties pCount=\"0\"/>"
       "<groups gCount=\"0\"/></S>",
       false, 0, 0, 0, 0},
      {"fewer elements than counted",
       "<S version=\"4\"><params pCount=\"3\"><p0 name=\"a\" value=\"1\"/></params><curves cCount=\"0\"/>"
       "<surfaces sCount=\"0\"/><strings sCount=\"0\"/><collectionCounts cCount=\"0\"/><properties pCount=\"0\"/>"
       "<groups gCount=\"0\"/></S>",
       false, 1, 0, 0, 0},
  };
  for (SCase const& row : cases)
  {
    CXmlDataObject document("Root");
    ASSERT_TRUE(document.Parse(row.mDocument, std::strlen(row.mDocument))) << row.mName;
    // A new state for each row keeps the sizes of one case from leaking into the next.
    CModelState state;
    EXPECT_EQ(row.mResult, state.DeSerialize(document)) << row.mName;
    EXPECT_EQ(row.mParams, state.GetParams().size()) << row.mName;
    EXPECT_EQ(row.mCounts, state.GetCollectionCounts().size()) << row.mName;
    EXPECT_EQ(row.mProperties, state.GetProperties().size()) << row.mName;
    EXPECT_EQ(row.mGroups, state.GetGroups().size()) << row.mName;
  }
}

TEST(CModelStateReadTest, IncrementalStreamsReadAllListsWhateverTheVersion)
{
  // In a plain document version 1 ends the reading before the collection counts, which would leave
  // 0 of them. An incremental stream has all its lists read, so the one count must arrive.
  Serialization::CIncrementalMemDataObject stream(nullptr, true, nullptr);
  stream.WriteInt("version", 1);
  CModelState source;
  CTestDictionary objects;
  objects.Add("x", new CModelCollection(3));
  source.Capture(objects);
  source.Serialize(stream);
  // Serialize writes its own version number, so the 1 has to be put back afterwards for the read
  // to meet an old version.
  stream.WriteInt("version", 1);
  CModelState state;
  EXPECT_TRUE(state.DeSerialize(stream));
  EXPECT_EQ(1u, state.GetCollectionCounts().size());
}

// A list that repeats an identifier keeps its first item only, in every list.
TEST(CModelStateReadTest, RepeatedIdentifiersAreDroppedWhileReading)
{
  // Parameter "a" comes with 1 and then 3, and "x.count" with 2 and then 5; the first value wins
  // each time. Repeats do not count as damage, so the read still returns true. The two curves show
  // that null items are compared by name as well.
  char const* const text =
      "<S version=\"4\"><params pCount=\"3\"><p0 name=\"a\" value=\"1\"/><p1 name=\"b\" value=\"2\"/>"
      "<p2 name=\"a\" value=\"3\"/></params><curves cCount=\"2\"><c0 name=\"c\"><value isNull=\"1\"/></c0>"
      "<c1 name=\"c\"><value isNull=\"1\"/></c1></curves><surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
      "<collectionCounts cCount=\"2\"><c0 name=\"x.count\" value=\"2\"/><c1 name=\"x.count\" value=\"5\"/>"
      "</collectionCounts><properties pCount=\"0\"/><groups gCount=\"0\"/></S>";
  CModelState state;
  ASSERT_TRUE(ReadState(state, text));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(state.GetParams()));
  EXPECT_EQ(1.0, state.GetParams().front().GetValue());
  EXPECT_EQ(1u, state.GetCurves().size());
  ASSERT_EQ(1u, state.GetCollectionCounts().size());
  EXPECT_EQ(2, state.GetCollectionCounts().front().GetValue());
}

TEST(CModelStateReadTest, ListsAreSortedAfterReading)
{
  char const* const text =
      "<S version=\"4\"><params pCount=\"4\"><p0 name=\"b\" value=\"1\"/><p1 name=\"a\" value=\"2\"/>"
      "<p2 name=\"c\" value=\"3\"/><p3 name=\"B\" value=\"4\"/></params><curves cCount=\"0\"/>"
      "<surfaces sCount=\"0\"/><strings sCount=\"2\"><s0 name=\"z\" value=\"1\"/><s1 name=\"Z\" value=\"2\"/></strings>"
      "<collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></S>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(text, std::strlen(text)));
  CModelState state;
  ASSERT_TRUE(state.DeSerialize(document));
  // The order follows character codes, not the alphabet: "B" is 66 and "a" is 97, so the capital
  // comes first. Names that differ only in case are different identifiers, which is why both "Z"
  // and "z" survive the removal of repeats.
  EXPECT_EQ((std::vector<std::string>{"B", "a", "b", "c"}), Names(state.GetParams()));
  EXPECT_EQ((std::vector<std::string>{"Z", "z"}), Names(state.GetStrings()));
}

TEST_F(ModelStateTest, CompleteApplyResetsWhatIsNotMentioned)
{
  // A state captured from this small model names only "gain", so everything else in mObjects
  // counts as not mentioned.
  CTestDictionary single;
  single.Add("gain", new CModelParam(0.0));
  CModelState state;
  state.Capture(single);

  mTitle->SetValue("changed");
  // With true the state is applied as a partial one: the objects it does not name keep their
  // current values.
  state.Apply(mObjects, true);
  EXPECT_STREQ("changed", mTitle->GetValue());
  EXPECT_EQ(2.0, mMember->GetValue());

  state.Apply(mObjects, false);
  EXPECT_EQ(0.0, mGain->GetValue());
  EXPECT_STREQ("untitled", mTitle->GetValue());
  // The curve was a constant 0.25 before, so a 0 at this point shows that it was replaced.
  EXPECT_EQ(0.0, mCurve->GetValue().Evaluate(0.0)) << "the identity, the curve info's default";
  EXPECT_EQ(4, mBands->GetCount()) << "collections are not reset";
  EXPECT_EQ(2.0, mMember->GetValue()) << "groups are not reset";
  EXPECT_EQ(-6.0, mMeter->GetValue()) << "read-only objects are not reset";
}

// The messages of failed lookups, exactly.
TEST_F(ModelStateTest, LookupMessages)
{
  struct SCase
  {
    char const* mName;
    // The lookup is stored as a function rather than as a result, so that it runs inside the loop
    // after the log has been cleared and its message belongs to its own row.
    std::function<bool()> mLookup;
    bool mFound;
    char const* mMessage;
  };
  // The kind named in a message is the one asked for, not the one found: "title" is a string, but
  // looked up as a parameter it gives "Unknown parameter identifier". A name that is absent gets
  // its own wording without a kind. When the last argument is false, a failed lookup returns null
  // and logs nothing.
  const SCase cases[] = {
      {"param as param", [this] { return FindModelObject<ICaptureParam>(mObjects, "gain", true) != nullptr; }, true,
       ""},
      {"string as param", [this] { return FindModelObject<ICaptureParam>(mObjects, "title", true) != nullptr; }, false,
       "0 title: Unknown parameter identifier (wrong object type)."},
      {"param as curve", [this] { return FindModelObject<ICaptureCurve>(mObjects, "gain", true) != nullptr; }, false,
       "0 gain: Unknown curve identifier (wrong object type)."},
      {"read-only param as writable",
       [this] { return FindModelObject<ICaptureParam>(mObjects, "meter", true) != nullptr; }, false,
       "0 meter: Unknown parameter identifier (wrong object type)."},
      {"read-only param as read-only",
       [this] { return FindModelObject<IConstCaptureParam>(mObjects, "meter", true) != nullptr; }, true, ""},
      {"param as read-only string",
       [this] { return FindModelObject<IConstCaptureString>(mObjects, "gain", true) != nullptr; }, false,
       "0 gain: Unknown read only string identifier (wrong object type)."},
      {"param as group", [this] { return FindModelObject<IObjectsGroup>(mObjects, "gain", true) != nullptr; }, false,
       "0 gain: Unknown group identifier (wrong object type)."},
      {"param as collection", [this] { return FindModelObject<ICollection>(mObjects, "gain", true) != nullptr; },
       false, "0 gain: Unknown collection identifier (wrong object type)."},
      {"param as read-only custom property",
       [this] { return FindModelObject<IConstCaptureCustomProperty>(mObjects, "gain", true) != nullptr; }, false,
       "0 gain: Unknown read only custom property identifier (wrong object type)."},
      {"missing", [this] { return FindModelObject<ICaptureParam>(mObjects, "missing", true) != nullptr; }, false,
       "0 missing: Unknown identifier (object does not exist)."},
      {"missing, not reported",
       [this] { return FindModelObject<ICaptureParam>(mObjects, "missing", false) != nullptr; }, false, ""},
      {"wrong type, not reported",
       [this] { return FindModelObject<ICaptureCurve>(mObjects, "gain", false) != nullptr; }, false, ""},
      {"any object", [this] { return FindModelObject<Runtime::IDynamicObject>(mObjects, "title", true) != nullptr; },
       true, ""},
  };
  for (SCase const& row : cases)
  {
    mLog.Clear();
    EXPECT_EQ(row.mFound, row.mLookup()) << row.mName;
    EXPECT_EQ(row.mMessage, Messages(mLog)) << row.mName;
  }
}

TEST_F(ModelStateTest, StateFromAnotherSkinAppliesWhatStillMatches)
{
  // Stands for a model whose names only partly fit: "gain" has another type here, "gone" and "x"
  // do not exist in mObjects, and only "title" matches in both name and type.
  CTestDictionary older;
  older.Add("gain", new CModelCurve());
  older.Add("gone", new CModelParam(0.0));
  older.Add("title", new CModelString("x"));
  older.Add("x", new CModelCollection(7));
  CModelState state;
  state.Capture(older);
  // "x.count" becomes "x" once its ending is cut; a bare "x" is too short and is looked up as "".
  state.Apply(mObjects, true);
  EXPECT_EQ(0.5, mGain->GetValue()) << "a curve item does not touch a parameter of that name";
  EXPECT_STREQ("x", mTitle->GetValue());
  // The order of the messages shows the order in which Apply works: collection counts first, then
  // parameters, then curves. A failed item does not stop the ones after it, as the title is still
  // set.
  EXPECT_EQ("0 x: Unknown identifier (object does not exist).\n"
            "0 gone: Unknown identifier (object does not exist).\n"
            "0 gain: Unknown curve identifier (wrong object type).",
            Messages(mLog));
}

TEST(CModelStateCountsTest, ShortCountNameIsLookedUpAsEmpty)
{
  char const* const text =
      "<S version=\"4\"><params pCount=\"0\"/><curves cCount=\"0\"/><surfaces sCount=\"0\"/><strings sCount=\"0\"/>"
      "<collectionCounts cCount=\"1\"><c0 name=\"x\" value=\"2\"/></collectionCounts><properties pCount=\"0\"/>"
      "<groups gCount=\"0\"/></S>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(text, std::strlen(text)));
  CModelState state;
  ASSERT_TRUE(state.DeSerialize(document));
  CoreUtilities::CMemMessageLog log;
  CTestDictionary objects(&log);
  CModelCollection& x = objects.Add("x", new CModelCollection(0));
  state.Apply(objects, true);
  // The collection "x" exists, but the stored name lacks the ".count" ending and must not be taken
  // for it; otherwise the count would now be 2. The message therefore carries an empty name.
  EXPECT_EQ(0, x.GetCount());
  EXPECT_EQ("0 : Unknown identifier (object does not exist).", Messages(log));
}

// The state is captured while the counts are 1, 2 and 3. Tests then change mCount directly, which
// does not raise mSetCalls, so that counter shows only what Apply did.
class CollectionCountsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mA = &mObjects.Add("a", new CModelCollection(1));
    mB = &mObjects.Add("b", new CModelCollection(2));
    mC = &mObjects.Add("c", new CModelCollection(3));
    mState.Capture(mObjects);
  }

  CoreUtilities::CMemMessageLog mLog;
  CTestDictionary mObjects{&mLog};
  CModelCollection* mA = nullptr;
  CModelCollection* mB = nullptr;
  CModelCollection* mC = nullptr;
  CModelState mState;
};

TEST_F(CollectionCountsTest, EqualCountsCauseNoChange)
{
  mState.Apply(mObjects, true);
  EXPECT_EQ(0, mA->mSetCalls + mB->mSetCalls + mC->mSetCalls);
}

TEST_F(CollectionCountsTest, ChangeRestartsTheWalkAtTheSecondItem)
{
  mB->mCount = 0;
  mC->mCount = 0;
  // Setting c empties b again, so the restarted walk sets b a second time.
  mC->mOnSetCount = [this](int) { mB->mCount = 0; };
  // Traced: a already matches; b goes from 0 to 2 and the walk starts over; c goes from 0 to 3,
  // which empties b, and it starts over again; b is set to 2 a second time. That makes two calls
  // for b, one for c and none for a.
  mState.Apply(mObjects, true);
  EXPECT_EQ(2, mB->mCount);
  EXPECT_EQ(3, mC->mCount);
  EXPECT_EQ(0, mA->mSetCalls);
  EXPECT_EQ(2, mB->mSetCalls);
  EXPECT_EQ(1, mC->mSetCalls);
  EXPECT_EQ("", Messages(mLog));
}

TEST_F(CollectionCountsTest, CountThatCannotBeReachedIsReportedOnce)
{
  mB->mCount = 0;
  // The collection now refuses the stored count of 2 and stays at 0. Apply must notice that the
  // setter had no effect, report it and move on; trying again at each pass would raise mSetCalls
  // above 1.
  mB->mLargest = 1;
  mState.Apply(mObjects, true);
  EXPECT_EQ(1, mB->mSetCalls);
  EXPECT_EQ(0, mB->mCount);
  EXPECT_EQ("0 b.count: Unable to set the collection count to 2.", Messages(mLog));
}

// Stored counts are outside input: one beyond the bound the lists use, or negative, is reported once and
// never handed to the collection.
TEST_F(CollectionCountsTest, CountsOutsideTheBoundAreRefusedWithOneMessage)
{
  CModelState state;
  // Reading accepts these counts and returns true; the range is checked only when they are
  // applied. The valid count for c comes last, to show that refused items do not end the walk.
  ASSERT_TRUE(ReadState(state, StateDocument({}, {{"a.count", -5}, {"b.count", 1000000000}, {"c.count", 3}})));
  mC->mCount = 0;
  state.Apply(mObjects, true);
  EXPECT_EQ(0, mA->mSetCalls);
  EXPECT_EQ(0, mB->mSetCalls);
  EXPECT_EQ(1, mA->mCount);
  EXPECT_EQ(2, mB->mCount);
  EXPECT_EQ(3, mC->mCount);
  EXPECT_EQ("0 a.count: Collection count -5 is out of range (0 to 1048576); it is not applied.\n"
            "0 b.count: Collection count 1000000000 is out of range (0 to 1048576); it is not applied.",
            Messages(mLog));
}

// Every restart of the walk used to report again the unknown identifiers before the changed item: each
// identifier is now reported once, however many restarts there are.
TEST_F(CollectionCountsTest, EachUnknownIdentifierIsReportedOnceWhateverTheRestarts)
{
  std::vector<std::pair<std::string, long long>> counts;
  std::vector<CModelCollection*> collections;
  // Starting at 100 keeps all numbers three digits long, so text order equals number order. "."
  // sorts before "x", so "k100.count" is followed by the unknown "k100x.count", then "k101.count".
  // Each known collection changes from 0 to 2 and restarts the walk, which passes the earlier
  // unknown names again and again.
  for (int i = 0; i < 50; ++i)
  {
    const std::string known = "k" + std::to_string(100 + i);
    collections.push_back(&mObjects.Add(known.c_str(), new CModelCollection(0)));
    counts.emplace_back(known + ".count", 2);
    counts.emplace_back("k" + std::to_string(100 + i) + "x.count", 1);
  }
  CModelState state;
  ASSERT_TRUE(ReadState(state, StateDocument({}, counts)));
  state.Apply(mObjects, true);
  for (CModelCollection const* collection : collections)
    EXPECT_EQ(2, collection->mCount);
  // One message for each of the 50 unknown names and none for the known ones. Without a record of
  // what was already reported, "k100x" alone would appear once more for many of the later
  // restarts.
  EXPECT_EQ(50, mLog.GetMessagesCount());
  EXPECT_STREQ("k100x: Unknown identifier (object does not exist).", mLog.GetMessages()[0].mText.GetText());
}

TEST_F(CollectionCountsTest, CountsThatNeverSettleStopRestarting)
{
  mB->mCount = 0;
  mC->mCount = 0;
  // Each undoes the other: without a bound the walk would never end.
  mB->mOnSetCount = [this](int) { mC->mCount = 0; };
  mC->mOnSetCount = [this](int) { mB->mCount = 0; };
  mState.Apply(mObjects, true);
  // Only an upper limit is checked, over both collections together, so the exact number of
  // restarts may change. The final counts are not checked, because each setter undoes the other's
  // result.
  EXPECT_LE(mB->mSetCalls + mC->mSetCalls, 10);
}

TEST_F(ModelStateTest, CopiesShareNothing)
{
  // Lives on the heap so that it can be deleted before the copy is used. A copy that shared a
  // curve or a nested name with it would then refer to freed memory.
  auto* first = new CModelState();
  first->Capture(mObjects);
  CModelState copy(*first);
  EXPECT_NE(first->GetCurves().front().GetPointer(), copy.GetCurves().front().GetPointer());
  // Compares addresses, not text: both names read "level", but each state must hold its own
  // characters, down into the nested group state.
  EXPECT_NE(first->GetGroups().front().GetValue().GetParams().front().GetName(),
            copy.GetGroups().front().GetValue().GetParams().front().GetName());
  delete first;

  // Moves the model away from the captured values, so the 0.25 and 2.0 found after Apply can come
  // only from the copy.
  mCurve->SetValue(Math::CConstantFunction(9.0));
  mMember->SetValue(5.0);
  copy.Apply(mObjects, true);
  EXPECT_EQ(0.25, mCurve->GetValue().Evaluate(1.0));
  EXPECT_EQ(2.0, mMember->GetValue());

  CModelState assigned;
  assigned = copy;
  // Self-assignment must keep the contents; releasing the old lists before copying from the same
  // object would leave none, and the next check expects one curve.
  assigned = assigned;
  EXPECT_EQ(1u, assigned.GetCurves().size());
  EXPECT_NE(copy.GetCurves().front().GetPointer(), assigned.GetCurves().front().GetPointer());
}

TEST_F(ModelStateTest, NullFunctionsAreSkippedAndWrittenBackAsNull)
{
  char const* const text =
      "<S version=\"4\"><params pCount=\"0\"/><curves cCount=\"1\"><c0 name=\"curve\"><value isNull=\"1\"/></c0>"
      "</curves><surfaces sCount=\"0\"/><strings sCount=\"0\"/><collectionCounts cCount=\"0\"/>"
      "<properties pCount=\"0\"/><groups gCount=\"0\"/></S>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(text, std::strlen(text)));
  CModelState state;
  ASSERT_TRUE(state.DeSerialize(document));
  // A null curve is a valid item and not damage: the read succeeds and the item stays in the list
  // with a null pointer.
  ASSERT_EQ(1u, state.GetCurves().size());
  EXPECT_EQ(nullptr, state.GetCurves().front().GetPointer());
  state.Apply(mObjects, true);
  // The state names the curve but has no function to give it, so Apply leaves the model's constant
  // 0.25 in place.
  EXPECT_EQ(0.25, mCurve->GetValue().Evaluate(0.0));

  CXmlDataObject written("State");
  state.Serialize(written);
  EXPECT_NE(std::string::npos, Print(written).find("<c0 name=\"curve\"><value isNull=\"1\"/></c0>"));
}

TEST_F(ModelStateTest, DictionaryWithoutIteratorsGivesAnEmptyState)
{
  CModelState state;
  // Fills the state first, so the checks below show that a capture without iterators discards the
  // earlier contents and does not merely add nothing.
  state.Capture(mObjects);
  mObjects.SetGivesIterators(false);
  state.Capture(mObjects);
  EXPECT_TRUE(state.GetParams().empty());
  EXPECT_TRUE(state.GetCollectionCounts().empty());
  EXPECT_TRUE(state.GetGroups().empty());
}

TEST_F(ModelStateTest, GroupThatContainsItselfIsCapturedOnce)
{
  // The group becomes a member of itself, so capturing member by member would never reach an end.
  // A depth limit breaks the descent and logs the "nested too deeply" message, while the outer
  // list still holds the group once.
  mGroup->mMembers.AddBorrowed("self", mGroup);
  CModelState state;
  state.Capture(mObjects);
  ASSERT_EQ(1u, state.GetGroups().size());
  EXPECT_NE(std::string::npos, Messages(mLog).find("nested too deeply")) << Messages(mLog);
}

// A damaged stored state is refused by its reader before anything is applied: the model keeps every value,
// and the log the reader was given holds one error.
TEST_F(ModelStateTest, DamagedStateLeavesTheModelAlone)
{
  // The parameter is readable and the curve's type is not, so the document is damaged only in
  // part. That is the case where the value 0.9 could slip into the model if reading and applying
  // were mixed.
  char const* const damaged =
      "<S version=\"4\"><params pCount=\"1\"><p0 name=\"gain\" value=\"0.9\"/></params><curves cCount=\"1\">"
      "<c0 name=\"curve\"><value isNull=\"0\" type=\"{BAD}\"/></c0></curves><surfaces sCount=\"0\"/>"
      "<strings sCount=\"0\"/><collectionCounts cCount=\"0\"/><properties pCount=\"0\"/><groups gCount=\"0\"/></S>";
  CXmlDataObject document("Root");
  ASSERT_TRUE(document.Parse(damaged, std::strlen(damaged)));
  CModelState state;
  // Reading fills only the state and never touches the model; the caller decides from the result
  // whether to call Apply. The log passed here receives one summary message, whichever item
  // failed.
  EXPECT_FALSE(state.DeSerialize(document, &mLog));
  EXPECT_EQ(0.5, mGain->GetValue());
  EXPECT_EQ(0.25, mCurve->GetValue().Evaluate(0.0));
  EXPECT_STREQ("Bass", mTitle->GetValue());
  EXPECT_EQ("0 Model state: the stored state is damaged or incomplete.", Messages(mLog));

  // A state read whole leaves nothing in the log.
  mLog.Clear();
  CXmlDataObject written("State");
  state.Clear();
  state.Capture(mObjects);
  ASSERT_TRUE(state.Serialize(written));
  EXPECT_TRUE(state.DeSerialize(written, &mLog));
  EXPECT_EQ("", Messages(mLog));
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
