/*
 * Checks how attributes of model elements are read: parameter ranges and types, enumeration texts,
 * value formats, the enabled and refresh settings of animators, the ends of links, lists of ids
 * and whole files. Some tests load a model and inspect the objects it holds, others call a reading
 * function directly with a hand-made attribute set. Warnings and errors are compared as complete
 * lists, so an extra message fails a test as well as a missing one. Objects with a dotted id are
 * published beside the element they belong to.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"

namespace Corvel {
namespace AppEngine {
namespace ModelAttributeReadersTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

// One element with the parameter it must produce. The expected default is compared both with the
// info and with the starting value, and an empty list of warnings means that none may be logged.
struct SParamRow
{
  char const* mName;
  char const* mElement;
  double mMin;
  double mMax;
  double mDefault;
  EParamType mType;
  Texts mWarnings;
};

TEST(ModelAttributeReadersTest, ParameterRangesFromTypeAndEnumerations)
{
  // A type only fills in what the attributes leave open: a boolean runs from 0 to 1 unless max
  // says 5. For an enumeration the number of texts decides, so three texts from 0 give a maximum
  // of 2, and a stated 3 is overruled with a warning. An integer with texts keeps its own maximum
  // of 7.
  static SParamRow const rows[] = {
      {"only id", "<PARAM id='p'/>", 0, 0, 0, kParamTypeReal, {}},
      {"boolean", "<PARAM id='p' type='boolean'/>", 0, 1, 0, kParamTypeBoolean, {}},
      {"boolean with max", "<PARAM id='p' type='boolean' max='5'/>", 0, 5, 0, kParamTypeBoolean, {}},
      {"enumeration", "<PARAM id='p' type='enumeration' enum_values='a;b;c' min='0'/>", 0, 2, 0, kParamTypeInteger, {}},
      {"enumeration with wrong max", "<PARAM id='p' type='enumeration' enum_values='a;b;c' min='0' max='3'/>", 0, 2, 0,
       kParamTypeInteger,
       {"the number of values in the enumeration list is different from specified min/max range"}},
      {"enum values of an integer", "<PARAM id='p' type='integer' enum_values='a;b;c' max='7'/>", 0, 7, 0,
       kParamTypeInteger, {}},
      {"range and default", "<PARAM id='p' min='-24' max='12' default='-6'/>", -24, 12, -6, kParamTypeReal, {}},
  };
  for (SParamRow const& row : rows)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL>") + row.mElement + "</MODEL>";
    // The wrong maximum is only a warning, so every row must load successfully.
    EXPECT_TRUE(build.Load(text.c_str())) << row.mName;
    IConstCaptureParam* const param = build.Find<IConstCaptureParam>("p");
    ASSERT_NE(nullptr, param) << row.mName;
    EXPECT_EQ(row.mMin, param->GetInfo().GetMin()) << row.mName;
    EXPECT_EQ(row.mMax, param->GetInfo().GetMax()) << row.mName;
    EXPECT_EQ(row.mDefault, param->GetInfo().GetDefault()) << row.mName;
    EXPECT_EQ(row.mDefault, param->GetValue()) << row.mName;
    EXPECT_EQ(row.mType, param->GetInfo().GetType()) << row.mName;
    EXPECT_EQ(row.mWarnings, build.mLog.Warnings()) << row.mName;
  }
}

TEST(ModelAttributeReadersTest, EnumerationTextsNameTheValuesAndArePublishedWhenReferenced)
{
  CModelBuild build;
  build.mModel.GetReferencedNames().AddName("p");
  // The list of texts is a string object of its own with its own id, so it is referenced
  // separately from p.
  build.mModel.GetReferencedNames().AddName("p.enum_values");
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='p' type='enumeration' enum_values='low;mid;high'/></MODEL>", false));
  IConstCaptureParam* const param = build.Find<IConstCaptureParam>("p");
  ASSERT_NE(nullptr, param);
  // No min is given, so the numbering starts at 0: low is 0, mid is 1 and high is 2.
  EXPECT_EQ("mid", CModelBuild::Text(param->GetInfo(), 1.0));
  IConstCaptureString* const texts = build.Find<IConstCaptureString>("p.enum_values");
  ASSERT_NE(nullptr, texts);
  EXPECT_STREQ("low;mid;high", texts->GetValue());
  EXPECT_STREQ("Enum Values", texts->GetInfo().GetName());
}

// The second parameter is refused; its list of texts must let go of its info before the model destroys them.
TEST(ModelAttributeReadersTest, DuplicateParameterReleasesItsTextListSafely)
{
  CModelBuild build;
  EXPECT_FALSE(build.Load("<MODEL><PARAM id='p' type='enumeration' enum_values='a;b'/>"
                          "<PARAM id='p' type='enumeration' enum_values='c;d'/></MODEL>"));
  // The order of the errors shows that the list of texts is offered to the model before the
  // parameter it belongs to. Both are refused, and the objects of the first element stay as they
  // were.
  EXPECT_EQ((Texts{"'p.enum_values' : this object identifier already exists, use another identifier.",
                   "'p' : this object identifier already exists, use another identifier."}),
            build.mLog.Errors());
  EXPECT_STREQ("a;b", build.Find<IConstCaptureString>("p.enum_values")->GetValue());
  // Clearing here makes the model destroy its objects inside the test body, while the log and the
  // factory still exist.
  build.mModel.Clear();
}

struct SFormatRow
{
  char const* mAttribute;
  char const* mFormat;
  bool mWarned;
};

TEST(ModelAttributeReadersTest, ValueFormats)
{
  // The attribute text is placed between "%" and "f", so ".2" becomes "%.2f" and an empty text
  // becomes "%f". Text that does not fit, such as a leading letter or a trailing "d", leaves the
  // earlier format "%.1f" in place.
  static SFormatRow const rows[] = {
      {".2", "%.2f", false}, {"", "%f", false}, {"+08.3", "%+08.3f", false},
      {"x.2", "%.1f", true}, {"2d", "%.1f", true},
  };
  for (SFormatRow const& row : rows)
  {
    CModelBuild build;
    Containers::CNamedAttributes attributes;
    attributes.SetValue("value_format", row.mAttribute);
    CParamValueToText format("%.1f", false, "{value}");
    // A bad format is only worth a warning: the function returns true in every row.
    EXPECT_TRUE(ParseValueFormat(*build.mFactory, format, attributes));
    EXPECT_STREQ(row.mFormat, format.GetValueFormat()) << row.mAttribute;
    Texts const expected =
        row.mWarned ? Texts{std::string(", '") + row.mAttribute + "' : Invalid value format. Using default."} : Texts{};
    // The message starts with the name of the element being read. That name is empty here, as the
    // function is called outside a load, whereas the model below reports "PARAM".
    EXPECT_EQ(expected, build.mLog.Warnings()) << row.mAttribute;
  }
  CModelBuild build;
  EXPECT_TRUE(build.Load("<MODEL><PARAM id='p' value_format='x.2'/><PARAM id='q' value_format='.2' max='9'/></MODEL>"));
  EXPECT_EQ((Texts{"PARAM, 'x.2' : Invalid value format. Using default."}), build.mLog.Warnings());
  EXPECT_EQ("1.50", CModelBuild::Text(build.Find<IConstCaptureParam>("q")->GetInfo(), 1.5));
}

TEST(ModelAttributeReadersTest, EnabledAndRefreshArePublishedWithTheirInfos)
{
  CModelBuild build;
  for (char const* name : {"g", "a", "a.enabled", "a.refresh_time_ms"})
    build.mModel.GetReferencedNames().AddName(name);
  // Loading with false as the last argument leaves the choice to the names added above, so the
  // settings of the animator are published because they are listed there.
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='g' max='1'/>"
                         "<PARAM_ANIMATOR id='a' param_id='g' enabled='false' refresh_time_ms='100'/></MODEL>",
                         false));
  ICaptureParam* const enabled = build.Find<ICaptureParam>("a.enabled");
  ICaptureParam* const refresh = build.Find<ICaptureParam>("a.refresh_time_ms");
  ASSERT_NE(nullptr, enabled);
  ASSERT_NE(nullptr, refresh);
  EXPECT_STREQ("a.enabled", enabled->GetInfo().GetName());
  // The attribute enabled='false' becomes the default of the switch, whereas the refresh time
  // keeps its earlier 50 as default and takes the 100 from the attribute only as its value.
  EXPECT_EQ(0.0, enabled->GetInfo().GetDefault());
  EXPECT_EQ("disabled", CModelBuild::Text(enabled->GetInfo(), 0.0));
  EXPECT_EQ("enabled", CModelBuild::Text(enabled->GetInfo(), 1.0));
  EXPECT_EQ(100.0, refresh->GetValue());
  EXPECT_EQ(50.0, refresh->GetInfo().GetDefault()) << "the period before the attribute";
  EXPECT_EQ(1000000.0, refresh->GetInfo().GetMax());
  EXPECT_STREQ("ms", refresh->GetInfo().GetUnit());
  auto* const animator = dynamic_cast<CCaptureParamAnimation*>(build.Find<ICaptureParam>("a"));
  ASSERT_NE(nullptr, animator);
  EXPECT_FALSE(animator->IsEnabled());
  // The published parameters are live controls: writing to them changes the animator itself, as
  // the two checks below show.
  enabled->SetValue(1.0);
  EXPECT_TRUE(animator->IsEnabled());
  refresh->SetValue(70.0);
  EXPECT_EQ(70, animator->GetRefreshTime());
}

TEST(ModelAttributeReadersTest, LinkEndsNameTheMissingAttribute)
{
  CModelBuild build;
  struct SRow
  {
    char const* mFrom;
    char const* mTo;
    char const* mMessage;
  };
  // If both ends are missing, "to" is named alone. The messages begin with a colon because no
  // element is being read, so there is no name to put in front.
  static SRow const rows[] = {{nullptr, nullptr, ": invalid link, missing to attribute."},
                              {"a", nullptr, ": invalid link, missing to attribute."},
                              {nullptr, "b", ": invalid link, missing from attribute."}};
  for (SRow const& row : rows)
  {
    // All rows share one build, so the errors of the row before have to be removed.
    build.mLog.Clear();
    Containers::CNamedAttributes attributes;
    if (row.mFrom != nullptr)
      attributes.SetValue("from", row.mFrom);
    if (row.mTo != nullptr)
      attributes.SetValue("to", row.mTo);
    std::string from, to;
    EXPECT_FALSE(ReadLinkEnds(*build.mFactory, attributes, from, to));
    EXPECT_EQ(Texts{row.mMessage}, build.mLog.Errors());
  }
  Containers::CNamedAttributes both;
  both.SetValue("id1", "a");
  both.SetValue("id2", "b");
  std::string id1, id2;
  // Connections use id1 and id2 in place of from and to, and the values come back in that order.
  EXPECT_TRUE(ReadConnectionEnds(*build.mFactory, both, id1, id2));
  EXPECT_EQ("b", id2);
}

TEST(ModelAttributeReadersTest, WholeFilesAndIdLists)
{
  Testing::CRecordingLog log;
  std::string const folder = ::testing::TempDir();
  std::string const empty = folder + "model-attribute-readers-empty.txt";
  std::string const full = folder + "model-attribute-readers-full.txt";
  std::FILE* file = std::fopen(empty.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  file = std::fopen(full.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fputs("void f() {}", file);
  std::fclose(file);

  // The pointer starts with a value that is neither null nor usable, so the check below proves
  // that reading an empty file sets it to null. It must not be dereferenced or deleted before
  // that.
  char* text = reinterpret_cast<char*>(1);
  EXPECT_TRUE(ReadWholeFile(empty.c_str(), text, &log));
  EXPECT_EQ(nullptr, text);
  // The text comes back as a terminated string in a new array, which the caller has to release
  // with delete[].
  EXPECT_TRUE(ReadWholeFile(full.c_str(), text, &log));
  EXPECT_STREQ("void f() {}", text);
  delete[] text;
  std::string const missing = folder + "model-attribute-readers-missing.txt";
  EXPECT_FALSE(ReadWholeFile(missing.c_str(), text, &log));
  // Only the missing file is logged; the empty one counts as read.
  EXPECT_EQ(Texts{"Failed to open file '" + missing + "'"}, log.Errors());
  std::remove(empty.c_str());
  std::remove(full.c_str());

  CModelBuild build;
  AddIdList(*build.mFactory, "a.b;;c", nullptr);
  // A dotted id adds itself and the part before the dot, so "a.b" also references a, the element
  // that would publish it. The part after the dot is not a name of its own, and the empty entry
  // between the separators is added as an empty name.
  for (char const* name : {"a", "a.b", "", "c"})
    EXPECT_TRUE(build.mModel.GetReferencedNames().HasName(name)) << name;
  EXPECT_FALSE(build.mModel.GetReferencedNames().HasName("b"));
}

} // namespace
} // namespace ModelAttributeReadersTestUnit
} // namespace AppEngine
} // namespace Corvel
