/*
 * Loads small models given as XML text and checks the two passes of a selective load. The first
 * pass, the pre-parse, records the names that elements refer to; the second creates objects and
 * leaves out those that no recorded name, exposed flag or persistent flag asks for. The
 * SelectiveLoadTest cases run whole loads and look at the objects made, while the PreParseTest
 * cases run the first pass alone and look at the recorded names, the result and the log. Each case
 * starts from a fresh CModelBuild, because the names, the log and the pre-parsed state stay with
 * it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace Corvel {
namespace AppEngine {
namespace PreParseTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

TEST(SelectiveLoadTest, OnlyReferencedObjectsAreCreated)
{
  CModelBuild build;
  ASSERT_TRUE(build.LoadModelFile("<MODEL id='m'><PARAM id='a' max='10' default='5'/><PARAM id='b' max='100'/>"
                                  "<PARAM_LINK from='a' to='b' normalized='true'/>"
                                  "<FORMULA_PARAM id='f' formula='2*a' exposed='true'/>"
                                  "<PARAM id='u'/><PARAM id='shown' exposed='true'/>"
                                  "<STRING id='kept' persistent='true'/></MODEL>",
                                  true));
  EXPECT_TRUE(build.mLog.Errors().empty());
  Texts const infos = build.mLog.Infos();
  // Stops the test here when the log is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ("Pre-Parsing the model...", infos.front());
  // Nothing refers to 'u' and it is neither exposed nor persistent, so the creation pass must skip
  // it.
  EXPECT_EQ(nullptr, build.Find<Runtime::IDynamicObject>("u"));
  EXPECT_NE(nullptr, build.Find<ICaptureParam>("shown"));
  EXPECT_NE(nullptr, build.Find<ICaptureString>("kept"));
  // The link is normalized: 'a' stands at 5 of 10, which is 0.5, and 0.5 of b's maximum 100 is 50.
  // This also shows that both ends of a link are created.
  EXPECT_EQ(50.0, build.Find<IConstCaptureParam>("b")->GetValue());
  // 'a' keeps its default 5, so 2*a gives 10.
  EXPECT_EQ(10.0, build.Find<IConstCaptureParam>("f")->GetValue());
  EXPECT_STREQ("m", build.mModel.GetName());
}

TEST(SelectiveLoadTest, NonSelectiveAndSecondLoadsCreateEverything)
{
  CModelBuild build;
  // The second argument asks for a selective load; with false even the unreferenced 'u' is
  // created.
  ASSERT_TRUE(build.LoadModelFile("<MODEL><PARAM id='u'/></MODEL>", false));
  EXPECT_NE(nullptr, build.Find<ICaptureParam>("u"));

  CModelBuild twice;
  ASSERT_TRUE(twice.PreParseModelFile("<MODEL><PARAM id='u'/></MODEL>"));
  // Declaring an object does not record its name, so the creation checked below cannot come from a
  // reference to 'u'.
  EXPECT_FALSE(twice.mModel.GetReferencedNames().HasName("u"));
  ASSERT_TRUE(twice.LoadModelFile("<MODEL><PARAM id='u'/></MODEL>", true));
  EXPECT_NE(nullptr, twice.Find<ICaptureParam>("u")) << "after a pre-parse every object is created";
}

TEST(SelectiveLoadTest, InvalidFormulaStopsBeforeTheCreationPass)
{
  CModelBuild build;
  // The formula '2*' lacks its right operand. It is already parsed in the first pass, so the error
  // shows before an object exists.
  EXPECT_FALSE(build.LoadModelFile("<MODEL><PARAM id='p' exposed='true'/><FORMULA_PARAM id='f' formula='2*'/></MODEL>",
                                   true));
  // The extra parentheses keep the macro from splitting the braced list at its comma. The object's
  // own error comes first, then the one that ends the load.
  EXPECT_EQ((Texts{"f: cannot create object (invalid formula)", "Fatal error: model parsing failed"}),
            build.mLog.Errors());
  EXPECT_EQ(Texts{"Pre-Parsing the model..."}, build.mLog.Infos()) << "no creation pass";
  // 'p' is exposed and would exist if the creation pass had run, so its absence shows that the
  // pass did not start.
  EXPECT_EQ(nullptr, build.Find<Runtime::IDynamicObject>("p"));
}

// What the pre-parse pass records for each element (names that must and must not be held afterwards).
TEST(PreParseTest, RecordedNames)
{
  struct SRow
  {
    // One or more sibling elements, placed as they are between the MODEL tags.
    char const* mElements;
    Texts mHeld;
    Texts mNotHeld;
  };
  // A dotted path also holds its prefixes: 'group1.member.value' records 'group1' and
  // 'group1.member' too. A link without its 'to' end records nothing, a quoted argument is a
  // literal and not a name, and a formula's own variables, such as t in 't*k+g(t)', are left out.
  // Inside a collection the item stands for every index, so '$item_id$.gain' in 'coll' answers for
  // coll[0].gain and coll[17].gain but not for coll[0].other. In a FOREACH, '$x$' gives items of
  // 'f' and '$a_x$' items of the collection 'a'.
  static SRow const rows[] = {
      {"<PARAM_LINK from='group1.member.value' to='z'/>", {"group1", "group1.member", "group1.member.value", "z"}, {}},
      {"<PARAM_LINK from='a'/>", {}, {"a"}},
      {"<PARAM_MULTI_LINK from='a;b' to='c'/><PARAM_CONNECTION id1='d' id2='e'/>", {"a", "b", "c", "d", "e"}, {}},
      {"<PARAM id='p'/><STRING id='s' persistent='yes'/><CURVE id='c' exposed='true'/>", {"c"}, {"p", "s"}},
      {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url=\"'http://x'\"/>", {}, {"'http://x'", "http://x"}},
      {"<FUNCTION_INVOKE_ACTION function='OpenUrl' arg_url='url'/>", {"url"}, {}},
      {"<FUNCTION_INVOKE_ACTION function='Open' arg_url='url'/>", {}, {"url"}},
      {"<FORMULA_CURVE id='fc' variable='t' formula='t*k+g(t)'/>", {"k", "g"}, {"t", "fc"}},
      {"<FORMULA_SURFACE id='fs' formula='x*y+h(x,y)+k' persistent='true'/>", {"h", "k", "fs"}, {"x", "y"}},
      {"<FORMULA_PARAM formula='q'/>", {}, {"q"}},
      {"<ACTION type='Script' requires='r1;r2' id='act' exposed='true'/>", {"r1", "r2", "act"}, {}},
      {"<ACTION_TRIGGER action_id='go' event_id='e1' event_ids='e2;e3' condition_formula='c1 &gt; 1' requires='r'/>",
       {"go", "e1", "e2", "e3", "c1", "r"},
       {}},
      {"<PARAM_ANIMATOR param_id='pa'/><CURVE_FROM_PARAM_OVER_TIME id='h' param_id='ph' exposed='true'/>",
       {"pa", "ph", "h"},
       {}},
      {"<CURVE_VALUE_PARAM curve_id='c' x_param_id='x'/><SURFACE_FROM_CURVE_OVER_TIME curve_id='c2'/>"
       "<SURFACE_VALUE_PARAM surface_id='s' x_param_id='sx' y_param_id='sy'/>",
       {"c", "x", "c2", "s", "sx", "sy"},
       {}},
      {"<PERSISTENT_PARAMS param_ids='p1;p2'/><EXPOSED_OBJECTS object_ids='o1'/><GROUP id='g' object_ids='m1;m2'/>"
       "<SCRIPT requires='lib'/>",
       {"p1", "p2", "o1", "m1", "m2", "lib"},
       {"g"}},
      {"<COLLECTION id='coll' exposed='true'><PARAM_LINK from='$item_id$.gain' to='out'/></COLLECTION>",
       {"coll[0].gain", "coll[17].gain", "coll", "coll.count", "out"},
       {"coll[0].other"}},
      {"<COLLECTION id='bands' item_name='band'><PARAM_LINK from='$band$.gain' to='$band$.out'/></COLLECTION>",
       {"bands[2].gain", "bands[2].out"},
       {"bands.count"}},
      {"<FOREACH id='f' collection_id='a;b' item_name='x'>"
       "<PARAM_LINK from='$x$.p' to='$a_x$.q'/><PARAM_LINK from='$b_x$.r' to='$x$.s'/></FOREACH>",
       {"f[1].p", "a[2].q", "b[0].r", "f[3].s"},
       {}},
  };
  for (SRow const& row : rows)
  {
    // A build for each row, so that names recorded by an earlier row cannot satisfy or spoil this
    // one.
    CModelBuild build;
    std::string const text = std::string("<MODEL>") + row.mElements + "</MODEL>";
    // The result is not looked at here, since only the names matter; PassResults covers it.
    build.PreParseModelFile(text.c_str());
    ISkinModelExposure const& names = build.mModel.GetReferencedNames();
    for (std::string const& name : row.mHeld)
      EXPECT_TRUE(names.HasName(name.c_str())) << row.mElements << ": " << name;
    for (std::string const& name : row.mNotHeld)
      EXPECT_FALSE(names.HasName(name.c_str())) << row.mElements << ": " << name;
  }
}

TEST(PreParseTest, PassResults)
{
  struct SRow
  {
    char const* mElement;
    bool mResult;
    Texts mErrors;
  };
  // A link or connection with a missing end is logged but lets the pass succeed, while an unknown
  // action type or an invalid formula makes it fail. An ACTION without a type gives a message that
  // starts with the empty type.
  static SRow const rows[] = {
      {"<PARAM_LINK from='a'/>", true, {"PARAM_LINK: invalid link, missing to attribute."}},
      {"<PARAM_CONNECTION id2='a'/>", true, {"PARAM_CONNECTION: invalid connection, missing id1 attribute."}},
      {"<ACTION type='Script'/>", true, {}},
      {"<ACTION type='Nobody'/>", false, {"Nobody: unkown action type"}},
      {"<ACTION/>", false, {": unkown action type"}},
      {"<ACTION_TRIGGER condition_formula='1+'/>", false, {"ACTION_TRIGGER: cannot create object (invalid formula)"}},
      {"<FORMULA_CURVE id='c' formula='x+'/>", false, {"c: cannot create object (invalid formula)"}},
      {"<TIMER id='t'/>", true, {}},
  };
  for (SRow const& row : rows)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL>") + row.mElement + "</MODEL>";
    EXPECT_EQ(row.mResult, build.PreParseModelFile(text.c_str())) << row.mElement;
    // Compares the whole list, so an additional or repeated error fails the row as well.
    EXPECT_EQ(row.mErrors, build.mLog.Errors()) << row.mElement;
    // The factory counts as pre-parsed only after a pass that succeeded.
    EXPECT_EQ(row.mResult, build.mFactory->IsPreParsed()) << row.mElement;
  }
}

// Items replayed from a collection are pre-parsed, and so is a collection nested in one.
TEST(PreParseTest, NestedCollectionsAreReplayed)
{
  CModelBuild build;
  ASSERT_TRUE(build.PreParseModelFile("<MODEL><COLLECTION id='outer'><COLLECTION id='$item_id$.inner' item_name='i'>"
                                      "<PARAM_LINK from='$i$.gain' to='sum'/></COLLECTION></COLLECTION></MODEL>"));
  // Item 4 of 'outer' gives the inner collection the id 'outer[4].inner', and its item 2 is what
  // '$i$' stands for, so the link's source becomes 'outer[4].inner[2].gain'.
  EXPECT_TRUE(build.mModel.GetReferencedNames().HasName("outer[4].inner[2].gain"));
  EXPECT_TRUE(build.mModel.GetReferencedNames().HasName("sum"));
}

} // namespace
} // namespace PreParseTestUnit
} // namespace AppEngine
} // namespace Corvel
