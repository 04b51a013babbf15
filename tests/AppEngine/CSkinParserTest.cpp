/*
 * Feeds small XML documents to a parser that records the elements it delivers, and compares the
 * record with what substitution, variables, repeats, templates, definitions and includes should
 * produce. The fixture joins a message log with the tracing parser; its Parse helper empties the
 * record, checks the overall result and returns a copy of the record. Handlers registered for
 * single elements look at the parser from inside a running document, where state such as paths and
 * templates exists. Further tests carry that state into a second parser, replay recorded content
 * and check which locale is in force.
 */
#include "Corvel/AppEngine/CSkinParser.h"

#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "SkinParserTestSupport.h"
#include "Support/TestData.h"

namespace Corvel {
namespace AppEngine {
namespace {

using Testing::CTempFolder;
using Testing::CTracingParser;
using Testing::HasMessageContaining;
using Testing::MessagesOfType;
// One entry for each element start and one for its end: "E{v=10}" and "/E", or plain "R" when
// there are no attributes. Attributes appear sorted by name, not in document order, and expected
// values have to be written that way.
typedef std::vector<std::string> Trace;

class SkinParserTest : public ::testing::Test
{
protected:
  // Comes before the parser because the parser is given its address when it is built.
  CoreUtilities::CMemMessageLog mLog;
  CTracingParser mParser{&mLog};

  // Pass false for documents that are meant to fail; the record is still filled then, since the
  // parser reads on after many errors. The same parser serves all calls of a test.
  Trace Parse(std::string const& text, bool expectedResult = true)
  {
    mParser.mTrace.clear();
    EXPECT_EQ(expectedResult, mParser.ParseString(text.c_str())) << text;
    return mParser.mTrace;
  }
};

// Counts the calls of a start handler.
struct CCountingHandler
{
  int mCalls = 0;
  // The result given back to the parser; false makes the whole load fail even when the XML is
  // sound.
  bool mResult = true;
  bool OnStart(Containers::IConstNamedAttributes const&)
  {
    ++mCalls;
    return mResult;
  }
};

// Wraps the handler's member function as the command type that registration takes. It works on the
// handler passed by address, so that handler must exist while documents are parsed.
typedef Core::TArgReturnCommand<CCountingHandler, bool, Containers::IConstNamedAttributes const&> CCountingCommand;

TEST_F(SkinParserTest, DollarSubstitutionOfDefines)
{
  struct SRow
  {
    std::vector<std::pair<char const*, char const*>> mDefines;
    char const* mText;
    char const* mExpected;
  };
  // A dollar sign can close one name and open the next: in "$W$x$H$" the x is plain text until a
  // define named x exists, and then it becomes "*". Unknown names stay as written, dollars
  // included. Inserted text is not searched again, so A holding "$B$" gives "[$B$]" even though B
  // is defined.
  const SRow rows[] = {
      {{{"W", "10"}, {"H", "20"}}, "$W$x$H$", "10x20"},
      {{{"W", "10"}, {"H", "20"}, {"x", "*"}}, "$W$x$H$", "10*20"},
      {{{"A", "1"}, {"B", "2"}}, "$A$B$", "12"},
      {{{"A", "1"}, {"B", "2"}}, "$A$$B$", "12"},
      {{{"A", "1"}}, "a$$b$UNDEFINED$c", "a$$b$UNDEFINED$c"},
      {{{"A", "$B$"}, {"B", "no"}}, "[$A$]", "[$B$]"},
  };
  for (SRow const& row : rows)
  {
    for (auto const& define : row.mDefines)
      mParser.AddDefine(define.first, define.second);
    const Trace trace = Parse(std::string("<E v=\"") + row.mText + "\"/>");
    // Two entries, the start and the end of E.
    ASSERT_EQ(2u, trace.size()) << row.mText;
    EXPECT_EQ(std::string("E{v=") + row.mExpected + "}", trace[0]) << row.mText;
  }
}

TEST_F(SkinParserTest, VariableFormulasAreStoredAsText)
{
  struct SRow
  {
    char const* mFormula;
    char const* mExpected;
  };
  // Formulas use real division, so 1/4 is 0.25 and not 0. Results are written with up to 20
  // decimals and no trailing zeros, which shows the stored binary value: 0.1 turns into
  // 0.10000000000000000555.
  const SRow rows[] = {
      {"1/4", "0.25"}, {"2*3", "6"}, {"1/3", "0.33333333333333331483"}, {"0.1", "0.10000000000000000555"}, {"-7", "-7"},
  };
  for (SRow const& row : rows)
  {
    const Trace trace = Parse(std::string("<R><VARIABLE id=\"v\" formula=\"") + row.mFormula + "\"/><E v=\"$v$\"/></R>");
    // R and E with their ends make four entries; the VARIABLE element leaves none, so E is at
    // index 1.
    ASSERT_EQ(4u, trace.size()) << row.mFormula;
    EXPECT_EQ(std::string("E{v=") + row.mExpected + "}", trace[1]) << row.mFormula;
  }
}

TEST_F(SkinParserTest, VariableErrorsAndOverride)
{
  // A bad formula fails the load but does not stop it. The variable stays undefined, so E receives
  // the text "$v$".
  Parse("<R><VARIABLE id=\"v\" formula=\"1+\"/><E v=\"$v$\"/></R>", false);
  EXPECT_TRUE(HasMessageContaining(mLog, "v:'1+' is an invalid formula."));
  EXPECT_EQ("E{v=$v$}", mParser.mTrace[1]);

  mLog.Clear();
  Parse("<VARIABLE value=\"1\"/>", false);
  EXPECT_EQ(std::vector<std::string>{"mandatory id for VARIABLE attribute empty or missing"},
            MessagesOfType(mLog, Core::IMessageLog::kError));

  mLog.Clear();
  // Each later definition replaces the earlier one. The override attribute only silences the
  // warning, so the single warning comes from the third VARIABLE, which lacks it.
  const Trace trace = Parse("<R><VARIABLE id=\"v\" value=\"1\"/><VARIABLE id=\"v\" value=\"2\" override=\"true\"/>"
                            "<E v=\"$v$\"/><VARIABLE id=\"v\" value=\"3\"/><E v=\"$v$\"/></R>");
  EXPECT_EQ("E{v=2}", trace[1]);
  EXPECT_EQ("E{v=3}", trace[3]);
  EXPECT_EQ(std::vector<std::string>{"v variable already in use. New definition will overwrite previous one."},
            MessagesOfType(mLog, Core::IMessageLog::kWarning));
}

TEST_F(SkinParserTest, RepeatValues)
{
  struct SRow
  {
    char const* mAttributes;
    std::vector<std::string> mValues;
    bool mResult;
  };
  // A count may be a formula and is cut down to a whole number: 2.9 gives two passes, 0 and 1.
  // Counting begins at 0 unless start says otherwise. A negative count gives no passes and is no
  // error. A list keeps its empty parts, so "a;;b;" makes four passes.
  const SRow rows[] = {
      {"count=\"3\" start=\"1\"", {"1", "2", "3"}, true},
      {"index_list=\"a;;b;\"", {"a", "", "b", ""}, true},
      {"count=\"2.9\"", {"0", "1"}, true},
      {"count=\"1+1\" start=\"5\"", {"5", "6"}, true},
      {"count=\"-1\"", {}, true},
      {"count=\"2+\"", {}, false},
      {"index_list=\"x\" index_name=\"k\"", {"x"}, true},
  };
  for (SRow const& row : rows)
  {
    mLog.Clear();
    const Trace trace = Parse(std::string("<R><REPEAT ") + row.mAttributes + "><E i=\"$index$\" k=\"$k$\"/></REPEAT></R>",
                              row.mResult);
    std::vector<std::string> values;
    for (std::string const& entry : trace)
    {
      // Keeps the starts of E and drops R and the end entries, which leaves one entry per pass.
      if (entry.compare(0, 2, "E{") == 0)
        values.push_back(entry);
    }
    std::vector<std::string> expected;
    for (std::string const& value : row.mValues)
    {
      const bool named = std::string(row.mAttributes).find("index_name") != std::string::npos;
      // With index_name the value appears under the new name only, and "$index$" remains as text;
      // without it the roles are swapped.
      expected.push_back(named ? "E{i=$index$,k=" + value + "}" : "E{i=" + value + ",k=$k$}");
    }
    EXPECT_EQ(expected, values) << row.mAttributes;
    if (!row.mResult)
    {
      // The text is fixed because a single row fails. A repeat's error names the line, whereas a
      // variable's error names its id.
      EXPECT_EQ(std::vector<std::string>{"Line 1:'2+' is an invalid formula."},
                MessagesOfType(mLog, Core::IMessageLog::kError));
    }
  }
}

TEST_F(SkinParserTest, NestedRepeatsAndListOverridingCount)
{
  // The inner repeat renames its index, so the outer one stays visible and "$index$$j$" runs
  // through 00, 01, 10 and 11. In the last repeat the list has one entry, which gives one pass
  // despite the count of 5.
  const Trace trace = Parse("<R><REPEAT count=\"2\"><REPEAT count=\"2\" index_name=\"j\">"
                            "<E v=\"$index$$j$\"/></REPEAT></REPEAT>"
                            "<REPEAT count=\"5\" index_list=\"q\"><F v=\"$index$\"/></REPEAT></R>");
  const Trace expected = {"R", "E{v=00}", "/E", "E{v=01}", "/E", "E{v=10}", "/E", "E{v=11}", "/E", "F{v=q}", "/F", "/R"};
  EXPECT_EQ(expected, trace);
  EXPECT_TRUE(HasMessageContaining(mLog, "REPEAT: index_list attribute overrides count attribute"));
}

TEST_F(SkinParserTest, LocalVariableEndsWithItsEnclosingElement)
{
  // The first local variable ends with P. The second one overrides g, which already exists
  // outside, and that change outlasts P: the last E sees "$l$" as text but 3 for g.
  const Trace trace = Parse("<R><VARIABLE id=\"g\" value=\"1\"/>"
                            "<P><LOCAL_VARIABLE id=\"l\" value=\"2\"/><LOCAL_VARIABLE id=\"g\" value=\"3\" override=\"true\"/>"
                            "<E v=\"$l$$g$\"/></P><E v=\"$l$$g$\"/></R>");
  EXPECT_EQ("E{v=23}", trace[2]);
  EXPECT_EQ("E{v=$l$3}", trace[5]);
}

TEST_F(SkinParserTest, TemplatesReplayWithParameters)
{
  // The caller's p replaces the default d, q falls back to its default e, and extra reaches the
  // body although the template does not declare it. Without a content point, the caller's C
  // follows the template's body.
  const Trace plain = Parse("<R><TEMPLATE id=\"T\" p=\"d\" q=\"e\"><A v=\"$p$$q$$extra$\"/></TEMPLATE>"
                            "<T p=\"x\" extra=\"!\"><C/></T></R>");
  const Trace expectedPlain = {"R", "A{v=xe!}", "/A", "C", "/C", "/R"};
  EXPECT_EQ(expectedPlain, plain);

  // The content point puts C inside A, before B. The point's own child Z does not appear. T can be
  // defined again here because a template lasts for one document.
  const Trace inner = Parse("<R><TEMPLATE id=\"T\"><A><TEMPLATE_INNER_CONTENT a=\"1\"><Z/></TEMPLATE_INNER_CONTENT></A>"
                            "<B/></TEMPLATE><T><C/></T></R>");
  const Trace expectedInner = {"R", "A", "C", "/C", "/A", "B", "/B", "/R"};
  EXPECT_EQ(expectedInner, inner);
}

TEST_F(SkinParserTest, TemplateErrors)
{
  Parse("<R><TEMPLATE p=\"1\"><A/></TEMPLATE></R>", false);
  EXPECT_TRUE(HasMessageContaining(mLog, "id attribute missing in template definition."));

  mLog.Clear();
  // The second definition is refused and the first stays in force, so using T yields A and not B.
  const Trace trace = Parse("<R><TEMPLATE id=\"T\"><A/></TEMPLATE><TEMPLATE id=\"T\"><B/></TEMPLATE><T/></R>", false);
  EXPECT_TRUE(HasMessageContaining(mLog, "'T': template already defined."));
  const Trace expected = {"R", "A", "/A", "/R"};
  EXPECT_EQ(expected, trace);

  mLog.Clear();
  // The repeated content point does not fail the load. It is reported and then passed over like
  // any unknown tag.
  const Trace twice = Parse("<R><TEMPLATE id=\"T\"><TEMPLATE_INNER_CONTENT/><TEMPLATE_INNER_CONTENT/></TEMPLATE><T/></R>");
  EXPECT_TRUE(HasMessageContaining(mLog, "TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE"));
  EXPECT_TRUE(HasMessageContaining(mLog, "Skipping 'TEMPLATE_INNER_CONTENT': unknown tag"));
}

TEST_F(SkinParserTest, SelfUsingTemplateStopsAt128Instances)
{
  Parse("<R><TEMPLATE id=\"Loop\"><A><Loop/></A></TEMPLATE><Loop/></R>", false);
  EXPECT_EQ(std::vector<std::string>{"Recursion detected: 'Loop has been recursively instantiated more than 128 times."},
            MessagesOfType(mLog, Core::IMessageLog::kWarning));
  int starts = 0;
  // Counts starts only, since an end entry reads "/A". The template contains itself, so only the
  // limit ends the expansion, after 128 starts.
  for (std::string const& entry : mParser.mTrace)
    starts += entry == "A" ? 1 : 0;
  EXPECT_EQ(128, starts);
}

TEST_F(SkinParserTest, RootCheckAndUnknownTags)
{
  CCountingHandler skin;
  CCountingHandler model;
  mParser.RegisterElementStartHandler("SKIN", new CCountingCommand(&skin, &CCountingHandler::OnStart));
  mParser.RegisterElementStartHandler("MODEL", new CCountingCommand(&model, &CCountingHandler::OnStart));
  mParser.SetRootElementName("SKIN");

  // The wrong root is reported and its handler is not called, even though one is registered for
  // MODEL. Its children are read all the same, so E still shows up in the record.
  const Trace trace = Parse("<MODEL><E/></MODEL>", false);
  EXPECT_EQ(std::vector<std::string>{"Invalid file: root element must be 'SKIN'"},
            MessagesOfType(mLog, Core::IMessageLog::kError));
  EXPECT_EQ(0, model.mCalls);
  const Trace expected = {"E", "/E"};
  EXPECT_EQ(expected, trace);
  EXPECT_TRUE(HasMessageContaining(mLog, "Skipping 'E': unknown tag"));

  mLog.Clear();
  // The root's name may not be used further down: the handler runs for the outer SKIN and not for
  // the inner one.
  Parse("<SKIN><SKIN><F/></SKIN></SKIN>", false);
  EXPECT_EQ(1, skin.mCalls);
  EXPECT_TRUE(HasMessageContaining(mLog, "Invalid file: 'SKIN' is reserved for root element"));

  mLog.Clear();
  // An unknown tag is just information in the log, so the load succeeds.
  Parse("<SKIN><Unknown/></SKIN>", true);
  EXPECT_EQ(std::vector<std::string>{"Skipping 'Unknown': unknown tag"},
            MessagesOfType(mLog, Core::IMessageLog::kInformation));
}

TEST_F(SkinParserTest, HandlerRegistration)
{
  CCountingHandler first;
  CCountingHandler second;
  second.mResult = false;
  mParser.RegisterElementStartHandler("E", new CCountingCommand(&first, &CCountingHandler::OnStart));
  // A second registration for the same element replaces the first, so only this handler is called,
  // and its false result fails the load.
  mParser.RegisterElementStartHandler("E", new CCountingCommand(&second, &CCountingHandler::OnStart));
  EXPECT_FALSE(mParser.RegisterElementStartHandler(nullptr, new CCountingCommand(&first, &CCountingHandler::OnStart)));
  Parse("<E/>", false);
  EXPECT_EQ(0, first.mCalls);
  EXPECT_EQ(1, second.mCalls);
  // The line number goes back to 0 once no document is being read.
  EXPECT_EQ(0, mParser.GetCurrentLine());
}

TEST_F(SkinParserTest, Definitions)
{
  // MY2 builds on MY, which builds on K, so both arrive as K. The value nearest to the use wins: a
  // is 9 from the element itself for MY and 5 from the definition of MY2. B gets its value after
  // the DEFINE and still counts.
  const Trace trace = Parse("<R><DEFINE><MY base_type=\"K\" a=\"1\" b=\"$B$\"/><MY2 base_type=\"MY\" a=\"5\" c=\"3\"/></DEFINE>"
                            "<VARIABLE id=\"B\" value=\"late\"/><MY a=\"9\"/><MY2/></R>");
  // Defaults are substituted where the defined element is used.
  const Trace expected = {"R", "K{a=9,b=late,base_type=K}", "/K", "K{a=5,b=late,base_type=MY,c=3}", "/K", "/R"};
  EXPECT_EQ(expected, trace);

  mLog.Clear();
  // Undefining NEVER, which was never defined, is no error. After UNDEFINE the element MY arrives
  // under its own name again.
  const Trace undefined = Parse("<R><DEFINE><MY base_type=\"K\"/></DEFINE><UNDEFINE><MY/><NEVER/></UNDEFINE><MY/></R>");
  const Trace expectedUndefined = {"R", "MY", "/MY", "/R"};
  EXPECT_EQ(expectedUndefined, undefined);

  mLog.Clear();
  // Holds three different faults in one DEFINE block; each is reported, so one refused definition
  // does not hide the next.
  Parse("<R><DEFINE><REPEAT base_type=\"K\"/><S/><T base_type=\"T\"/></DEFINE></R>", false);
  EXPECT_TRUE(HasMessageContaining(
      mLog, "REPEAT: you cannot redefine reserved elements. Please choose another name for your definition"));
  EXPECT_TRUE(HasMessageContaining(mLog, "S: invalid definition, the mandatory 'base_type' attribute is not defined"));
  EXPECT_TRUE(HasMessageContaining(mLog, "T: base_type cannot be the same as the defined element name."));
}

TEST_F(SkinParserTest, CircularDefinitionsAreRefused)
{
  // Following the base types from A comes back to A, so there is no real element to deliver. A is
  // dropped, but its child C is still read.
  const Trace trace = Parse("<R><DEFINE><A base_type=\"B\"/><B base_type=\"A\"/></DEFINE><A><C/></A></R>", false);
  EXPECT_TRUE(HasMessageContaining(mLog, "element definitions lead back to themselves (A -> B -> A)"));
  const Trace expected = {"R", "C", "/C", "/R"};
  EXPECT_EQ(expected, trace);
}

TEST_F(SkinParserTest, NonAsciiNamesAndValuesComeThroughUnchanged)
{
  // The document has no encoding declaration, so XML takes it as UTF-8, and this source file has
  // to be saved that way too.
  const Trace trace = Parse("<R><VARIABLE id=\"größe\" value=\"日本\"/><Ärger wert=\"€ $größe$ ✓\"/></R>");
  EXPECT_EQ("Ärger{wert=€ 日本 ✓}", trace[1]);
}

TEST_F(SkinParserTest, XmlErrorsFailTheLoad)
{
  Parse("<R><E></R>", false);
  const std::vector<std::string> errors = MessagesOfType(mLog, Core::IMessageLog::kError);
  ASSERT_FALSE(errors.empty());
  // Position 0 means that the message starts with this text. What follows is the XML reader's own
  // wording and is left unchecked.
  EXPECT_EQ(0u, errors[0].find("Fatal error line 1: "));
}

TEST_F(SkinParserTest, IncludesResolveAgainstTheTopFile)
{
  CTempFolder folder;
  // Inside an included file the two predefined names refer to that file and its folder, not to the
  // including one.
  folder.Write("inc.xml", "<INC file=\"$_FILE_$\" dir=\"$_DIR_$\"/>");
  folder.Write("once.xml", "<ONCE/>");
  // The first INCLUDE_ONCE reads the file, the second skips it, and the plain INCLUDE reads it
  // again, so ONCE starts twice. AFTER shows that "_FILE_" is back at the top file once the
  // includes are done. The missing file fails the load without cutting the record short.
  const std::string top = folder.Write(
      "top.xml", "<R><INCLUDE file=\"inc.xml\"/><INCLUDE_ONCE file=\"once.xml\"/><INCLUDE_ONCE file=\"once.xml\"/>"
                 "<INCLUDE file=\"once.xml\"/><AFTER file=\"$_FILE_$\"/><INCLUDE file=\"missing.xml\"/></R>");
  mParser.mTrace.clear();
  EXPECT_FALSE(mParser.ParseFile(top.c_str()));
  const Trace expected = {"R",
                          "INC{dir=" + folder.GetPath() + ",file=" + folder.GetPath() + "inc.xml}",
                          "/INC",
                          "ONCE",
                          "/ONCE",
                          "ONCE",
                          "/ONCE",
                          "AFTER{file=" + top + "}",
                          "/AFTER",
                          "/R"};
  EXPECT_EQ(expected, mParser.mTrace);
  EXPECT_EQ(std::vector<std::string>{folder.GetPath() + "missing.xml: file does not exist"},
            MessagesOfType(mLog, Core::IMessageLog::kError));
  // Paths hold only while a file is read: afterwards the folder is empty and "_FILE_" is
  // undefined.
  EXPECT_STREQ("", mParser.GetCurrentFolder());
  EXPECT_EQ(nullptr, mParser.GetDefines().GetValue("_FILE_"));
}

// Captures the parser's public state while the document is read.
struct CStateCapture
{
  CSkinParser* mParser = nullptr;
  // Selects which parts of the parser's state to take: all of them, only the paths or only the
  // templates.
  int mParts = 0;
  Serialization::CMemDataObject mState;
  bool OnStart(Containers::IConstNamedAttributes const&)
  {
    // Taken from within the document because the paths and templates belong to the document being
    // read. The caller owns the view.
    std::unique_ptr<CSkinParser::CPublicState> view(mParser->CreatePublicState(mParts));
    return view->Serialize(mState);
  }
};

TEST_F(SkinParserTest, CarriedTemplateKeepsItsContentPoint)
{
  CStateCapture capture;
  capture.mParser = &mParser;
  capture.mParts = CSkinParser::kAllParts;
  mParser.RegisterElementStartHandler(
      "CAPTURE", new Core::TArgReturnCommand<CStateCapture, bool, Containers::IConstNamedAttributes const&>(
                     &capture, &CStateCapture::OnStart));
  // CAPTURE comes last, so the variable, the definition and the template are all known when the
  // state is taken.
  Parse("<R><VARIABLE id=\"v\" value=\"7\"/><DEFINE><MY base_type=\"K\" a=\"1\"/></DEFINE>"
        "<TEMPLATE id=\"T\"><A v=\"$v$\"><TEMPLATE_INNER_CONTENT/></A><B><Deep/></B></TEMPLATE><CAPTURE/></R>");

  CoreUtilities::CMemMessageLog log;
  CTracingParser receiver(&log);
  std::unique_ptr<CSkinParser::CPublicState> view(receiver.CreatePublicState(CSkinParser::kAllParts));
  // Loaded before the receiver parses anything, so the carried state has to last into its next
  // document.
  ASSERT_TRUE(view->DeSerialize(capture.mState));
  EXPECT_TRUE(receiver.ParseString("<R><T><C/></T><MY/></R>"));
  // C lands inside A and ahead of B, so the content point was carried over with the template; a
  // template without one would put C at the end. The value 7 and the base K show that the variable
  // and the definition came along too.
  const Trace expected = {"R", "A{v=7}", "C", "/C", "/A", "B", "Deep", "/Deep", "/B", "K{a=1,base_type=K}", "/K", "/R"};
  EXPECT_EQ(expected, receiver.mTrace);
}

TEST_F(SkinParserTest, PublicStateWithPathsOnlyLeavesVariables)
{
  CStateCapture capture;
  capture.mParser = &mParser;
  capture.mParts = CSkinParser::kPaths;
  mParser.RegisterElementStartHandler(
      "CAPTURE", new Core::TArgReturnCommand<CStateCapture, bool, Containers::IConstNamedAttributes const&>(
                     &capture, &CStateCapture::OnStart));
  CTempFolder folder;
  // Written to a file because a folder and file name exist only when a file is parsed.
  const std::string file = folder.Write("skin.xml", "<R><VARIABLE id=\"v\" value=\"7\"/><CAPTURE/></R>");
  EXPECT_TRUE(mParser.ParseFile(file.c_str()));

  CTracingParser receiver(nullptr);
  // Defined under the same name as in the document. It has to stay "mine" and not become 7, since
  // only paths are transferred.
  receiver.AddDefine("v", "mine");
  std::unique_ptr<CSkinParser::CPublicState> view(receiver.CreatePublicState(CSkinParser::kPaths));
  ASSERT_TRUE(view->DeSerialize(capture.mState));
  EXPECT_EQ(folder.GetPath(), receiver.GetCurrentFolder());
  EXPECT_EQ(file, receiver.GetCurrentFile());
  EXPECT_STREQ("mine", receiver.GetDefines().GetValue("v"));

  // Asking for a part that the saved state does not contain is reported as a failure.
  std::unique_ptr<CSkinParser::CPublicState> templates(receiver.CreatePublicState(CSkinParser::kTemplates));
  EXPECT_FALSE(templates->DeSerialize(capture.mState));
}

TEST_F(SkinParserTest, ContentRecording)
{
  struct CCollection
  {
    CSkinParser* mParser = nullptr;
    std::unique_ptr<IParsedTemplate> mContent;
    bool OnStart(Containers::IConstNamedAttributes const&)
    {
      // The address serves as a token: the matching end call must return the same one, which shows
      // that start and end belong together.
      mParser->BeginContentRecording(this);
      return true;
    }
    bool OnEnd()
    {
      void* owner = nullptr;
      // The recorded content passes to the caller, which keeps it here for a later replay.
      mContent.reset(mParser->EndContentRecording(owner));
      return owner == this;
    }
  } collection;
  collection.mParser = &mParser;
  mParser.RegisterElementStartHandler(
      "COLLECTION", new Core::TArgReturnCommand<CCollection, bool, Containers::IConstNamedAttributes const&>(
                        &collection, &CCollection::OnStart));
  mParser.RegisterElementEndHandler("COLLECTION",
                                    new Core::TReturnCommand<CCollection, bool>(&collection, &CCollection::OnEnd));
  // REPEAT and ITEM are recorded rather than carried out, so only COLLECTION itself appears in the
  // record.
  const Trace trace = Parse("<R><COLLECTION><REPEAT count=\"2\"><ITEM n=\"$index$\"/></REPEAT></COLLECTION></R>");
  const Trace expected = {"R", "COLLECTION", "/COLLECTION", "/R"};
  EXPECT_EQ(expected, trace);
  ASSERT_TRUE(collection.mContent);

  // Replaying the content runs the recorded repeat.
  mParser.mTrace.clear();
  Containers::CNamedAttributes parameters;
  // The instance sends its elements through the parser that is passed in, so a replay fills the
  // same record as parsing does.
  std::unique_ptr<IParsedTemplateInstance> instance(collection.mContent->Instantiate(parameters, mParser));
  EXPECT_TRUE(instance->Continue());
  const Trace replayed = {"ITEM{n=0}", "/ITEM", "ITEM{n=1}", "/ITEM"};
  EXPECT_EQ(replayed, mParser.mTrace);
  // Released before the parser that it runs on reads another document.
  instance.reset();

  // A recording that a broken document left open does not swallow the next document.
  Parse("<R><COLLECTION><A>", false);
  const Trace next = Parse("<R><B/></R>");
  const Trace expectedNext = {"R", "B", "/B", "/R"};
  EXPECT_EQ(expectedNext, next);
}

// While a document is read, its thread formats numbers in the C locale; the process's locale, which other
// threads use, is left alone.
TEST_F(SkinParserTest, ParsingSwitchesOnlyTheThreadsLocale)
{
  struct CProbe
  {
    std::string mGlobalNumeric;
    std::string mFormatted;
    bool OnStart(Containers::IConstNamedAttributes const&)
    {
      // Called with null, this only asks for the process's locale. The number below is formatted
      // with the thread's own locale, so the two results can differ.
      mGlobalNumeric = setlocale(LC_NUMERIC, nullptr);
      char buffer[32];
      std::snprintf(buffer, sizeof(buffer), "%g", 0.25);
      mFormatted = buffer;
      return true;
    }
  } probe;
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    GTEST_SKIP() << "no German locale installed";
  mParser.RegisterElementStartHandler(
      "PROBE", new Core::TArgReturnCommand<CProbe, bool, Containers::IConstNamedAttributes const&>(&probe,
                                                                                                 &CProbe::OnStart));
  // The formula's result has to come out with a point even though the process uses a comma.
  const Trace trace = Parse("<R><VARIABLE id=\"v\" formula=\"1/4\"/><E v=\"$v$\"/><PROBE/></R>");
  char after[32];
  // Formatted after the parse: the comma in "0,25" shows that the thread's own locale was put
  // back.
  std::snprintf(after, sizeof(after), "%g", 0.25);
  // The locale belongs to the whole process, so it is reset before the checks and does not reach
  // later tests.
  setlocale(LC_ALL, "C");
  EXPECT_EQ("E{v=0.25}", trace[1]);
  EXPECT_EQ("de_DE.UTF-8", probe.mGlobalNumeric);
  EXPECT_EQ("0.25", probe.mFormatted);
  EXPECT_STREQ("0,25", after);
}

// The example skin of the data folder: definitions, a template with a content point and a repeat.
TEST_F(SkinParserTest, ExampleSkinExpands)
{
  mParser.SetRootElementName("SKIN");
  EXPECT_TRUE(mParser.ParseFile((CorvelTest::TestDataFolder() + "/AppEngine/demo.xml").c_str()));
  // The count and the two indexes depend on the contents of demo.xml and have to change along with
  // it.
  ASSERT_EQ(14u, mParser.mTrace.size());
  EXPECT_EQ("LAYOUT{name=row 2}", mParser.mTrace[5]);
  EXPECT_EQ("KNOB{base_type=KNOB,color=#ff0000,id=knob2,size=10x20,text=Größe €}", mParser.mTrace[6]);
}

TEST_F(SkinParserTest, SubstituteTextUsesTheInnermostInstances)
{
  struct CScript
  {
    CSkinParser* mParser = nullptr;
    std::string mText;
    bool OnStart(Containers::IConstNamedAttributes const&)
    {
      char* text = nullptr;
      // The text comes back as a new array that the caller has to release with delete[].
      mParser->SubstituteText("$p$-$d$-$index$", text);
      mText += text;
      mText += ";";
      delete[] text;
      return true;
    }
  } script;
  script.mParser = &mParser;
  mParser.RegisterElementStartHandler(
      "SCRIPT", new Core::TArgReturnCommand<CScript, bool, Containers::IConstNamedAttributes const&>(&script,
                                                                                                   &CScript::OnStart));
  // SCRIPT runs four times: in T with p="P", on its own, in T within the repeat, and directly in
  // the repeat. The results are joined in that order with semicolons.
  Parse("<R><VARIABLE id=\"d\" value=\"D\"/><TEMPLATE id=\"T\"><SCRIPT/></TEMPLATE><T p=\"P\"/><SCRIPT/>"
        "<REPEAT count=\"1\"><T p=\"Q\"/><SCRIPT/></REPEAT></R>");
  // A template's parameters hide outer instances; a repeat iteration's index is seen beside the defines.
  EXPECT_EQ("P-D-$index$;$p$-D-$index$;Q-D-$index$;$p$-D-0;", script.mText);
}

} // namespace
} // namespace AppEngine
} // namespace Corvel
